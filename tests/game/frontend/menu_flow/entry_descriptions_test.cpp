// The description box: the kinds' descriptions and legends, the growth by
// line breaks, the price list's entries, the display switch, and the entry
// name's copy cut to its buffer.
#include <map>

#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/settings/item_marks.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menu_flow/entry_descriptions.h"
#include "game/input/pad_state.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using guest::testing::FakeRoutine;
using guest::testing::GuestTest;

namespace {

constexpr float kLine = 20.0f, kBaselineY = 600.0f;

class EntryDescriptionTest : public GuestTest {
protected:
    EntryDescriptionTest() {
        Store32(0x82577CD4, 1);
        StoreFloat(0x820068D0, 40.0f);
        StoreFloat(0x820079C8, kBaselineY);
        StoreFloat(0x820068A8, 1200.0f);
        StoreFloat(0x82009F60, 580.0f);
        StoreFloat(0x82009EB8, 64.0f);
        StoreFloat(0x82003F68, 0.5f);
        StoreFloat(0x82005004, 30.0f);
        input::PadTime()->frameStepFactor = 1.0f;
        height_.Returns(kLine);
        // Each id's text is a string of its own; "id:" plus a line break per listed id.
        lookup_.Invokes([this](uint32_t id, int32_t) { return TextOf(id); });
        lines_.Invokes([this](float x, float y, GuestAddress format) {
            GuestContext& c = CurrentContext();
            lines.push_back({x, y, format, uint32_t(c.r4_31[2]), uint32_t(c.r4_31[3]), uint32_t(c.r4_31[4])});
            return 0.0f;
        });
        right_.Invokes([this](float x, float y, GuestAddress format) {
            GuestContext& c = CurrentContext();
            legends.push_back({x, y, format, uint32_t(c.r4_31[2]), uint32_t(c.r4_31[3]), uint32_t(c.r4_31[4])});
            return 0.0f;
        });
        box_.Invokes([this](float, float y, float, float, float h, GuestPtr<framework::Float4>, uint32_t) {
            boxes.push_back({y, h});
        });
    }
    GuestAddress TextOf(uint32_t id) {
        auto it = texts_.find(id);
        if (it != texts_.end()) return it->second;
        return texts_[id] = PlaceString(fmt::format("{:08X}", id) + std::string(breaks_[id], '\n'));
    }
    void SetText(uint32_t id, const std::string& text) { texts_[id] = PlaceString(text); }
    struct Call {
        float x, y;
        GuestAddress format;
        uint32_t a1, a2, a3;
    };
    std::vector<Call> lines, legends;
    std::vector<std::pair<float, float>> boxes;
    std::map<uint32_t, GuestAddress> texts_;
    std::map<uint32_t, int> breaks_;
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup_{&text::LookupText};
    FakeRoutine<float(float, float, GuestAddress)> lines_{&text::DrawTextLines};
    FakeRoutine<float(float, float, GuestAddress)> right_{&text::DrawTextLinesRight};
    FakeRoutine<float()> height_{&text::GetTextLineHeight};
    FakeRoutine<void()> style_{&PrintDebugHeaderLine};
    FakeRoutine<void(float, float, float, float, float, GuestPtr<framework::Float4>, uint32_t)> box_{
        &render::DrawScreenRectColour};
};

TEST_F(EntryDescriptionTest, SingleTextKindsAndTheirLegends) {
    struct Case {
        int32_t kind, index, count, text;
        uint32_t description;  // 0: none
        GuestAddress legend;   // 0: none
        std::vector<uint32_t> legendTexts;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0x020000E5, 0x8200684C, {0x06000001, 0x0600000F}},
        {1, 0, 0, 0, 0x0800000D, 0x8200684C, {0x06000001, 0x0600000F}},
        {4, 0, 0, 0, 0x020000DE, 0x8200684C, {0x06000001, 0x0600000F}},
        {14, 0, 0, 0, 0x020000DE, 0x8200684C, {0x06000001, 0x0600000F}},
        {12, 0, 0, 0, 0x0200019C, 0x8200684C, {0x06000001, 0x0600000F}},
        {13, 0, 0, 0, 0, 0x8200684C, {0x06000001, 0x0600000F}},
        {7, 0, 0, 0, 0x08000008, 0x82009F40, {0x06000001, 0x06000009}},
        {8, 0, 0, 0, 0x0800000C, 0x8200684C, {0x06000001, 0x0800003E}},
        {8, 0, 0, 1, 0x0800000C, 0x82009F28, {0x06000001, 0x06000019, 0x0800003E}},
        {10, 0, 0, 0, 0x0800000E, 0x82009F28, {0x06000001, 0x06000009, 0x0800003E}},
        {15, 0, 0, 0, 0x08000013, 0x8200684C, {0x0600000E, 0x0600000F}},
        {16, 9, 1, 0, 0x0800000F, 0x82006884, {0x06000005}},
        {16, 10, -1, 0, 0x08000010, 0x8200684C, {0x06000007, 0x06000008}},
        {16, 14, 3, 0, 0x08000011, 0x8200684C, {0x06000005, 0x06000008}},
        {17, 0, 2, 0, 0x0800000F, 0x82009F28, {0x06000005, 0x06000008, 0x06000008}},
        {17, 0, -1, 0, 0x0800000F, 0x82009F50, {0x06000008, 0x06000008}},
        {17, 0, -2, 0, 0x0800000F, 0x8200686C, {0x06000008}},
        {18, 0, 1, 0, 0, 0x82006884, {0x06000006}},
        {18, 2, 5, 0, 0, 0x8200684C, {0x06000005, 0x06000008}},
        {20, 0, 0, 0, 0, 0, {}},
        {21, 0, 0, 0, 0, 0x8200684C, {0x06000001, 0x0600000F}},
        {262, 0, 0, 0, 0, 0x8200684C, {0x06000001, 0x0600000F}},
        {0x105, 0, 0, 0, 0x0800000B, 0x8200684C, {0x0600000E, 0x06000012}},
    };
    for (const Case& c : cases) {
        lines.clear();
        legends.clear();
        boxes.clear();
        DrawEntryDescription(c.kind, c.index, c.count, c.text);
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " index " << c.index << " count " << c.count);
        if (c.description == 0) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].format, TextOf(c.description));
            EXPECT_EQ(lines[0].y, kBaselineY);
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], (std::pair{580.0f, 64.0f}));
        if (c.legend == 0) {
            EXPECT_TRUE(legends.empty());
            continue;
        }
        ASSERT_EQ(legends.size(), 1u);
        EXPECT_EQ(legends[0].format, c.legend);
        EXPECT_EQ(legends[0].y, kBaselineY);
        const uint32_t args[3] = {legends[0].a1, legends[0].a2, legends[0].a3};
        for (size_t i = 0; i < c.legendTexts.size(); ++i) EXPECT_EQ(args[i], TextOf(c.legendTexts[i])) << i;
    }
}

TEST_F(EntryDescriptionTest, KindSixteenNumbersTheFirstTen) {
    DrawEntryDescription(16, 9, 0, 0);
    EXPECT_EQ(lines[0].a1, 10u);
}

TEST_F(EntryDescriptionTest, LineBreaksGrowTheBoxUpwardsFromTheBaseline) {
    breaks_[0x0800000D] = 2;
    DrawEntryDescription(1, 0, 0, 0);
    EXPECT_EQ(lines[0].y, kBaselineY - 2 * kLine);
    EXPECT_EQ(boxes[0], (std::pair{580.0f - 2 * kLine, 64.0f + 2 * kLine}));
    EXPECT_EQ(legends[0].y, kBaselineY);
}

TEST_F(EntryDescriptionTest, TheDisplaySwitchOffDrawsNothing) {
    Store32(0x82577CD4, 0);
    DrawEntryDescription(1, 0, 0, 0);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(legends.empty());
}

TEST_F(EntryDescriptionTest, KindNineDrawsTheCallersTextAsAnArgument) {
    const GuestAddress text = PlaceString("100% a\nb");
    DrawEntryDescription(9, 0, 0, int32_t(text));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].format, 0x82009F64u);
    EXPECT_EQ(lines[0].a1, text);
    EXPECT_EQ(lines[0].y, kBaselineY - kLine);
    EXPECT_EQ(legends[0].format, 0x8200686Cu);
    EXPECT_EQ(legends[0].a1, TextOf(0x0800003E));
}

TEST_F(EntryDescriptionTest, TheCategoryMenuNamesItsGroupAndTheEntryMenuItsEntry) {
    DrawEntryDescription(0x103, 14, 0, 0);
    EXPECT_EQ(lines[0].format, TextOf(0x08000009));
    EXPECT_EQ(lines[0].a1, TextOf(0x08000004));
    EXPECT_EQ(lines[0].a2, 1u);
    EXPECT_EQ(lines[0].a3, TextOf(0x0C00000F));
    EXPECT_EQ(legends[0].format, 0x82009F40u);
    Store8(kMenuItemBaseIndexTable + 2, 30);
    SetText(0x0C000011 + 33, "two\nline\nname");
    std::string copied;
    lines_.Invokes([&](float, float, GuestAddress format) {
        copied = reinterpret_cast<const char*>(HostPtr(uint32_t(CurrentContext().r4_31[3])));
        lines.push_back({0, 0, format, uint32_t(CurrentContext().r4_31[2]), 1, 0});
        return 0.0f;
    });
    DrawEntryDescription(0x104, 2, 3, 0);
    EXPECT_EQ(copied, "twolinename");
    EXPECT_EQ(lines[1].format, TextOf(0x0800000A));
    EXPECT_EQ(lines[1].a1, 4u);
    EXPECT_EQ(lines[1].a2 != 0, true);
}

TEST_F(EntryDescriptionTest, ALongEntryNameIsCutToItsBufferAndTheFrameAroundItIsKept) {
    SetText(0x0C000011, std::string(1000, 'N'));
    const GuestAddress sp = uint32_t(CurrentContext().r1);
    std::vector<uint8_t> above(HostPtr(sp), HostPtr(sp) + 256);
    std::string copied;
    lines_.Invokes([&](float, float, GuestAddress) {
        copied = reinterpret_cast<const char*>(HostPtr(uint32_t(CurrentContext().r4_31[3])));
        return 0.0f;
    });
    DrawEntryDescription(0x104, 0, 0, 0);
    EXPECT_EQ(copied, std::string(255, 'N'));
    EXPECT_TRUE(std::equal(above.begin(), above.end(), HostPtr(sp)));  // the caller's frame is untouched
}

class PriceDescriptionTest : public EntryDescriptionTest {
protected:
    PriceDescriptionTest() {
        list_ = GuestPtr<UnlockItemList>(kUnlockItemListAddress);
        record_ = GuestPtr<progress::UnlockEntry>(Alloc(8));
        entry_.Returns(record_);
        entryText_.Returns(PlaceString("item"));
        FrontEndStateBlock()->settings = kSettingsBlockAddress;
    }
    void SetItem(int32_t id) {
        list_->cursor = 2;
        list_->entries[2].word0 = uint32_t(id) << 16;
    }
    GuestPtr<UnlockItemList> list_;
    GuestPtr<progress::UnlockEntry> record_;
    FakeRoutine<void(GuestPtr<UnlockItemList>, int32_t)> build_{&BuildUnlockItemList};
    FakeRoutine<int32_t(GuestPtr<UnlockItemList>, int32_t, int32_t, GuestPtr<be<int32_t>>, GuestPtr<be<int32_t>>)>
        canBuy_{&CanBuyCursorItem};
    FakeRoutine<GuestPtr<progress::UnlockEntry>(int32_t)> entry_{&progress::GetUnlockEntry};
    FakeRoutine<GuestAddress(GuestPtr<progress::UnlockEntry>)> entryText_{&progress::LookupEntryText};
    FakeRoutine<void(int32_t, GuestPtr<be<int32_t>>, GuestPtr<be<int32_t>>)> decode_{
        &progress::DecodeItemIdToCharacter};
};

TEST_F(PriceDescriptionTest, EntriesByTheirUnlockKind) {
    struct Case {
        int16_t kind;
        int32_t item;
        uint32_t format;  // 0: none
    };
    const Case cases[] = {{2, 10, 0x05000046}, {4, 20, 0x05000045},  {7, 74, 0x05000048}, {7, 82, 0x0500004E},
                          {7, 78, 0},          {8, 100, 0x05000044}, {9, 287, 0}};
    FrontEndStateBlock()->timer = 10001;  // not idle: the cursor's item
    decode_.Invokes([](int32_t, GuestPtr<be<int32_t>> code, GuestPtr<be<int32_t>>) { *code = 5; });
    for (const Case& c : cases) {
        lines.clear();
        legends.clear();
        record_->kind = c.kind;
        SetItem(c.item);
        DrawEntryDescription(11, 3, 0, 0);
        SCOPED_TRACE(c.item);
        EXPECT_EQ(std::get<1>(build_.calls().back()), 3);
        if (c.format == 0) EXPECT_TRUE(lines.empty());
        else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].format, TextOf(c.format));
        }
        ASSERT_EQ(legends.size(), 1u);
        EXPECT_EQ(legends[0].format, 0x8200684Cu);
        EXPECT_EQ(legends[0].a1, TextOf(0x06000010));
    }
    EXPECT_EQ(lines.size(), 0u);
    record_->kind = 8;
    SetItem(100);
    DrawEntryDescription(19, 3, 0, 0);
    EXPECT_EQ(lines.back().a1, TextOf(0x0500009C + 5));
    EXPECT_EQ(legends.back().a1, TextOf(0x06000001));
}

TEST_F(PriceDescriptionTest, NoItemOrACharacterShowsNoDescriptionAndDuringTheNoticeNoLegend) {
    FrontEndStateBlock()->timer = 10001;
    for (int32_t item : {-1, 288, 400}) {
        lines.clear();
        legends.clear();
        SetItem(item);
        DrawEntryDescription(11, 0, 0, 0);
        EXPECT_TRUE(lines.empty()) << item;
        ASSERT_EQ(legends.size(), 1u);
        EXPECT_EQ(legends[0].format, 0x8200686Cu) << item;
    }
    legends.clear();
    record_->kind = 2;
    SetItem(10);
    FrontEndStateBlock()->timer = 10003;
    DrawEntryDescription(11, 0, 0, 0);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_TRUE(legends.empty());
    list_->cursor = 500;  // a cursor outside the list names nothing
    lines.clear();
    DrawEntryDescription(11, 0, 0, 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(PriceDescriptionTest, WhileIdleTheBuyableItemIsDescribedElseTheRefusal) {
    FrontEndStateBlock()->timer = 30;  // the idle value: 30 over 1.0
    GuestPtr<FrontEndSettingsBlock>(kSettingsBlockAddress)->funds = 777;
    canBuy_.Returns(0);
    SetItem(10);
    DrawEntryDescription(11, 4, 0, 0);
    ASSERT_EQ(canBuy_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(canBuy_.calls()[0]), 4);
    EXPECT_EQ(std::get<2>(canBuy_.calls()[0]), 777);
    EXPECT_EQ(lines[0].format, TextOf(0x0500004F));
    EXPECT_EQ(legends[0].format, 0x8200686Cu);
    canBuy_.Invokes([](GuestPtr<UnlockItemList>, int32_t, int32_t, GuestPtr<be<int32_t>> id, GuestPtr<be<int32_t>>) {
        *id = 20;
        return 1;
    });
    record_->kind = 4;
    DrawEntryDescription(11, 4, 0, 0);
    EXPECT_EQ(std::get<0>(entry_.calls().back()), 20);
    EXPECT_EQ(lines[1].format, TextOf(0x05000045));
}

}  // namespace

// The character name box and the screen icon task.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/variant_table.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_widgets.h"
#include "game/records/image_constants.h"
#include "game/render/draw/immediate_draw.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;

struct Print {
    std::string text;
    std::vector<uint64_t> slots;
};

uint64_t D(double v) { return std::bit_cast<uint64_t>(v); }
uint64_t I(int32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }

class NameBoxTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        const struct {
            int8_t id;
            const char* name;
        } names[] = {{3, "ALPHA"}, {24, "OMEGA"}, {3, "SECOND"}};
        for (uint32_t k = 0; k < kCharacterNameCount; ++k) {
            const GuestAddress e = kCharacterNameTableAddress + kCharacterNameEntrySize * k;
            std::memset(HostPtr(e), 0, kCharacterNameEntrySize);
            Store8(e, 100);  // no caller's id
            if (k < 3) {
                Store8(e, static_cast<uint8_t>(names[k].id));
                std::memcpy(HostPtr(e + 1), names[k].name, std::strlen(names[k].name));
            }
        }
        // The byte after the table, which an unmatched id must not show.
        std::memcpy(HostPtr(kCharacterNameTableAddress + kCharacterNameCount * kCharacterNameEntrySize), "PAST", 5);
        Text(image::kNameMeasureFormat, "%s");
        Text(image::kNamePrintFormat, "N:%s");
        Text(image::kLocalNameMeasureFormat, "%s");
        Text(image::kLocalNamePrintFormat, "L:%s");
        Text(kNameBoxSecondLineTextAddress, "~");
        StoreFloat(kNameBoxDepthAddress, 0.5f);
        StoreFloat(image::kNameBoxWidth, 200.0f);
        StoreFloat(kNameBoxHeightAddress, 40.0f);
        StoreFloat(kNameBoxMarginAAddress, 4.0f);
        StoreFloat(kNameBoxMarginBAddress, 6.0f);
        StoreFloat(kNameBoxLeftInsetAddress, 10.0f);
        StoreFloat(kNameBoxFirstLineAddress, 3.0f);
        StoreFloat(image::kNameBoxCentreD, 30.0f);
        StoreFloat(image::kNameBoxSecondLine, 20.0f);
        Store64(kNameBoxScaleAddress, D(1.5));
        localName_ = PlaceString("Local");
        position_ = Alloc(8);
        StoreFloat(position_, 100.0f);
        StoreFloat(position_ + 4, 50.0f);

        print_.Invokes([this](GuestAddress format, GuestAddress args, uint32_t count) {
            Print p{TextAt(format), {}};
            for (uint32_t i = 0; i < count; ++i) p.slots.push_back(Load64(args + 8 * i));
            prints_.push_back(p);
        });
        extent_.Invokes([this](GuestAddress w, GuestAddress h, GuestAddress text, GuestAddress, uint32_t) {
            measured_.push_back(TextAt(text));
            StoreFloat(w, 8.0f * static_cast<float>(TextAt(text).size()));
            StoreFloat(h, 6.0f);
        });
        styled_.Invokes([this](GuestAddress text) { prints_.push_back({TextAt(text), {}}); });
        names_.Invokes([this](int32_t, int32_t, int32_t, GuestPtr<be<uint32_t>> out) {
            *out = localName_;
            return 1;
        });
    }
    void Text(GuestAddress at, const char* text) { std::memcpy(HostPtr(at), text, std::strlen(text) + 1); }
    std::string TextAt(GuestAddress at) const { return reinterpret_cast<const char*>(HostPtr(at)); }

    GuestAddress localName_ = 0, position_ = 0;
    std::vector<Print> prints_;
    std::vector<std::string> measured_;
    FakeRoutine<void(GuestAddress, GuestAddress, uint32_t)> print_{GUEST_ADDRESS_OF(render::DebugPrintCounted)};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, GuestAddress, uint32_t)> extent_{
        GUEST_ADDRESS_OF(render::DebugTextExtentCounted)};
    FakeRoutine<void(GuestAddress)> styled_{GUEST_ADDRESS_OF(render::DebugPrintStyledText)};
    FakeRoutine<void(int32_t)> reset_{GUEST_ADDRESS_OF(render::ResetDebugText)};
    FakeRoutine<decltype(render::DrawScreenRectAt)> rect_{&render::DrawScreenRectAt};
    FakeRoutine<decltype(GetIndexedTextPointer)> names_{&GetIndexedTextPointer};
};

TEST_F(NameBoxTest, LinesFollowTheModes) {
    // R = 200 + 100 - 4 - 6 - 4 = 286; "ALPHA" measures 40, "Local" 40.
    struct Case {
        int32_t id;
        uint32_t horizontal;
        int32_t vertical;
        std::string first;
        float tx, ty;
        bool second;
        float tx2;
    } cases[] = {
        {3, 0, 1, "N:ALPHA", 266.0f, 53.0f, true, 246.0f},  // centred on R, second line ends at R
        {3, 1, 1, "N:ALPHA", 110.0f, 53.0f, true, 110.0f},  // both at x + L
        {3, 5, 1, "N:ALPHA", 110.0f, 53.0f, true, 110.0f},  // another mode is taken as 1
        {3, 0, 0, "N:ALPHA", 266.0f, 63.5f, false, 0.0f},   // y + (30 - 6 / 2) / 2, one line
        {3, 1, -7, "N:ALPHA", 110.0f, 63.5f, false, 0.0f},
        {24, 0, 1, "N:OMEGA", 266.0f, 53.0f, false, 0.0f},  // 24 never has the second line
        {77, 1, 1, "N:", 110.0f, 53.0f, true, 110.0f},      // no entry: an empty name
    };
    for (const Case& c : cases) {
        prints_.clear();
        measured_.clear();
        const uint32_t rects = rect_.callCount(), lookups = names_.callCount();
        DrawCharacterNameBox(c.id, 5, 6, position_, c.horizontal, c.vertical);
        SCOPED_TRACE(c.id * 100 + c.vertical);
        ASSERT_EQ(rect_.callCount(), rects + 1);
        const auto r = rect_.calls().back();
        EXPECT_EQ(std::get<0>(r), 100.0f);
        EXPECT_EQ(std::get<1>(r), 50.0f);
        EXPECT_EQ(std::get<2>(r), 0.5f);
        EXPECT_EQ(std::get<3>(r), 200.0f);
        EXPECT_EQ(std::get<4>(r), 40.0f);
        EXPECT_EQ(std::get<5>(r), 0x000000B3u);
        ASSERT_GE(prints_.size(), 1u);
        EXPECT_EQ(prints_[0].text, c.first);
        if (c.id == 77) {
            EXPECT_EQ(measured_[0], "");
        }
        const std::vector<uint64_t> first = {D(c.tx), D(c.ty), I(-1), I(8), D(1.5), D(1.5)};
        EXPECT_EQ(prints_[0].slots, first);
        if (!c.second) {
            EXPECT_EQ(prints_.size(), 1u);
            EXPECT_EQ(names_.callCount(), lookups);
            continue;
        }
        ASSERT_EQ(prints_.size(), 3u);
        EXPECT_EQ(prints_[1].text, "~");
        EXPECT_EQ(prints_[2].text, "L:Local");
        const std::vector<uint64_t> second = {D(c.tx2), D(70.0f), I(-1)};
        EXPECT_EQ(prints_[2].slots, second);
        EXPECT_EQ(measured_.back(), "Local");
        EXPECT_EQ(std::get<0>(reset_.calls().back()), 0);
        const auto lookup = names_.calls().back();
        EXPECT_EQ(std::get<0>(lookup), c.id);
        EXPECT_EQ(std::get<1>(lookup), 5);
        EXPECT_EQ(std::get<2>(lookup), 6);
    }
}

TEST_F(NameBoxTest, TheFirstMatchingEntryIsUsed) {
    DrawCharacterNameBox(3, 0, 0, position_, 0, 0);
    ASSERT_EQ(prints_.size(), 1u);
    EXPECT_EQ(prints_[0].text, "N:ALPHA");
    EXPECT_EQ(GUEST_ADDRESS_OF(DrawCharacterNameBox), 0x821AAD08u);
}

// ---- the icon task ----------------------------------------------------------------------------

class ScreenIconTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        node_ = Alloc(512, 16);
        std::memset(HostPtr(node_), 0, 512);
        current_ = Alloc(256, 16);
        framework::Scheduler()->current = GuestPtr<framework::TaskNode>(current_);
        position_ = Alloc(16);
        StoreFloat(position_, 1.0f);
        StoreFloat(position_ + 4, 2.0f);
        StoreFloat(position_ + 8, 3.0f);
        StoreFloat(position_ + 12, 9.0f);  // never the icon's w
    }
    GuestAddress node_ = 0, current_ = 0, position_ = 0;
    FakeRoutine<decltype(framework::SpawnTask)> spawn_{&framework::SpawnTask};
};

TEST_F(ScreenIconTest, FillsTheSpriteGroupOfANewChild) {
    for (int32_t blend : {1, 7, -1}) {
        spawn_.Returns(GuestPtr<framework::TaskNode>(node_));
        const GuestAddress got = SpawnScreenIconTask(GuestPtr<framework::Float4>(position_), 0xAAAA, 0xBBBB, 0x30001000,
                                                     0x1F05, 0x102, 0x300, blend, 12.0f, 13.0f, 0.75f);
        ASSERT_EQ(got, node_);
        const auto call = spawn_.calls().back();
        EXPECT_EQ(std::get<0>(call).Address(), current_);
        EXPECT_EQ(std::get<1>(call), 2u);
        EXPECT_EQ(std::get<2>(call), 1);
        EXPECT_EQ(std::get<4>(call), 0u);
        EXPECT_EQ(std::get<5>(call), 0u);
        EXPECT_EQ(std::get<6>(call), 0u);
        const ScreenIconTask& t = *GuestPtr<ScreenIconTask>(node_);
        EXPECT_EQ(t.header.descriptor.Address(), 0x82007C14u);
        EXPECT_EQ(static_cast<int64_t>(t.blend), static_cast<int64_t>(blend));
        EXPECT_EQ(Load64(node_ + 80), static_cast<uint64_t>(static_cast<int64_t>(blend)));
        EXPECT_EQ(t.entryCount, 1);
        EXPECT_EQ(t.group, 1);
        EXPECT_EQ(t.entries, node_ + 112);
        EXPECT_EQ(t.parameters, 0x8200E758u);
        EXPECT_EQ(t.textureSet, 0x30001000u);
        EXPECT_EQ(t.element, 0x05);
        EXPECT_EQ(t.one, 1);
        EXPECT_EQ(t.kind, 0x02);
        const ScreenIconSprite& s = t.sprite;
        EXPECT_EQ(static_cast<float>(s.position.x), 1.0f);
        EXPECT_EQ(static_cast<float>(s.position.z), 3.0f);
        EXPECT_EQ(static_cast<float>(s.position.w), 1.0f);
        EXPECT_EQ(static_cast<float>(s.rotation.w), 0.0f);
        EXPECT_EQ(Load32(node_ + 112 + 32), 0xFFFFFFFFu);
        EXPECT_EQ(Load32(node_ + 112 + 36), 0u);
        EXPECT_EQ(LoadFloat(node_ + 112 + 48), 12.0f);
        EXPECT_EQ(LoadFloat(node_ + 112 + 52), 13.0f);
        EXPECT_EQ(LoadFloat(node_ + 112 + 56), 1.0f);
        EXPECT_EQ(LoadFloat(node_ + 112 + 64), 0.75f);
        EXPECT_EQ(LoadFloat(node_ + 112 + 68), 0.75f);
        EXPECT_EQ(Load8(node_ + 112 + 74), 0x40);
        EXPECT_EQ(Load8(node_ + 188), 0x00);  // hidden until its owner shows it
        EXPECT_EQ(Load32(node_ + 20), 0u);    // no routine words
    }
}

TEST_F(ScreenIconTest, AnEmptyPoolGivesZeroAndWritesNothing) {
    spawn_.Returns(GuestPtr<framework::TaskNode>());
    EXPECT_EQ(
        SpawnScreenIconTask(GuestPtr<framework::Float4>(position_), 0, 0, 0x30001000, 1, 2, 0, 1, 1.0f, 1.0f, 1.0f),
        0u);
    for (uint32_t i = 0; i < 512; i += 4) EXPECT_EQ(Load32(node_ + i), 0u);
    EXPECT_EQ(GUEST_ADDRESS_OF(SpawnScreenIconTask), 0x821AB148u);
}

}  // namespace
}  // namespace game::frontend

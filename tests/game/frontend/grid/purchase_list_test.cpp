// The unlock-item purchase list: prices by band, locked owners, the 39-entry
// room, scrolling, drawing and the purchase check.
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menu_flow/frontend_startup.h"

#include "game/frontend/pages/file_loading.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "../menu_flow/page_drawing_fixture.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class PurchaseListTest : public PageDrawingTest {
protected:
    PurchaseListTest() {
        // Bands: above 0.8 x2, above 0.6 x1.5, above 0.4 x1.25, above 0.2 x1.1.
        const float thresholds[4] = {0.8f, 0.6f, 0.4f, 0.2f}, factors[4] = {2.0f, 1.5f, 1.25f, 1.1f};
        for (int b = 0; b < 4; ++b) {
            StoreFloat(kPriceThresholds[b], thresholds[b]);
            StoreFloat(kPriceFactors[b], factors[b]);
        }
        for (int k = 0; k < 64; ++k) Store16(entries_ + 8 * k, 7);  // kind 7: no owner
        getEntry_.Invokes([this](int32_t item) { return GuestPtr<progress::UnlockEntry>(entries_ + 8 * (item & 63)); });
        unlocked_.Returns(1);
        list_ = GuestPtr<UnlockItemList>(Alloc(sizeof(UnlockItemList)));
        g_frontEndImageData.purchaseRowSpacing = 20.0f;
    }
    // Source list `group` from record `start`: (item, price) pairs.
    void Source(int group, uint32_t start, std::vector<std::pair<int16_t, int32_t>> items) {
        GuestAddress table = Alloc(12 * (start + static_cast<uint32_t>(items.size()) + 1));
        uint32_t k = start;
        for (auto [item, price] : items) {
            Store32(table + 12 * k, (static_cast<uint32_t>(static_cast<uint16_t>(item)) << 16) | 0xAB);
            Store32(table + 12 * k + 4, static_cast<uint32_t>(price));
            Store32(table + 12 * k + 8, 0x1000u + k);
            ++k;
        }
        Store32(table + 12 * k, 0xFFFF0000u);
        list_->source = table;
        list_->limit = k + 1;
        list_->groupStart[group] = static_cast<int32_t>(start);
    }
    int32_t Count() {
        int32_t n = 0;
        while (n < 40 && static_cast<int16_t>(list_->entries[n].word0.get() >> 16) != -1) ++n;
        return n;
    }
    int32_t Price(int k) { return list_->entries[k].price; }

    GuestAddress entries_ = Alloc(8 * 64);
    FakeRoutine<GuestPtr<progress::UnlockEntry>(int32_t)> getEntry_{GUEST_ADDRESS_OF(progress::GetUnlockEntry)};
    FakeRoutine<GuestAddress(GuestPtr<progress::UnlockEntry>)> entryText_{GUEST_ADDRESS_OF(progress::LookupEntryText)};
    FakeRoutine<int32_t(int32_t)> unlocked_{GUEST_ADDRESS_OF(progress::GetCharacterUnlockStatus)};
    FakeRoutine<float(int32_t)> standing_{GUEST_ADDRESS_OF(GetCharacterPanelFloat)};
    FakeRoutine<int32_t(int32_t, int32_t)> slotStatus_{GUEST_ADDRESS_OF(progress::GetSlotStatus)};
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup_{GUEST_ADDRESS_OF(text::LookupText)};
    FakeRoutine<float(float, float, GuestAddress, GuestAddress, uint32_t)> right_{
        GUEST_ADDRESS_OF(text::DrawTextLinesRight)};
    FakeRoutine<void(float, float, float, float, float, uint32_t, GuestAddress)> bar_{
        GUEST_ADDRESS_OF(DrawPulsingScreenQuad)};
    FakeRoutine<void(float, float, int32_t)> marker_{GUEST_ADDRESS_OF(PrintAnimatedMarker)};
    GuestPtr<UnlockItemList> list_;
};

TEST_F(PurchaseListTest, PricesRoundUpByBand) {
    EXPECT_EQ(UnlockItemPrice(250, 1.0f), 300);
    EXPECT_EQ(UnlockItemPrice(300, 1.0f), 300);
    EXPECT_EQ(UnlockItemPrice(0, 1.0f), 0);
    EXPECT_EQ(UnlockItemPrice(2147483647, 1.0f), kUnlockPriceCap) << "the round-up near 2^31 overflowed";
    EXPECT_EQ(UnlockItemPrice(2000000000, 2.0f), kUnlockPriceCap);
    // Kind 2 items owned by character 5 (owner table), at each band.
    Store16(entries_ + 8 * 1, 2);
    Store32(kItemOwnerTable + 4 * 1, 5);
    Source(0, 0, {{1, 1000}});
    struct Case {
        float standing;
        int32_t price;
    } cases[] = {{0.9f, 2000}, {0.7f, 1500}, {0.5f, 1300}, {0.3f, 1100}, {0.1f, 1000}};
    for (const Case& c : cases) {
        standing_.Returns(c.standing);
        BuildUnlockItemList(list_, 0);
        ASSERT_EQ(Count(), 1);
        EXPECT_EQ(Price(0), c.price) << c.standing;
        EXPECT_EQ(std::get<0>(standing_.calls().back()), 5);
    }
    EXPECT_EQ(list_->entries[0].word8, 0x1000u);
    EXPECT_EQ(list_->entries[0].word0, 0x000100ABu);
}

TEST_F(PurchaseListTest, LockedOwnersAreNotListed) {
    Store16(entries_ + 8 * 2, 8);  // item 2: a character's item
    FakeRoutine<void(int32_t, GuestAddress, GuestAddress)> decode(GUEST_ADDRESS_OF(progress::DecodeItemIdToCharacter));
    decode.Invokes([](int32_t, GuestAddress code, GuestAddress) { Store32(code, 9); });
    unlocked_.Invokes([](int32_t c) { return c == 9 ? 0 : 1; });
    Source(3, 2, {{1, 100}, {2, 200}, {3, 300}});
    BuildUnlockItemList(list_, 3);
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(list_->entries[1].word0.get() >> 16, 3u) << "later entries move up";
    EXPECT_EQ(std::get<0>(decode.calls()[0]), 2);
}

TEST_F(PurchaseListTest, ListStopsAtItsRoom) {
    std::vector<std::pair<int16_t, int32_t>> items;
    for (int16_t k = 0; k < 50; ++k) items.push_back({k, 100});
    Source(0, 0, items);
    list_->cursor = 0x11111111;
    list_->first = 0x22222222;
    BuildUnlockItemList(list_, 0);
    EXPECT_EQ(Count(), 39);
    EXPECT_EQ(list_->cursor, 0x11111111) << "the cursor is not overwritten";
    EXPECT_EQ(list_->first, 0x22222222);
    // A list index outside 0..15 lists nothing and buys nothing.
    BuildUnlockItemList(list_, 16);
    EXPECT_EQ(Count(), 0);
    GuestAddress out = Alloc(8);
    list_->cursor = 0;
    EXPECT_EQ(CanBuyCursorItem(list_, -1, 1000, GuestPtr<be<int32_t>>(out), GuestPtr<be<int32_t>>(out + 4)), 0);
}

TEST_F(PurchaseListTest, PurchaseCheck) {
    GuestAddress out = Alloc(8);
    GuestPtr<be<int32_t>> id(out), price(out + 4);
    Source(0, 0, {{4, 250}, {5, 900}});
    slotStatus_.Invokes([](int32_t item, int32_t) { return item == 5 ? 1 : 0; });
    list_->cursor = 0;
    EXPECT_EQ(CanBuyCursorItem(list_, 0, 300, id, price), 1);
    EXPECT_EQ(*id, 4);
    EXPECT_EQ(*price, 300);
    EXPECT_EQ(CanBuyCursorItem(list_, 0, 299, id, price), 0) << "too dear";
    EXPECT_EQ(*id, -1);
    EXPECT_EQ(*price, -1);
    list_->cursor = 1;
    EXPECT_EQ(CanBuyCursorItem(list_, 0, 99999, id, price), 0) << "owned";
    list_->cursor = 2;
    EXPECT_EQ(CanBuyCursorItem(list_, 0, 99999, id, price), 0) << "past the list";
    Source(0, 0, {});
    list_->cursor = 0;
    EXPECT_EQ(CanBuyCursorItem(list_, 0, 99999, id, price), 0) << "empty";
    EXPECT_EQ(*id, -1);
}

TEST_F(PurchaseListTest, NineEntriesScroll) {
    FakeRoutine sound(&sound::PlaySoundEffect);
    std::vector<std::pair<int16_t, int32_t>> items;
    for (int16_t k = 0; k < 9; ++k) items.push_back({k, 100});
    Source(0, 0, items);
    list_->cursor = 7;
    list_->first = 0;
    DrawUnlockItemList(list_, 0.0f, 0.0f, 0, 1000, 0x1000);
    EXPECT_EQ(list_->cursor, 8);
    EXPECT_EQ(list_->first, 1) << "entries 1..8 shown";
    ASSERT_EQ(sound.callCount(), 1u);
    EXPECT_EQ(std::get<0>(sound.calls().back()), 18);
    DrawUnlockItemList(list_, 0.0f, 0.0f, 0, 1000, 0x1000);
    EXPECT_EQ(list_->cursor, 8) << "no step past the last";
    EXPECT_EQ(sound.callCount(), 1u);
    for (int n = 0; n < 8; ++n) DrawUnlockItemList(list_, 0.0f, 0.0f, 0, 1000, 0x2000);
    EXPECT_EQ(list_->cursor, 0);
    EXPECT_EQ(list_->first, 0);
    DrawUnlockItemList(list_, 0.0f, 0.0f, 0, 1000, 0x3000);
    EXPECT_EQ(list_->cursor, 1) << "up cannot move, so down does";
}

TEST_F(PurchaseListTest, RowsAreDrawnByKindAndState) {
    auto& right = right_;
    auto& bar = bar_;
    auto& marker = marker_;
    lookup_.Invokes([](uint32_t id, int32_t) { return id; });
    entryText_.Returns(0);
    Store16(entries_ + 8 * 1, 2);
    Store16(entries_ + 8 * 2, 8);
    FakeRoutine<void(int32_t, GuestAddress, GuestAddress)> decode(GUEST_ADDRESS_OF(progress::DecodeItemIdToCharacter));
    decode.Invokes([](int32_t, GuestAddress code, GuestAddress) { Store32(code, 4); });
    // Row 1's icon object.
    GuestAddress work = Alloc(0x552338 + 4 * 48, 16), icon = Alloc(320);
    Store32(kFrontEndWorkAreaWord, work);
    Store32(work + kWorkObjectList + 4, icon);
    slotStatus_.Invokes([](int32_t item, int32_t) { return item == 3 ? 1 : 0; });
    std::vector<std::pair<int16_t, int32_t>> items = {{1, 100}, {2, 500}, {3, 100}};
    for (int16_t k = 10; k < 20; ++k) items.push_back({k, 100});
    Source(0, 0, items);
    list_->cursor = 0;
    list_->first = 0;
    Store32(kFrameCounterWord, 4);
    DrawUnlockItemList(list_, 10.0f, 100.0f, 0, 300, 0);
    std::vector<PageEvent> colours = Of("colour"), draws = Of("draw");
    ASSERT_EQ(colours.size(), 8u);
    EXPECT_EQ(colours[0].word, 0xFFFF00FFu) << "the cursor row blinks";
    EXPECT_EQ(colours[1].word, 0x999999FFu) << "too dear";
    EXPECT_EQ(colours[2].word, 0x999999FFu) << "owned";
    EXPECT_EQ(colours[3].word, 0xFFFFFFFFu);
    ASSERT_EQ(draws.size(), 8u);
    EXPECT_EQ(draws[0].format, 0x82009E74u);
    EXPECT_EQ(draws[0].text, String(0x01000027));
    EXPECT_EQ(draws[1].y, 120.0f);
    EXPECT_EQ(Load32(icon + 68), 0u) << "a drawn row's icon is shown";
    EXPECT_EQ(LoadFloat(icon + kScreenObjectY), 120.0f);
    EXPECT_EQ(bar.callCount(), 1u);
    ASSERT_EQ(right.callCount(), 8u);
    EXPECT_EQ(std::get<3>(right.calls()[0]), 0x0800003Bu);
    EXPECT_EQ(std::get<4>(right.calls()[0]), 100u);
    EXPECT_EQ(std::get<3>(right.calls()[2]), 0x0800003Cu);
    ASSERT_EQ(marker.callCount(), 1u);
    EXPECT_EQ(std::get<2>(marker.calls()[0]), 1) << "more below";
}

TEST_F(PurchaseListTest, MissingTextsDrawTheEmptyText) {
    // An item without an entry, and a text lookup that finds nothing: the
    // console printed a null text (from page 0).
    getEntry_.Returns(GuestPtr<progress::UnlockEntry>());
    lookup_.Returns(0);
    Source(0, 0, {{40, 100}});
    list_->cursor = 0;
    list_->first = 0;
    DrawUnlockItemList(list_, 0.0f, 0.0f, 0, 1000, 0);
    const GuestAddress empty = text::kTextGlobalsAddress + offsetof(text::TextGlobals, emptyText);
    std::vector<PageEvent> draws = Of("draw");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(std::get<3>(draw_.calls()[0]), empty) << "the entry's name";
    ASSERT_EQ(right_.callCount(), 1u);
    EXPECT_EQ(std::get<3>(right_.calls()[0]), empty) << "the price text";
}

TEST_F(PurchaseListTest, WildCursorWordsStepWithoutOverflow) {
    // Words of a list never set up: the step's row count overflowed 32 bits.
    Source(0, 0, {{1, 100}, {2, 100}, {3, 100}});
    list_->cursor = -915256205;
    list_->first = 1453379532;
    DrawUnlockItemList(list_, 0.0f, 0.0f, 0, 1000, 0x1000);
    EXPECT_EQ(list_->cursor, -915256204);
    EXPECT_EQ(list_->first, 1453379532);
    ASSERT_EQ(marker_.callCount(), 1u);
    EXPECT_EQ(std::get<2>(marker_.calls()[0]), 0) << "rows above only";
    list_->cursor = 1;
    list_->first = INT32_MIN;
    DrawUnlockItemList(list_, 0.0f, 0.0f, 0, 1000, 0);
    ASSERT_EQ(marker_.callCount(), 2u);
    EXPECT_EQ(std::get<2>(marker_.calls()[1]), 1) << "more below a first row far above";
}

TEST_F(PurchaseListTest, ListWithoutTerminatorEndsAtTheIndexedRecords) {
    // Groups 0 and 1 ended, the last one (records 4..6) not: the file ends
    // with an item, followed by guard bytes that would read as records.
    const GuestAddress file = Alloc(12 * 9);
    const int16_t items[7] = {1, -1, 7, -1, 2, 3, 4};
    for (uint32_t k = 0; k < 7; ++k) {
        Store32(file + 12 * k, static_cast<uint32_t>(static_cast<uint16_t>(items[k])) << 16);
        Store32(file + 12 * k + 4, 100);
    }
    for (uint32_t k = 7; k < 9; ++k) Store32(file + 12 * k, 0x00060000u | k), Store32(file + 12 * k + 4, 900);
    IndexEntryGroups(GuestPtr<EntryGroupIndex>(list_.Address()), file, 7);
    ASSERT_EQ(list_->groupStart[2], 4);
    BuildUnlockItemList(list_, 2);
    ASSERT_EQ(Count(), 3) << "the guard records past the file were listed";
    EXPECT_EQ(list_->entries[2].word0.get() >> 16, 4u);
    for (const auto& call : getEntry_.calls()) EXPECT_NE(std::get<0>(call), 6) << "a record past the file was read";
    // A group cut at the limit lists nothing; a start past it nothing either.
    BuildUnlockItemList(list_, 5);
    EXPECT_EQ(Count(), 0);
    list_->groupStart[4] = 8;
    BuildUnlockItemList(list_, 4);
    EXPECT_EQ(Count(), 0);
    // The ended groups list as before.
    BuildUnlockItemList(list_, 1);
    EXPECT_EQ(Count(), 1);
}

}  // namespace
}  // namespace game::frontend::testing

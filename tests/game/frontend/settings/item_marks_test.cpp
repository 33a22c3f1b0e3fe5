// The settings block's routines: mark counters and flags, rank points, funds,
// the block's set-up, sum and tag, and the condition destructors.
#include <cstring>

#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/settings/item_marks.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/achievements.h"
#include "../pages/page_layer_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class ItemMarksTest : public PageLayerTest {
protected:
    ItemMarksTest() {
        // Menu item m starts at mark word 3 m + 1; item 2 has 3 options.
        for (uint32_t m = 0; m < 16; ++m) Store8(kMenuItemBaseIndexTable + m, static_cast<uint8_t>(3 * m + 1));
        Store32(kMenuItemTable + 2 * kMenuItemRecordSize, 3);
        Store32(kMenuItemTable + 3 * kMenuItemRecordSize, 0xFFFFFFFFu);
        // Thresholds 100, 200, ..., 9,900, then 99,999,500 and 100,000,000.
        for (uint32_t i = 0; i < kRankThresholdCount; ++i) Store32(kBandLimitsAddress + 8 * i, 100 * (i + 1));
        Store32(kBandLimitsAddress + 8 * 99, 99999500);
        Store32(kBandLimitsAddress + 8 * 100, 100000000);
        marks_ = Alloc(2 * 232);
        State()->settings = kSettingsBlockAddress;
    }
    uint32_t First(int i) { return Load32(marks_ + 4 * i); }
    uint32_t Second(int i) { return Load32(marks_ + 232 + 4 * i); }
    void SetFirst(int i, uint32_t v) { Store32(marks_ + 4 * i, v); }
    void SetSecond(int i, uint32_t v) { Store32(marks_ + 232 + 4 * i, v); }
    FrontEndSettingsBlock& Block() { return *GuestPtr<FrontEndSettingsBlock>(kSettingsBlockAddress); }
    GuestAddress marks_ = 0;
};

TEST_F(ItemMarksTest, CountersAndPageFlags) {
    // Item 1 option 2: word 6.
    SetFirst(6, 0x00000FFFu);
    IncrementItemCounter(marks_, 1, 2, 0);
    EXPECT_EQ(First(6), 0x08001000u) << "the page-0 counter carries into the next field";
    IncrementItemCounter(marks_, 1, 2, 1);
    EXPECT_EQ(First(6), 0x08002000u);
    EXPECT_EQ(Second(6), 0x08000000u);
    IncrementItemCounter(marks_, 1, 2, 2);
    EXPECT_EQ(First(6), 0x08002000u);
    SetFirst(6, 0xFFFFFFFFu);
    ClearItemCounter(marks_, 1, 2, 0);
    EXPECT_EQ(First(6), 0xF7FFF000u);
    ClearItemCounter(marks_, 1, 2, 1);
    EXPECT_EQ(First(6), 0xF7000000u);
    EXPECT_EQ(Second(6), 0u);
    EXPECT_EQ(AddItemCountB(marks_, 1, 2, 0), 1);
    EXPECT_EQ(AddItemCountB(marks_, 1, 2, 1), 0x1001);
    EXPECT_EQ(AddItemCountB(marks_, 1, 2, 2), 2);
    EXPECT_EQ(Second(6), 0x1001u);
}

TEST_F(ItemMarksTest, KindFlagsAndTheirTest) {
    // Item 0 option 0: word 1, with kind 1 already.
    SetFirst(1, 0x40000000u);
    UpdateItemFlags(marks_, 0, 0, 4, 2);
    EXPECT_EQ(First(1), 0xF0000000u);
    EXPECT_EQ(Second(1), 0xB0000000u) << "kinds 0, 2 and 3 are new; kind 1 is not";
    EXPECT_EQ(TestItemMarks(marks_, 0, 0, 0), 1);
    EXPECT_EQ(TestItemMarks(marks_, 0, 0, 1), 2);
    EXPECT_EQ(TestItemMarks(marks_, 0, 0, 4), 1);
    UpdateItemFlags(marks_, 0, 0, 2, 1);
    EXPECT_EQ(First(1), 0xF0000000u) << "operation 1 does nothing";
    UpdateItemFlags(marks_, 0, 0, 2, 0);
    EXPECT_EQ(First(1), 0xD0000000u);
    EXPECT_EQ(TestItemMarks(marks_, 0, 1, 4), 0);
}

TEST_F(ItemMarksTest, FlaggedOptionsOfAnItem) {
    // Item 2: words 7, 8, 9.
    SetFirst(7, 0x08000000u);
    SetFirst(9, 0x08000000u);
    SetSecond(8, 0x08000000u);
    SetFirst(10, 0x08000000u);  // past the item's three options
    EXPECT_EQ(CountFlaggedOptions(marks_, 2), 3);
    EXPECT_EQ(CountFlaggedOptions(marks_, 3), 0) << "a negative option count";
}

TEST_F(ItemMarksTest, MarksOutsideTheArraysAreLeftAlone) {
    Store8(kMenuItemBaseIndexTable + 5, 0x80);  // -128
    const uint32_t before = Load32(marks_ - 4);
    IncrementItemCounter(marks_, 5, 0, 0);
    EXPECT_EQ(Load32(marks_ - 4), before);
    EXPECT_EQ(TestItemMarks(marks_, 5, 0, 4), 0);
    EXPECT_EQ(TestItemMarks(marks_, 0, 57, 4), 0) << "word 58 is past the array";
}

// Mended: at the cap the console answered 0 even when the rank changed, and
// a negative sum stored the cap; both are reported by ranks.
TEST_F(ItemMarksTest, RankPointsAndRankChanges) {
    struct Case {
        const char* name;
        int32_t start, amount, stored, changed;
    } cases[] = {
        {"crosses a threshold", 150, 60, 210, 1},
        {"stays between two", 110, 50, 160, 0},
        {"below threshold 0", 10, 20, 30, 0},
        {"cap with a rank change", 99999000, 5000, kRankPointCap, 1},
        {"cap without a rank change", kRankPointCap, 10, kRankPointCap, 0},
        {"negative sum", 150, -1000, 0, 1},
        {"negative sum, same rank", 50, -1000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Block().settingsWord = static_cast<uint32_t>(c.start);
        EXPECT_EQ(AddToTieredCounter(State(), c.amount), c.changed);
        EXPECT_EQ(static_cast<int32_t>(Block().settingsWord.get()), c.stored);
    }
    State()->settings = 0;
    EXPECT_EQ(AddToTieredCounter(State(), 500), 0);
}

TEST_F(ItemMarksTest, FundsStayInRange) {
    Block().funds = 500;
    AddFunds(-800);
    EXPECT_EQ(GetFunds(), 0);
    AddFunds(kFundsCap - 5);
    AddFunds(INT32_MAX);
    EXPECT_EQ(GetFunds(), kFundsCap);
    State()->settings = 0;
    AddFunds(-5);
    EXPECT_EQ(Block().funds, kFundsCap) << "nothing changes before the block is bound";
    EXPECT_EQ(GetFunds(), 0);
}

TEST_F(ItemMarksTest, SettingsReaders) {
    Block().selectionCode = static_cast<int16_t>(0x12AB);
    Block().settingsWord = 0xCAFE0001u;
    EXPECT_EQ(GetSettingsCodeByte(), 0xAB);
    EXPECT_EQ(GetSettingsWord32(), 0xCAFE0001u);
    std::memcpy(HostPtr(0x82009DD8), "ZUKSV", 5);
    EXPECT_EQ(IsSettingsTagSet(), 0);
    std::memcpy(Block().tag, "ZUKSV", 5);
    EXPECT_EQ(IsSettingsTagSet(), 1);
    // The sum of the 560 signed bytes into holder +4.
    std::memset(&Block(), 0, 560);
    std::memcpy(Block().tag, "ZUKSV", 5);
    Block().flags[3] = 0xFF;
    SumSettingsBlock(GuestPtr<be<uint32_t>>(kFrontEndStateAddress));
    EXPECT_EQ(State()->checksum, 'Z' + 'U' + 'K' + 'S' + 'V' - 1);
    State()->settings = 0;
    EXPECT_EQ(GetSettingsCodeByte(), 0);
    EXPECT_EQ(IsSettingsTagSet(), 0);
}

TEST_F(ItemMarksTest, InitialisingKeepsTheName) {
    std::memset(&Block(), 0x5A, 560);
    std::memcpy(Block().name, "ABCDEFGHIJK", 11);
    InitFrontEndNameBuffers();
    EXPECT_EQ(std::memcmp(Block().name, "ABCDEFGHIJK", 11), 0);
    EXPECT_EQ(Block().funds, 0);
    EXPECT_EQ(Block().selectionCode, 0);
    EXPECT_EQ(Block().markWords[1][57], 0u);
    EXPECT_EQ(Block().markFlags[0], 0) << "the block's clear comes after the holder's set-up";
    EXPECT_EQ(Block().markFlags[1], 0);
    for (uint8_t f : Block().flags) EXPECT_EQ(f, 1);
    EXPECT_EQ(Block().pad_22D[0], 0);
    EXPECT_EQ(MatchItems()->markHolder.words, kSettingsBlockAddress + 52);
    EXPECT_EQ(MatchItems()->markHolder.flags, kSettingsBlockAddress + 36);
}

TEST_F(ItemMarksTest, TheCurrentCellsCounters) {
    InitFrontEndNameBuffers();
    State()->category = 1;
    State()->entry = 1;  // word 5
    Block().markWords[0][5] = 0x00345012u;
    Block().markWords[1][5] = 0x00678003u;
    GuestPtr<be<uint32_t>> out(Alloc(8));
    GetItemMarkCounters(out, out + 1);
    EXPECT_EQ(out[0], 0x012u);
    EXPECT_EQ(out[1], 0x015u);
    State()->bookIndex = 1;
    GetItemMarkCounters(out, out + 1);
    EXPECT_EQ(out[0], 0x345u);
    EXPECT_EQ(out[1], 0x345u + 0x678u);
}

TEST_F(ItemMarksTest, ConditionDestructors) {
    FakeRoutine base(&progress::SetBaseObjectVtable);
    FakeRoutine free(&platform::OperatorDelete);
    using Destroy = GuestAddress (*)(GuestAddress, uint32_t);
    const Destroy destroy[5] = {DestroyCondition19, DestroyCondition20, DestroyCondition21, DestroyCondition22,
                                DestroyCondition23};
    for (int i = 0; i < 5; ++i) {
        const GuestAddress object = Alloc(8);
        EXPECT_EQ(destroy[i](object, i & 1), object);
        EXPECT_EQ(Load32(object), 0x82009D90u + 8u * i);
        EXPECT_EQ(free.callCount(), static_cast<size_t>((i + 1) / 2));
    }
    EXPECT_EQ(base.callCount(), 5u);
}

TEST_F(ItemMarksTest, RankOfPointsPastEveryThreshold) {
    for (uint32_t i = 0; i < kRankThresholdCount; ++i) Store32(kBandLimitsAddress + 8 * i, 10 * (i + 1));
    EXPECT_EQ(RankOfPoints(5), 0);
    EXPECT_EQ(RankOfPoints(10), 1);
    EXPECT_EQ(RankOfPoints(1009), 100);
    EXPECT_EQ(RankOfPoints(5000), 1) << "kept from the console";
}

// The band the grid result and the unlock rules take reads 100 thresholds:
// between the 100th and the 101st it is 1 where the rank is 100.
TEST_F(ItemMarksTest, PointsBandReadsTheFirstHundredThresholds) {
    for (uint32_t i = 0; i < kRankThresholdCount; ++i) Store32(kBandLimitsAddress + 8 * i, 10 * (i + 1));
    const struct {
        int32_t points, band, rank;
    } cases[] = {{5, 0, 0}, {10, 1, 1}, {999, 99, 99}, {1000, 1, 100}, {1009, 1, 100}, {5000, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(PointsBandOf(c.points), c.band) << c.points;
        EXPECT_EQ(RankOfPoints(c.points), c.rank) << c.points;
    }
}

}  // namespace
}  // namespace game::frontend::testing

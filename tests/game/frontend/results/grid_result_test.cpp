// The category unlock rules, every row as one table, their idempotence and
// the notice ring's wrap; and the booking of a grid or menu fight.
#include "../menu_flow/menu_world.h"

#include <array>
#include <string>

#include "game/frontend/grid/grid_marks.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/grid/unlock_rules.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/results/grid_result.h"
#include "game/frontend/settings/item_marks.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

namespace game::frontend::testing {
namespace {

struct RuleRow {
    int k;
    const char* test;
    int ck, cj;
    std::vector<std::array<int, 3>> flags;
    std::vector<std::array<int, 4>> notices;
    int opens;
};
const std::vector<RuleRow> kRuleRows = {
    {0, "A", 0, 0, {{0, 0, 3}, {0, 1, 2}}, {{0, 1, 2, 3}}, -1},
    {0, "A", 0, 1, {{0, 1, 3}, {0, 2, 2}}, {{0, 2, 2, 3}}, -1},
    {0, "A", 0, 2, {{0, 2, 3}, {1, 0, 2}}, {{1, 0, 0, 3}}, 1},
    {1, "A", 1, 0, {{1, 0, 3}, {1, 1, 2}}, {{1, 1, 2, 3}}, -1},
    {1, "A", 1, 1, {{1, 1, 3}, {1, 2, 2}}, {{1, 2, 2, 3}}, -1},
    {1, "A", 1, 2, {{1, 2, 3}, {2, 0, 2}}, {{2, 0, 0, 3}}, 2},
    {2, "A", 2, 0, {{2, 0, 3}, {2, 1, 2}, {2, 0, 1}, {2, 2, 0}}, {{2, 1, 2, 3}, {2, 2, 2, 3}}, -1},
    {2, "A", 2, 1, {{2, 1, 3}, {2, 3, 2}}, {{2, 3, 2, 3}}, -1},
    {2, "A", 2, 2, {{2, 2, 3}, {2, 3, 1}, {2, 2, 1}, {10, 0, 0}}, {{10, 0, 0, 1}, {2, 3, 2, 3}}, 10},
    {2, "A", 2, 3, {{2, 3, 3}, {3, 0, 2}}, {{3, 0, 0, 3}}, 3},
    {3, "A", 3, 0, {{3, 0, 3}, {3, 1, 2}}, {{3, 1, 2, 3}}, -1},
    {3, "A", 3, 1, {{3, 1, 3}, {3, 3, 2}, {3, 1, 0}, {3, 2, 1}}, {{3, 3, 2, 3}, {3, 2, 2, 3}}, -1},
    {3, "Band", 3, 2, {{3, 2, 0}, {11, 0, 1}}, {{11, 0, 0, 0}}, 11},
    {3, "A", 3, 3, {{3, 3, 3}, {3, 4, 2}}, {{3, 4, 2, 3}}, -1},
    {3, "A", 3, 4, {{2, 1, 0}, {4, 0, 1}}, {{4, 0, 1, 3}}, 4},
    {4, "A", 4, 0, {{4, 0, 2}, {4, 1, 3}}, {{4, 1, 2, 3}}, -1},
    {4, "A", 4, 1, {{3, 4, 3}, {5, 0, 2}}, {{5, 0, 1, 3}}, 5},
    {5, "A", 5, 0, {{5, 0, 3}, {5, 1, 2}}, {{5, 1, 2, 3}}, -1},
    {5, "A", 5, 1, {{5, 1, 3}, {5, 2, 2}}, {{5, 2, 2, 3}}, -1},
    {5, "A", 5, 2, {{5, 2, 0}, {5, 3, 1}, {5, 2, 3}, {5, 4, 2}}, {{5, 3, 2, 3}, {5, 4, 2, 3}}, -1},
    {5, "A", 5, 4, {{5, 4, 1}, {5, 5, 0}}, {{5, 5, 2, 3}}, -1},
    {5, "A", 5, 5, {{5, 5, 1}, {6, 0, 0}}, {{6, 0, 0, 1}}, 6},
    {6, "A", 6, 0, {{6, 0, 2}, {6, 1, 3}}, {{6, 1, 2, 3}}, -1},
    {6, "A", 6, 1, {{6, 1, 2}, {6, 2, 3}}, {{6, 2, 2, 3}}, -1},
    {6, "A", 6, 2, {{5, 4, 3}, {7, 0, 2}}, {{7, 0, 1, 3}}, 7},
    {7, "A", 7, 0, {{7, 0, 0}, {7, 1, 1}, {7, 0, 3}, {7, 2, 2}}, {{7, 1, 2, 3}, {7, 2, 2, 3}}, -1},
    {7, "A", 7, 1, {{7, 1, 0}, {12, 0, 1}, {7, 1, 3}, {7, 2, 0}}, {{12, 0, 0, 0}, {7, 2, 2, 3}}, 12},
    {7, "A", 7, 2, {{7, 2, 3}, {7, 3, 2}}, {{7, 3, 2, 3}}, -1},
    {7, "A", 7, 3, {{7, 3, 3}, {7, 5, 2}}, {{7, 5, 2, 3}}, -1},
    {7, "A", 7, 4, {{7, 4, 0}, {7, 3, 1}}, {}, -1},
    {7, "A", 7, 5, {{5, 3, 0}, {8, 0, 1}}, {{8, 0, 1, 3}}, 8},
    {8, "A", 8, 0, {{8, 0, 0}, {8, 1, 1}}, {{8, 1, 2, 3}}, -1},
    {8, "A", 8, 1, {{8, 1, 3}, {8, 2, 2}}, {{8, 2, 2, 3}}, -1},
    {8, "B", 8, 1, {{8, 1, 0}, {8, 3, 1}}, {{8, 3, 2, 3}}, -1},
    {8, "A", 8, 2, {{7, 5, 3}, {9, 0, 2}}, {{9, 0, 1, 3}}, 9},
    {8, "B", 8, 3, {{8, 3, 0}, {14, 0, 1}}, {{14, 0, 0, 0}}, 14},
    {9, "A", 9, 0, {{9, 0, 3}, {9, 1, 2}}, {{9, 1, 2, 3}}, -1},
    {9, "A", 9, 1, {{9, 1, 3}, {9, 2, 2}}, {{9, 2, 2, 3}}, -1},
    {11, "A", 11, 0, {{11, 0, 0}, {11, 1, 1}, {11, 0, 3}, {11, 2, 2}}, {{11, 1, 2, 3}, {11, 2, 2, 3}}, -1},
    {11, "A", 11, 1, {{11, 1, 3}, {11, 3, 2}}, {{11, 3, 2, 3}}, -1},
    {11, "A", 11, 2, {{11, 2, 0}, {11, 3, 1}}, {{11, 3, 2, 3}}, -1},
    {12, "A", 12, 0, {{12, 0, 0}, {12, 1, 1}}, {{12, 1, 2, 3}}, -1},
    {12, "B", 12, 1, {{12, 1, 3}, {12, 2, 2}}, {{12, 2, 2, 3}}, -1},
    {12, "AB", 12, 2, {}, {}, 13},
    {13,
     "A",
     13,
     0,
     {{13, 0, 0}, {13, 1, 2}, {13, 0, 3}, {13, 2, 2}, {13, 0, 1}, {13, 4, 0}},
     {{13, 1, 2, 3}, {13, 2, 2, 3}, {13, 4, 2, 3}},
     -1},
    {13, "B", 13, 1, {{13, 1, 0}, {7, 4, 1}}, {{7, 4, 2, 3}}, -1},
    {13, "A", 13, 2, {{13, 2, 0}, {13, 1, 1}, {13, 2, 3}, {13, 3, 2}}, {{13, 1, 2, 3}, {13, 3, 2, 3}}, -1},
    {13, "A", 13, 3, {{13, 3, 1}, {15, 0, 0}}, {{15, 0, 0, 1}}, 15},
    {14, "A", 14, 0, {{14, 0, 0}, {14, 1, 1}}, {{14, 1, 2, 3}}, -1},
    {14, "A", 14, 1, {{14, 1, 0}, {14, 2, 3}}, {{14, 2, 2, 3}}, -1},
    {15, "A", 15, 0, {{15, 0, 2}, {15, 1, 3}}, {{15, 1, 2, 3}}, -1},
    {15, "A", 15, 1, {{15, 1, 2}, {15, 2, 3}}, {{15, 2, 2, 3}}, -1},

};

// Entries per category, the 58 entry words shared out in order.
constexpr int kEntries[16] = {3, 3, 4, 5, 2, 6, 3, 6, 4, 3, 1, 4, 3, 5, 3, 3};

class UnlockRulesTest : public MenuWorld {
protected:
    UnlockRulesTest() {
        words_ = Alloc(2 * 58 * 4);
        ItemMarks()->words = words_;
        int base = 0;
        for (int k = 0; k < 16; ++k) {
            Store8(kMenuItemBaseIndexTable + uint32_t(k), uint8_t(base));
            base_[k] = base;
            base += kEntries[k];
        }
        // Band m's threshold 10 m.
        for (uint32_t m = 0; m < 101; ++m) Store32(kBandLimitsAddress + 8 * m, 10 * m);
    }
    GuestAddress A(int k, int j) const { return words_ + 4 * uint32_t(base_[k] + j); }
    GuestAddress B(int k, int j) const { return A(k, j) + 232; }
    void Reset() {
        for (uint32_t i = 0; i < 2 * 58; ++i) Store32(words_ + 4 * i, 0);
        for (int k = 0; k < 16; ++k) Store8(categoryStates_ + uint32_t(k), 0);
        Store32(kNoticeWriteIndexAddress, 0);
        for (uint32_t i = 0; i < 16; ++i) Store32(kNoticeRingAddress + 4 * i, 0);
    }
    int32_t Apply(int k, int j) { return ApplyCategoryUnlockRules(words_, k, j, 0, ItemMarks()); }
    GuestAddress words_ = 0;
    int base_[16] = {};
};

TEST_F(UnlockRulesTest, EveryRowSetsItsFlagsQueuesItsNoticesAndOpensItsCategory) {
    GuestPtr<FrontEndSettingsBlock>(state()->settings)->settingsWord = 725;  // band 73
    for (const RuleRow& r : kRuleRows) {
        Reset();
        const std::string t = r.test;
        Store32(t == "B" ? B(r.ck, r.cj) : A(r.ck, r.cj), 0x08000000u);
        const uint32_t conditionA = Load32(A(r.ck, r.cj));
        EXPECT_EQ(Apply(r.k, r.cj), r.opens) << r.k << " " << r.ck << "," << r.cj;
        for (const auto& f : r.flags) {
            const uint32_t bit = 0x80000000u >> f[2];
            EXPECT_NE(Load32(A(f[0], f[1])) & bit, 0u) << r.k << " " << f[0] << "," << f[1] << " F" << f[2];
            EXPECT_NE(Load32(B(f[0], f[1])) & bit, 0u) << "new mark " << f[0] << "," << f[1];
        }
        ASSERT_EQ(int32_t(Load32(kNoticeWriteIndexAddress)), int32_t(r.notices.size()))
            << r.k << " " << r.ck << "," << r.cj;
        for (size_t n = 0; n < r.notices.size(); ++n) {
            for (int b = 0; b < 4; ++b)
                EXPECT_EQ(Load8(kNoticeRingAddress + 4 * uint32_t(n) + uint32_t(b)), r.notices[n][b])
                    << r.k << " notice " << n;
            EXPECT_NE(Load32(A(r.notices[n][0], r.notices[n][1])) & 0x04000000u, 0u);
        }
        if (r.opens >= 0) {
            EXPECT_EQ(CategoryState(r.opens), 1);
        }
        if (r.flags.empty()) {
            EXPECT_EQ(Load32(A(r.ck, r.cj)), conditionA);
        }
    }
}

TEST_F(UnlockRulesTest, TheBandRuleNeedsBand72AndEntryTwo) {
    struct Case {
        uint32_t points;
        int entry;
        int32_t opens;
    } cases[] = {{725, 2, 11}, {705, 2, -1}, {725, 1, -1}, {995, 2, -1}};  // 995: all 100 reached, band 1
    for (const Case& c : cases) {
        Reset();
        GuestPtr<FrontEndSettingsBlock>(state()->settings)->settingsWord = c.points;
        Store32(A(3, 2), 0x08000000u);
        EXPECT_EQ(Apply(3, c.entry), c.opens) << c.points << " " << c.entry;
    }
}

TEST_F(UnlockRulesTest, ASecondCallChangesNothingAndAnswersTheSameCategory) {
    Reset();
    Store32(A(0, 2), 0x08000000u);
    Store32(A(0, 0), 0x08000000u);
    EXPECT_EQ(Apply(0, 2), 1);
    std::vector<uint8_t> before(2 * 58 * 4 + 64);
    std::memcpy(before.data(), HostPtr(words_), 2 * 58 * 4);
    std::memcpy(before.data() + 2 * 58 * 4, HostPtr(kNoticeRingAddress), 64);
    const uint32_t index = Load32(kNoticeWriteIndexAddress);
    Store8(categoryStates_ + 1, 3);  // seen since
    EXPECT_EQ(Apply(0, 2), 1);
    EXPECT_EQ(std::memcmp(before.data(), HostPtr(words_), 2 * 58 * 4), 0);
    EXPECT_EQ(std::memcmp(before.data() + 2 * 58 * 4, HostPtr(kNoticeRingAddress), 64), 0);
    EXPECT_EQ(Load32(kNoticeWriteIndexAddress), index);
    EXPECT_EQ(CategoryState(1), 3);  // opened once only
    EXPECT_EQ(Apply(10, 0), -1);     // a category without rules
    EXPECT_EQ(Apply(16, 0), -1);
}

TEST_F(UnlockRulesTest, TheRingWrapsAtFifteenAndAnIndexOutsideWritesAtItsStart) {
    for (uint32_t start : {15u, 40u}) {
        Reset();
        Store32(kNoticeWriteIndexAddress, start);
        Store32(A(0, 0), 0x08000000u);
        Apply(0, 0);
        const uint32_t at = start == 15 ? 15 : 0;
        EXPECT_EQ(Load8(kNoticeRingAddress + 4 * at + 1), 1);
        EXPECT_EQ(Load32(kNoticeWriteIndexAddress), start == 15 ? 0u : 1u);
    }
}

class GridResultTest : public UnlockRulesTest {
protected:
    GridResultTest() {
        StoreFloat(0x82000950, 0.25f);
        StoreFloat(0x82003F84, 0.5f);
        StoreFloat(0x82000958, 0.75f);
        StoreFloat(0x82003F68, 0.9f);
        StoreFloat(0x82000934, 0.8f);
        for (int k = 0; k < 16; ++k) CategoryInfo(k)->entryCount = kEntries[k];
        // Page 0: (0,0) a bookable fight (currency 1000, points 250, slot 40),
        // (0,1) a cell that holds no bookable fight.
        layout_test::LayoutPlan map = layout_test::LayoutPlan::Map();
        map.cells.resize(2);
        map.cells[0].bytes[0] = 0x43;
        map.cells[0].halves[0] = 1000;
        map.cells[0].halves[1] = 250;
        map.cells[0].halves[2] = 40;
        map.cells[1].bytes[0] = 0x03;
        map.cells[1].halves[0] = 1000;
        map.cells[1].halves[1] = 250;
        map.cells[1].halves[2] = 0xFFFF;
        map.cellGrid[map.MapIndex(0, 0, 0)] = 0;
        map.cellGrid[map.MapIndex(0, 0, 1)] = 1;
        BindPage(0, map);
        state()->gridSource = 1;
        state()->bookIndex = 0;
        profile_ = GuestPtr<FrontEndSettingsBlock>(state()->settings);
        profile_->settingsWord = 0;
        profile_->funds = 500;
        outcome_ = Alloc(4);
        awards_.Returns(0);
    }
    GuestPtr<GridResultTask> Book(uint32_t outcome, int k, int j, int column = 0, float multiplier = 1.0f,
                                  int32_t amount = 0) {
        Store32(outcome_, outcome);
        state()->category = k;
        state()->entry = j;
        state()->gridRow = 0;
        state()->gridColumn = column;
        GuestAddress task = 0;
        RunAsFlow([&] {
            task = ApplyGridMatchResult(GuestPtr<framework::TaskNode>(flow_.Address()), outcome_, multiplier, amount);
        });
        return GuestPtr<GridResultTask>(task);
    }
    GuestPtr<FrontEndSettingsBlock> profile_;
    GuestAddress outcome_ = 0;
    guest::testing::FakeRoutine<int32_t(GuestAddress, GuestAddress)> awards_{&progress::TryAwardAchievement};
};

TEST_F(GridResultTest, TheFirstClearOfACategorysLastEntryCompletesItAndASecondDoesNot) {
    StartFlow(0);
    Reset();
    GuestPtr<GridResultTask> t = Book(0, 9, 2);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->result, 2);
    EXPECT_EQ(Load32(outcome_), 2u);
    EXPECT_EQ(t->cleared, 1);
    EXPECT_EQ(t->delay, 8);
    EXPECT_EQ(t->category, 9);
    // q = 1: the cleared row's column 0 (1.0).
    EXPECT_EQ(t->points, 300);  // 250 rounded up to the hundred
    EXPECT_EQ(t->currency, 1000);
    EXPECT_EQ(t->unlockedSlot, 40);
    EXPECT_EQ(t->pointsBefore, 0);
    EXPECT_EQ(t->currencyBefore, 500);
    EXPECT_EQ(profile_->funds, 1500);
    EXPECT_EQ(profile_->secondBook, 0);  // only the list's fight of entry (9, 2) opens the second book
    EXPECT_EQ(*GridVisitCounter(GuestPtr<MapPageRecord>(kMapPageRecordsAddress), 0, 0), 2);
    EXPECT_EQ(GuestPtr<MapPageRecord>(kMapPageRecordsAddress)->movePermission[0][0] & 2, 2);
    EXPECT_EQ(state()->result, 2u);
    EXPECT_EQ(state()->panelMode, 0u);
    GuestPtr<GridResultTask> again = Book(0, 9, 2);
    EXPECT_EQ(again->result, 0);
    EXPECT_EQ(again->points, 300);  // q = 2: 0.9 x 250 = 225, up to 300
}

TEST_F(GridResultTest, ACellWithoutABookableFightGivesResultFourAndRecordsNoClear) {
    StartFlow(0);
    Reset();
    GuestPtr<GridResultTask> t = Book(0, 3, 0, 1);
    EXPECT_EQ(t->result, 4);
    EXPECT_EQ(t->points, 300);
    EXPECT_EQ(Load32(A(3, 0)), 0u);
    EXPECT_EQ(t->unlockedSlot, -1);  // the cell names no slot
}

TEST_F(GridResultTest, AFailureCountsAnAttemptRestoresTheSavedWordsAndDoublesNothing) {
    StartFlow(0);
    Reset();
    Store32(game::fight::kPlayerSetupTableAddress, 0x00000001u);
    *fight::PlayerItemWord(0, 11) = 1;
    Player(0)->progressIndex = 5;
    state()->optionValue = 77;
    flow::GetGameState()->clockWords[0] = 9;
    GuestPtr<GridResultTask> t = Book(1, 5, 0, 0, 3.0f);
    EXPECT_EQ(t->result, 1);
    EXPECT_EQ(t->cleared, 0);
    EXPECT_EQ(Load32(B(5, 0)) & 0xFFF, 1u);
    // q = 1: the failed row's column 0 (0.25); the multiplier is 1.0.
    EXPECT_EQ(t->points, 100);
    EXPECT_EQ(t->currency, 300);
    EXPECT_EQ(t->unlockedSlot, -1);
    EXPECT_EQ(flow::GetGameState()->timerSeconds, 77);
    EXPECT_EQ(flow::GetGameState()->clockWords[3], 77);
    EXPECT_EQ(flow::GetGameState()->clockWords[0], 0);
}

TEST_F(GridResultTest, TheBonusDoublingStopsAtTheCap) {
    StartFlow(0);
    Reset();
    Store32(game::fight::kPlayerSetupTableAddress, 0x00000001u);
    *fight::PlayerItemWord(0, 11) = 1;
    for (int16_t n : {int16_t(3), int16_t(40)}) {
        Player(0)->progressIndex = n;
        profile_->funds = 0;
        GuestPtr<GridResultTask> t = Book(0, 3, 0);
        EXPECT_EQ(t->currency, n == 3 ? 4000 : 99999900) << n;
        EXPECT_EQ(profile_->funds, n == 3 ? 4000 : 99999900);
    }
    // A forced bonus takes the given amount instead.
    *fight::PlayerItemWord(0, 18) = 1;
    EXPECT_EQ(Book(0, 3, 0, 0, 1.0f, 1234)->currency, 1300);
}

TEST_F(GridResultTest, ABandChangeTriesTheThreeLevelAchievementsWithTheNewBand) {
    StartFlow(0);
    Reset();
    std::vector<uint32_t> bands;
    awards_.Invokes([&](GuestAddress, GuestAddress band) {
        bands.push_back(Load32(band));
        return 0;
    });
    GuestPtr<GridResultTask> t = Book(0, 3, 0);
    EXPECT_EQ(t->bandChanged, 1);
    EXPECT_EQ(bands, (std::vector<uint32_t>{31, 31, 31}));  // 300 points reach thresholds 0..300
}

// The band handed to the achievements reads the first 100 thresholds: points
// that reach all 100 give band 1, though the rank (101 thresholds) is 100.
TEST_F(GridResultTest, PointsPastTheHundredthThresholdGiveBandOne) {
    StartFlow(0);
    Reset();
    profile_->settingsWord = 695;  // rank 70; the 300 earned take it to 995, rank 100
    std::vector<uint32_t> bands;
    awards_.Invokes([&](GuestAddress, GuestAddress band) {
        bands.push_back(Load32(band));
        return 0;
    });
    GuestPtr<GridResultTask> t = Book(0, 3, 0);
    EXPECT_EQ(t->bandChanged, 1);
    EXPECT_EQ(profile_->settingsWord, 995u);
    EXPECT_EQ(bands, (std::vector<uint32_t>{1, 1, 1}));
}

TEST_F(GridResultTest, AListFightOfTheClosingEntryOpensTheSecondBookOnItsFirstClear) {
    StartFlow(0);
    Reset();
    state()->gridSource = 0;
    GuestPtr<GridResultTask> t = Book(0, 9, 2);
    EXPECT_EQ(t->result, 2);
    EXPECT_EQ(profile_->secondBook, 1);
    Book(0, 9, 2);
    EXPECT_EQ(profile_->secondBook, 1);
}

}  // namespace
}  // namespace game::frontend::testing

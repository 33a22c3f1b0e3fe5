// Carry-over between matches: the life refills and bonuses, the saved and
// restored selections, and the run and best times of the timed courses.
#include "../../fight/records/fighter_fixture.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/match_rules/carry_over.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "support/fake_routine.h"
#include "game/progress/unlocks/unlock_table.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

constexpr float kMax = 200.0f;

class CarryOverRulesTest : public FighterTest {
protected:
    CarryOverRulesTest() {
        StoreFloat(game::flow::kMaxLifeAddress, kMax);
        StoreFloat(kHalfAddress, 0.5f);
        StoreFloat(game::flow::kModeFiveBonusBaseAddress, 3.0f);
        StoreFloat(game::flow::kModeFiveSideBonusAddress, 10.0f);
        StoreFloat(game::flow::kModeSixBonusBaseAddress, 5.0f);
        StoreFloat(game::flow::kModeSixBonusFixedAddress, 2.0f);
        game().controllingPlayer = f0.Address();
    }
    static flow::GameState& game() { return *flow::GetGameState(); }

    void Course(int32_t q, uint8_t steps) {
        GuestPtr<game::flow::CourseRecord>(game::flow::kCourseRecordTableAddress + 12 * q)->stepCount = steps;
    }
    static void Time(GuestAddress slot, uint8_t m, uint8_t s, uint8_t h) {
        Store8(slot, 0);
        Store8(slot + 1, m);
        Store8(slot + 2, s);
        Store8(slot + 3, h);
    }
    static uint32_t Packed(uint8_t m, uint8_t s, uint8_t h) { return (uint32_t{m} << 16) | (uint32_t{s} << 8) | h; }
};

TEST_F(CarryOverRulesTest, LifeCarriesOverNeverAboveTheMaximum) {
    struct Case {
        const char* name;
        int16_t mode;
        int32_t reset;
        float life;
        float after;
        float shown;
    };
    const Case cases[] = {
        {"a reset keeps the life, shows the maximum", 1, 1, 50.0f, 50.0f, kMax},
        {"carried over", 1, 0, 50.0f, 50.0f, 50.0f},
        {"above the maximum", 3, 0, 250.0f, kMax, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game().gameMode = c.mode;
        f0->knockOutState = c.reset;
        f0->health = c.life;
        f0->startLife = 1.0f;
        f0->word1530 = 3;
        game::flow::CarryOverFighterLife(f0.Address());
        EXPECT_EQ(f0->health, c.after);
        EXPECT_EQ(f0->startLife, c.shown);
        EXPECT_EQ(f0->word1530, c.reset != 0 ? 0 : 3);
    }
}

TEST_F(CarryOverRulesTest, ModeFiveAddsTheBonusOfTheTableAndTheSide) {
    game().gameMode = 5;
    game().timerSeconds = 1;
    game().timerSetting = 2;  // t = 0.5: factor 3 + 0.5 * (1 - 3) = 2
    game().resultByte = 1;
    f1->progressTotal = 1;
    f0->progressIndex = 2;  // byte 8 * 2 - 9 * 1 = 7
    Store8(game::flow::kModeFiveLifeBonusAddress + 7, 4);
    f1->health = 100.0f;
    f0->health = 20.0f;
    game::flow::CarryOverBothFightersLife();
    EXPECT_EQ(f1->health, 100.0f + 4 * 2.0f + 10.0f);
    EXPECT_EQ(f1->startLife, f1->health);
    EXPECT_EQ(f0->health, 20.0f + Load8(game::flow::kModeFiveLifeBonusAddress) * 2.0f);  // no side bonus
}

// Mode 5's carried-over life follows the time left on the clock: the factor
// is base + (seconds left / the round's seconds) x (1.0 - base), times the
// bonus byte of the table, plus the side bonus of the side the game state
// names. The drawn-match count beside the clock plays no part.
TEST_F(CarryOverRulesTest, ModeFiveBonusFollowsTheTimeLeftOnTheClock) {
    game().gameMode = 5;
    game().timerSetting = 60;
    game().word258 = 9;
    game().resultByte = 0;  // fighter 0 gets the side bonus (10)
    f0->progressTotal = 2;
    f1->progressIndex = 3;  // byte 8 x 3 - 9 x 2 = 6 of the table
    Store8(game::flow::kModeFiveLifeBonusAddress + 6, 5);
    struct Case {
        int32_t secondsLeft;
        float factor;  // with the base 3.0
    };
    for (const Case c : {Case{60, 1.0f}, Case{30, 2.0f}, Case{15, 2.5f}, Case{0, 3.0f}}) {
        SCOPED_TRACE(c.secondsLeft);
        game().timerSeconds = c.secondsLeft;
        f0->health = 100.0f;
        game::flow::CarryOverFighterLife(f0.Address());
        EXPECT_EQ(f0->health, 100.0f + 5 * c.factor + 10.0f);
        EXPECT_EQ(f0->startLife, f0->health);
    }
    // Mode 6's step bonus follows the clock the same way (base 5.0, 30 of 60 left: 3.0).
    game().gameMode = 6;
    game().word24 = 7;
    game().boutNumber = 2;
    GuestPtr<game::flow::Mode6StepEntry>(game::flow::kMode6StepTableAddress + 8 * 2)->lifeBonus = 10;
    game().timerSeconds = 30;
    f0->health = 100.0f;
    game::flow::RecoverPlayerLifeForStep();
    EXPECT_EQ(f0->health, 130.0f);
}

TEST_F(CarryOverRulesTest, ProgressRatioWithoutADenominatorIsTheMiddle) {
    struct Case {
        int32_t numerator, denominator;
        float result;
    };
    for (const Case c : {Case{1, 4, 2.5f}, Case{3, -1, 5.0f}, Case{3, 0, 5.0f}, Case{0, 5, 0.0f}}) {
        SCOPED_TRACE(c.denominator);
        game().timerSeconds = c.numerator;
        game().timerSetting = c.denominator;
        EXPECT_EQ(game::flow::InterpolateByModeProgress(10.0f, 0.0f), c.result);
    }
}

TEST_F(CarryOverRulesTest, StepRecoveryOnlyOnCoursesSevenAndEight) {
    game().boutNumber = 3;
    GuestPtr<game::flow::Mode6StepEntry> entry(game::flow::kMode6StepTableAddress + 8 * 3);
    entry->lifeBonus = 30;
    game().roundResult = 4;  // the fixed factor 2
    for (int32_t course : {1, 7}) {
        game().word24 = course;
        f0->health = 100.0f;
        game::flow::RecoverPlayerLifeForStep();
        EXPECT_EQ(f0->health, course == 7 ? 160.0f : 100.0f);
        EXPECT_EQ(f0->startLife, f0->health);
    }
    f0->health = 190.0f;
    game::flow::RecoverPlayerLifeForStep();
    EXPECT_EQ(f0->health, kMax);
    f0->health = 300.0f;
    game::flow::ClampFighterLife(f0.Address());
    EXPECT_EQ(f0->health, kMax);
    EXPECT_EQ(f0->startLife, kMax);
}

TEST_F(CarryOverRulesTest, SavedSelectionsComeBackSwappedToComputerSidesOnly) {
    FakeRoutine setCharacter(&SetFighterCharacterEx);
    FakeRoutine endTask(&EndTaskIfSet);
    FakeRoutine start(&flow::StartFightersForMatch);
    f0->controlKind = 1;
    f1->controlKind = 0;  // a human is never changed
    f0->characterId = 3, f0->appearanceSelector = 1, f0->short8C = 2;
    f1->characterId = 8, f1->appearanceSelector = 0, f1->short8C = 5;
    flow::CurrentStage()->stageKind = 0x20C;
    game().gameMode = 6;
    game::flow::SaveMatchSelections();
    EXPECT_EQ(game().word168, 6);
    game().gameMode = 2;
    flow::CurrentStage()->stageKind = 1;
    const GuestAddress task = Alloc(64);
    f0->mainDisplayTask = GuestPtr<framework::TaskNode>(task);
    game::flow::RestoreMatchSelections(1);
    EXPECT_EQ(game().gameMode, 6);
    EXPECT_EQ(flow::CurrentStage()->stageKind, 0x20C);
    EXPECT_EQ(f0->characterId, 8);
    EXPECT_EQ(f0->appearanceSelector, 0);
    EXPECT_EQ(f0->short8C, 5);
    EXPECT_EQ(f0->loadState1, 1);
    EXPECT_EQ(f0->loadState3, 1);
    EXPECT_EQ(f0->mainDisplayTask.Address(), 0u);
    ASSERT_EQ(setCharacter.callCount(), 1u);
    EXPECT_EQ(setCharacter.calls()[0], std::make_tuple(f0.Address(), 8, 0, 5));
    ASSERT_EQ(endTask.callCount(), 1u);
    EXPECT_EQ(std::get<1>(endTask.calls()[0]).Address(), task);
    EXPECT_EQ(f1->characterId, 8);  // human
    EXPECT_EQ(start.callCount(), 0u);

    // The same selection again: nothing changes.
    f0->loadState1 = 0;
    game::flow::ApplySavedSelection(f0.Address(), f1.Address());
    EXPECT_EQ(f0->loadState1, 0);
    EXPECT_EQ(setCharacter.callCount(), 1u);

    // A saved mode 0 starts the fighters.
    game().gameMode = 0;
    game::flow::SaveMatchSelections();
    game::flow::RestoreMatchSelections(0);
    ASSERT_EQ(start.callCount(), 1u);
    EXPECT_EQ(start.calls()[0], std::make_tuple(0, -1));
}

TEST_F(CarryOverRulesTest, RunTimesTakeTheTimer) {
    struct Case {
        const char* name;
        int32_t overflow, frames, rate;
        uint8_t hundredths;
    };
    const Case cases[] = {
        {"half a second", 0, 30, 60, 50},
        {"overflow", 1, 30, 60, 99},
        {"no frames per second", 0, 30, 0, 0},
    };
    game().boutNumber = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f0->timerMinutes = 0x103;  // the low byte
        f0->timerSeconds = 41;
        f0->timerFrames = c.frames;
        f0->timerFramesPerSecond = c.rate;
        f0->timerOverflow = c.overflow;
        game::flow::CopyRecordBytesToTable(f0.Address(), -1);
        EXPECT_EQ(Load32(game::flow::kRunTimesAddress + 8), Packed(3, 41, c.hundredths));
    }
    EXPECT_EQ(game::flow::GetRunTimeSlot(5), game::flow::kRunTimesAddress + 20);
}

TEST_F(CarryOverRulesTest, CourseThreeGetsItsDefaultTimes) {
    for (int32_t q = 1; q <= 6; ++q) Course(q, 0);
    Course(1, 2);
    Course(2, 3);
    Course(3, 4);
    game().word24 = 9;
    game::flow::ResetCourseRecords();
    EXPECT_EQ(game().word24, 9);
    EXPECT_EQ(game::flow::GetCourseRecordSlot(1, 3), game::flow::kBestTimesAddress + 4 * 6);
    const uint32_t expected[] = {Packed(1, 15, 0), Packed(2, 30, 0), Packed(3, 45, 0), Packed(20, 7, 65)};
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(Load32(game::flow::GetCourseRecordSlot(i, 3)), expected[i - 1]) << i;
    EXPECT_EQ(Load32(game::flow::GetCourseRecordSlot(1, 1)), Packed(2, 30, 0));
    EXPECT_EQ(Load32(game::flow::GetCourseRecordSlot(2, 1)), Packed(20, 7, 65));
}

TEST_F(CarryOverRulesTest, AFasterStepKeepsTheWholeRunAsTheBest) {
    Course(1, 3);
    Course(2, 2);
    game().word24 = 2;
    game().boutNumber = 1;
    Time(game::flow::GetCourseRecordSlot(1, 2), 1, 0, 0);
    Time(game::flow::GetCourseRecordSlot(2, 2), 2, 0, 0);
    Time(game::flow::GetRunTimeSlot(1), 1, 0, 1);  // slower
    Time(game::flow::GetRunTimeSlot(2), 1, 50, 0);
    game::flow::UpdateCourseRecord();
    EXPECT_EQ(game().profileChanged, 0);  // SetStateFlag1AA not called
    Time(game::flow::GetRunTimeSlot(1), 0, 59, 99);
    game::flow::UpdateCourseRecord();
    EXPECT_EQ(game().profileChanged, 1);
    EXPECT_EQ(Load32(game::flow::GetCourseRecordSlot(1, 2)), Packed(0, 59, 99));
    EXPECT_EQ(Load32(game::flow::GetCourseRecordSlot(2, 2)), Packed(1, 50, 0));
}

TEST_F(CarryOverRulesTest, ClearTimeRecordClearsItsFiftySixBytes) {
    const GuestAddress record = Alloc(60);
    for (uint32_t i = 0; i < 60; i += 4) Store32(record + i, 0x11111111u);
    game::flow::ClearTimeRecord(record);
    for (uint32_t i = 0; i < 56; i += 4) EXPECT_EQ(Load32(record + i), 0u) << i;
    EXPECT_EQ(Load32(record + 56), 0x11111111u);
}

}  // namespace

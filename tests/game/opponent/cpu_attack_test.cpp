// The attack roll: the parameter row, the sum of the chance, the vetoes of
// the opponent-character rules, the draw and the start of an action.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "cpu_fixture.h"
#include "game/opponent/cpu_attack.h"
#include "game/records/fighter_record.h"

namespace game::opponent {
namespace {

using testing::CpuTest;

// What a case of the sum sets up.
struct World {
    GuestPtr<fight::FighterRecord> f0, f1;
    GuestPtr<CpuControlRecord> r0;
};

class AttackTest : public CpuTest {
protected:
    AttackTest() {
        CpuImageData& image = g_cpuImageData;
        // Row r, column j: r x 1000 + 2^j, so every sum tells its columns apart.
        for (int row = 0; row <= kCpuMaxLevel; ++row)
            for (int j = 0; j < kCpuAttackRowFloats; ++j)
                image.attackParams[row][j] = 1000.0f * static_cast<float>(row) + static_cast<float>(1 << j);
        image.attackStartValue = 0.125f;
        image.edgeProbeRadius = 4.0f;  // the close range
        image.attackRuleDistance29 = 6.0f;
        image.attackBonus13 = 0.25f;
        image.attackFactor7 = 0.5f;
        for (auto& v : image.attackVetoBars) v = 2.0f;  // every draw is below
        image.bandFirst = 0.5f;                         // the opponent's band index is 1
        image.bandStep = 1.0f;
        f0->fighterDistance = 2.0f;
        game->gameMode = 2;
        r0->sequencePhase = 1;  // a running sequence: the roll sums, then starts nothing
    }
    GuestAddress Rec() const { return r0.Address(); }
    int32_t Roll() { return RollCpuAttackChance(Rec()); }
    // The roll's sum of this step, or the sentinel when a veto came first.
    float Sum() {
        r0->attackChance = kUntouched;
        Roll();
        return r0->attackChance;
    }
    static constexpr float kUntouched = -12345.0f;
    static float P(int j, int row = 0) { return 1000.0f * static_cast<float>(row) + static_cast<float>(1 << j); }
};

TEST_F(AttackTest, ByteVariableFifteenEndsBeforeAnyDraw) {
    f0->byteVariables[15] = 1;
    f0->controlMode = 49;
    f1->characterNumber = 27;  // a veto rule would draw
    const float next = Peek([] { return RandomRoundRobin(); });
    r0->attackChance = kUntouched;
    EXPECT_EQ(Roll(), 0);
    EXPECT_EQ(r0->areaAdjust[0], 5);
    EXPECT_FLOAT_EQ(r0->attackChance, kUntouched);
    EXPECT_EQ(CpuData()->roundRobinFloat, 0);
    EXPECT_EQ(RandomRoundRobin(), next);
}

TEST_F(AttackTest, TheSumOfTheSituation) {
    struct Case {
        const char* name;
        void (*set)(World);
        float sum;
    };
    const Case cases[] = {
        {"nothing: band 0", [](World) {}, 0.0f},
        {"band 1", [](World t) { t.r0->distanceBand = 1; }, P(2)},
        {"band 3", [](World t) { t.r0->distanceBand = 3; }, P(4)},
        {"band 5", [](World t) { t.r0->distanceBand = 5; }, P(6)},
        {"decision 2 starts from its value", [](World t) { t.r0->decisionResult = 2; }, 0.125f},
        {"decision 1 does not", [](World t) { t.r0->decisionResult = 1; }, 0.0f},
        {"the opponent's byte variable 35", [](World t) { t.f1->byteVariables[35] = 1; }, P(9)},
        {"own condition 30", [](World t) { t.r0->ownStateFlags = 0x00100000; }, P(13)},
        {"own short 19 at 4", [](World t) { t.f0->shortVariables[19] = 4; }, P(15)},
        {"own short 19 at 6", [](World t) { t.f0->shortVariables[19] = 6; }, P(15)},
        {"own short 19 at 7", [](World t) { t.f0->shortVariables[19] = 7; }, 0.0f},
        {"the opponent's short 16", [](World t) { t.f1->shortVariables[16] = 3; }, P(16)},
        {"the opponent's short 9 at 22", [](World t) { t.f1->shortVariables[9] = 22; }, P(16)},
        {"opponent condition 7", [](World t) { t.r0->opponentStateFlags = 0x80; }, P(17)},
        {"own condition 7 halves the sum",
         [](World t) {
             t.r0->ownStateFlags = 0x80;
             t.r0->distanceBand = 2;
         },
         P(3) * 0.5f},
        {"own condition 7 with character 13 below level 3 adds its bonus first",
         [](World t) {
             t.r0->ownStateFlags = 0x80;
             t.f0->characterNumber = 13;
             t.r0->level = 2;
             t.r0->distanceBand = 1;
         },
         (0.25f + P(2, 2)) * 0.5f},
        {"character 13 at level 3 has no bonus",
         [](World t) {
             t.r0->ownStateFlags = 0x80;
             t.f0->characterNumber = 13;
             t.r0->level = 3;
         },
         0.0f},
        {"style 50 reads eight rows further",
         [](World t) {
             t.f0->controlMode = 50;
             t.r0->level = 2;
             t.r0->distanceBand = 4;
         },
         P(5, 10)},
        {"the row stops at 13",
         [](World t) {
             t.f0->controlMode = 49;
             t.r0->level = 12;
             t.r0->distanceBand = 4;
         },
         P(5, 13)},
        {"everything at once",
         [](World t) {
             t.r0->decisionResult = 2;
             t.r0->distanceBand = 2;
             t.f1->byteVariables[35] = 1;
             t.r0->ownStateFlags = 0x00100000;
             t.f0->shortVariables[19] = 5;
             t.f1->shortVariables[16] = 1;
             t.r0->opponentStateFlags = 0x80;
         },
         0.125f + P(3) + P(9) + P(13) + P(15) + P(16) + P(17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r0->distanceBand = 0;
        r0->decisionResult = 0;
        r0->ownStateFlags = 0;
        r0->opponentStateFlags = 0;
        r0->level = 0;
        f0->controlMode = 3;
        f0->characterNumber = 0;
        f0->shortVariables[19] = 0;
        f1->byteVariables[35] = 0;
        f1->shortVariables[16] = 0;
        f1->shortVariables[9] = 0;
        c.set(World{f0, f1, r0});
        EXPECT_FLOAT_EQ(Sum(), c.sum);
    }
}

TEST_F(AttackTest, GameModeFourteenReadsWorkAreaOne) {
    game->gameMode = 14;
    for (int j = 0; j < kCpuAttackRowFloats; ++j) r0->workArea1[j] = 0.5f * static_cast<float>(j);
    r0->distanceBand = 5;
    EXPECT_FLOAT_EQ(Sum(), 3.0f);
    // With the opponent's short 16, style 57 adds the full chance in this mode only.
    f1->shortVariables[16] = 1;
    f0->controlMode = 57;
    EXPECT_FLOAT_EQ(Sum(), 3.0f + 8.0f + 1.0f);
    game->gameMode = 2;
    EXPECT_FLOAT_EQ(Sum(), P(6) + P(16));
    EXPECT_EQ(r0->areaAdjust[0], 0);
}

TEST_F(AttackTest, OpponentCharacterFifteenByDistanceAndMotionTime) {
    f1->characterNumber = 15;
    struct Case {
        const char* name;
        int32_t level;
        float distance, time;
        int16_t state;
        float sum;
    } cases[] = {
        {"closer than 1.0", 4, 0.5f, 80.0f, 14, -1.0f},
        {"close, late in the motion", 4, 2.0f, 70.0f, 14, 1.0f},
        {"close, early in the motion", 5, 2.0f, 69.9f, 15, -1.0f},
        {"close, another state", 4, 2.0f, 80.0f, 13, 0.0f},
        {"beyond the close range", 4, 4.0f, 80.0f, 14, 0.0f},
        {"level 3 skips the rule", 3, 0.5f, 80.0f, 14, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r0->level = c.level;
        f0->fighterDistance = c.distance;
        f1->slots[1].clock = c.time;
        f1->shortVariables[22] = c.state;
        EXPECT_FLOAT_EQ(Sum(), c.sum);
    }
}

TEST_F(AttackTest, VetoesForOpponentCharacterTwentySeven) {
    f1->characterNumber = 27;
    r0->level = 5;
    g_cpuImageData.levelBaseRows[5][3] = 2.0f;  // the column-3 bar: every draw is below
    struct Case {
        const char* name;
        int16_t state, short2;
        float distance, bandFirst, veto, column3;
        int32_t level;
        bool vetoed;
    } cases[] = {
        {"state 104 far away", 104, 0, 5.0f, 0.5f, 2.0f, 2.0f, 5, true},
        {"state 106 far away, the draw above the bar", 106, 0, 5.0f, 0.5f, -1.0f, -1.0f, 5, false},
        {"state 105 close, band index 1", 105, 0, 3.0f, 0.5f, 2.0f, 2.0f, 5, false},
        {"state 104 close, band index 0", 104, 0, 3.0f, 2.0f, 2.0f, 2.0f, 5, true},
        {"state 104 close, band index 0, above the bar", 104, 0, 3.0f, 2.0f, -1.0f, 2.0f, 5, false},
        {"state 105, short 2 at 1, band index 0", 105, 1, 3.0f, 2.0f, 2.0f, 2.0f, 5, true},
        {"the same above the column-3 bar at level 4", 105, 2, 3.0f, 2.0f, 2.0f, -1.0f, 4, true},
        {"the same above the column-3 bar at level 3", 106, 1, 3.0f, 2.0f, 2.0f, -1.0f, 3, false},
        {"state 105, short 2 at 3", 105, 3, 3.0f, 2.0f, 2.0f, 2.0f, 5, false},
        {"state 107", 107, 1, 5.0f, 2.0f, 2.0f, 2.0f, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f1->shortVariables[3] = c.state;
        f1->shortVariables[2] = c.short2;
        f0->fighterDistance = c.distance;
        g_cpuImageData.bandFirst = c.bandFirst;
        for (auto& v : g_cpuImageData.attackVetoBars) v = c.veto;
        for (auto& row : g_cpuImageData.levelBaseRows) row[3] = c.column3;
        r0->level = c.level;
        const int32_t before = CpuData()->roundRobinFloat;
        const float sum = Sum();
        if (c.vetoed) {
            EXPECT_FLOAT_EQ(sum, kUntouched);
        } else {
            EXPECT_NE(sum, kUntouched);
        }
        // One draw for the vetoes, one for the roll when it got that far.
        EXPECT_EQ((CpuData()->roundRobinFloat - before + 4) % 4, c.vetoed ? 1 : 2);
    }
}

TEST_F(AttackTest, TheVetoBarsAreThoseOfTheLevel) {
    f1->characterNumber = 27;
    f1->shortVariables[3] = 105;
    f0->fighterDistance = 5.0f;
    const float v = Peek([] { return RandomRoundRobin(); });
    for (auto& bar : g_cpuImageData.attackVetoBars) bar = -1.0f;
    g_cpuImageData.attackVetoBars[7] = std::nextafter(v, 2.0f);
    r0->level = 6;
    EXPECT_NE(Peek([&] { return Sum(); }), kUntouched);
    r0->level = 7;
    EXPECT_FLOAT_EQ(Peek([&] { return Sum(); }), kUntouched);
    // A draw equal to the bar is not below it.
    g_cpuImageData.attackVetoBars[7] = v;
    EXPECT_NE(Peek([&] { return Sum(); }), kUntouched);
}

TEST_F(AttackTest, VetoForOpponentCharacterTwentyNine) {
    f1->characterNumber = 29;
    struct Case {
        const char* name;
        int16_t state;
        int32_t redecide, level;
        float distance, column3;
        bool vetoed;
    } cases[] = {
        {"state 16 far, below the bar", 16, 0, 2, 7.0f, 2.0f, true},
        {"state 18 far, above the bar at level 3", 18, 0, 3, 7.0f, -1.0f, false},
        {"state 18 far, above the bar at level 4", 18, 0, 4, 7.0f, -1.0f, true},
        {"state 17", 17, 0, 2, 7.0f, 2.0f, false},
        {"redeciding", 16, 1, 2, 7.0f, 2.0f, false},
        {"not beyond its distance", 16, 0, 2, 6.0f, 2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f1->shortVariables[22] = c.state;
        r0->redecideFlag = c.redecide;
        r0->level = c.level;
        f0->fighterDistance = c.distance;
        for (auto& row : g_cpuImageData.levelBaseRows) row[3] = c.column3;
        if (c.vetoed) {
            EXPECT_FLOAT_EQ(Sum(), kUntouched);
        } else {
            EXPECT_NE(Sum(), kUntouched);
        }
    }
}

TEST_F(AttackTest, TheDrawMustFallBelowTheChance) {
    r0->sequencePhase = 0;
    // Nothing is bound: a roll that succeeds stops at the data check.
    for (auto& flag : r0->dataReadyFlags) flag = 0;
    r0->distanceBand = 0;
    r0->decisionResult = 0;
    EXPECT_EQ(Roll(), 0);
    EXPECT_EQ(r0->actionButtonsEnabled, 0);  // a chance of 0.0 never gets there
    g_cpuImageData.attackStartValue = -0.5f;
    r0->decisionResult = 2;
    EXPECT_EQ(Roll(), 0);
    EXPECT_EQ(r0->actionButtonsEnabled, 0);
    // Just above the draw: the launch starts and the buttons are enabled.
    const float d = Peek([] { return RandomRoundRobin(); });
    g_cpuImageData.attackStartValue = std::nextafter(d, 2.0f);
    EXPECT_EQ(Roll(), 0);
    EXPECT_EQ(r0->actionButtonsEnabled, 1);
    // Equal to the draw is not enough.
    r0->actionButtonsEnabled = 0;
    const float e = Peek([] { return RandomRoundRobin(); });
    g_cpuImageData.attackStartValue = e;
    EXPECT_EQ(Roll(), 0);
    EXPECT_EQ(r0->actionButtonsEnabled, 0);
}

// Deliberate differences from the console: without both fighters nothing is
// drawn or summed; a level outside 0..13 reads the nearest row and bar.
TEST_F(AttackTest, OutOfRangeWordsReadNothingOutsideTheTables) {
    r0->opponentFighter = 0;
    r0->attackChance = kUntouched;
    EXPECT_EQ(Roll(), 0);
    EXPECT_FLOAT_EQ(r0->attackChance, kUntouched);
    EXPECT_EQ(CpuData()->roundRobinFloat, 0);
    r0->opponentFighter = f1.Address();
    r0->ownFighter = 0;
    EXPECT_EQ(Roll(), 0);
    EXPECT_EQ(CpuData()->roundRobinFloat, 0);
    r0->ownFighter = f0.Address();
    r0->distanceBand = 1;
    r0->level = 20;
    EXPECT_FLOAT_EQ(Sum(), P(2, 13));
    r0->level = -4;
    EXPECT_FLOAT_EQ(Sum(), P(2, 0));
    // The veto bars of level 13 serve a level past the table.
    f1->characterNumber = 27;
    f1->shortVariables[3] = 104;
    f0->fighterDistance = 5.0f;
    for (auto& bar : g_cpuImageData.attackVetoBars) bar = -1.0f;
    g_cpuImageData.attackVetoBars[13] = 2.0f;
    r0->level = 20;
    EXPECT_FLOAT_EQ(Sum(), kUntouched);
}

class AttackLaunchTest : public AttackTest {
protected:
    AttackLaunchTest() {
        r0->sequencePhase = 0;
        r0->distanceBand = 1;                      // a chance far above every draw
        g_cpuImageData.reachSkipThreshold = 2.0f;  // the search skips its reach test
        g_cpuImageData.reachScale = 1.0f;
        const GuestAddress weights = Alloc(13 * 496 * 2);
        r0->actionWeights = weights;
        r0->behaviourSelector = 0;
        for (auto& flag : r0->dataReadyFlags) flag = 1;
        table_ = Alloc(48 * 2);
        for (uint32_t n = 0; n < 2; ++n) {
            Store32(table_ + 48 * n + 36, 0xFF);
            Store16(table_ + 48 * n + 40, 10);
            Store8(table_ + 48 * n + 46, 1);
            Store8(table_ + 48 * n + 47, 5);
        }
        weight_ = weights;
        r0->actionTable = table_;
        r0->actionCount = 2;
        // Action 1's sequence: one input word (direction 8), then its end.
        const GuestAddress words = Alloc(8);
        Store32(words, 0x00010100);
        Store32(words + 4, 3);
        r0->sequenceWords = words;
        r0->sequenceLength = 2;
        Store16(table_ + 48 + 2, 0);
    }
    // Only action n carries weight.
    void Weighted(uint32_t n) {
        Store8(weight_ + 2 * (1 - n), 0);
        Store8(weight_ + 2 * n, 10);
    }
    GuestAddress table_ = 0, weight_ = 0;
};

TEST_F(AttackLaunchTest, AStartedActionRunsItsSequence) {
    Weighted(1);
    r0->decisionResult = 5;
    r0->commandButtons = 0x80;
    r0->moveActive = 1;
    EXPECT_EQ(Roll(), 1);
    EXPECT_EQ(r0->selectedAction, 1);
    EXPECT_EQ(r0->sequencePhase, 1);
    EXPECT_EQ(r0->conditionSampling, 1u);
    EXPECT_EQ(r0->inputMask, 0x2000u);  // the sequence ran its first word
    EXPECT_EQ(r0->actionButtonsEnabled, 1);
    EXPECT_EQ(r0->commandButtons, 0u);
    EXPECT_EQ(r0->moveActive, 0);
    EXPECT_EQ(r0->decisionResult, 0);
}

TEST_F(AttackLaunchTest, WithoutADecisionTheCommandButtonsStay) {
    Weighted(1);
    r0->commandButtons = 0x80;
    EXPECT_EQ(Roll(), 1);
    EXPECT_EQ(r0->commandButtons, 0x80u);
}

TEST_F(AttackLaunchTest, ActionZeroOrNoneIsNoAction) {
    Weighted(0);
    EXPECT_EQ(Roll(), 0);
    EXPECT_EQ(r0->actionButtonsEnabled, 0);
    EXPECT_EQ(r0->sequencePhase, 0);
    EXPECT_EQ(r0->selectedAction, 0);
    // No action left at all.
    Store8(weight_, 0);
    EXPECT_EQ(Roll(), 0);
    EXPECT_EQ(r0->actionButtonsEnabled, 0);
    EXPECT_EQ(r0->sequencePhase, 0);
}

TEST_F(AttackLaunchTest, DataNotReadyLeavesTheButtonsEnabled) {
    Weighted(1);
    for (int flag : {0, 1, 2}) {
        for (auto& f : r0->dataReadyFlags) f = 1;
        r0->dataReadyFlags[flag] = 0;
        r0->actionButtonsEnabled = 0;
        EXPECT_EQ(Roll(), 0) << flag;
        EXPECT_EQ(r0->actionButtonsEnabled, 1) << flag;
        EXPECT_EQ(r0->sequencePhase, 0) << flag;
    }
    // A running sequence ends the roll before the buttons.
    for (auto& f : r0->dataReadyFlags) f = 1;
    r0->sequencePhase = 2;
    r0->actionButtonsEnabled = 0;
    EXPECT_EQ(Roll(), 0);
    EXPECT_EQ(r0->actionButtonsEnabled, 0);
}

}  // namespace
}  // namespace game::opponent

// The tactic decision: the entry steps and the redraw, the re-decision
// shortcuts, the character rules, the three families of the idle choice and
// the rows of the tactic table.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "cpu_fixture.h"
#include "edge_query.h"
#include "game/fight/collision/attack_prediction.h"
#include "game/opponent/cpu_candidates.h"
#include "game/opponent/cpu_stage_edge.h"
#include "game/opponent/cpu_step.h"
#include "game/opponent/cpu_tactic.h"
#include "game/records/fighter_pose.h"
#include "game/records/fighter_record.h"

namespace game::opponent {
namespace {

using testing::CpuTest;

// Fighter fields of the decision in unused room of the fighter record.
constexpr uint32_t kMotionRef = 0x4BA0;
constexpr uint32_t kPhase = 0x4BA4;
constexpr uint32_t kFollowUp = 0x4BA6;
constexpr uint32_t kGate = 0x4BA8;
constexpr uint32_t kRatio = 0x4BAC;
constexpr uint32_t kBandValue = 0x4BB0;
constexpr uint32_t kReference = 0x4BB4;

class TacticTest : public CpuTest {
protected:
    TacticTest() {
        CpuImageData& image = g_cpuImageData;
        image.drawScaleAlt = 0.5f;
        for (int k = 0; k < 18; ++k) image.tacticThresholds[k] = 10.0f * (k + 1);  // T_k = 10k
        for (auto& c : image.levelChances) c = 0.5f;
        image.motionRecordOffset = kMotionRef;
        image.motionNumberOffset = 0;
        image.motionKindOffset = 2;
        image.windowStartOffset = 4;
        image.windowEndOffset = 6;
        image.phaseWordOffset = kPhase;
        image.followUpWordOffset = kFollowUp;
        image.gateWordOffset = kGate;
        image.ratioValueOffset = kRatio;
        image.bandValueOffset = kBandValue;
        image.bandFirst = 0.5f;
        image.bandStep = 0.1f;
        image.referencePointOffset = kReference;
        image.reachSkipThreshold = 2.0f;  // the fallback search never widens
        image.reachScale = 1.0f;
        StoreFloat(f0.Address() + kRatio, 2.0f);  // no recovery punish unless a test asks
        motion_ = Alloc(16);
        SidestepSide(1);
        OpponentBand(0);
        game->gameMode = 1;
        r0->level = 5;
        r0->drawA = 0.5f;
        r0->drawB = 0.5f;
    }
    int32_t Decide() { return ChooseCpuTactic(r0.Address()); }
    // The level row of the opponent's base character 0 at level L.
    static void Row(int32_t level, std::initializer_list<float> values) {
        int k = 0;
        for (float v : values) CpuData()->characterLevels[level * kCpuLevelRowFloats + k++] = v;
    }
    // The opponent's current motion: its number word, kind, window.
    void Motion(uint16_t number, uint16_t kind, int16_t start, int16_t end) {
        Store32(f1.Address() + kMotionRef, motion_);
        Store16(motion_, number);
        Store16(motion_ + 2, kind);
        Store16(motion_ + 4, static_cast<uint16_t>(start));
        Store16(motion_ + 6, static_cast<uint16_t>(end));
    }
    void NoMotion() { Store32(f1.Address() + kMotionRef, 0); }
    void Opponent(int16_t state, float time) {
        f1->shortVariables[22] = state;
        f1->slots[1].clock = time;
    }
    // Band index 0 (value 0.6) or 1 (value 0.45) of the opponent.
    void OpponentBand(int band) { StoreFloat(f1.Address() + kBandValue, band == 0 ? 0.6f : 0.45f); }
    // The opponent's attack is predicted to reach the own fighter, or not.
    void AttackComing(bool coming) {
        if (!coming) {
            f1->action = GuestPtr<fight::ActionRecord>(GuestAddress{0});
            return;
        }
        const GuestAddress action = Alloc(64);
        Store32(action + 4, 1u);
        Store16(action + 50, 0x01);
        Store16(action + 54, 20);
        Store16(action + 56, 30);
        f1->action = GuestPtr<fight::ActionRecord>(action);
        f1->slots[1].latchedClock = 25.0f;
        for (GuestPtr<fight::FighterRecord> f : {f0, f1}) {
            f->boneMatrices = f.Address() + fight::kFighterBoneSetRingOffset;
            Store32(f.Address() + fight::kFighterPreviousBoneSetOffset,
                    f.Address() + fight::kFighterBoneSetRingOffset + 16384);
        }
        fight::IncomingAttack(1)->predicted = 1;
        fight::IncomingAttack(1)->clock = 20;
        fight::IncomingAttack(1)->smallestDistance = 100.0f;
        ASSERT_GT(fight::PredictIncomingAttack(f0), 0.0f);
    }
    // Action data in which only action `n` can be picked, and a sequence that
    // holds one input.
    void OnlyAction(uint32_t n) {
        const GuestAddress weights = Alloc(13 * 496 * 2);
        const GuestAddress table = Alloc(48 * 3);
        for (uint32_t k = 0; k < 3; ++k) {
            Store32(table + 48 * k + 36, 0xFF);
            Store16(table + 48 * k + 40, 100);  // reach
            Store8(table + 48 * k + 46, 1);
            Store8(table + 48 * k + 47, 1);  // speed
        }
        Store8(weights + 2 * (2 * 496 + n), 10);
        r0->actionWeights = weights;
        r0->actionTable = table;
        r0->actionCount = 3;
        r0->behaviourSelector = 2;
        for (auto& flag : r0->dataReadyFlags) flag = 1;
        const GuestAddress words = Alloc(8);
        Store32(words, 0x00010100);
        Store32(words + 4, 3);
        r0->sequenceWords = words;
        r0->sequenceLength = 2;
    }

    // The stage edge around the own fighter: which side is free, and whether
    // it stands at the edge.
    void SidestepSide(int32_t side) {
        stage.blocked = side == 1 ? kCpuSideADirections : kCpuSideBDirections;
        r0->edgeProbeDone = 0;
    }
    void AtEdge(bool at) { stage.positionValue = at ? 1.0f : 0.0f; }

    testing::EdgeQuery stage{f0};
    GuestAddress motion_ = 0;
};

// ---- entry steps -----------------------------------------------------------------------

TEST_F(TacticTest, TacticsOutsideTheTableOnlyClearTheButtons) {
    for (int32_t t : {1, 21, 99, -3}) {
        r0->tactic = t;
        r0->commandButtons = 0x4C0;
        r0->moveDirection = 4;
        EXPECT_EQ(Decide(), 0) << t;
        EXPECT_EQ(r0->commandButtons, 0u) << t;
        EXPECT_EQ(r0->tactic, t);
        EXPECT_EQ(r0->moveDirection, 4);
    }
}

TEST_F(TacticTest, TheStyleMovesTheLevelRowAndModeFourteenUsesWorkAreaTwo) {
    // Family 3 against flag 0x10000: a sidestep when P3 exceeds drawA, so the
    // row whose P3 is 1.0 is the one read.
    AttackComing(true);
    r0->drawB = 5.0f;  // family 2 passes on
    r0->opponentStateFlags = 0x10000;
    struct Case {
        int32_t style, adjust, row;
    };
    for (const Case& c : {Case{3, 0, 5}, Case{51, 3, 8}, Case{52, 7, 12}, Case{53, 9, 13}}) {
        for (int level = 0; level <= kCpuMaxLevel; ++level) Row(level, {0, 0, 0, level == c.row ? 1.0f : 0.0f});
        f0->controlMode = c.style;
        r0->tactic = 0;
        EXPECT_EQ(Decide(), 2) << c.style;
        EXPECT_EQ(r0->tactic, 6) << c.style;
        EXPECT_EQ(r0->areaAdjust[1], c.adjust);
        Row(c.row, {0, 0, 0, 0});
        r0->tactic = 0;
        EXPECT_EQ(Decide(), 0) << c.style;  // Clear
    }
    game->gameMode = 14;
    f0->controlMode = 3;
    r0->workArea2[3] = 1.0f;
    r0->tactic = 0;
    EXPECT_EQ(Decide(), 2);
}

TEST_F(TacticTest, ByteVariable14ClearsTheRetreatAndDrawsWithTheOtherScale) {
    f0->byteVariables[14] = 1;
    r0->tactic = 6;
    r0->responseMark = 1;
    r0->waitCounter = 9;
    r0->opponentMotionChanged = 1;
    const std::vector<float> draws = Peek([] { return std::vector<float>{RandomRoundRobin(), RandomRoundRobin()}; });
    Decide();
    EXPECT_FLOAT_EQ(r0->drawA, 0.5f * draws[0]);
    EXPECT_FLOAT_EQ(r0->drawB, 0.5f * draws[1]);
    EXPECT_EQ(r0->responseMark, 0);
    EXPECT_EQ(r0->waitCounter, 0);
    EXPECT_NE(r0->tactic, 6);
    // With byte variable 15 the wait counter stays.
    f0->byteVariables[15] = 1;
    r0->waitCounter = 9;
    Decide();
    EXPECT_EQ(r0->waitCounter, 9);
}

TEST_F(TacticTest, ARedrawKeepsARespondedTacticButRefreshesTheRest) {
    SidestepSide(2);
    r0->tactic = 13;
    r0->waitCounter = 5;
    r0->responseMark = 1;
    r0->redecideFlag = 1;
    for (auto& w : r0->tacticScratch) w = 7;
    r0->opponentMotionChanged = 1;
    const std::vector<float> draws = Peek([] { return std::vector<float>{RandomRoundRobin(), RandomRoundRobin()}; });
    EXPECT_EQ(Decide(), 1);
    EXPECT_EQ(r0->tactic, 13);
    EXPECT_FLOAT_EQ(r0->drawA, draws[0]);
    EXPECT_FLOAT_EQ(r0->drawB, draws[1]);
    EXPECT_EQ(r0->redecideFlag, 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r0->tacticScratch[k], 0);
    EXPECT_EQ(r0->chosenDirection, 2);  // then tactic 13 sets its own
    // Without a response the redraw ends the tactic.
    r0->responseMark = 0;
    r0->commandButtons = 0x80;
    Decide();
    EXPECT_NE(r0->tactic, 13);
}

TEST_F(TacticTest, AgeOfSixtyOneEndsTheRetreat) {
    r0->tactic = 6;
    r0->tacticAge = 60;
    r0->responseMark = 1;
    r0->commandButtons = 0x40;
    Decide();
    EXPECT_EQ(r0->responseMark, 0);
    EXPECT_NE(r0->tactic, 6);
}

// ---- re-decision shortcuts ---------------------------------------------------------------

TEST_F(TacticTest, TheRecoveryPunishAnswersFourWithOrWithoutASequence) {
    r0->redecideFlag = 1;
    StoreFloat(f0.Address() + kRatio, 1.0f);
    f1->slots[1].endFrame = 40.7f;
    f1->slots[1].clock = 12.9f;
    r0->moveActive = 1;
    r0->sequenceStarted = 1;
    EXPECT_EQ(Decide(), kCpuTacticEndsStep);  // the attack row's float 14 exceeds every draw
    EXPECT_EQ(r0->opponentRecoveryFrames, 40 - 12 + 8);
    EXPECT_EQ(r0->moveActive, 0);
    EXPECT_EQ(r0->sequenceStarted, 0);
    EXPECT_EQ(r0->sequencePhase, 0);
    OnlyAction(2);
    r0->tactic = 5;
    r0->commandButtons = 0xC4;
    EXPECT_EQ(Decide(), kCpuTacticEndsStep);
    EXPECT_EQ(r0->sequenceStarted, 1);
    EXPECT_EQ(r0->selectedAction, 2);
    EXPECT_EQ(r0->sequencePhase, 1);
    EXPECT_EQ(r0->tactic, 0);
    EXPECT_EQ(r0->commandButtons, 0x04u);
    // A ratio above 1.0 skips it.
    StoreFloat(f0.Address() + kRatio, 1.5f);
    r0->tactic = 13;
    r0->waitCounter = 5;
    EXPECT_EQ(Decide(), 1);
}

// ---- character rules ---------------------------------------------------------------------

TEST_F(TacticTest, CharacterElevenByItsState) {
    f1->characterNumber = 11;
    r0->level = 8;
    struct Case {
        int16_t state;
        float time, distance;
        uint8_t busy;
        int32_t result, tactic;
        uint32_t buttons;
    };
    // T1 10, T2 20, T3 30, T4 40, T5 50, T6 60, T7 70, T8 80.
    const Case cases[] = {
        {12, 15.0f, 0, 0, 3, 8, 0},    {12, 25.0f, 0, 0, 1, 0, 0x40},  {12, 35.0f, 0, 0, 0, 0, 0},
        {11, 0.0f, 0, 0, 1, 0, 0x40},  {24, 0.0f, 41, 0, 3, 8, 0},     {24, 0.0f, 39, 0, 1, 0, 0x40},
        {25, 10.0f, 51, 0, 3, 8, 0},   {25, 11.0f, 51, 0, 1, 0, 0x40}, {26, 0.0f, 51, 0, 3, 8, 0},
        {27, 0.0f, 51, 1, 1, 0, 0x40}, {28, 59.0f, 51, 0, 3, 8, 0},    {28, 60.0f, 51, 0, 0, 0, 0},
        {10, 0.0f, 71, 0, 3, 8, 0},    {22, 0.0f, 69, 0, 1, 0, 0x40},  {23, 79.0f, 71, 0, 3, 8, 0},
        {23, 80.0f, 71, 0, 0, 0, 0},   {30, 0.0f, 71, 0, 0, 0, 0},
    };
    AttackComing(false);  // the idle choice clears
    for (const Case& c : cases) {
        Opponent(c.state, c.time);
        f1->fighterDistance = c.distance;
        f0->byteVariables[15] = c.busy;
        r0->tactic = 0;
        r0->commandButtons = 0;
        EXPECT_EQ(Decide(), c.result) << c.state << " " << c.time;
        EXPECT_EQ(r0->tactic, c.tactic) << c.state << " " << c.time;
        EXPECT_EQ(r0->commandButtons, c.buttons) << c.state << " " << c.time;
        if (c.tactic == 8) {
            EXPECT_EQ(r0->tacticTimer, 60);
        }
    }
    // Below level 8 the rule needs drawA below P3.
    r0->level = 7;
    Opponent(11, 0.0f);
    r0->tactic = 0;
    EXPECT_EQ(Decide(), 0);
    Row(7, {0, 0, 0, 0.6f});
    EXPECT_EQ(Decide(), 1);
}

TEST_F(TacticTest, CharacterFifteenOnItsFrames) {
    f1->characterNumber = 15;
    r0->level = 7;
    f1->fighterDistance = 0.5f;
    AttackComing(false);
    struct Case {
        int16_t state;
        float time;
        uint8_t byte10;
        bool draws;
        int32_t tactic;  // -1: the draw decides (0 gives 2, else the byte)
    };
    for (const Case& c : {Case{13, 33.5f, 1, false, 2}, Case{13, 33.5f, 0, false, 16}, Case{13, 34.0f, 1, false, 0},
                          Case{14, 45.0f, 0, true, -1}, Case{15, 58.0f, 1, true, -1}, Case{15, 57.0f, 1, false, 0}}) {
        Opponent(c.state, c.time);
        f0->byteVariables[10] = c.byte10;
        r0->tactic = 0;
        const int32_t drawn = NextInts(4, 1)[0];
        const int32_t result = Decide();
        int32_t tactic = c.tactic;
        if (tactic == -1) tactic = drawn == 0 || c.byte10 != 0 ? 2 : 16;
        EXPECT_EQ(r0->tactic, tactic) << c.state << " " << c.time;
        EXPECT_EQ(result, tactic == 2 ? 1 : tactic == 16 ? 6 : 0) << c.state;
    }
    // Too far away: no rule.
    f1->fighterDistance = 1.0f;
    Opponent(13, 33.0f);
    f0->byteVariables[10] = 1;
    r0->tactic = 0;
    EXPECT_EQ(Decide(), 0);
}

TEST_F(TacticTest, CharactersTwentySevenAndTwentyNine) {
    AttackComing(false);
    r0->level = 4;
    f0->fighterDistance = 80.0f;  // below T9 = 90
    f1->characterNumber = 27;
    for (const auto& [state, time, fires] : {std::tuple{20, 36.0f, true}, std::tuple{20, 37.0f, false},
                                             std::tuple{21, 53.0f, true}, std::tuple{22, 0.0f, false}}) {
        Opponent(static_cast<int16_t>(state), time);
        r0->tactic = 0;
        r0->commandButtons = 0x04;
        r0->callCounter = 9;
        EXPECT_EQ(Decide(), fires ? 1 : 0) << state << " " << time;
        if (fires) {
            EXPECT_EQ(r0->tactic, 19);
            EXPECT_EQ(r0->tacticScratch[3], state);
            EXPECT_EQ(r0->commandButtons, 0x84u);
            EXPECT_EQ(r0->callCounter, 0);
        }
    }
    // Character 29 in state 16: a sidestep close by, else by the motion time.
    f1->characterNumber = 29;
    r0->distanceBand = 3;
    SidestepSide(2);
    Opponent(16, 0.0f);
    r0->tactic = 0;
    EXPECT_EQ(Decide(), 7);
    EXPECT_EQ(r0->tactic, 7);
    EXPECT_EQ(r0->tacticTimer, 55 + 15);
    EXPECT_EQ(r0->moveDirection, 2);
    EXPECT_EQ(r0->redecideFlag, 1);
    // Side A's directions blocked: the sidestep goes to side 1.
    SidestepSide(1);
    r0->tactic = 0;
    r0->redecideFlag = 0;
    EXPECT_EQ(Decide(), 7);
    EXPECT_EQ(r0->moveDirection, 1);
    EXPECT_EQ(r0->chosenDirection, 1);
    struct Case {
        int16_t state;
        float time, ownDistance;
        int32_t result, tactic;
    };
    OpponentBand(1);
    // Drop bounds: state 16 after T10 = 100, or after T12 = 50 when the own
    // distance is below T7 = 70; state 18 after T11 = 110, or T13 = 60 when near.
    g_cpuImageData.tacticThresholds[11] = 50.0f;
    g_cpuImageData.tacticThresholds[12] = 60.0f;
    for (const Case& c : {Case{16, 101.0f, 100.0f, 0, 0}, Case{16, 99.0f, 100.0f, 1, 3}, Case{16, 51.0f, 60.0f, 0, 0},
                          Case{16, 49.0f, 60.0f, 1, 3}, Case{18, 111.0f, 100.0f, 0, 0}, Case{18, 109.0f, 100.0f, 1, 3},
                          Case{18, 61.0f, 60.0f, 0, 0}, Case{18, 59.0f, 60.0f, 1, 3}}) {
        Opponent(c.state, c.time);
        f0->fighterDistance = c.ownDistance;
        r0->tactic = 0;
        r0->redecideFlag = 0;
        EXPECT_EQ(Decide(), c.result) << c.state << " " << c.time;
        EXPECT_EQ(r0->tactic, c.tactic) << c.state << " " << c.time;
    }
}

TEST_F(TacticTest, AnyOpponentInStates17And19) {
    AttackComing(false);
    Row(5, {0, 0, 0, 0.6f});
    r0->drawA = 0.9f;  // no family-3 chance
    struct Case {
        int16_t state;
        int16_t ownSv0;
        int band;
        int32_t result, tactic;
    };
    for (const Case& c : {Case{17, 0, 0, 7, 7}, Case{19, 0, 0, 7, 7}, Case{17, 12, 0, 1, 2}, Case{19, 12, 0, 0, 0},
                          Case{17, 0, 1, 0, 0}}) {
        Opponent(c.state, 0.0f);
        f0->shortVariables[0] = c.ownSv0;
        OpponentBand(c.band);
        r0->tactic = 0;
        r0->redecideFlag = 0;
        EXPECT_EQ(Decide(), c.result) << c.state << " " << c.ownSv0 << " " << c.band;
        EXPECT_EQ(r0->tactic, c.tactic) << c.state << " " << c.ownSv0 << " " << c.band;
        if (c.tactic == 7) {
            EXPECT_EQ(r0->tacticTimer, 45);
        }
    }
}

// ---- the idle choice ---------------------------------------------------------------------

TEST_F(TacticTest, FamilyOneAgainstCharacter27sActions) {
    AttackComing(false);
    f1->characterNumber = 27;
    SidestepSide(2);
    struct Case {
        int16_t action, sv2;
        int32_t distanceBand;
        int16_t ownSv0;
        float drawB, opponentDistance;
        int32_t result, tactic, direction;
    };
    // T14 = 140; the level chance is 0.5.
    const Case cases[] = {
        {106, 1, 4, 0, 0.1f, 0, 3, 7, 2},    {106, 2, 3, 0, 0.1f, 0, 2, 14, 0}, {106, 1, 4, 12, 0.1f, 0, 2, 14, 0},
        {106, 1, 4, 0, 0.6f, 0, 0, 0, 0},    {104, 1, 3, 0, 0.1f, 0, 3, 7, 2},  {104, 1, 3, 12, 0.1f, 130, 1, 20, 0},
        {104, 1, 3, 12, 0.1f, 150, 0, 0, 0}, {105, 1, 5, 0, 0.1f, 0, 1, 17, 2}, {105, 1, 2, 0, 0.1f, 0, 2, 14, 0},
        {106, 3, 4, 0, 0.1f, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        f1->shortVariables[3] = c.action;
        f1->shortVariables[2] = c.sv2;
        r0->distanceBand = c.distanceBand;
        f0->shortVariables[0] = c.ownSv0;
        r0->drawB = c.drawB;
        f1->fighterDistance = c.opponentDistance;
        r0->tactic = 0;
        r0->moveDirection = 0;
        r0->chosenDirectionB = 0;
        r0->tacticScratch[2] = 0;
        EXPECT_EQ(Decide(), c.result) << c.action << " " << c.sv2 << " " << c.distanceBand;
        EXPECT_EQ(r0->tactic, c.tactic) << c.action << " " << c.sv2 << " " << c.distanceBand;
        EXPECT_EQ(r0->moveDirection, c.direction) << c.action << " " << c.sv2 << " " << c.distanceBand;
    }
    // Action 105 fires once per redraw.
    f1->shortVariables[3] = 105;
    f1->shortVariables[2] = 2;
    r0->distanceBand = 2;
    r0->drawB = 0.1f;
    r0->tacticScratch[2] = 0;
    r0->tactic = 0;
    EXPECT_EQ(Decide(), 2);
    EXPECT_EQ(r0->tactic, 14);
    EXPECT_EQ(r0->tacticScratch[2], 1);
    r0->tactic = 0;
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->tactic, 0);
}

TEST_F(TacticTest, FamilyTwoWithoutAnOpponentMotion) {
    AttackComing(true);
    NoMotion();
    Row(5, {0, 0, 0, 0.6f});
    r0->drawB = 0.5f;
    SidestepSide(2);
    // State 2: a prepared response sidesteps; otherwise no sequence retreats.
    Opponent(2, 0.0f);
    r0->responseMark = 1;
    EXPECT_EQ(Decide(), 3);
    EXPECT_EQ(r0->tactic, 7);
    EXPECT_EQ(r0->tacticTimer, 60);
    r0->tactic = 0;
    r0->responseMark = 0;
    EXPECT_EQ(Decide(), 2);
    EXPECT_EQ(r0->tactic, 6);
    EXPECT_EQ(r0->moveDirection, 8);
    // State 5 with short variable 19 at 4 and a prepared response.
    Opponent(5, 0.0f);
    f1->shortVariables[19] = 4;
    r0->tactic = 0;
    r0->responseMark = 1;
    EXPECT_EQ(Decide(), 2);
    EXPECT_EQ(r0->tactic, 6);
    EXPECT_EQ(r0->moveDirection, 2);
    // A chance below drawB passes on to family 3 (cleared).
    Row(5, {0, 0, 0, 0.4f});
    r0->tactic = 0;
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->tactic, 0);
}

TEST_F(TacticTest, FamilyTwoStateFiveStartsSequencesFromOneAndRetreatsWithoutOne) {
    AttackComing(true);
    NoMotion();
    Row(5, {0, 0, 0, 0.6f});
    Opponent(5, 0.0f);
    f1->shortVariables[19] = 4;
    // Only action 0 can be picked: 0 is "no action", so the fighter retreats.
    OnlyAction(0);
    r0->tactic = 0;
    r0->responseMark = 0;  // none prepared and no motion: TryCpuResponse answers 0
    r0->selectedAction = 7;
    EXPECT_EQ(Decide(), 2);
    EXPECT_EQ(r0->tactic, 6);
    EXPECT_EQ(r0->moveDirection, 8);
    EXPECT_EQ(r0->selectedAction, 7);
    EXPECT_EQ(r0->sequencePhase, 0);
    // Action 1 is launched.
    OnlyAction(1);
    r0->tactic = 0;
    r0->responseMark = 0;
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->selectedAction, 1);
    EXPECT_EQ(r0->sequencePhase, 1);
    EXPECT_EQ(r0->tactic, 0);
    EXPECT_EQ(r0->moveDirection, 0);
}

TEST_F(TacticTest, FamilyTwoByTheMotionsClassBits) {
    AttackComing(true);
    Row(5, {0.6f, 0, 0.6f, 0.6f, 0, 0});
    f1->slots[1].clock = 3.0f;
    struct Case {
        uint16_t number;
        uint16_t kind;
        uint32_t gate;
        int32_t responseMark, atEdge;
        int band;
        int32_t result, tactic;
    };
    const Case cases[] = {
        {0x09, 0, 1, 0, 0, 0, 2, 14},   // bit 1 without 2, with 8: tactic 14
        {0x09, 0, 0, 0, 0, 0, 0, 0},    // bits 0x18 without the gate: band 0's cases, then family 3
        {0x41, 0, 0, 0, 0, 0, 2, 14},   // (k & 0x5B) = 0x41
        {0x03, 12, 0, 1, 0, 0, 3, 7},   // a response against kind 9..17 close by
        {0x03, 12, 0, 1, 0, 1, 4, 10},  // further away: tactic 10, step ends
        {0x03, 20, 0, 1, 0, 0, 3, 7},   // another kind: back away
        {0x03, 20, 0, 0, 0, 0, 3, 7},   // TryCpuResponse prepares one now
        {0x07, 5, 0, 0, 1, 0, 2, 9},    // no response at the edge, no sequence: tactic 9
        {0x13, 5, 1, 0, 1, 0, 0, 0},    // (k & 0x5B) = 0x13: family 3
    };
    for (const Case& c : cases) {
        Motion(c.number, c.kind, 0, 10);
        Store32(f1.Address() + kGate, c.gate);
        AtEdge(c.atEdge != 0);
        OpponentBand(c.band);
        r0->responseMark = c.responseMark;
        r0->tactic = 0;
        r0->tacticVariant = 0;
        EXPECT_EQ(Decide(), c.result) << std::hex << c.number << " " << c.kind;
        EXPECT_EQ(r0->tactic, c.tactic) << std::hex << c.number << " " << c.kind;
        if (c.tactic == 14) {
            EXPECT_EQ(r0->tacticVariant, 2);
        }
    }
    // Past the window end, family 3 decides (no flags: cleared).
    Motion(0x09, 0, 0, 3);
    r0->tactic = 0;
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->tactic, 0);
}

TEST_F(TacticTest, FamilyTwoPunishesCharacterOnesStateNine) {
    AttackComing(true);
    NoMotion();
    Row(5, {0, 0, 0, 0.6f});
    Opponent(9, 0.0f);
    f1->characterId = 1;
    f1->shortVariables[3] = 8;
    // No sequence fits: retreat.
    EXPECT_EQ(Decide(), 2);
    EXPECT_EQ(r0->tactic, 6);
    // With one that fits the 20-frame limit: launched.
    OnlyAction(2);
    r0->tactic = 0;
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->selectedAction, 2);
    EXPECT_EQ(r0->sequencePhase, 1);
    // From level 4 on even a low chance punishes; below, drawB must be under it.
    Row(5, {0, 0, 0, 0.0f});
    r0->sequencePhase = 0;
    r0->selectedAction = 0;
    r0->tactic = 0;
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->selectedAction, 2);
    r0->level = 3;
    Row(3, {0, 0, 0, 0.0f});
    r0->selectedAction = 0;
    r0->sequencePhase = 0;
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->selectedAction, 0);  // family 3 cleared instead
}

TEST_F(TacticTest, FamilyTwoAgainstPhaseEightClose) {
    AttackComing(true);
    Store16(f1.Address() + kPhase, 8);
    Motion(0, 20, 0, 8);  // window of 8 frames, the opponent at frame 0
    struct Case {
        int32_t distanceBand;
        float p0, p4;
        uint32_t flags;
        int32_t atEdge, result, tactic;
    };
    const Case cases[] = {
        {2, 0, 0, 0, 0, 2, 6},             // close: a response (kind 20 sidesteps)
        {4, 0, 0.9f, 0x2000, 0, 6, 5},     // far, counter conditions hold: counter 5
        {4, 0, 0.9f, 0x200000, 0, 6, 4},   // ... or counter 4
        {4, 0.9f, 0.1f, 0x1000, 0, 1, 2},  // counter conditions fail: press 2 with drawA below P0
        {4, 0.1f, 0.1f, 0x1000, 0, 0, 0},  // drawA above P0: family 3 (no chance)
    };
    for (const Case& c : cases) {
        Row(5, {c.p0, 0, 0, 0.6f, c.p4, 0});
        r0->distanceBand = c.distanceBand;
        r0->opponentStateFlags = c.flags;
        AtEdge(c.atEdge != 0);
        r0->tactic = 0;
        r0->responseMark = 0;
        EXPECT_EQ(Decide(), c.result) << c.distanceBand << " " << std::hex << c.flags;
        EXPECT_EQ(r0->tactic, c.tactic) << c.distanceBand << " " << std::hex << c.flags;
    }
    // Close, at the stage edge with a motion of kind 5: no response, the
    // punish finds nothing and the fighter retreats.
    Motion(0, 5, 0, 8);
    r0->distanceBand = 2;
    AtEdge(true);
    r0->tactic = 0;
    r0->responseMark = 0;
    EXPECT_EQ(Decide(), 2);
    EXPECT_EQ(r0->tactic, 6);
    EXPECT_EQ(r0->moveDirection, 8);
}

TEST_F(TacticTest, FamilyThreeChancesByTheOpponentsFlags) {
    AttackComing(true);
    r0->drawB = 5.0f;  // family 2 and the quick counter pass on
    Row(5, {0.3f, 0, 0.3f, 0.3f, 0, 0.3f});
    r0->drawA = 0.2f;
    struct Case {
        uint32_t flags;
        int16_t lead;
        bool redraw;
        int32_t result, tactic;
    };
    // lead = the window start less the opponent's frame (0).
    const Case cases[] = {
        {0x1000, 3, false, 1, 2},   {0x1000, 4, false, 0, 0}, {0x1000, 4, true, 1, 2},   {0x2000, 5, false, 1, 3},
        {0x2000, 6, false, 0, 0},   {0x2000, 6, true, 1, 3},  {0x10000, 9, false, 2, 6}, {0x200000, 3, false, 1, 3},
        {0x200000, 4, false, 0, 0}, {0x0, 0, false, 0, 0},
    };
    f0->byteVariables[15] = 0;
    for (const Case& c : cases) {
        Motion(0, 0, c.lead, 20);
        r0->opponentStateFlags = c.flags;
        f0->byteVariables[15] = c.redraw ? 1 : 0;
        r0->opponentMotionChanged = c.redraw ? 1 : 0;
        r0->tactic = 0;
        if (c.redraw) {
            // The redraw draws again: keep drawA low and drawB high by the scale.
            g_cpuImageData.drawScale = 0.0f;
        }
        // With R the chance is the larger of x T5 and T18: always above 0.
        EXPECT_EQ(Decide(), c.result) << std::hex << c.flags << " " << c.lead;
        g_cpuImageData.drawScale = 1.0f;
        EXPECT_EQ(r0->tactic, c.tactic) << std::hex << c.flags << " " << c.lead;
        r0->drawA = 0.2f;
        r0->drawB = 5.0f;
    }
    // Below the chance nothing starts.
    r0->drawA = 0.35f;
    Motion(0, 0, 3, 20);
    r0->opponentStateFlags = 0x1000;
    r0->tactic = 0;
    r0->opponentMotionChanged = 0;
    f0->byteVariables[15] = 0;
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->tactic, 0);
    // Without a predicted attack the idle choice clears.
    AttackComing(false);
    r0->drawA = 0.0f;
    r0->commandButtons = 0x40;
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->commandButtons, 0u);
}

TEST_F(TacticTest, TheQuickCounterPressesGuardButtons) {
    AttackComing(true);
    r0->drawB = 5.0f;
    Row(5, {0, 0, 0, 0, 6.0f});  // P4 above drawB
    Motion(0, 0, 0, 8);          // window of 8 frames
    struct Case {
        uint32_t flags;
        int32_t tactic;
    };
    for (const Case& c : {Case{0x1000, 4}, Case{0x200000, 4}, Case{0x1800, -1}, Case{0x2000, 5}}) {
        r0->opponentStateFlags = c.flags;
        r0->tactic = 0;
        const int32_t drawn = NextInts(2, 1)[0];
        EXPECT_EQ(Decide(), 6) << std::hex << c.flags;
        EXPECT_EQ(r0->tactic, c.tactic == -1 ? (drawn == 0 ? 4 : 5) : c.tactic) << std::hex << c.flags;
        EXPECT_EQ(r0->tacticVariant, 1);
        EXPECT_EQ(r0->commandButtons, 0u);
    }
    // A busy own action code, or a longer window, leaves the counter out.
    Motion(0, 0, 0, 9);
    r0->opponentStateFlags = 0x1000;
    r0->tactic = 0;
    EXPECT_NE(Decide(), 6);
}

// ---- the tactic table --------------------------------------------------------------------

TEST_F(TacticTest, RowsOfTheTacticTable) {
    struct Case {
        int32_t tactic;
        uint32_t flags;
        int16_t state;
        int32_t result, after;
        uint32_t buttons;
    };
    Motion(0, 0, 0, 20);
    const Case cases[] = {
        {2, 0, 0, 1, 2, 0x44},         {2, 0x20000, 8, 1, 2, 0x44},
        {2, 0x40000, 3, 0, 0, 0},      {4, 0x80000, 0, 6, 4, 0x2000},
        {5, 0x80000, 0, 6, 5, 0x4000}, {4, 0, 0, 6, 4, 0},
        {6, 0, 0, 2, 6, 0x04},         {6, 0x20000, 8, 0, 0, 0x04},
        {6, 0x20000, 3, 0, 6, 0},      {8, 0, 0, 3, 8, 0},
        {20, 0, 0, 1, 20, 0x44},       {20, 0x40000, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        r0->tactic = c.tactic;
        r0->opponentStateFlags = c.flags;
        r0->opponentMotionChanged = 1;  // without 0x40000 acting alone
        r0->responseMark = 1;           // the redraw keeps the tactic
        r0->commandButtons = 0x04;
        Opponent(c.state, 5.0f);
        EXPECT_EQ(Decide(), c.result) << c.tactic << " " << std::hex << c.flags;
        EXPECT_EQ(r0->tactic, c.after) << c.tactic << " " << std::hex << c.flags;
        EXPECT_EQ(r0->commandButtons, c.buttons) << c.tactic << " " << std::hex << c.flags;
    }
}

TEST_F(TacticTest, EntryTacticsTurnIntoTheirWaits) {
    struct Case {
        int32_t tactic, result, wait, base, spread;
    };
    for (const Case& c :
         {Case{3, 1, 13, 20, 10}, Case{12, 5, 13, 10, 10}, Case{14, 1, 15, 90, 30}, Case{19, 1, 18, 20, 10}}) {
        r0->tactic = c.tactic;
        const int32_t drawn = NextInts(c.spread, 1)[0];
        EXPECT_EQ(Decide(), c.result) << c.tactic;
        EXPECT_EQ(r0->tactic, c.wait);
        EXPECT_EQ(r0->waitCounter, c.base + drawn);
        EXPECT_EQ(r0->commandButtons, 0x80u);
        EXPECT_EQ(r0->chosenDirection, 2);
    }
}

TEST_F(TacticTest, Tactic13FromTenEndsOnTheTenthCall) {
    r0->tactic = 13;
    r0->waitCounter = 10;
    for (int call = 1; call <= 9; ++call) {
        EXPECT_EQ(Decide(), 1) << call;
        EXPECT_EQ(r0->tactic, 13);
    }
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->tactic, 0);
    EXPECT_EQ(r0->redecideFlag, 1);
    // Tactic 15 also ends while the opponent's byte variable 35 is set; 18
    // when the opponent leaves the state it remembered.
    r0->tactic = 15;
    r0->waitCounter = 10;
    r0->redecideFlag = 0;
    f1->byteVariables[35] = 1;
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->tactic, 0);
    f1->byteVariables[35] = 0;
    r0->tactic = 18;
    r0->waitCounter = 10;
    r0->redecideFlag = 0;
    r0->tacticScratch[3] = 20;
    Opponent(20, 0.0f);
    EXPECT_EQ(Decide(), 1);
    Opponent(21, 0.0f);
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->tactic, 0);
}

TEST_F(TacticTest, Tactic7KeepsFor29CallsAndAbandonsOnThe30th) {
    SidestepSide(2);
    r0->tactic = 7;
    r0->tacticTimer = 30;
    r0->chosenDirection = 1;
    for (int call = 1; call <= 29; ++call) {
        EXPECT_EQ(Decide(), 3) << call;
        EXPECT_EQ(r0->moveDirection, 1);
    }
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->tactic, 0);
    EXPECT_EQ(r0->moveDirection, 0);
    EXPECT_EQ(r0->redecideFlag, 1);
    // Away from band 0 it abandons at once.
    r0->tactic = 7;
    r0->tacticTimer = 30;
    OpponentBand(1);
    EXPECT_EQ(Decide(), 0);
}

TEST_F(TacticTest, Tactic16PressesOnlyOnTheExactFrames) {
    f1->characterNumber = 15;
    r0->level = 7;
    f1->fighterDistance = 5.0f;  // the character rule stays out
    struct Case {
        int16_t state;
        float time;
        uint32_t buttons;
    };
    for (const Case& c : {Case{13, 34.0f, 0x2000}, Case{13, 33.0f, 0}, Case{13, 35.0f, 0}, Case{14, 46.5f, 0x2000},
                          Case{14, 45.0f, 0}, Case{15, 65.0f, 0x2000}, Case{15, 66.0f, 0}}) {
        Opponent(c.state, c.time);
        r0->tactic = 16;
        r0->redecideFlag = 0;
        EXPECT_EQ(Decide(), 6);
        EXPECT_EQ(r0->commandButtons, c.buttons) << c.state << " " << c.time;
        EXPECT_EQ(r0->redecideFlag, c.buttons == 0 ? 1 : 0) << c.state << " " << c.time;
    }
    f0->byteVariables[10] = 1;
    r0->tactic = 16;
    EXPECT_EQ(Decide(), 1);
    EXPECT_EQ(r0->tactic, 2);
    // Another opponent: tactic 2.
    f0->byteVariables[10] = 0;
    f1->characterNumber = 3;
    r0->tactic = 16;
    EXPECT_EQ(Decide(), 6);
    EXPECT_EQ(r0->tactic, 2);
}

TEST_F(TacticTest, Tactic17ClosesInOnTheReferencePoint) {
    const GuestAddress point = Alloc(16);
    Store32(f1.Address() + kReference, point);
    StoreFloat(point, 3.5f);
    StoreFloat(point + 8, -2.0f);
    f0->position[0] = 3.0f;
    f0->position[2] = -2.5f;
    g_cpuImageData.levelChances[5] = 2.0f;  // every draw is below
    r0->tactic = 17;
    r0->tacticTimer = 5;
    EXPECT_EQ(Decide(), 1);
    EXPECT_EQ(r0->tactic, 15);
    EXPECT_EQ(r0->waitCounter, 60);
    // Further than 1.0 in z: it keeps moving until its timer runs out.
    f0->position[2] = -3.5f;
    r0->tactic = 17;
    r0->chosenDirection = 1;
    EXPECT_EQ(Decide(), 3);
    EXPECT_EQ(r0->tacticTimer, 4);
    EXPECT_EQ(r0->moveDirection, 1);
}

TEST_F(TacticTest, Tactic9And10) {
    // Tactic 9 waits until the opponent is fewer than 6 frames from its window.
    r0->tactic = 9;
    Motion(0, 0, 8, 20);
    EXPECT_EQ(Decide(), 1);
    Motion(0, 0, 5, 20);
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->commandButtons, 0x10u);
    EXPECT_EQ(r0->redecideFlag, 1);
    // Tactic 10 starts a sequence (answer 4), or answers 0 without one.
    r0->redecideFlag = 0;
    r0->tactic = 10;
    r0->opponentLeadFrames = 5;
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->tactic, 10);
    OnlyAction(2);
    EXPECT_EQ(Decide(), kCpuTacticEndsStep);
    EXPECT_EQ(r0->selectedAction, 2);
    EXPECT_EQ(r0->tactic, 0);
    // With byte variable 15 tactic 11 presses 0x80.
    f0->byteVariables[15] = 1;
    r0->tactic = 11;
    EXPECT_EQ(Decide(), 1);
    EXPECT_EQ(r0->commandButtons, 0x80u);
    EXPECT_EQ(r0->chosenDirection, 2);
}

// Both fighters' think steps over 300 frames of a changing opponent, twice
// from the same start: the same records and pad words every frame, so the
// decision keeps nothing outside guest memory.
TEST_F(TacticTest, ThinkStepsRepeatFrameByFrameFromTheSameStart) {
    game->sceneState = 2;
    // No attack roll fires: the decision keeps the steps.
    for (auto& row : g_cpuImageData.attackParams)
        for (float& v : row) v = 0.0f;
    OnlyAction(1);
    AttackComing(true);
    for (GuestPtr<fight::FighterRecord> f : {f0, f1}) {
        f->controlMode = 3;
        f->health = 1.0f;
        f->cpuDataLoaded = 1;
    }
    r1->level = 9;
    r1->actionTable = r0->actionTable.get();
    r1->actionCount = 3;
    r1->actionWeights = r0->actionWeights.get();
    r1->behaviourSelector = 2;
    for (auto& flag : r1->dataReadyFlags) flag = 1;
    Row(5, {0.4f, 0.1f, 0.4f, 0.6f, 0.5f, 0.4f, 0.0f});
    Row(9, {0.6f, 0.1f, 0.6f, 0.4f, 0.5f, 0.6f, 0.0f});
    struct Region {
        GuestAddress at;
        uint32_t size;
    };
    const Region regions[] = {
        {f0.Address(), sizeof(fight::FighterRecord)},   {f1.Address(), sizeof(fight::FighterRecord)},
        {r0.Address(), 2 * kCpuControlRecordStride},    {kCpuDataPage, 0x100},
        {framework::kRandomStateAddress, kRandomBytes}, {framework::kTausStateAddress, 16},
        {fight::kIncomingAttackStateAddress, 32}};
    std::vector<std::vector<uint8_t>> start;
    for (const Region& g : regions) {
        start.emplace_back(g.size);
        std::memcpy(start.back().data(), HostPtr(g.at), g.size);
    }
    auto run = [&] {
        std::vector<uint32_t> seen;
        for (int n = 0; n < 300; ++n) {
            for (GuestPtr<fight::FighterRecord> f : {f0, f1}) {
                f->shortVariables[22] = static_cast<int16_t>((n / 7) % 30);
                f->slots[1].clock = static_cast<float>(n % 40);
                f->slots[1].motionId = static_cast<int16_t>(n / 13);
                f->shortVariables[19] = static_cast<int16_t>((n / 11) % 5);
                f->characterNumber = static_cast<int16_t>((n / 50) * 4 + 11);
            }
            if (n % 17 == 0) Motion(static_cast<uint16_t>(n & 0x5B), static_cast<uint16_t>(n % 20), 2, 30);
            if (n % 17 == 9) NoMotion();
            RunCpuThink(f0.Address());
            RunCpuThink(f1.Address());
            for (GuestPtr<CpuControlRecord> r : {r0, r1})
                for (uint32_t w :
                     {static_cast<uint32_t>(r->tactic.get()), static_cast<uint32_t>(r->decisionResult.get()),
                      r->commandButtons.get(), static_cast<uint32_t>(r->moveDirection.get()),
                      static_cast<uint32_t>(r->selectedAction.get())})
                    seen.push_back(w);
            seen.push_back(f0->rawPadWords[0]);
            seen.push_back(f1->rawPadWords[0]);
        }
        return seen;
    };
    const std::vector<uint32_t> first = run();
    for (size_t k = 0; k < start.size(); ++k) std::memcpy(HostPtr(regions[k].at), start[k].data(), regions[k].size);
    NoMotion();
    EXPECT_EQ(run(), first);
    // The decision ran and changed its mind along the way.
    std::set<uint32_t> tactics;
    for (size_t k = 0; k < first.size(); k += 12) tactics.insert(first[k]);
    EXPECT_GE(tactics.size(), 3u);
}

TEST_F(TacticTest, ARecordWithoutFightersDecidesNothing) {
    r0->opponentFighter = 0;
    r0->tactic = 13;
    r0->commandButtons = 0x80;
    EXPECT_EQ(Decide(), 0);
    EXPECT_EQ(r0->commandButtons, 0u);
    EXPECT_EQ(r0->tactic, 13);
}

}  // namespace
}  // namespace game::opponent

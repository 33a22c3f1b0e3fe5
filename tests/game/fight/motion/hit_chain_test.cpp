// The hit-chain state and words, the level float, the contact effect, the
// latched byte variable 53 and the match statistics.
#include <climits>
#include <cmath>
#include <limits>

#include "../objects/spawn_group_recorder.h"
#include "../records/fighter_fixture.h"
#include "game/effects/stage/force_fields.h"
#include "game/fight/motion/hit_chain.h"
#include "game/fight/motion/hit_launch.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;
using game::fight::testing::SpawnGroupRecorder;

namespace {

constexpr GuestAddress kChainClockOffset = 0x82007E18;
constexpr GuestAddress kChainClockScale = 0x82013078;
constexpr GuestAddress kChainTimer = 0x82004200;
constexpr GuestAddress kChainScaleA = 0x82003F4C;
constexpr GuestAddress kChainScaleB = 0x82000930;
constexpr GuestAddress kResistanceScaleA = 0x82003F90;
constexpr GuestAddress kResistanceScaleB = 0x82000934;

class HitChainTest : public FighterTest {
protected:
    HitChainTest() {
        StoreFloat(kZeroAddress, 0.0f);
        StoreFloat(kChainClockOffset, 4.0f);
        StoreFloat(kChainClockScale, 0.25f);
        StoreFloat(kChainTimer, 100.0f);
        StoreFloat(kChainScaleA, 1.5f);
        StoreFloat(kChainScaleB, 0.5f);
        StoreFloat(kResistanceScaleA, 2.0f);
        StoreFloat(kResistanceScaleB, 3.0f);
        f0->currentSlot = FighterSlot(f0, 0);
    }
    GuestPtr<game::flow::GameState> state = game::flow::GetGameState();
};

TEST_F(HitChainTest, AdvanceMovesStatesOneToThreeOn) {
    struct Case {
        int16_t from, to;
        float timer, value;
    };
    // State 2: N = (12 - 4) x 0.25 = 2; the timer 100 x (1 + N), truncated.
    f0->currentSlot->clock = 12.0f;
    const Case cases[] = {{1, 4, 180.0f, 1.0f}, {2, 5, 300.0f, 2.0f}, {3, 6, 90.0f, 1.0f}};
    for (const Case& c : cases) {
        f0->shortVariables[19] = c.from;
        f0->speedModifier = 0.25f;
        AdvanceHitChainState(f0);
        EXPECT_EQ(f0->shortVariables[19], c.to) << c.from;
        EXPECT_EQ(f0->float33C, c.timer) << c.from;
        EXPECT_EQ(f0->chainTimeTotal, c.timer) << c.from;
        EXPECT_EQ(f0->floatCurrent[8], c.value) << c.from;  // the rate -1.0 sets the pair at once
        EXPECT_EQ(f0->speedModifier, 1.0f) << c.from;
    }
    // A fraction of a frame is cut toward zero.
    StoreFloat(kChainClockScale, 0.2f);
    f0->currentSlot->clock = 5.0f;
    f0->shortVariables[19] = 2;
    AdvanceHitChainState(f0);
    EXPECT_EQ(f0->float33C, 120.0f);
}

TEST_F(HitChainTest, AdvanceResetsEveryOtherState) {
    for (int16_t from : {0, 4, 5, 6}) {
        f0->shortVariables[19] = from;
        f0->word15C4 = 8;
        f0->word15C8 = 7;
        f0->attackBonus = 2;
        f0->attackContactValue = 1.5f;
        AdvanceHitChainState(f0);
        EXPECT_EQ(f0->shortVariables[19], 0) << from;
        EXPECT_EQ(f0->word15C4, 0) << from;
        EXPECT_EQ(f0->word15C8, 1) << from;
        EXPECT_EQ(f0->attackBonus, 0) << from;
        EXPECT_EQ(f0->attackContactValue, 1.0f) << from;
        EXPECT_EQ(f0->speedModifier, 0.0f) << from;
        EXPECT_EQ(f0->float33C, -1.0f) << from;
        EXPECT_EQ(f0->chainTimeTotal, -1.0f) << from;
        EXPECT_EQ(f0->floatCurrent[8], 0.0f) << from;
    }
}

TEST_F(HitChainTest, WordsFollowTheChainState) {
    struct Case {
        int16_t state;
        int8_t chainLimit;
        int32_t extra, kind, level;
        float scale;
    };
    f0->floatCurrent[8] = 2.0f;
    f0->attackFlag = 8;
    const Case cases[] = {
        {6, 1, 8, 1, 1, 1.0f},  // limit 1 reaches a chain limit of 1
        {6, 2, 0, 1, 1, 1.0f},  // but not 2
        {0, 1, 0, 1, 0, 1.0f},  // state 0 never takes the bits
        {4, 3, 8, 7, 2, 1.5f},
        {4, 0, 8, 7, 2, 1.5f},  // state 4 takes them anyway
        {5, 2, 8, 2, 2, 2.0f * 0.5f + 1.0f},
        {5, 3, 0, 2, 2, 2.0f * 0.5f + 1.0f},
    };
    for (const Case& c : cases) {
        f0->shortVariables[19] = c.state;
        f0->params->chainLimit = c.chainLimit;
        ComputeHitChainWords(f0);
        EXPECT_EQ(f0->word15C4, c.extra) << c.state << "/" << int{c.chainLimit};
        EXPECT_EQ(f0->word15C8, c.kind) << c.state;
        EXPECT_EQ(f0->attackBonus, c.level) << c.state;
        EXPECT_FLOAT_EQ(f0->attackContactValue, c.scale) << c.state;
    }
}

TEST_F(HitChainTest, TheAttributeFlagsScaleByTheResistance) {
    f0->speedModifier = 0.5f;
    struct Case {
        uint32_t flags;
        float scale;
    };
    const Case cases[] = {{0x0800, 2.0f}, {0x1000, 2.5f}, {0x1800, 2.5f}, {0x2000, 1.0f}, {0x0400, 1.0f}};
    for (const Case& c : cases) {
        f0->params->flags = c.flags;
        ComputeHitChainWords(f0);
        EXPECT_FLOAT_EQ(f0->attackContactValue, c.scale) << std::hex << c.flags;
    }
}

TEST_F(HitChainTest, AfterAResetTheScaleIsFinite) {
    // A reset leaves the resistance at 0.0 whatever it held, so the scale the
    // damage reads stays finite.
    f0->speedModifier = std::numeric_limits<float>::quiet_NaN();
    f0->shortVariables[19] = 0;
    AdvanceHitChainState(f0);
    f0->params->flags = 0x1800;
    ComputeHitChainWords(f0);
    EXPECT_TRUE(std::isfinite(static_cast<float>(f0->attackContactValue)));
    EXPECT_EQ(f0->attackContactValue, 1.0f);
}

TEST_F(HitChainTest, TheLevelFloatStepsOnlyWhileTheFightRuns) {
    const GuestAddress table = Alloc(8 * 8);
    state->levelWindowTable = table;
    StoreFloat(table + 8 * 3, 0.25f);     // rate of entry 3
    StoreFloat(table + 8 * 3 + 4, 0.5f);  // factor
    StoreFloat(table + 8 * 4, -0.75f);
    f0->shortVariables[10] = 3;
    f0->blendAmount = 0.5f;
    f0->timeScale = 0.5f;
    state->sceneState = 1;
    f0->byteVariables[27] = 1;
    StepFighterLevelFloat(f0, 1);
    EXPECT_EQ(f0->blendAmount, 0.0f);
    EXPECT_EQ(f0->timeScale, 1.0f);

    state->sceneState = 2;
    f0->byteVariables[27] = 0;
    f0->shortVariables[0] = 5;
    struct Case {
        float before;
        int16_t entry;
        uint8_t v14;
        float level;
    };
    const Case cases[] = {
        {0.5f, 3, 0, 0.75f}, {0.9f, 3, 0, 1.0f}, {1.0f, 3, 0, 1.0f}, {0.5f, 4, 0, 0.0f}, {0.5f, 3, 1, 0.0f}};
    for (const Case& c : cases) {
        f0->blendAmount = c.before;
        f0->shortVariables[10] = c.entry;
        f0->byteVariables[14] = c.v14;
        StepFighterLevelFloat(f0, 0);
        EXPECT_EQ(f0->blendAmount, c.level) << c.before;
        EXPECT_FLOAT_EQ(f0->timeScale, 1.0f - LoadFloat(table + 8 * c.entry + 4) * c.level) << c.before;
    }
    f0->shortVariables[0] = 4;
    StepFighterLevelFloat(f0, 0);
    EXPECT_EQ(f0->timeScale, 1.0f);
}

TEST_F(HitChainTest, TheLatchRunsOnceUntilCleared) {
    f0->short15A4 = 2;
    f0->byteVariables[2] = 0;
    f0->directionMaskB = 0x4000;  // a
    f0->buttonsA = 8;             // d
    f0->count15B8 = 1;            // ok
    f0->byteVariables[1] = 1;
    f0->variableBytesB[42] = 1;  // byte +344: no sound
    SetLatchedVariable53(f0);
    EXPECT_EQ(f0->byteVariables[60], 1);
    EXPECT_EQ(f0->byteVariables[53], 1);
    EXPECT_EQ(f0->byteVariables[54], 1);
    EXPECT_EQ(f0->byteVariables[1], 0);
    // Latched: a second call changes nothing.
    f0->byteVariables[53] = 0;
    f0->byteVariables[1] = 1;
    SetLatchedVariable53(f0);
    EXPECT_EQ(f0->byteVariables[53], 0);
    EXPECT_EQ(f0->byteVariables[1], 1);
}

TEST_F(HitChainTest, TheLatchedValueByTheHitFlags) {
    struct Case {
        const char* name;
        uint16_t hit;
        uint8_t v2, v15;
        bool a, d;
        int32_t count;
        int v53, v54, v1;  // 0x55: untouched
    };
    const Case cases[] = {
        {"byte variable 15 takes a", 0, 1, 1, false, true, 1, 0, 0x55, 0},
        {"flag 8 keeps byte variable 2", 8, 1, 1, false, true, 1, 1, 0x55, 0},
        {"flag 1 without a clears it and opens", 1, 1, 0, false, true, 1, 0, 1, 0},
        {"flag 1 with a keeps it and stops", 1, 1, 0, true, true, 1, 1, 0x55, 1},
        {"without d nothing opens", 1, 0, 0, true, false, 1, 0, 0x55, 0},
        {"flag 2 with a sets it and opens", 2, 0, 0, true, true, 2, 1, 1, 0},
        {"too many hits", 2, 0, 0, true, true, 4, 0, 0x55, 1},
        {"too many hits, flag 4", 6, 0, 0, true, true, 4, 1, 1, 0},
    };
    for (const Case& c : cases) {
        f0->byteVariables[60] = 0;
        f0->byteVariables[54] = 0x55;
        f0->byteVariables[1] = 1;
        f0->short15A4 = static_cast<int16_t>(c.hit);
        f0->byteVariables[2] = c.v2;
        f0->byteVariables[15] = c.v15;
        f0->directionMaskB = c.a ? 0x0004u : 0u;
        f0->buttonsA = c.d ? 8u : 0u;
        f0->count15B8 = c.count;
        f0->variableBytesB[42] = 1;  // no sound
        SetLatchedVariable53(f0);
        EXPECT_EQ(f0->byteVariables[53], c.v53) << c.name;
        EXPECT_EQ(f0->byteVariables[54], c.v54) << c.name;
        EXPECT_EQ(f0->byteVariables[1], c.v1) << c.name;
    }
}

TEST_F(HitChainTest, TheContactEffectStandsAtTheStruckBone) {
    SpawnGroupRecorder surroundings(false);  // a task manager for the field nodes
    game::effects::StartForceFieldManager();
    auto manager = game::effects::CurrentForceFieldManager();
    ASSERT_TRUE(manager);
    StoreFloat(0x82000928, 10.0f);    // size offset
    StoreFloat(0x8200DECC, 100.0f);   // size cap
    StoreFloat(0x82008A60, 0.5f);     // size scale
    StoreFloat(0x82003F88, 0.25f);    // second size
    StoreFloat(0x82006934, 1000.0f);  // the gusts' angle limit: every angle taken as given
    StoreFloat(0x8252D1B0 + 8 * 2, 0.125f);
    StoreFloat(0x8252D1B0 + 8 * 2 + 4, 0.0625f);
    f0->yaw = 0.25f;
    GuestPtr<HitDataRecord> h(Alloc(sizeof(HitDataRecord)));
    h->vectors[0].speed = 20;
    h->vectors[1].speed = 50;
    h->vectors[5].speed = 30;
    h->flags = 0x22;
    for (int b = 0; b < 32; ++b) {
        Matrix44& m = *FighterBone(f0, b);
        m.m[3][0] = static_cast<float>(b);
        m.m[3][1] = 1.0f;
        m.m[3][2] = 2.0f;
    }
    // Contact effects switched off: nothing.
    SpawnContactEffect(f0, h.Address());
    EXPECT_FALSE(manager->head);

    state->word12C = 1;
    struct Case {
        uint32_t flags;
        int32_t bone;
        int32_t attackKind;
        uint8_t tag;
    };
    const Case cases[] = {
        {0x02000000, 1, 2, 86}, {0x04100000, 1, 0, 72},  {0x00100000, 23, 0, 72}, {0x00400000, 24, 0, 72},
        {0x00000010, 9, 0, 72}, {0x00000000, 13, 2, 86}, {0x00000040, 17, 0, 72}, {0x00000080, 21, 0, 72},
    };
    for (const Case& c : cases) {
        h->contactFlags = c.flags;
        f0->actionClass = c.attackKind;
        SpawnContactEffect(f0, h.Address());
        GuestPtr<game::effects::GustForceNode> gust(manager->head.Address());
        ASSERT_TRUE(gust) << std::hex << c.flags;
        EXPECT_EQ(gust->centre.x, static_cast<float>(c.bone)) << std::hex << c.flags;
        EXPECT_EQ(gust->centre.y, 1.0f);
        EXPECT_EQ(gust->centre.z, 2.0f);
        EXPECT_EQ(gust->field.tag, c.tag) << std::hex << c.flags;
        EXPECT_EQ(gust->strength, 30.0f) << "(50 + 10) x 0.5";
        EXPECT_EQ(gust->lifetime, 7.5f);
        EXPECT_EQ(gust->basePitch, 0.125f);
        EXPECT_EQ(gust->baseYaw, 0.25f + 0.0625f);
        EXPECT_EQ(gust->travel.y, 0.25f);
    }
}

// ---- the match statistics ----------------------------------------------------------------

class MatchStatsTest : public FighterTest {
protected:
    MatchStatsTest() { game::flow::GetGameState()->sceneState = 2; }
    // The slots that moved since `before` (equal in both blocks).
    std::vector<int> Moved(const std::vector<int32_t>& before) {
        std::vector<int> moved;
        for (int k = 0; k < 13; ++k) {
            EXPECT_EQ(f0->matchStatsA[k] - before[k], f0->matchStatsB[k] - before[k]) << k;
            if (f0->matchStatsA[k] != before[k]) moved.push_back(k);
        }
        return moved;
    }
    std::vector<int32_t> Snapshot() {
        std::vector<int32_t> s;
        for (int k = 0; k < 13; ++k) s.push_back(f0->matchStatsA[k]);
        return s;
    }
};

TEST_F(MatchStatsTest, EachRoutineCountsItsSlots) {
    struct Case {
        const char* name;
        void (*routine)(GuestPtr<FighterRecord>);
        std::vector<int> slots;
    };
    const Case cases[] = {
        {"AddMatchStat1", &AddMatchStat1, {0, 1}}, {"AddMatchStat2", &AddMatchStat2, {0, 2}},
        {"AddMatchStat3", &AddMatchStat3, {0, 3}}, {"AddMatchStat4", &AddMatchStat4, {4}},
        {"AddMatchStat5", &AddMatchStat5, {5}},    {"AddMatchStat6", &AddMatchStat6, {6}},
    };
    for (const Case& c : cases) {
        const auto before = Snapshot();
        c.routine(f0);
        EXPECT_EQ(Moved(before), c.slots) << c.name;
    }
    // Outside the fight no counter moves.
    game::flow::GetGameState()->sceneState = 5;
    const auto before = Snapshot();
    for (const Case& c : cases) c.routine(f0);
    AddReactionKindStats(f0);
    EXPECT_TRUE(Moved(before).empty());
}

TEST_F(MatchStatsTest, ReactionKindsCountByShortVariable10) {
    struct Case {
        int16_t kind;
        std::vector<int> slots;
    };
    const Case cases[] = {{0, {7}},        {3, {7, 8, 9}},  {1, {7, 8, 9}}, {4, {7, 8, 11}}, {5, {7, 8, 12}},
                          {6, {7, 8, 10}}, {8, {7, 8, 10}}, {9, {7, 8}},    {-1, {7, 8}}};
    for (const Case& c : cases) {
        f0->shortVariables[10] = c.kind;
        const auto before = Snapshot();
        AddReactionKindStats(f0);
        EXPECT_EQ(Moved(before), c.slots) << c.kind;
    }
}

TEST_F(MatchStatsTest, CountersWrapAsPlainIntegers) {
    f0->matchStatsA[4] = INT32_MAX;
    f0->matchStatsB[4] = INT32_MAX;
    AddMatchStat4(f0);
    EXPECT_EQ(f0->matchStatsA[4], INT32_MIN);
    EXPECT_EQ(f0->matchStatsB[4], INT32_MIN);
    EXPECT_EQ(f0->statDamageA, 0.0f) << "the damage total beside the counters is untouched";
}

}  // namespace

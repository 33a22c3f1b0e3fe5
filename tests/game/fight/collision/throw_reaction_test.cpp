#include <cmath>
#include <limits>

#include "../records/fighter_fixture.h"
#include "game/fight/collision/throw_reaction.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/motion/hit_chain.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/fighter_reset.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kModeScale = 0x82003F64;
constexpr GuestAddress kHealthReference = 0x82007034;
constexpr GuestAddress kHealthFactor = 0x820126A4;
constexpr GuestAddress kStandingScale = 0x82000958;

class ThrowReactionTest : public FighterTest {
protected:
    ThrowReactionTest() {
        InitFighterMotionSlots(f0);
        InitFighterMotionSlots(f1);
        auto table = GetPlayerSetupTable();
        table->optionValues[0][1] = 0.5f;
        table->optionValues[0][4] = 4.0f;
        table->optionValues[1][2] = 0.25f;
        table->optionValues[1][4] = 2.0f;
        // Player 1 (the thrown fighter) takes option 2 and, while down,
        // option 4; player 0 deals option 4 and option 1 by its health.
        Entry(1).taken = 2;
        Entry(1).whileDown = 4;
        Entry(0).dealt = 4;
        Entry(0).byHealth = 1;
        StoreFloat(kHealthReference, 164.0f);
        StoreFloat(kHealthFactor, 1.0f / 256.0f);
        StoreFloat(kStandingScale, 3.0f);
        StoreFloat(kModeScale, 10.0f);
        f0->health = 100.0f;  // 1 - (164 - 100) / 256 = 0.75
        f1->health = 50.0f;
        f1->character19Offset = 10.0f;
        f1->damageUnit = 2.0f;
        f1->params->defenceScale = 0.5f;
        f0->params->attackScale = 3.0f;
        state()->sceneState = 2;
    }
    ~ThrowReactionTest() override { MotionSwitch()->throwAttacker = GuestPtr<FighterRecord>(); }

    static GuestPtr<game::flow::GameState> state() { return game::flow::GetGameState(); }
    static PlayerSetupEntry& Entry(int i) { return GetPlayerSetupTable()->entries[i]; }
    static void SetMasks(uint32_t player0, uint32_t player1) { Entry(0).mask = player0 | (player1 << 16); }

    // A throw by fighter 0 whose current action entry holds `word` (no entry
    // for `hasEntry` false).
    void RequestThrow(int16_t word, bool hasEntry = true) {
        GuestAddress entry = 0;
        if (hasEntry) {
            entry = Alloc(4);
            Store16(entry, static_cast<uint16_t>(word));
        }
        f0->actionEntry = entry;
        MotionSwitch()->throwAttacker = f0;
        PendingThrow()->motion = 0x25;
        PendingThrow()->clip = 7;
    }

    static GuestPtr<FighterPoseState> Pose(GuestPtr<FighterRecord> f) {
        return GuestPtr<FighterPoseState>(f.Address() + offsetof(FighterRecord, poseState));
    }
};

TEST_F(ThrowReactionTest, NothingHappensWithoutAPendingThrow) {
    f1->pendingDamage = 5.0f;
    f1->damageApplied = 6.0f;
    f1->shortVariables[9] = 2;
    const int16_t motion = f1->slots[1].motionId;
    game::flow::GetGameState()->sceneState = 2;  // the statistics count
    f1->vectorA[0] = 3.0f;
    StartPendingThrowReaction();
    EXPECT_EQ(f0->matchStatsA[4], 0);
    EXPECT_EQ(f1->vectorA[0], 3.0f) << "the velocities are kept";
    EXPECT_FALSE(Pose(f0)->blendSource) << "the attacker's pose blend is not started";
    EXPECT_EQ(f1->pendingDamage, 5.0f);
    EXPECT_EQ(f1->damageApplied, 6.0f);
    EXPECT_EQ(f1->shortVariables[9], 2);
    EXPECT_EQ(f1->slots[1].motionId, motion);
}

TEST_F(ThrowReactionTest, TheOpponentStartsTheReactionOnSlotOne) {
    RequestThrow(7);
    f1->damageApplied = 6.0f;
    f1->damageFraction = 0.5f;
    f0->rootMotionEnable = 12;  // a pose step has run and the blend is allowed
    f0->footPlanting = 1;
    f0->previousBoneMatrices = 0x20A00000;
    game::flow::GetGameState()->sceneState = 2;  // the statistics count
    for (GuestPtr<FighterRecord> f : {f0, f1}) {
        f->vectorA[1] = 2.0f;
        f->vectorB[0] = 4.0f;
        f->runVelocityX = 5.0f;
    }
    StartPendingThrowReaction();
    EXPECT_FALSE(MotionSwitch()->throwAttacker);
    EXPECT_EQ(f1->slots[1].motionId, 0x25);
    EXPECT_EQ(f0->slots[1].motionId, -1);
    EXPECT_EQ(f1->shortVariables[9], 13);
    EXPECT_EQ(f0->matchStatsA[4], 1) << "the thrower counts the throw";
    EXPECT_EQ(f0->matchStatsB[4], 1);
    EXPECT_EQ(f1->matchStatsA[4], 0);
    for (GuestPtr<FighterRecord> f : {f0, f1}) {  // both fighters' velocities are cleared
        EXPECT_EQ(f->vectorA[1], 0.0f);
        EXPECT_EQ(f->vectorB[0], 0.0f);
        EXPECT_EQ(f->runVelocityX, 0.0f);
    }
    // The attacker's pose blends in from its previous bones over 8 pose steps.
    EXPECT_EQ(Pose(f0)->blendSource.Address(), 0x20A00000u);
    EXPECT_EQ(Pose(f0)->blendMask, 0xFFFFFFFFull);
    EXPECT_EQ(Pose(f0)->blendWeights[0], 1.0f);
    EXPECT_EQ(f0->fadeStep, 0.125f);
    EXPECT_FALSE(Pose(f1)->blendSource);
    EXPECT_EQ(f1->damageApplied, 0.0f);
    EXPECT_EQ(f1->damageFraction, 0.0f);
    // A second call finds no throw pending.
    StartPendingThrowReaction();
    EXPECT_EQ(f0->matchStatsA[4], 1);
}

TEST_F(ThrowReactionTest, TheReactionCarriesTheThrowsDamage) {
    struct Case {
        const char* name;
        bool hasEntry;
        int16_t word;
        int16_t optionSwitch;
        int32_t modeWord;
        int16_t limit;
        float expected;
    };
    // The base is word x 2 (unit) x 0.5 (defence) x 3 (attack) = 3 x word;
    // the set-up scale with player 1's "taken" option alone is 0.25.
    const Case cases[] = {
        {"no action entry", false, 0, 1, 1, 0, 0.0f},    {"plain", true, 7, 0, 0, 0, 21.0f},
        {"negative word", true, -10, 0, 0, 0, -30.0f},   {"set-up scale", true, 7, 1, 0, 0, 5.25f},
        {"mode scale", true, 7, 0, 1, 0, 210.0f},        {"both scales", true, 8, 1, 1, 0, 60.0f},
        {"character 19 limit", true, 7, 0, 1, 1, 40.0f}, {"character 19 without an entry", false, 0, 0, 1, 1, 0.0f},
    };
    SetMasks(0, 2);
    f1->characterId = 19;
    for (const Case& c : cases) {
        RequestThrow(c.word, c.hasEntry);
        state()->short0A = c.optionSwitch;
        state()->word21C = c.modeWord;
        state()->short100 = c.limit;
        f1->pendingDamage = -1.0f;
        f1->hitDamage = -1.0f;
        f1->baseDamage = -1.0f;
        StartPendingThrowReaction();
        EXPECT_EQ(f1->pendingDamage, c.expected) << c.name;
        EXPECT_EQ(f1->hitDamage, c.expected) << c.name;
        EXPECT_EQ(f1->baseDamage, c.expected) << c.name;
    }
}

TEST_F(ThrowReactionTest, SetUpScaleCombinesTheOptionsOfBothPlayers) {
    struct Case {
        const char* name;
        uint32_t mask0, mask1;
        uint8_t variable32, variable4;
        float expected;
    };
    const Case cases[] = {
        {"no option", 0, 0, 0, 0, 1.0f},
        {"all options but the masks", 0, 0, 1, 1, 1.0f},
        {"taken", 0, 2, 0, 0, 0.25f},
        {"dealt", 4, 0, 0, 0, 4.0f},
        {"by health", 1, 0, 0, 0, 0.375f},  // 0.75 x 0.5
        {"taken, dealt, by health", 5, 2, 0, 0, 0.375f},
        {"standing replaces the rest", 5, 6, 0, 0, 3.0f},
        {"down by variable 32", 5, 6, 1, 0, 0.75f},
        {"down by variable 4", 5, 6, 0, 1, 0.75f},
        {"whole masks", 0xFFFF, 0xFFFF, 1, 1, 0.75f},
    };
    for (const Case& c : cases) {
        SetMasks(c.mask0, c.mask1);
        f1->byteVariables[32] = c.variable32;
        f1->byteVariables[4] = c.variable4;
        EXPECT_EQ(GetPlayerSetupScale(f1), c.expected) << c.name;
    }
}

TEST_F(ThrowReactionTest, SetUpScaleOfAFighterIndexOfTwoOrMoreSeesNoOwnOption) {
    SetMasks(0xFFFF, 0xFFFF);
    f1->byteVariables[32] = 1;
    // Entries past the two players are garbage; none of them may be used.
    for (int8_t index : {int8_t{2}, int8_t{5}, int8_t{-1}}) {
        f1->fighterIndex = index;
        EXPECT_EQ(GetPlayerSetupScale(f1), 1.5f) << int(index);  // dealt 4 x by health 0.375
    }
    f0->fighterIndex = 2;
    EXPECT_EQ(GetPlayerSetupScale(f1), 1.0f);
}

TEST_F(ThrowReactionTest, HealthOptionBracketIsOneFusedStep) {
    // 1 - 3 x (1/3 rounded) is one rounding away from 0 only when fused.
    StoreFloat(kHealthReference, 103.0f);
    StoreFloat(kHealthFactor, 1.0f / 3.0f);
    GetPlayerSetupTable()->optionValues[0][1] = 1.0f;
    SetMasks(1, 0);
    const float expected = std::fmaf(-3.0f, 1.0f / 3.0f, 1.0f);
    ASSERT_NE(expected, 0.0f);
    EXPECT_EQ(GetPlayerSetupScale(f1), expected);
}

TEST_F(ThrowReactionTest, Character19ValueLimit) {
    struct Case {
        const char* name;
        int16_t limitOn;
        int16_t character;
        int32_t scene;
        float health;
        float value;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"small value raised", 1, 19, 2, 50.0f, 0.4f, 1.0f}, {"within the limit", 1, 19, 2, 50.0f, 25.0f, 25.0f},
        {"above the limit", 1, 19, 2, 50.0f, 100.0f, 40.0f}, {"limit below one", 1, 19, 2, 10.5f, 100.0f, 1.0f},
        {"negative", 1, 19, 2, 50.0f, -5.0f, 0.0f},          {"zero", 1, 19, 2, 50.0f, 0.0f, 0.0f},
        {"not a number", 1, 19, 2, 50.0f, nan, 0.0f},        {"scene 16", 1, 19, 16, 50.0f, 25.0f, 0.0f},
        {"limit off", 0, 19, 16, 50.0f, -5.0f, -5.0f},       {"other character", 1, 18, 16, 50.0f, 100.0f, 100.0f},
    };
    for (const Case& c : cases) {
        state()->short100 = c.limitOn;
        state()->sceneState = c.scene;
        f1->characterId = c.character;
        f1->health = c.health;
        EXPECT_EQ(LimitCharacter19Value(f1, c.value), c.expected) << c.name;
    }
}

}  // namespace

// Damage application, the damage rumble and the life units of the motion
// commands.
#include <cmath>
#include <tuple>

#include "fighter_fixture.h"
#include "game/flow/practice/practice_marker.h"
#include "game/fight/records/fighter_damage.h"
#include "game/frontend/menus/screens.h"
#include "game/input/rumble.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

class DamageTest : public FighterTest {
protected:
    DamageTest() {
        StoreFloat(0x82000958, 0.01f);  // percent to fraction
        StoreFloat(0x82000950, 0.5f);   // life floor, opponent share
        StoreFloat(0x8200A3CC, 3.0f);   // fixed damage
        StoreFloat(0x820007D8, 1.0f);   // least damage that rumbles
        StoreFloat(0x82004D54, 40.0f);  // damage cap
        StoreFloat(0x82003F3C, 2.0f);   // damage offset
        StoreFloat(0x82000938, 0.25f);  // strength factor
        StoreFloat(0x820042DC, 10.0f);
        StoreFloat(0x82004110, 1.0f);
        StoreFloat(0x8200703C, 100.0f);
        StoreFloat(0x82003F84, 2.0f);
        StoreFloat(0x82008E08, 1000.0f);
        StoreFloat(0x82013020, 10000.0f);
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->health = 100.0f;
            f->damageUnit = 2.0f;
            f->controlKind = 1;
        }
        // Pads past the fourth: the pulse itself does nothing, the record
        // handed to it stays readable.
        f0->padNumber = 4;
        f1->padNumber = 5;
        query.Returns(1);
        state->soloFighter = 1;
    }
    void Hit(GuestPtr<FighterRecord> f, float pending, float damage) {
        f->pendingDamage = pending;
        f->hitDamage = damage;
    }
    GuestPtr<game::input::RumbleParams> Record() {
        return GuestPtr<game::input::RumbleParams>(kDamageRumbleParamsAddress);
    }

    GuestPtr<game::flow::GameState> state = game::flow::GetGameState();
    FakeRoutine<int32_t(GuestAddress, int32_t)> query{&game::frontend::GetPadVibration};
    FakeRoutine<void(GuestAddress, float, float)> practice{&game::flow::RecordPracticeDamage};
};

TEST_F(DamageTest, PendingDamageMovesIntoTheLifeByPercent) {
    struct Case {
        float pending, damage;
        int32_t percent;
        float applied;
    };
    const Case cases[] = {
        {8.0f, 10.0f, 100, 8.0f},    // the pending amount is smaller
        {12.0f, 10.0f, 100, 10.0f},  // the hit's full damage is smaller
        {12.0f, 10.0f, 30, 3.0f},
        {0.0f, 10.0f, 100, 0.0f},  // nothing pending: nothing changes
    };
    for (const Case& c : cases) {
        f0->health = 100.0f;
        f0->damageApplied = 0.0f;
        f0->damageFraction = 0.0f;
        Hit(f0, c.pending, c.damage);
        ApplyPendingDamage(f0, c.percent, 0);
        EXPECT_FLOAT_EQ(f0->health, 100.0f - c.applied) << c.percent;
        EXPECT_FLOAT_EQ(f0->pendingDamage, c.pending - c.applied);
        EXPECT_FLOAT_EQ(f0->damageApplied, c.applied);
    }
}

TEST_F(DamageTest, PartialApplicationsAddTheirFractionsUpToOne) {
    Hit(f0, 100.0f, 10.0f);
    for (float expected : {0.4f, 0.8f, 1.0f, 1.0f}) {
        ApplyPendingDamage(f0, 40, 0);
        EXPECT_FLOAT_EQ(f0->damageFraction, expected);
    }
    EXPECT_FLOAT_EQ(f0->damageApplied, 16.0f);
}

TEST_F(DamageTest, LockAndFixedDamage) {
    Hit(f0, 8.0f, 8.0f);
    state->roundResult = 1;  // the damage lock
    ApplyPendingDamage(f0, 100, 1);
    EXPECT_EQ(f0->health, 100.0f);
    EXPECT_EQ(f0->pendingDamage, 8.0f);
    state->roundResult = 0;
    state->word24 = 9;  // every damage is the fixed amount
    ApplyPendingDamage(f0, 100, 0);
    EXPECT_EQ(f0->health, 97.0f);
    EXPECT_EQ(f0->pendingDamage, 5.0f);
}

TEST_F(DamageTest, PracticeModeFeedsTheRecordAndKeepsALifeFloor) {
    state->gameMode = 7;
    for (GuestPtr<FighterRecord> f : {f0, f1}) {
        f->health = 2.0f;
        f->word4098 = 7;
        f->matchRecordFactor = 1.5f;
        Hit(f, 8.0f, 8.0f);
        ApplyPendingDamage(f, 100, 0);
        EXPECT_EQ(f->health, 0.5f);
        EXPECT_EQ(f->word4098, 0);
    }
    // Fighter 1 is the one the game state names: only fighter 0 fed it.
    ASSERT_EQ(practice.callCount(), 1u);
    EXPECT_EQ(std::get<0>(practice.calls()[0]), game::flow::kPracticeModeStateAddress);
    EXPECT_EQ(std::get<1>(practice.calls()[0]), 8.0f);
    EXPECT_EQ(std::get<2>(practice.calls()[0]), 1.5f);
}

TEST_F(DamageTest, OptionScoreAndStatistics) {
    state->short0A = 1;
    GetPlayerSetupTable()->entries[0].mask = 0x00040002u;  // player 0 bit 1, player 1 bit 2
    Store32(kPlayerSetupTableAddress + 76, 2);             // player 0's mask: level 2
    Store32(kPlayerSetupTableAddress + 284 + 76, 1);       // player 1's mask misses its bits
    StoreFloat(0x82575D04 + 4 * 2, 2.75f);
    state->sceneState = 2;
    Hit(f0, 4.0f, 4.0f);
    ApplyPendingDamage(f0, 100, 0);
    EXPECT_EQ(FighterShared()->optionScore, 11);
    EXPECT_EQ(f0->statDamageA, 4.0f);
    EXPECT_EQ(f0->statDamageB, 4.0f);
    Hit(f1, 4.0f, 4.0f);
    ApplyPendingDamage(f1, 100, 0);
    EXPECT_EQ(FighterShared()->optionScore, 11);
    // A weighted amount past the 32-bit range saturates.
    StoreFloat(0x82575D04 + 4 * 2, 1e12f);
    FighterShared()->optionScore = 0;
    Hit(f0, 4.0f, 4.0f);
    ApplyPendingDamage(f0, 100, 0);
    EXPECT_EQ(FighterShared()->optionScore, 0x7FFFFFFF);
}

TEST_F(DamageTest, RumbleKinds) {
    struct Case {
        int32_t kind;
        float amount;
        std::vector<int32_t> pads;  // the pads asked, in order
        float strength;             // of the last record
    };
    const Case cases[] = {
        {0, 6.0f, {4}, 6.0f},       {2, 0.5f, {4}, 0.5f}, {1, 0.5f, {}, 0.0f},  // below the least damage
        {1, 12.0f, {5, 4}, 3.0f},                                               // 12 x 0.25; the opponent gets half
        {1, 100.0f, {5, 4}, 10.0f},                                             // capped at 40
        {3, 10.0f, {5, 4}, 2.0f},                                               // (10 - 2) x 0.25
        {3, 1.0f, {}, 0.0f},                                                    // nothing above 0.0
        {0, 0.0f, {}, 0.0f},
    };
    for (const Case& c : cases) {
        const size_t before = query.callCount();
        StoreFloat(kDamageRumbleParamsAddress + 4, 0.0f);
        RumbleForDamage(f0, c.kind, c.amount);
        std::vector<int32_t> pads;
        const auto calls = query.calls();
        for (size_t k = before; k < calls.size(); ++k) pads.push_back(std::get<1>(calls[k]));
        EXPECT_EQ(pads, c.pads) << c.kind << " " << c.amount;
        if (c.pads.empty()) continue;
        auto r = Record();
        EXPECT_EQ(r->leftAmplitude, 1.0f);
        EXPECT_FLOAT_EQ(r->leftDuration, c.strength * 10.0f + 1.0f);
        EXPECT_FLOAT_EQ(r->leftNoise, (1.0f - c.strength) * 100.0f + 2.0f);
        EXPECT_EQ(r->rightAmplitude, 1.0f);
        EXPECT_FLOAT_EQ(r->rightDuration, c.strength * 1000.0f + 1.0f);
        EXPECT_FLOAT_EQ(r->rightNoise, (1.0f - c.strength) * 10000.0f + 2.0f);
    }
}

TEST_F(DamageTest, RumbleGates) {
    // A fighter without a human pad never rumbles, but its opponent still does.
    f0->controlKind = 0;
    RumbleForDamage(f0, 1, 12.0f);
    ASSERT_EQ(query.callCount(), 1u);
    EXPECT_EQ(std::get<1>(query.calls()[0]), 5);
    EXPECT_FLOAT_EQ(Record()->leftDuration, 1.5f * 10.0f + 1.0f);
    f0->controlKind = 1;
    // The pad service says no: nothing is filled.
    query.Returns(0);
    StoreFloat(kDamageRumbleParamsAddress + 4, -1.0f);
    RumbleForDamage(f0, 0, 3.0f);
    EXPECT_EQ(query.callCount(), 2u);
    EXPECT_EQ(Record()->leftDuration, -1.0f);
    query.Returns(1);
    for (int16_t mode : {9, 10, 15}) {
        state->gameMode = mode;
        RumbleForDamage(f0, 1, 12.0f);
    }
    state->gameMode = 1;
    state->attractFlag = 1;
    RumbleForDamage(f0, 1, 12.0f);
    EXPECT_EQ(query.callCount(), 2u);
}

TEST_F(DamageTest, DamageWithTheRumbleFlagRumblesKindOne) {
    Hit(f0, 12.0f, 12.0f);
    ApplyPendingDamage(f0, 100, 1);
    ASSERT_EQ(query.callCount(), 2u);
    EXPECT_EQ(std::get<1>(query.calls()[1]), 4);
    EXPECT_FLOAT_EQ(Record()->leftDuration, 3.0f * 10.0f + 1.0f);
}

TEST_F(DamageTest, LifeUnits) {
    AddFighterHealth(f0, 3);
    EXPECT_EQ(f0->health, 106.0f);
    AddFighterHealth(f0, -5);
    EXPECT_EQ(f0->health, 96.0f);
    EXPECT_EQ(query.callCount(), 0u);
    // In the fixed-damage mode a loss is 480 units and rumbles by its size.
    state->word24 = 9;
    f0->health = 1000.0f;
    AddFighterHealth(f0, -12);
    EXPECT_EQ(f0->health, 40.0f);
    EXPECT_EQ(query.callCount(), 2u);
    AddFighterHealth(f0, 10);
    EXPECT_EQ(f0->health, 60.0f);
    // Practice mode: the record gets the units lost, the life its floor.
    state->word24 = 0;
    state->gameMode = 7;
    AddFighterHealth(f0, -100);
    EXPECT_EQ(f0->health, 0.5f);
    ASSERT_EQ(practice.callCount(), 1u);
    EXPECT_EQ(std::get<1>(practice.calls()[0]), 100.0f);
    EXPECT_EQ(std::get<2>(practice.calls()[0]), 1.0f);
}

}  // namespace

namespace {

// The health as an effect scale: the image's factor outside character 19's
// count; within it, character 19 alone measures its health less its offset in
// steps per count.
TEST_F(DamageTest, HealthAsEffectScale) {
    StoreFloat(0x82007034, 3.0f);  // character 19's step
    StoreFloat(0x820126A4, 0.5f);  // the health's scale factor
    struct Case {
        int16_t count, perCount, character;
        float health, offset, scale;
    };
    const Case cases[] = {
        {0, 4, 19, 9.0f, 1.5f, 4.5f},                           // no count: the factor, the offset unread
        {1, 4, 19, 9.0f, 1.5f, (9.0f - 1.5f) / (3.0f / 4.0f)},  // character 19 in the count
        {1, 2, 19, 6.0f, 0.0f, 6.0f / 1.5f},
        {1, 4, 7, 9.0f, 1.5f, 4.5f},  // another character: the factor
    };
    for (const Case& c : cases) {
        state->short100 = c.count;
        state->short104 = c.perCount;
        f0->characterId = c.character;
        f0->health = c.health;
        f0->character19Offset = c.offset;
        EXPECT_EQ(GetCharacter19EffectScale(f0.Address()), c.scale) << c.count << " " << c.character;
    }
}

}  // namespace

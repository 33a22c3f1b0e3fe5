// The contact decision of the pair step: result codes, part marks, the clash
// handshake and the chain rules.
#include <vector>

#include "../tasks/fight_task_fixture.h"
#include "game/fight/collision/contacts.h"
#include "game/fight/collision/option_reactions.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/ground/ground.h"
#include "game/fight/ground/ground_contact.h"
#include "game/fight/tasks/pair_step.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FightTaskTest;
using guest::testing::FakeRoutine;

namespace {

class ContactTest : public FightTaskTest {
protected:
    ContactTest() {
        StoreFloat(kHalfAddress, 0.5f);
        StoreFloat(0x82009F00, 0.25f);  // guard bearing limit
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            ReadyData(f);
            f->partBlock.contactCount = 24;
            f->slots[1].mark = -1;
            f->hitResultCode = 77;
            f->contactRecord = Record(0x1, 0x01, 1);
            f->action = GuestPtr<ActionRecord>(Record(0x1, 0x08, 2));
            f->byteVariables[27] = 1;  // the attack window is open
            f->byteVariables[33] = 1;
        }
        game::flow::GetGameState()->matchRunning = 1;
    }
    // A motion record: the 64-bit attack word, contact flags and level.
    GuestAddress Record(uint64_t attack, int16_t flags, int16_t level) {
        const GuestAddress r = Alloc(64);
        Store64(r, attack);
        Store16(r + 50, static_cast<uint16_t>(flags));
        Store16(r + 52, static_cast<uint16_t>(level));
        return r;
    }
    void Attack(GuestPtr<FighterRecord> f, uint64_t attack, int16_t flags) {
        f->contactRecord = Record(attack, flags, 1);
    }
    uint8_t Byte(GuestPtr<FighterRecord> f, int i) { return Load8(f.Address() + kContactBytesOffset + i); }
    std::vector<int> Bytes(GuestPtr<FighterRecord> f, int n) {
        std::vector<int> b;
        for (int i = 0; i < n; ++i) b.push_back(Byte(f, i));
        return b;
    }
    void Strike(GuestPtr<FighterRecord> f, int part, uint64_t bits) { f->partBlock.contactMasks[part] = bits; }
    int32_t Run(GuestPtr<FighterRecord> f) {
        ApplyFighterContacts(f);
        return f->hitResultCode;
    }
};

TEST_F(ContactTest, GatesLeaveEverythingAsItWas) {
    Store8(f0.Address() + kContactBytesOffset, 9);
    f0->holdFlag = 1;
    Run(f0);
    f0->holdFlag = 0;
    game::flow::GetGameState()->matchRunning = 0;
    Run(f0);
    game::flow::GetGameState()->matchRunning = 1;
    f0->loadState2 = 0;  // the data is not ready
    Run(f0);
    EXPECT_EQ(f0->hitResultCode, 77);
    EXPECT_EQ(Byte(f0, 0), 9);
}

TEST_F(ContactTest, AttackCodesByTheFighterState) {
    struct Case {
        const char* name;
        int16_t flags;
        uint8_t v1, v2, v3, v4, v18, v54;
        int16_t s12;
        int32_t result;
        std::vector<int> bytes;  // parts 0..3; parts 1 and 3 are struck
    };
    const Case cases[] = {
        {"standing, low flag", 0x01, 0, 0, 0, 0, 0, 0, 0, 4, {0, 1, 0, 1}},
        {"crouching, high flag", 0x02, 0, 1, 0, 0, 0, 0, 0, 4, {0, 1, 0, 1}},
        {"crouching, low flag", 0x01, 0, 1, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}},
        {"not held: clean hit", 0x08, 1, 0, 0, 0, 0, 0, 0, 1, {0, 2, 0, 0}},
        {"not held, crouching", 0x10, 1, 1, 0, 0, 0, 0, 0, 1, {0, 2, 0, 0}},
        {"guarding with 54", 0x08, 0, 0, 1, 0, 0, 1, 0, 1, {0, 2, 0, 0}},
        {"guarding, flag 4", 0x04, 0, 0, 1, 0, 0, 0, 0, 7, {0, 1, 0, 1}},
        {"guarding, nothing", 0x01, 0, 0, 1, 0, 0, 0, 0, 0, {0, 0, 0, 0}},
        {"down, flag 0x40", 0x40, 0, 0, 0, 1, 0, 0, 0, 6, {0, 1, 0, 1}},
        {"down, 18", 0x01, 0, 0, 0, 1, 1, 0, 0, 6, {0, 1, 0, 1}},
        {"down, 0x81", 0x81, 0, 0, 0, 1, 1, 0, 0, 0, {0, 0, 0, 0}},
        {"special reaction", 0x08, 0, 0, 0, 0, 0, 0, 2, 11, {0, 6, 0, 0}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 64; ++i) Strike(f0, i, 0);
        Strike(f0, 1, 0x1);
        Strike(f0, 3, 0x1);
        Attack(f0, 0x1, c.flags);
        uint8_t* v = f0->byteVariables;
        v[1] = c.v1;
        v[2] = c.v2;
        v[3] = c.v3;
        v[4] = c.v4;
        v[18] = c.v18;
        v[54] = c.v54;
        f0->shortVariables[12] = c.s12;
        EXPECT_EQ(Run(f0), c.result) << c.name;
        EXPECT_EQ(Bytes(f0, 4), c.bytes) << c.name;
    }
}

TEST_F(ContactTest, StrongCleanHitsAndTheOptionThatHoldsTheFighter) {
    f0->byteVariables[1] = 1;  // not held unless the option says so
    Attack(f0, 0x1, 0x08);
    Strike(f0, 0, 0x1);
    f1->attackValues[3] = 8;  // +5824 above 7
    EXPECT_EQ(Run(f0), 1);
    EXPECT_EQ(Byte(f0, 0), 3);
    // With the option passing the fighter is held: no clean hit, flag 1 hits.
    GetPlayerSetupTable()->entries[0].mask = 0x1;
    Store32(kPlayerSetupTableAddress + 216, 0x1);
    Attack(f0, 0x1, 0x09);
    EXPECT_EQ(Run(f0), 4);
    EXPECT_EQ(Byte(f0, 0), 1);
}

TEST_F(ContactTest, NoAttackNoContact) {
    Strike(f0, 1, ~uint64_t{0});
    struct Case {
        const char* name;
        void (*prepare)(GuestPtr<FighterRecord> f, GuestPtr<FighterRecord> o);
    };
    const Case cases[] = {
        {"no record", [](GuestPtr<FighterRecord> f, GuestPtr<FighterRecord>) { f->contactRecord = 0; }},
        {"zero attack", [](GuestPtr<FighterRecord> f, GuestPtr<FighterRecord>) { Store64(f->contactRecord, 0); }},
        {"window closed", [](GuestPtr<FighterRecord>, GuestPtr<FighterRecord> o) { o->byteVariables[33] = 0; }},
        {"not attacking", [](GuestPtr<FighterRecord>, GuestPtr<FighterRecord> o) { o->byteVariables[27] = 0; }},
        {"34", [](GuestPtr<FighterRecord>, GuestPtr<FighterRecord> o) { o->byteVariables[34] = 1; }},
        {"57", [](GuestPtr<FighterRecord>, GuestPtr<FighterRecord> o) { o->byteVariables[57] = 1; }},
    };
    for (const Case& c : cases) {
        Attack(f0, 0x1, 0x01);
        f1->byteVariables[27] = 1;
        f1->byteVariables[33] = 1;
        f1->byteVariables[34] = 0;
        f1->byteVariables[57] = 0;
        c.prepare(f0, f1);
        EXPECT_EQ(Run(f0), 0) << c.name;
        EXPECT_EQ(Byte(f0, 1), 0) << c.name;
    }
    // A busy motion slot 1 turns nothing into 15.
    f0->slots[1].mark = 3;
    EXPECT_EQ(Run(f0), 15);
}

TEST_F(ContactTest, OptionReactionDecidesTheResult) {
    // The cue option of game mode 14's countdown starts reaction 1.
    game::flow::GetGameState()->sceneState = 2;
    GetPlayerSetupTable()->entries[0].mask = 0x1;
    Store32(kPlayerSetupTableAddress + 204, 0x1);
    Store16(0x8257DAEC, 2);
    Store8(f0.Address() + kContactBytesOffset + 5, 4);
    Strike(f0, 1, 0x1);
    EXPECT_EQ(Run(f0), 15);
    EXPECT_EQ(Byte(f0, 5), 0);  // the marks are cleared all the same
    EXPECT_EQ(Byte(f0, 1), 0);
    EXPECT_EQ(f0->shortVariables[30], 1);
}

TEST_F(ContactTest, DeflectionTurnsAHitIntoCodeTwo) {
    StoreFloat(0x82000930, 1.0f);  // least distance
    StoreFloat(0x82003F2C, 3.0f);  // most distance
    StoreFloat(0x82007D7C, 0.1f);  // base
    StoreFloat(0x82005530, 0.2f);  // span
    StoreFloat(0x8201307C, 0.5f);  // slope
    f0->byteVariables[58] = 1;
    Strike(f0, 1, 0x1);
    struct Case {
        int16_t enable;
        float distance, bearing;
        int32_t result;
    };
    // limit = 0.1 + 0.2 x (1 - 0.5 x (clamped distance - 1))
    const Case cases[] = {
        {0, 0.0f, 0.29f, 4}, {0, 0.0f, 0.31f, 2},  {0, 2.0f, 0.19f, 4},
        {0, 2.0f, 0.21f, 2}, {0, 9.0f, -0.11f, 2}, {-1, 9.0f, 0.4f, 4},
    };
    for (const Case& c : cases) {
        Attack(f0, 0x1, 0x01);
        f1->attackValues[12] = c.enable;
        f0->fighterDistance = c.distance;
        f1->angle1668 = c.bearing;
        EXPECT_EQ(Run(f0), c.result) << c.distance << " " << c.bearing;
        EXPECT_EQ(Byte(f0, 1), c.result == 4 ? 1 : 0);
    }
}

TEST_F(ContactTest, WallBitsRecordTheHitWithoutAPart) {
    f1->word16AC = 42;
    f0->partBlock.contactCount = 0;
    Attack(f0, 0x1 | 0x02000000, 0x01);
    Strike(f0, 0, uint64_t{0x02000000} << 8);
    f0->stateCode = 5;
    EXPECT_EQ(Run(f0), 4);
    EXPECT_EQ(f0->wallHitId, 42);
    EXPECT_EQ(f0->stateCode, 0);
    // A part struck through the mask takes the hit back from the wall bits.
    f0->partBlock.contactCount = 4;
    Strike(f0, 2, 0x1);
    EXPECT_EQ(Run(f0), 4);
    EXPECT_EQ(f0->wallHitId, -1);
    EXPECT_EQ(Byte(f0, 2), 1);
    // Count 0 and no wall bits: nothing but the rules.
    f0->partBlock.contactCount = 0;
    Attack(f0, 0x1, 0x01);
    EXPECT_EQ(Run(f0), 0);
}

TEST_F(ContactTest, BodyTouchMarksAndPressure) {
    for (int i = 19; i < 24; ++i) Strike(f0, i, 0x100000);
    Attack(f0, 0x2, 0x01);  // a code-4 attack that strikes no hit part
    EXPECT_EQ(Run(f0), 0);
    // Part 19 is never marked; only the first body part gets 5.
    EXPECT_EQ(Bytes(f0, 24),
              (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}));
}

TEST_F(ContactTest, ChainRules) {
    struct Case {
        const char* name;
        bool pressure, chainBit, hit;
        int16_t s9;
        int32_t result;
        int mark20;
    };
    const Case cases[] = {
        {"plain hit", false, false, true, 0, 4, 0},
        {"hit in state 15", false, false, true, 15, 9, 0},
        {"pressure and a hit", true, false, true, 0, 9, 4},
        {"pressure, chain, no hit", true, true, false, 0, 8, 4},
        {"pressure, no chain, no hit", true, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 64; ++i) Strike(f0, i, 0);
        Store8(f0.Address() + kContactBytesOffset + 20, 0);
        f0->stateCode = 0;
        f0->attackValues[4] = c.pressure ? 2 : 0;  // +5826
        f1->attackValues[5] = 3;                   // +5828
        f1->angle1668 = 0.1f;
        f0->shortVariables[9] = c.s9;
        if (c.chainBit) Strike(f0, 19, 0x80000);
        if (c.hit) Strike(f0, 1, 0x1);
        Attack(f0, 0x1, 0x01);
        EXPECT_EQ(Run(f0), c.result) << c.name;
        EXPECT_EQ(Byte(f0, 20), c.mark20) << c.name;
        EXPECT_EQ(f0->stateCode, c.result == 9 ? 4 : 0) << c.name;
    }
}

TEST_F(ContactTest, ClashAcrossBothFightersSteps) {
    for (GuestPtr<FighterRecord> f : {f0, f1}) {
        Strike(f, 19, 0x80000);
        f->attackValues[8] = 1;  // +5834
        f->contactRecord = Record(0x1, 0x08, 2);
    }
    EXPECT_EQ(Run(f0), 10);
    EXPECT_EQ(f0->clashMark, 16);
    EXPECT_EQ(Byte(f0, 2), 2);
    EXPECT_EQ(Byte(f0, 4), 5);
    EXPECT_EQ(Run(f1), 10);
    EXPECT_EQ(f0->clashMark, 0);  // consumed by fighter 1
    EXPECT_EQ(Byte(f1, 2), 2);
    // Fighter 1 never starts one; different levels never clash.
    EXPECT_EQ(Run(f1), 0);
    EXPECT_EQ(f1->clashMark, 0);
    f0->contactRecord = Record(0x1, 0x08, 4);
    EXPECT_NE(Run(f0), 10);
}

TEST_F(ContactTest, APartCountBeyondTheRecordTouchesOnlyItsBytes) {
    // The reaction table word and every byte after the 60 contact bytes stay.
    const GuestAddress after = f0.Address() + kContactBytesOffset + 60;
    const uint32_t word = Load32(after);
    Store32(after, 0xA5A5A5A5u);
    for (int i = 0; i < 60; ++i) Store8(f0.Address() + kContactBytesOffset + i, 0xEE);
    f0->partBlock.contactCount = 65536;
    for (int i = 0; i < 64; ++i) Strike(f0, i, 0x100001);
    Attack(f0, 0x1, 0x01);
    EXPECT_EQ(Run(f0), 4);
    EXPECT_EQ(Load32(after), 0xA5A5A5A5u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(Byte(f0, i), i < 19 ? 1 : 0) << i;
    Store32(after, word);
}

}  // namespace

// ---- option reactions ------------------------------------------------------------------------

namespace {

class OptionReactionTest : public ContactTest {
protected:
    OptionReactionTest() {
        game::flow::GetGameState()->sceneState = 2;
        StoreFloat(0x8200A3CC, 5.0f);  // amount of reaction 2
        StoreFloat(0x82000950, 0.1f);  // gauge drain
        for (GuestPtr<FighterRecord> f : {f0, f1}) f->health = 50.0f;
    }
    void Option(uint32_t halves, uint32_t offset, uint32_t entry0, uint32_t entry1) {
        GetPlayerSetupTable()->entries[0].mask = halves;
        Store32(kPlayerSetupTableAddress + offset, entry0);
        Store32(kPlayerSetupTableAddress + 284 + offset, entry1);
    }
};

TEST_F(OptionReactionTest, TheCountdownCueStartsReactionOne) {
    Option(0x00020000, 204, 0x1, 0x2);  // player 1's half meets entry 1's mask
    Store16(0x8257DAEC, 2);
    struct Case {
        const char* name;
        int32_t scene, lifeState;
        int16_t frames;
        uint8_t v1, v2, v3;
        int32_t result;
    };
    const Case cases[] = {
        {"due", 2, 0, 0, 0, 0, 0, 15},
        {"frames since the cue", 2, 0, 1, 0, 0, 0, 0},
        {"guarding", 2, 0, 0, 0, 0, 1, 0},
        {"crouching and 1", 2, 0, 0, 1, 1, 0, 0},
        {"crouching only", 2, 0, 0, 0, 1, 0, 15},
        {"another scene", 3, 0, 0, 0, 0, 0, 0},
        {"a fighter is out", 2, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        game::flow::GetGameState()->sceneState = c.scene;
        f1->knockOutState = c.lifeState;
        Store16(0x8257DAEE, static_cast<uint16_t>(c.frames));
        f0->byteVariables[1] = c.v1;
        f0->byteVariables[2] = c.v2;
        f0->byteVariables[3] = c.v3;
        f0->shortVariables[30] = 0;
        f0->slots[1].mark = -1;
        EXPECT_EQ(RunOptionReactions(f0), c.result) << c.name;
        EXPECT_EQ(f0->shortVariables[30], c.result == 15 ? 1 : 0) << c.name;
        EXPECT_EQ(f0->slots[1].mark, c.result == 15 ? 8192 : -1) << c.name;
    }
    EXPECT_EQ(f0->health, 50.0f);  // reaction 1 hurts nobody
}

TEST_F(OptionReactionTest, ReactionTwoHurtsAGuardingFighter) {
    Option(0x1, 104, 0x1, 0);
    f0->byteVariables[3] = 1;
    EXPECT_EQ(RunOptionReactions(f0), 0);  // the result is not changed
    EXPECT_EQ(f0->shortVariables[30], 2);
    EXPECT_EQ(f0->health, 45.0f);
    f0->health = 0.0f;  // no life left: no reaction
    f0->shortVariables[30] = 0;
    RunOptionReactions(f0);
    EXPECT_EQ(f0->shortVariables[30], 0);
}

TEST_F(OptionReactionTest, TheGaugeDrainsWhileTheFighterIsBusy) {
    Option(0x1, 40, 0x1, 0);
    f0->shortVariables[10] = 3;  // not idle
    f0->optionReactionGauge = 0.35f;
    for (float expected : {0.25f, 0.15f, 0.05f, 0.0f, 0.0f}) {
        EXPECT_EQ(RunOptionReactions(f0), 0);
        EXPECT_NEAR(f0->optionReactionGauge, expected, 1e-6f);
    }
    // Without the option the gauge keeps its value.
    Option(0x1, 40, 0x2, 0);
    f0->optionReactionGauge = 0.5f;
    RunOptionReactions(f0);
    EXPECT_EQ(f0->optionReactionGauge, 0.5f);
}

// An idle fighter standing on ground of state 10 fills the gauge by its step;
// reaching 1.0 starts reaction 3 with the option's value as the hit and
// empties the gauge.
TEST_F(OptionReactionTest, TheGaugeFillsWhileTheFighterIsIdleAndStartsReactionThree) {
    StoreFloat(0x82000938, 0.25f);  // gauge fill
    Option(0x1, 40, 0x1, 0);
    GetPlayerSetupTable()->optionValues[0][1] = 6.0f;  // the option word 1 is its level
    GroundContacts()->rootSurfaceKind[0] = 10;
    Stage()->groundActiveFlag = 1;
    for (float expected : {0.25f, 0.5f, 0.75f}) {
        EXPECT_EQ(RunOptionReactions(f0), 0);
        EXPECT_EQ(f0->optionReactionGauge, expected);
        EXPECT_EQ(f0->shortVariables[30], 0);
    }
    EXPECT_EQ(RunOptionReactions(f0), 15);  // 1.0: full
    EXPECT_EQ(f0->optionReactionGauge, 0.0f);
    EXPECT_EQ(f0->shortVariables[30], 3);
    EXPECT_EQ(f0->slots[1].mark, 8192);
    EXPECT_EQ(f0->health, 44.0f);
    EXPECT_EQ(f1->health, 50.0f);
}

TEST_F(OptionReactionTest, TheGaugeFillsOnlyWhileTheFighterIsIdle) {
    StoreFloat(0x82000938, 0.25f);  // gauge fill
    Option(0x1, 40, 0x1, 0);
    Stage()->groundActiveFlag = 1;
    struct Case {
        const char* name;
        int16_t s10;
        uint8_t v3, v4, v14, v15, v28, v32, o28;
        int32_t ground;
        float gauge;  // from 0.5
    };
    const Case cases[] = {
        {"idle", 0, 0, 0, 0, 0, 0, 0, 0, 10, 0.75f},
        {"idle, 14 and 15", 0, 0, 0, 1, 1, 0, 0, 0, 10, 0.75f},
        {"short 10", 1, 0, 0, 0, 0, 0, 0, 0, 10, 0.4f},
        {"guarding", 0, 1, 0, 0, 0, 0, 0, 0, 10, 0.4f},
        {"down", 0, 0, 1, 0, 0, 0, 0, 0, 10, 0.4f},
        {"14 without 15", 0, 0, 0, 1, 0, 0, 0, 0, 10, 0.4f},
        {"holding", 0, 0, 0, 0, 0, 1, 0, 0, 10, 0.4f},
        {"32", 0, 0, 0, 0, 0, 0, 1, 0, 10, 0.4f},
        {"the opponent holds", 0, 0, 0, 0, 0, 0, 0, 1, 10, 0.4f},
        {"other ground", 0, 0, 0, 0, 0, 0, 0, 0, 9, 0.4f},
    };
    for (const Case& c : cases) {
        f0->shortVariables[10] = c.s10;
        uint8_t* v = f0->byteVariables;
        v[3] = c.v3, v[4] = c.v4, v[14] = c.v14, v[15] = c.v15, v[28] = c.v28, v[32] = c.v32;
        f1->byteVariables[28] = c.o28;
        GroundContacts()->rootSurfaceKind[0] = c.ground;
        f0->optionReactionGauge = 0.5f;
        EXPECT_EQ(RunOptionReactions(f0), 0) << c.name;
        EXPECT_NEAR(f0->optionReactionGauge, c.gauge, 1e-6f) << c.name;
    }
}

}  // namespace

#include "../records/fighter_fixture.h"
#include "game/fight/records/character_info.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/task.h"
#include "game/frontend/pages/character_tables.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/achievements.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_manager.h"
#include "support/fake_routine.h"
#include "support/variant_table.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;
using game::framework::TaskNode;
using guest::testing::FakeRoutine;

namespace {

GuestPtr<game::flow::GameState> State() { return game::flow::GetGameState(); }

class CharacterInfoTest : public FighterTest {
protected:
    GuestPtr<CharacterInfoRecord> Record(int id) {
        return GuestPtr<CharacterInfoRecord>(kCharacterInfoTableAddress + sizeof(CharacterInfoRecord) * id);
    }
};

TEST_F(CharacterInfoTest, RecordsExistOnlyForIdsOneToThirtyTwoWithAPresenceWord) {
    for (int id : {0, 1, 5, 32, 33}) Record(id)->present = 1;
    struct Case {
        int id;
        bool found;
    };
    const Case cases[] = {{-1, false}, {0, false}, {1, true}, {2, false}, {5, true}, {32, true}, {33, false}};
    for (const Case& c : cases)
        EXPECT_EQ(GetCharacterInfoRecord(c.id).Address(), c.found ? Record(c.id).Address() : 0u) << c.id;
}

TEST_F(CharacterInfoTest, ModeValuesBySetAndGameMode) {
    GuestPtr<CharacterInfoRecord> r = Record(7);
    r->present = 1;
    for (int i = 0; i < 4; ++i) {
        r->modeSetA[i] = static_cast<int16_t>(10 + i);
        r->modeSetB[i] = static_cast<int16_t>(20 + i);
    }
    r->modeValue9 = -9;
    struct Case {
        int id, index, gameMode, setB, expect;
    };
    const Case cases[] = {
        {7, 1, 0, 0, 11},  {7, 7, 0, 0, 13}, {7, 2, 0, 1, 22}, {7, 9, 0, 1, 23}, {7, 0, 9, 0, -9},
        {7, 0, 15, 1, -9}, {0, 1, 0, 0, 0},  {33, 1, 0, 0, 0}, {8, 1, 0, 0, 0},  // no record: 0
    };
    for (const Case& c : cases) {
        State()->gameMode = static_cast<int16_t>(c.gameMode);
        State()->modeSetB = c.setB;
        EXPECT_EQ(GetCharacterModeValue(c.id, c.index), c.expect) << c.id << " " << c.index << " " << c.gameMode;
    }
}

TEST_F(CharacterInfoTest, SoundFileAndPartNumbers) {
    Store16(kCharacterBaseNumberTableAddress + 2 * 1, 100);
    Store16(kCharacterBaseNumberTableAddress + 2 * 6, 600);
    Store8(kCharacterAltVoiceTableAddress + 6, 1);
    State()->word15C = 1;
    EXPECT_EQ(GetCharacterSoundBase(6, 2), 606);
    EXPECT_EQ(GetCharacterSoundBase(6, 33), 633);
    EXPECT_EQ(GetCharacterSoundBase(1, 2), 102);
    State()->word15C = 0;
    EXPECT_EQ(GetCharacterSoundBase(6, 2), 602);
    EXPECT_EQ(GetCharacterFileNumber(6), 628);
    EXPECT_EQ(GetCharacterFileNumber(0), 128);
    State()->gameMode = 9;
    EXPECT_EQ(GetCharacterFileNumber(6), 629);
    game::flow::GetModeControl()->currentMode = 10;
    EXPECT_EQ(GetCharacterFileNumber(6), 1);
    EXPECT_EQ(ToSoundBankNumber(5), 12);
    const int parts[34] = {-1, 2, -1, -1, 0, 0, -1, -1, -1, -1, -1, 8, -1, 2,  -1, -1, -1,
                           4,  6, -1, 2,  2, 0, 2,  -1, 0,  -1, -1, 0, -1, -1, -1, 6,  -1};
    for (int id = 0; id < 34; ++id) EXPECT_EQ(GetCharacterPartIndex(id), parts[id]) << id;
}

TEST_F(CharacterInfoTest, AppearanceIsFilledOnlyWhileItsFlagIsSet) {
    // The front end's variant table fills the block: character 4 has slot 2,
    // character 1 slot 0; each record's id word names it.
    guest::testing::VariantTableFixture variants([this](uint32_t size) { return Alloc(size, 16); });
    variants.SetSlot(4, 2);
    variants.SetSlot(1, 0);
    game::flow::GetModeControl()->short60 = 0;
    f0->appearanceSelector = 3;
    f0->characterId = 19;
    f0->appearanceFlags = 0x1FF;
    f0->appearance39C = 5.0f;
    GuestAddress block = f0.Address() + 876;
    EXPECT_EQ(UpdateFighterStateFlags(f0, 4, 2), block);
    EXPECT_EQ(Load32(block + 4), 0x1FFu) << "not filled while the flag is clear";
    game::flow::GetModeControl()->short60 = 1;
    State()->modeSetB = 1;
    // Character 19's flags lose bits 0x180 after each fill; the ids have none of them.
    UpdateFighterStateFlags(f0, 4, 2);
    EXPECT_EQ(Load32(block + 4), 0x7000u + 2 * 12 + 2);  // variant 2
    UpdateFighterStateFlags(f0, 4, 1);
    EXPECT_EQ(Load32(block + 4), 0x7000u + 2 * 12 + 1);  // variant 1 by side bit 1 of selector 3
    State()->modeSetB = 0;
    UpdateFighterStateFlags(f0, 4, 3);
    EXPECT_EQ(Load32(block + 4), 0x7000u + 1);  // character 1, variant 1
    EXPECT_EQ(f0->appearanceFlags, 0x7001u);
    EXPECT_EQ(f0->appearance39C, 0.0f);
}

TEST_F(CharacterInfoTest, ColourEntryComesFromTheSharedFightData) {
    GuestAddress shared = Alloc(64);
    GuestAddress colours = Alloc(64);
    Store32(shared + 4 + 4 * 9, colours - shared);
    Store32(colours + 4 + 4 * 2, 0x30);
    FighterShared()->sharedFightData = shared;
    f0->colourB = 2;
    SetFighterColourEntry(f0);
    EXPECT_EQ(Load32(f0.Address() + 15036), colours + 0x30);
}

// ---- readiness ---------------------------------------------------------------------------

class ReadinessTest : public FighterTest {};

TEST_F(ReadinessTest, RuleCombinesLoadStatesSceneAndMode) {
    GuestAddress display = Alloc(sizeof(TaskNode));
    struct Case {
        int kind, l1, l2, l3, phase, scene, mode, id, frames;
        bool hasDisplay;
        int modeWord, expect;
    };
    const Case cases[] = {
        {1, 5, 5, 5, 0, 0, 0, 1, 0, false, 0, 1},  {1, 5, 1, 5, 0, 0, 0, 1, 0, false, 0, 0},
        {0, 5, 1, 5, 0, 0, 10, 1, 0, false, 0, 1}, {0, 5, 1, 5, 0, 4, 0, 1, 0, false, 0, 1},
        {0, 5, 5, 1, 2, 0, 0, 1, 0, false, 0, 0},  {1, 5, 1, 1, 2, 0, 0, 1, 0, false, 0, 1},
        {1, 1, 5, 5, 2, 0, 0, 1, 0, false, 0, 0},  {1, 5, 5, 5, 2, 0, 0, 3, 3, true, 0, 0},
        {1, 5, 5, 5, 2, 0, 0, 3, 4, true, 0, 1},   {1, 5, 1, 5, 2, 0, 0, 15, 4, true, 0, 0},
        {1, 5, 1, 5, 2, 0, 0, 15, 0, true, 1, 1},  {1, 5, 5, 5, 0, 18, 0, 19, 0, false, 0, 1},
        {1, 5, 5, 5, 2, 0, 0, 3, 0, false, 0, 0},  // no display task: not 4 frames yet
    };
    for (const Case& c : cases) {
        f0->loadState1 = c.l1;
        f0->loadState2 = c.l2;
        f0->loadState3 = c.l3;
        State()->matchPhase = static_cast<int16_t>(c.phase);
        State()->sceneState = c.scene;
        game::flow::GetModeControl()->currentMode = c.mode;
        f0->characterId = static_cast<int16_t>(c.id);
        GuestPtr<TaskNode>(display)->word44 = static_cast<uint32_t>(c.frames);
        f0->mainDisplayTask = GuestPtr<TaskNode>(c.hasDisplay ? display : 0u);
        Store32(kModeWord2DBD0Address, static_cast<uint32_t>(c.modeWord));
        EXPECT_EQ(EvaluateFighterRule(f0, c.kind), c.expect)
            << c.kind << " " << c.l1 << c.l2 << c.l3 << " id " << c.id << " frames " << c.frames;
    }
}

TEST_F(ReadinessTest, DisplayTaskDecidesVisibilityAndRunMask) {
    GuestAddress owner = Alloc(sizeof(TaskNode));
    GuestAddress node = Alloc(sizeof(TaskNode));
    Store32(owner + 84, f1.Address());
    Store32(node + 336, owner);
    game::framework::Scheduler()->current = GuestPtr<TaskNode>(node);
    f1->loadState1 = f1->loadState2 = f1->loadState3 = 5;
    f1->mainDisplayTask = GuestPtr<TaskNode>(node);
    f1->displayEnableMain = 1;
    f1->playerNumber = 1;
    f1->active = 1;
    struct Case {
        int mode;
        uint8_t hidden;
        int runMask, visible, shared;
    };
    const Case cases[] = {{10, 0, 2, 1, 0}, {7, 0, 255, 1, 1}, {8, 1, 255, 0, 1}, {3, 0, 0, 1, 0}};
    for (const Case& c : cases) {
        game::flow::GetModeControl()->currentMode = c.mode;
        f1->byteVariables[43] = c.hidden;
        GuestPtr<TaskNode>(node)->runMask = 0;
        UpdateFighterDisplayTask(GuestPtr<TaskNode>(node));
        EXPECT_EQ(GuestPtr<TaskNode>(node)->runMask, c.runMask) << c.mode;
        EXPECT_EQ(Load8(node + 103), c.visible) << c.mode;
        EXPECT_EQ(f1->sharedViewFlag, static_cast<uint32_t>(c.shared)) << c.mode;
        EXPECT_EQ(Load8(node + 112), c.shared) << c.mode;
    }
    EXPECT_EQ(GuestPtr<TaskNode>(node)->word44, 4u);
    f1->loadState1 = 1;
    UpdateFighterDisplayTask(GuestPtr<TaskNode>(node));
    EXPECT_EQ(Load8(node + 103), 0);
    EXPECT_EQ(f1->sharedViewFlag, 0u);
}

TEST_F(ReadinessTest, UpdateTaskStartPublishesTheRecord) {
    GuestAddress node = Alloc(sizeof(TaskNode));
    Store32(node + 80, 1);
    game::framework::Scheduler()->current = GuestPtr<TaskNode>(node);
    BeginFighterTask(GuestPtr<TaskNode>(node));
    EXPECT_EQ(State()->sideWords[1], f1.Address());
    EXPECT_EQ(f1->active, 1u);
    f0->active = 0;
    Store32(node + 80, 0);
    game::flow::GetModeControl()->currentMode = 10;
    BeginFighterTask(GuestPtr<TaskNode>(node));
    EXPECT_EQ(State()->sideWords[0], f0.Address());
    EXPECT_EQ(f0->active, 0u);
}

TEST_F(ReadinessTest, SoundRequestReadinessAndClearing) {
    // The sound manager reports every request handle as ready.
    struct Case {
        int32_t handle;
        int expect;
    };
    const Case cases[] = {{-1, 1}, {-2, 1}, {0, 0}, {77, 1}};
    for (const Case& c : cases) {
        f1->soundHandle = c.handle;
        EXPECT_EQ(IsFighterSoundReady(f1), c.expect) << c.handle;
    }
    FighterShared()->soundWords[1] = 9;
    FighterShared()->soundWords[0] = 9;
    ClearFighterSoundRequest(f1);
    EXPECT_EQ(f1->soundHandle, 0);
    EXPECT_EQ(FighterShared()->soundWords[1], 0u);
    EXPECT_EQ(FighterShared()->soundWords[0], 9u);
}

TEST_F(ReadinessTest, EndTaskIfSetEndsOnlyARealTask) {
    GuestAddress node = Alloc(sizeof(TaskNode));
    EndTaskIfSet(0, GuestPtr<TaskNode>(0u));
    EndTaskIfSet(0, GuestPtr<TaskNode>(node));
    EXPECT_EQ(GuestPtr<TaskNode>(node)->command, 1);
}

TEST_F(ReadinessTest, PairTaskGuard) {
    BeginPairTask(nullptr);
    EXPECT_EQ(State()->matchRunning, 1);
    ClearGameStateShort10();
    EXPECT_EQ(State()->matchRunning, 0);
    State()->controllingPlayer = f0.Address();
    f0->characterId = 24;
    BeginSingleFighterTask(nullptr);
    EXPECT_EQ(State()->matchRunning, 0);
    f0->characterId = 2;
    BeginSingleFighterTask(nullptr);
    EXPECT_EQ(State()->matchRunning, 1);
}

TEST_F(ReadinessTest, ClearSlotTableWordSetsTheEntryOfTheFightersIndexByte) {
    struct Case {
        int8_t index;
        uint32_t first, second;  // the two words after the call
    };
    const Case cases[] = {{0, 0xFFFFFFFFu, 0x22222222u}, {1, 0x11111111u, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.index});
        Store32(kFighterSlotTableAddress, 0x11111111u);
        Store32(kFighterSlotTableAddress + 4, 0x22222222u);
        // The record's index byte chooses the entry, not which record it is.
        f1->fighterIndex = c.index;
        ClearSlotTableWord(f1.Address());
        EXPECT_EQ(Load32(kFighterSlotTableAddress), c.first);
        EXPECT_EQ(Load32(kFighterSlotTableAddress + 4), c.second);
    }
    // Reached by address too.
    Store32(kFighterSlotTableAddress, 5);
    f0->fighterIndex = 0;
    CallGuest<void>(GUEST_ADDRESS_OF(ClearSlotTableWord), f0.Address());
    EXPECT_EQ(Load32(kFighterSlotTableAddress), 0xFFFFFFFFu);
}

TEST_F(ReadinessTest, ClearSlotTableWordWritesNothingForAnIndexOutsideTheTable) {
    for (int8_t index : {int8_t{2}, int8_t{-1}, int8_t{127}}) {
        SCOPED_TRACE(int{index});
        Store32(kFighterSlotTableAddress - 4, 0x33333333u);
        Store32(kFighterSlotTableAddress, 0x11111111u);
        Store32(kFighterSlotTableAddress + 4, 0x22222222u);
        Store32(kFighterSlotTableAddress + 8, 0x44444444u);
        f0->fighterIndex = index;
        ClearSlotTableWord(f0.Address());
        EXPECT_EQ(Load32(kFighterSlotTableAddress - 4), 0x33333333u);
        EXPECT_EQ(Load32(kFighterSlotTableAddress), 0x11111111u);
        EXPECT_EQ(Load32(kFighterSlotTableAddress + 4), 0x22222222u);
        EXPECT_EQ(Load32(kFighterSlotTableAddress + 8), 0x44444444u);
        EXPECT_EQ(Load32(kFighterSlotTableAddress + 4 * 127), 0u);
    }
}

TEST_F(ReadinessTest, StateCodeTakesTheFirstRuleThatApplies) {
    struct Case {
        int32_t own6216, opp5576;
        int16_t s10, s19;
        uint8_t b14, b27, b34, b35, b57, b5;
        uint32_t ownFlags, oppFlags;
        int expect;
    };
    const Case cases[] = {
        {3, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, {1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9},
        {1, 1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, {1, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
        {1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 6}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 5},
        {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 5}, {1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 4, 2, 1},
        {1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5}, {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1},
        {1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 3}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        f0->word1848 = c.own6216;
        f1->word15C8 = c.opp5576;
        f0->shortVariables[10] = c.s10;
        f0->shortVariables[19] = c.s19;
        f0->byteVariables[14] = c.b14;
        f0->byteVariables[27] = c.b27;
        f0->byteVariables[34] = c.b34;
        f0->byteVariables[35] = c.b35;
        f0->byteVariables[57] = c.b57;
        f0->byteVariables[5] = c.b5;
        f0->params->flags = c.ownFlags;
        f1->params->flags = c.oppFlags;
        EXPECT_EQ(ComputeFighterStateCode(f0), c.expect) << &c - cases;
    }
}

TEST_F(ReadinessTest, AchievementConditionDestructorsSetTheirVtableThenTheBase) {
    // Each destructor ends with the root class's step, which leaves the root
    // class table in the object.
    struct Case {
        GuestAddress (*destroy)(GuestAddress, uint32_t);
        uint32_t vtable;
    };
    const Case cases[] = {{DestroyAchievementCondition3, 0x82012F68},  {DestroyAchievementCondition4, 0x82012F70},
                          {DestroyAchievementCondition6, 0x82012F78},  {DestroyAchievementCondition11, 0x82012F80},
                          {DestroyAchievementCondition13, 0x82012F88}, {DestroyAchievementCondition15, 0x82012F90}};
    GuestAddress object = Alloc(8);
    for (const Case& c : cases) {
        Store32(object, c.vtable);
        EXPECT_EQ(c.destroy(object, 0), object);
        EXPECT_EQ(Load32(object), 0x8200404Cu);
    }
    FakeRoutine<void(GuestAddress)> freeHook(0x82100000);
    Store32(game::platform::kFreeHook, 0x82100000);
    EXPECT_EQ(CallGuest<GuestAddress>(0x821C2818, object, 1u), object);
    ASSERT_EQ(freeHook.callCount(), 1u);
    EXPECT_EQ(std::get<0>(freeHook.calls()[0]), object);
}

}  // namespace

namespace {

class DataNameTest : public game::fight::testing::FighterTest {};

TEST_F(DataNameTest, NamesAreFormattedIntoTheFightersSixteenBytes) {
    const char format[] = "CHR%02d_%03d.PAC";
    std::memcpy(HostPtr(::game::image::kDataNameFormat), format, sizeof format);
    GuestAddress name = FormatSlotName(1, 7, 41);
    EXPECT_EQ(name, kFighterSharedStateAddress + 16);
    EXPECT_STREQ(reinterpret_cast<const char*>(HostPtr(name)), "CHR07_042.PAC");
    // A name longer than the buffer is cut and terminated inside it.
    Store8(kFighterSharedStateAddress + 32, 0x5A);
    FormatSlotName(1, 123456, 99999);
    EXPECT_EQ(Load8(kFighterSharedStateAddress + 31), 0);
    EXPECT_EQ(Load8(kFighterSharedStateAddress + 32), 0x5A);

    GuestAddress resident = Alloc(32);
    std::memcpy(HostPtr(resident + 4), "CHR07_042.PAC", 14);
    EXPECT_EQ(FormatAndScanSlotName(resident, 0, 7, 41), 1);
    EXPECT_EQ(FormatAndScanSlotName(resident, 0, 7, 40), 0);
    std::memcpy(HostPtr(resident + 4), "CHR07_042.PACK", 15);
    EXPECT_EQ(FormatAndScanSlotName(resident, 0, 7, 41), 0);
}

}  // namespace

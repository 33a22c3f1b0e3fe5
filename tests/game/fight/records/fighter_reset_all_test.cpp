// The full fighter reset and its entry points.
#include "../tasks/fight_task_fixture.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_face.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/framework/offset_table.h"
#include "game/frontend/menus/screens.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/voice_slots.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using game::fight::testing::FightTaskTest;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kPartScaleAddress = 0x82008914;
constexpr GuestAddress kStrengthOptionScaleAddress = 0x82000928;
constexpr GuestAddress kModeObjectSetAddress = 0x8257E158;

class ResetAllTest : public FightTaskTest {
protected:
    ResetAllTest() {
        GuestAddress motions = OffsetBlock({64});
        Store32(kLayerMotionBlockWordAddress, motions);
        StoreFloat(kPartScaleAddress, 0.6f);
        StoreFloat(kStrengthOptionScaleAddress, 3.0f);
        Store16(kModeObjectSetAddress, 0xFFFF);
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->link7C = GuestPtr<FighterLinkRecord>(Alloc(sizeof(CharacterInfoRecord)));
            f->boneMatrices = BoneMatrixBuffer(f, 0);
            InitFighterAux(FighterAux(f), f);
        }
        // kBlendUpperBoundAddress (the strength numerator) is 2.0 in the fixture.
    }
    static GuestPtr<CharacterInfoRecord> Info(GuestPtr<FighterRecord> f) {
        return GuestPtr<CharacterInfoRecord>(f->link7C.Address());
    }
    // Garbage in the fields the reset writes.
    void Dirty(GuestPtr<FighterRecord> f) {
        for (uint32_t offset : {10612u, 5700u, 5716u, 10548u, 10644u, 10676u, 15288u, 15320u, 10324u})
            for (uint32_t k = 0; k < 4; ++k) StoreFloat(f.Address() + offset + 4 * k, 9.0f);
        f->fighterDistance = 9.0f;
        f->impactAmount = 9.0f;
        f->actionEndRequest = 9;
        f->word2734 = 9;
        f->holdRequest = 9;
        f->blendAmount = 9.0f;
        f->patternCounters[3] = 9;
        f->historyNewest = 9;
        f->history[100].buttonsA = 9;
        f->byteVariables[31] = 0;
        f->shortVariables[0] = 0;
        f->shortVariables[11] = 9;
        f->footPlanting = 0;
        f->partBlock.pushWeight = 9.0f;
        StoreFloat(f.Address() + 10568, 9.0f);
        StoreFloat(f.Address() + 10912, 9.0f);
        Store32(f.Address() + 5812, 9);
        Store16(f.Address() + 15258, 9);
    }

    GuestPtr<flow::GameState> game = flow::GetGameState();
    FakeRoutine<decltype(frontend::ClearPadWatchSlots)> panel_{&frontend::ClearPadWatchSlots};
};

TEST_F(ResetAllTest, EveryRowTakesItsStartValue) {
    // The fighter's voice slot has a cue waiting: the reset clears it.
    sound::VoiceSlotOf(0)->active = 1;
    sound::VoiceSlotOf(0)->entries[2].frames = 6;
    sound::VoiceSlotOf(1)->active = 1;
    sound::VoiceSlotOf(1)->entries[2].frames = 6;
    Dirty(f0);
    f0->effectiveAttackLevel = 0x7777;
    f0->aux.faceState = 5;
    ObjectControl()->currentAnchor = 0x20000000;
    ResetFighterAll(f0.Address());
    for (uint32_t offset : {10612u, 5700u, 5716u, 10548u, 10644u, 10676u, 15288u, 15320u}) {
        EXPECT_FLOAT_EQ(LoadFloat(f0.Address() + offset), 0.0f) << offset;
        EXPECT_FLOAT_EQ(LoadFloat(f0.Address() + offset + 12), 1.0f) << offset;
    }
    EXPECT_FLOAT_EQ(LoadFloat(f0.Address() + 10324), 1.0f);  // identity
    EXPECT_FLOAT_EQ(LoadFloat(f0.Address() + 10328), 0.0f);
    EXPECT_FLOAT_EQ(f0->fighterDistance, 1.0f);
    EXPECT_FLOAT_EQ(f0->impactAmount, 0.0f);
    EXPECT_EQ(f0->actionEndRequest, 0);
    EXPECT_EQ(Load32(f0.Address() + 5812), 0u);
    EXPECT_FLOAT_EQ(LoadFloat(f0.Address() + 10568), 0.0f);
    EXPECT_FLOAT_EQ(LoadFloat(f0.Address() + 10912), 0.0f);
    EXPECT_FLOAT_EQ(f0->blendAmount, 0.0f);
    EXPECT_EQ(f0->word2734, 0);
    EXPECT_EQ(f0->holdRequest, 0);
    EXPECT_EQ(f0->patternCounters[3], 0);
    EXPECT_EQ(f0->historyNewest, 0u);
    EXPECT_EQ(f0->history[100].buttonsA, 0);
    EXPECT_EQ(f0->footPlanting, 1);
    EXPECT_EQ(static_cast<int16_t>(Load16(f0.Address() + 15258)), 1);
    EXPECT_FLOAT_EQ(f0->partBlock.pushWeight, 1.0f);
    EXPECT_FLOAT_EQ(f0->partBlock.bodyRadius, 0.6f);
    EXPECT_FLOAT_EQ(f0->float33C, -1.0f);  // the fixture's no-value float
    // The variables through their setters.
    EXPECT_EQ(f0->byteVariables[31], 1);
    for (int slot : {0, 1, 7, 8}) EXPECT_EQ(f0->shortVariables[slot], 1) << slot;
    for (int slot : {11, 3, 4, 2, 9, 10, 18, 29}) EXPECT_EQ(f0->shortVariables[slot], 0) << slot;
    for (int slot : {4, 3, 5}) EXPECT_FLOAT_EQ(f0->floatCurrent[slot], 1.0f) << slot;
    // The layers start again and the neighbours are asked.
    EXPECT_EQ(f0->layerMotions[1].tracks[0].motionId, 0);
    EXPECT_EQ(f0->layerMotions[1].tracks[1].motionId, -1);
    EXPECT_EQ(sound::VoiceSlotOf(0)->entries[2].frames, -1) << "fighter 0's voice slot was reset";
    EXPECT_EQ(sound::VoiceSlotOf(1)->entries[2].frames, 6) << "fighter 1's was not";
    ASSERT_EQ(panel_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(panel_.calls()[0]), f0.Address());
    // The motion value is derived again: no motion record, so no more than the cap.
    EXPECT_LE(f0->effectiveAttackLevel, 8);
    EXPECT_EQ(ObjectControl()->currentAnchor, 0x20000000u);  // the mode has no object set
    EXPECT_EQ(f0->aux.faceState, 5);                         // the face resets only in match phase 1
}

TEST_F(ResetAllTest, StrengthShare) {
    game->matchPhase = 1;
    struct Case {
        int16_t own, opp;
        uint32_t opponentActive, optionSwitch, optionMask, ownOptionWord;
        float share;
    };
    const Case cases[] = {
        {10, 30, 0, 1, 0xFFFF, 0xFFFF, 1.0f},  // inactive opponent: 1.0 whatever the options
        {10, 10, 1, 0, 0, 0, 1.0f},            // equal values: F2 / 2
        {10, 30, 1, 0, 0, 0, 0.5f},            // 2 x 10 / 40
        {10, 30, 1, 0, 0xFFFF, 0xFFFF, 0.5f},  // option bits without the option switch
        {10, 30, 1, 1, 0x0001, 0x0001, 1.0f},  // own value x 3: 2 x 30 / 60
        {0, 0, 1, 0, 0, 0, 1.0f},              // no strength on either side: an equal share, F2 / 2, not NaN
    };
    for (const Case& c : cases) {
        Info(f0)->strength = c.own;
        Info(f1)->strength = c.opp;
        f1->active = c.opponentActive;
        game->short0A = static_cast<int16_t>(c.optionSwitch);
        GetPlayerSetupTable()->entries[0].mask = c.optionMask;
        GetPlayerSetupTable()->entries[0].word070 = c.ownOptionWord;
        ResetFighterAll(f0.Address());
        EXPECT_FLOAT_EQ(f0->floatCurrent[7], c.share) << c.own << " " << c.opp;
    }
    // The face was reset and forced into mode 1; in mode 7 it is left automatic.
    EXPECT_EQ(f0->aux.faceState, -1);
    EXPECT_EQ(f0->aux.forcedMode, 1);
    // There the face takes its default mode: character 4 in game mode 1, step 7 takes 4.
    flow::GetModeControl()->currentMode = 7;
    game->gameMode = 1;
    game->boutNumber = 7;
    f0->characterId = 4;
    ResetFighterAll(f0.Address());
    EXPECT_EQ(f0->aux.forcedMode, 0);
    EXPECT_EQ(f0->aux.automaticMode, 4);
}

TEST_F(ResetAllTest, CharacterTwentyFiveTakesItsOwnPartStyle) {
    f0->characterId = 25;
    f0->colourB = 3;
    ResetFighterAll(f0.Address());
    EXPECT_EQ(f0->colourB, 25);
    EXPECT_EQ(f0->shortVariables[26], 25);
    EXPECT_EQ(f0->shortVariables[28], 0);
    EXPECT_FLOAT_EQ(f0->floatCurrent[11], 1.0f);
    f0->characterId = 24;
    f0->colourB = 3;
    ResetFighterAll(f0.Address());
    EXPECT_EQ(f0->colourB, 3);
}

TEST_F(ResetAllTest, SpawnedObjectsByTheModesObjectSet) {
    Store16(kModeObjectSetAddress, 2);
    ObjectControl()->currentAnchor = 0x20000000;
    ObjectControl()->trackedGlows[0] = 0x20000010;
    ObjectControl()->spawnRecords[0].lasting = 0x20000020;
    ResetFighterAll(f0.Address());
    // The fighter's objects were cleared and the mode's set started over.
    EXPECT_EQ(ObjectControl()->currentAnchor, 0u);
    EXPECT_EQ(ObjectControl()->trackedGlows[0], 0u);
    EXPECT_EQ(ObjectControl()->spawnRecords[0].lasting, 0u);
    // Character 19 in scene state 18 keeps its objects.
    f0->characterId = 19;
    game->sceneState = 18;
    ObjectControl()->currentAnchor = 0x20000000;
    ResetFighterAll(f0.Address());
    EXPECT_EQ(ObjectControl()->currentAnchor, 0x20000000u);
}

TEST_F(ResetAllTest, EntryPointsAndTheStartPose) {
    f0->rootMotionEnable = 7;
    ResetFighterMotion(f0.Address(), 3);
    EXPECT_EQ(f0->word2734, 3);
    EXPECT_EQ(f0->rootMotionEnable, 0);
    EXPECT_EQ(FighterSlot(f0, 0)->motionId, 4096);
    f0->rootMotionEnable = 7;
    ResetFighterMotionNoStartPose(f0.Address());
    EXPECT_EQ(f0->word2734, 0);
    EXPECT_EQ(FighterSlot(f0, 0)->motionId, 8192);
    f0->rootMotionEnable = 7;
    ClearFighterWordAndReset(f0.Address());
    EXPECT_EQ(f0->rootMotionEnable, 0);
    f0->rootMotionEnable = 7;
    f0->word2734 = 5;
    ResetFighterAll(f0.Address());
    EXPECT_EQ(f0->rootMotionEnable, 7);
    EXPECT_EQ(f0->word2734, 0);
}

TEST_F(ResetAllTest, ReloadResetClearsTheValueBlocksAndTheSlots) {
    // Entry 0 of the shared motion block names no part block: the slots have
    // no motion entries to start.
    Store32(motionBlock_ + 4, 0u - motionBlock_);
    FighterSlot(f0, 1)->motionId = 12;
    f0->rootMotionEnable = 7;
    const GuestAddress block = f0.Address() + kFighterClipSourceOffset + 176 * 2;
    Store32(block + 8, 5);
    ResetFighterForReload(f0.Address());
    EXPECT_EQ(Load32(block + 8), 0u);
    EXPECT_EQ(FighterSlot(f0, 0)->motionId, 0);
    EXPECT_EQ(FighterSlot(f0, 1)->motionId, -1);
    EXPECT_EQ(f0->rootMotionEnable, 0);
}

}  // namespace

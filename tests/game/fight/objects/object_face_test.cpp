// The face controller and the object commands 1000..1029.
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/fighters/character_effects.h"
#include "game/effects/trails/trail_objects.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/objects/object_commands.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_banks.h"
#include "object_fixture.h"

namespace game::fight {
namespace {

using guest::testing::FakeRoutine;
using testing::ObjectTest;

class FaceTest : public ObjectTest {
protected:
    FaceTest() {
        FaceImageData d{};
        for (int i = 0; i < kFaceModeCount; ++i) d.modeClips[i] = 30 + i;
        for (int i = 0; i < kBlinkPatternCount; ++i) d.blinkRates[i] = 0.1f * (i + 1), d.blinkClips[i] = 50 + i;
        d.k1 = 0.0f, d.k2 = 0.25f;
        d.minimumWeight = 0.01f;
        d.character22Scale = 0.5f;
        d.upperTurn = 1.0f, d.reversal = -1.0f, d.repeatLevel = 0.5f;
        g_faceImageData = d;
        f0->characterEntry3 = Alloc(64);
        InitFighterAux(c, f0);
        // The automatic mode the fighter picks is 2: in memory mode 7 the
        // fighter passes the option test with the feed mask.
        game::flow::GetModeControl()->currentMode = 7;
        game::flow::GetGameState()->short0A = 1;
        GetPlayerSetupTable()->entries[0].mask = 0x0001;
        GetPlayerSetupTable()->entries[0].feed = 0x0001;
    }
    GuestPtr<FighterAuxController> c = FighterAux(f0);

    // The fighter's voice line plays mouth shape 2 at level 0.5 and holds that frame.
    void PlayVoiceLine() {
        sound::g_voiceLineImageData.byteLevelScale = 1.0f / 256.0f;
        const GuestAddress entry = Alloc(16), frame = Alloc(16);
        Store16(entry, 0);
        Store16(entry + 2, 100);
        Store8(frame, 2);
        Store8(frame + 2, 128);
        Store8(frame + 3, 0);
        GuestPtr<sound::VoiceLineRecord> r = sound::VoiceLineRecordOf(static_cast<uint8_t>(f0->fighterIndex) & 1u, 0);
        r->entryTable = entry;
        r->frameTable = frame;
        r->firstEntry[0] = 0;
        r->line = 0;
        r->variant = 0;
        r->position = 0.0f;
        r->step = 0.0f;
        r->characterId = f0->bodyNumber;
        r->fileBytes = 0;
        r->endRoutine = 0;
        r->state = static_cast<int32_t>(sound::kVoiceLineStatePlaying);
    }
};

TEST_F(FaceTest, ModesApplyExpressionsOrBlinkPatterns) {
    SetFighterAuxMode(f0, 14, 1);
    EXPECT_EQ(c->expressionClip, 44);
    EXPECT_EQ(FaceBlock(f0, 0)->reference.motion, 44);
    EXPECT_EQ(c->overrideClip, 12);
    SetFighterAuxMode(f0, 15, 1);
    EXPECT_EQ(c->blinkPattern, 2);
    EXPECT_EQ(FaceBlock(f0, 2)->reference.motion, 52);
    SetFighterAuxMode(f0, 16, 0);
    EXPECT_EQ(c->blinkPattern, 3);
    EXPECT_EQ(c->automaticMode, 16);
    // A single blink keeps running through an expression; a held one gives way.
    SetFighterAuxMode(f0, 3, 1);
    EXPECT_EQ(c->blinkPattern, 3);
    SetFighterAuxPattern(f0, 5);
    SetFighterAuxMode(f0, 3, 1);
    EXPECT_EQ(c->blinkPattern, 1);
    // Back to automatic: the chosen mode is applied at once.
    SetFighterAuxMode(f0, 0, 1);
    EXPECT_EQ(c->forcedMode, 0);
    EXPECT_EQ(c->automaticMode, 2);
    EXPECT_EQ(c->expressionClip, 32);
    // Modes past the tables change nothing.
    SetFighterAuxMode(f0, 13 + kBlinkPatternCount, 1);
    SetFighterAuxMode(f0, -1, 1);
    EXPECT_EQ(c->expressionClip, 32);
    EXPECT_EQ(c->forcedMode, 0);
    f0->characterId = 22;
    SetFighterAuxMode(f0, 4, 1);
    EXPECT_FLOAT_EQ(c->voiceScale, 0.5f);
}

TEST_F(FaceTest, NodeWeightsBelowTheMinimumOnlyClearTheBit) {
    GuestPtr<BlendLayer> b = FaceBlock(f0, 1);
    SetChannelNodeWeight(b, 64, 0.6f);
    EXPECT_EQ(b->mask, uint64_t{1} << 2);
    SetChannelNodeWeight(b, 64, 0.001f);
    EXPECT_EQ(b->mask, 0u);
    EXPECT_FLOAT_EQ(b->weights[2], 0.6f);
}

TEST_F(FaceTest, UpdateBlendsBlinkVoiceAndOverride) {
    ResetFighterAux(c);
    EXPECT_EQ(c->faceState, -1);
    f0->footPlanting = 1;
    f0->rootMotionEnable = 2;
    c->blinkValue = -0.3f;
    UpdateFighterAux(c);
    EXPECT_EQ(c->faceState, 0);
    EXPECT_FLOAT_EQ(f0->poseBlock.blend.holdWeights[0], 0.7f);
    EXPECT_FLOAT_EQ(FaceBlock(f0, 0)->weights[65 - 62], 1.0f);
    EXPECT_EQ(FaceBlock(f0, 2)->mask & (uint64_t{1} << 3), 0u);
    // No voice: the mouth rests on block 0.
    EXPECT_FLOAT_EQ(FaceBlock(f0, 0)->weights[80 - 62], 1.0f);
    EXPECT_EQ(FaceBlock(f0, 3)->reference.motion, 6);
    c->blinkValue = 1.4f;
    PlayVoiceLine();
    UpdateFighterAux(c);
    EXPECT_FLOAT_EQ(FaceBlock(f0, 2)->weights[65 - 62], 1.0f);
    EXPECT_FLOAT_EQ(FaceBlock(f0, 3)->weights[80 - 62], 0.5f);
    EXPECT_EQ(FaceBlock(f0, 3)->reference.motion, 8);
    // The override restarts block 4 only when its weight changes.
    SetFighterAuxOverride(f0, 1, 0.75f);
    FaceBlock(f0, 4)->reference.frame = 5.0f;
    UpdateFighterAux(c);
    EXPECT_FLOAT_EQ(FaceBlock(f0, 4)->reference.frame, 0.0f);
    EXPECT_EQ(FaceBlock(f0, 4)->reference.motion, 31);
    FaceBlock(f0, 4)->reference.frame = 5.0f;
    SetFighterAuxOverride(f0, 1, 0.75f);
    UpdateFighterAux(c);
    EXPECT_FLOAT_EQ(FaceBlock(f0, 4)->reference.frame, 5.0f);
    // Turning off clears every block.
    f0->footPlanting = 0;
    UpdateFighterAux(c);
    EXPECT_EQ(c->faceState, 1);
    EXPECT_EQ(FaceBlock(f0, 0)->mask, 0u);
    EXPECT_FLOAT_EQ(f0->poseBlock.blend.holdWeights[4], 0.0f);
}

TEST_F(FaceTest, ClipsWrapAfterTheirLength) {
    ResetFighterAux(c);
    // A clip table of one clip of length 10 for block 0.
    const GuestAddress table = Alloc(64);
    Store32(table, 1);
    Store32(table + 8, 16);
    Store16(table + 16, 10);
    GuestPtr<BlendLayer> b = FaceBlock(f0, 0);
    b->reference.motionBank = table;
    b->reference.motion = 0;
    c->faceState = 0;
    c->blinkPattern = 0;
    std::vector<float> times;
    for (int i = 0; i < 12; ++i) {
        times.push_back(b->reference.frame);
        AdvanceFighterAux(c);
    }
    const std::vector<float> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0};
    EXPECT_EQ(times, expected);
}

TEST_F(FaceTest, ASingleBlinkEndsInNormalBlinking) {
    ResetFighterAux(c);
    c->faceState = 0;
    StartAuxPattern(c, 2);
    EXPECT_FLOAT_EQ(c->blinkValue, 0.0f);
    EXPECT_FLOAT_EQ(c->blinkLowerTurn, -0.25f);
    c->blinkRate = -0.2f;
    AdvanceFighterAux(c);  // -0.2
    EXPECT_EQ(c->blinkPattern, 2);
    AdvanceFighterAux(c);  // -0.4 < -0.25
    EXPECT_EQ(c->blinkPattern, 1);
    EXPECT_FLOAT_EQ(c->blinkValue, 0.25f);
}

// ---- the command table -----------------------------------------------------------------------

class CommandTest : public FaceTest {
protected:
    void Run(std::initializer_list<int> words) {
        GuestPtr<CommandRecord> r(Alloc(sizeof(CommandRecord)));
        int i = 0;
        for (int w : words) r->words[i++] = static_cast<int16_t>(w);
        RunObjectCommand(f0, static_cast<int32_t>(words.size()), r);
    }
    FakeRoutine<decltype(effects::StartTrail)> trail{&effects::StartTrail};
};

TEST_F(CommandTest, TrailCommandsFillTheirDefaults) {
    Run({1000, 3});
    ASSERT_EQ(trail.callCount(), 1u);
    EXPECT_EQ(trail.calls()[0], std::make_tuple(f0, 3, 0x7FFF, -1, 0, 0xFF, 0, 1.0f));
    Run({1000, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(trail.callCount(), 1u);  // a count of 8 does nothing
    Run({1024, 0xFFFF, 4, 5, 6, 7, 0x3C00});
    EXPECT_EQ(trail.calls()[1], std::make_tuple(f0, 0xFFFF, 4, 5, 6, 7, 1, HalfToFloat(0x3C00)));
}

TEST_F(CommandTest, TransitionCommandsTakeTheirDefaults) {
    for (int k = 0; k < 16; ++k) StoreFloat(kCommandConstantsAddress + 4 * k, 100.0f + k);
    FighterTransitionEntry(0)->current = 0.0f;
    Run({1009, 4, 5, 6});
    const FighterTransition& e = *FighterTransitionEntry(0);
    EXPECT_FLOAT_EQ(e.firstDuration, 4.0f);
    EXPECT_FLOAT_EQ(e.holdDuration, 5.0f);
    EXPECT_FLOAT_EQ(e.secondDuration, 6.0f);
    EXPECT_FLOAT_EQ(e.firstTarget, 106.0f);
    EXPECT_FLOAT_EQ(e.secondTarget, 1.0f);
    Run({1023});
    const WideTransition& w = *WideTransitionEntry(0);
    EXPECT_FLOAT_EQ(w.firstDuration, 104.0f);
    EXPECT_FLOAT_EQ(w.holdDuration, 100.0f);
    EXPECT_FLOAT_EQ(w.secondDuration, 104.0f);
    EXPECT_FLOAT_EQ(w.firstTarget, 101.0f);
    EXPECT_FLOAT_EQ(w.secondTarget, 0.0f);
    EXPECT_FLOAT_EQ(w.extra, 1.0f);
}

TEST_F(CommandTest, TimedObjectCommandsReadTheirWordsInOrder) {
    Run({1020, 3, 0x3C00, 9, 77});
    EXPECT_TRUE(Objects().empty());  // a count of 5 does nothing
    Run({1020, 3, 0x3C00, 9, 77, 5});
    auto call = Objects().back();
    EXPECT_EQ(call.type, 203);                                       // kind p1
    EXPECT_FLOAT_EQ(call.lifetime, 9.0f);                            // time p3
    EXPECT_EQ(LaneOf(call), 5);                                      // mask selector p5
    EXPECT_TRUE(SameColour(call.OwnColour(), ColourOf(303, 3.5f)));  // 193: the kind's default
    Run({1025, 9, 0x3C00, 0, 4, 6, 11});
    EXPECT_EQ(Objects().back().flags, 0x4040000u);
    EXPECT_TRUE(SameColour(Objects().back().OwnColour(), ColourOf(11, 9.5f)));
    Run({1025, 10, 0x3C00, 0, 4, 6});
    EXPECT_EQ(Objects().back().flags, 0x40000u);
    // Kinds past the 16 timed kinds are dropped.
    const size_t before = Objects().size();
    Run({1020, 16, 0x3C00, 9, 77, 5, 8});
    EXPECT_EQ(Objects().size(), before);
}

TEST_F(CommandTest, FaceAndFadeCommands) {
    Run({1003, 5});
    EXPECT_EQ(c->forcedMode, 5);
    Run({1027, 3});
    EXPECT_EQ(c->blinkPattern, 3);
    Run({1028, 0, 0x3800});
    EXPECT_FLOAT_EQ(c->voiceScale, HalfToFloat(0x3800));
    Run({1026, 20, 0x3800});  // no mode 20: nothing
    EXPECT_EQ(c->overrideClip, 12);
    f0->health = 5.0f;
    Run({1029});
    EXPECT_EQ(ObjectStates()->modeObjectRequest, 1);
    EXPECT_FLOAT_EQ(f0->health, 0.0f);
    EXPECT_EQ(Objects().size(), 2u);
}

TEST_F(CommandTest, TrailReleaseAndTheDispatcherHold) {
    // Trails on slots 3 and 14 (their life at node +84).
    const GuestAddress a = Alloc(sizeof(framework::TaskNode), 16), b = Alloc(sizeof(framework::TaskNode), 16);
    auto attach = [&] {
        f0->trailSlots[3].object = a, f0->trailSlots[14].object = b;
        StoreFloat(a + 84, 5.0f), StoreFloat(b + 84, 5.0f);
    };
    attach();
    Run({1004});  // all of them
    EXPECT_EQ(f0->trailSlots[3].object.Address(), 0u);
    EXPECT_EQ(f0->trailSlots[14].object.Address(), 0u);
    EXPECT_FLOAT_EQ(LoadFloat(a + 84), 0.0f);
    attach();
    Run({1004, 14});
    EXPECT_EQ(f0->trailSlots[3].object.Address(), a);
    EXPECT_EQ(f0->trailSlots[14].object.Address(), 0u);
    EXPECT_FLOAT_EQ(LoadFloat(b + 84), 0.0f);
    Run({1004, 15});  // past the 15 slots
    EXPECT_EQ(f0->trailSlots[3].object.Address(), a);
    // Through the dispatcher: 1019 runs while the slot is held, 1018 does not
    // (1018 places an object at point 35, the current anchor).
    ObjectControl()->currentAnchor = Alloc(sizeof(AnchorObject), 16);
    f0->currentSlot = FighterSlot(f0, 0);
    FighterSlot(f0, 0)->holdFlag = 1;
    framework::SpawnTask(PoolRoot(2), 0x380, 0, 0, 0, 0, 0);
    GuestPtr<CommandRecord> r(Alloc(sizeof(CommandRecord)));
    r->words[0] = 1018;
    RunFighterCommand(f0, 1, r);
    EXPECT_TRUE(Objects().empty());
    r->words[0] = 1019;
    RunFighterCommand(f0, 1, r);
    EXPECT_EQ(Children(2), 0);
    FighterSlot(f0, 0)->holdFlag = 0;
    r->words[0] = 1018;
    RunFighterCommand(f0, 1, r);
    EXPECT_EQ(effects::testing::SpawnedObjects(manager_).size(), 1u);
}

}  // namespace
}  // namespace game::fight

// The fighter-state, sound and effect commands of the dispatcher, and the
// fighter-state records they write into the event stream.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "../records/fighter_fixture.h"
#include "game/fight/records/fighter_constants.h"
#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/camera/camera_shots.h"
#include "game/camera/camera_work.h"
#include "game/camera/directed_works.h"
#include "game/camera/fight_camera.h"
#include "game/effects/fighters/character_effects.h"
#include "game/effects/fighters/event_stream.h"
#include "game/effects/fighters/fighter_captions.h"
#include "game/effects/fighters/fighter_points.h"
#include "game/fight/collision/collision_shapes.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/motion/hit_chain.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/fighter_damage.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/skeleton/side_nodes.h"
#include "game/flow/scenes/character_scene.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/task.h"
#include "game/frontend/menus/screens.h"
#include "game/input/rumble.h"
#include "game/platform/empty_routines.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/sound/voice_slots.h"
#include "support/fake_routine.h"
#include "support/sound_request_probe.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

constexpr int16_t kHalfOne = 0x3C00;  // 1.0
constexpr int16_t kHalfTwo = 0x4000;  // 2.0

// Command constant k is (k + 1) / 4 in these tests.
float K(int k) { return static_cast<float>(k + 1) * 0.25f; }

class FighterCommandTest : public FighterTest {
protected:
    FighterCommandTest() {
        InitFighterMotionSlots(f0);
        InitFighterMotionSlots(f1);
        for (int k = 0; k < 16; ++k) StoreFloat(kCommandConstantsAddress + 4 * k, K(k));
        StoreFloat(kImageConstantAAddress, 0.125f);
        f0->currentSlot = FighterSlot(f0, 0);
        record = GuestPtr<CommandRecord>(Alloc(sizeof(CommandRecord)));
        buffer = Alloc(256);
        game::effects::InitEventStream(game::effects::GetDeferredEventStream(), buffer, 256);
    }
    ~FighterCommandTest() override {
        game::flow::GetGameState()->eventStreamMode = 0;
        game::effects::InitEventStream(game::effects::GetDeferredEventStream(), 0, 0);
    }
    // Runs the words as one record; answers whether anything was recorded.
    bool Run(std::vector<int16_t> words) {
        for (int i = 0; i < 8; ++i) record->words[i] = i < static_cast<int>(words.size()) ? words[i] : int16_t{0};
        const uint32_t before = game::effects::GetDeferredEventStream()->writePos;
        EXPECT_EQ(RunFighterCommand(f0, static_cast<int32_t>(words.size()), record), 0);
        return game::effects::GetDeferredEventStream()->writePos != before;
    }
    void Mode(uint16_t m) { game::flow::GetGameState()->eventStreamMode = m; }
    // The type bytes of the records written so far.
    std::vector<int> RecordTypes() {
        std::vector<int> types;
        const GuestAddress end = game::effects::GetDeferredEventStream()->writePos;
        for (GuestAddress p = buffer; p < end;) {
            const uint8_t type = Load8(p);
            types.push_back(type);
            p += 1 + (type == 0 ? 2 + 2 * Load8(p + 2) : type == 4 ? 1 : type == 2 ? 2 : 4);
        }
        return types;
    }

    GuestPtr<CommandRecord> record;
    GuestAddress buffer = 0;
};

// ---- velocities, turning and the small handlers ------------------------------------------

// The velocity commands run the fighter's handlers: 4 and 9 set or add the
// motion velocity along the direction (relative to the root yaw), 5 and 10 set
// or add its y, 34 and 35 the launch velocity's y.
TEST_F(FighterCommandTest, VelocityCommandsSetAndAddTheFighterVelocities) {
    using game::framework::native::AngleSinCos;
    f0->yaw = 0.125f;
    struct Case {
        std::vector<int16_t> words;
        std::array<float, 3> motionBefore, motion, launch;
    };
    float sn = 0.0f, cs = 0.0f;
    AngleSinCos(2 * K(8) + 0.125f, sn, cs);
    const float speed = 3 * K(14);
    float sn2 = 0.0f, cs2 = 0.0f;
    AngleSinCos(-K(8) + 0.125f, sn2, cs2);
    const Case cases[] = {
        {{4, 2, 3}, {1.0f, 2.0f, 3.0f}, {sn * speed, 2.0f, cs * speed}, {7.0f, 8.0f, 9.0f}},
        {{4, 2, 0}, {1.0f, 2.0f, 3.0f}, {0.0f, 2.0f, 0.0f}, {7.0f, 8.0f, 9.0f}},  // speed 0: no horizontal motion
        {{9, -1, 4}, {1.0f, 2.0f, 3.0f}, {1.0f + sn2 * 4 * K(14), 2.0f, 3.0f + cs2 * 4 * K(14)}, {7.0f, 8.0f, 9.0f}},
        {{9, -1, 0}, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, {7.0f, 8.0f, 9.0f}},  // adds nothing
        {{5, 6}, {1.0f, 2.0f, 3.0f}, {1.0f, 6 * K(14), 3.0f}, {7.0f, 8.0f, 9.0f}},
        {{10, -2}, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f - 2 * K(14), 3.0f}, {7.0f, 8.0f, 9.0f}},
        {{34, 3}, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, {7.0f, 3 * K(14), 9.0f}},
        {{35, 5}, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, {7.0f, 8.0f + 5 * K(14), 9.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0]);
        for (int i = 0; i < 3; ++i) {
            f0->vectorA[i] = c.motionBefore[i];
            f0->vectorB[i] = 7.0f + static_cast<float>(i);
        }
        Run(c.words);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(f0->vectorA[i], c.motion[i]) << i;
            EXPECT_FLOAT_EQ(f0->vectorB[i], c.launch[i]) << i;
        }
    }
}

// Each clear command zeroes its own components of the motion (6, 7, 8) or
// launch (31, 32, 33) velocity and keeps the rest.
TEST_F(FighterCommandTest, ClearCommandsZeroTheirOwnComponents) {
    struct Case {
        int16_t number;
        std::array<bool, 3> motionCleared, launchCleared;
    } cases[] = {
        {6, {true, true, true}, {false, false, false}},   {7, {true, false, true}, {false, false, false}},
        {8, {false, true, false}, {false, false, false}}, {31, {false, false, false}, {true, true, true}},
        {32, {false, false, false}, {true, false, true}}, {33, {false, false, false}, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        for (int i = 0; i < 3; ++i) {
            f0->vectorA[i] = 1.0f + static_cast<float>(i);
            f0->vectorB[i] = 4.0f + static_cast<float>(i);
        }
        Run({c.number});
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(f0->vectorA[i], c.motionCleared[i] ? 0.0f : 1.0f + static_cast<float>(i)) << i;
            EXPECT_EQ(f0->vectorB[i], c.launchCleared[i] ? 0.0f : 4.0f + static_cast<float>(i)) << i;
        }
    }
}

// Command 14 starts the pose blend: with a pose step since the reset, a frame count and the blend allowed, the 32
// part values take 1.0 and fall by 1/n a step; otherwise (n = 0 among them) they are cleared. Either way the previous
// bone set is the blend source.
TEST_F(FighterCommandTest, SubFloatsStartThePoseBlend) {
    StoreFloat(kPoseWeightEpsilonAddress, 0.001f);
    GuestPtr<FighterPoseState> pose(f0.Address() + offsetof(FighterRecord, poseState));
    struct Case {
        int16_t frames;
        int32_t steps, allowed;
        bool on;
    } cases[] = {{8, 3, 1, true}, {0, 3, 1, false}, {8, 0, 1, false}, {8, 3, 0, false}, {-4, 3, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        for (int k = 0; k < 32; ++k) pose->blendWeights[k] = 0.25f;
        pose->blendMask = 0x5;
        pose->blendSource = GuestPtr<Matrix44>();
        f0->fadeStep = 9.0f;
        f0->rootMotionEnable = c.steps;
        f0->footPlanting = c.allowed;
        f0->previousBoneMatrices = 0x20A00000u + static_cast<uint32_t>(c.frames & 0xFF);
        Run({14, c.frames});
        EXPECT_EQ(pose->blendMask, c.on ? 0xFFFFFFFFull : 0ull);
        EXPECT_EQ(pose->blendWeights[31], c.on ? 1.0f : 0.25f);
        EXPECT_EQ(f0->fadeStep, c.on ? 1.0f / static_cast<float>(c.frames) : 9.0f);
        EXPECT_EQ(pose->blendSource.Address(), f0->previousBoneMatrices);
    }
}

// Command 11 sets the turn-speed factor (+10160) to half p1: at once for code
// 0 (a two-word record), else ramped over the frames the code p2 stands for.
// A code that stands for no frames takes the target at once as well.
TEST_F(FighterCommandTest, TurnSpeedJumpsOrRampsToTheTarget) {
    struct Case {
        const char* name;
        std::vector<int16_t> words;
        int32_t counter;
        float factor, used, step;
    };
    const float two = 2.0f * K(15), one = K(15);
    const Case cases[] = {
        {"one word: not run", {11}, 7, 0.5f, 0.25f, 9.0f},
        {"code 0", {11, kHalfTwo}, 0, two, two, 0.0f},
        {"12 frames", {11, kHalfOne, 12}, 12, 0.5f, one, (one - 0.5f) / 12.0f},
        {"-4 frames", {11, kHalfOne, -4}, -4, 0.5f, one, (one - 0.5f) / -4.0f},
        {"no frames", {11, kHalfOne, 0x7000}, 0, one, one, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f0->turnWord = 7;
        f0->turnFloats[0] = 0.5f;
        f0->turnFloats[1] = 0.25f;
        f0->turnFloats[2] = 9.0f;
        Run(c.words);
        EXPECT_EQ(f0->turnWord, c.counter);
        EXPECT_EQ(f0->turnFloats[0], c.factor);
        EXPECT_EQ(f0->turnFloats[1], c.used);
        EXPECT_FLOAT_EQ(f0->turnFloats[2], c.step);
    }
}

TEST_F(FighterCommandTest, ChannelMotionStartsOnlyOnTheSlotsOwnTracks) {
    BuildClipBank(0, {40, 30, 60, 100});
    GuestPtr<MotionSlot> s = FighterSlot(f0, 0);
    GuestPtr<MotionTrack> first = s->tracks[0], second = s->tracks[1];
    ASSERT_EQ(first.Address(), FighterTrack(f0, 0).Address());
    ASSERT_EQ(second.Address(), FighterTrack(f0, 1).Address());
    Run({12, 0, 1});
    Run({12, 3, 1});
    Run({12, -30, 1});
    for (int k = 0; k < kTrackCount; ++k) EXPECT_EQ(FighterTrack(f0, k)->clipId, -1) << k;

    // Three words: the defaults (blend and rate 1.0, start and end K10).
    Run({12, 2, 1});
    EXPECT_EQ(second->clipId, 1);
    EXPECT_EQ(second->weightRow, 0);
    EXPECT_EQ(second->blend, 1.0f);
    EXPECT_EQ(second->rate, 1.0f);
    EXPECT_EQ(second->startFrame, K(10));
    EXPECT_EQ(second->endFrame, K(10));
    EXPECT_EQ(second->clock, K(10));
    EXPECT_EQ(second->mode, 0);
    EXPECT_EQ(first->clipId, -1);

    // Eight words: row, blend, rate, start and end from the record.
    Run({12, 1, 3, 7, kHalfTwo, kHalfOne, 30, 40});
    EXPECT_EQ(first->clipId, 3);
    EXPECT_EQ(first->weightRow, 7);
    EXPECT_EQ(first->blend, 2.0f * K(15));
    EXPECT_EQ(first->rate, K(15));
    EXPECT_EQ(first->startFrame, 30.0f);
    EXPECT_EQ(first->endFrame, 40.0f);
    EXPECT_EQ(first->length, 10.0f);
    EXPECT_EQ(first->clock, 30.0f);

    // Motion -1 stops the track and sets nothing else.
    Run({12, 1, -1, 2, kHalfOne});
    EXPECT_EQ(first->clipId, -1);
    EXPECT_EQ(first->weightRow, 7);

    // An empty track entry starts nothing.
    s->tracks[1] = GuestPtr<MotionTrack>();
    Run({12, 2, 2});
    EXPECT_EQ(FighterTrack(f0, 1)->clipId, 1);
}

TEST_F(FighterCommandTest, TurnCommandsWaitForAPendingThrow) {
    StoreFloat(game::framework::kWrapLowerBoundAddress, -0.5f);  // turns wrap to -0.5..0.5
    StoreFloat(::game::image::kRadiansToAngle, 0.15915494f);
    // Bone 2's y row points along -x: its heading (selector 2) is a quarter turn back.
    GuestPtr<Matrix44> bone = FighterBone(f0, 2);
    bone->m[1][0] = -1.0f;
    bone->m[1][2] = 0.0f;
    f0->poseState.motionPhaseB = 0.0625f;  // the pose yaw
    f0->facingYaw = 9.0f;
    f0->throwTurn = 0.5f;
    f0->yaw = 0.25f;
    FighterClipSource(f0, 0)->phaseA = 0.375f;
    MotionSwitch()->throwAttacker = f1;
    Run({13, 4});
    Run({28, 1});
    EXPECT_EQ(f0->yaw, 0.25f);  // no turn
    EXPECT_EQ(f0->facingYaw, 9.0f);
    EXPECT_EQ(f0->throwTurn, 0.5f);
    MotionSwitch()->throwAttacker = GuestPtr<FighterRecord>();
    FighterClipSource(f0, 1)->headingA = 5.0f;
    using game::framework::WrapSignedUnit;
    Run({13, 4});
    const float first = WrapSignedUnit(0.25f + WrapSignedUnit(4 * K(8)));
    EXPECT_FLOAT_EQ(f0->yaw, first);
    // The facing yaw follows the turn; byte variable 28 is 0, so the yaw offset is cleared.
    EXPECT_FLOAT_EQ(f0->facingYaw, 0.0625f + first);
    EXPECT_EQ(f0->throwTurn, 0.0f);
    f0->byteVariables[28] = 1;
    f0->throwTurn = 0.5f;
    Run({13, -1});
    EXPECT_FLOAT_EQ(f0->yaw, WrapSignedUnit(first + 0.375f));
    EXPECT_FLOAT_EQ(f0->facingYaw, 0.0625f + f0->yaw);
    EXPECT_EQ(f0->throwTurn, 0.5f);  // kept while byte variable 28 is set
    Run({28});
    Run({28, 4});
    EXPECT_FLOAT_EQ(f0->yaw, WrapSignedUnit(first + 0.375f));
    Run({28, 2});
    // The last turn brings the yaw onto the bone axis angle.
    EXPECT_FLOAT_EQ(f0->yaw, -0.25f);
    EXPECT_EQ(FighterClipSource(f0, 1)->headingA, 0.0f);  // the four block floats are cleared
}

TEST_F(FighterCommandTest, ShakeCommandsRumbleEvenWhenTheCameraIsHeld) {
    game::camera::g_cameraImageData.shakeStartThreshold = 0.0f;
    game::camera::g_cameraImageData.shakeStartScale = 1.0f;
    GuestPtr<game::camera::CameraController> camera(Alloc(sizeof(game::camera::CameraController)));
    Store32(game::camera::kActiveCameraControllerAddress, camera.Address());
    auto state = game::flow::GetGameState();
    state->shakeDefaults[0] = 0.5f;
    state->shakeDefaults[1] = 0.25f;
    state->shakeDefaults[2] = 0.125f;
    // The damage rumble runs for real: with these constants a kind-3 rumble of
    // `amount` fills the pad record with a left duration of `amount`. Pad 4 is
    // past the pads, so the pulse itself does nothing.
    FakeRoutine query(&game::frontend::GetPadVibration);
    query.Returns(1);
    f0->controlKind = 1;
    f0->padNumber = 4;
    StoreFloat(0x82000938, 1.0f);    // strength factor
    StoreFloat(0x82004D54, 100.0f);  // damage cap
    StoreFloat(0x820042DC, 1.0f);    // left duration slope
    auto rumbleRecord = GuestPtr<game::input::RumbleParams>(kDamageRumbleParamsAddress);
    struct Case {
        std::vector<int16_t> words;
        int axis;
        float factor;
    };
    const Case cases[] = {
        {{15, 4}, 0, 0.5f},       {{16, 4, kHalfTwo}, 1, 2.0f * K(15)}, {{17, 4, 0}, 2, 0.0f}, {{17, 4}, 2, 0.125f},
        {{16, 4, 0, 0}, 1, 0.0f},
    };
    for (const Case& c : cases) {
        std::memset(HostPtr(camera.Address()), 0, sizeof(game::camera::CameraController));
        Run(c.words);
        const be<float>* start = &camera->shake.startAmplitude.x;
        const be<float>* decay = &camera->shake.decayFactor.x;
        EXPECT_EQ(start[c.axis], 4 * K(14)) << c.words[0];
        EXPECT_EQ(decay[c.axis], c.factor) << c.words[0];
    }
    ASSERT_EQ(query.callCount(), 5u);
    EXPECT_EQ(std::get<1>(query.calls()[0]), 4);
    EXPECT_EQ(rumbleRecord->leftDuration, 4 * K(14));
    // both hold words set: the camera is left alone, the pad still rumbles
    state->short0A = 1;
    FighterShared()->cameraHoldShort = 1;
    std::memset(HostPtr(camera.Address()), 0, sizeof(game::camera::CameraController));
    Run({16, 4, 0});
    EXPECT_EQ(camera->shake.startAmplitude.y, 0.0f);
    EXPECT_EQ(query.callCount(), 6u);
    // and without an active camera only the rumble happens
    state->short0A = 0;
    Store32(game::camera::kActiveCameraControllerAddress, 0);
    Run({16, 4, 0});
    EXPECT_EQ(query.callCount(), 7u);
}

TEST_F(FighterCommandTest, GaugeCommandLowersByFrameSteps) {
    struct Case {
        std::vector<int16_t> words;
        float before, after;
    };
    const Case cases[] = {
        {{18}, 0.25f, 0.0f}, {{18}, 3.0f, 2.0f}, {{18, 2}, 3.0f, 1.0f}, {{18, -2}, 3.0f, 5.0f}, {{18, 5}, 3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        f0->float1594 = c.before;
        Run(c.words);
        EXPECT_EQ(f0->float1594, c.after);
        EXPECT_EQ(f0->float1598, c.before);
    }
}

// Command 19 sets the per-slot factors (+10188, +10192): two words the current slot's, three words the slots of
// the mask in the second word; one word or four do nothing.
TEST_F(FighterCommandTest, IndexedFloatsAndTheClassWord) {
    f0->currentSlot = FighterSlot(f0, 1);
    struct Case {
        std::vector<int16_t> words;
        float slot0, slot1;
    } cases[] = {
        {{19}, 7.0f, 7.0f},
        {{19, kHalfOne}, 7.0f, K(15)},
        {{19, kHalfTwo, 1}, 2.0f * K(15), 7.0f},
        {{19, kHalfTwo, 3}, 2.0f * K(15), 2.0f * K(15)},
        {{19, kHalfTwo, 0}, 7.0f, 7.0f},
        {{19, kHalfTwo, 0, 0}, 7.0f, 7.0f},
    };
    for (const Case& c : cases) {
        f0->slotFloats[0] = 7.0f;
        f0->slotFloats[1] = 7.0f;
        Run(c.words);
        EXPECT_EQ(f0->slotFloats[0], c.slot0) << c.words.size();
        EXPECT_EQ(f0->slotFloats[1], c.slot1) << c.words.size();
    }
    SetFighterIndexedFloat(f1, 0, 0.5f);
    EXPECT_EQ(f1.Address() + 10188, GuestAddressOf(&f1->slotFloats[0]));
    EXPECT_EQ(LoadFloat(f1.Address() + 10188), 0.5f);
    const std::pair<int16_t, int32_t> classes[] = {{-5, 0}, {2, 2}, {9, 3}};
    for (auto [word, stored] : classes) {
        Run({20, word});
        EXPECT_EQ(f0->actionClass, stored);
    }
}

TEST_F(FighterCommandTest, RateCommandsReachTracksAndSlotsThatPlay) {
    for (int k = 0; k < 4; ++k) {
        FighterTrack(f0, k)->clipId = 1;
        FighterTrack(f0, k)->rate = 1.0f;
    }
    FighterSlot(f0, 0)->motionId = 3;
    FighterSlot(f0, 1)->motionId = 3;
    FighterTrack(f0, 1)->clipId = -1;
    Run({21, kHalfTwo, 4});  // both tracks of slot 0, ramp over 4 frames: only track 0 plays
    EXPECT_EQ(FighterTrack(f0, 0)->rateTarget, 2.0f * K(15));
    EXPECT_EQ(FighterTrack(f0, 0)->rampLeft, 4.0f);
    EXPECT_EQ(FighterTrack(f0, 1)->rateTarget, 0.0f);
    FighterTrack(f0, 1)->clipId = 1;
    Run({22, kHalfOne});  // default fraction
    EXPECT_EQ(FighterTrack(f0, 1)->rateTarget, K(15));
    EXPECT_EQ(FighterTrack(f0, 1)->approach, 0.125f);
    Run({22, kHalfTwo, kHalfOne, 1});  // mask 1: track 0 only
    EXPECT_EQ(FighterTrack(f0, 0)->approach, K(15));
    EXPECT_EQ(FighterTrack(f0, 1)->approach, 0.125f);

    Run({24, kHalfTwo});  // the current slot's bit
    EXPECT_EQ(FighterSlot(f0, 0)->rateTarget, 2.0f * K(15));
    EXPECT_EQ(FighterSlot(f0, 1)->rateTarget, 0.0f);
    Run({24, kHalfOne, 3, 2});  // mask 2 from p3
    EXPECT_EQ(FighterSlot(f0, 1)->rateTarget, K(15));
    EXPECT_EQ(FighterSlot(f0, 1)->rampTicks, 3.0f);
    Run({25, kHalfTwo, kHalfOne, 3});
    EXPECT_EQ(FighterSlot(f0, 0)->approach, K(15));
    EXPECT_EQ(FighterSlot(f0, 1)->approach, K(15));
}

TEST_F(FighterCommandTest, PatternCountersClearInsideTheirCount) {
    f0->patternCounterCount = 5;
    for (int i = 0; i < kPatternCounterCount; ++i) f0->patternCounters[i] = 7;
    Run({27, 5, 2});
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f0->patternCounters[i], (i >= 2 && i <= 4) ? 0 : 7) << i;
    Run({27, 0});
    EXPECT_EQ(f0->patternCounters[0], 0);
    // a count past the array clears nothing beyond it
    f0->patternCounterCount = 1000;
    f0->historyNewest = 9;
    Run({27, 100});
    Run({27, 99, 101});
    EXPECT_EQ(f0->patternCounters[99], 0);
    EXPECT_EQ(f0->historyNewest, 9u);
}

TEST_F(FighterCommandTest, ClipValuesAndTrackChannels) {
    f0->currentSlot = FighterSlot(f0, 1);
    FighterClipSource(f0, 2)->phaseA = 0.5f;
    Run({29, 3, 2});      // pair 1, both sources
    Run({29, -1, 1, 2});  // pair 0, second source only, the slot's clip parameter
    EXPECT_EQ(FighterClipSource(f0, 2)->headingA, 3 * K(8));
    EXPECT_EQ(FighterClipSource(f0, 3)->headingA, 3 * K(8));
    EXPECT_EQ(FighterClipSource(f0, 0)->headingA, 0.0f);
    EXPECT_EQ(FighterClipSource(f0, 1)->headingA, 0.5f);

    Run({41, 4, 2, 5});  // mode 2 over 5 frames on the current slot
    EXPECT_EQ(FighterTrack(f0, 2)->channelMode, 2);
    EXPECT_EQ(FighterTrack(f0, 3)->channelLeft, 5);
    EXPECT_EQ(FighterTrack(f0, 3)->channelStep, 4 * K(8) / 5.0f);
    Run({41, 4, 3, kHalfOne, 1});  // mode 3 on slot 0
    EXPECT_EQ(FighterTrack(f0, 0)->channelMode, 3);
    EXPECT_EQ(FighterTrack(f0, 0)->channelRatio, K(15));
    Run({41, 2});  // mode 1 at once
    EXPECT_EQ(FighterTrack(f0, 2)->channelValue, 2 * K(8));
}

TEST_F(FighterCommandTest, ParameterReactionAndPartCommands) {
    // The damage and life commands run the real damage step: 36 applies all of
    // the fighter's hit, 37 40 % of the opponent's, 38 adds life units.
    const float entryScale = LoadFloat(kEntryScaleAddress);
    StoreFloat(kEntryScaleAddress, 0.01f);  // percent to fraction
    for (GuestPtr<FighterRecord> f : {f0, f1}) {
        f->health = 100.0f;
        f->hitDamage = 8.0f;
        f->pendingDamage = 8.0f;
        f->damageUnit = 2.0f;
    }
    Run({36});
    EXPECT_FLOAT_EQ(f0->health, 92.0f);
    EXPECT_FLOAT_EQ(f0->pendingDamage, 0.0f);
    Run({37, 40});
    EXPECT_FLOAT_EQ(f1->health, 96.8f);
    EXPECT_FLOAT_EQ(f1->pendingDamage, 4.8f);
    EXPECT_FLOAT_EQ(f1->damageFraction, 0.4f);
    f0->characterId = 19;
    Run({38, 1});  // the throw character gains nothing
    EXPECT_FLOAT_EQ(f0->health, 92.0f);
    Run({38, -1});
    EXPECT_FLOAT_EQ(f0->health, 90.0f);
    f0->characterId = 3;
    Run({38, 1});
    EXPECT_FLOAT_EQ(f0->health, 92.0f);
    StoreFloat(kEntryScaleAddress, entryScale);

    // Command 39 switches the push shapes of ids 0..15 on where the mask bit is
    // clear; a one-word record switches all of them on. Id 16 is never touched.
    std::array<GuestPtr<CollisionShape>, 17> shapes;
    for (int id = 16; id >= 0; --id) {
        shapes[id] = GuestPtr<CollisionShape>(Alloc(sizeof(CollisionShape)));
        shapes[id]->partId = static_cast<uint8_t>(id);
        shapes[id]->enabled = 7;
        shapes[id]->next = id == 16 ? GuestPtr<CollisionShape>() : shapes[id + 1];
    }
    f0->partBlock.pushFirst = shapes[0];
    f0->partBlock.pushCount = 17;
    Run({39, -1});
    for (int id = 0; id < 16; ++id) EXPECT_EQ(shapes[id]->enabled, 0) << id;
    Run({39, 0x0005});
    for (int id = 0; id < 16; ++id) EXPECT_EQ(shapes[id]->enabled, id == 0 || id == 2 ? 0 : 1) << id;
    Run({39});
    for (int id = 0; id < 16; ++id) EXPECT_EQ(shapes[id]->enabled, 1) << id;
    EXPECT_EQ(shapes[16]->enabled, 7);

    // Command 40 starts layer p1's motion p3 on track p2, with the weight half
    // p4, 1.0 without it.
    GuestPtr<SideNodeRecord> side(f0.Address() + offsetof(FighterRecord, poseState) + offsetof(FighterPoseState, side));
    const GuestAddress bank = Alloc(32);
    Store32(bank + 8, 16);
    Store16(bank + 16, 25);                       // motion 0: 25 frames
    side->layers[0].reference.motionBank = bank;  // the block of layer 1, track 0
    const LayerTrack& track = f0->layerMotions[1].tracks[0];
    Run({40, 1, 0, 3, kHalfTwo});
    EXPECT_EQ(track.motionId, 3);
    EXPECT_EQ(track.weight, 2.0f * K(15));
    EXPECT_EQ(track.loopLength, 25.0f);
    Run({40, 1, 0, 3});
    EXPECT_EQ(track.weight, 1.0f);
}

TEST_F(FighterCommandTest, AchievementCommandBuildsAndDropsItsCondition) {
    // The motion achievement (12) counts the owner's qualifying events in
    // counter 5: with a counted match and fighter 0 the active user's, one
    // event moves it by one (five award it).
    // The event also counts in slot 6 of both statistics blocks while the
    // fight runs.
    game::progress::Progress()->matchKind = 2;
    game::flow::GetGameState()->gameMode = 1;
    game::flow::GetGameState()->sceneState = 2;
    Store32(game::progress::kActiveUserIndexAddress, 0);
    f0->controlKind = 0;
    f0->padNumber = 0;
    const GuestAddress counter5 = game::progress::kAchievementCountersAddress + 4 * 5;
    Store32(counter5, 0);
    Run({43, 9});
    EXPECT_EQ(f0->matchStatsA[6], 0);
    EXPECT_EQ(Load32(counter5), 0u);
    EXPECT_EQ(f1->slots[1].mark, 9);
    EXPECT_EQ(f1->slots[0].mark, 0);
    f1->byteVariables[28] = 1;
    Run({43, 4});
    EXPECT_EQ(f0->matchStatsA[6], 1);
    EXPECT_EQ(f0->matchStatsB[6], 1);
    EXPECT_EQ(Load32(counter5), 1u);
    EXPECT_EQ(Load8(game::progress::kAwardStatesAddress + 12), 0u);
    EXPECT_EQ(f1->slots[1].mark, 4);
}

TEST_F(FighterCommandTest, CameraWorkCommands) {
    // The interlude family acts on a main controller whose child 1 is a
    // class-6 fight camera while command 4 is the current camera command.
    using namespace game::camera;
    using namespace game::framework;
    GuestPtr<TaskManager> manager = InitTaskManager(Alloc(sizeof(TaskManager) + 8 * sizeof(TaskNode) + 16, 16), 0, 8);
    Scheduler()->manager = manager;
    Scheduler()->currentLevel = 0xFF;
    InstallGenericTaskDescriptor();
    ControllerPtr main = MainCameraController();
    main->vtable = CameraControllerClassTable();
    main->blendSet = BlendSetPtr(Alloc(sizeof(CameraBlendSet) + 436));
    Store32(main->blendSet.Address() + sizeof(CameraBlendSet), CameraNodeClassTable());
    FightCameraPtr lean(Alloc(sizeof(FightCamera)));
    lean->node.classId = 6;
    BlendSetSetChild(main->blendSet, 1, NodePtr(lean.Address()));
    Store32(kActiveCameraControllerAddress, main.Address());
    *CameraCommandId() = 4;
    Run({44, -3});
    Run({47, 2, 0x10});
    Run({47, 7});
    Run({47});
    Run({53, 2, 4});
    // Command 10 (event 44) armed the preset orbit in slot 5 for the fighter:
    // an argument of -3 names no preset and takes preset 1.
    GuestPtr<CameraWorkTable> table = GetCameraWorkTable();
    EXPECT_EQ(table->kinds[5], 8);
    GuestPtr<PresetOrbitCameraWork> orbit(table->slots[5].Address());
    ASSERT_TRUE(orbit);
    EXPECT_EQ(orbit->fighter.Address(), f0.Address());
    EXPECT_EQ(orbit->presetNumber, 1);
    EXPECT_EQ(orbit->preset.Address(), kOrbitPresetTableAddress + sizeof(OrbitPreset));
    // Command 5 (event 47) armed the shot on the fighter with the last
    // request word, and left command 4 current for the interlude.
    GuestPtr<ShotCameraWork> shot = ShotCameraWorkBody();
    EXPECT_EQ(shot->track.subject.Address(), f0.Address());
    EXPECT_EQ(shot->requestWord, 0u);
    EXPECT_EQ(*CameraWorkFlags(), f0->fighterIndex + 1);
    EXPECT_EQ(*CameraCommandId(), 4);
    EXPECT_EQ(lean->focusSlot, f0->fighterIndex == 0 ? 1 : 2);  // the fighter's index byte
    EXPECT_FLOAT_EQ(lean->focusBias, 2 * K(13));
    GuestPtr<PermanentCameraWork> permanent = PermanentCameraWorkBody();
    EXPECT_EQ(permanent->blendMode, 2);  // the fade to child 1
    EXPECT_EQ(permanent->targetChild, 1);
    EXPECT_EQ(permanent->blendFrames, static_cast<int32_t>(4 * K(11)));
    GuestPtr<TaskNode> interlude = manager->firstActive;
    ASSERT_TRUE(interlude);
    EXPECT_EQ(interlude->wordB, GUEST_ADDRESS_OF(CameraInterludeUpdate));
    EXPECT_FLOAT_EQ(LoadFloat(interlude.Address() + kTaskWorkOffset), 4 * K(11) + 4.0f);
    EXPECT_FLOAT_EQ(LoadFloat(interlude.Address() + kTaskWorkOffset + 4), 4 * K(12));
}

TEST_F(FighterCommandTest, FieldsWrittenDirectly) {
    Run({30, 0x22});
    EXPECT_EQ(f0->short15A4, 0x1022);
    Run({42, -6});
    EXPECT_EQ(f0->latchedSlot1Clock, -6.0f);
    Run({45, 12});
    EXPECT_EQ(f0->effectiveAttackLevel, 12);
    Run({50, -9});
    EXPECT_EQ(f0->word16AC, -9);
    Run({48, 2, kHalfTwo});
    EXPECT_EQ(f0->partBlock.bodyRadius, 2 * K(14));
    EXPECT_EQ(f0->partBlock.pushWeight, 2.0f * K(15));
    Run({48});
    EXPECT_EQ(f0->partBlock.bodyRadius, K(5));
    EXPECT_EQ(f0->partBlock.pushWeight, 1.0f);
    f0->vectorB[0] = 2.0f;
    f0->vectorB[1] = -4.0f;
    f0->vectorB[2] = 8.0f;
    Run({23});
    EXPECT_EQ(f0->vectorB[0], 2.0f * K(6));
    EXPECT_EQ(f0->vectorB[1], 4.0f * K(5));
    EXPECT_EQ(f0->vectorB[2], 8.0f * K(6));
}

TEST_F(FighterCommandTest, SlotLinksResetOnPlayingSlotsOfTheMask) {
    for (int i = 0; i < 2; ++i) {
        FighterSlot(f0, i)->followUp = 5;
        FighterSlot(f0, i)->motionId = 2;
    }
    Run({51});
    EXPECT_EQ(FighterSlot(f0, 0)->followUp, -1);
    EXPECT_EQ(FighterSlot(f0, 1)->followUp, 5);
    FighterSlot(f0, 0)->followUp = 5;
    FighterSlot(f0, 0)->motionId = -1;
    Run({51, 3});
    EXPECT_EQ(FighterSlot(f0, 0)->followUp, 5);
    EXPECT_EQ(FighterSlot(f0, 1)->followUp, -1);
    EXPECT_EQ(FighterSlot(f0, 1)->altFollowUp[2], -1);
}

TEST_F(FighterCommandTest, HeightCorrectionTakesTheDeepestSupportPoint) {
    const int32_t kinds[] = {1, 5, 17, -1};
    for (int i = 0; i < 4; ++i) Store32(kHeightKindListAddress + 4 * i, static_cast<uint32_t>(kinds[i]));
    auto& support = f0->poseState.support;
    f0->rootHeight = 10.0f;
    f0->float2800 = 3.0f;
    f0->vectorB[1] = 2.0f;
    Run({54});  // every depth 0.0: nothing
    EXPECT_EQ(f0->rootHeight, 10.0f);
    EXPECT_EQ(f0->vectorB[1], 2.0f);
    support.points[3].groundLevel = 1.5f;   // bone 1
    support.points[4].groundLevel = 2.5f;   // bone 5
    support.points[1].groundLevel = -1.0f;  // bone 17
    Run({54});
    EXPECT_EQ(f0->rootHeight, 12.5f);
    EXPECT_EQ(f0->float2800, 0.0f);
    EXPECT_EQ(f0->vectorB[1], 2.0f * K(9));
    Store32(kHeightKindListAddress, 0xFFFFFFFFu);
    Run({54});
    EXPECT_EQ(f0->rootHeight, 12.5f);
}

TEST_F(FighterCommandTest, OffsetCommandNeedsTheSlotsFirstTrack) {
    f0->rootHeight = 4.0f;
    FighterSlot(f0, 0)->tracks[0] = GuestPtr<MotionTrack>();
    Run({55});
    EXPECT_EQ(f0->rootHeight, 4.0f);
}

TEST_F(FighterCommandTest, DirectionCommandScalesTheHorizontalDirection) {
    struct Case {
        float x, z;
        std::vector<int16_t> words;
        float bx, bz;
    };
    const Case cases[] = {
        {3.0f, 4.0f, {57}, 3.0f * K(7) / 5.0f, 4.0f * K(7) / 5.0f},
        {3.0f, 4.0f, {57, kHalfTwo}, 3.0f * (2.0f * K(15) * (K(7) / 5.0f)), 2.0f * K(15) * (4.0f * (K(7) / 5.0f))},
        {0.0f, 0.0f, {57}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        f0->directionX = c.x;
        f0->directionZ = c.z;
        Run(c.words);
        EXPECT_FLOAT_EQ(f0->vectorB[0], c.bx);
        EXPECT_FLOAT_EQ(f0->vectorB[2], c.bz);
    }
}

TEST_F(FighterCommandTest, ShortVariable26ChangesOnlyWhenNew) {
    // A trail on slot 7 shows whether the fighter's trails were detached.
    const GuestAddress trail = Alloc(sizeof(game::framework::TaskNode), 16);
    auto attach = [&] {
        f0->trailSlots[7].object = trail;
        StoreFloat(trail + 84, 5.0f);  // its life
    };
    auto detached = [&] { return f0->trailSlots[7].object.Address() == 0 && LoadFloat(trail + 84) == 0.0f; };
    attach();
    Mode(1);
    f0->shortVariables[26] = 5;
    EXPECT_FALSE(Run({59, 5, kHalfTwo}));
    EXPECT_FALSE(detached());
    EXPECT_TRUE(Run({59, 6, kHalfTwo}));
    EXPECT_EQ(f0->shortVariables[26], 6);
    EXPECT_EQ(f0->shortVariables[28], 1);
    EXPECT_EQ(f0->floatRate[12], -1.0f);  // the fixture's rate constant: set at once
    EXPECT_EQ(f0->floatCurrent[12], 2.0f);
    EXPECT_TRUE(detached());
    attach();
    f0->shortVariables[26] = -1;
    EXPECT_TRUE(Run({59, -1}));
    EXPECT_TRUE(detached());
    EXPECT_TRUE(Run({59, 4}));
    EXPECT_EQ(f0->floatCurrent[12], 1.0f);
}

TEST_F(FighterCommandTest, SlotCommandsWithoutACurrentSlotDoNothing) {
    BuildClipBank(0, {40, 30, 60, 100});
    f0->currentSlot = GuestPtr<MotionSlot>();
    f0->slotFloats[0] = 7.0f;
    f0->slotFloats[1] = 7.0f;
    for (int16_t n : {2, 12, 13, 19, 21, 22, 24, 25, 29, 41, 51, 55}) Run({n, 1, 1, 1, 1});
    EXPECT_EQ(f0->slotFloats[0], 7.0f);
    EXPECT_EQ(f0->slotFloats[1], 7.0f);
    for (int k = 0; k < kTrackCount; ++k) EXPECT_EQ(FighterTrack(f0, k)->clipId, -1) << k;
}

// ---- sound and effect commands -----------------------------------------------------------

TEST_F(FighterCommandTest, SoundCommandsPassTheirWords) {
    // The written requests are heard through the sound manager's pending slots (every code and selection
    // names the sound number it carries) and seen in the voice slots.
    guest::testing::SoundRequestProbe probe([this](uint32_t bytes) { return Alloc(bytes, 16); });
    probe.EchoSoundCodes(f0->bodyNumber);
    StoreFloat(game::effects::kPositionalSound23LevelAddress, 0.5f);
    GuestPtr<game::sound::VoiceSlot> slot0 = game::sound::VoiceSlotOf(0), slot1 = game::sound::VoiceSlotOf(1);
    slot1->active = 1;
    for (uint32_t i = 0; i < game::sound::kVoiceSlotEntries; ++i) {
        slot0->entries[i].frames = -1;
        slot1->entries[i].frames = -1;
    }
    slot0->entries[3].frames = 7;
    slot1->entries[5].frames = 9;
    // Fighter 0's slot holds line 3 of two variants, cue entries 0 and 1 with sound ids 100 and 101.
    GuestAddress cueFile = Alloc(32 + 8 * 4 + 2 * 132);
    Store32(cueFile + 20, 2);
    Store32(cueFile + 28, 4);
    Store16(cueFile + 32 + 8 * 3 + 4, 2);
    for (uint32_t e = 0; e < 2; ++e) {
        GuestAddress cues = cueFile + 64 + 132 * e + 4;
        Store16(cues + 2, static_cast<uint16_t>(100 + e));
        for (uint32_t c = 1; c < 16; ++c) Store16(cues + 8 * c, 0xFFFF);
    }
    slot0->file = cueFile;
    slot0->lineTable = cueFile + 32;
    slot0->cueTable = cueFile + 64;
    slot0->active = 1;
    Run({2000, 12});
    Run({2000, 12, 1, 1});
    Run({2022, 13});
    Run({2001, 4});
    Run({2001, 4, 9});
    Run({2001, 4, 9, 9});
    Run({2002});
    Run({2003, 51});
    Run({2013});
    std::vector<guest::testing::SoundRequestProbe::Named> heard = probe.Take();
    // 2013 reaches positional sound 23 through the effects' point routine.
    ASSERT_EQ(heard.size(), 7u);
    EXPECT_EQ(heard[0].sound, 12);
    EXPECT_EQ(heard[0].volume, 1.0f);
    EXPECT_EQ(heard[1].sound, 13);
    EXPECT_EQ(heard[2].pool, f0->fighterIndex + 1) << "fighter sound: the fighter's own pool";
    EXPECT_EQ(heard[2].sound, 0);
    EXPECT_EQ(heard[3].sound, 9);
    EXPECT_EQ(heard[4].pool, 0);
    EXPECT_EQ(heard[4].index, 0) << "2002: a sound effect";
    EXPECT_EQ(heard[5].index, 3);
    EXPECT_EQ(heard[5].sound, 51);
    EXPECT_EQ(heard[6].sound, 23);
    EXPECT_EQ(heard[6].volume, 0.5f);
    Run({2015, 3});
    Run({2015, 3, 2});
    EXPECT_EQ(slot0->entries[0].soundId, 100) << "any variant: the rotation's first";
    EXPECT_EQ(slot0->entries[1].soundId, 101) << "variant word 2: variant 1";
    EXPECT_EQ(slot0->entries[0].owner, f0.Address());
    Run({2016});
    for (uint32_t i = 0; i < game::sound::kVoiceSlotEntries; ++i)
        EXPECT_EQ(slot0->entries[i].frames, -1) << "2016 dropped fighter 0's waiting cues: " << i;
    slot0->entries[3].frames = 7;
    Run({2014, 2});
    Run({2014, 3});
    Run({2017});
    f0->fighterIndex = 1;
    Run({2024});
    f0->fighterIndex = 0;
    EXPECT_EQ(slot0->entries[0].frames, -1) << "2017 reset fighter 0's voice slot";
    EXPECT_EQ(slot0->entries[3].frames, -1);
    EXPECT_EQ(slot1->entries[5].frames, -1) << "2024 stopped player 1's sounds";
}

// The dust commands by their parameter word count (the command word not
// counted): which routine each count reaches and with what; every other count
// calls nothing. The float is always 1.0.
TEST_F(FighterCommandTest, DustCommandsByWordCount) {
    FakeRoutine atPoint(&game::effects::EmitDustAtPoint);
    FakeRoutine under(&game::effects::EmitDustAtPointGround);
    FakeRoutine body(&game::effects::EmitDustAtBodyBones);
    FakeRoutine impact(&game::effects::EmitBodyDustAndShake);
    struct Case {
        std::vector<int16_t> words;
        std::string call;  // "" for none
    };
    const Case cases[] = {
        {{2004}, ""},
        {{2004, 7}, "point(7, 0)"},
        {{2004, 7, 3}, "point(7, 3)"},
        {{2004, 7, 3, 1}, ""},
        {{2005}, ""},
        {{2005, 8}, "ground(8, 0)"},
        {{2005, -8, 2}, "ground(-8, 2)"},
        {{2005, 8, 2, 1}, ""},
        {{2007}, "body(-1, 1, 0)"},
        {{2007, 3}, ""},
        {{2007, 3, 6}, "body(3, 1, 6)"},
        {{2007, -2, 6}, "body(-2, 1, 6)"},
        {{2007, 3, 6, 1}, ""},
        {{2010}, "body(-1, 1, 0)"},
        {{2010, 3}, ""},
        {{2010, 4, 5}, "body(4, 1, 5)"},
        {{2010, 4, 5, 1}, ""},
        {{2009}, "impact(-1, 50, 1, 0)"},
        {{2009, 70}, "impact(-1, 70, 1, 0)"},
        {{2009, -5}, "impact(-1, -5, 1, 0)"},
        {{2009, 2, 30}, ""},
        {{2009, 2, 30, 4}, "impact(2, 30, 1, 4)"},
        {{2009, 2, 30, 4, 1}, ""},
    };
    size_t seen[4] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        Run(c.words);
        std::vector<std::string> made;
        char text[96];
        for (size_t i = seen[0]; i < atPoint.callCount(); ++i) {
            const auto k = atPoint.calls()[i];
            EXPECT_EQ(std::get<0>(k).Address(), f0.Address());
            std::snprintf(text, sizeof text, "point(%d, %d)", std::get<1>(k), std::get<2>(k));
            made.push_back(text);
        }
        for (size_t i = seen[1]; i < under.callCount(); ++i) {
            const auto k = under.calls()[i];
            EXPECT_EQ(std::get<0>(k).Address(), f0.Address());
            std::snprintf(text, sizeof text, "ground(%d, %d)", std::get<1>(k), std::get<2>(k));
            made.push_back(text);
        }
        for (size_t i = seen[2]; i < body.callCount(); ++i) {
            const auto k = body.calls()[i];
            EXPECT_EQ(std::get<0>(k).Address(), f0.Address());
            std::snprintf(text, sizeof text, "body(%d, %g, %d)", std::get<1>(k), std::get<2>(k), std::get<3>(k));
            made.push_back(text);
        }
        for (size_t i = seen[3]; i < impact.callCount(); ++i) {
            const auto k = impact.calls()[i];
            EXPECT_EQ(std::get<0>(k).Address(), f0.Address());
            std::snprintf(text, sizeof text, "impact(%d, %d, %g, %d)", std::get<1>(k), std::get<2>(k), std::get<3>(k),
                          std::get<4>(k));
            made.push_back(text);
        }
        seen[0] = atPoint.callCount(), seen[1] = under.callCount();
        seen[2] = body.callCount(), seen[3] = impact.callCount();
        const std::vector<std::string> want =
            c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call};
        EXPECT_EQ(made, want);
    }
}

TEST_F(FighterCommandTest, EffectCommandsPassTheirWords) {
    FakeRoutine atPoint(&game::effects::EmitDustAtPoint);
    FakeRoutine under(&game::effects::EmitDustAtPointGround);
    FakeRoutine body(&game::effects::EmitDustAtBodyBones);
    FakeRoutine script(&game::effects::SpawnScriptEffect);
    FakeRoutine impact(&game::effects::EmitBodyDustAndShake);
    FakeRoutine point5(&game::effects::ProbeFighterPoint);
    FakeRoutine text(&game::effects::ShowCaptionCommand);
    Run({2004, 7});
    Run({2005, 8, 2});
    Run({2007});
    Run({2010, 3, 6});
    Run({2007, 3});  // count 2: nothing
    Run({2008, 1, 2, 3});
    Run({2008, 1, 2, 3, 4, 5});
    Run({2019, 1, 5, 3});
    Run({2018, 1, -2, 3});
    Run({2009});
    Run({2009, 70});
    Run({2009, 2, 30, 4});
    Run({2011});
    Run({2012});
    Run({2025, 1, 2});
    Run({2025, 1, 2, 3});
    Run({2025, 1});
    EXPECT_EQ(std::get<1>(atPoint.calls().at(0)), 7);
    EXPECT_EQ(std::get<2>(under.calls().at(0)), 2);
    ASSERT_EQ(body.callCount(), 2u);
    EXPECT_EQ(std::get<1>(body.calls()[0]), -1);
    EXPECT_EQ(std::get<2>(body.calls()[0]), 1.0f);
    EXPECT_EQ(std::get<3>(body.calls()[1]), 6);
    ASSERT_EQ(script.callCount(), 4u);
    EXPECT_EQ(std::get<4>(script.calls()[0]), -1);
    EXPECT_EQ(std::get<4>(script.calls()[1]), 4);
    EXPECT_EQ(std::get<5>(script.calls()[1]), 5);
    EXPECT_EQ(std::get<2>(script.calls()[2]), 0x8005);
    EXPECT_EQ(std::get<2>(script.calls()[3]), -2);  // the flag bits are inside the sign bits
    ASSERT_EQ(impact.callCount(), 3u);
    EXPECT_EQ(std::get<2>(impact.calls()[0]), 50);
    EXPECT_EQ(std::get<2>(impact.calls()[1]), 70);
    EXPECT_EQ(std::get<1>(impact.calls()[2]), 2);
    EXPECT_EQ(std::get<4>(impact.calls()[2]), 4);
    EXPECT_EQ(point5.callCount(), 2u);
    ASSERT_EQ(text.callCount(), 2u);
    EXPECT_EQ(std::get<4>(text.calls()[0]), -1);
    EXPECT_EQ(std::get<4>(text.calls()[1]), 3);
}

TEST_F(FighterCommandTest, EffectCommandsWriteTheirStateRecordBeforeTheCommand) {
    FakeRoutine script(&game::effects::SpawnScriptEffect);
    Mode(1);
    Run({2000, 5});
    Run({2008, 1, 2});  // no count matches: only the records
    Run({2021, 1, 2, 3});
    Run({2002, 1});  // not recordable
    EXPECT_EQ(RecordTypes(), (std::vector<int>{2, 0, 4, 0, 4, 0}));
    EXPECT_EQ(script.callCount(), 1u);
}

// ---- the fighter-state records -----------------------------------------------------------

TEST_F(FighterCommandTest, StateRecordsCarryTheirBitsAndReplayThem) {
    struct Case {
        int32_t state;
        uint8_t opponentFlag;
        int32_t kind, cls;
        int32_t replayedState;
    };
    const Case cases[] = {{7, 1, 0x13, 0x2A, 4}, {-2, 2, 5, 3, 0}, {3, 0, 15, 15, 0}};
    for (const Case& c : cases) {
        game::effects::InitEventStream(game::effects::GetDeferredEventStream(), buffer, 256);
        f1->count15B8 = c.state;
        f0->byteVariables[28] = c.opponentFlag;
        f0->actionKind = c.kind;
        f0->actionClass = c.cls;
        RecordFighterStateEvent(f1);
        EXPECT_EQ(Load8(buffer), 2);
        EXPECT_EQ(Load8(buffer + 1), 0x10 | (c.state > 3 ? 4 : 0) | (c.opponentFlag & 1));
        EXPECT_EQ(Load8(buffer + 2), ((c.kind & 15) << 4) | (c.cls & 15));
        f1->count15B8 = 99;
        EXPECT_EQ(ReplayFighterStateEvent(buffer + 1), buffer + 3);
        EXPECT_EQ(f1->count15B8, c.replayedState);
        EXPECT_EQ(f0->byteVariables[28], c.opponentFlag & 1);
        EXPECT_EQ(f0->actionKind, c.kind & 15);
        EXPECT_EQ(f0->actionClass, c.cls & 15);
    }
}

TEST_F(FighterCommandTest, VariableRecordsKeepSixBitsAndOneFlag) {
    f1->byteVariables[51] = 3;
    f1->shortVariables[9] = 70;
    RecordVariableStateEvent(f1);
    EXPECT_EQ(Load8(buffer), 4);
    EXPECT_EQ(Load8(buffer + 1), 0x80 | 0x40 | 6);
    f1->byteVariables[51] = 0;
    f1->shortVariables[9] = 0;
    EXPECT_EQ(ReplayVariableStateEvent(buffer + 1), buffer + 2);
    EXPECT_EQ(f1->byteVariables[51], 1);
    EXPECT_EQ(f1->shortVariables[9], 6);
}

TEST_F(FighterCommandTest, SoundRecordsKeepTheLevelInSixteenBits) {
    game::sound::g_fighterSoundImageData.levelEncodeScale = 256.0f;
    game::sound::g_fighterSoundImageData.levelDecodeScale = 1.0f / 256.0f;
    auto choices = game::sound::RecordedSounds();
    struct Case {
        float level, replayed;
    };
    const Case cases[] = {{0.5f, 0.5f}, {-1.25f, -1.25f}, {0.001f, 0.0f}, {128.0f, -128.0f}};
    for (const Case& c : cases) {
        game::effects::InitEventStream(game::effects::GetDeferredEventStream(), buffer, 256);
        choices->selector[1] = 0x1B;
        choices->variant[1] = 0x1FF;
        choices->level[1] = c.level;
        RecordSoundStateEvent(f1);
        EXPECT_EQ(Load8(buffer), 3);
        EXPECT_EQ(Load8(buffer + 1), 0x1B);
        EXPECT_EQ(Load8(buffer + 2), 0xFF);
        choices->level[1] = 99.0f;
        EXPECT_EQ(ReplaySoundStateEvent(buffer + 1), buffer + 5);
        EXPECT_EQ(choices->selector[1], 0xB);
        EXPECT_EQ(choices->variant[1], 0xFF);
        EXPECT_EQ(choices->level[1], c.replayed) << c.level;
    }
}

TEST_F(FighterCommandTest, RecordsNamingAFighterAboveOneAreSkipped) {
    const GuestAddress p = Alloc(8);
    auto choices = game::sound::RecordedSounds();
    choices->selector[0] = 1;
    choices->selector[1] = 1;
    Store32(p, 0x25061234);  // fighter 2
    const uint32_t stateWord = f0->count15B8;
    EXPECT_EQ(ReplayFighterStateEvent(p), p + 2);
    EXPECT_EQ(ReplaySoundStateEvent(p), p + 4);
    EXPECT_EQ(f0->count15B8, static_cast<int32_t>(stateWord));
    EXPECT_EQ(choices->selector[0], 1);
    EXPECT_EQ(choices->selector[1], 1);
    EXPECT_EQ(Load32(game::sound::kRecordedSoundChoicesAddress + sizeof(game::sound::RecordedSoundChoices)), 0u);
}

}  // namespace

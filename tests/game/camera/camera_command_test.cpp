// The camera commands and the command-camera set-ups.
#include <vector>

#include "direction_fixture.h"
#include "game/framework/math/math_angle.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "support/log_capture.h"

namespace game::camera::testing {
namespace {

class CameraCommandTest : public DirectionTest {};

constexpr int32_t kKeep = -2;  // the child's class is not changed by the command

// After the match layout (children 0:0, 1:6, 4:3, 5:1, 6:2, 7:1; child 0 shown;
// a kind-5 work in slot 7) each command leaves these children, shown child,
// names and slot kinds.
TEST_F(CameraCommandTest, EachCommandBuildsItsChildrenAndInstallsItsWork) {
    struct Case {
        int32_t command, argument;
        int32_t classes[8];
        int32_t shown;  // -1: the match layout's child 0 stays shown
        int32_t slot3, slot5, slot7;
        int32_t namedSlot, nameNumber;
        int32_t commandId;
    } cases[] = {
        {0, 0, {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}, 0, 0, 0, 0, -1, 0, 0},
        {1, 0, {kKeep, kKeep, kKeep, 7, kKeep, 1, kKeep, kKeep}, 0, 3, 0, 5, 3, 1, 1},
        {2, 0, {kKeep, kKeep, kKeep, 4, kKeep, kKeep, kKeep, kKeep}, 3, 0, 0, 5, -1, 0, 2},
        {2, 1, {kKeep, kKeep, kKeep, 4, kKeep, kKeep, kKeep, kKeep}, 3, 0, 0, 5, -1, 0, 2},
        {2, 2, {kKeep, kKeep, kKeep, 4, kKeep, kKeep, kKeep, kKeep}, 3, 4, 0, 5, -1, 0, 2},
        {2, 3, {kKeep, kKeep, kKeep, -1, kKeep, kKeep, kKeep, kKeep}, 0, 0, 0, 5, -1, 0, 2},
        {3, 1, {kKeep, kKeep, kKeep, 1, kKeep, kKeep, kKeep, kKeep}, 3, 2, 0, 5, -1, 0, 3},
        {4, 0, {kKeep, kKeep, 7, 1, kKeep, kKeep, kKeep, kKeep}, 0, 12, 0, 5, 2, 6, 4},
        {6, 9, {kKeep, kKeep, kKeep, 1, kKeep, kKeep, kKeep, kKeep}, 3, 11, 0, 5, -1, 0, 6},
        {7, 0, {kKeep, kKeep, kKeep, 1, kKeep, kKeep, kKeep, kKeep}, 3, 6, 0, 5, -1, 0, 7},
        {8, 0, {kKeep, kKeep, kKeep, 5, kKeep, kKeep, kKeep, kKeep}, 3, 7, 0, 5, -1, 0, 8},
        {9, 0, {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}, 0, 0, 0, 5, -1, 0, 9},
        {10, 3, {kKeep, kKeep, kKeep, kKeep, kKeep, 1, kKeep, kKeep}, 5, 0, 8, 5, -1, 0, 10},
        {11, 0, {kKeep, kKeep, kKeep, 1, kKeep, kKeep, kKeep, kKeep}, 3, 9, 0, 5, -1, 0, 11},
        {12, 0, {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}, 0, 0, 0, 5, -1, 0, 12},
        {13, 0, {kKeep, kKeep, kKeep, 7, kKeep, kKeep, kKeep, kKeep}, 3, 13, 0, 5, 3, 2, 13},
        {14, 0, {kKeep, kKeep, kKeep, 7, kKeep, kKeep, kKeep, kKeep}, 3, 14, 0, 5, 3, 3, 14},
        {15, 0, {-1, -1, kKeep, 7, -1, 1, 2, -1}, 6, 0, 0, 5, 3, 4, 15},
        {16, 0, {kKeep, kKeep, kKeep, 7, kKeep, 1, kKeep, 1}, 3, 16, 0, 5, 3, 5, 16},
        {17, 0, {kKeep, kKeep, 7, 1, kKeep, 1, kKeep, 1}, 0, 12, 0, 5, 2, 6, 17},
        {18, 0, {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}, 0, 0, 0, 5, -1, 0, 18},
        {-1, 0, {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}, 0, 0, 0, 5, -1, 0, -1},
    };
    const int32_t layout[8] = {0, 6, -1, -1, 3, 1, 2, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "command " << c.command << " argument " << c.argument);
        MatchLayout();
        ASSERT_EQ(Shown(), 0);
        ASSERT_EQ(Table()->kinds[7], 5);
        RunCameraCommand(f0_.Address(), c.command, 0, c.argument, 0);
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(Class(i), c.classes[i] == kKeep ? layout[i] : c.classes[i]) << "child " << i;
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Table()->kinds[3], c.slot3);
        EXPECT_EQ(Table()->kinds[5], c.slot5);
        EXPECT_EQ(Table()->kinds[7], c.slot7);
        EXPECT_EQ(Table()->kinds[8], 1);  // the permanent work stays
        if (c.namedSlot >= 0) {
            EXPECT_EQ(NameOf(c.namedSlot), "N" + std::to_string(c.nameNumber));
        }
        EXPECT_EQ(*CameraCommandId(), c.commandId);
    }
}

TEST_F(CameraCommandTest, WorkFieldsOfTheCommands) {
    MatchLayout();
    RunCameraCommand(f1_.Address(), 6, 0, 77, 0);
    GuestPtr<SwayCameraWork> sway = Work<SwayCameraWork>(3);
    EXPECT_EQ(sway->fighter.Address(), f1_.Address());
    EXPECT_EQ(sway->commandValue, 77);
    EXPECT_EQ(sway->work.enabled, 1);
    EXPECT_EQ(sway->work.stepCounter, 0);

    RunCameraCommand(f1_.Address(), 8, 0, 0, 0);
    GuestPtr<SideDollyCameraWork> dolly = Work<SideDollyCameraWork>(3);
    EXPECT_EQ(dolly->trackedFighter.Address(), f1_.Address());
    EXPECT_EQ(dolly->sideFlag, 0);
    EXPECT_EQ(Permanent()->blendMode, 1);  // the blend reset
    EXPECT_EQ(Permanent()->blendFrames, 1);

    RunCameraCommand(0, 1, 0, 0, 0);
    GuestPtr<TrackCameraWork> track = TrackCameraWorkBody();
    EXPECT_EQ(track->work.stepCounter, -1);
    EXPECT_EQ(track->subject.Address(), 0x03u);  // the stage kind's low byte
    EXPECT_EQ(track->work.enabled, 1);
    EXPECT_EQ(CameraGetChild(controller_, 5)->enabled, 0);

    RunCameraCommand(0, 13, 0, 0, 0);
    EXPECT_EQ(track->trackLoop, 1);
    EXPECT_EQ(track->layoutWord, 1);
    EXPECT_EQ(track->trackChild, 3);
    EXPECT_EQ(track->trackKind, 0);
    EXPECT_EQ(track->trackMirror, 0);
    EXPECT_EQ(track->subject.Address(), 0x03u);

    RunCameraCommand(0, 4, 0, 0, 0);
    GuestPtr<HandOverCameraWork> hand = Work<HandOverCameraWork>(3);
    EXPECT_EQ(hand->work.enabled, 0);
    EXPECT_EQ(hand->work.stepCounter, 0);
    NodePtr shot = CameraGetChild(controller_, 2);
    EXPECT_EQ(shot->groundMode, 3);
    EXPECT_FLOAT_EQ(shot->floorHeight, g_cameraCommandImageData.shotChildFloorHeight);
    NodePtr node3 = CameraGetChild(controller_, 3);
    EXPECT_EQ(node3->groundMode, 2);
    EXPECT_FLOAT_EQ(node3->floorHeight, g_cameraCommandImageData.disabledFloorHeight);
}

TEST_F(CameraCommandTest, CommandZeroEmptiesTheDirectedSlotsOnly) {
    MatchLayout();
    RunCameraCommand(f0_.Address(), 10, 0, 2, 0);
    RunCameraCommand(f0_.Address(), 7, 0, 0, 0);
    GuestAddress permanent = Table()->slots[8].Address();
    RunCameraCommand(f0_.Address(), 0, 0, 0, 0);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Table()->kinds[i], 0);
        EXPECT_EQ(Table()->slots[i].Address(), 0u);
    }
    EXPECT_EQ(Table()->kinds[8], 1);
    EXPECT_EQ(Table()->slots[8].Address(), permanent);
}

TEST_F(CameraCommandTest, CommandFiveInTheViewerModeOnlyRecordsSeventeen) {
    MatchLayout();
    flow::GetGameState()->gameMode = 10;
    RunCameraCommand(f0_.Address(), 5, 0, 0x22, 0);
    EXPECT_EQ(*CameraCommandId(), 17);
    EXPECT_EQ(ShotCameraWorkBody()->requestWord, 0u);
    EXPECT_EQ(Permanent()->orbitRunning, 0);
    flow::GetGameState()->gameMode = 1;
    RunCameraCommand(f0_.Address(), 5, 0, 0x22, 0);
    EXPECT_EQ(*CameraCommandId(), 4);
    EXPECT_EQ(ShotCameraWorkBody()->requestWord & 0x22u, 0x22u);  // completed by the orbit set-up
    EXPECT_EQ(ShotCameraWorkBody()->track.subject.Address(), f0_.Address());
    EXPECT_EQ(Permanent()->orbitRunning, 1);
    EXPECT_EQ(*CameraWorkFlags(), 1);
    EXPECT_EQ(ShotCameraWorkBody()->startTime, 15);
}

TEST_F(CameraCommandTest, PresetNumbersOfCommandTen) {
    // A table of 20 presets in the game image.
    const GuestAddress image = 0x82600000;
    struct Case {
        int32_t argument;
        GuestAddress table, expectTable;
        int32_t preset;  // 0: drawn 1..18
    } cases[] = {
        {19, 0, kOrbitPresetTableAddress, 19}, {20, 0, kOrbitPresetTableAddress, 1},
        {-1, 0, kOrbitPresetTableAddress, 1},  {7, image, image, 7},
        {0, 0, kOrbitPresetTableAddress, 0},   {0, image, image, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        MatchLayout();
        RunCameraCommand(f1_.Address(), 10, 0, c.argument, c.table);
        GuestPtr<PresetOrbitCameraWork> w = Work<PresetOrbitCameraWork>(5);
        const int32_t n = w->presetNumber;
        if (c.preset == 0) {
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 18);
        } else {
            EXPECT_EQ(n, c.preset);
        }
        EXPECT_EQ(w->preset.Address(), c.expectTable + static_cast<uint32_t>(n) * sizeof(OrbitPreset));
        EXPECT_EQ(w->fighter.Address(), f1_.Address());
        EXPECT_EQ(w->work.stepCounter, 0);
        EXPECT_EQ(Shown(), 5);
    }
}

TEST_F(CameraCommandTest, APresetTableOutsideTheGameDataIsRefused) {
    // Deliberate difference: a caller's table that is neither in the image
    // nor in the game heap is not read; the built-in table stands in.
    guest::testing::LogCapture log("cpu");
    MatchLayout();
    const GuestAddress stray = Alloc(20 * sizeof(OrbitPreset));  // the fixture heap: neither
    RunCameraCommand(f0_.Address(), 10, 0, 4, stray);
    EXPECT_EQ(Work<PresetOrbitCameraWork>(5)->preset.Address(), kOrbitPresetTableAddress + 4 * sizeof(OrbitPreset));
    bool refused = false;
    for (const auto& line : log.CategoryLines()) refused = refused || line.text.find("refused") != std::string::npos;
    EXPECT_TRUE(refused);
    // The image's end: a table whose last record crosses it is refused too.
    RunCameraCommand(f0_.Address(), 10, 0, 4, 0x82670000 - 10 * sizeof(OrbitPreset));
    EXPECT_EQ(Work<PresetOrbitCameraWork>(5)->preset.Address(), kOrbitPresetTableAddress + 4 * sizeof(OrbitPreset));
    RunCameraCommand(f0_.Address(), 10, 0, 4, 0x00200000);  // the game heap
    EXPECT_EQ(Work<PresetOrbitCameraWork>(5)->preset.Address(), 0x00200000 + 4 * sizeof(OrbitPreset));
}

TEST_F(CameraCommandTest, PairShotVariants) {
    const CameraCommandImageData& k = g_cameraCommandImageData;
    struct Case {
        int32_t argument, stageKind, pairMode;
        uint32_t low, high;
    } cases[] = {
        {1, 0x05, 0, 2, 2}, {1, 0x22, 0, 2, 2}, {0, 0x106, 0, 0, 5}, {0, 0x22, 0, 2, 5}, {1, 0x05, 1, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.argument << " " << c.stageKind << " " << c.pairMode);
        for (int round = 0; round < 12; ++round) {
            MatchLayout();
            flow::CurrentStage()->stageKind = c.stageKind;
            GetCameraStateWords()->pairShotMode = static_cast<int16_t>(c.pairMode);
            RunCameraCommand(f0_.Address(), 3, 0, c.argument, 0);
            GuestPtr<ApproachCameraWork> w = Work<ApproachCameraWork>(3);
            const uint32_t v = w->variant;
            EXPECT_GE(v, c.low);
            EXPECT_LE(v, c.high);
            EXPECT_EQ(w->work.enabled, 1);
            EXPECT_EQ(w->work.stepCounter, 0);
            EXPECT_FLOAT_EQ(w->pitchGoal, k.pairPitchGoal[v]);
            EXPECT_FLOAT_EQ(w->rollGoal, v >= 4 ? k.pairRollGoal[v - 4] : 0.0f);
            EXPECT_FLOAT_EQ(w->distanceRate, k.pairDistanceRate[v]);
            EXPECT_FLOAT_EQ(w->angleRate, k.pairAngleRate[v]);
            const float yaw =
                framework::AngleAtan2(f1_->position[2] - f0_->position[2], f1_->position[0] - f0_->position[0]);
            EXPECT_FLOAT_EQ(w->yawGoal, WrapAngle(-yaw));
            NodePtr node = CameraGetChild(controller_, 3);
            EXPECT_FLOAT_EQ(node->targetLookAt.x, (f0_->position[0] + f1_->position[0]) * 0.5f);
            EXPECT_FLOAT_EQ(node->targetLookAt.z, (f0_->position[2] + f1_->position[2]) * 0.5f);
            if (v <= 1) {
                EXPECT_FLOAT_EQ(node->targetDistance, k.pairDistance[0]);
                EXPECT_FLOAT_EQ(node->targetYaw,
                                v == 0 ? WrapAngle(-yaw) + k.pairYawOffset[0] : WrapAngle(-yaw) - k.pairYawOffset[0]);
            } else if (v <= 3) {
                EXPECT_FLOAT_EQ(node->targetLookAt.y, k.pairLookHeight);
                EXPECT_FLOAT_EQ(node->targetDistance, k.pairDistance[1]);
                EXPECT_FLOAT_EQ(node->targetPitch, k.pairPitch[1]);
                EXPECT_FLOAT_EQ(node->targetYaw, WrapAngle(-yaw) - k.pairYawOffset[1]);
            } else {
                EXPECT_FLOAT_EQ(node->targetDistance, k.pairDistance[2]);
                EXPECT_FLOAT_EQ(node->targetPitch, k.pairWidePitch[v - 4]);
                EXPECT_FLOAT_EQ(node->targetRoll, k.pairWideRoll[v - 4]);
                EXPECT_FLOAT_EQ(node->targetYaw, WrapAngle(-yaw));
            }
        }
    }
}

TEST_F(CameraCommandTest, FighterShotsOfCommandTwo) {
    const CameraCommandImageData& k = g_cameraCommandImageData;
    struct Case {
        bool fighterOne;
        int32_t argument;
    } cases[] = {{false, 0}, {true, 0}, {false, 1}, {true, 1}, {false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fighterOne << " " << c.argument);
        MatchLayout();
        GuestPtr<fight::FighterRecord> s = c.fighterOne ? f1_ : f0_;
        const int pc = c.fighterOne ? 1 : 0;
        RunCameraCommand(s.Address(), 2, 0, c.argument, 0);
        GuestPtr<CommandCamera> cam(CameraGetChild(controller_, 3).Address());
        EXPECT_EQ(cam->node.enabled, 0);
        EXPECT_EQ(cam->linkedFighter.Address(), s.Address());
        EXPECT_EQ(cam->frameCount, 0);
        if (c.argument == 0) {
            const float yaw = pc == 0 ? s->facingYaw - k.facingYawOffset[0] : s->facingYaw + k.facingYawOffset[1];
            EXPECT_FLOAT_EQ(cam->node.targetYaw, yaw);
            EXPECT_FLOAT_EQ(cam->node.targetPitch, k.facingPitch[pc]);
            EXPECT_FLOAT_EQ(cam->lowerBound[0], pc == 0 ? k.facingPitch[0] : k.facingLowerBound[1]);
            EXPECT_FLOAT_EQ(cam->upperBound[1], k.facingUpperBound[pc]);
            EXPECT_FLOAT_EQ(cam->node.targetDistance, k.facingDistance[pc]);
            EXPECT_FLOAT_EQ(cam->node.yawLimits.speed, k.facingAngleSpeed[pc]);
            EXPECT_EQ(cam->boneIndex, 3);
            EXPECT_EQ(cam->counterMotion, 0);
            EXPECT_EQ(Table()->kinds[3], 0);
        } else if (c.argument == 1) {
            const float a = pc == 0 ? s->facingYaw - k.circleTurn : s->facingYaw + k.circleTurn;
            EXPECT_FLOAT_EQ(cam->node.targetLookAt.x,
                            (f0_->position[0] + f1_->position[0]) * 0.5f + framework::AngleCos(a) * k.circleRadius[pc]);
            EXPECT_FLOAT_EQ(cam->node.targetLookAt.y, 0.25f);  // the lower fighter
            EXPECT_EQ(cam->counterMotion, 1);
            EXPECT_EQ(Table()->kinds[3], 0);
        } else {
            GuestPtr<DriftCameraWork> drift = Work<DriftCameraWork>(3);
            EXPECT_EQ(Table()->kinds[3], 4);
            EXPECT_EQ(drift->driftMode, 2);
            EXPECT_FLOAT_EQ(drift->driftVector[1], k.driftRise);
            EXPECT_FLOAT_EQ(cam->node.targetLookAt.y, (0.25f + 0.5f) * 0.5f);
            EXPECT_EQ(cam->counterMotion, 1);
        }
    }
}

TEST_F(CameraCommandTest, CommandSeventeenFreezesChildZerosFramingInChildSeven) {
    MatchLayout();
    NodePtr c0 = CameraGetChild(controller_, 0);
    CameraSetTargetAngles(c0, 0.01f, 0.2f, 0.03f);
    CameraSetTargetDistance(c0, 7.5f);
    CameraSetTargetLookAt(c0, 1.0f, 2.0f, 3.0f);
    FightCameraPtr fight(c0.Address());
    SetChildSideWords(fight, 1);
    RunCameraCommand(f0_.Address(), 17, 0, 0, 0);
    EXPECT_EQ(fight->fixedFraming, 0);  // side words cleared
    NodePtr n7 = CameraGetChild(controller_, 7);
    EXPECT_EQ(n7->enabled, 0);
    EXPECT_FLOAT_EQ(n7->followRate, g_cameraCommandImageData.frozenChildRates);
    EXPECT_FLOAT_EQ(n7->targetPitch, 0.01f);
    EXPECT_FLOAT_EQ(n7->targetYaw, 0.2f);
    EXPECT_FLOAT_EQ(n7->targetRoll, 0.03f);
    EXPECT_FLOAT_EQ(n7->targetDistance, 7.5f);
    EXPECT_FLOAT_EQ(n7->targetLookAt.z, 3.0f);
    EXPECT_EQ(Work<HandOverCameraWork>(3)->work.enabled, 0);
}

TEST_F(CameraCommandTest, TargetedShotOfAFighterWithoutIndex) {
    MatchLayout();
    f0_->fighterIndex = -1;
    ShotCameraWorkBody()->startTime = 77;
    StartTargetedCameraWork(f0_.Address(), 0x22);
    EXPECT_EQ(*CameraWorkFlags(), 0);
    EXPECT_EQ(ShotCameraWorkBody()->startTime, 77);
    // Blocked while the shot block word is set.
    GetCameraStateWords()->cameraShotBlock = 1;
    Permanent()->orbitRunning = 0;
    StartTargetedCameraWork(f1_.Address(), 0x22);
    EXPECT_EQ(Permanent()->orbitRunning, 0);
    EXPECT_EQ(ShotCameraWorkBody()->track.subject.Address(), f0_.Address());
}

// ---- the command-camera set-ups ----------------------------------------------------------------

TEST_F(CameraCommandTest, FullSetUpStoresBoundsAndClampsTheBone) {
    struct Case {
        int32_t bone, stored;
    } cases[] = {{40, 31}, {31, 31}, {7, 7}, {-1, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        MatchLayout();
        SetupCommandCameraFull(3, 0.3f, 0.1f, 0.2f, -2.0f, 5.0f, 1.5f, 6.0f, 8.0f, 0.01f, 0.02f, 0.03f, 0.04f, 0.05f,
                               0.06f, f1_.Address(), c.bone, 0.5f, 0.6f, 0.7f);
        GuestPtr<CommandCamera> cam(CameraGetChild(controller_, 3).Address());
        EXPECT_EQ(cam->boneIndex, c.stored);
        EXPECT_FLOAT_EQ(cam->lowerBound[0], -2.0f);
        EXPECT_FLOAT_EQ(cam->lowerBound[1], -2.0f);
        EXPECT_FLOAT_EQ(cam->lowerBound[2], -1.0f);
        EXPECT_FLOAT_EQ(cam->upperBound[0], 1.5f);
        EXPECT_EQ(cam->counterMotion, 0);
        EXPECT_EQ(cam->frameCount, 0);
        EXPECT_EQ(cam->frameLimit, 180);
        EXPECT_EQ(cam->node.enabled, 0);
        EXPECT_FLOAT_EQ(cam->node.angleRate, 0.3f);
        EXPECT_FLOAT_EQ(cam->node.followRate, 0.3f);
        EXPECT_FLOAT_EQ(cam->node.targetRoll, 0.0f);
        EXPECT_FLOAT_EQ(cam->node.distanceLimits.acceleration, 0.06f);
        EXPECT_FLOAT_EQ(cam->node.rollLimits.speed, 0.0f);
        EXPECT_FLOAT_EQ(cam->node.lookAtOffset[2], 0.7f);
        EXPECT_EQ(Shown(), 3);
    }
}

TEST_F(CameraCommandTest, BasicSetUpSetsAllRatesAndTheCounterMotion) {
    for (int32_t counter : {0, 1, -5}) {
        MatchLayout();
        SetupCommandCameraBasic(3, 0.4f, 0.1f, 0.2f, 6.0f, 0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 1.0f, 2.0f, 3.0f,
                                f0_.Address(), counter);
        GuestPtr<CommandCamera> cam(CameraGetChild(controller_, 3).Address());
        EXPECT_EQ(cam->counterMotion, counter != 0 ? 1 : 0);
        EXPECT_FLOAT_EQ(cam->node.auxRate, 0.4f);
        EXPECT_FLOAT_EQ(cam->node.followRate, 0.4f);
        EXPECT_EQ(cam->frameLimit, 180);
        EXPECT_EQ(cam->boneIndex, 0);
        EXPECT_FLOAT_EQ(cam->lowerBound[0], -1.0f);
        EXPECT_FLOAT_EQ(cam->node.targetLookAt.y, 2.0f);
        EXPECT_EQ(Shown(), 3);
    }
}

}  // namespace
}  // namespace game::camera::testing

namespace game::camera::testing {
namespace {

TEST_F(CameraCommandTest, CommandsBeforeTheControllerIsBoundChangeNoChild) {
    // Deliberate difference: before the camera's start-up binds the main
    // controller to its blend set, naming, clearing, weighting and showing
    // children do nothing (the console wrote through the null set), so the
    // set-ups and commands that the scene flow runs early are harmless.
    controller_->blendSet = BlendSetPtr();
    SetCameraChildName(controller_, 3, CameraChildNameText(1));
    ClearCameraChild(controller_, 2);
    SetCameraChildWeight(controller_, 1, 0.5f);
    EXPECT_FALSE(SwitchCameraChild(controller_, 0));
    InitCameraWorkDefaults();
    for (int32_t command = 0; command < kCameraCommandCount; ++command)
        RunCameraCommand(f0_.Address(), command, 0, 0, 0);
    EXPECT_EQ(*CameraCommandId(), 17);
    EXPECT_EQ(Class(0), -1);
}

}  // namespace
}  // namespace game::camera::testing

// The fight camera: control operations, side choice, reset, framing and
// orientation over two fixture fighters.
#include <cmath>

#include "../fight/ground/ground_fixture.h"
#include "camera_fixture.h"
#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/camera/fight_camera.h"
#include "game/fight/ground/ground_contact.h"
#include "game/input/pad_state.h"
#include "game/opponent/cpu_records.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "support/view_side.h"

namespace game::camera::testing {
namespace {

using fight::FighterRecord;

class FightCameraTest : public CameraTest {
protected:
    FightCameraTest() {
        g_fightCameraImageData = FightCameraImageData{};
        f0_ = fight::GetFighterRecord(0);
        f1_ = fight::GetFighterRecord(1);
        f0_->fighterIndex = 0;
        f1_->fighterIndex = 1;
        f0_->opponent = f1_;
        f1_->opponent = f0_;
        input::PadTime()->frameStepFactor = 1.0f;
        // The body measures run for real: no margin, bones placed by SetBody.
        camera::g_viewSidesImageData.bodyMargin = 0.0f;
        camera_ = FightCameraPtr(PlaceObject(CameraClassTable(0), sizeof(FightCamera)));
        InitCameraNode(NodePtr(camera_.Address()));
        InitFightCamera(camera_);
        camera_->node.classId = 0;
    }

    // Both fighters standing on flat ground with their camera points (their
    // positions) given.
    void Stand(GuestPtr<FighterRecord> f, float x, float y, float z, float size = 1.0f) {
        f->position[0] = x;
        f->position[1] = y;
        f->position[2] = z;
        f->framingSize = size;
        SetBody(f, 0.0f, 2.0f);
    }
    // Bones 1..22 of the current bank between `bottom` and `top`: the camera's
    // body measures find these again.
    void SetBody(GuestPtr<FighterRecord> f, float bottom, float top) {
        f->boneSetIndex = 0;
        for (uint32_t bone = 1; bone <= 22; ++bone) {
            GuestAddress row =
                f.Address() + static_cast<GuestAddress>(offsetof(FighterRecord, boneSets)) + bone * 64u + 48u;
            StoreFloat(row + 4, bone == 2 ? top : bottom);
        }
    }
    void ViewSide(int32_t side) {
        guest::testing::PlaceViewForSide(fight::kFighterRecord0Address, fight::kFighterRecord1Address, side);
    }
    NodePtr node() { return NodePtr(camera_.Address()); }

    GuestPtr<FighterRecord> f0_, f1_;
    FightCameraPtr camera_;
};

// ---- control operations -------------------------------------------------------------------

TEST_F(FightCameraTest, FocusSlotRemembersOnlyRealSlots) {
    struct Step {
        int32_t value;
        int32_t slot, previous;
    } steps[] = {{0, 1, 0}, {1, 2, 1}, {5, 0, 1}, {-1, 0, 1}, {1, 2, 0}};
    camera_->focusSlot = 0;
    camera_->previousFocusSlot = 0;
    for (const Step& s : steps) {
        FightCameraSetFocusSlot(camera_, s.value);
        EXPECT_EQ(camera_->focusSlot, s.slot) << s.value;
        EXPECT_EQ(camera_->previousFocusSlot, s.previous) << s.value;
    }
    FightCameraSetFocusBias(camera_, 1.25f);
    EXPECT_FLOAT_EQ(camera_->focusBias, 1.25f);
}

TEST_F(FightCameraTest, SideWords) {
    struct Case {
        void (*op)(FightCameraPtr);
        int32_t fixed, order;
    } cases[] = {
        {[](FightCameraPtr c) { SetChildSideWords(c, 0); }, -1, -1},
        {[](FightCameraPtr c) { SetChildSideWords(c, 7); }, 1, 1},
        {[](FightCameraPtr c) { ClearChildSideWords(c); }, 0, 0},
        {[](FightCameraPtr c) { FightCameraSetSides(c, 0); }, 9, -1},
        {[](FightCameraPtr c) { FightCameraSetSides(c, 2); }, 9, 1},
        {[](FightCameraPtr c) { FightCameraAutoSides(c); }, 9, 0},
    };
    for (const Case& c : cases) {
        camera_->fixedFraming = 9;
        camera_->sideOrder = 9;
        c.op(camera_);
        EXPECT_EQ(camera_->fixedFraming, c.fixed);
        EXPECT_EQ(camera_->sideOrder, c.order);
    }
}

TEST_F(FightCameraTest, LinkTargetHoldsForOneAutomaticChoice) {
    ViewSide(0);
    SetCameraLinkTarget(camera_, 1, f0_);
    EXPECT_EQ(camera_->fighterB.Address(), f0_.Address());
    EXPECT_EQ(camera_->fighterA.Address(), f1_.Address());
    EXPECT_EQ(camera_->linkPending, 1);
    AssignFightCameraSides(camera_);  // consumed, pair kept
    EXPECT_EQ(camera_->linkPending, 0);
    EXPECT_EQ(camera_->fighterA.Address(), f1_.Address());
    AssignFightCameraSides(camera_);  // by the view again
    EXPECT_EQ(camera_->fighterA.Address(), f0_.Address());
    ViewSide(1);
    AssignFightCameraSides(camera_);
    EXPECT_EQ(camera_->fighterA.Address(), f1_.Address());
    EXPECT_EQ(camera_->fighterB.Address(), f0_.Address());
    SetCameraLinkTarget(camera_, 0, f1_);
    EXPECT_EQ(camera_->fighterA.Address(), f1_.Address());
    EXPECT_EQ(camera_->fighterB.Address(), f0_.Address());
}

TEST_F(FightCameraTest, LeaningCameraCopiesTheFightCameraOfChildZero) {
    ControllerPtr controller = MainCameraController();
    controller->blendSet = NewBlendSet();
    Store32(kActiveCameraControllerAddress, controller.Address());
    FightCameraPtr first(PlaceObject(CameraClassTable(0), sizeof(FightCamera)));
    camera_->node.classId = 6;
    ViewSide(1);  // the view alone would put fighter 1 first
    struct Case {
        const char* name;
        int32_t childClass;  // -1: slot 0 empty
        GuestAddress childFirst;
        GuestAddress expectFirst;
    } cases[] = {
        {"fight camera with fighter 0 first", 0, fight::kFighterRecord0Address, fight::kFighterRecord0Address},
        {"leaning camera with fighter 1 first", 6, fight::kFighterRecord1Address, fight::kFighterRecord1Address},
        {"empty slot: by the view", -1, fight::kFighterRecord0Address, fight::kFighterRecord1Address},
        {"another class: by the view", 1, fight::kFighterRecord0Address, fight::kFighterRecord1Address},
        {"no fighter linked: by the view", 0, 0, fight::kFighterRecord1Address},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first->node.classId = c.childClass;
        first->fighterA = c.childFirst;
        BlendSetSetChild(controller->blendSet, 0, c.childClass < 0 ? NodePtr() : NodePtr(first.Address()));
        AssignFightCameraSides(camera_);
        EXPECT_EQ(camera_->fighterA.Address(), c.expectFirst);
        EXPECT_NE(camera_->fighterB.Address(), c.expectFirst);
    }
    Store32(kActiveCameraControllerAddress, 0);
    AssignFightCameraSides(camera_);  // no active controller: no view, fighter 0 first
    EXPECT_EQ(camera_->fighterA.Address(), f0_.Address());
}

TEST_F(FightCameraTest, SceneStateTwoReleasesForcedSides) {
    Stand(f0_, 0, 1, 0);
    Stand(f1_, 2, 1, 0);
    ViewSide(1);
    FightCameraSetSides(camera_, 0);  // fighter 0 first
    flow::GetGameState()->sceneState = 3;
    StepFightCamera(camera_);
    EXPECT_EQ(camera_->sideOrder, -1);
    EXPECT_EQ(camera_->fighterA.Address(), f0_.Address());
    f1_->byteVariables[28] = 1;
    flow::GetGameState()->sceneState = 2;
    StepFightCamera(camera_);  // an action runs: still forced
    EXPECT_EQ(camera_->sideOrder, -1);
    f1_->byteVariables[28] = 0;
    StepFightCamera(camera_);
    EXPECT_EQ(camera_->sideOrder, 0);
    EXPECT_EQ(camera_->fighterA.Address(), f1_.Address());
}

// ---- reset ------------------------------------------------------------------------------------

TEST_F(FightCameraTest, ResetGivesTheFightDefaults) {
    const FightCameraImageData& k = g_fightCameraImageData;
    f0_->facingYaw = 0.25f;
    camera_->linkPending = 1;
    camera_->specialByB = 1;
    camera_->specialTurnTarget = 0.5f;
    camera_->previousFocusSlot = 2;
    camera_->fighterA = f1_;
    camera_->sideOrder = -1;
    camera_->heightGapLift = 3.0f;
    node()->pitch = 0.1f;
    node()->enabled = 1;
    InitFightCamera(camera_);
    EXPECT_EQ(node()->enabled, 0);
    EXPECT_EQ(camera_->fighterA.Address(), f0_.Address());
    EXPECT_EQ(camera_->fighterB.Address(), f1_.Address());
    EXPECT_FLOAT_EQ(node()->targetYaw, 0.0f);
    EXPECT_FLOAT_EQ(node()->targetPitch, k.fightStartPitch);
    EXPECT_FLOAT_EQ(node()->targetRoll, 0.0f);
    EXPECT_FLOAT_EQ(camera_->restAngles[0], k.fightStartPitch);
    EXPECT_FLOAT_EQ(camera_->restAngles[1], 0.0f);
    EXPECT_FLOAT_EQ(node()->targetLookAt.y, k.fightLookHeight);
    EXPECT_FLOAT_EQ(node()->targetDistance, k.fightStartDistance);
    EXPECT_FLOAT_EQ(node()->distanceLimits.min, k.spreadOffset);
    EXPECT_FLOAT_EQ(node()->distanceLimits.max, g_cameraImageData.mountMaxDistance);
    EXPECT_FLOAT_EQ(node()->fovScale, g_cameraImageData.mountLensValue);
    EXPECT_FLOAT_EQ(node()->extraScalar, 1.0f);
    EXPECT_FLOAT_EQ(camera_->followSpeed[1], k.followMaxSpeed);
    EXPECT_FLOAT_EQ(camera_->reserved19C[2], k.followAccel);
    EXPECT_FLOAT_EQ(camera_->yawTurnSpeed, k.initialYawTurnSpeed);
    EXPECT_FLOAT_EQ(camera_->focusBias, k.gapPitchScale);
    EXPECT_FLOAT_EQ(camera_->heightGapLift, 0.0f);
    EXPECT_EQ(camera_->sideOrder, 0);
    EXPECT_EQ(camera_->focusSlot, 0);
    // Left as they were.
    EXPECT_EQ(camera_->linkPending, 1);
    EXPECT_EQ(camera_->specialByB, 1);
    EXPECT_FLOAT_EQ(camera_->specialTurnTarget, 0.5f);
    EXPECT_EQ(camera_->previousFocusSlot, 2);
    EXPECT_FLOAT_EQ(node()->pitch, 0.1f);
}

// ---- framing ----------------------------------------------------------------------------------

TEST_F(FightCameraTest, FixedFramingPutsTheTargetsOnTheFraming) {
    const FightCameraImageData& k = g_fightCameraImageData;
    ViewSide(0);
    struct Case {
        const char* name;
        int32_t cls, slot;
        float bias;
        int16_t character;
        float expectX;  // fighters at x 0 and 4
    } cases[] = {
        {"class 0 frames the midpoint", 0, 1, 2.0f, 0, 2.0f},
        {"class 6 without bias frames the midpoint", 6, 1, 0.0f, 0, 2.0f},
        {"class 6 with bias 2 frames fighterB", 6, 1, 2.0f, 0, 4.0f},
        {"class 6 leaning to fighter 1 with bias 2 frames fighter 0", 6, 2, 2.0f, 0, 0.0f},
        {"character 27 leaves the distance unscaled", 0, 0, 0.0f, 27, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitFightCamera(camera_);
        Stand(f0_, 0, 1, 0, 1.4f);
        Stand(f1_, 4, 1, 0, 1.2f);
        f1_->characterId = c.character;
        camera_->node.classId = c.cls;
        camera_->focusSlot = c.slot;
        camera_->focusBias = c.bias;
        camera_->fixedFraming = 1;
        StepFightCamera(camera_);
        EXPECT_FLOAT_EQ(node()->targetLookAt.x, c.expectX);
        EXPECT_FLOAT_EQ(node()->targetLookAt.z, 0.0f);
        EXPECT_FLOAT_EQ(camera_->focusBiasCopy, c.bias);
        float base = std::max(1.4f * k.sizeFactor, k.followMaxSpeed * 4.0f * k.spreadDistanceFactor);
        float sizeC = std::min(1.4f, k.maxFramingSize);
        if (c.character != 27) base *= sizeC;
        float desired = std::min(std::max(base, sizeC * k.sizeDistanceFactor), k.maxDistance);
        EXPECT_FLOAT_EQ(node()->targetDistance, desired);
        EXPECT_EQ(node()->groundMode, 2);
        EXPECT_FLOAT_EQ(node()->floorHeight, k.fightFloorHeight);
    }
}

TEST_F(FightCameraTest, HoldKeepsTheTargetsButNotTheGapLift) {
    Stand(f0_, 0, 1, 0);
    Stand(f1_, 3, 3, 1);
    SetPauseWord(1);
    node()->targetLookAt.x = 7.0f;
    node()->targetLookAt.y = 8.0f;
    node()->targetLookAt.z = 9.0f;
    node()->targetDistance = 6.0f;
    node()->targetYaw = 0.4f;
    StepFightCamera(camera_);
    EXPECT_FLOAT_EQ(node()->targetLookAt.x, 7.0f);
    EXPECT_FLOAT_EQ(node()->targetLookAt.y, 8.0f);
    EXPECT_FLOAT_EQ(node()->targetLookAt.z, 9.0f);
    EXPECT_FLOAT_EQ(node()->targetDistance, 6.0f);
    EXPECT_FLOAT_EQ(node()->targetYaw, 0.4f);
    EXPECT_GT(camera_->heightGapLift, 0.0f);
}

TEST_F(FightCameraTest, SmoothedDistanceStepsAndGapPush) {
    const FightCameraImageData& k = g_fightCameraImageData;
    struct Case {
        const char* name;
        float start;    // target distance before the step
        float gapLift;  // heightGapLift carried in (fighters level: it falls)
    } cases[] = {
        {"inside the dead zone only the gap push moves", -1.0f, 2.0f},
        {"zoom out", -3.0f, 0.0f},
        {"zoom in limited below", 20.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitFightCamera(camera_);
        Stand(f0_, 0, 1, 0);
        Stand(f1_, 2, 1, 0);
        // The desired distance of this pair.
        float size = 1.0f, d = 2.0f;
        float desired =
            std::min(std::max(std::max(size * k.sizeFactor, k.followMaxSpeed * d * k.spreadDistanceFactor) * size,
                              size * k.sizeDistanceFactor),
                     k.maxDistance);
        float start = c.start < 0.0f ? desired + (c.start == -1.0f ? 0.05f : c.start) : c.start;
        node()->targetDistance = start;
        camera_->heightGapLift = c.gapLift;
        StepFightCamera(camera_);
        float lift = camera_->heightGapLift;  // after this step's gap rule
        float diff = desired - start;
        float r = std::fabs(diff) <= k.zoomDeadZone ? 0.0f : (diff >= 0.0f ? k.zoomOutRate : k.zoomInRate);
        float step = std::fmaf(std::min(r, 1.0f), diff, lift * k.gapDistancePush);
        step = step > 0.0f ? std::min(step, k.liftScale) : std::max(step, k.maxStepDown);
        EXPECT_NEAR(node()->targetDistance, start + step, 1e-5f);
    }
}

TEST_F(FightCameraTest, GapRateAtOnePoint) {
    const FightCameraImageData& k = g_fightCameraImageData;
    // Both at one point: the gap is 0, so the lift falls at the full rate.
    Stand(f0_, 1, 1, 1);
    Stand(f1_, 1, 1, 1);
    camera_->heightGapLift = 1.0f;
    StepFightCamera(camera_);
    EXPECT_FLOAT_EQ(camera_->heightGapLift, 1.0f - 1.0f * k.gapFallRate);
    EXPECT_FLOAT_EQ(camera_->closeRangeAdjust, 1.0f);
    // A rising gap at distance 0 follows at FrameStep / HeightMargin^4.
    Stand(f1_, 1, 3, 1);
    camera_->heightGapLift = 0.0f;
    StepFightCamera(camera_);
    float gap = std::min(k.gapGain * std::max(2.0f - k.gapDeadZone, 0.0f), k.maxGapLift);
    float rate = std::min(1.0f / std::pow(k.heightMargin, 4.0f), 1.0f);
    EXPECT_FLOAT_EQ(camera_->heightGapLift, gap * rate * k.gapRiseRate);
}

TEST_F(FightCameraTest, LookAtFollowSpeedsRampAndDecay) {
    const FightCameraImageData& k = g_fightCameraImageData;
    for (int32_t fixed : {0, 1}) {
        SCOPED_TRACE(fixed);
        InitFightCamera(camera_);
        Stand(f0_, 0, 1, 0);
        Stand(f1_, 4, 1, 0);  // T = (2, 0)
        camera_->fixedFraming = fixed;
        camera_->followSpeed[2] = 0.1f;
        node()->targetLookAt.x = 2.01f;  // inside the dead zone: x slows down
        node()->targetLookAt.z = 1.0f;   // outside: z speeds up
        StepFightCamera(camera_);
        const float sx = k.followMaxSpeed - k.followDecel;
        const float sz = std::min(0.1f + k.followAccel, k.followMaxSpeed);
        EXPECT_FLOAT_EQ(camera_->followSpeed[0], sx);
        EXPECT_FLOAT_EQ(camera_->followSpeed[2], sz);
        EXPECT_FLOAT_EQ(node()->targetLookAt.x, fixed ? 2.0f : std::fmaf(2.0f - 2.01f, sx, 2.01f));
        EXPECT_FLOAT_EQ(node()->targetLookAt.z, fixed ? 0.0f : std::fmaf(-1.0f, sz, 1.0f));
    }
}

TEST_F(FightCameraTest, SmoothedLookAtHeight) {
    const FightCameraImageData& k = g_fightCameraImageData;
    for (uint8_t alt : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(alt));
        GetCameraGlobals()->altTimingFlag = alt;
        InitFightCamera(camera_);
        Stand(f0_, 0, 1.5f, 0);
        Stand(f1_, 5, 1.5f, 0);
        f0_->groundLevel = 0.4f;
        f1_->groundLevel = 0.2f;
        StepFightCamera(camera_);
        const float spread = std::min(5.0f - k.spreadOffset, k.maxSpread);
        const float floorLift = 0.2f * k.leanFactorB;
        const float baseHeight = (1.5f - k.heightMargin) * 0.25f;
        EXPECT_FLOAT_EQ(camera_->floorLift, floorLift);
        EXPECT_FLOAT_EQ(camera_->baseHeight, baseHeight);
        const float lift = std::min(k.gapPitchScale * k.liftScale * (5.0f - k.liftStartDistance), k.gapPitchScale);
        const float distanceLift = lift * (alt ? k.distanceLiftRateAlt : k.zoomInRate);
        EXPECT_FLOAT_EQ(camera_->distanceLift, distanceLift);
        const float y = baseHeight + (1.0f + (spread * spread * k.spreadLiftGain + floorLift)) + distanceLift;
        EXPECT_NEAR(node()->targetLookAt.y, std::max(y, k.liftScale), 1e-6f);
    }
    GetCameraGlobals()->altTimingFlag = 0;
}

TEST_F(FightCameraTest, PitchLiftRate) {
    const FightCameraImageData& k = g_fightCameraImageData;
    struct Case {
        const char* name;
        float gapLift;       // heightGapLift carried in (level fighters: it falls by a fifth)
        float boneA, boneB;  // bone 1 heights over ground 0.0
        float expectRate;    // from a rate of 0.1
    } cases[] = {
        {"a pitch gap to follow: up", 2.0f, 2.0f, 2.0f, 0.1f + k.pitchBase},
        {"similar heights, crouched: down twice", 0.0f, 1.0f, 1.0f, 0.1f - 2.0f * k.gapDistancePush},
        {"different heights, standing: up", 0.0f, 2.0f, 1.5f, 0.1f + k.pitchBase},
        {"different heights, crouched: up, then down", 0.0f, 1.0f, 0.5f, 0.1f + k.pitchBase - k.gapDistancePush},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitFightCamera(camera_);
        Stand(f0_, 0, 1, 0);
        Stand(f1_, 2, 1, 0);
        f0_->boneSets[0].bones[1].m[3][1] = c.boneA;
        f1_->boneSets[0].bones[1].m[3][1] = c.boneB;
        camera_->heightGapLift = c.gapLift;
        camera_->pitchLiftRate = 0.1f;
        node()->targetPitch = 0.0f;
        StepFightCamera(camera_);
        EXPECT_NEAR(camera_->pitchLiftRate, c.expectRate, 1e-6f);
        const float u = camera_->heightGapPitch;  // pitchLift was 0.0
        EXPECT_NEAR(camera_->pitchLift, u * camera_->pitchLiftRate, 1e-7f);
        EXPECT_NEAR(node()->targetPitch, std::max(k.pitchBase + camera_->pitchLift, k.minPitch), 1e-6f);
    }
}

// ---- orientation ------------------------------------------------------------------------------

TEST_F(FightCameraTest, YawFollowsTheFightersOnlyWhenApart) {
    const FightCameraImageData& k = g_fightCameraImageData;
    struct Case {
        const char* name;
        float x1, bottom1;  // fighter 1's x and body bottom (fighter 0 at 0, body 0..2)
        bool turns;
    } cases[] = {
        {"close and overlapping: no turn", k.yawMinSeparation * 0.5f, 0.0f, false},
        {"apart: turn", 2.0f, 0.0f, true},
        {"one above the other, closer than 1.0: no turn", 0.9f, 2.5f, false},
        {"one above the other, beyond 1.0: turn", 1.1f, 2.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitFightCamera(camera_);
        Stand(f0_, 0, 1, 0);
        Stand(f1_, c.x1, 1, 0);
        SetBody(f1_, c.bottom1, c.bottom1 + 2.0f);
        node()->targetYaw = 0.2f;
        camera_->yawTurnSpeed = 1.0f;  // no speed cap in this table
        StepFightCamera(camera_);
        if (!c.turns) {
            EXPECT_FLOAT_EQ(node()->targetYaw, 0.2f);
            continue;
        }
        // Fighters along +x: atan2(dx, 0) = 0.25, the target yaw 0.0.
        float e = -0.2f;
        float m = std::max(std::fabs(e) - k.yawDeadZone, 0.0f);
        EXPECT_NEAR(node()->targetYaw, 0.2f - k.yawGain * m * m, 1e-6f);
    }
}

TEST_F(FightCameraTest, YawTakesTheShorterWayAndRampsItsSpeed) {
    const FightCameraImageData& k = g_fightCameraImageData;
    Stand(f0_, 0, 1, 0);
    Stand(f1_, 2, 1, 0);        // target yaw 0.0
    node()->targetYaw = 0.75f;  // an error of 0.25 the short way
    camera_->yawTurnSpeed = 0.0f;
    StepFightCamera(camera_);
    EXPECT_FLOAT_EQ(camera_->yawTurnSpeed, k.yawSpeedRamp);
    EXPECT_FLOAT_EQ(node()->targetYaw, 0.75f + k.yawSpeedRamp);
    camera_->yawTurnSpeed = k.yawSpeedMax;  // at the maximum it grows no more
    StepFightCamera(camera_);
    EXPECT_FLOAT_EQ(camera_->yawTurnSpeed, k.yawSpeedMax);
    // Direct: the whole error at once.
    camera_->cutRequest = 1;
    node()->targetYaw = 0.75f;
    StepFightCamera(camera_);
    EXPECT_NEAR(node()->targetYaw, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(node()->yaw, node()->targetYaw);
    EXPECT_FLOAT_EQ(node()->pitch, node()->targetPitch);
    EXPECT_EQ(camera_->cutRequest, 0);
    EXPECT_FLOAT_EQ(node()->angleRate, 1.0f);
}

TEST_F(FightCameraTest, SpecialMoveTurn) {
    const FightCameraImageData& k = g_fightCameraImageData;
    struct Case {
        const char* name;
        bool byA;
        bool held;
    } cases[] = {{"a move of fighterB", false, false}, {"a move of fighterA", true, false}, {"held", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitFightCamera(camera_);
        Stand(f0_, 0, 1, 0);
        Stand(f1_, 2, 1, 0);
        f0_->byteVariables[50] = c.byA ? 1 : 0;
        f1_->byteVariables[50] = c.byA ? 0 : 1;
        SetPauseWord(c.held ? 1 : 0);
        node()->targetYaw = 0.1f;
        StepFightCamera(camera_);
        EXPECT_EQ(camera_->specialState, 1);
        EXPECT_EQ(camera_->specialByB, c.byA ? 0 : 1);
        EXPECT_FLOAT_EQ(camera_->specialTurnTarget, c.byA ? k.specialTurnByA : k.specialTurnByB);
        EXPECT_FLOAT_EQ(camera_->specialStartYaw, 0.1f);
        EXPECT_FLOAT_EQ(camera_->frozenPointB[0], 2.0f);
        // The fighters move; the camera keeps framing where the move began.
        Stand(f1_, 5, 1, 0);
        StepFightCamera(camera_);
        EXPECT_FLOAT_EQ(f1_->position[0], 2.0f);
        if (c.held) {
            EXPECT_FLOAT_EQ(camera_->specialTurn, 0.0f);
            EXPECT_FLOAT_EQ(node()->targetYaw, 0.1f);
        } else {
            float rate = std::min(k.specialTurnRamp, k.rateLimit);
            float turn = camera_->specialTurnTarget * rate;
            EXPECT_FLOAT_EQ(camera_->specialTurn, turn);
            EXPECT_FLOAT_EQ(node()->targetYaw, 0.1f - turn);
        }
        f0_->byteVariables[50] = 0;
        f1_->byteVariables[50] = 0;
        SetPauseWord(0);
        StepFightCamera(camera_);
        EXPECT_EQ(camera_->specialState, 0);
        EXPECT_FLOAT_EQ(camera_->specialTurnTarget, 0.0f);
    }
}

TEST_F(FightCameraTest, EyeFloorRaisesTheLookAtPoint) {
    const FightCameraImageData& k = g_fightCameraImageData;
    g_fightCameraImageData.minPitch = -0.2f;
    g_fightCameraImageData.pitchBase = -0.1f;  // a pitch below the look-at point
    Stand(f0_, 0, 0.2f, 0);
    Stand(f1_, 2, 0.2f, 0);
    camera_->fixedFraming = 1;
    StepFightCamera(camera_);
    float pitch = node()->targetPitch;
    ASSERT_LT(pitch, 0.0f);
    float drop = std::fabs(std::sin(std::fabs(pitch) * 6.2831853f) * node()->targetDistance);
    EXPECT_NEAR(node()->targetLookAt.y - drop, k.rateLimit, 1e-4f);
}

TEST_F(FightCameraTest, LevelLiftFromTheStageGround) {
    const FightCameraImageData& k = g_fightCameraImageData;
    ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 0.0f));
    fight::GroundContacts()->zoneMiddleMarker[0] = 1;
    fight::GroundContacts()->zoneMiddleMarker[1] = 3;
    EXPECT_EQ(GetStageFighterLevel(fight::GroundContacts(), 1), 3);
    Stand(f0_, 0, 1, 0);
    Stand(f1_, 4, 1, 0);
    StepFightCamera(camera_);
    float d = 4.0f;
    float f = std::max(1.0f - k.levelSlopeFar * d * d, k.pitchDeadZone);
    float t = 3.0f * f * k.followAccel;
    float expect = k.maxGapPitch * t / (k.followAccel + t);
    EXPECT_NEAR(camera_->levelLift, expect, 1e-6f);
    // A level that brings the step's denominator to 0.0 takes no step.
    fight::GroundContacts()->zoneMiddleMarker[0] = -1;
    fight::GroundContacts()->zoneMiddleMarker[1] = -1;
    g_fightCameraImageData.levelSlopeFar = 0.0f;  // f = 1.0: t = -FollowAccel
    StepFightCamera(camera_);
    EXPECT_TRUE(std::isfinite(camera_->levelLift));
    EXPECT_NEAR(camera_->levelLift, expect, 1e-6f);
    EXPECT_TRUE(std::isfinite(node()->targetPitch));
    fight::ClearGroundFlags();
    EXPECT_EQ(GetStageFighterLevel(fight::GroundContacts(), 1), 0);
}

TEST_F(FightCameraTest, UpdateStepsThenMoves) {
    ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 0.0f));
    Stand(f0_, 0, 1, 0);
    Stand(f1_, 2, 1, 0);
    camera_->fixedFraming = 1;
    node()->followRate = 0.5f;
    UpdateFightCamera(camera_, 0, 0);
    // The step made the rates 1.0, so the motion step took the look-at point
    // all the way.
    EXPECT_FLOAT_EQ(node()->lookAt[0], 1.0f);
    EXPECT_FLOAT_EQ(node()->distance, node()->targetDistance);
}

TEST_F(FightCameraTest, TheViewSeesTheFightCameraFromItsOrbitAboveTheGround) {
    ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 0.0f));
    BlendSetPtr set(Alloc(sizeof(CameraBlendSet) + kCameraChildStride, 16));
    AccumulatorOf(set)->vtable = CameraNodeClassTable();
    BlendSetSetChild(set, 0, node());
    node()->weight = 1.0f;
    struct Case {
        float lookAt[3], distance, pitch, yaw;
        float eye[3];
    };
    // The eye lies at centre - R (sin y cos p, sin p, cos y cos p) of the
    // half-turned angles: pitch 0 and yaw 0 put it R behind on z; a quarter
    // turn of yaw puts it on x; an orbit that would dip under the ground is
    // held at the ground plus the node floor.
    const Case cases[] = {
        {{1.0f, 1.0f, 0.0f}, 5.0f, 0.0f, 0.0f, {1.0f, 1.0f, 5.0f}},
        {{0.0f, 1.5f, 2.0f}, 4.0f, 0.0f, 0.25f, {4.0f, 1.5f, 2.0f}},
        {{0.0f, 1.0f, 0.0f}, 4.0f, -0.25f, 0.0f, {0.0f, g_cameraImageData.defaultFloorHeight, 0.0f}},
    };
    GuestPtr<framework::Matrix44> view(Alloc(sizeof(framework::Matrix44), 16));
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) node()->lookAt[k] = c.lookAt[k];
        node()->distance = c.distance;
        node()->distanceExtra = 0.0f;
        node()->pitch = c.pitch;
        node()->yaw = c.yaw;
        EvaluateViewCamera(set, view);
        EXPECT_NEAR(set->eyePosition.x, c.eye[0], 1e-4f) << c.yaw << " " << c.pitch;
        EXPECT_NEAR(set->eyePosition.y, c.eye[1], 1e-4f) << c.yaw << " " << c.pitch;
        EXPECT_NEAR(set->eyePosition.z, c.eye[2], 1e-4f) << c.yaw << " " << c.pitch;
    }
}

}  // namespace
}  // namespace game::camera::testing

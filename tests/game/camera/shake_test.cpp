// The controller shake: starts, steps in both timing modes, the hold, the
// undrawn-frame flip and the end.
#include <vector>

#include "camera_fixture.h"
#include "game/camera/camera_controller.h"
#include "game/input/pad_state.h"

namespace game::camera::testing {
namespace {

class ShakeTest : public CameraTest {
protected:
    ShakeTest() {
        g_cameraImageData.shakeStartThreshold = 0.0f;
        g_cameraImageData.shakeStartScale = 1.0f;
        g_cameraImageData.shakeSnapThreshold = 0.001f;
        g_cameraImageData.shakeDecayExponent = 2.0f;
        controller_ = MainCameraController();
        controller_->blendSet = NewBlendSet();
        ResetControllerShake(controller_);
    }
    // One view pass; the frame counter advances after it.
    void Frame() {
        UpdateControllerShake(controller_);
        input::PadTime()->frameCounter = input::PadTime()->frameCounter + 1;
    }
    CameraShake& shake() { return controller_->shake; }
    BlendSetPtr set() { return controller_->blendSet; }
    ControllerPtr controller_;
};

TEST_F(ShakeTest, ResetPutsTheShakeAtRest) {
    EXPECT_EQ(Load32(controller_.Address() + 104), 0u);
    EXPECT_FLOAT_EQ(LoadFloat(controller_.Address() + 84), 1.0f);   // current w
    EXPECT_FLOAT_EQ(LoadFloat(controller_.Address() + 100), 1.0f);  // start w
    EXPECT_FLOAT_EQ(LoadFloat(controller_.Address() + 144), 1.0f);  // decay w
    set()->shiftEnabled = 1;
    set()->viewMatrixMark = 1;
    Frame();
    EXPECT_EQ(set()->shiftEnabled, 0);
    EXPECT_EQ(set()->viewMatrixMark, 0);
}

TEST_F(ShakeTest, StepsAlternateAndDecayInBothTimingModes) {
    struct Case {
        const char* name;
        uint8_t alt;
        float factor;
        std::vector<float> heights;  // the pushed height shift after each frame
    } cases[] = {
        {"factor squared", 0, 0.5f, {1.0f, 1.0f, 1.0f, -0.25f, -0.25f, 0.0625f}},
        {"negative factor squared", 0, -0.5f, {1.0f, 1.0f, 1.0f, -0.25f, -0.25f, 0.0625f}},
        {"factor as it is", 1, 0.5f, {1.0f, 1.0f, 1.0f, -0.5f, -0.5f, 0.25f}},
        {"negative factor keeps the sign", 1, -0.5f, {1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetControllerShake(controller_);
        input::PadTime()->frameCounter = 0;
        GetCameraGlobals()->altTimingFlag = c.alt;
        StartShake(controller_, 1.0f, c.factor);
        for (size_t f = 0; f < c.heights.size(); ++f) {
            Frame();
            EXPECT_FLOAT_EQ(set()->heightShift, c.heights[f]) << "frame " << f;
            EXPECT_EQ(set()->shiftEnabled, 1);
            EXPECT_EQ(set()->viewMatrixMark, f == 2 ? 1 : 0) << "frame " << f;
        }
    }
}

TEST_F(ShakeTest, StartsKeepTheStrongerShakeAndAWeakStartStopsAll) {
    StartYawShake(controller_, 2.0f, 0.5f);
    Frame();
    EXPECT_FLOAT_EQ(set()->yawShift, 2.0f);
    StartYawShake(controller_, 1.0f, 0.9f);  // weaker: nothing changes
    EXPECT_FLOAT_EQ(shake().decayFactor.x, 0.5f);
    EXPECT_EQ(shake().restartRequest, 0);
    EXPECT_EQ(shake().counter, 1);
    StartCrossShake(controller_, 1.5f, 0.5f);  // another axis: a restart
    Frame();
    // The restarted counter equals the value last pushed: nothing this frame.
    EXPECT_EQ(set()->shiftEnabled, 0);
    Frame();
    EXPECT_EQ(set()->shiftEnabled, 1);
    EXPECT_FLOAT_EQ(set()->crossShift, 1.5f);
    EXPECT_FLOAT_EQ(set()->yawShift, 0.0f);
    EXPECT_FLOAT_EQ(shake().currentAmplitude.x, 0.0f);  // the yaw start amplitude was consumed
    StartShake(controller_, 0.0f, 0.5f);                // at the threshold: the whole shake stops
    EXPECT_EQ(shake().active, 0);
    Frame();
    EXPECT_EQ(set()->shiftEnabled, 0);
}

TEST_F(ShakeTest, AZeroFactorEndsTheShakeAtTheFirstStep) {
    for (uint8_t alt : {0, 1}) {
        ResetControllerShake(controller_);
        input::PadTime()->frameCounter = 0;
        GetCameraGlobals()->altTimingFlag = alt;
        StartShake(controller_, 1.0f, 0.0f);
        for (int f = 0; f < 4; ++f) Frame();
        EXPECT_EQ(shake().active, 0);
        EXPECT_EQ(shake().lastApplied, -1);
        EXPECT_EQ(shake().counter, 0);
        EXPECT_EQ(set()->shiftEnabled, 0);
    }
}

TEST_F(ShakeTest, TheHoldFreezesEverything) {
    StartShake(controller_, 1.0f, 0.5f);
    Frame();
    SetPauseWord(1);
    set()->shiftEnabled = 1;
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(shake().counter, 1);
    EXPECT_EQ(set()->shiftEnabled, 1);
    EXPECT_FLOAT_EQ(set()->heightShift, 1.0f);
}

TEST_F(ShakeTest, AnUndrawnFrameFlipsTheStepParity) {
    StartShake(controller_, 1.0f, 0.5f);
    input::PadTime()->drawSuppressFlag = 1;
    Frame();
    EXPECT_EQ(shake().phaseInvert, 1);
    Frame();
    EXPECT_EQ(shake().phaseInvert, 0);
    GetCameraGlobals()->frameTimingFlagA = 1;
    Frame();
    EXPECT_EQ(shake().phaseInvert, 0);
    // A requested invert is taken at the start of the next update.
    input::PadTime()->drawSuppressFlag = 0;
    shake().phaseChangeRequest = 1;
    shake().requestedInvert = 1;
    Frame();
    EXPECT_EQ(shake().phaseInvert, 1);
    EXPECT_EQ(shake().phaseChangeRequest, 0);
}

TEST_F(ShakeTest, StartsWithoutAControllerAreRefused) {
    // An effect command's shake before any camera is active hands the
    // starters a null controller: nothing is written (the shake fields would
    // lie in the null page), and a later start on a real controller runs.
    Store32(kActiveCameraControllerAddress, 0);
    for (float amplitude : {1.0f, 0.0f}) {  // above and at the start threshold
        StartYawShake(ActiveCameraController(), amplitude, 0.5f);
        StartShake(ActiveCameraController(), amplitude, 0.5f);
        StartCrossShake(ActiveCameraController(), amplitude, 0.5f);
        CallRegistered<&StartShake>(ActiveCameraController(), amplitude, 0.5f);
    }
    EXPECT_EQ(shake().active, 0);
    StartShake(controller_, 1.0f, 0.5f);
    EXPECT_EQ(shake().active, 1);
    EXPECT_FLOAT_EQ(shake().startAmplitude.y, 1.0f);
}

TEST_F(ShakeTest, TheShakeEndsWhenAllAxesFallBelowTheSnap) {
    StartShake(controller_, 1.0f, 0.1f);  // decays by 0.01 per step
    std::vector<int32_t> active;
    for (int f = 0; f < 8; ++f) {
        Frame();
        active.push_back(shake().active);
    }
    EXPECT_EQ(active, (std::vector<int32_t>{1, 1, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(shake().lastApplied, -1);
    EXPECT_EQ(set()->shiftEnabled, 0);
}

}  // namespace
}  // namespace game::camera::testing

// The node animation scripts: each instruction, the end and unknown opcodes,
// and the bounds a script runs within (its stream's end, the window factors,
// the index count, the step budget).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/fake_routine.h"
#include "game/framework/random.h"
#include "game/records/fighter_record.h"
#include "game/render/collision/collision_geometry.h"
#include "game/render/model_instance.h"
#include "game/render/instances/node_anim_script.h"
#include "game/sound/stage_ambience.h"
#include "support/guest_fixture.h"
#include "support/sound_request_probe.h"

namespace game::render {
namespace {

using framework::Float4;
using framework::Matrix44;

class NodeScriptTest : public guest::testing::GuestTest {
protected:
    static constexpr uint32_t kScriptBytes = 8192;

    NodeScriptTest() {
        g_nodeScriptImageData = NodeScriptImageData{};
        g_nodeScriptImageData.levelScale = 1.0f / 255.0f;
        g_nodeScriptImageData.smoothingRate = 0.5f;
        g_nodeScriptImageData.levelQuantum = 255.0f;
        g_nodeScriptImageData.snapThreshold = 0.01f;
        g_nodeScriptImageData.snapValue = 0.0f;
        g_nodeScriptImageData.flickerFactor = 3.0f;
        g_nodeScriptImageData.gravity = 10.0f;
        g_nodeScriptImageData.launch[0] = 0.0f, g_nodeScriptImageData.launch[1] = 1.0f;
        g_nodeScriptImageData.launch[2] = 4.0f;
        model_ = GuestPtr<ModelInstance>(Alloc(sizeof(ModelInstance)));
        context_ = GuestPtr<EnvironmentContext>(Alloc(sizeof(EnvironmentContext)));
        script_ = Alloc(kScriptBytes);
        model_->itemStreamEnd = script_ + kScriptBytes;
        matrix_ = GuestPtr<Matrix44>(Alloc(sizeof(Matrix44)));
        Identity();
        vis_ = framework::FloatPtr(Alloc(4));
        *vis_ = 1.0f;
        context_->timeStep = 0.25f;
        context_->cameraPosition = Float4{0.0f, 0.0f, 0.0f, 1.0f};
        // A view matrix whose column 1 (the camera's up axis) is +y.
        for (int i = 0; i < 4; ++i) context_->viewMatrix.m[i][i] = 1.0f;
        window_ = Alloc(12);
        factors_ = Alloc(16);
        Store16(window_ + 2, 4);
        Store32(window_ + 8, factors_);
        context_->windowBlock = window_;
    }

    void Identity() {
        std::memset(HostPtr(matrix_.Address()), 0, sizeof(Matrix44));
        for (int i = 0; i < 4; ++i) matrix_->m[i][i] = 1.0f;
    }
    GuestAddress At(uint32_t offset) const { return script_ + offset; }
    void Op(uint32_t at, uint8_t op) { Store8(At(at), op); }
    void Byte(uint32_t at, uint8_t v) { Store8(At(at), v); }
    void Flt(uint32_t at, float v) { StoreFloat(At(at), v); }
    float Get(uint32_t at) const { return LoadFloat(At(at)); }
    void Run() { RunNodeAnimScript(model_, context_, script_, matrix_, vis_); }
    void Factors(std::initializer_list<float> f) {
        uint32_t i = 0;
        for (float v : f) StoreFloat(factors_ + 4 * i++, v);
    }

    GuestPtr<ModelInstance> model_;
    GuestPtr<EnvironmentContext> context_;
    GuestAddress script_ = 0, window_ = 0, factors_ = 0;
    GuestPtr<Matrix44> matrix_;
    framework::FloatPtr vis_;
};

TEST_F(NodeScriptTest, AnOpcodeOf14OrMoreBecomesTheEndAndChangesNothing) {
    Op(0, 20);
    *vis_ = 0.7f;
    Run();
    EXPECT_EQ(Load8(At(0)), 0);
    EXPECT_EQ(*vis_, 0.7f);
    EXPECT_EQ(matrix_->m[3][3], 1.0f);
}

TEST_F(NodeScriptTest, CameraDistanceRange) {
    struct Case {
        uint8_t invert;
        float distance;
        float vis;
    };
    for (const Case c : {Case{0, 7.0f, 1.0f}, Case{0, 12.0f, 0.0f}, Case{1, 7.0f, 0.0f}, Case{1, 12.0f, 1.0f}}) {
        Op(0, kScriptCameraDistance);
        Byte(1, c.invert);
        Flt(8, 5.0f), Flt(12, 10.0f), Flt(16, c.distance), Flt(20, 0.0f), Flt(24, 0.0f);
        Op(32, kScriptEnd);
        *vis_ = 1.0f;
        Run();
        EXPECT_EQ(*vis_, c.vis) << int(c.invert) << " " << c.distance;
    }
}

TEST_F(NodeScriptTest, FacingRange) {
    struct Case {
        uint8_t mode;
        float dot;
        bool fails;
        float vis;
    };
    const Case cases[] = {{0, 0.9f, false, 1.0f}, {0, 0.6f, false, 0.5f}, {0, 0.3f, true, 0.0f},
                          {1, 0.9f, true, 0.0f},  {1, 0.3f, false, 1.0f}, {1, 0.6f, false, 0.5f}};
    context_->cameraAxis = Float4{1.0f, 0.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        Op(0, kScriptFacing);
        Byte(1, c.mode), Byte(2, 1);
        Flt(8, 0.8f), Flt(12, 0.4f), Flt(16, -c.dot);  // the absolute flag turns it positive
        Op(32, kScriptEnd);
        *vis_ = 0.25f;
        Run();
        EXPECT_NEAR(*vis_, c.vis, 1e-6f) << int(c.mode) << " " << c.dot;
    }
}

TEST_F(NodeScriptTest, WindowLightTakesTheLeastLitFactorAndFailsWithoutLight) {
    Op(0, kScriptWindowLight);
    Byte(2, 2), Byte(4, 0), Byte(5, 1);
    Op(16, kScriptEnd);
    Factors({-1.0f, 0.3f});
    Run();
    // old 0, target 0.3, rate 0.5: 0.15; the level byte keeps 0.15 x 255.
    EXPECT_FLOAT_EQ(*vis_, 0.15f);
    EXPECT_EQ(Load8(At(3)), 38);
    Factors({-1.0f, -0.5f});
    Run();
    EXPECT_EQ(*vis_, 0.0f);
    // Mode 1 fails when any factor is lit.
    Byte(1, 1);
    Run();
    EXPECT_EQ(*vis_, 1.0f);
    Factors({-1.0f, 0.5f});
    Run();
    EXPECT_EQ(*vis_, 0.0f);
}

TEST_F(NodeScriptTest, WindowLightReadsNoIndexPastItsRecordNorFactorPastTheArray) {
    Op(0, kScriptWindowLight);
    Byte(2, 255);                                  // a count that would run over the next record
    for (uint32_t i = 4; i < 16; ++i) Byte(i, 9);  // indexes past the four factors
    Op(16, kScriptEnd);
    Byte(17, 0);  // the next record's bytes, read as indexes they would light the window
    Factors({0.5f, 0.5f, 0.5f, 0.5f});
    Run();
    EXPECT_EQ(*vis_, 0.0f);  // no valid index: no light
    context_->windowBlock = 0;
    *vis_ = 1.0f;
    Run();
    EXPECT_EQ(*vis_, 0.0f);
}

TEST_F(NodeScriptTest, SpinAboutYTurnsTheNodeAndWrapsTheAngle) {
    Op(0, kScriptSpinY);
    Flt(4, 1.0f), Flt(8, 0.9f);
    Op(16, kScriptEnd);
    Run();
    EXPECT_NEAR(Get(8), 0.15f, 1e-6f);
    EXPECT_NEAR(matrix_->m[0][0], std::cos(0.15f * 2.0f * 3.14159265f), 1e-3f);
    EXPECT_EQ(matrix_->m[3][0], 0.0f);
    // Jitter moves the translation by random amounts below the amplitude.
    Identity();
    Byte(2, 1), Flt(12, 2.0f);
    Run();
    EXPECT_GE(matrix_->m[3][0], 0.0f);
    EXPECT_LT(matrix_->m[3][0], 2.0f);
}

TEST_F(NodeScriptTest, FaceTheCameraKeepsTheTranslationAndPointsRowTwoAway) {
    matrix_->m[3][2] = 5.0f;
    Op(0, kScriptFaceCamera);
    Op(16, kScriptEnd);
    Run();
    EXPECT_NEAR(matrix_->m[2][2], 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(matrix_->m[0][0]), 1.0f, 1e-6f);
    EXPECT_EQ(matrix_->m[3][2], 5.0f);
    EXPECT_EQ(matrix_->m[0][3], 0.0f);
}

TEST_F(NodeScriptTest, FlickerWithoutAmplitudesIsFullyVisibleAndItsPhaseWraps) {
    Op(0, kScriptFlicker);
    Flt(12, 0.9f);
    Op(16, kScriptEnd);
    *vis_ = 0.2f;
    Run();
    EXPECT_EQ(*vis_, 1.0f);
    EXPECT_NEAR(Get(12), 0.15f, 1e-6f);
    Flt(4, -4.0f), Flt(12, 0.25f / 3.0f);  // sin of a quarter turn: far below zero
    Run();
    EXPECT_EQ(*vis_, 0.0f);
}

TEST_F(NodeScriptTest, DriftFadesInAndOutAndStartsOver) {
    Op(0, kScriptDrift);
    Flt(4, 4.0f), Flt(8, 1.0f), Flt(12, 0.5f);
    Flt(16, 1.0f), Flt(20, 2.0f), Flt(24, 3.0f);  // start
    Flt(32, 4.0f);                                // velocity x
    Flt(48, 1.0f), Flt(52, 2.0f), Flt(56, 3.0f);  // position
    Op(64, kScriptEnd);
    Run();
    EXPECT_EQ(*vis_, 0.5f);
    EXPECT_EQ(matrix_->m[3][0], 1.0f);
    EXPECT_EQ(Get(48), 2.0f);
    EXPECT_EQ(Get(12), 0.75f);
    Flt(12, 2.0f);
    *vis_ = 0.3f;
    Run();
    EXPECT_EQ(*vis_, 0.3f);
    Flt(12, 3.9f);
    Run();
    EXPECT_NEAR(*vis_, 0.1f, 1e-6f);
    EXPECT_EQ(Get(12), 0.0f);
    EXPECT_EQ(Get(48), 1.0f);
}

TEST_F(NodeScriptTest, PlaneRegionWithNoPlanesActsAsOneAndTheNextRecordFollowsAt1040) {
    Op(0, kScriptPlaneRegion);
    // Plane matrix 0: identity but moved so the camera's y is -1.
    for (int i = 0; i < 4; ++i) Flt(16 + 20 * i, 1.0f);
    Flt(16 + 52, -1.0f);
    Op(1040, kScriptHideOnFlag);
    Op(1056, kScriptEnd);
    context_->modelFlags = kModelFlagHide;
    Run();
    EXPECT_EQ(Load8(At(2)), 1);
    EXPECT_EQ(*vis_, 0.0f);  // all-plane mode, some y < 0, invert 0: continues into the hide
    struct Case {
        uint8_t invert, any;
        float y;
        float vis;
    };
    const Case cases[] = {{0, 0, -1.0f, 1.0f}, {1, 0, -1.0f, 0.0f}, {0, 0, 1.0f, 0.0f},  {1, 0, 1.0f, 1.0f},
                          {0, 1, 1.0f, 1.0f},  {1, 1, 1.0f, 1.0f},  {0, 1, -1.0f, 1.0f}, {1, 1, -1.0f, 0.0f}};
    context_->modelFlags = 0;
    for (const Case& c : cases) {
        Byte(1, c.invert), Byte(3, c.any), Flt(16 + 52, c.y);
        *vis_ = 1.0f;
        Run();
        EXPECT_EQ(*vis_, c.vis) << int(c.invert) << int(c.any) << c.y;
    }
    context_->modelFlags = kModelFlagPlanesBypassed;
    Byte(1, 0);
    Run();
    EXPECT_EQ(*vis_, 0.0f);
}

TEST_F(NodeScriptTest, PlaneRegionReadsNoMoreThanItsRecordHolds) {
    Op(0, kScriptPlaneRegion);
    Byte(2, 200);
    model_->itemStreamEnd = At(1040);
    Run();  // 16 planes of zeroes: none below, invert 0: fails; nothing read past the stream
    EXPECT_EQ(*vis_, 0.0f);
}

TEST_F(NodeScriptTest, BobAndSwayAppliesLastFramesPoseAndKeepsPhasesInATurn) {
    Op(0, kScriptBob);
    Flt(4, 1.0f), Flt(8, 2.0f);
    Flt(28, 1.0f), Flt(32, 0.5f), Flt(36, -1.0f);
    Op(64, kScriptEnd);
    g_nodeScriptImageData.bobTimeScale = 10.0f;
    g_nodeScriptImageData.bob[0] = 1.0f, g_nodeScriptImageData.bob[2] = 1.0f, g_nodeScriptImageData.bob[4] = 1.0f;
    g_nodeScriptImageData.bob[5] = 1.0f;
    Run();
    EXPECT_EQ(matrix_->m[3][0], 1.0f);
    EXPECT_EQ(matrix_->m[3][1], 0.5f);
    EXPECT_EQ(matrix_->m[3][2], -1.0f);
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_GE(Get(12 + 4 * k), 0.0f);
        EXPECT_LT(Get(12 + 4 * k), 1.0f);
    }
    EXPECT_NEAR(Get(32), 2.0f * std::sin(Get(12) * 2.0f * 3.14159265f), 1e-3f);
}

TEST_F(NodeScriptTest, PulseRequestsItsSoundOncePerPulseAndTheScalesReturnToOne) {
    guest::testing::FakeRoutine sound(&sound::PlayScreenPannedSound);
    Op(0, kScriptPulse);
    Byte(1, 2);
    Flt(4, 0.5f), Flt(8, 0.5f), Flt(12, 1.0f), Flt(16, 1.0f), Flt(20, 1.0f);
    Flt(24, 1.0f), Flt(28, 1.0f), Flt(32, 1.0f);
    Op(48, kScriptEnd);
    std::vector<float> scales;
    for (int frame = 0; frame < 8; ++frame) {
        Identity();
        Run();
        scales.push_back(Get(24));
    }
    ASSERT_EQ(sound.callCount(), 2u);  // frames 2 and 6 start a pulse
    EXPECT_EQ(std::get<0>(sound.calls()[0]), kScriptPulseSound);
    EXPECT_EQ(std::get<1>(sound.calls()[0]), kScriptPulseSoundCategory);
    EXPECT_EQ(std::get<2>(sound.calls()[0]), 1);
    EXPECT_EQ(scales[0], 1.0f);
    EXPECT_GT(scales[2], 1.0f);
    EXPECT_EQ(scales[4], 1.0f);  // the pulse ended and its phase was reset
}

// The pulse's sound on the sound front-end itself: sound 181 is the screen-panned sound of the character-24 fighter
// on the script's side, pool 0 index 2 sound 30; with that fighter on the other side nothing is requested.
TEST_F(NodeScriptTest, ThePulseSoundIsTheSideFightersScreenPannedSound) {
    guest::testing::SoundRequestProbe probe([this](uint32_t bytes) { return Alloc(bytes, 16); });
    for (int32_t fighterSide : {1, 0}) {
        GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(0);
        f->bodyNumber = 24;
        f->sideFlag = static_cast<uint8_t>(fighterSide);
        f->effectFloat = 1.0f;
        Op(0, kScriptPulse);
        Byte(1, 2);  // side 1
        Flt(4, 0.5f), Flt(8, 0.5f), Flt(12, 1.0f), Flt(16, 1.0f), Flt(20, 1.0f);
        Flt(24, 1.0f), Flt(28, 1.0f), Flt(32, 1.0f), Flt(36, 0.0f), Flt(40, 0.0f), Flt(44, 0.0f);
        Op(48, kScriptEnd);
        std::vector<guest::testing::SoundRequestProbe::Named> requests;
        for (int frame = 0; frame < 8; ++frame) {
            Identity();
            Run();
            for (const auto& r : probe.Take()) requests.push_back(r);
        }
        if (fighterSide == 0) {
            EXPECT_TRUE(requests.empty()) << "no character-24 fighter on side 1";
            continue;
        }
        ASSERT_EQ(requests.size(), 2u);  // frames 2 and 6 start a pulse
        for (const auto& r : requests) {
            EXPECT_EQ(r.pool, 0);
            EXPECT_EQ(r.index, 2);
            EXPECT_EQ(r.sound, 30);
        }
    }
}

TEST_F(NodeScriptTest, PivotSpinKeepsThePivotInPlace) {
    Op(0, kScriptPivotSpin);
    Flt(16, 1.0f), Flt(20, 0.0f), Flt(32, 0.0f), Flt(36, 2.0f), Flt(40, 0.0f);
    Op(48, kScriptEnd);
    Run();
    EXPECT_NEAR(Get(20), 0.25f, 1e-6f);
    // A turn about x through (0, 2, 0) leaves the pivot where it is.
    const float y = 2.0f * matrix_->m[1][1] + matrix_->m[3][1], z = 2.0f * matrix_->m[1][2] + matrix_->m[3][2];
    EXPECT_NEAR(y, 2.0f, 1e-5f);
    EXPECT_NEAR(z, 0.0f, 1e-5f);
}

TEST_F(NodeScriptTest, BounceHalvesOnEachLandingAndRestsAfterTheSixth) {
    Op(0, kScriptBounce);
    Flt(4, 1.0f), Flt(8, 1.0f);
    Op(32, kScriptEnd);
    context_->modelFlags = kModelFlagBounce;
    context_->timeStep = 0.05f;
    std::vector<float> speeds;
    bool rested = false;
    for (int frame = 0; frame < 2000 && !rested; ++frame) {
        const uint8_t before = Load8(At(2));
        Identity();
        Run();
        if (Load8(At(2)) > before) speeds.push_back(Get(20));
        if (before == 5 && Load8(At(2)) == 0) {
            rested = true;
            EXPECT_EQ(Get(16), 0.0f);
            EXPECT_EQ(matrix_->m[3][1], 0.0f);
        }
    }
    ASSERT_TRUE(rested);
    ASSERT_EQ(speeds.size(), 5u);
    for (size_t i = 1; i < speeds.size(); ++i) EXPECT_FLOAT_EQ(speeds[i], speeds[i - 1] * 0.5f);
    // Without the trigger a resting node stays put.
    context_->modelFlags = 0;
    Identity();
    Run();
    EXPECT_EQ(matrix_->m[3][1], 0.0f);
}

TEST_F(NodeScriptTest, HideOnFlagDoesNotStopTheScript) {
    Op(0, kScriptHideOnFlag);
    Op(16, kScriptFacing);
    Flt(24, -2.0f), Flt(28, -3.0f);  // any dot passes limit a: vis 1.0
    Op(48, kScriptEnd);
    context_->modelFlags = kModelFlagHide;
    Run();
    EXPECT_EQ(*vis_, 1.0f);
}

TEST_F(NodeScriptTest, ARecordCutByTheStreamsEndIsNotRun) {
    Op(0, kScriptDrift);
    Flt(48, 9.0f);
    model_->itemStreamEnd = At(40);
    Run();
    EXPECT_EQ(matrix_->m[3][0], 0.0f);
    EXPECT_EQ(*vis_, 1.0f);
    model_->itemStreamEnd = 0;  // no stream: nothing runs
    Op(0, 30);
    Run();
    EXPECT_EQ(Load8(At(0)), 30);
}

TEST_F(NodeScriptTest, AScriptWithoutAnEndStopsAtTheStepBudget) {
    for (uint32_t i = 0; i < kScriptStepBudget; ++i) Op(16 * i, kScriptHideOnFlag);
    const uint32_t past = 16 * kScriptStepBudget;
    Op(past, kScriptFacing);
    Flt(past + 8, -2.0f), Flt(past + 12, -3.0f);  // would show the node again
    context_->modelFlags = kModelFlagHide;
    Run();  // 256 instructions, then the run stops
    EXPECT_EQ(*vis_, 0.0f);
}

}  // namespace
}  // namespace game::render

// The 3D-audio calculation: panning over the speaker mask, distance, the
// low-frequency redirect and Doppler.
#include <cmath>

#include "standins/audio/x3daudio.h"
#include "support/guest_fixture.h"

using namespace guest;
using namespace xaudio;

class X3DAudioTest : public guest::testing::GuestTest {
protected:
    X3DAudioTest() {
        instance_ = Alloc(sizeof(X3DAUDIO_HANDLE));
        listener_ = GuestPtr<X3DAUDIO_LISTENER>(Alloc(sizeof(X3DAUDIO_LISTENER)));
        emitter_ = GuestPtr<X3DAUDIO_EMITTER>(Alloc(sizeof(X3DAUDIO_EMITTER)));
        dsp_ = GuestPtr<X3DAUDIO_DSP_SETTINGS>(Alloc(sizeof(X3DAUDIO_DSP_SETTINGS)));
        matrix_ = Alloc(8 * 8 * 4);
        emitter_->CurveDistanceScaler = 1.0f;
        emitter_->DopplerScaler = 1.0f;
        emitter_->ChannelCount = 1;
        dsp_->pMatrixCoefficients = matrix_;
        dsp_->SrcChannelCount = 1;
    }
    std::vector<float> Calculate(uint32_t mask, uint32_t outputs, float x, float z, uint32_t flags = 0x21) {
        EXPECT_EQ(X3DAudioInitialize(mask, 340.0f, instance_), 0u);
        emitter_->Position = {x, 0.0f, z};
        dsp_->DstChannelCount = outputs;
        X3DAudioCalculate(instance_, listener_.Address(), emitter_.Address(), flags, dsp_.Address());
        std::vector<float> m(outputs);
        for (uint32_t i = 0; i < outputs; ++i) m[i] = LoadFloat(matrix_ + 4 * i);
        return m;
    }

    GuestAddress instance_ = 0, matrix_ = 0;
    GuestPtr<X3DAUDIO_LISTENER> listener_;
    GuestPtr<X3DAUDIO_EMITTER> emitter_;
    GuestPtr<X3DAUDIO_DSP_SETTINGS> dsp_;
};

TEST_F(X3DAudioTest, PansByDirectionOverTheMasksSpeakers) {
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        uint32_t mask, outputs;
        float x, z;
        uint32_t flags;
        std::vector<float> expected;
    } cases[] = {
        {"stereo, ahead", 0x3, 2, 0.0f, 1.0f, 0x21, {h, h}},
        {"stereo, far right", 0x3, 2, 1.0f, 0.0f, 0x21, {0.0f, 1.0f}},
        {"stereo, far left", 0x3, 2, -1.0f, 0.0f, 0x21, {1.0f, 0.0f}},
        {"stereo, behind left", 0x3, 2, -0.5f, -0.8f, 0x21, {1.0f, 0.0f}},
        {"stereo, twice the scaler away", 0x3, 2, 2.0f, 0.0f, 0x21, {0.0f, 0.5f}},
        {"mono", 0x4, 1, 1.0f, 0.0f, 0x21, {1.0f}},
        {"5.1, ahead, LFE redirected", 0x3F, 6, 0.0f, 1.0f, 0x20021, {0, 0, 1, 1, 0, 0}},
        {"5.1, ahead, no redirect", 0x3F, 6, 0.0f, 1.0f, 0x21, {0, 0, 1, 0, 0, 0}},
        {"5.1, behind", 0x3F, 6, 0.0f, -1.0f, 0x21, {0, 0, 0, 0, h, h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> m = Calculate(c.mask, c.outputs, c.x, c.z, c.flags);
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(m[i], c.expected[i], 1e-5f) << i;
    }
}

TEST_F(X3DAudioTest, WritesDistanceDopplerAndEveryCoefficientOfTheSources) {
    dsp_->SrcChannelCount = 2;
    Calculate(0x3, 2, 3.0f, 4.0f);
    EXPECT_FLOAT_EQ(dsp_->EmitterToListenerDistance, 5.0f);
    EXPECT_FLOAT_EQ(dsp_->DopplerFactor, 1.0f);
    EXPECT_FLOAT_EQ(LoadFloat(matrix_), LoadFloat(matrix_ + 4));  // both sources alike
    // Approaching: higher; receding: lower; without the flag: 1.
    emitter_->Velocity = {0.0f, 0.0f, -34.0f};
    Calculate(0x3, 2, 0.0f, 10.0f);
    EXPECT_NEAR(dsp_->DopplerFactor, 340.0f / 306.0f, 1e-5f);
    listener_->Velocity = {0.0f, 0.0f, -34.0f};
    emitter_->Velocity = {0.0f, 0.0f, 0.0f};
    Calculate(0x3, 2, 0.0f, 10.0f);
    EXPECT_NEAR(dsp_->DopplerFactor, 306.0f / 340.0f, 1e-5f);
    Calculate(0x3, 2, 0.0f, 10.0f, 0x1);
    EXPECT_FLOAT_EQ(dsp_->DopplerFactor, 1.0f);
    // Faster than sound stays finite.
    emitter_->Velocity = {0.0f, 0.0f, -10000.0f};
    Calculate(0x3, 2, 0.0f, 10.0f);
    EXPECT_TRUE(std::isfinite(static_cast<float>(dsp_->DopplerFactor)));
}

TEST_F(X3DAudioTest, UninitialisedInstanceAndBadPositionsAreHarmless) {
    StoreFloat(matrix_, 7.0f);
    dsp_->DstChannelCount = 2;
    X3DAudioCalculate(instance_, listener_.Address(), emitter_.Address(), 0x21, dsp_.Address());
    EXPECT_EQ(LoadFloat(matrix_), 7.0f);  // no instance: nothing written
    std::vector<float> m = Calculate(0x3, 2, NAN, 1.0f);
    EXPECT_EQ(m.size(), 2u);
    EXPECT_EQ(X3DAudioInitialize(0x3, 340.0f, 0), 0x80070057u);
}

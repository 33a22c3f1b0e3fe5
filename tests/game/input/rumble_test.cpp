#include <cmath>

#include "game/framework/math/math_angle.h"
#include "game/framework/random.h"
#include "game/records/image_constants.h"
#include "input_fixture.h"

namespace game::input_testing {
namespace {

using zuk::input::Vibration;

class RumbleTest : public FrameTest {
protected:
    RumbleTest() {
        pads().Connect(0);
        params_ = GuestPtr<RumbleParams>(Alloc(sizeof(RumbleParams)));
        // Serial 0 would read as "no owner": the pulses get later serials, as in the game.
        manager_->nextSerial = 100;
        Frame();
        pads().ClearVibrations();
    }

    GuestPtr<RumbleParams> Params(float la, float ld, float ln, float ra, float rd, float rn) {
        params_->leftAmplitude = la;
        params_->leftDuration = ld;
        params_->leftNoise = ln;
        params_->rightAmplitude = ra;
        params_->rightDuration = rd;
        params_->rightNoise = rn;
        return params_;
    }
    uint32_t Owner(uint32_t pad) { return Load32(kRumbleOwner + 4 * pad); }
    int ActiveTasks() {
        int n = 0;
        for (GuestPtr<framework::TaskNode> t = manager_->firstActive; t; t = t->next) ++n;
        return n;
    }
    // The envelope's level at `elapsed`, as motor speed.
    static uint16_t EnvelopeSpeed(float amplitude, float elapsed, float duration) {
        double level = amplitude * (1.0 + std::cos(M_PI * elapsed / duration));
        return static_cast<uint16_t>(std::min(level, 1.0) * 65535.0);
    }

    GuestPtr<RumbleParams> params_;
};

TEST_F(RumbleTest, PulseFollowsItsEnvelopeAndStopsTheMotors) {
    PadRumblePulse(0, Params(0.5f, 4.0f, 0.0f, 0.25f, 2.0f, 0.0f));
    for (int i = 0; i < 8; ++i) Frame();
    std::vector<Vibration> sent = pads().Vibrations(0);
    ASSERT_EQ(sent.size(), 5u);
    for (int k = 0; k < 4; ++k) {
        float e = static_cast<float>(k);
        uint16_t left = EnvelopeSpeed(0.5f, e, 4.0f);
        uint16_t right = e < 2.0f ? EnvelopeSpeed(0.25f, e, 2.0f) : 0;
        if (k == 0) left = 32767, right = 16383;  // the amplitudes themselves
        EXPECT_NEAR(sent[k].leftMotorSpeed, left, 2) << "update " << k;
        EXPECT_NEAR(sent[k].rightMotorSpeed, right, 2) << "update " << k;
    }
    EXPECT_EQ(sent.back(), (Vibration{0, 0}));
    EXPECT_EQ(Owner(0), 0u);
    EXPECT_EQ(ActiveTasks(), 0);
}

TEST_F(RumbleTest, StartTakesThePadAndUpdatesRunWhilePaused) {
    PadRumblePulse(0, Params(1.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    GuestPtr<framework::TaskNode> node = manager_->firstActive;
    ASSERT_TRUE(node);
    EXPECT_EQ(node->flags & framework::kTaskRunsWhilePaused, framework::kTaskRunsWhilePaused);
    Frame();
    EXPECT_EQ(Owner(0), node->serial);
    manager_->pause = 1;
    size_t before = pads().Vibrations(0).size();
    Frame();
    EXPECT_GT(pads().Vibrations(0).size(), before);
}

TEST_F(RumbleTest, NewerPulseTakesOverAndTheOlderEnds) {
    PadRumblePulse(0, Params(1.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    Frame();
    GuestPtr<framework::TaskNode> first = manager_->firstActive;
    uint32_t firstSerial = first->serial;
    PadRumblePulse(0, Params(0.5f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(ActiveTasks(), 2);
    Frame();  // the newer pulse starts and takes the pad
    EXPECT_NE(Owner(0), firstSerial);
    EXPECT_NE(Owner(0), 0u);
    pads().ClearVibrations();
    Frame();  // the older one sees the newer owner, releases the pad and ends
    EXPECT_EQ(ActiveTasks(), 1);
    EXPECT_EQ(Owner(0), 0u);
    std::vector<Vibration> sent = pads().Vibrations(0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (Vibration{0, 0}));                                      // the older pulse's end
    EXPECT_NEAR(sent[1].leftMotorSpeed, EnvelopeSpeed(0.5f, 1.0f, 100.0f), 2);  // the newer pulse drives on
}

TEST_F(RumbleTest, OnePulsePerPadPerFrame) {
    PadRumblePulse(0, Params(1.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    PadRumblePulse(0, Params(1.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(ActiveTasks(), 1);
    EXPECT_EQ(Load32(kRumbleLastFrame), state().frameCounter);
    PadRumblePulse(1, Params(1.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(ActiveTasks(), 2);
}

TEST_F(RumbleTest, QuietOrShortPulsesEndAtOnce) {
    struct Case {
        float amplitude, duration;
        std::vector<Vibration> sent;
    } cases[] = {
        {0.0f, 5.0f, {{0, 0}}},                  // nothing to apply: only the end's stop
        {1.0f, 0.0f, {{65535, 65535}, {0, 0}}},  // the amplitudes once, then the stop
    };
    for (const Case& c : cases) {
        pads().ClearVibrations();
        PadRumblePulse(0, Params(c.amplitude, c.duration, 0.0f, c.amplitude, c.duration, 0.0f));
        for (int i = 0; i < 4; ++i) Frame();
        EXPECT_EQ(pads().Vibrations(0), c.sent) << c.amplitude << " " << c.duration;
        EXPECT_EQ(ActiveTasks(), 0);
    }
}

TEST_F(RumbleTest, NoiseUsesTheLehmerGeneratorAndStaysInRange) {
    Store32(framework::kLehmerStateAddress, 1);
    PadRumblePulse(0, Params(0.9f, 6.0f, 1.0f, 0.9f, 6.0f, 1.0f));
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_NE(Load32(framework::kLehmerStateAddress), 1u);
    std::vector<Vibration> sent = pads().Vibrations(0);
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(sent.back(), (Vibration{0, 0}));
    EXPECT_EQ(ActiveTasks(), 0);
}

TEST_F(RumbleTest, NoiseDrawsTheTwoGeneratorsInOppositeOrders) {
    auto seed = [] {
        framework::ResetRandomState();
        framework::Tt800Seed(211);
        Store32(framework::kLehmerStateAddress, 12345);
    };
    StoreFloat(image::kUnitScale23, 1.0f / 8388608.0f);
    seed();
    const float amplitude = 0.3f, duration = 4.0f;
    PadRumblePulse(0, Params(amplitude, duration, 1.0f, amplitude, duration, 1.0f));
    for (int i = 0; i < 6; ++i) Frame();
    std::vector<Vibration> sent = pads().Vibrations(0);
    ASSERT_EQ(sent.size(), 5u);  // the amplitudes, three shaped levels, the stop

    // The same draws again: the left motor decides with the Lehmer generator
    // and scales with TT800, the right motor the other way round.
    seed();
    const RumbleImageData& k = g_rumbleImageData;
    for (int u = 1; u <= 3; ++u) {
        float s = static_cast<float>(u) / duration;
        float envelope = (1.0f + framework::AngleSin(s * k.phaseScale + k.phaseOffset)) * amplitude;
        framework::RandomFloatLehmer();
        float left = (framework::RandomFloatB() * k.phaseOffset + 1.0f) * envelope;
        framework::RandomFloatB();
        float right = (framework::RandomFloatLehmer() * k.phaseOffset + 1.0f) * envelope;
        EXPECT_NEAR(sent[u].leftMotorSpeed, static_cast<double>(left) * 65535.0, 1.0) << "update " << u;
        EXPECT_NEAR(sent[u].rightMotorSpeed, static_cast<double>(right) * 65535.0, 1.0) << "update " << u;
    }
    framework::ResetRandomState();
}

TEST_F(RumbleTest, ElapsedTimeAdvancesByTheFrameTimeStep) {
    state().frameStep = 2.0f;
    PadRumblePulse(0, Params(0.5f, 8.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    for (int i = 0; i < 8; ++i) Frame();
    std::vector<Vibration> sent = pads().Vibrations(0);
    ASSERT_EQ(sent.size(), 5u);  // elapsed 0, 2, 4, 6, then the stop
    for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(sent[k].leftMotorSpeed, EnvelopeSpeed(0.5f, 2.0f * k, 8.0f), 2) << "update " << k;
}

TEST_F(RumbleTest, VibrationOffStopsThePadAndReleasesIt) {
    PadRumblePulse(0, Params(1.0f, 50.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    Frame();
    ASSERT_NE(Owner(0), 0u);
    pads().ClearVibrations();
    PadVibrationOff(0);
    EXPECT_EQ(pads().Vibrations(0), (std::vector<Vibration>{{0, 0}}));
    EXPECT_EQ(Owner(0), 0u);
    Frame();  // a pulse that still runs sends its levels again
    EXPECT_EQ(pads().Vibrations(0).size(), 2u);
}

TEST_F(RumbleTest, OutOfRangePadsAndUnpluggedPadsGetNothing) {
    PadRumblePulse(4, Params(1.0f, 5.0f, 0.0f, 1.0f, 5.0f, 0.0f));
    PadVibrationOff(4);
    EXPECT_EQ(ActiveTasks(), 0);
    PadRumblePulse(2, Params(1.0f, 2.0f, 0.0f, 1.0f, 2.0f, 0.0f));  // controller 2 is not plugged in
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(pads().Vibrations(2).empty());
    EXPECT_EQ(ActiveTasks(), 0);
}

TEST_F(RumbleTest, FullTaskPoolDropsThePulseButRecordsTheFrame) {
    while (framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0)) {}
    PadRumblePulse(0, Params(1.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Load32(kRumbleLastFrame), state().frameCounter);
    EXPECT_EQ(Owner(0), 0u);
}

}  // namespace
}  // namespace game::input_testing

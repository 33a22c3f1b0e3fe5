// Controller vibration: a rumble pulse is a short task that sends the pad its
// motor levels every frame and shapes the next levels with a sine envelope
// and random noise until both motors rest. Only the newest pulse of a pad
// drives it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/input/controller.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::input {

// Tables of the pulses, one entry per pad, and the pulse task's descriptor
// (start, update, end, no draw routine), in the input data page.
inline constexpr GuestAddress kRumbleOwner = kInputDataPage + 0x40;      // 4 x serial id, 0 = none
inline constexpr GuestAddress kRumbleLastFrame = kInputDataPage + 0x50;  // 4 x frame counter
inline constexpr GuestAddress kRumblePulseDescriptor = kInputDataPage + 0x60;

// The caller's request: amplitude (0..1), duration (frame time steps) and
// noise (probability) of the left motor, then of the right one.
struct RumbleParams {
    be<float> leftAmplitude;
    be<float> leftDuration;
    be<float> leftNoise;
    be<float> rightAmplitude;
    be<float> rightDuration;
    be<float> rightNoise;
};
static_assert(sizeof(RumbleParams) == 24);

// The work area of a pulse task.
struct RumblePulse {
    RumbleParams params;
    be<uint32_t> pad;
    be<float> elapsed;
    be<float> leftLevel;
    be<float> rightLevel;
};
static_assert(sizeof(RumblePulse) == 40);
static_assert(offsetof(RumblePulse, pad) == 24 && offsetof(RumblePulse, rightLevel) == 36);

// The two motor speeds sent to a pad.
struct PadVibration {
    be<uint16_t> leftMotorSpeed;
    be<uint16_t> rightMotorSpeed;
};
static_assert(sizeof(PadVibration) == 4);

// Constants of the game image whose addresses are not known: this build's
// values, overwritable by the image loader or a test.
struct RumbleImageData {
    float phaseOffset = 0.25f;  // K_A, also the noise scale
    float phaseScale = 0.5f;    // K_B
    double exponent = 1.0;      // E
    float speedScale = 65535.0f;
};
inline RumbleImageData g_rumbleImageData;

using TaskNodePtr = GuestPtr<framework::TaskNode>;

void PadRumblePulse(uint32_t pad, GuestPtr<RumbleParams> params);
// Pads 0..3: speeds 0 and 0, then the pad has no owner; others: nothing.
void PadVibrationOff(uint32_t pad);
void RumblePulseStart(TaskNodePtr node);
void RumblePulseUpdate(TaskNodePtr node);
void RumblePulseEnd(TaskNodePtr node);
void ApplyRumbleLevels(TaskNodePtr node);

// The platform's pad calls: the state query (0 = connected) and the
// vibration output (checks the pad's capabilities first).
uint32_t GetInputState(uint32_t pad, GuestAddress state);
uint32_t SetInputState(uint32_t pad, GuestPtr<PadVibration> vibration);

}  // namespace game::input

// Controller vibration: a rumble pulse is a short task that sends the pad its
// motor levels every frame and shapes the next levels with a sine envelope
// and random noise until both motors rest. Only the newest pulse of a pad
// drives it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/input/controller.h"
#include "game/records/data_pages.h"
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
    be<float> leftAmplitude;   // +0x00
    be<float> leftDuration;    // +0x04
    be<float> leftNoise;       // +0x08
    be<float> rightAmplitude;  // +0x0C
    be<float> rightDuration;   // +0x10
    be<float> rightNoise;      // +0x14
};
static_assert(sizeof(RumbleParams) == 0x18);

// The work area of a pulse task.
struct RumblePulse {
    RumbleParams params;   // +0x00
    be<uint32_t> pad;      // +0x18
    be<float> elapsed;     // +0x1C
    be<float> leftLevel;   // +0x20
    be<float> rightLevel;  // +0x24
};
static_assert(offsetof(RumblePulse, pad) == 0x18 && offsetof(RumblePulse, rightLevel) == 0x24);
static_assert(sizeof(RumblePulse) == 0x28);

// The two motor speeds sent to a pad.
struct PadVibration {
    be<uint16_t> leftMotorSpeed;   // +0x00
    be<uint16_t> rightMotorSpeed;  // +0x02
};
static_assert(sizeof(PadVibration) == 4);

// ---- host-side: image constants ------------------------------------------------
// Host memory, not guest memory.
// Constants of the game image whose addresses are not known: this build's
// values, overwritable by the image loader or a test.
struct RumbleImageData {
    float phaseOffset = 0.25f;  // K_A, also the noise scale
    float phaseScale = 0.5f;    // K_B
    double exponent = 1.0;      // E
    float speedScale = 65535.0f;
};
inline RumbleImageData g_rumbleImageData;

// ---- routines ------------------------------------------------------------------

using TaskNodePtr = GuestPtr<framework::TaskNode>;

void PadRumblePulse(uint32_t pad, GuestPtr<RumbleParams> params);
// Pads 0..3: speeds 0 and 0, then the pad has no owner; others: nothing.
void PadVibrationOff(uint32_t pad);
// PadVibrationOff on pads 0..3.
void StopPadVibration();
void RumblePulseStart(TaskNodePtr node);
void RumblePulseUpdate(TaskNodePtr node);
void RumblePulseEnd(TaskNodePtr node);
void ApplyRumbleLevels(TaskNodePtr node);

// The platform's pad calls: the state query (0 = connected) and the
// vibration output (checks the pad's capabilities first).
uint32_t GetInputState(uint32_t pad, GuestAddress state);
uint32_t SetInputState(uint32_t pad, GuestPtr<PadVibration> vibration);

}  // namespace game::input

#include "game/input/rumble.h"

#include <cmath>

#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/platform/platform_data.h"
#include "standins/xapi/input.h"

namespace game::input {

using namespace game::platform;

using framework::TaskNode;

namespace {

float RandomLehmer() { return framework::RandomFloatLehmer(); }
float RandomB() { return framework::RandomFloatB(); }

GuestPtr<RumblePulse> Pulse(TaskNodePtr node) {
    return GuestPtr<RumblePulse>(node.Address() + framework::kTaskWorkOffset);
}

GuestAddress OwnerEntry(uint32_t pad) { return kRumbleOwner + 4 * pad; }

GuestAddress PulseDescriptor() {
    return WriteClassTable(
        kRumblePulseDescriptor,
        {GUEST_ADDRESS_OF(RumblePulseStart), GUEST_ADDRESS_OF(RumblePulseUpdate), GUEST_ADDRESS_OF(RumblePulseEnd), 0});
}

void SendSpeeds(uint32_t pad, uint16_t left, uint16_t right) {
    GuestStackFrame frame(sizeof(PadVibration));
    GuestPtr<PadVibration> vibration = frame.Alloc<PadVibration>();
    vibration->leftMotorSpeed = left;
    vibration->rightMotorSpeed = right;
    SetInputState(pad, vibration);
}

void EndCurrentTask() { framework::Scheduler()->current->command = framework::kTaskCommandEnd; }

// The next level of one motor; the two motors draw their random numbers in
// opposite orders.
float NextLevel(float elapsed, float amplitude, float duration, float noise, bool leftMotor) {
    if (!(elapsed < duration)) return 0.0f;
    const RumbleImageData& k = g_rumbleImageData;
    float s = elapsed / duration;
    float level = (1.0f + framework::AngleSin(s * k.phaseScale + k.phaseOffset)) * amplitude;
    float r = leftMotor ? RandomLehmer() : RandomB();
    if (noise > r) {
        float draw = leftMotor ? RandomB() : RandomLehmer();
        level = (draw * k.phaseOffset + 1.0f) * level;
    }
    return framework::ClampFloat(level, 0.0f, 1.0f);
}

// Speed of one motor: the low 16 bits of the truncated product; a product
// that is no 32-bit integer gives 0.
uint16_t MotorSpeed(double a) {
    double product = a * static_cast<double>(g_rumbleImageData.speedScale);
    if (!(product > -2147483649.0 && product < 2147483648.0)) return 0;
    return static_cast<uint16_t>(static_cast<int32_t>(product));
}

}  // namespace

uint32_t GetInputState(uint32_t pad, GuestAddress state) { return xapi::XamInputGetState(pad, 1, state); }
GUEST_ROUTINE(GetInputState);

uint32_t SetInputState(uint32_t pad, GuestPtr<PadVibration> vibration) {
    GuestStackFrame frame(20);
    GuestAddress capabilities = frame.Take(20, 4);
    uint32_t result = xapi::XamInputGetCapabilities(pad, 1, capabilities);
    if (result != 0) return result;
    return xapi::XamInputSetState(pad, 0, vibration.Address());
}
GUEST_ROUTINE(SetInputState);

void PadRumblePulse(uint32_t pad, GuestPtr<RumbleParams> params) {
    if (pad >= 4) return;
    uint32_t frame = PadTime()->frameCounter;
    if (Load32(kRumbleLastFrame + 4 * pad) == frame) return;
    // Departure: the console spawned with three zero words, so the end routine never ran
    // at release and the motors kept running. The third routine word marks the
    // task for an end call: the end routine is what stops the motors and frees
    // the pad.
    GuestPtr<TaskNode> node =
        framework::SpawnTask(framework::Scheduler()->current, framework::kTaskRunsWhilePaused, 0, 0, 0, 0, 1);
    Store32(kRumbleLastFrame + 4 * pad, frame);
    if (!node) return;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(PulseDescriptor());
    RumblePulse& p = *Pulse(node);
    p.params = *params;
    p.pad = pad;
    p.elapsed = 0.0f;
    p.leftLevel = p.params.leftAmplitude;
    p.rightLevel = p.params.rightAmplitude;
}
GUEST_ROUTINE_AT(0x821FF240, PadRumblePulse);

void PadVibrationOff(uint32_t pad) {
    if (pad >= 4) return;
    SendSpeeds(pad, 0, 0);
    Store32(OwnerEntry(pad), 0);
}
GUEST_ROUTINE_AT(0x821FF318, PadVibrationOff);

void StopPadVibration() {
    for (uint32_t pad = 0; pad < 4; ++pad) PadVibrationOff(pad);
}
GUEST_ROUTINE(StopPadVibration);

void RumblePulseStart(TaskNodePtr node) {
    uint32_t pad = Pulse(node)->pad;
    // Departure: the pad word is kept to the four pads in every pulse routine (the console indexed by it unchecked).
    Store32(OwnerEntry(pad & 3), node->serial);
}
GUEST_ROUTINE(RumblePulseStart);

void RumblePulseUpdate(TaskNodePtr node) {
    RumblePulse& p = *Pulse(node);
    uint32_t pad = p.pad & 3;
    uint32_t owner = Load32(OwnerEntry(pad));
    if (owner != 0 && owner != node->serial) {
        Store32(OwnerEntry(pad), 0);
        EndCurrentTask();
        return;
    }
    if (!(p.leftLevel > 0.0f) && !(p.rightLevel > 0.0f)) {
        EndCurrentTask();
        return;
    }
    ApplyRumbleLevels(node);
    float elapsed = p.elapsed + PadTime()->frameStep;
    p.elapsed = elapsed;
    p.leftLevel = NextLevel(elapsed, p.params.leftAmplitude, p.params.leftDuration, p.params.leftNoise, true);
    p.rightLevel = NextLevel(elapsed, p.params.rightAmplitude, p.params.rightDuration, p.params.rightNoise, false);
}
GUEST_ROUTINE(RumblePulseUpdate);

void RumblePulseEnd(TaskNodePtr node) {
    uint32_t pad = Pulse(node)->pad & 3;
    Store32(OwnerEntry(pad), 0);
    SendSpeeds(pad, 0, 0);
}
GUEST_ROUTINE(RumblePulseEnd);

void ApplyRumbleLevels(TaskNodePtr node) {
    const RumblePulse& p = *Pulse(node);
    uint32_t pad = p.pad & 3;
    double a = std::pow(static_cast<double>(static_cast<float>(p.leftLevel)), g_rumbleImageData.exponent);
    double b = std::pow(static_cast<double>(static_cast<float>(p.rightLevel)), g_rumbleImageData.exponent);
    GuestStackFrame frame(16);
    GuestAddress state = frame.Take(16, 4);
    if (GetInputState(pad, state) != 0) return;
    SendSpeeds(pad, MotorSpeed(a), MotorSpeed(b));
}
GUEST_ROUTINE(ApplyRumbleLevels);

}  // namespace game::input

#include "game/input/controller.h"

#include <cmath>

#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "game/platform/timer.h"
#include "standins/xapi/kernel.h"
#include "standins/xapi/input.h"

namespace game::input {

using namespace game::platform;

namespace {

// Gamepad button bits onto mask bits (triggers and sticks apart).
constexpr struct {
    uint16_t button;
    uint32_t input;
} kButtonInputs[] = {
    {0x4000, kPadX},
    {0x8000, kPadY},
    {0x1000, kPadA},
    {0x2000, kPadB},
    {0x0100, kPadLeftShoulder},
    {0x0200, kPadRightShoulder},
    {0x0040, kPadLeftThumb},
    {0x0080, kPadRightThumb},
    {0x0020, kPadBack},
    {0x0010, kPadStart},
    {0x0001, kPadUp},
    {0x0002, kPadDown},
    {0x0004, kPadLeft},
    {0x0008, kPadRight},
    {0x1000, kPadA2},
    {0x2000, kPadB2},
};

// Inputs whose value is 1.0 while their bit is set.
constexpr uint32_t kDigitalValueInputs[] = {kPadX,  kPadY,    kPadA,    kPadB,     kPadLeftShoulder, kPadRightShoulder,
                                            kPadUp, kPadDown, kPadLeft, kPadRight, kPadA2,           kPadB2};

GuestAddress PadDeviceClassTable() {
    return WriteClassTable(image::kPadDeviceClassTable,
                           {GUEST_ADDRESS_OF(DeletePadDevice), GUEST_ADDRESS_OF(PollPadDevice)});
}

float PositivePart(float v) { return v > 0.0f ? v : 0.0f; }
float NegatedNegativePart(float v) { return v < 0.0f ? -v : 0.0f; }

float ApplyDeadZone(float v, float d) {
    float a = std::fabs(v);
    if (a < d) return 0.0f;
    float m = a < 1.0f ? a : 1.0f;
    float r = (m - d) / (1.0f - d);
    return v < 0.0f ? -r : r;
}

uint32_t Bit(uint32_t k) { return 1u << k; }

}  // namespace

uint32_t CreatePadDevices() {
    if (Load32(kPadManager) != 0) return 0;
    GuestPtr<PadDeviceManager> manager(OperatorNew(sizeof(PadDeviceManager)));
    ConstructPadDeviceManager(manager);
    Store32(kPadManager, manager.Address());
    GuestPtr<platform::WordVector> devices = ToGuest(&manager->devices);
    platform::VectorReserveWords(devices, kPadDeviceCount);
    GuestStackFrame frame(16);
    GuestPtr<be<uint32_t>> word = frame.Alloc<be<uint32_t>>();
    for (uint32_t i = 0; i < kPadDeviceCount; ++i) {
        GuestPtr<PadDevice> device(OperatorNew(sizeof(PadDevice)));
        ConstructPadDevice(device);
        *word = device.Address();
        platform::VectorPushBackWord(devices, word.Address());
        device->userIndex = static_cast<int32_t>(i);
        device->connected = 0;
    }
    return 1;
}
GUEST_ROUTINE(CreatePadDevices);

void DestroyPadDevices(GuestPtr<PadDeviceManager> manager) {
    for (GuestAddress at = manager->devices.begin; at != manager->devices.end; at += 4) {
        GuestAddress device = Load32(at);
        if (device != 0) CallVirtual<GuestAddress>(device, 0, 1u);
    }
    if (manager->devices.begin != 0) OperatorDelete(manager->devices.begin);
    manager->devices.begin = 0;
    manager->devices.end = 0;
    manager->devices.capacity = 0;
}
GUEST_ROUTINE(DestroyPadDevices);

void DestroyPadDeviceManager() {
    GuestAddress manager = Load32(kPadManager);
    if (manager == 0) return;
    DestroyPadDevices(GuestPtr<PadDeviceManager>(manager));
    OperatorDelete(manager);
    Store32(kPadManager, 0);
}
GUEST_ROUTINE(DestroyPadDeviceManager);

void PollPadDevices(GuestPtr<PadDeviceManager> manager) {
    if (!platform::TimerFrozen()) {
        int64_t counter = 0;
        xapi::QueryPerformanceCounter(&counter);
        platform::StoreTimerStamp(static_cast<uint64_t>(counter));
    }
    manager->stamp = platform::LoadTimerStamp();
    for (GuestAddress at = manager->devices.begin; at != manager->devices.end; at += 4)
        CallVirtual<void>(Load32(at), 1);
}
GUEST_ROUTINE(PollPadDevices);

GuestPtr<PadDevice> GetPadDevice(GuestPtr<PadDeviceManager> manager, int32_t index) {
    // Departure: unchecked, as on the console: callers pass an existing device index.
    return GuestPtr<PadDevice>(Load32(manager->devices.begin + 4 * static_cast<uint32_t>(index)));
}
GUEST_ROUTINE(GetPadDevice);

uint32_t IsPadButtonDown(GuestPtr<PadDevice> device, int32_t k) {
    // Departure: as on the console, only the low six bits of k count, and bits 32 to 63 read 0.
    uint32_t shift = static_cast<uint32_t>(k) & 63;
    if (shift >= 32) return 0;
    return (device->currentMask >> shift) & 1u;
}
GUEST_ROUTINE(IsPadButtonDown);

// Departure: unchecked, as on the console: callers pass a value index 0..25.
float GetPadButtonValue(GuestPtr<PadDevice> device, int32_t k) { return device->values[k]; }
GUEST_ROUTINE(GetPadButtonValue);

GuestPtr<PadDevice> ConstructPadDevice(GuestPtr<PadDevice> device) {
    device->classWord = PadDeviceClassTable();
    device->userIndex = -1;
    device->connected = 0;
    device->previousMask = 0;
    device->currentMask = 0;
    device->pressedMask = 0;
    device->releasedMask = 0;
    device->repeatMask = 0;
    device->repeatTracked = 0;
    for (auto& s : device->sticks) s = 0.0f;
    for (auto& v : device->values) v = 0.0f;
    return device;
}
GUEST_ROUTINE_AT(0x822CBBD8, ConstructPadDevice);

GuestPtr<PadDevice> DestructPadDevice(GuestPtr<PadDevice> device) {
    device->classWord = PadDeviceClassTable();
    return device;
}
GUEST_ROUTINE_AT(0x822CBC50, DestructPadDevice);

GuestPtr<PadDevice> DeletePadDevice(GuestPtr<PadDevice> device, uint32_t flags) {
    DestructPadDevice(device);
    if (flags & 1) OperatorDelete(device.Address());
    return device;
}
GUEST_ROUTINE(DeletePadDevice);

GuestPtr<PadDeviceManager> ConstructPadDeviceManager(GuestPtr<PadDeviceManager> manager) {
    const ControllerImageData& data = g_controllerImageData;
    manager->devices.begin = 0;
    manager->devices.end = 0;
    manager->devices.capacity = 0;
    manager->firstRepeatDelay = data.firstRepeatDelay;
    manager->repeatInterval = data.repeatInterval;
    manager->deadZone = data.deadZone;
    for (int i = 0; i < 4; ++i) manager->tuning[i] = data.tuning[i];
    manager->tuningCount = 3;
    return manager;
}
GUEST_ROUTINE(ConstructPadDeviceManager);

void PollPadDevice(GuestPtr<PadDevice> device) {
    if (device->userIndex < 0) return;
    PadDevice& d = *device;
    const ControllerImageData& data = g_controllerImageData;
    GuestPtr<PadDeviceManager> manager(Load32(kPadManager));

    d.repeatMask = 0;
    uint32_t current = 0;
    for (auto& s : d.sticks) s = 0.0f;

    GuestStackFrame frame(sizeof(PadStateRecord));
    GuestPtr<PadStateRecord> state = frame.Alloc<PadStateRecord>();
    uint32_t result =
        xapi::XamInputGetState(static_cast<uint32_t>(static_cast<int32_t>(d.userIndex)), 1, state.Address());

    if (result != 0 || d.connected == 0) {
        // A failed read disconnects; the first good read only connects.
        // Departure: either way every value is cleared (the console cleared
        // values 0..3 only), so an unplugged controller keeps no stale trigger
        // or stick reading and everything it held is released.
        d.connected = result == 0 ? 1 : 0;
        for (auto& v : d.values) v = 0.0f;
    } else {
        d.gamepad = state->gamepad;
        const PadGamepad& pad = d.gamepad;
        uint16_t buttons = pad.buttons;
        for (const auto& b : kButtonInputs)
            if (buttons & b.button) current |= Bit(b.input);
        if (pad.leftTrigger != 0) current |= Bit(kPadLeftTrigger);
        if (pad.rightTrigger != 0) current |= Bit(kPadRightTrigger);

        float lx = static_cast<float>(static_cast<int16_t>(pad.thumbLX)) * data.stickScaleX;
        float ly = static_cast<float>(static_cast<int16_t>(pad.thumbLY)) * data.stickScaleY;
        float rx = static_cast<float>(static_cast<int16_t>(pad.thumbRX)) * data.stickScaleX;
        float ry = static_cast<float>(static_cast<int16_t>(pad.thumbRY)) * data.stickScaleY;
        d.sticks[0] = lx;
        d.sticks[1] = ly;
        d.sticks[2] = rx;
        d.sticks[3] = ry;

        for (uint32_t k : kDigitalValueInputs) d.values[k] = (current & Bit(k)) ? 1.0f : 0.0f;
        d.values[kPadLeftTrigger] = static_cast<float>(pad.leftTrigger) * data.triggerScale;
        d.values[kPadRightTrigger] = static_cast<float>(pad.rightTrigger) * data.triggerScale;
        d.values[kPadLeftStickUp] = PositivePart(ly);
        d.values[kPadLeftStickDown] = NegatedNegativePart(ly);
        d.values[kPadLeftStickRight] = PositivePart(lx);
        d.values[kPadLeftStickLeft] = NegatedNegativePart(lx);
        d.values[kPadRightStickUp] = PositivePart(ry);
        d.values[kPadRightStickDown] = NegatedNegativePart(ry);
        d.values[kPadRightStickRight] = PositivePart(rx);
        d.values[kPadRightStickLeft] = NegatedNegativePart(rx);
    }

    float deadZone = manager->deadZone;
    for (auto& s : d.sticks) s = ApplyDeadZone(s, deadZone);
    for (auto& v : d.values) v = ApplyDeadZone(v, deadZone);

    if (d.sticks[0] > 0.0f) current |= Bit(kPadLeftStickRight);
    if (d.sticks[0] < 0.0f) current |= Bit(kPadLeftStickLeft);
    if (d.sticks[1] > 0.0f) current |= Bit(kPadLeftStickUp);
    if (d.sticks[1] < 0.0f) current |= Bit(kPadLeftStickDown);
    if (d.sticks[2] > 0.0f) current |= Bit(kPadRightStickRight);
    if (d.sticks[2] < 0.0f) current |= Bit(kPadRightStickLeft);
    if (d.sticks[3] > 0.0f) current |= Bit(kPadRightStickUp);
    if (d.sticks[3] < 0.0f) current |= Bit(kPadRightStickDown);

    uint32_t previous = d.previousMask;
    uint32_t pressed = current & ~previous;
    d.currentMask = current;
    d.pressedMask = pressed;
    d.releasedMask = previous & ~current;
    d.previousMask = current;

    StepPadRepeat(d, pressed, current, manager->stamp, GetTimerFrequency(), manager->firstRepeatDelay,
                  manager->repeatInterval);
}
GUEST_ROUTINE(PollPadDevice);

void StepPadRepeat(PadDevice& d, uint32_t pressed, uint32_t current, uint64_t now, double frequency, float firstDelay,
                   float interval) {
    uint32_t repeat = 0;
    uint32_t tracked = d.repeatTracked;
    for (uint32_t k = 0; k < kPadInputCount; ++k) {
        uint32_t bit = Bit(k);
        if (pressed & bit) {
            d.pressTimes[k] = now;
            d.repeatStarted[k] = 0;
            tracked |= bit;
            repeat |= bit;
        } else if (current & bit) {
            int64_t ticks = static_cast<int64_t>(now - d.pressTimes[k]);
            float seconds = static_cast<float>(static_cast<double>(ticks) / frequency);
            if (d.repeatStarted[k] == 0) {
                if (seconds >= firstDelay) {
                    d.pressTimes[k] = now;
                    d.repeatStarted[k] = 1;
                    repeat |= bit;
                }
            } else if (seconds >= interval) {
                d.pressTimes[k] = now;
                repeat |= bit;
            }
        }
    }
    tracked &= current;
    d.repeatTracked = tracked;
    d.repeatMask = repeat & tracked;
}

}  // namespace game::input

// The game's controller devices: a manager with one device per controller
// user index 0..3, polled once per frame into button masks, analog values,
// dead-zoned sticks, press and release edges and held-input auto-repeat.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/game_state.h"
#include "game/records/image_constants.h"
#include "game/platform/word_vector.h"
#include "guest/kit.h"

namespace game::online {
struct NetMatch;
}

namespace game::input {

// Guest words of the input code whose place in the game image is not known.
// They live in one reserved page of runtime-owned guest memory (between the
// guest thread stacks and the runtime heap). All start at 0 in fresh guest
// memory; class tables are written by the constructors.
// The PadDeviceManager's address; the network pads read its repeat timing
// through it (also called the pad timing record).
inline constexpr GuestAddress kPadManager = 0x825D7C30;

inline constexpr uint32_t kPadInputCount = 26;
inline constexpr uint32_t kPadDeviceCount = 4;

// Inputs: bit k of the masks and value k of the analog array.
enum PadInput : uint32_t {
    kPadX = 0,
    kPadY = 1,
    kPadA = 2,
    kPadB = 3,
    kPadLeftShoulder = 4,
    kPadRightShoulder = 5,
    kPadLeftTrigger = 6,
    kPadRightTrigger = 7,
    kPadLeftThumb = 8,
    kPadRightThumb = 9,
    kPadBack = 10,
    kPadStart = 11,
    kPadUp = 12,
    kPadDown = 13,
    kPadLeft = 14,
    kPadRight = 15,
    kPadLeftStickUp = 16,
    kPadLeftStickDown = 17,
    kPadLeftStickRight = 18,
    kPadLeftStickLeft = 19,
    kPadRightStickUp = 20,
    kPadRightStickDown = 21,
    kPadRightStickRight = 22,
    kPadRightStickLeft = 23,
    kPadA2 = 24,
    kPadB2 = 25,
};

// The controller's gamepad as the platform delivers it.
struct PadGamepad {
    be<uint16_t> buttons;  // +0x00
    uint8_t leftTrigger;   // +0x02
    uint8_t rightTrigger;  // +0x03
    be<int16_t> thumbLX;   // +0x04
    be<int16_t> thumbLY;   // +0x06
    be<int16_t> thumbRX;   // +0x08
    be<int16_t> thumbRY;   // +0x0A
};
static_assert(sizeof(PadGamepad) == 0x0C);

// The platform's state record: packet number, then the gamepad.
struct PadStateRecord {
    be<uint32_t> packetNumber;  // +0x00
    PadGamepad gamepad;         // +0x04
};
static_assert(sizeof(PadStateRecord) == 0x10);

// One controller (the online transport derives from it and adds fields after
// these). The input records' code calls it the pad state.
struct PadDevice {
    be<GuestAddress> classWord;               // +0x000  slot 0 DeletePadDevice, slot 1 PollPadDevice
    be<uint32_t> word04;                      // +0x004
    be<int32_t> userIndex;                    // +0x008  -1: no controller, the poll does nothing
    uint8_t connected;                        // +0x00C
    uint8_t pad_0D[3];                        // +0x00D
    be<uint32_t> previousMask;                // +0x010
    be<uint32_t> currentMask;                 // +0x014
    be<uint32_t> pressedMask;                 // +0x018
    be<uint32_t> releasedMask;                // +0x01C
    be<uint32_t> repeatMask;                  // +0x020  repeat events of this poll
    be<uint32_t> repeatTracked;               // +0x024  set on press, kept while held
    be<float> sticks[4];                      // +0x028  left X, left Y, right X, right Y in -1..1
    be<float> values[kPadInputCount];         // +0x038
    be<uint64_t> pressTimes[kPadInputCount];  // +0x0A0  counter at the press or the last repeat
    uint8_t repeatStarted[kPadInputCount];    // +0x170  1 once past the first repeat delay
    PadGamepad gamepad;                       // +0x18A  the last gamepad read
    uint8_t pad_196[2];                       // +0x196
};
static_assert(offsetof(PadDevice, userIndex) == 8);
static_assert(offsetof(PadDevice, connected) == 0x0C);
static_assert(offsetof(PadDevice, previousMask) == 0x10);
static_assert(offsetof(PadDevice, currentMask) == 0x14);
static_assert(offsetof(PadDevice, repeatMask) == 0x20);
static_assert(offsetof(PadDevice, repeatTracked) == 0x24);
static_assert(offsetof(PadDevice, sticks) == 0x28);
static_assert(offsetof(PadDevice, values) == 0x38);
static_assert(offsetof(PadDevice, pressTimes) == 0xA0);
static_assert(offsetof(PadDevice, repeatStarted) == 0x170);
static_assert(offsetof(PadDevice, gamepad) == 0x18A);
static_assert(sizeof(PadDevice) == 0x198);

struct PadDeviceManager {
    platform::WordVector devices;  // +0x00  the four devices in user-index order
    uint8_t pad_0C[4];             // +0x0C
    be<uint64_t> stamp;            // +0x10  counter value of the last poll
    be<float> firstRepeatDelay;    // +0x18  seconds
    be<float> repeatInterval;      // +0x1C  seconds
    be<float> deadZone;            // +0x20  0..1
    be<float> tuning[4];           // +0x24  not read by the base poll
    be<int32_t> tuningCount;       // +0x34  3
};
static_assert(offsetof(PadDeviceManager, stamp) == 0x10);
static_assert(offsetof(PadDeviceManager, firstRepeatDelay) == 0x18);
static_assert(offsetof(PadDeviceManager, deadZone) == 0x20);
static_assert(offsetof(PadDeviceManager, tuningCount) == 0x34);
static_assert(sizeof(PadDeviceManager) == 0x38);

// ---- host-side: image constants ------------------------------------------------
// Host memory, not guest memory.
// Constants of the game image whose addresses are not known: this build's
// values, overwritable by the image loader or a test.
struct ControllerImageData {
    float stickScaleX = 1.0f / 32767.0f;
    float stickScaleY = 1.0f / 32767.0f;
    float triggerScale = 1.0f / 255.0f;
    float firstRepeatDelay = 0.5f;
    float repeatInterval = 0.1f;
    float deadZone = 0.24f;
    float tuning[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
inline ControllerImageData g_controllerImageData;

// ---- routines ------------------------------------------------------------------

// 1 when the manager and its devices were created now, 0 when they existed.
uint32_t CreatePadDevices();  // also called CreateInputSystem
void DestroyPadDeviceManager();
void DestroyPadDevices(GuestPtr<PadDeviceManager> manager);
void PollPadDevices(GuestPtr<PadDeviceManager> manager);                              // also called PollPads
GuestPtr<PadDevice> GetPadDevice(GuestPtr<PadDeviceManager> manager, int32_t index);  // also called GetPadState
uint32_t IsPadButtonDown(GuestPtr<PadDevice> device, int32_t k);                      // also called IsPadInputBitSet
float GetPadButtonValue(GuestPtr<PadDevice> device, int32_t k);                       // also called GetPadAnalogValue
GuestPtr<PadDevice> ConstructPadDevice(GuestPtr<PadDevice> device);  // guest 0x822CBBD8; also called InitPadDevice
GuestPtr<PadDevice> DestructPadDevice(GuestPtr<PadDevice> device);   // guest 0x822CBC50; also called ReleasePadDevice
GuestPtr<PadDevice> DeletePadDevice(GuestPtr<PadDevice> device, uint32_t flags);
void PollPadDevice(GuestPtr<PadDevice> device);
// The auto-repeat step shared by the pad devices: a newly pressed bit
// starts its timing and repeats at once; a held bit repeats after the first
// delay, then every interval. Writes the press times, the repeat words.
void StepPadRepeat(PadDevice& device, uint32_t pressed, uint32_t current, uint64_t now, double frequency,
                   float firstDelay, float interval);
GuestPtr<PadDeviceManager> ConstructPadDeviceManager(GuestPtr<PadDeviceManager> manager);

// ---- the network pads ----------------------------------------------------------------

// A pad device whose state is set from a 32-bit pad word once per frame:
// offline it delays its own words, online the net match has delayed them
// (its routines are game/online/net/net_pad.h's). The fight reads their words.
inline constexpr GuestAddress kNetMatchInstance = 0x8257D9B4;  // the NetMatch while an online fight exists
inline constexpr GuestAddress kNetPadArray = 0x8257D9B8;       // address of the first of the four NetPads

// Whether this is a frame on which an online match's lock step waits for the
// peer's input: the scene task leaves the game state's hold word at 1 then.
// Without an online match it answers false.
inline bool LockStepHoldsTheFrame() { return Load32(kNetMatchInstance) != 0 && flow::GetGameState()->extraHold == 1; }
inline constexpr uint32_t kNetPadHistory = 31;
inline constexpr uint32_t kNetPadsPerArray = 4;

struct NetPad {
    PadDevice base;                        // +0x000  +0x10 previous word, +0x14 word in effect, ...
    GuestPtr<online::NetMatch> netMatch;   // +0x198  0 offline
    be<int32_t> delay;                     // +0x19C  frames (2 at construction)
    be<uint32_t> history[kNetPadHistory];  // +0x1A0
    uint8_t historyIndex;                  // +0x21C  0..30
    uint8_t pad_21D[3];                    // +0x21D
};
static_assert(offsetof(NetPad, netMatch) == 408);
static_assert(offsetof(NetPad, delay) == 412);
static_assert(offsetof(NetPad, history) == 416);
static_assert(offsetof(NetPad, historyIndex) == 540);
static_assert(sizeof(NetPad) == 544);

}  // namespace game::input

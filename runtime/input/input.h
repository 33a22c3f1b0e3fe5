// Controller input services: the console's controller state, capabilities and
// vibration calls, backed by pluggable sources (SDL game controllers and the
// keyboard on the PC, a scripted source in tests). Light on purpose: game and
// platform code include it; no SDL here.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "guest/memory.h"

namespace zuk::input {

inline constexpr uint32_t kUserCount = 4;

// Result codes of the controller calls.
inline constexpr uint32_t kSuccess = 0;
inline constexpr uint32_t kErrorBadArguments = 0x000000A0;
inline constexpr uint32_t kErrorDeviceNotConnected = 0x0000048F;

// Button bits of the console's gamepad record.
enum GamepadButton : uint16_t {
    kDpadUp = 0x0001,
    kDpadDown = 0x0002,
    kDpadLeft = 0x0004,
    kDpadRight = 0x0008,
    kStart = 0x0010,
    kBack = 0x0020,
    kLeftThumb = 0x0040,
    kRightThumb = 0x0080,
    kLeftShoulder = 0x0100,
    kRightShoulder = 0x0200,
    kButtonA = 0x1000,
    kButtonB = 0x2000,
    kButtonX = 0x4000,
    kButtonY = 0x8000,
};

// One gamepad reading in host byte order. Stick Y grows upwards.
struct Gamepad {
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0;
    int16_t thumbLY = 0;
    int16_t thumbRX = 0;
    int16_t thumbRY = 0;

    friend bool operator==(const Gamepad&, const Gamepad&) = default;
};

struct InputState {
    uint32_t packetNumber = 0;  // changes whenever the gamepad reading changes
    Gamepad gamepad;
};

// Motor speeds: left is the low-frequency (heavy) motor, right the
// high-frequency one.
struct Vibration {
    uint16_t leftMotorSpeed = 0;
    uint16_t rightMotorSpeed = 0;

    friend bool operator==(const Vibration&, const Vibration&) = default;
};

struct Capabilities {
    uint8_t type = 0;     // 1: gamepad
    uint8_t subType = 0;  // 1: standard gamepad
    uint16_t flags = 0;
    Gamepad gamepad;      // which inputs exist (full ranges)
    Vibration vibration;  // which motors exist (full speeds)
};

// A provider of controllers. Sources are asked in the order they were added
// (the first eight); the first that has a controller on a user index answers
// for it.
class InputSource {
public:
    virtual ~InputSource() = default;
    // False when no controller of this source sits on the user index.
    virtual bool GetState(uint32_t userIndex, Gamepad* out) = 0;
    // False when no controller of this source sits on the user index.
    virtual bool SetVibration(uint32_t userIndex, const Vibration& vibration) = 0;
};

void AddSource(std::shared_ptr<InputSource> source);
void RemoveSource(const InputSource* source);
void ClearSources();

// The console calls in host form. `flags` must be 0 or 1 (gamepads only).
uint32_t GetState(uint32_t userIndex, uint32_t flags, InputState* out);
uint32_t GetCapabilities(uint32_t userIndex, uint32_t flags, Capabilities* out);
uint32_t SetState(uint32_t userIndex, const Vibration& vibration);

// The same calls on guest records (big-endian): the state record is a 32-bit
// packet number followed by the 12-byte gamepad; the capabilities record is
// type, sub-type, 16-bit flags, the gamepad and the vibration; the vibration
// record is two 16-bit speeds. A null record address is refused.
uint32_t XamInputGetState(uint32_t userIndex, uint32_t flags, guest::GuestAddress state);
uint32_t XamInputGetCapabilities(uint32_t userIndex, uint32_t flags, guest::GuestAddress capabilities);
uint32_t XamInputSetState(uint32_t userIndex, uint32_t flags, guest::GuestAddress vibration);

// A source driven by code: tests plug and unplug controllers, set readings
// and inspect the vibration sent to each user index.
class ScriptedSource : public InputSource {
public:
    // Room for this many vibrations per user index is taken up front, so that
    // a game's frames that vibrate do not grow the record.
    static constexpr size_t kVibrationsReserved = 1024;
    ScriptedSource();

    void Connect(uint32_t userIndex, bool connected = true);
    void Disconnect(uint32_t userIndex) { Connect(userIndex, false); }
    // Connects the controller too.
    void SetGamepad(uint32_t userIndex, const Gamepad& gamepad);
    Gamepad GetGamepad(uint32_t userIndex) const;
    // Every vibration accepted for the user index, oldest first.
    std::vector<Vibration> Vibrations(uint32_t userIndex) const;
    void ClearVibrations();

    bool GetState(uint32_t userIndex, Gamepad* out) override;
    bool SetVibration(uint32_t userIndex, const Vibration& vibration) override;

private:
    mutable std::mutex mutex_;
    bool connected_[kUserCount] = {};
    Gamepad gamepads_[kUserCount] = {};
    std::vector<Vibration> vibrations_[kUserCount];
};

// The PC's controllers: the keyboard's pads (runtime/input/keyboard_pads.h) on user index 0
// when `keyboardForPlayer1` is set and on user index 1 when `keyboardForPlayer2` is, read while
// a window has keyboard focus; and SDL game controllers, each on the lowest user index neither
// a keyboard pad nor another controller holds, in the order they were plugged in (a freed index
// is reused). Opens SDL's controller subsystem; null when SDL cannot provide it.
//
// SDL's controller update also asks the system for newly plugged devices,
// which costs more than the rest of a frame's input. While a controller is
// open the source updates on every read of user 0 (its state is fresh each
// frame and an unplugged one shows at once); while none is, it looks for one
// at the first read and then at most once a kControllerLookIntervalMs,
// which is how long a newly plugged controller may take to show. `nowMs` is
// the clock it measures that with (milliseconds; the steady clock unless
// given).
inline constexpr uint32_t kControllerLookIntervalMs = 500;
using MillisecondClock = uint64_t (*)();
std::shared_ptr<InputSource> CreateSdlSource(bool keyboardForPlayer1, MillisecondClock nowMs = nullptr,
                                             bool keyboardForPlayer2 = false);
// Whether the keyboard plays pad 2 too (the flag input_keyboard_player2).
bool KeyboardForPlayer2();

// The keyboard's part of pad 1's gamepad, from a key state indexed by SDL scancode (`count`
// entries), on the keys pad 1 has now (by default the arrows the d-pad, Z X C V the A B X Y
// buttons, Q E the shoulders, 1 3 the triggers, I J K L the left stick, Return start and
// Backspace back). Adds to what `pad` already holds.
void MergeKeyboardState(const uint8_t* keys, int count, Gamepad* pad);

}  // namespace zuk::input

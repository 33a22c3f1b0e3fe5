// The keyboard's pads: the keyboard plays two pads at once, each control of each on a key of
// its own that the player can move (the pad key flags, zuk/ui/key_binds.h). Pad 1 (user index
// 0) has the arrows, Z X C V and the keys around them; pad 2 (user index 1) the numeric keypad.
// Keys are held by their place on the keyboard (SDL scancodes), as a US layout names them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "runtime/input/input.h"

namespace zuk::input {

inline constexpr uint32_t kKeyboardPads = 2;

enum class PadAxis : uint8_t { kNone, kLeftTrigger, kRightTrigger, kStickLeft, kStickRight, kStickUp, kStickDown };

// One control of a pad, as the keyboard works it.
struct PadControl {
    const char* flag;   // the last part of its key flag: "a" (pad1_a), "up", "stick_left"
    const char* words;  // "A button", "d-pad up"
    uint16_t bit;       // a button's bit; 0 for a trigger or the stick
    PadAxis axis;
    // The key of each pad by default: its name (as zuk::ui::FindKey spells it, "None": no key)
    // and its scancode (0: none).
    const char* default_names[kKeyboardPads];
    int32_t default_keys[kKeyboardPads];
};

// Every control, in the order the help and the README list them.
std::span<const PadControl> PadControls();
// The flag that holds the key of `control` (an index of PadControls()) of pad `pad` (from 0):
// "pad1_a", "pad2_up".
std::string PadKeyFlagName(uint32_t pad, size_t control);

// The scancode that works `control` of `pad` now (0: none). Any thread.
int32_t PadKey(uint32_t pad, size_t control);
// Moves a control to another key (0: none); the pad key flags call it. Any thread.
void SetPadKey(uint32_t pad, size_t control, int32_t scancode);
// Puts every control back on its default key (tests).
void ResetPadKeys();

// The pad and control a key works, if any.
struct PadKeyUse {
    uint32_t pad;
    size_t control;
};
std::optional<PadKeyUse> PadKeyUser(int32_t scancode);

// Adds what keyboard pad `pad` holds in a key state indexed by scancode (`count` entries) to
// `out`: its buttons, full triggers and the stick at its ends. Allocates nothing.
void MergeKeyboardPad(uint32_t pad, const uint8_t* keys, int count, Gamepad* out);

}  // namespace zuk::input

#include "runtime/input/keyboard_pads.h"

#include <SDL.h>

#include <array>
#include <atomic>

namespace zuk::input {

namespace {

// Pad 1 on the arrows, Z X C V and the keys around them; pad 2 on the numeric keypad, the
// d-pad on 8 4 5 6 as the arrows lie, the face buttons below it. Pad 2's stick has no keys
// of its own (the keypad has none left); they can be given.
constexpr PadControl kControls[] = {
    {"up", "d-pad up", kDpadUp, PadAxis::kNone, {"Up", "Keypad8"}, {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8}},
    {"down", "d-pad down", kDpadDown, PadAxis::kNone, {"Down", "Keypad5"}, {SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_5}},
    {"left", "d-pad left", kDpadLeft, PadAxis::kNone, {"Left", "Keypad4"}, {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4}},
    {"right", "d-pad right", kDpadRight, PadAxis::kNone, {"Right", "Keypad6"}, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6}},
    {"a", "A button", kButtonA, PadAxis::kNone, {"Z", "Keypad1"}, {SDL_SCANCODE_Z, SDL_SCANCODE_KP_1}},
    {"b", "B button", kButtonB, PadAxis::kNone, {"X", "Keypad2"}, {SDL_SCANCODE_X, SDL_SCANCODE_KP_2}},
    {"x", "X button", kButtonX, PadAxis::kNone, {"C", "Keypad3"}, {SDL_SCANCODE_C, SDL_SCANCODE_KP_3}},
    {"y", "Y button", kButtonY, PadAxis::kNone, {"V", "Keypad0"}, {SDL_SCANCODE_V, SDL_SCANCODE_KP_0}},
    {"left_shoulder",
     "left shoulder",
     kLeftShoulder,
     PadAxis::kNone,
     {"Q", "Keypad7"},
     {SDL_SCANCODE_Q, SDL_SCANCODE_KP_7}},
    {"right_shoulder",
     "right shoulder",
     kRightShoulder,
     PadAxis::kNone,
     {"E", "Keypad9"},
     {SDL_SCANCODE_E, SDL_SCANCODE_KP_9}},
    {"left_trigger",
     "left trigger",
     0,
     PadAxis::kLeftTrigger,
     {"1", "KeypadDivide"},
     {SDL_SCANCODE_1, SDL_SCANCODE_KP_DIVIDE}},
    {"right_trigger",
     "right trigger",
     0,
     PadAxis::kRightTrigger,
     {"3", "KeypadMultiply"},
     {SDL_SCANCODE_3, SDL_SCANCODE_KP_MULTIPLY}},
    {"stick_left", "left stick left", 0, PadAxis::kStickLeft, {"J", "None"}, {SDL_SCANCODE_J, 0}},
    {"stick_right", "left stick right", 0, PadAxis::kStickRight, {"L", "None"}, {SDL_SCANCODE_L, 0}},
    {"stick_up", "left stick up", 0, PadAxis::kStickUp, {"I", "None"}, {SDL_SCANCODE_I, 0}},
    {"stick_down", "left stick down", 0, PadAxis::kStickDown, {"K", "None"}, {SDL_SCANCODE_K, 0}},
    {"start",
     "start button",
     kStart,
     PadAxis::kNone,
     {"Enter", "KeypadEnter"},
     {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}},
    {"back",
     "back button",
     kBack,
     PadAxis::kNone,
     {"Backspace", "KeypadMinus"},
     {SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_KP_MINUS}},
};
constexpr size_t kControlCount = std::size(kControls);

// The keys in use: written by the flags (the UI thread), read by the game's controller reads.
struct Keys {
    std::array<std::array<std::atomic<int32_t>, kControlCount>, kKeyboardPads> keys;
    Keys() { Reset(); }
    void Reset() {
        for (uint32_t p = 0; p < kKeyboardPads; ++p)
            for (size_t c = 0; c < kControlCount; ++c) keys[p][c].store(kControls[c].default_keys[p]);
    }
};

Keys& K() {
    static Keys keys;
    return keys;
}

}  // namespace

std::span<const PadControl> PadControls() { return kControls; }

std::string PadKeyFlagName(uint32_t pad, size_t control) {
    return "pad" + std::to_string(pad + 1) + "_" + (control < kControlCount ? kControls[control].flag : "?");
}

int32_t PadKey(uint32_t pad, size_t control) {
    if (pad >= kKeyboardPads || control >= kControlCount) return 0;
    return K().keys[pad][control].load(std::memory_order_relaxed);
}

void SetPadKey(uint32_t pad, size_t control, int32_t scancode) {
    if (pad >= kKeyboardPads || control >= kControlCount) return;
    K().keys[pad][control].store(scancode);
}

void ResetPadKeys() { K().Reset(); }

std::optional<PadKeyUse> PadKeyUser(int32_t scancode) {
    if (scancode <= 0) return std::nullopt;
    for (uint32_t p = 0; p < kKeyboardPads; ++p)
        for (size_t c = 0; c < kControlCount; ++c)
            if (PadKey(p, c) == scancode) return PadKeyUse{p, c};
    return std::nullopt;
}

void MergeKeyboardPad(uint32_t pad, const uint8_t* keys, int count, Gamepad* out) {
    if (pad >= kKeyboardPads || keys == nullptr) return;
    for (size_t c = 0; c < kControlCount; ++c) {
        const int32_t key = PadKey(pad, c);
        if (key <= 0 || key >= count || keys[key] == 0) continue;
        const PadControl& k = kControls[c];
        out->buttons |= k.bit;
        switch (k.axis) {
            case PadAxis::kNone:
                break;
            case PadAxis::kLeftTrigger:
                out->leftTrigger = 0xFF;
                break;
            case PadAxis::kRightTrigger:
                out->rightTrigger = 0xFF;
                break;
            case PadAxis::kStickLeft:
                out->thumbLX = -32767;
                break;
            case PadAxis::kStickRight:
                out->thumbLX = 32767;
                break;
            case PadAxis::kStickUp:
                out->thumbLY = 32767;
                break;
            case PadAxis::kStickDown:
                out->thumbLY = -32767;
                break;
        }
    }
}

}  // namespace zuk::input

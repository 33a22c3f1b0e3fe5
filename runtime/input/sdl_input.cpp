// The PC's controllers through SDL: game controllers in SDL's standard layout
// mapped onto the console's gamepad, hot-plugged onto user indices 0..3, their
// rumble motors, and the keyboard as player 1.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "runtime/input/input.h"
#include "runtime/input/keyboard_pads.h"
#include "zuk/cvar.h"
#include "zuk/log.h"

ZUK_DEFINE_bool(input_keyboard_player1, true,
                "Let the keyboard drive pad 1 (by default the arrows, Z X C V, Q E, 1 3, I J K L, Return and "
                "Backspace: the pad1_* keys)",
                "Input");
ZUK_DEFINE_bool(input_keyboard_player2, true,
                "Let the keyboard drive pad 2 as well, for a second player (by default the numeric keypad: the "
                "pad2_* keys)",
                "Input");

namespace zuk::input {

namespace {

// SDL's standard buttons onto the console's bits (SDL's A is the bottom face
// button, as on the console).
constexpr struct {
    SDL_GameControllerButton sdl;
    uint16_t bit;
} kButtonMap[] = {
    {SDL_CONTROLLER_BUTTON_A, kButtonA},
    {SDL_CONTROLLER_BUTTON_B, kButtonB},
    {SDL_CONTROLLER_BUTTON_X, kButtonX},
    {SDL_CONTROLLER_BUTTON_Y, kButtonY},
    {SDL_CONTROLLER_BUTTON_BACK, kBack},
    {SDL_CONTROLLER_BUTTON_START, kStart},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, kLeftThumb},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kRightThumb},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kRightShoulder},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kDpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kDpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kDpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kDpadRight},
};

// Stick axes: SDL's Y grows downwards, the console's upwards.
int16_t FlipAxis(int16_t v) { return v == INT16_MIN ? INT16_MAX : static_cast<int16_t>(-v); }

uint8_t TriggerByte(int16_t v) { return v <= 0 ? 0 : static_cast<uint8_t>((static_cast<int32_t>(v) * 255) / 32767); }

// Long enough to last until the game sends its next speeds.
constexpr uint32_t kRumbleDurationMs = 0xFFFF;

uint64_t SteadyMilliseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

class SdlSource final : public InputSource {
public:
    SdlSource(bool keyboard1, bool keyboard2, MillisecondClock nowMs)
        : keyboard_{keyboard1, keyboard2}, nowMs_(nowMs) {}
    ~SdlSource() override {
        std::lock_guard lock(mutex_);
        for (auto& slot : slots_) {
            if (slot) SDL_GameControllerClose(slot);
            slot = nullptr;
        }
        if (opened_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    bool Open() {
        opened_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        return opened_;
    }

    bool GetState(uint32_t userIndex, Gamepad* out) override {
        if (userIndex >= kUserCount) return false;
        std::lock_guard lock(mutex_);
        if (userIndex == 0 || !scanned_) RescanWhenDue();
        bool present = false;
        Gamepad pad;
        if (SDL_GameController* gc = slots_[userIndex]) {
            present = true;
            for (const auto& b : kButtonMap)
                if (SDL_GameControllerGetButton(gc, b.sdl)) pad.buttons |= b.bit;
            pad.leftTrigger = TriggerByte(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
            pad.rightTrigger = TriggerByte(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
            pad.thumbLX = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTX);
            pad.thumbLY = FlipAxis(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTY));
            pad.thumbRX = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_RIGHTX);
            pad.thumbRY = FlipAxis(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_RIGHTY));
        }
        if (KeyboardPadOn(userIndex) && KeyboardActive()) {
            present = true;
            MergeKeyboard(userIndex, &pad);
        }
        if (present) *out = pad;
        return present;
    }

    bool SetVibration(uint32_t userIndex, const Vibration& vibration) override {
        if (userIndex >= kUserCount) return false;
        std::lock_guard lock(mutex_);
        SDL_GameController* gc = slots_[userIndex];
        if (gc == nullptr) return KeyboardPadOn(userIndex) && KeyboardActive();
        if (vibration.leftMotorSpeed == 0 && vibration.rightMotorSpeed == 0) SDL_GameControllerRumble(gc, 0, 0, 0);
        else SDL_GameControllerRumble(gc, vibration.leftMotorSpeed, vibration.rightMotorSpeed, kRumbleDurationMs);
        return true;
    }

private:
    // Every read of user 0 while a controller is open; else the first read and then once an interval.
    void RescanWhenDue() {
        const bool open = std::any_of(std::begin(slots_), std::end(slots_), [](SDL_GameController* gc) { return gc; });
        const uint64_t now = nowMs_();
        if (scanned_ && !open && now - lastScanMs_ < kControllerLookIntervalMs) return;
        lastScanMs_ = now;
        Rescan();
    }

    // Drops unplugged controllers and puts new ones on the lowest free index.
    void Rescan() {
        scanned_ = true;
        SDL_GameControllerUpdate();
        for (auto& slot : slots_) {
            if (slot && !SDL_GameControllerGetAttached(slot)) {
                ZUK_LOG_INFO("input", "Controller removed: {}",
                             SDL_GameControllerName(slot) ? SDL_GameControllerName(slot) : "");
                SDL_GameControllerClose(slot);
                slot = nullptr;
            }
        }
        int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i) {
            if (!SDL_IsGameController(i)) continue;
            SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
            bool known = std::any_of(std::begin(slots_), std::end(slots_), [id](SDL_GameController* gc) {
                return gc && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc)) == id;
            });
            if (known) continue;
            // The next free pad: none a keyboard pad or another controller holds.
            uint32_t free = 0;
            while (free < kUserCount && (slots_[free] != nullptr || KeyboardPadOn(free))) ++free;
            if (free == kUserCount) break;
            SDL_GameController* gc = SDL_GameControllerOpen(i);
            if (gc == nullptr) {
                ZUK_LOG_WARN("input", "Cannot open controller {}: {}", i, SDL_GetError());
                continue;
            }
            slots_[free] = gc;
            ZUK_LOG_INFO("input", "Controller on user index {} (pad {}): {}", free, free + 1,
                         SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "");
        }
    }

    static bool KeyboardActive() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetKeyboardFocus() != nullptr; }

    // Keyboard pad n plays user index n.
    bool KeyboardPadOn(uint32_t userIndex) const { return userIndex < kKeyboardPads && keyboard_[userIndex]; }

    static void MergeKeyboard(uint32_t keyboardPad, Gamepad* pad) {
        // Alt with a key is the window's (Alt+Return: full screen), not a press in play.
        if ((SDL_GetModState() & KMOD_ALT) != 0) return;
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        if (keys != nullptr) MergeKeyboardPad(keyboardPad, keys, count, pad);
    }

    std::mutex mutex_;
    bool keyboard_[kKeyboardPads];
    bool opened_ = false;
    bool scanned_ = false;
    MillisecondClock nowMs_;
    uint64_t lastScanMs_ = 0;
    SDL_GameController* slots_[kUserCount] = {};
};

}  // namespace

void MergeKeyboardState(const uint8_t* keys, int count, Gamepad* pad) { MergeKeyboardPad(0, keys, count, pad); }

bool KeyboardForPlayer2() { return flags::input_keyboard_player2; }

std::shared_ptr<InputSource> CreateSdlSource(bool keyboardForPlayer1, MillisecondClock nowMs, bool keyboardForPlayer2) {
    auto source =
        std::make_shared<SdlSource>(keyboardForPlayer1, keyboardForPlayer2, nowMs ? nowMs : &SteadyMilliseconds);
    if (!source->Open()) {
        ZUK_LOG_WARN("input", "Game controllers unavailable: {}", SDL_GetError());
        return nullptr;
    }
    return source;
}

}  // namespace zuk::input

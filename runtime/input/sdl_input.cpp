// The PC's controllers through SDL: game controllers in SDL's standard layout
// mapped onto the console's gamepad, hot-plugged onto user indices 0..3, their
// rumble motors, and the keyboard as player 1.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "runtime/input/input.h"
#include "zuk/cvar.h"
#include "zuk/log.h"

ZUK_DEFINE_bool(input_keyboard_player1, true,
                "Let the keyboard drive player 1 (arrows, Z X C V, Q E, 1 3, I J K L, Return, Backspace)", "Input");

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

// The keyboard pad: each key by its position (scancode), its key code on a US layout (how the
// overlay binds name keys) and the control it works.
enum class PadAxis { kNone, kLeftTrigger, kRightTrigger, kStickLeft, kStickRight, kStickUp, kStickDown };
constexpr struct {
    SDL_Scancode key;
    SDL_Keycode code;
    uint16_t bit;  // a button's bit; 0 for a trigger or the stick
    PadAxis axis;
    const char* control;
} kKeyMap[] = {
    {SDL_SCANCODE_UP, SDLK_UP, kDpadUp, PadAxis::kNone, "d-pad up"},
    {SDL_SCANCODE_DOWN, SDLK_DOWN, kDpadDown, PadAxis::kNone, "d-pad down"},
    {SDL_SCANCODE_LEFT, SDLK_LEFT, kDpadLeft, PadAxis::kNone, "d-pad left"},
    {SDL_SCANCODE_RIGHT, SDLK_RIGHT, kDpadRight, PadAxis::kNone, "d-pad right"},
    {SDL_SCANCODE_Z, SDLK_z, kButtonA, PadAxis::kNone, "A button"},
    {SDL_SCANCODE_X, SDLK_x, kButtonB, PadAxis::kNone, "B button"},
    {SDL_SCANCODE_C, SDLK_c, kButtonX, PadAxis::kNone, "X button"},
    {SDL_SCANCODE_V, SDLK_v, kButtonY, PadAxis::kNone, "Y button"},
    {SDL_SCANCODE_Q, SDLK_q, kLeftShoulder, PadAxis::kNone, "left shoulder"},
    {SDL_SCANCODE_E, SDLK_e, kRightShoulder, PadAxis::kNone, "right shoulder"},
    {SDL_SCANCODE_RETURN, SDLK_RETURN, kStart, PadAxis::kNone, "start button"},
    {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, kBack, PadAxis::kNone, "back button"},
    {SDL_SCANCODE_1, SDLK_1, 0, PadAxis::kLeftTrigger, "left trigger"},
    {SDL_SCANCODE_3, SDLK_3, 0, PadAxis::kRightTrigger, "right trigger"},
    {SDL_SCANCODE_J, SDLK_j, 0, PadAxis::kStickLeft, "left stick left"},
    {SDL_SCANCODE_L, SDLK_l, 0, PadAxis::kStickRight, "left stick right"},
    {SDL_SCANCODE_I, SDLK_i, 0, PadAxis::kStickUp, "left stick up"},
    {SDL_SCANCODE_K, SDLK_k, 0, PadAxis::kStickDown, "left stick down"},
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
    SdlSource(bool keyboard, MillisecondClock nowMs) : keyboard_(keyboard), nowMs_(nowMs) {}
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
        if (userIndex == 0 && keyboard_ && KeyboardActive()) {
            present = true;
            MergeKeyboard(&pad);
        }
        if (present) *out = pad;
        return present;
    }

    bool SetVibration(uint32_t userIndex, const Vibration& vibration) override {
        if (userIndex >= kUserCount) return false;
        std::lock_guard lock(mutex_);
        SDL_GameController* gc = slots_[userIndex];
        if (gc == nullptr) return userIndex == 0 && keyboard_ && KeyboardActive();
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
            auto free = std::find(std::begin(slots_), std::end(slots_), nullptr);
            if (free == std::end(slots_)) break;
            SDL_GameController* gc = SDL_GameControllerOpen(i);
            if (gc == nullptr) {
                ZUK_LOG_WARN("input", "Cannot open controller {}: {}", i, SDL_GetError());
                continue;
            }
            *free = gc;
            ZUK_LOG_INFO("input", "Controller on user index {}: {}", free - std::begin(slots_),
                         SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "");
        }
    }

    static bool KeyboardActive() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetKeyboardFocus() != nullptr; }

    static void MergeKeyboard(Gamepad* pad) {
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        if (keys != nullptr) MergeKeyboardState(keys, count, pad);
    }

    std::mutex mutex_;
    bool keyboard_;
    bool opened_ = false;
    bool scanned_ = false;
    MillisecondClock nowMs_;
    uint64_t lastScanMs_ = 0;
    SDL_GameController* slots_[kUserCount] = {};
};

}  // namespace

void MergeKeyboardState(const uint8_t* keys, int count, Gamepad* pad) {
    for (const auto& k : kKeyMap) {
        if (static_cast<int>(k.key) >= count || keys[k.key] == 0) continue;
        pad->buttons |= k.bit;
        switch (k.axis) {
            case PadAxis::kNone:
                break;
            case PadAxis::kLeftTrigger:
                pad->leftTrigger = 0xFF;
                break;
            case PadAxis::kRightTrigger:
                pad->rightTrigger = 0xFF;
                break;
            case PadAxis::kStickLeft:
                pad->thumbLX = -32767;
                break;
            case PadAxis::kStickRight:
                pad->thumbLX = 32767;
                break;
            case PadAxis::kStickUp:
                pad->thumbLY = 32767;
                break;
            case PadAxis::kStickDown:
                pad->thumbLY = -32767;
                break;
        }
    }
}

std::optional<std::string_view> KeyboardPadControl(int32_t key_code) {
    for (const auto& k : kKeyMap) {
        if (k.code == key_code) return std::string_view(k.control);
    }
    return std::nullopt;
}

std::shared_ptr<InputSource> CreateSdlSource(bool keyboardForPlayer1, MillisecondClock nowMs) {
    auto source = std::make_shared<SdlSource>(keyboardForPlayer1, nowMs ? nowMs : &SteadyMilliseconds);
    if (!source->Open()) {
        ZUK_LOG_WARN("input", "Game controllers unavailable: {}", SDL_GetError());
        return nullptr;
    }
    return source;
}

}  // namespace zuk::input

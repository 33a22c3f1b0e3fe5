// A virtual SDL game controller drives the game's player record and receives
// a rumble pulse. Needs no display: only SDL's controller subsystem.
#include <SDL.h>

#include <atomic>
#include <cstdlib>

#include "input_fixture.h"

namespace game::input_testing {
namespace {

struct RumbleLog {
    std::atomic<int> calls{0};
    std::atomic<uint32_t> lastLow{0};
    std::atomic<uint32_t> lastHigh{0};
    std::atomic<uint32_t> maxLow{0};
};

// The clock the source looks for controllers by: moved by hand.
std::atomic<uint64_t> g_nowMs{0};
uint64_t NowMs() { return g_nowMs.load(); }

int RecordRumble(void* userdata, Uint16 low, Uint16 high) {
    auto* log = static_cast<RumbleLog*>(userdata);
    log->calls++;
    log->lastLow = low;
    log->lastHigh = high;
    if (low > log->maxLow) log->maxLow = low;
    return 0;
}

class SdlControllerTest : public FrameTest {
protected:
    SdlControllerTest() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        zuk::input::ClearSources();
        source_ = zuk::input::CreateSdlSource(false, &NowMs);
        if (!source_) return;
        zuk::input::AddSource(source_);
        PlugIn();
    }
    void PlugIn() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Virtual test pad";
        desc.userdata = &rumble_;
        desc.Rumble = &RecordRumble;
        deviceIndex_ = SDL_JoystickAttachVirtualEx(&desc);
        if (deviceIndex_ >= 0) joystick_ = SDL_JoystickOpen(deviceIndex_);
    }
    void Unplug() {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        SDL_JoystickDetachVirtual(deviceIndex_);
    }
    ~SdlControllerTest() override {
        zuk::input::ClearSources();
        if (joystick_) {
            SDL_JoystickClose(joystick_);
            SDL_JoystickDetachVirtual(deviceIndex_);
        }
        source_.reset();
    }

    std::shared_ptr<zuk::input::InputSource> source_;
    RumbleLog rumble_;
    int deviceIndex_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(SdlControllerTest, ButtonAndStickReachThePlayerRecordAndRumbleReachesTheDevice) {
    if (!source_ || !joystick_) GTEST_SKIP() << "SDL virtual controllers unavailable: " << SDL_GetError();
    Frame();  // hot-plug onto user index 0 and the first read
    ASSERT_EQ(slot(0).connected, 1) << "the virtual controller was not found";

    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    EXPECT_EQ(player(0).held & 0x8000u, 0x8000u);
    EXPECT_EQ(player(0).pressed & 0x8000u, 0x8000u);
    EXPECT_FLOAT_EQ(player(0).axes[2], -1.0f);
    EXPECT_EQ(player(0).held & 0x40400u, 0x40400u);  // the stick's direction

    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_START, 0);
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, 0);
    Frame();
    EXPECT_EQ(player(0).released & 0x8000u, 0x8000u);

    GuestPtr<RumbleParams> params(Alloc(sizeof(RumbleParams)));
    params->leftAmplitude = 1.0f;
    params->leftDuration = 3.0f;
    params->rightAmplitude = 0.5f;
    params->rightDuration = 3.0f;
    PadRumblePulse(0, params);
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_GE(rumble_.calls.load(), 2);
    EXPECT_EQ(rumble_.maxLow.load(), 65535u);
    EXPECT_EQ(rumble_.lastLow.load(), 0u);  // the pulse's end stops the motors
    EXPECT_EQ(rumble_.lastHigh.load(), 0u);
}

TEST_F(SdlControllerTest, UnpluggingTheControllerReleasesItsInput) {
    if (!source_ || !joystick_) GTEST_SKIP() << "SDL virtual controllers unavailable: " << SDL_GetError();
    Frame();
    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_A, 1);
    Frame();
    EXPECT_EQ(slot(0).held & 0x40u, 0x40u);
    Unplug();
    Frame();
    EXPECT_EQ(slot(0).connected, 0);
    EXPECT_EQ(slot(0).released & 0x40u, 0x40u);
}

// With no controller open, the frames look for one only once an interval (the
// system's device poll is not paid every frame); an open one is read every frame.
TEST_F(SdlControllerTest, WithNoControllerOpenAPluggedOneShowsAtTheNextLookOnly) {
    if (!source_ || !joystick_) GTEST_SKIP() << "SDL virtual controllers unavailable: " << SDL_GetError();
    Frame();
    ASSERT_EQ(slot(0).connected, 1);
    Unplug();
    Frame();  // the open controller's read finds it gone
    ASSERT_EQ(slot(0).connected, 0);
    PlugIn();
    ASSERT_NE(joystick_, nullptr);
    Frame();
    EXPECT_EQ(slot(0).connected, 0) << "looked again before the interval ended";
    g_nowMs += zuk::input::kControllerLookIntervalMs - 1;
    Frame();
    EXPECT_EQ(slot(0).connected, 0) << "looked again before the interval ended";
    g_nowMs += 1;
    Frame();
    EXPECT_EQ(slot(0).connected, 1) << "the look once the interval ended did not find the controller";
    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_A, 1);
    Frame();
    EXPECT_EQ(slot(0).held & 0x40u, 0x40u);
}

}  // namespace
}  // namespace game::input_testing

namespace game::input_testing {
namespace {

TEST(KeyboardMappingTest, KeysDrivePlayerOnesGamepad) {
    struct Case {
        SDL_Scancode key;
        Gamepad expected;
    } cases[] = {
        {SDL_SCANCODE_UP, Buttons(zuk::input::kDpadUp)},
        {SDL_SCANCODE_RIGHT, Buttons(zuk::input::kDpadRight)},
        {SDL_SCANCODE_Z, Buttons(zuk::input::kButtonA)},
        {SDL_SCANCODE_V, Buttons(zuk::input::kButtonY)},
        {SDL_SCANCODE_E, Buttons(zuk::input::kRightShoulder)},
        {SDL_SCANCODE_RETURN, Buttons(zuk::input::kStart)},
        {SDL_SCANCODE_BACKSPACE, Buttons(zuk::input::kBack)},
        {SDL_SCANCODE_1,
         [] {
             Gamepad g;
             g.leftTrigger = 0xFF;
             return g;
         }()},
        {SDL_SCANCODE_L,
         [] {
             Gamepad g;
             g.thumbLX = 32767;
             return g;
         }()},
        {SDL_SCANCODE_K,
         [] {
             Gamepad g;
             g.thumbLY = -32767;
             return g;
         }()},
        {SDL_SCANCODE_A, Gamepad{}},
    };
    for (const Case& c : cases) {
        uint8_t keys[SDL_NUM_SCANCODES] = {};
        keys[c.key] = 1;
        Gamepad pad;
        zuk::input::MergeKeyboardState(keys, SDL_NUM_SCANCODES, &pad);
        EXPECT_EQ(pad, c.expected) << SDL_GetScancodeName(c.key);
    }
    // Keys add to a controller's reading; a short key state reads as released.
    uint8_t keys[SDL_NUM_SCANCODES] = {};
    keys[SDL_SCANCODE_X] = 1;
    Gamepad pad = Buttons(zuk::input::kButtonA);
    zuk::input::MergeKeyboardState(keys, SDL_NUM_SCANCODES, &pad);
    EXPECT_EQ(pad.buttons, zuk::input::kButtonA | zuk::input::kButtonB);
    Gamepad none;
    zuk::input::MergeKeyboardState(keys, SDL_SCANCODE_X, &none);
    EXPECT_EQ(none, Gamepad{});
}

}  // namespace
}  // namespace game::input_testing

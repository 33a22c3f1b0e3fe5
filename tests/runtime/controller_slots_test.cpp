// A game controller takes the next free pad: none a keyboard pad holds, nor another controller.
// A virtual SDL controller stands in for a plugged one; no display is needed.
#include <SDL.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "runtime/input/input.h"

namespace {

TEST(ControllerSlotsTest, AControllerTakesTheNextFreePad) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    struct Case {
        bool keyboard1, keyboard2;
        uint32_t pad;  // the controller's user index
    };
    for (const Case& c : {Case{true, true, 2}, Case{true, false, 1}, Case{false, true, 0}, Case{false, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.keyboard1) + " " + std::to_string(c.keyboard2));
        auto source = zuk::input::CreateSdlSource(c.keyboard1, nullptr, c.keyboard2);
        if (!source) GTEST_SKIP() << "no SDL controller subsystem: " << SDL_GetError();
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Virtual slot pad";
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        if (device < 0) GTEST_SKIP() << "SDL virtual controllers unavailable: " << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(device);
        ASSERT_NE(joystick, nullptr);
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
        // The first read looks for controllers; with no window, no keyboard pad is connected.
        for (uint32_t user = 0; user < zuk::input::kUserCount; ++user) {
            zuk::input::Gamepad pad;
            SDL_JoystickUpdate();
            EXPECT_EQ(source->GetState(user, &pad), user == c.pad) << user;
            if (user == c.pad) EXPECT_EQ(pad.buttons & zuk::input::kButtonA, zuk::input::kButtonA);
        }
        SDL_JoystickClose(joystick);
        SDL_JoystickDetachVirtual(device);
        source.reset();
    }
}

}  // namespace

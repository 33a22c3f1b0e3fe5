// A guest world with scripted controllers: the pads read from a scripted
// source, the timer is frozen and moved by hand (1000 ticks per second) and
// every table of the input code is back at this build's values.
#pragma once

#include <memory>

#include "game/framework/system_state.h"
#include "game/platform/controller.h"
#include "game/platform/pad_state.h"
#include "game/platform/rumble.h"
#include "game/platform/timer.h"
#include "game/render/pad_input.h"
#include "runtime/input/input.h"
#include "support/guest_fixture.h"

namespace game::input_testing {

using namespace game::platform;
using zuk::input::Gamepad;

class InputTest : public guest::testing::GuestTest {
protected:
    InputTest() {
        g_controllerImageData = {};
        g_padTimeImageData = {};
        render::g_padInputImageData = {};
        g_rumbleImageData = {};
        framework::g_systemStateImageData = {};
        zuk::input::ClearSources();
        source_ = std::make_shared<zuk::input::ScriptedSource>();
        zuk::input::AddSource(source_);
        StoreDouble(kTimerFrequencyReal, 1000.0);
        Store8(kTimerFreeze, 1);
        Store64(kTimerStamp, 0);
    }
    ~InputTest() override { zuk::input::ClearSources(); }

    zuk::input::ScriptedSource& pads() { return *source_; }
    void SetMilliseconds(uint64_t ms) { Store64(kTimerStamp, ms); }

    static Gamepad Buttons(uint16_t buttons) {
        Gamepad g;
        g.buttons = buttons;
        return g;
    }

private:
    std::shared_ptr<zuk::input::ScriptedSource> source_;
};

}  // namespace game::input_testing

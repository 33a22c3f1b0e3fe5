// A guest world with scripted controllers: the pads read from a scripted
// source, the timer is frozen and moved by hand (1000 ticks per second) and
// every table of the input code is back at this build's values.
#pragma once

#include <memory>

#include "game/framework/math/math_routines.h"
#include "game/framework/task_runner.h"
#include "game/input/frame_counters.h"
#include "game/records/image_constants.h"
#include "game/render/view_records.h"
#include "game/framework/system_state.h"
#include "game/framework/task.h"
#include "game/input/controller.h"
#include "game/input/pad_state.h"
#include "game/input/rumble.h"
#include "game/platform/timer.h"
#include "game/input/pad_input.h"
#include "runtime/input/input.h"
#include "support/guest_fixture.h"

namespace game::input_testing {

using namespace game::platform;
using namespace game::input;
using zuk::input::Gamepad;

// A reading with only these buttons down.
inline Gamepad Buttons(uint16_t buttons) {
    Gamepad g;
    g.buttons = buttons;
    return g;
}

class InputTest : public guest::testing::GuestTest {
protected:
    InputTest() {
        g_controllerImageData = {};
        g_padTimeImageData = {};
        g_padInputImageData = {};
        g_rumbleImageData = {};
        framework::g_systemStateImageData = {};
        zuk::input::ClearSources();
        source_ = std::make_shared<zuk::input::ScriptedSource>();
        zuk::input::AddSource(source_);
        StoreDouble(kTimerFrequencyReal, 1000.0);
        Store8(kTimerFreeze, 1);
        Store64(kTimerStamp, 0);
        // Image constant of the angle routines.
        StoreFloat(image::kRadiansToAngle, 0.159154943091895335768f);
    }
    ~InputTest() override { zuk::input::ClearSources(); }

    zuk::input::ScriptedSource& pads() { return *source_; }
    void SetMilliseconds(uint64_t ms) { Store64(kTimerStamp, ms); }

private:
    std::shared_ptr<zuk::input::ScriptedSource> source_;
};

// The pad and time state set up as at start-up (devices created, repeat
// timing at its defaults), with a task manager for pulse tasks. Frame() is
// one frame: the counters step (which samples the pads), then the tasks run.
class FrameTest : public InputTest {
protected:
    explicit FrameTest(uint32_t nodes = 16) {
        InitPadTimeState(0);
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + nodes * sizeof(framework::TaskNode) + 16);
        manager_ = framework::InitTaskManager(block, 0, nodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        GuestAddress view = Alloc(5040);
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
    }
    ~FrameTest() override { DestroyPadDeviceManager(); }

    void Frame() {
        AdvanceFrameCounters();
        framework::RunTaskList(manager_);
        // Calls made between frames come from no task (top level).
        framework::Scheduler()->current = nullptr;
    }
    PadTimeState& state() { return *PadTime(); }
    PadInputRecord& slot(int k) { return state().input.slots[k]; }
    PadInputRecord& player(int p) { return state().input.players[p]; }

    GuestPtr<framework::TaskManager> manager_;
};

}  // namespace game::input_testing

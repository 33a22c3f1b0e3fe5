// A guest world for the fight HUD's pieces: a task manager run frame by frame
// through RunTaskList with a recording kind-2 hook, a root task, a view, the
// frame step and frame time, and the game-image constants the pieces read at
// their addresses (distinct values, exact in binary, never 0 where a division
// depends on them).
#pragma once

#include <cmath>
#include <utility>

#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/framework/task_spawning.h"
#include "game/input/pad_state.h"
#include "game/render/view_records.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::frontend::testing {

using framework::TaskNode;

// The image values, by role.
struct HudImage {
    static constexpr float kHalf = 0.5f;       // 0x820007D0: half, piece lifetime, texel scale, pulse weight
    static constexpr float kQuarter = 0.25f;   // 0x820007D8
    static constexpr float kEighth = 0.125f;   // 0x820007DC
    static constexpr float kMirror = -1.5f;    // 0x820007E8
    static constexpr float kPopRamp = 10.0f;   // 0x82000924: 20 frames at the frame time below
    static constexpr float kPopPeriod = 8.0f;  // 0x8200DED0: 16 frames; also the large fit target
    static constexpr float kK0 = 0.25f, kK1 = 0.75f, kK2 = 0.375f;
    static constexpr float kFadeOutStart = 0.625f, kFadeInSlope = 1.5f, kFadeInOffset = 0.0625f;
    static constexpr float kPopPulseColour = 0.3125f, kPopScaleRate = 0.0625f;
    static constexpr float kPopSmall = 24.0f, kPopLarge = 48.0f;  // 0x82006934 is also Kb and the layout bias
    static constexpr float kBarWidth = 160.0f, kBarStepX = 100.0f, kMinEnd = 0.015625f;
    static constexpr float kSlantStep = 4.0f, kSlantLayout = 0.0078125f;
    static constexpr float kClockStep = 0.09375f;  // 0x820067A0, also the blink speed
    static constexpr float kGravity = 2.0f, kWidthLimit = 64.0f, kDropSpeed = 0.03125f;
    static constexpr float kPulseLift = 3.0f, kBarLift = 12.0f, kPieceScale = 1.25f, kScaleLift = 20.0f;
    static constexpr float kLayoutValue = 6.0f;
    static constexpr float kTimerLow = 10.0f, kTimerShift = 7.0f, kTimerShift3 = -9.0f;
    static constexpr float kSize2 = 1.75f, kSize3 = 1.375f, kLeft3 = 11.0f, kTimerY = 13.0f, kSignX = 17.0f;
    static constexpr double kSignDouble = 2.5;
    static constexpr float kDepth = 0.875f;
    static constexpr float kOffsetBase = 26.0f, kPieceScaleStep = 0.046875f;
    static constexpr float kFrameStep = 0.125f, kFrameTime = 0.5f;
    static constexpr float kIconStep = 30.0f, kPreviewStep = 20.0f, kPreviewStep0 = -21.0f, kLargeStep = 42.0f;
};

class HudTest : public guest::testing::GuestTest {
protected:
    static constexpr uint32_t kNodes = 96;
    static constexpr GuestAddress kHookAddress = 0x82FF0100;
    static constexpr GuestAddress kIconTable = kHistoryIconTableAddress;

    HudTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, kNodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        GuestAddress view = Alloc(sizeof(render::ViewRecord));
        Store32(view + render::kViewNumberOffset, 1);
        Store32(render::kCurrentViewAddress, view);
        Store32(framework::kTaskHookTableAddress + 4 * 2, kHookAddress);
        PlaceImage();
        // The screen-effect record: the screen scale is off.
        screenEffect_ = Alloc(framework::kScreenScaleFlagOffset + 16, 16);
        Store32(framework::kScreenEffectPointerAddress, screenEffect_);
        root_ = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    }

    void PlaceImage() {
        using I = HudImage;
        const std::pair<GuestAddress, float> floats[] = {
            {0x820007D0, I::kHalf},
            {0x820007D8, I::kQuarter},
            {0x820007DC, I::kEighth},
            {0x820007E8, I::kMirror},
            {0x82000924, I::kPopRamp},
            {0x8200DED0, I::kPopPeriod},
            {0x82000930, I::kK0},
            {0x82000934, I::kK1},
            {0x82000938, I::kK2},
            {0x82003FB4, I::kFadeOutStart},
            {0x82003F2C, I::kFadeInSlope},
            {0x82003F90, I::kFadeInOffset},
            {0x82003F68, I::kPopPulseColour},
            {0x82000950, I::kPopScaleRate},
            {0x8200B7C4, I::kPopSmall},
            {0x82006934, I::kPopLarge},
            {0x82007034, I::kBarWidth},
            {0x8200A3CC, I::kBarStepX},
            {0x82000954, I::kMinEnd},
            {0x82004194, I::kSlantStep},
            {0x820041C4, I::kSlantLayout},
            {0x820067A0, I::kClockStep},
            {0x8200D200, I::kGravity},
            {0x82003E60, I::kWidthLimit},
            {0x82013E94, I::kDropSpeed},
            {0x8200092C, I::kPulseLift},
            {0x82008A18, I::kBarLift},
            {0x82013EBC, I::kPieceScale},
            {0x82004D50, I::kScaleLift},
            {0x82577CE8, I::kLayoutValue},
            {0x82003F48, I::kTimerLow},
            {0x82006E4C, I::kTimerShift},
            {0x8200ECF8, I::kTimerShift3},
            {0x82013ED4, I::kSize2},
            {0x82013ED0, I::kSize3},
            {0x8200091C, I::kLeft3},
            {0x82003F88, I::kTimerY},
            {0x8200DED4, I::kSignX},
            {0x82013ED8, I::kDepth},
            {0x8200A518, 5.5f},
            {0x82013F64, 6.5f},
            {0x82004100, 7.5f},
            {0x82003F94, 8.5f},
            {0x820067B8, 9.5f},
            {0x820070E4, 33.0f},
            {0x82006F84, 34.0f},
            {0x820072AC, 35.0f},
            {0x8200B6C4, 36.0f},
            {0x82013E90, 1.5f},
            {0x82013E8C, 0.1875f},
            {0x82005000, 40.0f},
            {0x82013EDC, 41.0f},
            {0x82008704, I::kOffsetBase},
            {0x8200413C, I::kPieceScaleStep},
            // The rows, markers and layout.
            {0x82006808, I::kIconStep},
            {0x820067FC, 2.75f},
            {0x82003D10, 640.0f},
            {0x82007540, 3.5f},
            {0x8200793C, 0.4375f},
            {0x8200B880, I::kPreviewStep},
            {0x82013F94, I::kPreviewStep0},
            {0x82013F84, 14.0f},
            {0x82013F88, 15.0f},
            {0x82003F38, 16.0f},
            {0x82009F18, 18.0f},
            {0x82005010, I::kLargeStep},
            {0x82006E48, 19.0f},
            {0x820068C0, 5.25f},
            {0x82013EF8, 100.0f},
            {0x82013EF4, 0.75f},
            {0x82013E88, 44.0f},
            {0x82007E18, 45.0f},
            {0x82003F64, 46.0f},
            {0x8200A260, 47.0f},
            {0x82013FE0, 49.0f},
            {0x82000928, 50.0f},
            {0x8200E8FC, 51.0f},
            {0x82007E74, 52.0f},
            {0x8200723C, 360.0f},
            {0x82013474, 53.0f},
            {0x82005080, 54.0f},
            {0x82013F60, 55.0f},
            {0x82003D0C, 356.0f},
            {0x82004200, 57.0f},
            {0x82010824, 58.0f},
            {0x82013F38, 59.0f},
            {0x82013F3C, 60.0f},
            {0x82014024, 61.0f},
            {0x8200B68C, 62.0f},
        };
        for (const auto& [address, value] : floats) StoreFloat(address, value);
        StoreDouble(0x82013EA8, I::kSignDouble);
        StoreDouble(0x82013FE8, 2.25);
        Store64(0x82006828, 0x1122334455667788ull);
        input::PadTime()->frameStep = I::kFrameStep;
        input::PadTime()->frameStepFactor = I::kFrameTime;
    }

    GuestPtr<SpriteTask> Spawn(GuestAddress parent, int32_t priority = 1) {
        return GuestPtr<SpriteTask>(
            SpawnTaskWithBaseVtable(GuestPtr<TaskNode>(parent), 0, priority, 0, 0, 0, 0).Address());
    }
    // Runs a kind's per-frame routine on `node` as the task runner would.
    template <class F>
    void RunAs(GuestAddress node, F&& routine) {
        framework::Scheduler()->current = GuestPtr<TaskNode>(node);
        routine();
    }
    void RunFrame() { framework::RunTaskList(manager_); }
    bool IsLive(GuestAddress node, uint32_t serial) {
        GuestPtr<TaskNode> n(node);
        return !framework::IsFreeTask(n) && n->serial == serial;
    }

    // A side panel with its three pieces, spawned under the root.
    GuestPtr<SidePanel> MakePanel(uint32_t side) {
        GuestPtr<SidePanel> panel(SpawnTaskWithBaseVtable(root_, 0, 1, 0, 0, 0, 0).Address());
        GuestPtr<SpriteTask> bar = Spawn(panel.Address()), frame = Spawn(panel.Address()),
                             pulse = Spawn(panel.Address());
        InitHealthBar(bar, side, 0);
        InitPanelFrame(frame, side, 0);
        InitPanelPulse(pulse, 0);
        panel->bar = bar;
        panel->frame = frame;
        panel->pulse = pulse;
        return panel;
    }

    GuestAddress screenEffect_ = 0;
    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TaskNode> root_;
    guest::testing::FakeRoutine<void(GuestPtr<TaskNode>)> hook_{kHookAddress};
};

}  // namespace game::frontend::testing

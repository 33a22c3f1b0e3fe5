// What the road screens' frame lines share: a road run in a child process of
// its own from the game image's entry point through the game's own main
// loop (seed 3), with each frame's step timed while the screen measured is
// up (past its first frames, its set-up), and the frame line made of those
// steps (frame_steps.h says what is counted).
#pragma once

#include <cstdint>
#include <memory>

#include "bench/frame_steps.h"
#include "bench/ratio.h"
#include "game/flow/scenes/round_states.h"
#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/frontend/galleries/item_gallery.h"
#include "game/frontend/galleries/picture_gallery.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/selection/selection_records.h"
#include "game/platform/files/file_read.h"
#include "game/main/game_main.h"
#include "game/records/game_state.h"
#include "game/records/image_constants.h"
#include "host/game_steps.h"
#include "programs/matchrun/mode_screens.h"
#include "programs/matchrun/road_run.h"

namespace road_screens {

using namespace game;
using zuk::bench::FrameSteps;

constexpr uint32_t kSeed = 3;
// A screen's first frames (its set-up), not measured.
constexpr uint32_t kScreenStartFrames = 3;

struct ScreenSteps {
    bool ran = false;
    FrameSteps steps;
};

// The road to run and the screen whose frames are measured on it: a screen
// task of the scene flow's kind, or the task the road's own finder answers.
struct ScreenRoad {
    const char* road;
    matchrun::ModeScreenKind kind;
    GuestAddress (*find)() = nullptr;
};

// The screen task the scene flow holds in its auxiliary word now, when it is
// of the kind measured; else 0.
inline GuestAddress ScreenTask(matchrun::ModeScreenKind kind) {
    const GuestAddress node = Load32(flow::kDecisionTaskWordAddress);
    if (node == 0) return 0;
    matchrun::ModeScreenKind k;
    if (!matchrun::ModeScreenKindOf(GuestPtr<framework::TaskNode>(node)->wordA, &k) || k != kind) return 0;
    return node;
}

inline void RunOneRoad(const ScreenRoad& which, ScreenSteps& out) {
    matchrun::RunOptions run;
    run.road = true;
    run.roadName = which.road;
    run.roadToEnd = true;
    run.seed = kSeed;
    run.frames = 26'000;
    zuk::bench::StepMeter meter;
    GuestAddress task = 0;  // the screen's task as the frame began
    uint32_t inScreen = 0;  // the frames begun with it
    run.aroundStep = [&](uint32_t frame, bool after) {
        if (!after) {
            const GuestAddress now = which.find ? which.find() : ScreenTask(which.kind);
            inScreen = now != 0 && now == task ? inScreen + 1 : (now != 0 ? 1 : 0);
            task = now;
            meter.Begin(inScreen > kScreenStartFrames, platform::IsArchiveReadBusy() != 0);
            return;
        }
        if (!meter.begun()) return;
        if (platform::IsArchiveReadBusy() != 0) meter.MarkLoading();
        // A frame in which the screen ends is the scene flow's next step.
        if (task != 0 && inScreen > kScreenStartFrames && (which.find ? which.find() : ScreenTask(which.kind)) == task)
            meter.End(out.steps, frame, flow::GetGameState()->sceneState);
        else meter.Drop();
    };
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    out.ran = road.ran && road.failure.empty();
}

inline void ScreenFrames(benchmark::State& state, ScreenRoad which) {
    auto steps = std::make_unique<ScreenSteps>();
    for (auto _ : state) {
        if (!zuk::bench::RunInChildProcess([which](ScreenSteps& out) { RunOneRoad(which, out); }, *steps) ||
            !steps->ran) {
            state.SkipWithError("the road did not run");
            return;
        }
        FrameSteps& s = steps->steps;
        if (s.frames == 0) {
            state.SkipWithError("the road did not pass the screen");
            return;
        }
        state.SetIterationTime(s.MeanSeconds());
    }
    zuk::bench::ReportFrameSteps(steps->steps, state);
}

}  // namespace road_screens

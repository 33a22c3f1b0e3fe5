// The frames of the course modes' result screens, as `matchrun --road NAME`
// runs them from the game image's entry point through the game's own main
// loop (seed 3): the time result's time lines after time attack's first
// step (the decision state's frames while its screen task lives) and the
// team result charts after team versus's match (the spotlight's frames), the
// item list after the team battle's whole course (the spotlight's frames), and
// the records browser over the hub on the records road (its frames while its
// task lives: the table panels sliding in, one after the other), the
// hub's two galleries (the picture grid, the item list) as their roads
// browse them, the map's menu flow (mode 28) on the map road, and the
// selection's overlay page on the selection-overlay road. Each
// frame's step (the main loop from one swap to the next and the frame's
// sound service, what the road's step callback brackets) is timed on its
// own, past the screen's first frames (its set-up: the character display it
// spawns); the road's own work in the swap is not. The step's CPU time is
// held to its share of the 16.7 ms frame at 60 Hz as the fight's is, and the
// screen's frames allocate nothing (frame_steps.h says what is counted).
//
// A road runs once in a process (its main guest thread stays parked in its
// last frame), so each round runs it in a child process of its own.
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

namespace road_course_screens_bench {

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
GuestAddress ScreenTask(matchrun::ModeScreenKind kind) {
    const GuestAddress node = Load32(flow::kDecisionTaskWordAddress);
    if (node == 0) return 0;
    matchrun::ModeScreenKind k;
    if (!matchrun::ModeScreenKindOf(GuestPtr<framework::TaskNode>(node)->wordA, &k) || k != kind) return 0;
    return node;
}

// The records browser's task (a node of its task class), or 0; the node
// found is kept while it stays the browser's, so the pool is searched only
// until it opens.
GuestAddress BrowserTask() {
    static GuestAddress known = 0;
    if (known != 0 && Load32(known) == image::kDescriptorM9 &&
        !framework::IsFreeTask(GuestPtr<framework::TaskNode>(known)))
        return known;
    known = 0;
    const GuestAddress pool = Load32(framework::kTaskPoolBlockWord);
    if (pool == 0) return 0;
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const GuestAddress node = pool + sizeof(framework::TaskNode) * (i + 1);
        if (Load32(node) == image::kDescriptorM9 && !framework::IsFreeTask(GuestPtr<framework::TaskNode>(node)))
            return known = node;
    }
    return 0;
}
// The running task whose update routine is `update`, or 0.
GuestAddress TaskUpdatedBy(GuestAddress update) {
    const GuestPtr<framework::TaskManager> manager = framework::Scheduler()->manager;
    if (!manager) return 0;
    for (uint32_t i = 0; i < manager->nodeCount; ++i) {
        const GuestPtr<framework::TaskNode> n(manager->nodes.Address() + i * uint32_t(sizeof(framework::TaskNode)));
        if (!framework::IsFreeTask(n) && n->wordB == update) return n.Address();
    }
    return 0;
}
// The galleries' tasks while they show their grid or list (their phase 2).
GuestAddress PictureGrid() {
    const GuestAddress t = TaskUpdatedBy(GUEST_ADDRESS_OF(frontend::UpdatePictureGallery));
    return t != 0 &&
                   frontend::PictureGalleryOf(GuestPtr<framework::TaskNode>(t))->phase == frontend::kPictureGalleryGrid
               ? t
               : 0;
}
GuestAddress ItemList() {
    const GuestAddress t = TaskUpdatedBy(GUEST_ADDRESS_OF(frontend::UpdateItemGallery));
    return t != 0 && frontend::GalleryWorkOf(GuestPtr<framework::TaskNode>(t))->phase == frontend::kItemGalleryList ? t
                                                                                                                    : 0;
}

// The map's menu flow (mode 28, the front end's flow over its menus and
// pages) while a menu, a dialog or a page takes the player's input (their
// steady sub-states; the flow's loads and hand-overs between them are not
// measured): a key of the flow's state and sub-state, new with each, so
// that every menu's first frames are its set-up; else 0.
GuestAddress MapFlow() {
    if (flow::GetModeControl()->currentMode != flow::kFlowModeSettings) return 0;
    const frontend::FrontEndState& s = *frontend::FrontEndStateBlock();
    const uint32_t state = s.menuState, sub = s.subState;
    if (sub != frontend::kSubRunning && sub != frontend::kSubDialog && sub != frontend::kSubRun) return 0;
    return 0x10000000u | (state & 0xFFFu) << 12 | (sub & 0xFFFu);
}

// The selection's overlay page, while it shows over the selection (the
// selection task, while its overlay screen is open); else 0.
GuestAddress SelectionOverlay() {
    const GuestAddress t = zuk::FindSelectionScreen();
    return t != 0 && GuestPtr<frontend::SelectionScreenTask>(t)->overlayScreenId >= 0 ? t : 0;
}

// The map-switch road's category switch (the flow's state 0x10B: the map's
// page scrolls over to the other category), else 0.
GuestAddress MapSwitch() {
    if (flow::GetModeControl()->currentMode != flow::kFlowModeSettings) return 0;
    return frontend::FrontEndStateBlock()->menuState == frontend::kFlowCategorySwitch ? 0x10000000u : 0;
}

// The map-grid-lost road's lessons inside its lost fight, while their notice
// or their running lesson is drawn, else 0 (a key by the notice's kind).
GuestAddress MapLessons() {
    if (flow::GetModeControl()->currentMode != flow::kFlowModeMatch) return 0;
    const flow::NoticeState& notice = *flow::GetNoticeState();
    if (notice.frames <= 0 || notice.kind > 1) return 0;
    return 0x10000000u | static_cast<uint32_t>(notice.kind + 1);
}

void RunOneRoad(const ScreenRoad& which, ScreenSteps& out) {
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

void ScreenFrames(benchmark::State& state, ScreenRoad which) {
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

// One road an iteration (its own process each time): the iteration's time is
// the mean of the screen's frames' steps.
void BM_RoadTimeResultFrame(benchmark::State& state) {
    ScreenFrames(state, {"time-attack", matchrun::ModeScreenKind::kTimeResult});
}
BENCHMARK(BM_RoadTimeResultFrame)->Iterations(1)->UseManualTime();

// The team result charts of team versus, in the spotlight after the team
// match, until side 1 skips them.
void BM_RoadTeamChartsFrame(benchmark::State& state) {
    ScreenFrames(state, {"team-versus", matchrun::ModeScreenKind::kTeamCharts});
}
BENCHMARK(BM_RoadTeamChartsFrame)->Iterations(1)->UseManualTime();

// The item list of the team battle's close, in the spotlight after the whole
// course, until side 1 skips it.
void BM_RoadTeamItemListFrame(benchmark::State& state) {
    ScreenFrames(state, {"team-course", matchrun::ModeScreenKind::kItemList});
}
BENCHMARK(BM_RoadTeamItemListFrame)->Iterations(1)->UseManualTime();

// The records browser over the hub, from its opening until back closes it.
void BM_RoadRecordsBrowserFrame(benchmark::State& state) {
    ScreenFrames(state, {"records", matchrun::ModeScreenKind::kTimeResult, BrowserTask});
}
BENCHMARK(BM_RoadRecordsBrowserFrame)->Iterations(1)->UseManualTime();
// The hub's picture gallery's grid (its cursor moved and the viewer opened
// from it) and the item gallery's list (its rows of items), as their roads
// browse them.
void BM_RoadPictureGridFrame(benchmark::State& state) {
    ScreenFrames(state, {"picture-gallery", matchrun::ModeScreenKind::kTimeResult, PictureGrid});
}
BENCHMARK(BM_RoadPictureGridFrame)->Iterations(1)->UseManualTime();
void BM_RoadItemListFrame(benchmark::State& state) {
    ScreenFrames(state, {"item-gallery", matchrun::ModeScreenKind::kTimeResult, ItemList});
}
BENCHMARK(BM_RoadItemListFrame)->Iterations(1)->UseManualTime();
// The map's menu flow on the map road: its category menu, dialogs, intro and
// guide pages and entry menu, before and after the map's fight.
void BM_RoadMapMenusFrame(benchmark::State& state) {
    ScreenFrames(state, {"map", matchrun::ModeScreenKind::kTimeResult, &MapFlow});
}
BENCHMARK(BM_RoadMapMenusFrame)->Iterations(1)->UseManualTime();
// The selection's overlay page over the selection, from side 1's back at its
// first step until its second back closes it.
void BM_RoadSelectionOverlayFrame(benchmark::State& state) {
    ScreenFrames(state, {"selection-overlay", matchrun::ModeScreenKind::kTimeResult, &SelectionOverlay});
}
BENCHMARK(BM_RoadSelectionOverlayFrame)->Iterations(1)->UseManualTime();
// The category switch on the map-switch road, and the lessons' notice and
// first lesson inside the map-grid-lost road's lost fight.
void BM_RoadMapSwitchFrame(benchmark::State& state) {
    ScreenFrames(state, {"map-switch", matchrun::ModeScreenKind::kTimeResult, &MapSwitch});
}
BENCHMARK(BM_RoadMapSwitchFrame)->Iterations(1)->UseManualTime();
void BM_RoadMapLessonsFrame(benchmark::State& state) {
    ScreenFrames(state, {"map-grid-lost", matchrun::ModeScreenKind::kTimeResult, &MapLessons});
}
BENCHMARK(BM_RoadMapLessonsFrame)->Iterations(1)->UseManualTime();

// The frame lines of the summary (in the namespace: the unity batches of
// the sanitizer build put other files' registrars beside these).
ZUK_BENCH_FRAME_GOALS(BM_RoadTimeResultFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadTimeResultFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadTeamChartsFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadTeamChartsFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadTeamItemListFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadTeamItemListFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadRecordsBrowserFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadRecordsBrowserFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadPictureGridFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadPictureGridFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadItemListFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadItemListFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadMapMenusFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadMapMenusFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadSelectionOverlayFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadSelectionOverlayFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadMapSwitchFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadMapSwitchFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadMapLessonsFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadMapLessonsFrame / iterations : 1 / manual_time);

}  // namespace road_course_screens_bench

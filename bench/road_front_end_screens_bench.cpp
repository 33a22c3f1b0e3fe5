// The frames of the front end's screens on their roads, as `matchrun --road
// NAME` runs them (road_screens.h): the hub's two galleries (the picture
// grid, the item list) as their roads browse them, the map's menu flow (mode
// 28) on the map road, its category switch on the map-switch road and the
// lessons inside the map-grid-lost road's lost fight, the unlock scene's
// item pop-up on the map-grid-borrowed road, the selection's overlay page
// on the selection-overlay road, the leaderboard browser's boards on the
// start-menu-online road, and the result screen's rating cards on the
// online-ranked-post road. Each frame's step is timed on
// its own past the screen's first frames and held to its share of the
// 16.7 ms frame at 60 Hz, and the screen's frames allocate nothing.
//
// A road runs once in a process, so each round runs it in a child process
// of its own.
#include "bench/road_screens.h"
#include "game/frontend/lobby/leaderboard_browser.h"
#include "game/frontend/lobby/leaderboard_screen.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/records/pad_time.h"
#include "programs/matchrun/road_run.h"

namespace road_front_end_screens_bench {

using namespace game;
using namespace road_screens;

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

// The leaderboard browser (the task of its class) while it shows a board
// with its rows in, no notice up, no board sliding in and no pad held (a
// press re-renders the cells it changes into new textures: those frames are
// the presses', not measured here): the board's task, a key new with each
// board and after each press, so that the first frames are not measured;
// else 0.
GuestAddress LeaderboardBoard() {
    const GuestPtr<framework::TaskManager> manager = framework::Scheduler()->manager;
    if (!manager) return 0;
    GuestAddress b = 0;
    for (uint32_t i = 0; i < manager->nodeCount && b == 0; ++i) {
        const GuestPtr<framework::TaskNode> n(manager->nodes.Address() + i * uint32_t(sizeof(framework::TaskNode)));
        if (!framework::IsFreeTask(n) && n->descriptor.Address() == image::kLeaderboardBrowserDescriptor)
            b = n.Address();
    }
    if (b == 0) return 0;
    const GuestPtr<frontend::LeaderboardBrowser> browser(b);
    const GuestPtr<frontend::LeaderboardScreen> board(browser->board);
    if (browser->state != frontend::kBrowsing || browser->noticeState != 0 || !board ||
        board->state != frontend::kBoardBrowsing)
        return 0;
    for (uint32_t pad = 0; pad < 2; ++pad)
        if ((GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress) + pad)->held != 0u) return 0;
    return board.Address();
}
// The online operation's wait on the online-quick-alone road (the quick match
// hosting and waiting behind its cancel prompt, its wait caption drawn): the
// wait caption's task while the operation waits and no pad is held, else 0.
GuestAddress OperationWait() {
    const GuestPtr<framework::TaskManager> manager = framework::Scheduler()->manager;
    if (!manager) return 0;
    for (uint32_t i = 0; i < manager->nodeCount; ++i) {
        const GuestPtr<frontend::OnlineOperationTask> op(manager->nodes.Address() +
                                                         i * uint32_t(sizeof(framework::TaskNode)));
        if (framework::IsFreeTask(GuestPtr<framework::TaskNode>(op.Address())) ||
            op->header.descriptor.Address() != image::kOnlineKind18Table)
            continue;
        if (op->outcome != 0 || op->phase != 2 || op->panel == 0u) return 0;
        for (uint32_t pad = 0; pad < 2; ++pad)
            if ((GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress) + pad)->held != 0u) return 0;
        return op->panel;
    }
    return 0;
}
// The result screen's rating cards after the online-ranked-post road's bout
// (a match that counts for the statistics): the first card's task while the
// two are up and no pad is held (the wrap-up's skip presses start), else 0.
GuestAddress RatingCards() {
    const GuestPtr<framework::TaskManager> manager = framework::Scheduler()->manager;
    if (!manager) return 0;
    GuestAddress first = 0;
    uint32_t cards = 0;
    for (uint32_t i = 0; i < manager->nodeCount; ++i) {
        const GuestPtr<framework::TaskNode> n(manager->nodes.Address() + i * uint32_t(sizeof(framework::TaskNode)));
        if (framework::IsFreeTask(n) || n->descriptor.Address() != image::kResultCardDescriptor) continue;
        if (first == 0) first = n.Address();
        ++cards;
    }
    if (cards != 2) return 0;
    for (uint32_t pad = 0; pad < 2; ++pad)
        if ((GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress) + pad)->held != 0u) return 0;
    return first;
}
// The unlock scene's item pop-up (its task), else 0.
GuestAddress MapItemPopup() { return TaskUpdatedBy(GUEST_ADDRESS_OF(progress::ItemPopupUpdate)); }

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
// The leaderboard browser's boards on the start-menu-online road: the first
// board paged down and up, its filters, the other two boards.
void BM_RoadLeaderboardFrame(benchmark::State& state) {
    ScreenFrames(state, {"start-menu-online", matchrun::ModeScreenKind::kTimeResult, &LeaderboardBoard});
}
BENCHMARK(BM_RoadLeaderboardFrame)->Iterations(1)->UseManualTime();
// The quick match's wait (hosting, nobody joining) on the online-quick-alone
// road: the wait caption and the cancel prompt over the hub's online list.
void BM_RoadOnlineWaitFrame(benchmark::State& state) {
    ScreenFrames(state, {"online-quick-alone", matchrun::ModeScreenKind::kTimeResult, &OperationWait});
}
BENCHMARK(BM_RoadOnlineWaitFrame)->Iterations(1)->UseManualTime();
// The result screen with the two players' rating cards on the
// online-ranked-post road (the host's side of the pair).
void BM_RoadRatingCardsFrame(benchmark::State& state) {
    ScreenFrames(state, {"online-ranked-post", matchrun::ModeScreenKind::kTimeResult, &RatingCards});
}
BENCHMARK(BM_RoadRatingCardsFrame)->Iterations(1)->UseManualTime();
// The unlock scene's announcement on the map-grid-borrowed road while its
// item pop-up runs (an item's slot unlocked by the grid fight).
void BM_RoadMapItemPopupFrame(benchmark::State& state) {
    ScreenFrames(state, {"map-grid-borrowed", matchrun::ModeScreenKind::kTimeResult, &MapItemPopup});
}
BENCHMARK(BM_RoadMapItemPopupFrame)->Iterations(1)->UseManualTime();
// The frame lines of the summary (in the namespace: the unity batches of
// the sanitizer build put other files' registrars beside these).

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
ZUK_BENCH_FRAME_GOALS(BM_RoadLeaderboardFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadLeaderboardFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadOnlineWaitFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadOnlineWaitFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadRatingCardsFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadRatingCardsFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadMapItemPopupFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadMapItemPopupFrame / iterations : 1 / manual_time);

}  // namespace road_front_end_screens_bench

// The gallery screens and the page viewer: side 1 goes from the title into
// the hub, opens its extras' list and finds there, by the action it names,
// the entry that starts the picture gallery (element screen A over group
// 0). The gallery loads its background and thumbnails and fades in its
// grid; side 1 moves the cursor to the next cell, opens the viewer on its
// picture, pages on to the next picture that can be shown, goes back to the
// grid and leaves. The
// screen then asks for the front end with entry value 6, whose unlock scene
// hands on to mode 6, where the road ends. The item gallery's road and the
// page viewer's go the same way to their screens.
#include <cstddef>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/frontend/galleries/item_gallery.h"
#include "game/frontend/galleries/picture_gallery.h"
#include "game/frontend/galleries/text_page.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/settings/setting_screens.h"
#include "game/main/game_main.h"
#include "game/records/game_modes.h"
#include "game/records/image_constants.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/gallery_screen_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace zuk::input;

// The watch's memory.
constexpr size_t kStep = 0, kPressFrame = 1, kPressed = 2, kCell = 3;

enum Step : int32_t {
    kAtTitle = 0,
    kInHub,
    kGridShown,
    kCursorMoved,
    kViewerOpen,
    kViewerPaged,
    kBackInGrid,
    kLeft,
};

// A press of `buttons` held for two frames, then ten frames with nothing
// pressed before the next may start. Answers whether the press starts this
// frame.
bool Press(RoadWatch& w, uint16_t buttons) {
    const int32_t since = static_cast<int32_t>(w.now.frame) - w.memory[kPressFrame];
    w.pads[0] = Gamepad{};
    if (w.memory[kPressFrame] != 0 && since < 12) {
        if (since < 2) w.pads[0].buttons = static_cast<uint16_t>(w.memory[kPressed]);
        return false;
    }
    w.pads[0].buttons = buttons;
    w.memory[kPressFrame] = static_cast<int32_t>(w.now.frame);
    w.memory[kPressed] = buttons;
    return buttons != 0;
}
void Still(RoadWatch& w) { w.pads[0] = Gamepad{}; }

// The running task whose update routine is `update`, or 0.
GuestAddress TaskRunning(GuestAddress update) {
    const GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
    if (pool == 0) return 0;
    const GuestAddress first = pool + sizeof(game::framework::TaskNode);
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const GuestPtr<game::framework::TaskNode> node(
            first + i * static_cast<GuestAddress>(sizeof(game::framework::TaskNode)));
        if (!game::framework::IsFreeTask(*node) && node->wordB == update) return node.Address();
    }
    return 0;
}

// The index of the first entry of `table` that `wanted` takes (the table
// ends at an entry with no text), or -1.
template <class Wanted>
int32_t FindEntry(GuestAddress table, Wanted wanted) {
    if (table == 0) return -1;
    for (int32_t i = 0; i < 16; ++i) {
        const GuestPtr<fe::MenuHubEntry> e(table + static_cast<GuestAddress>(i * sizeof(fe::MenuHubEntry)));
        if (e->text == 0u) return -1;
        if (wanted(*e)) return i;
    }
    return -1;
}

// An entry's action record.
GuestPtr<fe::MenuHubAction> ActionOf(const fe::MenuHubEntry& e) {
    return GuestPtr<fe::MenuHubAction>(guest::Load32(fe::kMenuHubActionTableWord)) + int32_t{e.action};
}
// The records of the screens: a kind-0 record asking for the screen's mode,
// and the page viewer's kind.
bool AsksForThePictureGallery(const fe::MenuHubAction& a) {
    return a.kind == 0 && a.mode == fixture::kPictureGalleryMode;
}
bool AsksForTheItemGallery(const fe::MenuHubAction& a) { return a.kind == 0 && a.mode == fixture::kItemGalleryMode; }
bool OpensThePageViewer(const fe::MenuHubAction& a) { return a.kind == fixture::kPageViewerActionKind; }

// Side 1 in the hub: to list 0's extras entry, into the extras' list and
// onto the entry whose action record `wanted` takes, whose confirm starts
// it. Each list's entry is found by what the list holds (the action it
// names), so entries other screens add move nothing. Answers true on that
// confirm.
bool WalkToTheGalleries(RoadWatch& w, bool (*wanted)(const fe::MenuHubAction&)) {
    const GuestPtr<fe::MenuHubList> list(fe::Hub()->currentList);
    const int32_t depth = fe::Hub()->depth;
    const GuestAddress extras =
        guest::Load32(fe::kMenuHubSubTablesAddress + 4 * static_cast<uint32_t>(fixture::kExtrasList));
    const bool inExtras = depth == 1 && list->entryTable == extras;
    if (depth > 1 || (depth == 1 && !inExtras)) {
        Press(w, kButtonB);  // a list that is not the way: back out of it
        return false;
    }
    const int32_t target =
        inExtras
            ? FindEntry(extras, [wanted](const fe::MenuHubEntry& e) { return e.action > 12 && wanted(*ActionOf(e)); })
            : FindEntry(list->entryTable, [](const fe::MenuHubEntry& e) { return e.action == fixture::kExtrasList; });
    if (target < 0) {
        Still(w);
        return false;
    }
    const int32_t cursor = list->cursor;
    if (cursor != target) {
        Press(w, cursor < target ? kDpadDown : kDpadUp);
        return false;
    }
    return Press(w, kButtonA) && inExtras;
}

int32_t ThumbnailsShown(const fe::PictureGallery& g) {
    if (g.thumbnailNodes == 0u) return 0;
    int32_t n = 0;
    for (uint32_t c = 0; c < fe::kPictureGroupCells; ++c)
        if (guest::Load32(g.thumbnailNodes + 4 * c) != 0u) ++n;
    return n;
}

void WatchPictureGallery(RoadWatch& w) {
    const RoadFrame& now = w.now;
    int32_t& step = w.memory[kStep];
    if (step == kAtTitle) {
        if (now.mode != flow::kFlowModeTitle) return;
        if (now.inMode >= 100 && Press(w, kBack)) step = kInHub;
        return;
    }
    if (step == kInHub) {
        if (now.mode != flow::kFlowModeFrontEndEntry || now.inMode < 100) return;
        if (WalkToTheGalleries(w, AsksForThePictureGallery)) {
            w.Note("galleries: the hub's picture gallery entry is started");
            step = kGridShown;
        }
        return;
    }
    if (now.mode != fixture::kPictureGalleryMode) return;
    const GuestAddress task = TaskRunning(GUEST_ADDRESS_OF(fe::UpdatePictureGallery));
    if (task == 0) return;
    const fe::PictureGallery& g = *fe::PictureGalleryOf(GuestPtr<game::framework::TaskNode>(task));
    const bool settled = g.pending == 0u && g.incoming == 0u;
    switch (step) {
        case kGridShown:
            if (g.phase != fe::kPictureGalleryGrid || !settled) return Still(w);
            w.Note(fmt::format("picture gallery: its grid shows {} thumbnails of group {}, the cursor on cell {}",
                               ThumbnailsShown(g), int32_t{g.group}, int32_t{g.current}));
            w.memory[kCell] = g.current;
            step = kCursorMoved;
            [[fallthrough]];
        case kCursorMoved:
            if (g.current == w.memory[kCell]) {
                Press(w, kDpadRight);
                return;
            }
            if (!Press(w, kButtonA)) return;
            w.Note(fmt::format("picture gallery: the cursor moves to cell {}; confirm opens the viewer",
                               int32_t{g.current}));
            step = kViewerOpen;
            return;
        case kViewerOpen:
            if (g.phase != fe::kPictureGalleryView || !settled || g.picture == 0u) return Still(w);
            if (!Press(w, kRightShoulder)) return;
            w.Note(fmt::format("picture gallery: the viewer shows cell {}'s picture; the right shoulder pages on",
                               int32_t{g.current}));
            w.memory[kCell] = g.current;
            step = kViewerPaged;
            return;
        case kViewerPaged:
            if (g.current == w.memory[kCell] || !settled || (g.viewFlags & fe::kViewChangeWaiting) != 0u)
                return Still(w);
            if (!Press(w, kButtonB)) return;
            w.Note(fmt::format("picture gallery: the viewer pages to cell {}; back returns to the grid",
                               int32_t{g.current}));
            step = kBackInGrid;
            return;
        case kBackInGrid:
            if (g.phase != fe::kPictureGalleryGrid || !settled) return Still(w);
            if (!Press(w, kButtonB)) return;
            w.Note("picture gallery: back in the grid; back leaves the gallery");
            step = kLeft;
            return;
        default:
            Still(w);
            return;
    }
}

// The item gallery's watch: the list of characters, the cursor down a row
// and along it, the item opened in the item view and stepped on, back to the
// list and out.
enum ItemStep : int32_t {
    kItemListShown = kGridShown,
    kItemCursorMoved,
    kItemLockedTried,
    kItemViewShown,
    kItemStepped,
    kItemBackInList,
    kItemLeft,
};

// Whether the item view's character display has loaded (its buffer slot's
// ready word).
bool DisplayShown(const fe::GalleryWork& g) { return g.display != 0u && guest::Load32(g.display + 100) != 0u; }

void WatchItemGallery(RoadWatch& w) {
    const RoadFrame& now = w.now;
    int32_t& step = w.memory[kStep];
    if (step == kAtTitle) {
        if (now.mode != flow::kFlowModeTitle) return;
        if (now.inMode >= 100 && Press(w, kBack)) step = kInHub;
        return;
    }
    if (step == kInHub) {
        if (now.mode != flow::kFlowModeFrontEndEntry || now.inMode < 100) return;
        if (WalkToTheGalleries(w, AsksForTheItemGallery)) {
            w.Note("galleries: the hub's item gallery entry is started");
            step = kItemListShown;
        }
        return;
    }
    if (now.mode != fixture::kItemGalleryMode) return;
    const GuestAddress task = TaskRunning(GUEST_ADDRESS_OF(fe::UpdateItemGallery));
    if (task == 0) return;
    const GuestPtr<game::framework::TaskNode> node(task);
    const fe::GalleryWork& g = *fe::GalleryWorkOf(node);
    const bool inList = g.phase == fe::kItemGalleryList && g.transition == 0u;
    const bool inView = g.phase == fe::kItemGalleryView && g.transition == 0u;
    auto rows = [&g] {
        int32_t n = 0;
        for (uint32_t r = 0; r < fe::kGalleryRows; ++r) n += g.rows[r] != 0u ? 1 : 0;
        return n;
    };
    switch (step) {
        case kItemListShown:
            if (!inList || node->word44 != 0u) return Still(w);
            w.Note(fmt::format("item gallery: its list shows {} characters in {} rows, the cursor on row {}",
                               int32_t{g.count}, rows(), int32_t{g.cursor}));
            step = kItemCursorMoved;
            return;
        case kItemCursorMoved:
            if (g.cursor == 0) {
                Press(w, kDpadDown);
                return;
            }
            w.Note(fmt::format("item gallery: the cursor moves to row {} (character {})", int32_t{g.cursor},
                               int32_t{g.list[g.cursor].code}));
            step = kItemLockedTried;
            return;
        case kItemLockedTried:
            // Along the row to its second item, whose confirm opens the
            // item view.
            if (g.item != 1) {
                Press(w, kDpadRight);
                return;
            }
            if (!Press(w, kButtonA)) return;
            w.Note(fmt::format("item gallery: the highlight moves to item {}; confirm opens the item view",
                               int32_t{g.item}));
            step = kItemViewShown;
            return;
        case kItemViewShown:
            if (!inView || g.captionPage == 0u) return Still(w);
            w.Note(fmt::format("item gallery: the item view shows item {} of character {}, its caption {} lines",
                               int32_t{g.item}, int32_t{g.list[g.cursor].code},
                               int32_t{fe::TextPageOf(g.captionPage)->lineCount}));
            step = kItemStepped;
            return;
        case kItemStepped:
            // Once the character stands in the view, a step to the next item
            // the progress holds open; then back.
            if (w.memory[kCell] == 0) {
                if (!DisplayShown(g) || !Press(w, kDpadRight)) return;
                w.memory[kCell] = 1;
                return;
            }
            if (g.item == 1 || !DisplayShown(g)) return Still(w);
            if (!Press(w, kButtonB)) return;
            w.Note(fmt::format("item gallery: the view steps to item {}; back returns to the list", int32_t{g.item}));
            step = kItemBackInList;
            return;
        case kItemBackInList:
            if (!inList) return Still(w);
            if (!Press(w, kButtonB)) return;
            w.Note("item gallery: back in the list; back leaves the gallery");
            step = kItemLeft;
            return;
        default:
            Still(w);
            return;
    }
}

RoadPlan PictureGalleryRoad() {
    RoadPlan plan;
    plan.name = "picture-gallery";
    plan.about =
        "from the title into the hub's galleries and the picture gallery: its grid of thumbnails, the cursor moved, "
        "the viewer opened and paged, back to the grid and out; then the front end";
    plan.gameMode = 0;
    plan.match = MatchPads::kPeoplesSides;
    plan.watch = WatchPictureGallery;
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.mode == flow::kFlowModeChallengerEntry && now.inMode == 0 &&
               TimesStarted(road, flow::kFlowModeFrontEnd) > 0;
    };
    plan.stopLine = "mode 6 starts after the front end the gallery asked for";
    plan.stopGoal = "mode 6 after the picture gallery";
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, fixture::kPictureGalleryMode,
                         flow::kFlowModeFrontEnd, flow::kFlowModeChallengerEntry};
    plan.expect.notes = {"galleries: the hub's picture gallery entry is started",
                         "picture gallery: its grid shows",
                         "picture gallery: the cursor moves",
                         "picture gallery: the viewer shows",
                         "picture gallery: the viewer pages",
                         "picture gallery: back in the grid"};
    return plan;
}

RoadPlan ItemGalleryRoad() {
    RoadPlan plan;
    plan.name = "item-gallery";
    plan.about =
        "from the title into the hub's galleries and the item gallery: its list of characters and their items, a "
        "second item shown in the item view and stepped on, back to the list and out; then the front end";
    plan.gameMode = 0;
    plan.match = MatchPads::kPeoplesSides;
    plan.watch = WatchItemGallery;
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.mode == flow::kFlowModeChallengerEntry && now.inMode == 0 &&
               TimesStarted(road, flow::kFlowModeFrontEnd) > 0;
    };
    plan.stopLine = "mode 6 starts after the front end the gallery asked for";
    plan.stopGoal = "mode 6 after the item gallery";
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, fixture::kItemGalleryMode,
                         flow::kFlowModeFrontEnd, flow::kFlowModeChallengerEntry};
    plan.expect.notes = {"galleries: the hub's item gallery entry is started",
                         "item gallery: its list shows",
                         "item gallery: the cursor moves",
                         "item gallery: the highlight moves",
                         "item gallery: the item view shows",
                         "item gallery: the view steps",
                         "item gallery: back in the list"};
    return plan;
}

// The page viewer's watch: its first page, a step to the next, and back,
// which closes its panel and asks for the front end.
enum PageStep : int32_t {
    kPagesShown = kGridShown,
    kPageTurned,
    kPagesClosing,
    kPagesClosed,
};

// The running task whose descriptor is the page viewer's, or 0.
GuestAddress PageViewerRunning() {
    const GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
    if (pool == 0) return 0;
    const GuestAddress first = pool + sizeof(game::framework::TaskNode);
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const GuestPtr<game::framework::TaskNode> node(
            first + i * static_cast<GuestAddress>(sizeof(game::framework::TaskNode)));
        if (!game::framework::IsFreeTask(*node) && node->descriptor.Address() == game::image::kPageViewerDescriptor)
            return node.Address();
    }
    return 0;
}

void WatchPageViewer(RoadWatch& w) {
    const RoadFrame& now = w.now;
    int32_t& step = w.memory[kStep];
    if (step == kAtTitle) {
        if (now.mode != flow::kFlowModeTitle) return;
        if (now.inMode >= 100 && Press(w, kBack)) step = kInHub;
        return;
    }
    if (step == kInHub) {
        if (now.mode != flow::kFlowModeFrontEndEntry || now.inMode < 100) return;
        if (WalkToTheGalleries(w, OpensThePageViewer)) {
            w.Note("galleries: the hub's page viewer entry is started");
            step = kPagesShown;
        }
        return;
    }
    const GuestAddress task = PageViewerRunning();
    if (task == 0) {
        if (step == kPagesClosed) return;
        if (step == kPagesClosing) {
            w.Note("page viewer: it has closed");
            step = kPagesClosed;
        }
        return Still(w);
    }
    const fe::PageViewer& v = *GuestPtr<fe::PageViewer>(task);
    switch (step) {
        case kPagesShown:
            if (v.state != 1 || v.page == 0u) return Still(w);
            w.Note(fmt::format("page viewer: page {} of {} shows", v.shownPage + 1, int32_t{v.count}));
            step = kPageTurned;
            return;
        case kPageTurned:
            if (v.shownPage == 0) {
                Press(w, kDpadRight);
                return;
            }
            if (v.page == 0u || !Press(w, kButtonB)) return;
            w.Note(fmt::format("page viewer: right turns to page {}; back closes it", v.shownPage + 1));
            step = kPagesClosing;
            return;
        default:
            Still(w);
            return;
    }
}

RoadPlan PageViewerRoad() {
    RoadPlan plan;
    plan.name = "page-viewer";
    plan.about =
        "from the title into the hub's galleries and the page viewer over the hub: its first page, the next, and "
        "back; then the front end";
    plan.gameMode = 0;
    plan.match = MatchPads::kPeoplesSides;
    plan.watch = WatchPageViewer;
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.mode == flow::kFlowModeChallengerEntry && now.inMode == 0 &&
               TimesStarted(road, flow::kFlowModeFrontEnd) > 0;
    };
    plan.stopLine = "mode 6 starts after the front end the page viewer asked for";
    plan.stopGoal = "mode 6 after the page viewer";
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeFrontEnd,
                         flow::kFlowModeChallengerEntry};
    plan.expect.notes = {"galleries: the hub's page viewer entry is started", "page viewer: page 1 of",
                         "page viewer: right turns to page 2", "page viewer: it has closed"};
    return plan;
}

}  // namespace

void AddRoads_galleries(RoadList& roads) {
    roads.Add(PictureGalleryRoad());
    roads.Add(ItemGalleryRoad());
    roads.Add(PageViewerRoad());
}

}  // namespace matchrun

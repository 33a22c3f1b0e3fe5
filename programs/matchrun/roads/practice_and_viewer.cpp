// The practice and watching roads: practice with its pause menu, its move
// list and its hit markers, left for the title; the computer against the
// computer (watch, and sparring, whose stage the pad chooses); and the
// character viewer with its pages and its free look, left for the selection.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "game/camera/camera_controller.h"
#include "game/framework/framework_data.h"
#include "game/framework/game_state_fields.h"
#include "game/framework/task.h"
#include "game/flow/practice/practice_mode.h"
#include "game/flow/viewer/character_viewer.h"
#include "game/flow/match_records.h"
#include "game/flow/move_list/move_list_screen.h"
#include "game/flow/scene_records.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "programs/matchrun/road_plan.h"
#include "host/game_steps.h"
#include "game/frontend/selection/selection_records.h"
#include "game/main/game_main.h"
#include "game/progress/unlocks/unlock_gallery.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_table.h"
#include "programs/matchrun/road_run.h"
#include "standins/xapi/content.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/pause_files.h"
#include "tools/fixture_game/practice_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using game::fight::FighterRecord;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace zuk::input;

// What the roads of this family share: the title's press and the hub's way to
// the mode's entry.
RoadPlan FamilyRoad(std::string name, std::string about, flow::GameMode mode) {
    RoadPlan plan;
    plan.name = std::move(name);
    plan.about = std::move(about);
    plan.gameMode = mode;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, HubPressesTo(mode)},
    };
    plan.match = MatchPads::kPeoplesSides;
    return plan;
}

// ---- a player's hands on a menu ---------------------------------------------------------

// The watch's memory slots the menu hands share.
enum Slot : size_t {
    kPhase = 0,    // where the plan's story is
    kPhaseFrame,   // the road's frame its phase began in
    kPressFrame,   // the frame of the hand's last press
    kOpenScreens,  // the screens open at the last look
    kPressed,      // what it pressed then (the buttons, the stick's x above them)
    kSeen1,        // the plan's own
    kSeen2,
    kSeen3,
    kSeen4,
    kSeen5,
    kSeen6,
    kSeen7,
    kSeen8,
};

void Enter(RoadWatch& w, int32_t phase) {
    w.memory[kPhase] = phase;
    w.memory[kPhaseFrame] = static_cast<int32_t>(w.now.frame);
}
int32_t InPhase(const RoadWatch& w) { return static_cast<int32_t>(w.now.frame) - w.memory[kPhaseFrame]; }

// Side 1's press of `buttons` (and the stick's x) for two frames, at least 12
// frames after its last one; answers whether it pressed. The menus take a
// press on the frame it comes.
bool Press(RoadWatch& w, uint16_t buttons, int16_t stickX = 0) {
    const int32_t since = static_cast<int32_t>(w.now.frame) - w.memory[kPressFrame];
    if (w.memory[kPressFrame] != 0 && since < 12) {
        w.pads[0] = Gamepad{};
        if (since < 2) {
            w.pads[0].buttons = static_cast<uint16_t>(w.memory[kPressed]);
            w.pads[0].thumbLX = static_cast<int16_t>(w.memory[kPressed] >> 16);
        }
        return false;
    }
    w.pads[0] = Gamepad{};
    w.pads[0].buttons = buttons;
    w.pads[0].thumbLX = stickX;
    w.memory[kPressFrame] = static_cast<int32_t>(w.now.frame);
    w.memory[kPressed] = static_cast<int32_t>(buttons) | (static_cast<int32_t>(stickX) << 16);
    return true;
}
// Holds side 1's hands still (the script's presses taken back) while a press
// is not yet over.
void Still(RoadWatch& w) { Press(w, 0); }

// The menu on top of the screen stack, and its cursor row.
GuestAddress TopPage() {
    GuestPtr<fe::ScreenManagerBlock> stack = fe::Screens();
    if (stack->openCount <= 0 || stack->top.Address() == stack->end.Address() || !stack->top) return 0;
    return fe::WorkOf(stack->top.Address())->descriptor.Address();
}
int32_t CursorRow() { return fe::Screens()->cursorRow; }

// Moves the cursor of the menu on top to `row` and confirms it; answers
// whether it confirmed this frame.
bool ChooseRow(RoadWatch& w, int32_t row) {
    if (CursorRow() == row) return Press(w, kButtonA);
    Press(w, CursorRow() < row ? kDpadDown : kDpadUp);
    return false;
}
// The same on a page of `rows` rows whose cursor wraps: the shorter way
// round.
bool ChooseRowAround(RoadWatch& w, int32_t row, int32_t rows) {
    const int32_t down = ((row - CursorRow()) % rows + rows) % rows;
    if (down == 0) return Press(w, kButtonA);
    Press(w, down <= rows / 2 ? kDpadDown : kDpadUp);
    return false;
}

// ---- practice ------------------------------------------------------------------------------

enum PracticePhase : int32_t {
    kPracticeFighting = 0,  // the first fight, hits on the dummy and their markers
    kPracticeHitCountMenu,  // the menu open: the hit counter's row
    kPracticeCounting,      // the fight again, its hits counted
    kPracticeMoveListMenu,  // the menu open: the move list's row
    kPracticeMoveList,      // the move list: its pages and rows
    kPracticeDummyMenu,     // the menu: the dummy's control-mode page
    kPracticeDummyModes,    // that page: the next entry's row
    kPracticeDummyChosen,   // the entry chosen: its mode on the dummy, the fight a while
    kPracticeDummyPadMenu,  // the menu: the dummy's pad page
    kPracticeDummyPads,     // that page: pad 2's row
    kPracticeDummyOnPad,    // the dummy played by pad 2 a while
    kPracticeControlMenu,   // the menu: the control switch to the computer's level and back
    kPracticeNotice,        // the menu: the front end's host task and its notice
    kPracticeExitMenu,      // the menu again: the way out
    kPracticeLeaving,       // the exit asked for
};

std::string PracticeMenuRowName(int32_t row) {
    switch (row) {
        case fixture::kPracticeMoveListRow:
            return "MOVE LIST";
        case fixture::kPracticeHitCountRow:
            return "HIT COUNT";
        case fixture::kPracticeDummyModesRow:
            return "DUMMY";
        case fixture::kPracticeDummyPadRow:
            return "DUMMY'S PAD";
        case fixture::kPracticeDummyControlRow:
            return "DUMMY CONTROL";
        case fixture::kPracticeNoticeRow:
            return "NOTICE";
        default:
            return "EXIT";
    }
}

// The page a sub-page row of practice's menu opens (its item).
GuestAddress PracticeSubPage(int32_t row) {
    const GuestAddress entries = GuestPtr<fe::ScreenDescriptor>(fe::kPage6Screen)->entries;
    return entries == 0 ? 0 : GuestAddress{GuestPtr<fe::MenuEntry>(entries + sizeof(fe::MenuEntry) * row)->item};
}
bool PageUp(GuestAddress page) {
    return page != 0 && TopPage() == page && GuestPtr<fe::ScreenDescriptor>(page)->state == fe::kScreenActive;
}
// The dummy: the other fighter of the controlling player.
GuestPtr<FighterRecord> Dummy() {
    const GuestAddress player = flow::GetGameState()->controllingPlayer;
    return player ? GuestPtr<FighterRecord>(player)->opponent : GuestPtr<FighterRecord>();
}

// ---- the hub's extras, once the road's mode is left ------------------------------------------

// Once the road's mode has been left for the title, side 1 goes back into the
// hub, opens its extras' list (list 0's second entry) and starts the extras'
// entries `visits` in turn, the next once the hub is back after the last
// (the rating check's mode forwards to the hub; the unlock gallery opens over
// the hub, and side 1 closes it once it has faded in; the others end in the
// next default mode, where the road stops). The watch's last slots keep where
// it is: the plans' own stay below them.
enum ExtrasSlot : size_t {
    kExtrasStep = 13,   // 0 the title, 1 the hub, 2 an entry started, 3 the gallery opening, 4 it closing
    kExtrasVisit = 14,  // the visit under way
    kExtrasSeen = 15,   // the done bytes already noted, a bit each
};

// What the extras' modes run, for the notes.
const char* ExtrasModeName(int32_t mode) {
    switch (mode) {
        case fixture::kRatingCheckMode:
            return "the rating check";
        case fixture::kAfterRatingCheckMode:
            return "the forward to the hub";
        case fixture::kBootPicturesMode:
            return "the boot pictures";
        case fixture::kShortJobMode:
            return "the short system job";
        case fixture::kStorageNoticeMode:
            return "the storage notice";
        case fixture::kAfterStorageNoticeMode:
            return "the forward to the hub after the notice";
        default:
            return nullptr;
    }
}

// Notes each extras' mode as it starts and its job as it is done.
void NoteTheExtras(RoadWatch& w) {
    const RoadFrame& now = w.now;
    const char* name = ExtrasModeName(now.mode);
    if (name && now.inMode == 0) w.Note(fmt::format("extras: mode {} ({}) starts", now.mode, name));
    // A job mode that ends with nothing else asked for starts again (the
    // mode manager takes the requested mode, which is still its own): its
    // count of frames starts over while the road's mode stays.
    if (name && now.inMode > 0 && flow::GetModeControl()->framesInMode <= 2 && w.memory[kExtrasStep] == 2)
        w.Note(fmt::format("extras: mode {} ({}) starts again, nothing having asked for another mode", now.mode, name));
    const flow::ModeWorkBlock& block = *flow::GetModeWorkBlock();
    const struct {
        int32_t mode;
        int8_t done;
    } jobs[] = {{fixture::kRatingCheckMode, block.jobDoneA},
                {fixture::kBootPicturesMode, block.jobDoneF},
                {fixture::kShortJobMode, block.jobDoneE},
                {fixture::kStorageNoticeMode, block.jobDoneB}};
    for (size_t i = 0; i < std::size(jobs); ++i) {
        const int32_t bit = 1 << i;
        if (now.mode != jobs[i].mode || jobs[i].done == 0 || (w.memory[kExtrasSeen] & bit) != 0) continue;
        w.memory[kExtrasSeen] |= bit;
        w.Note(fmt::format("extras: {} done (its job's done byte {}) after {} frames of its mode",
                           ExtrasModeName(jobs[i].mode), static_cast<int32_t>(jobs[i].done), now.inMode));
    }
}

// The unlock gallery's task (its update routine is the gallery's), or 0.
GuestAddress GalleryTask() {
    const GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
    if (pool == 0) return 0;
    const GuestAddress first = pool + sizeof(game::framework::TaskNode);
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const GuestPtr<game::framework::TaskNode> node(
            first + i * static_cast<GuestAddress>(sizeof(game::framework::TaskNode)));
        if (!game::framework::IsFreeTask(*node) && node->wordB == GUEST_ADDRESS_OF(game::progress::UnlockGalleryUpdate))
            return node.Address();
    }
    return 0;
}

// The gallery's visit: it opens over the hub and fades in; side 1 closes it
// with back once it is shown; the hub's list comes back once it has gone.
void VisitTheGallery(RoadWatch& w) {
    const GuestAddress task = GalleryTask();
    if (w.memory[kExtrasStep] == 3) {
        if (task == 0) {
            Still(w);
            return;
        }
        const game::progress::UnlockGallery& g =
            *game::progress::UnlockGalleryOf(GuestPtr<game::framework::TaskNode>(task));
        if ((w.memory[kExtrasSeen] & 8) == 0) {
            w.memory[kExtrasSeen] |= 8;
            w.Note(fmt::format("extras: the unlock gallery opens over the hub, {} entries unlocked, its arrows {}",
                               game::progress::CountUnlockedEntrySlots(),
                               g.galleryArrows[0] != 0u && g.galleryArrows[1] != 0u ? "shown" : "missing"));
        }
        if (1.0f - float(g.galleryFade) < game::progress::g_unlockGalleryImageData.epsilon && Press(w, kBack)) {
            w.Note("extras: the unlock gallery has faded in; back closes it");
            w.memory[kExtrasStep] = 4;
        }
        return;
    }
    Still(w);
    if (task != 0) return;
    w.Note("extras: the unlock gallery has closed; the hub's list is back");
    w.memory[kExtrasVisit] += 1;
    w.memory[kExtrasStep] = 1;
}

void WalkTheExtras(RoadWatch& w, const fixture::ExtrasEntry* visits, size_t count) {
    const RoadFrame& now = w.now;
    NoteTheExtras(w);
    const size_t visit = static_cast<size_t>(w.memory[kExtrasVisit]);
    switch (w.memory[kExtrasStep]) {
        case 0:
            // The title (its presses taken once its fade-in is over): back
            // opens the hub.
            if (now.mode != flow::kFlowModeTitle) break;
            if (now.inMode >= 100 && Press(w, kBack)) w.memory[kExtrasStep] = 1;
            else Still(w);
            break;
        case 1: {
            if (now.mode != flow::kFlowModeFrontEndEntry) break;
            if (now.inMode < 100 || visit >= count) {
                Still(w);
                break;
            }
            const GuestPtr<fe::MenuHubList> list(fe::Hub()->currentList);
            const int32_t cursor = list->cursor;
            const bool inExtras = fe::Hub()->depth == 1 &&
                                  list->entryTable == game::Load32(fe::kMenuHubSubTablesAddress +
                                                                   4 * static_cast<uint32_t>(fixture::kExtrasList));
            const int32_t target = inExtras ? visits[visit] : fixture::kExtrasListZeroEntry;
            if (fe::Hub()->depth > 1 || (!inExtras && fe::Hub()->depth == 1)) {
                Press(w, kButtonB);  // a list that is not the way: back out of it
            } else if (cursor != target) {
                Press(w, cursor < target ? kDpadDown : kDpadUp);
            } else if (Press(w, kButtonA) && inExtras) {
                w.Note(fmt::format("extras: the hub's extras' entry {} is started", target));
                w.memory[kExtrasStep] = target == fixture::kExtrasGallery ? 3 : 2;
            }
            break;
        }
        case 3:
        case 4:
            VisitTheGallery(w);
            break;
        case 2:
            // The entry's mode runs; the hub back after it takes the next visit.
            if (now.mode == flow::kFlowModeFrontEndEntry && now.inMode == 0) {
                w.memory[kExtrasVisit] = static_cast<int32_t>(visit + 1);
                w.memory[kExtrasStep] = 1;
            }
            break;
        default:
            break;
    }
}

// The road stops where the extras' mode `mode` starts again.
std::function<bool(const RoadResult&, const RoadFrame&)> StopsWhenTheExtrasModeStartsAgain(int32_t mode) {
    const std::string note = fmt::format("extras: mode {} ({}) starts again", mode, ExtrasModeName(mode));
    return [note](const RoadResult& road, const RoadFrame&) { return Noted(road, note); };
}

// Side 2's hands on the dummy once pad 2 plays it: walk in (the stick to
// the right turns toward side 1 from where the dummy stands) and, once in
// reach, jab.
constexpr float kDummyReach = 1.1f;
void PlayTheDummy(RoadWatch& w, float distance, int32_t frame) {
    w.pads[1] = Gamepad{};
    if (distance >= kDummyReach) w.pads[1].thumbLX = 32767;
    else if (frame % 20 < 2) w.pads[1].buttons = kButtonX;
}

// What practice shows that the road does not follow itself, and side 1's
// hands on it: the hit markers' holder and the hits on the dummy, the pause
// menu, the dummy's hit counter, the move list's pages and rows, and the
// exit.
// How long the move list's demonstration runs before side 1 stops it.
constexpr int32_t kDemonstrationFrames = 240;

void WatchPractice(RoadWatch& w) {
    GuestPtr<game::flow::PracticeModeState> practice = game::flow::GetPracticeModeState();
    const RoadFrame& now = w.now;
    if (w.memory[kPhase] == kPracticeLeaving && now.mode != flow::kFlowModeMatch) {
        // Left for the title: the hub's short system job.
        static constexpr fixture::ExtrasEntry kVisits[] = {fixture::kExtrasShortJob};
        WalkTheExtras(w, kVisits, std::size(kVisits));
        return;
    }
    if (now.mode != flow::kFlowModeMatch && w.memory[kPhase] < kPracticeLeaving) return;
    // The hits and their markers, as the record keeps them.
    if (float(practice->lastHit) > 0.0f && w.memory[kSeen4] == 0) {
        w.memory[kSeen4] = 1;
        w.Note(fmt::format("practice: the first hit on the dummy, its readout {:g} damage", float(practice->lastHit)));
    }
    if (practice->markerResources != 0 && w.memory[kSeen1] == 0) {
        w.memory[kSeen1] = 1;
        w.Note("practice: the hit markers start (their holder keeps the markers' textures)");
    }
    const int32_t count = practice->hitCount;
    if (count > w.memory[kSeen2]) w.memory[kSeen2] = count;
    // The combos landed on the dummy: each ends with its damage readout
    // shown for its frames (the damage summed, kept as hundredths).
    // (the frame count set anew and already stepped once).
    if (practice->comboShowFrames == game::flow::kPracticeComboShowFrames - 1) {
        ++w.memory[kSeen6];
        w.memory[kSeen5] += static_cast<int32_t>(float(practice->lastCombo) * 100.0f);
    }
    // The screen stack: the menu opening and closing.
    const int32_t open = fe::Screens()->openCount;
    const GuestAddress page = TopPage();
    if (open != w.memory[kOpenScreens]) {
        if (open > w.memory[kOpenScreens] && page == fe::kPage6Screen)
            w.Note(fmt::format("practice: the pause menu opens (screen set {}, {} rows), cursor on row {}",
                               static_cast<int32_t>(fe::Screens()->screenSetId), fixture::kPracticeMenuRows,
                               CursorRow()));
        else if (open == 0) w.Note("practice: the pause menu closes");
        w.memory[kOpenScreens] = open;
    }
    const bool menuUp = page == fe::kPage6Screen && GuestPtr<fe::ScreenDescriptor>(page)->state == fe::kScreenActive;
    GuestPtr<game::flow::MoveListRecord> list = game::flow::MoveListRecordOf(0);
    switch (w.memory[kPhase]) {
        case kPracticeFighting:
            // The fight a while (the markers shown), then the pause.
            if (now.sceneState == flow::kSceneStateFight && now.stateFrames >= 360 && practice->markerResources != 0 &&
                Press(w, kStart)) {
                w.Note(fmt::format("practice: {} combos on the dummy so far, {:g} damage in all, the last hit {:g}",
                                   w.memory[kSeen6], w.memory[kSeen5] / 100.0, float(practice->lastHit)));
                Enter(w, kPracticeHitCountMenu);
            }
            break;
        case kPracticeHitCountMenu:
            if (!menuUp) {
                Still(w);
                break;
            }
            if (ChooseRow(w, fixture::kPracticeHitCountRow)) {
                w.Note(fmt::format("practice: the menu's row {} ({}) is chosen", fixture::kPracticeHitCountRow,
                                   PracticeMenuRowName(fixture::kPracticeHitCountRow)));
                Enter(w, kPracticeCounting);
            }
            break;
        case kPracticeCounting:
            if (open != 0 || InPhase(w) < 30) {
                Still(w);
                break;
            }
            if (w.memory[kSeen3] == 0) {
                w.memory[kSeen3] = 1;
                w.Note(fmt::format("practice: the dummy's action option {}, its hits counted",
                                   static_cast<int32_t>(practice->dummyAction)));
            }
            // Fight a while with the hits counted, then the pause again.
            if (InPhase(w) >= 600 && now.sceneState == flow::kSceneStateFight && Press(w, kStart)) {
                w.Note(fmt::format("practice: the dummy's hit counter counted {} at most", w.memory[kSeen2]));
                Enter(w, kPracticeMoveListMenu);
            }
            break;
        case kPracticeMoveListMenu:
            if (!menuUp) {
                Still(w);
                break;
            }
            if (ChooseRow(w, fixture::kPracticeMoveListRow)) {
                w.Note(fmt::format("practice: the menu's row {} ({}) is chosen", fixture::kPracticeMoveListRow,
                                   PracticeMenuRowName(fixture::kPracticeMoveListRow)));
                w.memory[kSeen3] = -1;
                Enter(w, kPracticeMoveList);
            }
            break;
        case kPracticeMoveList: {
            const bool suspended =
                page == fe::kPage6Screen && GuestPtr<fe::ScreenDescriptor>(page)->state == fe::kScreenCovered;
            if (suspended && w.memory[kSeen3] == -1) {
                w.memory[kSeen3] = 0;
                w.Note(
                    fmt::format("practice: the move list opens over the suspended menu: fighter {}'s moves, page "
                                "{}, row {}",
                                static_cast<int32_t>(flow::GetGameState()->opener), static_cast<int32_t>(list->page),
                                static_cast<int32_t>(list->cursorRow)));
            }
            if (w.memory[kSeen3] < 0) {
                Still(w);
                break;
            }
            // A page back from the first, onto the extra page (its scroll bar
            // and legend), and on again to the first; two pages on, a row
            // down, the row's demonstration (the computer plays the move on
            // side 1's fighter through its set-up sequences) a while, then
            // back, which stops it and closes the list.
            const int32_t step = w.memory[kSeen3];
            const bool demonstrating = list->state != game::flow::kMoveListMenu;
            if (demonstrating && w.memory[kSeen4] < 2) {
                w.memory[kSeen4] = 2;
                w.Note(fmt::format("practice: the move list demonstrates page {}, row {}",
                                   static_cast<int32_t>(list->page), static_cast<int32_t>(list->cursorRow)));
            }
            const uint16_t hands[] = {kDpadLeft, kDpadRight, kDpadRight, kDpadRight, kDpadDown, kButtonA, kButtonB};
            constexpr int32_t kStop = static_cast<int32_t>(std::size(hands)) - 1;  // back: the demonstration stops
            const bool waitForDemonstration =
                step == kStop && w.memory[kSeen4] < 4 && (!demonstrating || InPhase(w) < kDemonstrationFrames);
            if (step == kStop && demonstrating && w.memory[kPhaseFrame] != 0 && w.memory[kSeen4] == 2) {
                w.memory[kSeen4] = 3;
                Enter(w, kPracticeMoveList);
            }
            if (step == 1 && list->extraPage != 0 && w.memory[kSeen8] == 0) {
                w.memory[kSeen8] = 1;
                w.Note("practice: the move list's extra page opens, a page back from the first");
            }
            if (step <= kStop && !waitForDemonstration && Press(w, hands[step])) {
                w.memory[kSeen3] = step + 1;
                w.memory[kSeen7] = static_cast<int32_t>(now.frame);
                if (step == kStop) w.memory[kSeen4] = 4;
            } else if (step <= kStop) {
                Still(w);
            } else if (step > kStop && menuUp) {
                w.Note(
                    fmt::format("practice: the move list closes on page {}, row {} (extra page {}); the menu "
                                "resumes",
                                static_cast<int32_t>(list->page), static_cast<int32_t>(list->cursorRow),
                                static_cast<int32_t>(list->extraPage)));
                w.memory[kSeen7] = 0;
                Enter(w, kPracticeDummyMenu);
            } else {
                // Back again while the list stays: the first may only stop the
                // demonstration, or be taken by its own pad clearing (its set-up
                // and script start clear side 1's pad first).
                if (static_cast<int32_t>(now.frame) - w.memory[kSeen7] >= 30) w.memory[kSeen3] = kStop;
                Still(w);
            }
            break;
        }
        case kPracticeDummyMenu:
        case kPracticeDummyPadMenu: {
            if (!menuUp) {
                Still(w);
                break;
            }
            const bool modes = w.memory[kPhase] == kPracticeDummyMenu;
            const int32_t row = modes ? fixture::kPracticeDummyModesRow : fixture::kPracticeDummyPadRow;
            if (ChooseRow(w, row)) Enter(w, modes ? kPracticeDummyModes : kPracticeDummyPads);
            break;
        }
        case kPracticeDummyModes: {
            const int32_t r = w.memory[kSeen7];
            if (!PageUp(PracticeSubPage(fixture::kPracticeDummyModesRow))) {
                Still(w);
                break;
            }
            if (ChooseRowAround(w, r, fixture::kDummyModeRows)) Enter(w, kPracticeDummyChosen);
            break;
        }
        case kPracticeDummyChosen: {
            if (open != 0 || InPhase(w) < 20) {
                Still(w);
                break;
            }
            const int32_t r = w.memory[kSeen7];
            if (w.memory[kSeen3] != r + 1) {
                w.memory[kSeen3] = r + 1;
                GuestPtr<FighterRecord> dummy = Dummy();
                w.Note(fmt::format("practice: the dummy's page, row {}: entry {} chosen, the dummy's control mode {}",
                                   r, static_cast<int32_t>(practice->dummyAction),
                                   dummy ? static_cast<int32_t>(dummy->controlMode) : -1));
            }
            if (now.sceneState != flow::kSceneStateFight || !Press(w, kStart)) break;
            w.memory[kSeen7] = r + 1;
            Enter(w, r + 1 < fixture::kDummyModeRows ? kPracticeDummyMenu : kPracticeDummyPadMenu);
            break;
        }
        case kPracticeDummyPads: {
            const GuestAddress pads = PracticeSubPage(fixture::kPracticeDummyPadRow);
            if (!PageUp(pads)) {
                Still(w);
                break;
            }
            if (w.memory[kSeen3] >= 0) {
                w.memory[kSeen3] = -1;
                std::string enabled;
                for (int32_t k = 0; k < fixture::kDummyPadRows; ++k) {
                    const uint32_t on = GuestPtr<fe::MenuEntry>(fixture::kDummyPadRowsAddress +
                                                                sizeof(fe::MenuEntry) * static_cast<uint32_t>(k))
                                            ->availability;
                    enabled += fmt::format("{}{}", k == 0 ? "" : " ", on);
                }
                w.Note("practice: the dummy's pad page opens: its pads' rows enabled " + enabled);
            }
            if (ChooseRow(w, 1)) Enter(w, kPracticeDummyOnPad);
            break;
        }
        case kPracticeDummyOnPad: {
            // Pad 2 walks the dummy in (300 frames at most), then jabs a while.
            GuestPtr<FighterRecord> dummy = Dummy();
            GuestPtr<FighterRecord> player(flow::GetGameState()->controllingPlayer);
            if (open != 0 || !dummy || !player) {
                Still(w);
                break;
            }
            const float distance = player->fighterDistance;
            if (w.memory[kSeen3] == -1) {
                w.memory[kSeen3] = -2;
                w.memory[kSeen8] = static_cast<int32_t>(distance * 100.0f);
                w.Note(fmt::format("practice: the dummy is a pad's: pad {} (its own {}), control mode {}",
                                   static_cast<int32_t>(dummy->padNumber) + 1,
                                   static_cast<int32_t>(dummy->humanControlled),
                                   static_cast<int32_t>(dummy->controlMode)));
            }
            if (w.memory[kSeen3] == -2 && (distance < kDummyReach || InPhase(w) >= 300)) {
                w.memory[kSeen3] = -3;
                w.memory[kPhaseFrame] = static_cast<int32_t>(now.frame);
                w.Note(fmt::format("practice: pad 2 walked the dummy in: the fighters {:.2f} apart, then {:.2f}",
                                   w.memory[kSeen8] / 100.0, distance));
                w.memory[kSeen8] = static_cast<int32_t>(float(player->health) * 100.0f);
            }
            if (w.memory[kSeen3] == -2 || InPhase(w) < 60) {
                Still(w);
                PlayTheDummy(w, distance, InPhase(w));
                break;
            }
            if (w.memory[kSeen3] == -3) {
                w.memory[kSeen3] = -4;
                w.Note(fmt::format("practice: pad 2's dummy jabbed for {} frames: side 1's health {:g} to {:g}",
                                   InPhase(w), w.memory[kSeen8] / 100.0, float(player->health)));
            }
            if (now.sceneState == flow::kSceneStateFight && Press(w, kStart)) {
                w.memory[kSeen3] = 0;
                Enter(w, kPracticeControlMenu);
            }
            break;
        }
        case kPracticeControlMenu: {
            // On the switch's row: right to the computer's level, a while,
            // right again back to the dummy's action option.
            if (!menuUp) {
                Still(w);
                break;
            }
            if (CursorRow() != fixture::kPracticeDummyControlRow) {
                Press(w, CursorRow() < fixture::kPracticeDummyControlRow ? kDpadDown : kDpadUp);
                break;
            }
            const int32_t step = w.memory[kSeen3];
            GuestPtr<FighterRecord> dummy = Dummy();
            if ((step == 0 || step == 2) && Press(w, kDpadRight)) {
                w.memory[kSeen3] = step + 1;
                w.memory[kPhaseFrame] = static_cast<int32_t>(now.frame);
            } else if ((step == 1 || step == 3) && InPhase(w) >= 20) {
                w.Note(fmt::format(
                    "practice: the control switch: practice's control mode {} (applied {}), the "
                    "dummy's control mode {}",
                    static_cast<int32_t>(practice->controlMode), static_cast<int32_t>(practice->appliedControlMode),
                    dummy ? static_cast<int32_t>(dummy->controlMode) : -1));
                w.memory[kSeen3] = step + 1;
                Still(w);
            } else if (step >= 4) {
                w.memory[kSeen3] = 0;
                Enter(w, kPracticeNotice);
            } else {
                Still(w);
            }
            break;
        }
        case kPracticeNotice: {
            // The host task's row: its notice shows; back closes the notice,
            // and the host task ends with it.
            const bool hosting = game::Load32(game::framework::kMenuHostFlagAddress) != 0;
            const int32_t step = w.memory[kSeen3];
            if (step == 0) {
                if (!menuUp) {
                    Still(w);
                } else if (ChooseRow(w, fixture::kPracticeNoticeRow)) {
                    w.Note(fmt::format("practice: the menu's row {} ({}) is chosen", fixture::kPracticeNoticeRow,
                                       PracticeMenuRowName(fixture::kPracticeNoticeRow)));
                    w.memory[kSeen3] = 1;
                }
            } else if (step == 1 && hosting && InPhase(w) >= 60) {
                w.Note("practice: the front end's host task runs, its notice shown");
                w.memory[kSeen3] = 2;
                Still(w);
            } else if (step == 2 && Press(w, kButtonB)) {
                w.memory[kSeen3] = 3;
            } else if (step == 3 && !hosting) {
                w.Note("practice: the notice closes and the host task ends");
                Enter(w, kPracticeExitMenu);
            } else {
                Still(w);
            }
            if (step == 1 && InPhase(w) >= 700) w.Note("practice: no host task after the notice row");
            break;
        }
        case kPracticeExitMenu:
            if (!menuUp) {
                // The menu closed meanwhile (back closes it too): the pause again.
                if (open == 0 && now.sceneState == flow::kSceneStateFight && InPhase(w) >= 20) Press(w, kStart);
                else Still(w);
                break;
            }
            if (ChooseRow(w, fixture::kPracticeExitRow)) {
                w.Note(fmt::format("practice: the menu's row {} ({}) is chosen: leaving practice",
                                   fixture::kPracticeExitRow, PracticeMenuRowName(fixture::kPracticeExitRow)));
                Enter(w, kPracticeLeaving);
            }
            break;
        default:
            break;
    }
}

RoadPlan PracticeRoad() {
    RoadPlan plan = FamilyRoad(
        "practice",
        "one player against the dummy in practice: hits with their markers, the pause menu, "
        "the hit counter, the move list's pages, its extra page and a move's demonstration, the exit to the title and "
        "the hub's short system job",
        flow::kGameModePractice);
    // Side 1 steps its cell's variant, confirms its cell, steps and confirms
    // its level, then the dummy's cell and level (in practice the player
    // chooses for both sides); on the stage list it goes back to the dummy's
    // choice, confirms it again and then the stage.
    plan.selection = {
        {60, 1, 0, kButtonX, 0},  {80, 1, 0, kButtonA, 0},   {90, 3, 0, 0, 32767},     {100, 1, 0, kButtonA, 0},
        {120, 1, 0, kButtonA, 0}, {140, 1, 0, kButtonA, 0},  {200, 1, 0, kButtonB, 0}, {240, 1, 0, kButtonA, 0},
        {260, 1, 0, kButtonA, 0}, {330, 1, 0, kDpadDown, 0}, {400, 1, 0, kButtonA, 0},
    };
    plan.watch = WatchPractice;
    plan.stop = StopsWhenTheExtrasModeStartsAgain(fixture::kShortJobMode);
    plan.stopLine = "the hub's short system job is done and its mode starts again";
    plan.stopGoal = "the hub's short system job's mode again";
    plan.frameBound = 9'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch, flow::kFlowModeFrontEnd,      fixture::kShortJobMode};
    plan.expect.sceneStates = {flow::kSceneStateRoundStart, flow::kSceneStateFight};
    plan.expect.bouts = 1;
    plan.expect.notes = {"practice: the first hit on the dummy",
                         "practice: the hit markers start",
                         "practice: the pause menu opens",
                         "practice: the dummy's action option 26",
                         "practice: the move list opens",
                         "practice: the move list demonstrates",
                         "practice: the move list closes",
                         "practice: the dummy's page, row 22",
                         "practice: the dummy's pad page opens",
                         "practice: the dummy is a pad's: pad 2",
                         "practice: pad 2 walked the dummy in",
                         "practice: pad 2's dummy jabbed",
                         "practice: the control switch: practice's control mode 1",
                         "practice: the control switch: practice's control mode 0",
                         "practice: the front end's host task runs",
                         "practice: the notice closes",
                         "practice: the menu's row 2 (EXIT)"};
    return plan;
}

// ---- practice with four pads ---------------------------------------------------------------

// Practice with pads 3 and 4 plugged in too (idle): the pause menu's dummy's
// pad page enables their rows, and side 1 hands the dummy to pad 3, then to
// pad 4, a pause each.
enum PracticePadsPhase : int32_t {
    kPadsFighting = 0,  // the fight a while, then the pause
    kPadsMenu,          // the menu: the dummy's pad page
    kPadsPage,          // that page: the next pad's row
    kPadsHanded,        // the dummy handed over, the fight a while
    kPadsDone,
};
constexpr int32_t kFirstIdlePadRow = 2;

void WatchPracticePads(RoadWatch& w) {
    const RoadFrame& now = w.now;
    if (now.mode != flow::kFlowModeMatch) return;
    const int32_t open = fe::Screens()->openCount;
    const GuestAddress page = TopPage();
    const bool menuUp = page == fe::kPage6Screen && GuestPtr<fe::ScreenDescriptor>(page)->state == fe::kScreenActive;
    const int32_t row = kFirstIdlePadRow + w.memory[kSeen1];
    switch (w.memory[kPhase]) {
        case kPadsFighting:
            if (now.sceneState == flow::kSceneStateFight && now.stateFrames >= 60 && Press(w, kStart))
                Enter(w, kPadsMenu);
            else Still(w);
            break;
        case kPadsMenu:
            if (!menuUp) {
                Still(w);
                break;
            }
            if (ChooseRow(w, fixture::kPracticeDummyPadRow)) Enter(w, kPadsPage);
            break;
        case kPadsPage: {
            if (!PageUp(PracticeSubPage(fixture::kPracticeDummyPadRow))) {
                Still(w);
                break;
            }
            if (w.memory[kSeen2] != w.memory[kSeen1] + 1) {
                w.memory[kSeen2] = w.memory[kSeen1] + 1;
                std::string enabled;
                for (int32_t k = 0; k < fixture::kDummyPadRows; ++k)
                    enabled += fmt::format("{}{}", k == 0 ? "" : " ",
                                           uint32_t{GuestPtr<fe::MenuEntry>(fixture::kDummyPadRowsAddress +
                                                                            sizeof(fe::MenuEntry) * uint32_t(k))
                                                        ->availability});
                w.Note("practice pads: the dummy's pad page opens: its pads' rows enabled " + enabled);
            }
            if (ChooseRow(w, row)) Enter(w, kPadsHanded);
            break;
        }
        case kPadsHanded: {
            if (open != 0 || InPhase(w) < 30) {
                Still(w);
                break;
            }
            GuestPtr<FighterRecord> dummy = Dummy();
            if (w.memory[kSeen3] != row + 1) {
                w.memory[kSeen3] = row + 1;
                w.Note(fmt::format("practice pads: row {} hands the dummy to pad {} (its own {}, control mode {})", row,
                                   dummy ? int32_t{dummy->padNumber} + 1 : -1,
                                   dummy ? int32_t{dummy->humanControlled} : -1,
                                   dummy ? int32_t{dummy->controlMode} : -1));
            }
            if (row + 1 >= fixture::kDummyPadRows) {
                Enter(w, kPadsDone);
                break;
            }
            if (now.sceneState == flow::kSceneStateFight && Press(w, kStart)) {
                w.memory[kSeen1] += 1;
                Enter(w, kPadsMenu);
            }
            break;
        }
        default:
            Still(w);
            break;
    }
}

RoadPlan PracticePadsRoad() {
    RoadPlan plan = FamilyRoad("practice-pads",
                               "practice with four pads plugged in: the dummy's pad page hands the dummy to pad 3, "
                               "then to pad 4, each from the pause menu",
                               flow::kGameModePractice);
    plan.fourPads = true;
    // The practice road's selection.
    plan.selection = {
        {60, 1, 0, kButtonX, 0},  {80, 1, 0, kButtonA, 0},   {90, 3, 0, 0, 32767},     {100, 1, 0, kButtonA, 0},
        {120, 1, 0, kButtonA, 0}, {140, 1, 0, kButtonA, 0},  {200, 1, 0, kButtonB, 0}, {240, 1, 0, kButtonA, 0},
        {260, 1, 0, kButtonA, 0}, {330, 1, 0, kDpadDown, 0}, {400, 1, 0, kButtonA, 0},
    };
    plan.watch = WatchPracticePads;
    plan.stop = [](const RoadResult& road, const RoadFrame&) {
        return Noted(road, "practice pads: row 3 hands the dummy to pad 4");
    };
    plan.stopLine = "the dummy is pad 4's";
    plan.stopGoal = "the dummy handed to pad 4";
    plan.frameBound = 4'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    plan.expect.notes = {"practice pads: the dummy's pad page opens: its pads' rows enabled 0 1 1 1",
                         "practice pads: row 2 hands the dummy to pad 3",
                         "practice pads: row 3 hands the dummy to pad 4"};
    return plan;
}

// ---- the character viewer ------------------------------------------------------------------

// The viewer's work record of the player's fighter (at the base of arena 2
// for fighter 0, arena 1 for fighter 1), or none.
GuestPtr<game::flow::ViewerWork> ViewerWorkOf(GuestAddress fighter) {
    if (!fighter) return GuestPtr<game::flow::ViewerWork>();
    const int32_t arena = 1 + ((GuestPtr<FighterRecord>(fighter)->fighterIndex ^ 1) & 1);
    return GuestPtr<game::flow::ViewerWork>(flow::GetNamedArena(arena)->base);
}

const char* ViewerPageName(int32_t state) {
    switch (state) {
        case game::flow::kViewerCharacterPage:
            return "the character's text";
        case game::flow::kViewerStagePage:
            return "the stage's text";
        case game::flow::kViewerVoiceList:
            return "the voice list";
        case game::flow::kViewerFreeLook:
            return "the free look";
        case game::flow::kViewerReturning:
            return "the way back to the menu";
        default:
            return "the menu";
    }
}

enum ViewerPhase : int32_t {
    kViewerWaitMenu = 0,  // the viewer's set-up, its menu opening at its frame 10
    kViewerChoose,        // the menu up: the next item's row
    kViewerOnPage,        // a page open: its hands, then back
    kViewerLeaving,       // the last item chosen: the selection asked for
};

// Side 1's hands on the viewer: each page in turn (the character's text, the
// stage's text, the voice list, the free look), each left with back, the
// menu coming back between them, then the item that leaves; what each page
// shows, and where the free look turns the camera.
void WatchViewer(RoadWatch& w) {
    const RoadFrame& now = w.now;
    if (now.mode != flow::kFlowModeMatch || now.sceneState != flow::kSceneStateCharacterViewer) {
        if (w.memory[kPhase] == kViewerChoose || w.memory[kPhase] == kViewerOnPage) Still(w);
        return;
    }
    // The work record is the viewer's from its first frame on (it clears it
    // there).
    const GuestAddress fighter = flow::GetGameState()->controllingPlayer;
    GuestPtr<game::flow::ViewerWork> work = ViewerWorkOf(fighter);
    if (!work || now.stateFrames < 1) return;
    const int32_t state = work->state;
    const GuestAddress page = TopPage();
    const bool menuUp = page == fe::kPage9Screen && GuestPtr<fe::ScreenDescriptor>(page)->state == fe::kScreenActive;
    if (state != w.memory[kSeen1]) {
        if (state != game::flow::kViewerMenu && state != game::flow::kViewerReturning)
            w.Note(fmt::format("viewer: state {}, {}", state, ViewerPageName(state)));
        w.memory[kSeen1] = state;
    }
    const int32_t open = fe::Screens()->openCount;
    if (open != w.memory[kOpenScreens]) {
        if (open > w.memory[kOpenScreens] && page == fe::kPage9Screen)
            w.Note(fmt::format("viewer: the menu opens (screen set {}, {} rows), cursor on row {}",
                               static_cast<int32_t>(fe::Screens()->screenSetId), fixture::kViewerMenuRows,
                               CursorRow()));
        w.memory[kOpenScreens] = open;
    }
    // The next item to choose: 1..5 in turn (kSeen2 counts the pages seen).
    const int32_t item = w.memory[kSeen2] + 1;
    switch (w.memory[kPhase]) {
        case kViewerWaitMenu:
            if (menuUp) Enter(w, kViewerChoose);
            break;
        case kViewerChoose:
            if (!menuUp) {
                Still(w);
                break;
            }
            if (ChooseRow(w, item - 1)) {
                w.Note(fmt::format("viewer: the menu's item {} is chosen", item));
                Enter(w, item == fixture::kViewerLeaveItem ? kViewerLeaving : kViewerOnPage);
                w.memory[kSeen3] = 0;
            }
            break;
        case kViewerOnPage: {
            const bool ready = work->windowStatus == game::flow::kWindowOpen && state == item;
            if (!ready) {
                // Back in the menu: the next item.
                if (w.memory[kSeen3] >= 3 && menuUp) {
                    w.memory[kSeen2] = item;
                    Enter(w, kViewerChoose);
                }
                Still(w);
                break;
            }
            game::camera::NodePtr camera =
                game::camera::CameraGetChild(game::camera::MainCameraController(), game::flow::kViewerCameraChild);
            const int32_t step = w.memory[kSeen3];
            if (step == 0 && InPhase(w) >= 20) {
                std::string what = fmt::format("viewer: {} is open: its window open", ViewerPageName(state));
                if (state == game::flow::kViewerCharacterPage || state == game::flow::kViewerStagePage)
                    what += fmt::format(", {} lines", static_cast<int32_t>(work->lineCount));
                if (state == game::flow::kViewerVoiceList)
                    what += fmt::format(", {} voices", static_cast<uint32_t>(work->itemCount));
                if (camera)
                    what += fmt::format(", the camera's pitch {:.3f} and yaw {:.3f}",
                                        game::camera::CameraGetTargetPitch(camera),
                                        game::camera::CameraGetTargetYaw(camera));
                w.Note(what);
                w.memory[kSeen3] = 1;
            } else if (step == 1) {
                // The free look: the stick pushed right a while, then up.
                if (state == game::flow::kViewerFreeLook && InPhase(w) < 80) {
                    w.pads[0] = Gamepad{};
                    w.pads[0].thumbLX = 32767;
                    if (InPhase(w) >= 50) w.pads[0].thumbLY = 32767;
                    break;
                }
                if (InPhase(w) < 80) {
                    Still(w);
                    break;
                }
                if (camera && state == game::flow::kViewerFreeLook)
                    w.Note(fmt::format("viewer: the free look turned the camera to pitch {:.3f} and yaw {:.3f}",
                                       game::camera::CameraGetTargetPitch(camera),
                                       game::camera::CameraGetTargetYaw(camera)));
                w.memory[kSeen3] = 2;
            } else if (step == 2) {
                if (Press(w, kButtonB)) {
                    w.Note(fmt::format("viewer: back from {}", ViewerPageName(state)));
                    w.memory[kSeen3] = 3;
                }
            } else {
                Still(w);
            }
            break;
        }
        case kViewerLeaving:
            Still(w);
            break;
        default:
            break;
    }
}

RoadPlan ViewerRoad() {
    RoadPlan plan = FamilyRoad("viewer",
                               "one player's fighter alone in the character viewer: its menu, the character's and "
                               "the stage's text pages, the voice list and the free look, then the item that leaves "
                               "for the selection",
                               flow::kGameModeViewer);
    // Side 1 confirms its cell and its level; the viewer has no other side
    // and no stage list (its stage is the character's home).
    plan.selection = {
        {80, 1, 0, kButtonA, 0},
        {100, 1, 0, kButtonA, 0},
    };
    plan.watch = WatchViewer;
    plan.stop = StopsWhenModeStartsAfterNote(flow::kFlowModeSelection, "viewer: the menu's item 5");
    plan.stopLine = "the selection starts again after the viewer";
    plan.stopGoal = "the selection after the viewer";
    plan.frameBound = 6'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    plan.expect.sceneStates = {flow::kSceneStateCharacterViewer};
    plan.expect.bouts = 1;
    plan.expect.notes = {"viewer: the menu opens",           "viewer: the character's text is open",
                         "viewer: the stage's text is open", "viewer: the voice list is open",
                         "viewer: the free look turned",     "viewer: the menu's item 5"};
    return plan;
}

}  // namespace

// ---- the computer against the computer --------------------------------------------------

// Watch: side 1 chooses its fighter and the stage; the other side is the
// stand-in the game gives a side whose character nobody chose. In the match
// nobody presses: the player watches the bout to its outcome (a drawn match
// stays drawn in watch), which starts the next bout by the continuation
// rule, here the selection again.
void WatchWatch(RoadWatch& w) {
    const RoadFrame& now = w.now;
    if (now.mode != flow::kFlowModeMatch) return;
    w.pads[0] = w.pads[1] = Gamepad{};
    if (now.outcome != 0 && w.memory[kSeen1] == 0 && now.bouts > 0) {
        w.memory[kSeen1] = 1;
        w.Note(fmt::format("watch: the bout's outcome {}, the next bout by the continuation rule (kind {})",
                           now.outcome, static_cast<int32_t>(flow::GetGameState()->word2E0)));
    }
}

RoadPlan WatchRoad() {
    RoadPlan plan = FamilyRoad("watch",
                               "a bout watched: side 1 chooses its fighter and the stage, the stand-in takes the "
                               "other side, nobody presses in the match; its outcome leads to the selection again",
                               flow::kGameModeWatch);
    // The stage list's first stage, stage 0: its walls stand close round the
    // centre, so the computer drives side 1 against one.
    plan.selection = {
        {80, 1, 0, kButtonA, 0},
        {100, 1, 0, kButtonA, 0},
        {260, 1, 0, kButtonA, 0},
    };
    plan.watch = WatchWatch;
    plan.stop = StopsWhenModeStartsAfterBouts(flow::kFlowModeSelection, 1);
    plan.stopLine = "the selection starts again after the watched bout";
    plan.stopGoal = "the selection after the watched bout";
    plan.frameBound = 8'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFighterEntrance,
                               flow::kSceneStateRoundStart,  flow::kSceneStateFight,
                               flow::kSceneStateRoundResult, flow::kSceneStateRoundDecision,
                               flow::kSceneStateTransition};
    plan.expect.bouts = 1;
    plan.expect.notes = {"watch: the bout's outcome 16"};
    return plan;
}

// Sparring: side 1 chooses its fighter; the stand-in takes the other side,
// the computer's. The stage list is the chooser side's, the side the single
// player does not hold: the computer's, whose record reads pad 2 (its pad
// number), so pad 2 pages the list and confirms a stage. The bout has no
// decision of its own (a round on the clock is followed by the next), so
// side 1 leaves it through the pause menu (screen set 0's): once back to the
// fight, then, later in the round, for the title.
enum SparringPhase : int32_t {
    kSparringFighting = 0,  // the round's first frames
    kSparringContinueMenu,  // the pause menu: back to the fight
    kSparringRounds,        // the fight on
    kSparringExitMenu,      // the pause menu again: the way out
    kSparringLeaving,
};

void WatchSparring(RoadWatch& w) {
    const RoadResult& road = w.road;
    const RoadFrame& now = w.now;
    if (w.memory[kSeen1] == 0 && !road.selectionStates.empty() && road.selectionStates.back().value == 5) {
        if (const uint32_t t = zuk::FindSelectionScreen()) {
            w.memory[kSeen1] = 1;
            const GuestPtr<fe::SelectionScreenTask> task(t);
            const int32_t chooser = task->stageChooserSide;
            GuestPtr<FighterRecord> f = game::fight::GetFighterRecord(chooser & 1);
            w.Note(
                fmt::format("sparring: the stage list is side {}'s, control kind {} (the computer's), its words "
                            "from pad {}",
                            chooser + 1, static_cast<int32_t>(f->controlKind), static_cast<int32_t>(f->padNumber) + 1));
        }
    }
    // The unlock scene after sparring announces the unlock starting sparring
    // left pending; once it has shown a while side 1 closes it with start.
    if (now.mode == flow::kFlowModeFrontEnd && now.inMode >= 90 && w.memory[kSeen7] == 0 &&
        guest::Load32(game::progress::kAnnouncementRunningAddress) != 0u) {
        if (Press(w, kStart)) {
            w.memory[kSeen7] = 1;
            w.Note(fmt::format("sparring: the unlock scene's announcement of slot {} is closed with start",
                               int32_t{game::progress::Progress()->shownMessageSlot}));
        }
        return;
    }
    if (w.memory[kPhase] == kSparringLeaving && now.mode != flow::kFlowModeMatch) {
        // Left for the title: the hub's rating check, back to the hub, the
        // unlock gallery over the hub, the storage notice, back to the hub
        // again, then the boot pictures.
        static constexpr fixture::ExtrasEntry kVisits[] = {fixture::kExtrasRatingCheck, fixture::kExtrasGallery,
                                                           fixture::kExtrasStorageNotice, fixture::kExtrasBootPictures};
        WalkTheExtras(w, kVisits, std::size(kVisits));
        return;
    }
    if (now.mode != flow::kFlowModeMatch) return;
    const flow::GameState& game = *flow::GetGameState();
    if (now.rounds > static_cast<uint32_t>(w.memory[kSeen2])) {
        w.memory[kSeen2] = static_cast<int32_t>(now.rounds);
        GuestPtr<FighterRecord> player(game.controllingPlayer);
        w.Note(fmt::format(
            "sparring: round {} over (round result {}): the level {}, the player's wins {}, draws {}, "
            "losses {}, the clock's setting {}",
            now.rounds, static_cast<int32_t>(game.lastRoundResult), static_cast<int32_t>(game.mode13Level),
            player ? static_cast<int32_t>(player->listA.pushCount) : -1,
            player ? static_cast<int32_t>(player->listA.short02) : -1,
            player ? static_cast<int32_t>(player->listA.short04) : -1, static_cast<int32_t>(game.timerSetting)));
    }
    const GuestAddress page = TopPage();
    const bool menuUp = (page == fe::kPage0Screen || page == fe::kPage0ScreenB) &&
                        GuestPtr<fe::ScreenDescriptor>(page)->state == fe::kScreenActive;
    const int32_t open = fe::Screens()->openCount;
    if (open != w.memory[kOpenScreens]) {
        if (open > w.memory[kOpenScreens] && (page == fe::kPage0Screen || page == fe::kPage0ScreenB))
            w.Note(fmt::format("sparring: the pause menu opens (screen set {}, {} rows), cursor on row {}",
                               static_cast<int32_t>(fe::Screens()->screenSetId), fixture::kPauseMenuRows, CursorRow()));
        else if (open == 0) w.Note("sparring: the pause menu closes");
        w.memory[kOpenScreens] = open;
    }
    switch (w.memory[kPhase]) {
        case kSparringFighting:
            if (now.sceneState == flow::kSceneStateFight && now.stateFrames >= 240 && Press(w, kStart))
                Enter(w, kSparringContinueMenu);
            break;
        case kSparringContinueMenu:
            if (!menuUp) {
                Still(w);
                break;
            }
            if (ChooseRow(w, fixture::kPauseContinueRow)) {
                w.Note("sparring: the pause menu's row 0 (CONTINUE) is chosen");
                Enter(w, kSparringRounds);
            }
            break;
        case kSparringRounds:
            if (open != 0) {
                Still(w);
                break;
            }
            if (now.sceneState == flow::kSceneStateFight && now.stateFrames >= 1200 && Press(w, kStart))
                Enter(w, kSparringExitMenu);
            break;
        case kSparringExitMenu:
            if (!menuUp) {
                Still(w);
                break;
            }
            if (ChooseRow(w, fixture::kPauseExitRow)) {
                w.Note("sparring: the pause menu's row 1 (EXIT) is chosen: leaving sparring");
                Enter(w, kSparringLeaving);
            }
            break;
        default:
            break;
    }
}

// The family settings of the sparring road's console: a rating system and a
// limit below the game's rating in the fixture's region (6).
constexpr uint32_t kSparringRatingSystem = 6;
constexpr uint32_t kSparringRatingLimit = 4;

RoadPlan SparringRoad() {
    RoadPlan plan =
        FamilyRoad("sparring",
                   "side 1 against the computer's stand-in in sparring: the stage list chosen on the "
                   "computer's side's pad, the fight, the pause menu, the exit to the title, then the hub's "
                   "rating check (under family settings that ask for the access), unlock gallery, storage notice and "
                   "boot pictures",
                   flow::kGameModeSparring);
    // Side 1 confirms its cell and its level; pad 2 (the computer's side's
    // pad) pages the stage list and confirms.
    plan.selection = {
        {80, 1, 0, kButtonA, 0},
        {100, 1, 0, kButtonA, 0},
        {190, 1, 1, kDpadDown, 0},
        {260, 1, 1, kButtonA, 0},
    };
    // The console's family settings limit the games played to a rating below
    // this one's and allow it all the same, so the hub's rating check asks
    // for the access and waits for the answer.
    plan.consoleSettings = [] {
        xapi::SetContentRestrictions(true, kSparringRatingSystem, kSparringRatingLimit, /*allowed=*/true);
    };
    plan.watch = WatchSparring;
    plan.stop = StopsWhenTheExtrasModeStartsAgain(fixture::kBootPicturesMode);
    plan.stopLine = "the hub's boot pictures are shown and their mode starts again";
    plan.stopGoal = "the hub's boot pictures' mode again";
    plan.frameBound = 12'000;
    plan.expect.modes = {flow::kFlowModeTitle,           flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch,           flow::kFlowModeFrontEnd,      fixture::kRatingCheckMode,
                         fixture::kAfterRatingCheckMode, fixture::kStorageNoticeMode,  fixture::kAfterStorageNoticeMode,
                         fixture::kBootPicturesMode};
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFighterEntrance,
                               flow::kSceneStateRoundStart, flow::kSceneStateFight};
    plan.expect.bouts = 1;
    plan.expect.notes = {"sparring: the stage list is side 2's", "sparring: the pause menu opens",
                         "sparring: the pause menu's row 0 (CONTINUE)", "sparring: the pause menu closes",
                         "sparring: the pause menu's row 1 (EXIT)"};
    return plan;
}

// ---- the showcase -------------------------------------------------------------------------

// The showcase: side 1 chooses a character the showcase offers and its look;
// the match opens on the showcase's own scene state (22), whose handler (the
// fighter skeleton's character scene handler, which would start the
// character's scene and hand the fighters back to the selection) is not
// built yet, so the state stays where it began. The road notes what the
// state holds a while after it began and ends there.
constexpr int32_t kShowcaseLookFrames = 120;

void WatchShowcase(RoadWatch& w) {
    const RoadFrame& now = w.now;
    if (now.mode != flow::kFlowModeMatch || now.sceneState != flow::kSceneStateShowcase) return;
    if (w.memory[kPhase] == 0) {
        Enter(w, 1);
        return;
    }
    if (w.memory[kSeen1] != 0 || InPhase(w) < kShowcaseLookFrames) return;
    w.memory[kSeen1] = 1;
    const flow::GameState& game = *flow::GetGameState();
    const GuestAddress player = game.controllingPlayer;
    const int32_t character = player ? int32_t{GuestPtr<FighterRecord>(player)->characterId} : -1;
    w.Note(
        fmt::format("showcase: scene state 22 holds for {} frames (its handler not built yet), character {} "
                    "on stage {}, the scene's length {}",
                    InPhase(w), character, static_cast<int32_t>(flow::CurrentStage()->stageId),
                    static_cast<int32_t>(game.sceneLength)));
}

RoadPlan ShowcaseRoad() {
    RoadPlan plan = FamilyRoad("showcase",
                               "one player's character in the showcase: the selection of the characters it offers, "
                               "then its own scene state, whose handler is not built yet",
                               flow::kGameModeShowcase);
    // Side 1 confirms its cell and its look; the showcase has no other side
    // and no stage list.
    plan.selection = {
        {80, 1, 0, kButtonA, 0},
        {100, 1, 0, kButtonA, 0},
    };
    plan.watch = WatchShowcase;
    plan.stop = [](const RoadResult& road, const RoadFrame&) { return Noted(road, "showcase: scene state 22"); };
    plan.stopLine = "the showcase's scene state holds";
    plan.stopGoal = "the showcase's scene state";
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    plan.expect.sceneStates = {flow::kSceneStateShowcase};
    plan.expect.bouts = 1;
    plan.expect.notes = {"showcase: scene state 22 holds"};
    return plan;
}

void AddRoads_practice_and_viewer(RoadList& roads) {
    roads.Add(PracticeRoad());
    roads.Add(PracticePadsRoad());
    roads.Add(ViewerRoad());
    roads.Add(WatchRoad());
    roads.Add(SparringRoad());
    roads.Add(ShowcaseRoad());
}

}  // namespace matchrun

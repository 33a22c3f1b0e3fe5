// The map's grid: as the map road, the hub's map entry starts the front
// end's menu flow, whose category menu leads to the entry menu, and side 1
// wins the first entry's fight (the computer's life drains away), which opens
// the link to the grid's entry. Back on the entry menu a step right makes the
// grid's entry the current one and A chooses it: its grid page opens on the
// start cell, whose B asks whether to leave the grid (A on the box's "no"
// keeps it); a step right puts the cursor on the first fight's cell and A
// starts it from the grid; its countdown cue (a match item of the cell)
// gives its cue on the way. Side 1 wins it too, the grid's result books the
// cell (the visit, the category's marks, the points and the currency; the
// category complete, every category is, and the unlock scene announces the
// slot that unlocks, closed by start), and the flow returns through its
// return state to the entry menu, where the road ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "game/effects/fighters/companion_effects.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/flow/scenes/round_states.h"
#include "game/frontend/pages/layout_files.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/layout_records.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/flow_state_names.h"
#include "tools/fixture_game/grid_files.h"
#include "tools/fixture_game/map_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using namespace zuk::input;

// The watch's memory slots.
enum Slot : size_t {
    kLastState = 0,  // the flow's state and sub-state at the last look
    kPhase,          // where the plan's story is
    kPressFrame,     // the frame of side 1's last press
    kLastCursor,     // the grid's cursor at the last look (row * 16 + column + 1), 0 before the page
    kResultSeen,     // the bouts whose result has counted out
    kCueSeen,        // 1 once the grid fight's countdown has given its cue
    kFightIndex,     // which of the road's grid fights is next
    kSwitchSeen,     // 1 once the switch between categories ran
    kLessonNotice,   // the lessons' notice kind at the last look, plus 1 (0 before they run)
    kCountdown,      // the option countdown's seconds at the last look
    kDialogSeen,     // 1 once the grid page's dialog opened
    kBorrowSeen,     // 1 once the borrowing character's borrowed character was noted
    kSpritesSeen,    // 1 once a glow's tracked sprite lived, 2 once none is left
};
enum Phase : int32_t {
    kPhaseToEntryMenu = 0,   // A on each running menu and guide page until the entry menu runs
    kPhaseFirstFight,        // A on the first entry and in its book until its fight starts
    kPhaseAfterFirstFight,   // the first fight, then the way back to the entry menu
    kPhaseToGridEntry,       // right on the entry menu until the grid's entry is the current one
    kPhaseChooseEntry,       // A on the grid's entry (and in its book) until the grid page runs
    kPhaseChoiceBox,         // B on the grid page until its choice box (whether to leave the grid) asks
    kPhaseChoiceNo,          // A on the box's "no" until the grid page runs again
    kPhaseToFightCell,       // right on the grid page until the cursor is on the first fight
    kPhaseStartFight,        // A there until the match starts
    kPhaseFight,             // the fight, then the way back to the entry menu
    kPhaseToSecondCategory,  // right on the grid's entry, then A on its intro's pages, until category 1's entry menu
    kPhaseSecondFight,       // A on category 1's entry and in its book until its fight starts
    kPhaseAfterSecondFight,  // its fight, then the way back to category 1's entry menu
    kPhaseSwitchBack,        // right there until the switch back to category 0's entry menu has run
    kPhaseGridDialog,        // start on the grid page, then A on its dialog's row, until the page runs again
    kPhaseDone,
};
// Side 1 waits this long between its presses on the menus (their fades and
// confirm timers are shorter).
constexpr uint32_t kPressGap = 30;
// The unlock scene's announcement takes a press from its frame 240.
constexpr uint32_t kAnnouncementFrames = 240;

// Side 1 presses `buttons` for one frame, at least kPressGap frames after its
// last press; answers whether it pressed.
bool Press(RoadWatch& w, uint16_t buttons) {
    if (w.memory[kPressFrame] != 0 && w.now.frame < static_cast<uint32_t>(w.memory[kPressFrame]) + kPressGap)
        return false;
    w.pads[0].buttons = buttons;
    w.memory[kPressFrame] = static_cast<int32_t>(w.now.frame);
    return true;
}

// The grid's page record (book 0's).
const fe::MapPageRecord& GridPage() { return *guest::GuestPtr<fe::MapPageRecord>(fe::kMapPageRecordsAddress); }

void NoteFlow(RoadWatch& w, const fe::FrontEndState& s) {
    const uint32_t state = s.menuState, sub = s.subState;
    const int32_t key = static_cast<int32_t>(((state & 0xFFF) << 12) | (sub & 0xFFF));
    if (w.memory[kLastState] != key) {
        w.memory[kLastState] = key;
        w.Note(fmt::format("menu flow: {}, sub-state {:#x}, category {}, entry {}", FlowStateName(state), sub,
                           static_cast<int32_t>(s.category), static_cast<int32_t>(s.entry)));
    }
    if (state != fe::kFlowGridPage) return;
    const int32_t cursor = static_cast<int32_t>(s.gridRow) * 16 + static_cast<int32_t>(s.gridColumn);
    if (w.memory[kLastCursor] != cursor + 1) {
        w.memory[kLastCursor] = cursor + 1;
        w.Note(fmt::format("grid: cursor at row {}, column {} of group {}", static_cast<int32_t>(s.gridRow),
                           static_cast<int32_t>(s.gridColumn), static_cast<int32_t>(GridPage().group)));
    }
}

// The grid cell a road fights, the name its notes give it and the press that
// steps the grid page's cursor towards it from the start cell.
struct GridFight {
    int32_t row, column;
    const char* name;
    uint16_t step;
};
// Row 1 (a step right, the next row): the first fight, which side 1 wins.
constexpr GridFight kFirstFight = {1, 0, "the first fight", kDpadRight};
// Row 0's next columns (each a step up): the fight of two opponents with the
// price choice, won, then the fight side 1 loses.
constexpr GridFight kPriceFight = {fixture::kGridPriceFightRow, fixture::kGridPriceFightColumn,
                                   "the price choice's fight", kDpadUp};
constexpr GridFight kLostFight = {fixture::kGridLostFightRow, fixture::kGridLostFightColumn, "the lost fight", kDpadUp};
// Row 1's column 1 (a step right from the price choice's fight, whose won
// visit opens it): the fight against the borrowing character.
constexpr GridFight kBorrowFight = {fixture::kGridBorrowFightRow, fixture::kGridBorrowFightColumn,
                                    "the borrowing character's fight", kDpadRight};
constexpr GridFight kMapGridFights[] = {kFirstFight};
constexpr GridFight kMapGridLostFights[] = {kPriceFight, kLostFight};
constexpr GridFight kMapGridBorrowedFights[] = {kPriceFight, kBorrowFight};

// After its fights a road may go on to the second category (the grid's
// entry's right link) and switch back from there.
enum class Then { kStop, kSwitchCategories, kGridDialog };

template <size_t N>
void WatchTheGrid(RoadWatch& w, const GridFight (&fights)[N], Then then = Then::kStop) {
    const GridFight& fight = fights[std::min<size_t>(static_cast<size_t>(w.memory[kFightIndex]), N - 1)];
    int32_t& phase = w.memory[kPhase];
    if (phase == kPhaseFirstFight && w.now.mode == flow::kFlowModeMatch) {
        w.Note("grid: the first entry's fight starts");
        phase = kPhaseAfterFirstFight;
    }
    if (phase == kPhaseSecondFight && w.now.mode == flow::kFlowModeMatch) {
        w.Note(fmt::format("grid: category {}'s fight starts", fixture::kSwitchCategory));
        phase = kPhaseAfterSecondFight;
    }
    if (phase == kPhaseStartFight && w.now.mode == flow::kFlowModeMatch) {
        const fe::FrontEndState& s = *fe::FrontEndStateBlock();
        w.Note(fmt::format("grid: the fight starts from the grid (source {}, cell row {}, column {})",
                           static_cast<uint32_t>(s.gridSource), static_cast<int32_t>(s.gridRow),
                           static_cast<int32_t>(s.gridColumn)));
        phase = kPhaseFight;
    }
    if (w.now.mode == flow::kFlowModeMatch && w.memory[kBorrowSeen] == 0) {
        // The borrowing character (on the computer's side) takes the
        // character its line-up's placeholder was resolved to.
        const guest::GuestPtr<game::fight::FighterRecord> other(flow::GetGameState()->opponentFighter.get());
        if (other && other->characterId == fixture::kGridBorrowingCharacter &&
            w.now.sceneState == flow::kSceneStateFight) {
            w.memory[kBorrowSeen] = 1;
            w.Note(fmt::format("grid: the borrowing character {} fights as character {}",
                               static_cast<int32_t>(other->characterId), static_cast<int32_t>(other->characterNumber)));
        }
    }
    // The glows of that fight's cell take tracked sprites, which end with them.
    const uint32_t sprites = game::Load32(game::effects::kLiveTrackedSpritesAddress);
    if (w.memory[kSpritesSeen] == 0 && sprites > 0) {
        w.memory[kSpritesSeen] = 1;
        w.Note(fmt::format("grid: a glow's tracked sprite follows it ({} live)", sprites));
    } else if (w.memory[kSpritesSeen] == 1 && sprites == 0) {
        w.memory[kSpritesSeen] = 2;
        w.Note("grid: the tracked sprites have ended with their glows");
    }
    if (w.now.mode == flow::kFlowModeMatch) {
        // The lessons (a fight whose cell holds their item) show their notice.
        const flow::NoticeState& notice = *flow::GetNoticeState();
        if (notice.frames > 0 && w.memory[kLessonNotice] != notice.kind + 1) {
            w.memory[kLessonNotice] = notice.kind + 1;
            w.Note(fmt::format("lessons: notice kind {} of lesson {}", static_cast<int32_t>(notice.kind),
                               static_cast<int32_t>(notice.lesson)));
        }
        // The option countdown (a fight whose cell holds its item) counts its
        // seconds down from 6.
        const int32_t seconds = game::fight::FighterShared()->secondsLeft;
        if (seconds != w.memory[kCountdown]) {
            w.memory[kCountdown] = seconds;
            if (seconds > 0) w.Note(fmt::format("countdown: {} seconds left", seconds));
        }
        // Side 1's start takes the lesson's notice away (its prompt asks for it).
        if (notice.kind == 0 && notice.frames > 60 && Press(w, kStart)) return;
        // The fight: side 1 presses on; the decision waits for the grid's
        // result to count out (the front end's panel mode 4), then side 1's
        // start goes on.
        PressOnInTheFight(w.now, w.pads);
        // The grid fight's cell gives the countdown cue: its phase 2 is the cue
        // the idle fighters react to.
        if (phase == kPhaseFight && w.memory[kCueSeen] == 0 && game::fight::FighterShared()->cameraHoldShort == 2) {
            w.memory[kCueSeen] = 1;
            w.Note("grid: the grid fight's countdown gives its cue");
        }
        const bool counted = fe::FrontEndStateBlock()->panelMode == 4u;
        if (w.now.sceneState == flow::kSceneStateRoundDecision && w.now.stateFrames > 0 && counted) {
            const int32_t bouts = static_cast<int32_t>(w.road.bouts.size());
            if (w.memory[kResultSeen] != bouts) {
                w.memory[kResultSeen] = bouts;
                const fe::FrontEndState& s = *fe::FrontEndStateBlock();
                w.Note(fmt::format("grid: {} result has counted out (result {}, grid source {}, cell mark {:#x})",
                                   phase == kPhaseFight              ? "the grid fight's"
                                   : phase == kPhaseAfterSecondFight ? "the second category's fight's"
                                                                     : "the first fight's",
                                   static_cast<uint32_t>(s.result), static_cast<uint32_t>(s.gridSource),
                                   static_cast<uint32_t>(GridPage().movePermission[1][0])));
            }
            Press(w, kStart);
        }
        return;
    }
    if (w.now.mode == flow::kFlowModeFrontEnd) {
        // The unlock scene after the grid's fight (the win that clears every
        // category unlocks slot 5): side 1's start closes its announcement.
        if (w.now.inMode >= kAnnouncementFrames) Press(w, kStart);
        return;
    }
    if (w.now.mode != flow::kFlowModeSettings) return;
    const fe::FrontEndState& s = *fe::FrontEndStateBlock();
    NoteFlow(w, s);
    const uint32_t state = s.menuState, sub = s.subState;
    const bool running = sub == fe::kSubRunning;
    switch (phase) {
        case kPhaseToEntryMenu:
            if (state == fe::kFlowEntryMenu && running) {
                phase = kPhaseFirstFight;
            } else if (running || (state == fe::kFlowLoading && sub == fe::kSubRun)) {
                Press(w, kButtonA);
            }
            break;
        case kPhaseFirstFight:
            if (state == fe::kFlowEntryMenu && (running || sub == fe::kSubAfterChoice)) Press(w, kButtonA);
            break;
        case kPhaseAfterFirstFight:
            if (state == fe::kFlowEntryMenu && running) {
                w.Note(fmt::format("grid: the entry menu runs again after the first fight (result {})",
                                   static_cast<uint32_t>(s.result)));
                phase = kPhaseToGridEntry;
            }
            break;
        case kPhaseToGridEntry:
            if (state != fe::kFlowEntryMenu || !running) break;
            if (s.category == fixture::kGridCategory && s.entry == fixture::kGridEntry) {
                w.Note(fmt::format("grid: the grid's entry ({}, {}) is the entry menu's", fixture::kGridCategory,
                                   fixture::kGridEntry));
                phase = kPhaseChooseEntry;
            } else {
                Press(w, kDpadRight);
            }
            break;
        case kPhaseChooseEntry:
            if (state == fe::kFlowGridPage && running) {
                w.Note("grid: the grid page runs");
                phase = kPhaseChoiceBox;
            } else if (state == fe::kFlowEntryMenu && (running || sub == fe::kSubAfterChoice)) {
                Press(w, kButtonA);
            }
            break;
        case kPhaseChoiceBox:
            if (state == fe::kFlowGridPage && sub == fe::kSubChoiceBox) {
                w.Note("grid: the choice box asks whether to leave the grid");
                phase = kPhaseChoiceNo;
            } else if (state == fe::kFlowGridPage && running) {
                Press(w, kButtonB);
            }
            break;
        case kPhaseChoiceNo:
            if (state == fe::kFlowGridPage && running) {
                w.Note("grid: the choice box's no keeps the grid page");
                phase = kPhaseToFightCell;
            } else if (state == fe::kFlowGridPage && sub == fe::kSubChoiceBox) {
                Press(w, kButtonA);
            }
            break;
        case kPhaseToFightCell:
            if (state != fe::kFlowGridPage || !running) break;
            if (s.gridRow == fight.row && s.gridColumn == fight.column) {
                w.Note(fmt::format("grid: the cursor is on {}", fight.name));
                phase = kPhaseStartFight;
            } else {
                Press(w, fight.step);
            }
            break;
        case kPhaseStartFight:
            if (state == fe::kFlowGridPage && running) Press(w, kButtonA);
            break;
        case kPhaseFight:
            if ((state == fe::kFlowEntryMenu || state == fe::kFlowGridPage) && running) {
                const guest::GuestPtr<fe::FrontEndSettingsBlock> profile(s.settings);
                w.Note(fmt::format("grid: back on the {} after {} (result {}, points {}, funds {})",
                                   state == fe::kFlowEntryMenu ? "entry menu" : "grid page",
                                   N == 1 ? "the fight" : fight.name, static_cast<uint32_t>(s.result),
                                   profile ? static_cast<uint32_t>(profile->settingsWord) : 0u,
                                   profile ? static_cast<int32_t>(profile->funds) : 0));
                ++w.memory[kFightIndex];
                phase = static_cast<size_t>(w.memory[kFightIndex]) < N ? kPhaseToFightCell
                        : then == Then::kSwitchCategories              ? kPhaseToSecondCategory
                        : then == Then::kGridDialog                    ? kPhaseGridDialog
                                                                       : kPhaseDone;
            }
            break;
        case kPhaseToSecondCategory:
            if (state == fe::kFlowEntryMenu && running && s.category == fixture::kSwitchCategory) {
                w.Note(fmt::format("grid: category {}'s entry menu runs (entry {})", fixture::kSwitchCategory,
                                   static_cast<int32_t>(s.entry)));
                phase = kPhaseSecondFight;
            } else if (state == fe::kFlowEntryMenu && running) {
                Press(w, kDpadRight);
            } else if (state != fe::kFlowEntryMenu && (running || (state == fe::kFlowLoading && sub == fe::kSubRun))) {
                Press(w, kButtonA);
            }
            break;
        case kPhaseGridDialog:
            if (state != fe::kFlowGridPage) break;
            if (sub == fe::kSubDialog && w.memory[kDialogSeen] == 0) {
                w.memory[kDialogSeen] = 1;
                w.Note("grid: the grid page's dialog opens");
            } else if (sub == fe::kSubDialog) {
                Press(w, kButtonA);
            } else if (running && w.memory[kDialogSeen] != 0) {
                w.Note("grid: the grid page runs again after its dialog");
                phase = kPhaseDone;
            } else if (running) {
                Press(w, kStart);
            }
            break;
        case kPhaseSecondFight:
            if (state == fe::kFlowEntryMenu && (running || sub == fe::kSubAfterChoice)) Press(w, kButtonA);
            break;
        case kPhaseAfterSecondFight:
            if (state == fe::kFlowEntryMenu && running && s.category == fixture::kSwitchCategory) {
                w.Note(fmt::format("grid: category {}'s entry menu runs again after its fight (result {})",
                                   fixture::kSwitchCategory, static_cast<uint32_t>(s.result)));
                phase = kPhaseSwitchBack;
            }
            break;
        case kPhaseSwitchBack:
            if (state == fe::kFlowCategorySwitch && w.memory[kSwitchSeen] == 0) {
                w.memory[kSwitchSeen] = 1;
                w.Note(fmt::format("grid: the switch to category {}'s entry {} runs", static_cast<int32_t>(s.category),
                                   static_cast<int32_t>(s.entry)));
            } else if (state == fe::kFlowEntryMenu && running && s.category == fixture::kMapFightCategory &&
                       w.memory[kSwitchSeen] != 0) {
                w.Note(fmt::format("grid: back on category {}'s entry menu after the switch (entry {})",
                                   fixture::kMapFightCategory, static_cast<int32_t>(s.entry)));
                phase = kPhaseDone;
            } else if (state == fe::kFlowEntryMenu && running) {
                Press(w, kDpadRight);
            }
            break;
        default:
            break;
    }
}

RoadPlan MapGridRoad() {
    RoadPlan plan;
    plan.name = "map-grid";
    plan.about =
        "the map's grid: the map's menu flow leads to the entry menu; a won fight opens the link to the grid's "
        "entry, whose grid page starts a fight from its first fight's cell; its result books the cell and the flow "
        "returns to the entry menu";
    plan.gameMode = flow::kGameModeMap;
    plan.gameModeArgument = 1;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, HubPressesTo(flow::kGameModeMap)},
    };
    plan.match = MatchPads::kPeoplesSides;
    plan.watch = [](RoadWatch& w) { WatchTheGrid(w, kMapGridFights); };
    plan.stop = [](const RoadResult& road, const RoadFrame&) { return Noted(road, "grid: back on the entry menu"); };
    plan.stopLine = "the entry menu runs again after the grid's fight";
    plan.stopGoal = "the entry menu after the grid's fight";
    plan.frameBound = 6'000;
    plan.expect.modes = {flow::kFlowModeFrontEndEntry, flow::kFlowModeSystemHub, flow::kFlowModeSettings,
                         flow::kFlowModeMatch, flow::kFlowModeFrontEnd};
    plan.expect.sceneStates = {flow::kSceneStateFight, flow::kSceneStateRoundDecision};
    plan.expect.bouts = 2;
    plan.expect.notes = {"grid: the first entry's fight starts",
                         "grid: the grid's entry",
                         "grid: the grid page runs",
                         "grid: the choice box asks",
                         "grid: the choice box's no keeps the grid page",
                         "grid: the cursor is on the first fight",
                         "grid: the fight starts from the grid",
                         "grid: the grid fight's result has counted out",
                         "grid: back on the entry menu"};
    return plan;
}

// As the map-grid road to the grid page, whose lost fight side 1 loses:
// its own life drains, and the lessons run in the fight (their notice holds
// both sides, then the first lesson runs until side 1 falls). The beaten
// side's options of the round decision are the grid cell's; the grid's
// result counts the loss, and the flow returns to the grid page.
RoadPlan MapGridLostRoad() {
    RoadPlan plan = MapGridRoad();
    plan.name = "map-grid-lost";
    plan.about =
        "the map's grid lost: as the map-grid road to the grid page, whose lost fight side 1 loses with the "
        "lessons running in it; the grid's result counts the loss and the flow returns to the grid page";
    plan.watch = [](RoadWatch& w) { WatchTheGrid(w, kMapGridLostFights, Then::kGridDialog); };
    plan.stop = [](const RoadResult& road, const RoadFrame&) {
        return Noted(road, "grid: the grid page runs again after its dialog");
    };
    plan.stopLine = "the grid page runs again after the lost fight and its dialog";
    plan.stopGoal = "the grid page after its dialog";
    plan.expect.notes = {"grid: the first entry's fight starts",
                         "grid: the grid's entry",
                         "grid: the grid page runs",
                         "grid: the cursor is on the price choice's fight",
                         "grid: the fight starts from the grid",
                         "grid: back on the grid page after the price choice's fight",
                         "grid: the cursor is on the lost fight",
                         "grid: the fight starts from the grid",
                         "lessons: notice kind 0 of lesson 0",
                         "grid: the grid fight's result has counted out",
                         "grid: back on the grid page after the lost fight",
                         "grid: the grid page's dialog opens",
                         "grid: the grid page runs again after its dialog"};
    return plan;
}

// As the map-grid road to the entry menu after the grid's fight, whose booking
// opened the grid's entry's right link: a step right leads to the second
// category, new, so its intro and guide pages show first; its entry's right
// link (open with category 0's first entry, whose entry word it shares) leads
// back: the category switch scrolls the map's page over and the entry menu of
// category 0 runs again.
RoadPlan MapSwitchRoad() {
    RoadPlan plan = MapGridRoad();
    plan.name = "map-switch";
    plan.about =
        "the map's categories: as the map-grid road to the entry menu after the grid's fight; its new right link "
        "leads to the second category (its intro first), whose entry's link switches back to the first category's "
        "entry menu";
    plan.watch = [](RoadWatch& w) { WatchTheGrid(w, kMapGridFights, Then::kSwitchCategories); };
    plan.stop = [](const RoadResult& road, const RoadFrame&) {
        return Noted(road, "grid: back on category 0's entry menu after the switch");
    };
    plan.stopLine = "the first category's entry menu runs again after the switch";
    plan.stopGoal = "the first category's entry menu after the switch";
    plan.frameBound = 7'000;
    plan.expect.bouts = 3;
    plan.expect.notes.push_back("grid: category 1's entry menu runs");
    plan.expect.notes.push_back("grid: category 1's fight starts");
    plan.expect.notes.push_back("countdown: 3 seconds left");
    plan.expect.notes.push_back("grid: the second category's fight's result has counted out");
    plan.expect.notes.push_back("grid: category 1's entry menu runs again after its fight");
    plan.expect.notes.push_back("grid: the switch to category 0's entry 0 runs");
    plan.expect.notes.push_back("grid: back on category 0's entry menu after the switch");
    return plan;
}

// As the map-grid-lost road to the price choice's fight, won, whose visit
// also opens the next row's cell: a step right puts the cursor there, on a
// fight against the borrowing character. The line-up's pick resolves the
// placeholder to the character its member's parameter names and keeps it in
// the page's slot words, from which the borrowing fighter takes its borrowed
// character at the match's start; side 1 wins by life (not bookable: the
// visit counts) and the flow returns to the grid page.
RoadPlan MapGridBorrowedRoad() {
    RoadPlan plan = MapGridRoad();
    plan.name = "map-grid-borrowed";
    plan.about =
        "the map's grid's borrowing character: as the map-grid-lost road to the price choice's fight, won, whose "
        "visit opens the next row's cell; its fight is against the borrowing character, which takes the character "
        "its line-up names as its borrowed character; won, and the flow returns to the grid page";
    plan.watch = [](RoadWatch& w) { WatchTheGrid(w, kMapGridBorrowedFights); };
    plan.stop = [](const RoadResult& road, const RoadFrame&) {
        return Noted(road, "grid: back on the grid page after the borrowing character's fight");
    };
    plan.stopLine = "the grid page runs again after the borrowing character's fight";
    plan.stopGoal = "the grid page after the borrowing character's fight";
    plan.expect.notes = {"grid: the first entry's fight starts",
                         "grid: the grid's entry",
                         "grid: the grid page runs",
                         "grid: the cursor is on the price choice's fight",
                         "grid: back on the grid page after the price choice's fight",
                         "grid: the cursor is on the borrowing character's fight",
                         "grid: the fight starts from the grid",
                         "grid: the borrowing character 19 fights as character 3",
                         "grid: a glow's tracked sprite follows it",
                         "grid: the tracked sprites have ended with their glows",
                         "grid: back on the grid page after the borrowing character's fight"};
    return plan;
}

}  // namespace

void AddRoads_map_grid(RoadList& roads) {
    roads.Add(MapGridRoad());
    roads.Add(MapGridLostRoad());
    roads.Add(MapSwitchRoad());
    roads.Add(MapGridBorrowedRoad());
}

}  // namespace matchrun

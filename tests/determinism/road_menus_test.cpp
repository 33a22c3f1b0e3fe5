// The road's menus leg on the fixture game: from the mode-select hub to the
// request for the selection screen. The world boots the fixture game as the
// headless fight does; then the game's own mode switch is asked for the
// hub's mode, and pad 0, scripted through the controllers, confirms list 0's
// entry of the game modes (the hub descends into the fixture's game modes'
// list) and then that list's versus entry. The hub starts versus as a match
// from the hub: game mode 3, both fighters pad-played, and the selection
// screen's mode switched in. Two runs with different heap fills give the same
// state hash at the switch.
//
// What the start leg leaves for the hub (the hub's mode in the mode table,
// its list 0) is the fixture's where the image holds it; where it does not
// yet, the test writes it in the image's places before it asks for the hub,
// and says so in what it records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "game/flow/modes/mode_control.h"
#include "game/flow/scene_records.h"
#include "game/platform/files/par_data.h"
#include "game/records/image_constants.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/state_hash.h"
#include "runtime/input/input.h"
#include "support/child_run.h"
#include "tools/fixture_game/locked_entries.h"
#include "tools/fixture_game/menu_files.h"

namespace road_menus_testing {

using guest::GuestAddress;
using guest::GuestPtr;
namespace flow = game::flow;
namespace frontend = game::frontend;

// The hub's mode on the road (the front end the title's press asks for), and
// its routines (the hub's start, update and end entries).
constexpr int32_t kHubMode = flow::kFlowModeFrontEndEntry;
constexpr uint32_t kHubStart = 0x82161088, kHubUpdate = 0x821610E0, kHubEnd = 0x8215F308;
// The hub's list 0 has six entries.
constexpr int32_t kListZeroEntries = 6;
constexpr float kIdleLimit = 1000.0f;
// The two runs' heap fills, the bytes nobody wrote: the hash marks both.
const matchrun::MarkBytes kFills = {0xA5, 0x5A};
constexpr int kFrameLimit = 900;
constexpr int kFramesAfterSwitch = 30;
// The script: pad 0's A pressed for one frame this many frames after the hub
// shows list 0, and again after the descent into the game modes' list.
constexpr int kFirstPress = 12, kSecondPress = 20;
// The run that moves the cursor first: a press of the d-pad this many frames
// after list 0 shows (list 0 then holds a second entry, the test's), and the
// first A this many frames after that.
constexpr int kMovePress = 12, kAfterMove = 10;

struct LegRun {
    bool started = false;
    // The start leg's data the test wrote, where the image held none.
    bool placedHubMode = false, placedListZero = false, placedIdleLimit = false;
    uint32_t cursorSlot = 0;       // slot 4 of the lists' class table in the image
    int32_t cursorAfterMove = -9;  // list 0's cursor as the slot answers it, after the move
    int switchFrame = -1;          // the frame mode 10 started
    uint64_t modes = 0;            // a bit per mode id seen (ids below 64)
    bool titleAfterHub = false;
    uint32_t hubStates = 0;  // a bit per hub state seen
    int32_t depthAfterDescent = -1;
    int16_t bootPlayerCount = -1;
    int16_t listZeroFirstAction = -1;             // the action of list 0's first entry
    uint32_t subListTable = 0, imageSubList = 0;  // list 1's table after the descent; the image's game modes' list
    // At the switch to mode 10.
    int32_t previousMode = -1, requestedMode = 0;
    int16_t gameMode = 0, playerCount = -1;
    int32_t sceneState = -1;
    uint8_t controlKind[2] = {9, 9}, joined[2] = {9, 9};
    int8_t pad0 = -1;
    int32_t restartKind[2] = {0, 0};
    uint32_t memoryMode = 0;
    uint64_t hash = 0;
    // Frames after the switch: the mode stays 10 and the hub's online
    // listener is gone (the switch rebinds the hub's task, whose end routine
    // therefore never runs: the start of the match dropped it).
    int32_t modeAfter = -1;
    uint32_t listenerShown = 0, listenerAfter = 1;  // while list 0 shows; after the switch
};

// The hub's mode in the mode table before its end row, when the table lacks it.
bool PlaceHubMode() {
    GuestPtr<flow::ModeTableEntry> table(flow::kModeTableAddress);
    int32_t row = 0;
    for (; table[row].modeId != -1; ++row)
        if (table[row].modeId == kHubMode && table[row].start == kHubStart) return false;
    table[row + 1] = table[row];
    table[row].modeId = kHubMode;
    table[row].start = kHubStart;
    table[row].update = kHubUpdate;
    table[row].end = kHubEnd;
    return true;
}

// List 0 when the image holds none: six entries that each open the game
// modes' list.
bool PlaceListZero() {
    GuestPtr<frontend::MenuHubEntry> entries(game::image::kMenuHubTopTable);
    if (entries[0].text != 0u) return false;
    for (int32_t i = 0; i < kListZeroEntries; ++i) {
        entries[i].text = fixture::kGameModesLabel;
        entries[i].action = fixture::kGameModesList;
        entries[i].available = fixture::kEntryAlwaysOpen;
    }
    entries[kListZeroEntries].text = 0;
    return true;
}

// The hub's idle limit when the image holds none (0 would send the hub back
// to the title on its first idle frame): the hub then waits for its player.
bool PlaceIdleLimit() {
    if (guest::LoadFloat(game::image::kAt82006CF4) != 0.0f) return false;
    guest::StoreFloat(game::image::kAt82006CF4, kIdleLimit);
    return true;
}

// List 0's second entry, for the run that moves the cursor: a copy of the
// first, which opens the game modes' list.
void PlaceSecondEntry() {
    GuestPtr<frontend::MenuHubEntry> entries(game::image::kMenuHubTopTable);
    entries[1] = entries[0];
}

LegRun RunLeg(int fill, bool moveFirst) {
    LegRun r;
    matchrun::WorldOptions options;
    options.fillByte = fill;
    matchrun::MatchWorld world(options);
    r.started = world.ok();
    if (!r.started) return r;
    auto pads = std::make_shared<zuk::input::ScriptedSource>();
    zuk::input::ClearSources();
    zuk::input::AddSource(pads);
    pads->SetGamepad(0, {});
    pads->SetGamepad(1, {});

    r.placedHubMode = PlaceHubMode();
    r.placedListZero = PlaceListZero();
    r.placedIdleLimit = PlaceIdleLimit();
    if (moveFirst) PlaceSecondEntry();
    r.cursorSlot = guest::Load32(game::image::kMenuHubListClass + 4 * frontend::kMenuHubListCursorSlot);
    r.listZeroFirstAction = GuestPtr<frontend::MenuHubEntry>(game::image::kMenuHubTopTable)->action;
    r.imageSubList = guest::Load32(frontend::kMenuHubSubTablesAddress + 4 * uint32_t(fixture::kGameModesList));
    // The title ran before the hub (the hub sets up its list 0 when it
    // follows the title), and the default modes before it raised the
    // title-return flag; the player count and the attract flag are the
    // boot's. A press of A that the pad pass also makes a press of start
    // returns nobody to the title from the hub's mode, which clears the flag
    // every frame.
    flow::ModeControl& control = *flow::GetModeControl();
    control.currentMode = flow::kFlowModeTitle;
    flow::GetModeWorkBlock()->titleReturnFlag = 1;
    r.bootPlayerCount = flow::GetGameState()->playerCount;
    flow::RequestModeChange(kHubMode, 0);

    int shown = -1, descended = -1;
    for (int frame = 0; frame < kFrameLimit; ++frame) {
        if (r.switchFrame >= 0 && frame >= r.switchFrame + kFramesAfterSwitch) break;
        const int32_t mode = control.currentMode;
        if (mode >= 0 && mode < 64) r.modes |= uint64_t(1) << mode;
        if (mode == flow::kFlowModeTitle && (r.modes & (uint64_t(1) << kHubMode)) != 0) r.titleAfterHub = true;
        if (mode == kHubMode && control.modeTask) {
            const int32_t state = GuestPtr<frontend::MenuHubTask>(control.modeTask.Address())->state;
            if (state >= 0 && state < 32) r.hubStates |= 1u << state;
            if (state == 2 && shown < 0) {
                shown = frame;
                r.listenerShown = frontend::Hub()->listener;
            }
            if (shown >= 0 && descended < 0 && frontend::Hub()->depth == 1) {
                descended = frame;
                r.depthAfterDescent = frontend::Hub()->depth;
                r.subListTable = frontend::MenuHubListAt(1)->entryTable;
            }
        }
        if (mode == flow::kFlowModeSelection && r.switchFrame < 0) {
            r.switchFrame = frame;
            const flow::GameState& g = *flow::GetGameState();
            r.previousMode = control.previousMode;
            r.requestedMode = control.requestedMode;
            r.gameMode = g.gameMode;
            r.playerCount = g.playerCount;
            r.sceneState = g.sceneState;
            for (int i = 0; i < 2; ++i) {
                GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(i);
                r.controlKind[i] = f->controlKind;
                r.joined[i] = f->humanControlled;
                r.restartKind[i] = f->word4BDC;
            }
            r.pad0 = game::fight::GetFighterRecord(0)->padNumber;
            r.memoryMode = guest::Load32(flow::kMemoryModeAddress);
            r.hash = matchrun::StateHash(kFills);
        }
        zuk::input::Gamepad g;
        const int firstPress = moveFirst ? kMovePress + kAfterMove : kFirstPress;
        const bool press = (shown >= 0 && descended < 0 && frame == shown + firstPress) ||
                           (descended >= 0 && frame == descended + kSecondPress);
        if (press) g.buttons = zuk::input::kButtonA;
        if (moveFirst && shown >= 0 && frame == shown + kMovePress) g.buttons = zuk::input::kDpadDown;
        if (moveFirst && shown >= 0 && frame == shown + firstPress)
            r.cursorAfterMove = guest::CallGuest<int32_t>(r.cursorSlot, frontend::MenuHubListAt(0).Address());
        pads->SetGamepad(0, g);
        world.StepFrame();
    }
    r.modeAfter = control.currentMode;
    r.listenerAfter = frontend::Hub()->listener;
    zuk::input::ClearSources();
    return r;
}

LegRun RunInChild(int fill, bool moveFirst = false) {
    return guest::testing::RunInChildProcess<LegRun>([fill, moveFirst] { return RunLeg(fill, moveFirst); });
}

// The routine addresses the fixture's image and this test name are those the
// routines are registered under.
TEST(RoadMenus, TheAddressesTheImageNamesAreTheRoutinesRegistrations) {
    EXPECT_EQ(fixture::kEntryAlwaysOpen, GUEST_ADDRESS_OF(game::platform::IsBigEndianHost));
    EXPECT_EQ(game::platform::IsBigEndianHost(), 1u) << "an entry it stands for is always open";
    EXPECT_EQ(kHubStart, GUEST_ADDRESS_OF(frontend::MenuHubStartEntry));
    EXPECT_EQ(kHubUpdate, GUEST_ADDRESS_OF(frontend::MenuHubUpdateEntry));
    EXPECT_EQ(kHubEnd, GUEST_ADDRESS_OF(frontend::MenuHubEndEntry));
}

// The lists' class of the image answers a list's cursor: a player who moves
// the hub's cursor to list 0's second entry (the test's, a copy of the
// first) and confirms there goes on through the game modes' list to the
// versus entry and the selection screen.
TEST(RoadMenus, TheHubsCursorMovesAndTheEntryUnderItStarts) {
    const LegRun r = RunInChild(kFills[0], true);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.cursorSlot, GUEST_ADDRESS_OF(frontend::GetMenuHubListCursor));
    EXPECT_EQ(r.cursorAfterMove, 1);
    EXPECT_EQ(r.depthAfterDescent, 1);
    EXPECT_EQ(r.subListTable, r.imageSubList);
    ASSERT_GE(r.switchFrame, 0) << "no switch to the selection screen within " << kFrameLimit << " frames";
    EXPECT_EQ(r.gameMode, flow::kGameModeVersus);
    EXPECT_EQ(r.previousMode, kHubMode);
    EXPECT_FALSE(r.titleAfterHub);
}

TEST(RoadMenus, TheHubsVersusEntryStartsVersusAndSwitchesToTheSelectionScreen) {
    const LegRun a = RunInChild(kFills[0]);
    ASSERT_TRUE(a.started);
    if (a.placedHubMode || a.placedListZero || a.placedIdleLimit)
        std::printf("road menus: the image lacks the start leg's%s%s%s; the test wrote them\n",
                    a.placedHubMode ? " hub mode" : "", a.placedListZero ? " list 0" : "",
                    a.placedIdleLimit ? " idle limit" : "");
    // The hub starts the entry its list class's cursor slot answers: each
    // list's first, where the cursor starts.
    ASSERT_EQ(a.listZeroFirstAction, fixture::kGameModesList) << "list 0's first entry does not open the game modes";
    ASSERT_GE(a.switchFrame, 0) << "no switch to the selection screen within " << kFrameLimit << " frames";
    // The hub ran from its resident file's wait (state 0) through its menu
    // input (2) to the start of the entry (5); it descended into the game
    // modes' list of the fixture image.
    EXPECT_EQ(a.hubStates & 0x25u, 0x25u) << std::hex << a.hubStates;
    EXPECT_EQ(a.depthAfterDescent, 1);
    EXPECT_EQ(a.subListTable, a.imageSubList);
    EXPECT_NE(a.subListTable, 0u);
    // The hub's mode, then the selection's, switched in at once (the hub's
    // memory mode is 2): nothing asked for after it.
    EXPECT_NE(a.modes & (uint64_t(1) << kHubMode), 0u);
    EXPECT_FALSE(a.titleAfterHub) << "a press on the hub went back to the title";
    EXPECT_EQ(a.previousMode, kHubMode);
    EXPECT_EQ(a.requestedMode, flow::kFlowModeNone);
    EXPECT_EQ(a.memoryMode, 2u);
    // Versus: both fighters pad-played, side 1 on pad 0 and joined, side 2
    // not joined yet; both choose again; the scene state machine at rest.
    EXPECT_EQ(a.gameMode, flow::kGameModeVersus);
    EXPECT_EQ(a.bootPlayerCount, 0);
    // The player count: 2, as the hand-over of side 1 to its pad finds a
    // count of 0 and takes the joining player's way, which counts two.
    EXPECT_EQ(a.playerCount, 2);
    EXPECT_EQ(a.controlKind[0], 0);
    EXPECT_EQ(a.controlKind[1], 0);
    EXPECT_EQ(a.joined[0], 1);
    EXPECT_EQ(a.joined[1], 0);
    EXPECT_EQ(a.pad0, 0);
    EXPECT_EQ(a.restartKind[0], 2);
    EXPECT_EQ(a.restartKind[1], 2);
    EXPECT_EQ(a.sceneState, flow::kSceneStateIdle);
    EXPECT_EQ(a.modeAfter, flow::kFlowModeSelection);
    EXPECT_NE(a.listenerShown, 0u);
    EXPECT_EQ(a.listenerAfter, 0u);
    // Another heap fill, the same run.
    const LegRun b = RunInChild(kFills[1]);
    EXPECT_EQ(b.switchFrame, a.switchFrame);
    EXPECT_EQ(b.hash, a.hash);
    EXPECT_NE(a.hash, 0u);
}

}  // namespace road_menus_testing

namespace road_menus_testing {

// What the hub started from an entry of the game modes' list.
struct EntryRun {
    bool started = false;
    int descended = -1, confirmed = -1;  // the frames of the descent and of the entry's confirm
    int16_t gameMode = 0;
    int32_t modeAfter = -1, requestedAfter = 0;
    bool selectionStarted = false;
    uint64_t modes = 0;  // a bit per mode id seen after the confirm (ids below 64)
    uint8_t controlKind[2] = {9, 9}, joined[2] = {9, 9};
    int8_t pad0 = -1;
    // The game modes' list as the hub laid it out, and the locked entries'
    // answers (a bit for each that answered other than 0).
    int16_t listLastIndex = -1;
    uint32_t lockedOpen = 0;
    int16_t cursorAtConfirm = -1;
};

// The hub from its list 0: A opens the game modes' list, the d-pad's down
// (or up, with `upward`) moves the cursor `entry` times (a move a few frames
// apart, so that each is a frame of its own), A starts the entry under it;
// then a few frames more.
EntryRun RunEntry(int entry, bool upward = false) {
    EntryRun r;
    matchrun::WorldOptions options;
    matchrun::MatchWorld world(options);
    r.started = world.ok();
    if (!r.started) return r;
    auto pads = std::make_shared<zuk::input::ScriptedSource>();
    zuk::input::ClearSources();
    zuk::input::AddSource(pads);
    pads->SetGamepad(0, {});
    pads->SetGamepad(1, {});
    flow::ModeControl& control = *flow::GetModeControl();
    control.currentMode = flow::kFlowModeTitle;
    flow::GetModeWorkBlock()->titleReturnFlag = 1;
    flow::RequestModeChange(kHubMode, 0);
    constexpr int kMoveEvery = 10;
    int shown = -1;
    for (int frame = 0; frame < kFrameLimit; ++frame) {
        if (r.confirmed >= 0 && frame >= r.confirmed + kFramesAfterSwitch) break;
        const int32_t mode = control.currentMode;
        if (mode == kHubMode && control.modeTask && shown < 0 &&
            GuestPtr<frontend::MenuHubTask>(control.modeTask.Address())->state == 2)
            shown = frame;
        if (shown >= 0 && r.descended < 0 && frontend::Hub()->depth == 1) {
            r.descended = frame;
            r.listLastIndex = frontend::MenuHubListAt(1)->lastIndex;
        }
        if (mode == flow::kFlowModeSelection) r.selectionStarted = true;
        if (r.confirmed >= 0 && mode >= 0 && mode < 64) r.modes |= uint64_t(1) << mode;
        // An entry that leaves the hub for a mode of its own (the map's set-up)
        // ends the run once that mode runs: what follows is that mode's road,
        // and this world's fighters (a fight's, still loaded under the hub)
        // do not outlive the memory layout the map's modes make.
        if (r.confirmed >= 0 && entry < fixture::kGameModeEntryCount &&
            fixture::kGameModeEntries[entry].flowMode != fixture::kMatchFromHub &&
            mode == fixture::kGameModeEntries[entry].flowMode)
            break;
        zuk::input::Gamepad g;
        if (shown >= 0 && r.descended < 0 && frame == shown + kFirstPress) g.buttons = zuk::input::kButtonA;
        if (r.descended >= 0 && r.confirmed < 0) {
            const int since = frame - r.descended - kSecondPress;
            if (since >= 0 && since % kMoveEvery == 0) {
                if (since / kMoveEvery < entry) {
                    g.buttons = upward ? zuk::input::kDpadUp : zuk::input::kDpadDown;
                } else {
                    g.buttons = zuk::input::kButtonA;
                    r.confirmed = frame;
                    r.cursorAtConfirm = frontend::MenuHubListAt(1)->cursor;
                }
            }
        }
        pads->SetGamepad(0, g);
        world.StepFrame();
    }
    r.gameMode = flow::GetGameState()->gameMode;
    r.modeAfter = control.currentMode;
    r.requestedAfter = control.requestedMode;
    for (int i = 0; i < 2; ++i) {
        GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(i);
        r.controlKind[i] = f->controlKind;
        r.joined[i] = f->humanControlled;
    }
    r.pad0 = game::fight::GetFighterRecord(0)->padNumber;
    GuestPtr<frontend::MenuHubEntry> list(
        guest::Load32(frontend::kMenuHubSubTablesAddress + 4 * uint32_t(fixture::kGameModesList)));
    for (int i = 0; i < fixture::LockedEntryCount(); ++i)
        if (guest::CallGuest<int32_t>(list[fixture::kGameModeEntryCount + i].available) != 0) r.lockedOpen |= 1u << i;
    zuk::input::ClearSources();
    return r;
}

// Every entry of the game modes' list begins its game mode: the entries that
// start a match from the hub switch the selection screen in with side 1 on
// pad 0 and joined (versus and team versus make side 2 a pad's too, the
// course modes leave it the computer's); the map's switches its task to the
// system hub's mode.
TEST(RoadMenus, EveryGameModesEntryBeginsItsGameModeFromTheHub) {
    std::vector<std::function<EntryRun()>> runs;
    for (int i = 0; i < fixture::kGameModeEntryCount; ++i) runs.push_back([i] { return RunEntry(i); });
    const std::vector<EntryRun> seen = guest::testing::RunInChildProcessesAtOnce<EntryRun>(runs, 120);
    for (int i = 0; i < fixture::kGameModeEntryCount; ++i) {
        const fixture::GameModeEntry& e = fixture::kGameModeEntries[i];
        const EntryRun& r = seen[static_cast<size_t>(i)];
        SCOPED_TRACE(e.role);
        ASSERT_TRUE(r.started);
        ASSERT_GE(r.confirmed, 0) << "the hub never descended into the game modes' list";
        EXPECT_EQ(r.gameMode, e.mode);
        if (e.flowMode == fixture::kMatchFromHub) {
            EXPECT_TRUE(r.selectionStarted);
            EXPECT_EQ(r.modeAfter, flow::kFlowModeSelection);
            EXPECT_EQ(r.controlKind[0], 0);
            EXPECT_EQ(r.joined[0], 1);
            EXPECT_EQ(r.pad0, 0);
            if (e.mode == flow::kGameModeVersus || e.mode == flow::kGameModeTeamVersus)
                EXPECT_EQ(r.controlKind[1], 0) << "side 2 a pad's";
            if (e.mode == flow::kGameModeArcade || e.mode == flow::kGameModeTimeAttack ||
                e.mode == flow::kGameModeTeam || e.mode == flow::kGameModeSurvival)
                EXPECT_EQ(r.controlKind[1], 1) << "side 2 the computer's";
        } else {
            EXPECT_FALSE(r.selectionStarted);
            EXPECT_NE(r.modes & (uint64_t(1) << e.flowMode), 0u) << "mode " << e.flowMode << " never ran";
        }
    }
}

// The list's locked entries (an unlock's availability test each): the hub
// hides those whose test answers 0 and its cursor passes over them. On the
// fixture's fresh progress some answer open and the last ones do not: the
// cursor moved up from the list's first entry wraps past the hidden ones at
// the list's end to the last one that answers open, and its record starts
// that entry's game mode.
TEST(RoadMenus, TheLockedEntriesHideWhileTheirTestsAnswerLockedAndTheCursorPassesOverThem) {
    const EntryRun r = guest::testing::RunInChildProcess<EntryRun>([] { return RunEntry(1, true); });
    ASSERT_TRUE(r.started);
    ASSERT_GE(r.confirmed, 0) << "the hub never descended into the game modes' list";
    const int locked = fixture::LockedEntryCount();
    EXPECT_EQ(r.listLastIndex, fixture::kGameModeEntryCount + locked - 1);
    int lastOpen = -1;
    for (int i = 0; i < locked; ++i)
        if (r.lockedOpen & (1u << i)) lastOpen = i;
    ASSERT_LT(lastOpen, locked - 1) << "no hidden entry at the list's end to pass over";
    const int expected = lastOpen < 0 ? fixture::kGameModeEntryCount - 1 : fixture::kGameModeEntryCount + lastOpen;
    EXPECT_EQ(r.cursorAtConfirm, expected) << std::hex << "open locked entries " << r.lockedOpen;
    EXPECT_TRUE(r.selectionStarted || r.modeAfter != kHubMode);
}

}  // namespace road_menus_testing

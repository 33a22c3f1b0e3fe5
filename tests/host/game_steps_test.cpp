// What the window program tells the player of the running game: a mode switched in by the
// running mode's task, the menu hub's cursor and the selection screen's states, each once.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/framework/task.h"
#include "game/frontend/selection/selection_records.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/records/fighter_record.h"
#include "host/game_steps.h"
#include "zuk/cvar.h"
#include "support/guest_fixture.h"

namespace zuk::testing {
namespace {

using guest::GuestAddress;
using guest::GuestPtr;
using Lines = std::vector<std::string>;
namespace flow = game::flow;
namespace framework = game::framework;
namespace frontend = game::frontend;
namespace progress = game::progress;

class GameStepsTest : public guest::testing::GuestTest {
protected:
    GameStepsTest() {
        GuestAddress pool = Alloc(sizeof(framework::TaskManager) + 8 * sizeof(framework::TaskNode) + 16, 16);
        framework::Scheduler()->manager = framework::InitTaskManager(pool, 0, 8);
        framework::Scheduler()->currentLevel = 0xFF;
    }
    ~GameStepsTest() override { game::frontend::g_selectionImageData.selectionScreenDescriptor = 0; }
    GuestPtr<framework::TaskNode> Spawn() {
        return framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
    }
    void Mode(int32_t mode, GuestPtr<framework::TaskNode> task) {
        flow::GetModeControl()->currentMode = mode;
        flow::GetModeControl()->modeTask = task;
    }
    GameSteps steps_;
};

TEST_F(GameStepsTest, AModeSwitchedInByTheRunningModesTaskIsTold) {
    GuestPtr<framework::TaskNode> hub = Spawn();
    Mode(flow::kFlowModeTitle, hub);
    EXPECT_EQ(steps_.Look(), Lines{}) << "the first look tells nothing the mode manager told";
    Mode(flow::kFlowModeFrontEndEntry, Spawn());
    EXPECT_EQ(steps_.Look(), Lines{}) << "a mode the mode manager started in a task of its own";
    Mode(flow::kFlowModeSelection, flow::GetModeControl()->modeTask);
    EXPECT_EQ(steps_.Look(), Lines{"Mode 10 starts"});
    EXPECT_EQ(steps_.Look(), Lines{});
    // A task the mode manager spawns in the node the last mode's task freed has a serial of
    // its own.
    GuestPtr<framework::TaskNode> task = flow::GetModeControl()->modeTask;
    task->serial = task->serial + 1;
    Mode(flow::kFlowModeMatch, task);
    EXPECT_EQ(steps_.Look(), Lines{});
    // The match's task ends and its node is freed; the mode manager's next mode task takes the
    // node and ends on its first frame, freed again before the look: the same node and the
    // freed serial, but nothing was switched in.
    task->flags = framework::kTaskFreeFlags;
    task->serial = framework::kTaskFreedSerial;
    EXPECT_EQ(steps_.Look(), Lines{});
    Mode(flow::kFlowModeFrontEnd, task);
    EXPECT_EQ(steps_.Look(), Lines{}) << "the mode manager told it";
}

TEST_F(GameStepsTest, TheHubsListAndEntryAreToldWhileItsMenuTakesInput) {
    const GuestAddress table = Alloc(4 * sizeof(frontend::MenuHubEntry));
    GuestPtr<frontend::MenuHubEntry> entries(table);
    entries[0].text = 1;
    entries[0].action = 2;
    entries[1].text = 2;
    entries[1].action = 13;
    GuestPtr<frontend::MenuHubList> list = frontend::MenuHubListAt(0);
    list->entryTable = table;
    list->lastIndex = 1;
    list->cursor = 0;
    frontend::Hub()->currentList = list.Address();
    frontend::Hub()->depth = 0;
    GuestPtr<frontend::MenuHubTask> hub(Spawn().Address());
    Mode(flow::kFlowModeFrontEndEntry, GuestPtr<framework::TaskNode>(hub.Address()));
    hub->state = 0;
    EXPECT_EQ(steps_.Look(), Lines{}) << "the hub waits for its file";
    hub->state = 2;
    EXPECT_EQ(steps_.Look(), Lines{"Menu hub: list 0, entry 0 (action 2)"});
    EXPECT_EQ(steps_.Look(), Lines{});
    list->cursor = 1;
    EXPECT_EQ(steps_.Look(), Lines{"Menu hub: list 0, entry 1 (action 13)"});
    list->cursor = -1;
    EXPECT_EQ(steps_.Look(), Lines{"Menu hub: list 0, no entry open"});
    // Away from the hub nothing of it is told; back there its cursor is told again.
    Mode(flow::kFlowModeTitle, Spawn());
    EXPECT_EQ(steps_.Look(), Lines{});
    hub = GuestPtr<frontend::MenuHubTask>(Spawn().Address());
    hub->state = 2;
    Mode(flow::kFlowModeFrontEndEntry, GuestPtr<framework::TaskNode>(hub.Address()));
    EXPECT_EQ(steps_.Look(), Lines{"Menu hub: list 0, no entry open"});
    // An entry whose action record names an unlock slot is told with the slot's state; a record naming none
    // (slot -1) adds nothing.
    const GuestAddress actions = Alloc(15 * sizeof(frontend::MenuHubAction));
    GuestPtr<frontend::MenuHubAction> records(actions);
    for (int32_t i = 0; i < 15; ++i) records[i].unlockSlot = -1;
    records[13].unlockSlot = 62;
    guest::Store32(frontend::kMenuHubActionTableWord, actions);
    entries[2].text = 3;
    entries[2].action = 14;
    list->lastIndex = 2;
    for (const auto& [state, told] : std::vector<std::pair<int8_t, const char*>>{
             {progress::kLocked, "Menu hub: list 0, entry 1 (action 13), its unlock (slot 62) locked"},
             {progress::kNew, "Menu hub: list 0, entry 1 (action 13), its unlock (slot 62) unlocked, new"},
             {progress::kSeen, "Menu hub: list 0, entry 1 (action 13), its unlock (slot 62) unlocked"}}) {
        progress::StatusTable()->slots[62] = state;
        list->cursor = 2;
        EXPECT_EQ(steps_.Look(), Lines{"Menu hub: list 0, entry 2 (action 14)"});
        list->cursor = 1;
        EXPECT_EQ(steps_.Look(), Lines{told});
    }
    guest::Store32(frontend::kMenuHubActionTableWord, 0);
}

TEST_F(GameStepsTest, TheUnlockScenesAnnouncementIsToldOnceWithItsSlot) {
    progress::Progress()->shownMessageSlot = 62;
    EXPECT_EQ(steps_.Look(), Lines{});
    guest::Store32(progress::kAnnouncementRunningAddress, 1);
    EXPECT_EQ(steps_.Look(), Lines{"Unlock: the unlock scene announces slot 62"});
    EXPECT_EQ(steps_.Look(), Lines{}) << "told once while it runs";
    guest::Store32(progress::kAnnouncementRunningAddress, 0);
    EXPECT_EQ(steps_.Look(), Lines{});
}

TEST_F(GameStepsTest, EachSelectionStateIsToldOnce) {
    constexpr GuestAddress kDescriptor = 0x20F00000;
    game::frontend::g_selectionImageData.selectionScreenDescriptor = kDescriptor;
    Mode(flow::kFlowModeSelection, Spawn());
    EXPECT_EQ(steps_.Look(), Lines{});
    GuestPtr<framework::TaskNode> node = Spawn();
    node->descriptor = GuestPtr<framework::TaskDescriptor>(kDescriptor);
    GuestPtr<game::frontend::SelectionScreenTask> screen(node.Address());
    std::vector<std::string> told;
    for (int32_t state : {0, 0, 1, 2, 2, 3}) {
        screen->state = state;
        for (const std::string& line : steps_.Look()) told.push_back(line);
    }
    EXPECT_EQ(told, (Lines{"Selection state 0 starts", "Selection state 1 starts", "Selection state 2 starts",
                           "Selection state 3 starts"}));
}

// The side selection (state 2) waits for a second player while one side's fighter has its player
// and the other, a pad's to play, has none: the wait is told once, with the pads and keys that join, and
// the statistics' rows say it as long as it lasts; the rows name the mode and the screen's step.
TEST_F(GameStepsTest, TheSelectionsWaitForASecondPlayerIsToldWithTheKeysThatJoin) {
    cvar::ResetAllToDefaults();
    constexpr GuestAddress kDescriptor = 0x20F00000;
    game::frontend::g_selectionImageData.selectionScreenDescriptor = kDescriptor;
    GuestPtr<framework::TaskNode> node = Spawn();
    node->descriptor = GuestPtr<framework::TaskDescriptor>(kDescriptor);
    GuestPtr<game::frontend::SelectionScreenTask> screen(node.Address());
    Mode(flow::kFlowModeSelection, Spawn());
    GuestPtr<game::fight::FighterRecord> side1 = game::fight::GetFighterRecord(0);
    GuestPtr<game::fight::FighterRecord> side2 = game::fight::GetFighterRecord(1);
    // As the hub's start of versus leaves them: side 1's player on pad 0, side 2 a pad's to play
    // and nobody's yet.
    side1->humanControlled = 1;
    side1->padNumber = 0;
    side1->controlKind = 0;
    side2->humanControlled = 0;
    side2->padNumber = -1;
    side2->controlKind = 0;
    screen->state = 1;
    EXPECT_EQ(steps_.Look(), Lines{"Selection state 1 starts"}) << "no wait before the side selection";
    EXPECT_EQ(GameStatusRows(steps_.status()), Lines{"Game: mode 10 (the selection), selection state 1"});
    const std::string wait =
        "waiting for a second player to join: pad 2, keys Keypad1 (A) to join, Keypad8 Keypad5 Keypad4 Keypad6 "
        "(d-pad) to move; or A on a game controller of its own";
    screen->state = 2;
    EXPECT_EQ(steps_.Look(), (Lines{"Selection state 2 starts", "Selection: " + wait}));
    EXPECT_EQ(steps_.Look(), Lines{}) << "told once";
    EXPECT_EQ(GameStatusRows(steps_.status()),
              (Lines{"Game: mode 10 (the selection), selection state 2", "W" + wait.substr(1)}));
    // The keys the player moved are the keys told.
    ASSERT_EQ(cvar::SetFlag("pad2_a", "B"), cvar::SetResult::kOk);
    EXPECT_NE(GameStatusRows(steps_.status())[1].find("pad 2, keys B (A) to join"), std::string::npos);
    // The joined side holds pad 2 (its player took the keypad): pad 1 is the way in.
    side1->padNumber = 1;
    steps_.Look();
    EXPECT_NE(GameStatusRows(steps_.status())[1].find(
                  ": pad 1, keys Z (A) to join, Up Down Left Right (d-pad) to move; or A on a game controller"),
              std::string::npos)
        << GameStatusRows(steps_.status())[1];
    // The second side joins: the wait is over.
    side2->humanControlled = 1;
    side2->padNumber = 0;
    EXPECT_EQ(steps_.Look(), Lines{});
    EXPECT_EQ(GameStatusRows(steps_.status()), Lines{"Game: mode 10 (the selection), selection state 2"});
    // A side the computer plays is waited for by nobody.
    side2->humanControlled = 0;
    side2->controlKind = 1;
    EXPECT_EQ(steps_.Look(), Lines{});
    EXPECT_EQ(steps_.status().waitingSide, -1);
    cvar::ResetAllToDefaults();
}

// Each bout's opening (scene state 6 in the match's mode) is told once, with the game mode and who
// plays each side: a course's side 2 is the computer's, versus's a second pad's.
TEST_F(GameStepsTest, EachBoutsOpeningIsToldWithWhoPlaysEachSide) {
    GuestPtr<game::fight::FighterRecord> side1 = game::fight::GetFighterRecord(0);
    GuestPtr<game::fight::FighterRecord> side2 = game::fight::GetFighterRecord(1);
    side1->humanControlled = 1;
    side1->padNumber = 0;
    side1->controlKind = 0;
    side2->humanControlled = 0;
    side2->padNumber = -1;
    side2->controlKind = 1;
    const GuestPtr<flow::GameState> game = flow::GetGameState();
    game->gameMode = flow::kGameModeArcade;
    game->sceneState = flow::kSceneStateBoutOpening;
    Mode(flow::kFlowModeSelection, Spawn());
    EXPECT_EQ(steps_.Look(), Lines{}) << "the scene state's word outside the match tells nothing";
    Mode(flow::kFlowModeMatch, Spawn());
    const Lines course{"Bout: game mode 1, side 1 pad 1's, side 2 the computer's"};
    EXPECT_EQ(steps_.Look(), course);
    EXPECT_EQ(steps_.Look(), Lines{}) << "told once";
    // The next bout of the course: the idle state between them, then its opening.
    game->sceneState = flow::kSceneStateIdle;
    EXPECT_EQ(steps_.Look(), Lines{});
    game->sceneState = flow::kSceneStateBoutOpening;
    EXPECT_EQ(steps_.Look(), course);
    // Versus: side 2 on the second pad; a pad's side nobody joined is said as such.
    game->gameMode = flow::kGameModeVersus;
    side2->controlKind = 0;
    side2->humanControlled = 1;
    side2->padNumber = 1;
    game->sceneState = flow::kSceneStateFight;
    steps_.Look();
    game->sceneState = flow::kSceneStateBoutOpening;
    EXPECT_EQ(steps_.Look(), Lines{"Bout: game mode 3, side 1 pad 1's, side 2 pad 2's"});
    side2->humanControlled = 0;
    game->sceneState = flow::kSceneStateIdle;
    steps_.Look();
    game->sceneState = flow::kSceneStateBoutOpening;
    EXPECT_EQ(steps_.Look(), Lines{"Bout: game mode 3, side 1 pad 1's, side 2 a pad's, nobody's yet"});
    // The round's seconds the options chose are told with the bout.
    side2->humanControlled = 1;
    game->timerSetting = 24;
    game->sceneState = flow::kSceneStateIdle;
    steps_.Look();
    game->sceneState = flow::kSceneStateBoutOpening;
    EXPECT_EQ(steps_.Look(), Lines{"Bout: game mode 3, side 1 pad 1's, side 2 pad 2's, rounds of 24 seconds"});
}

// Each round's end is told once as its result state starts: how it ended, the side that took it
// and the rounds won; the round that decides the bout adds its outcome. A demo's rounds are not told.
TEST_F(GameStepsTest, EachRoundsEndIsToldWithTheSideThatTookItAndTheBoutsOutcome) {
    GuestPtr<game::fight::FighterRecord> side1 = game::fight::GetFighterRecord(0);
    GuestPtr<game::fight::FighterRecord> side2 = game::fight::GetFighterRecord(1);
    const GuestPtr<flow::GameState> game = flow::GetGameState();
    game->gameMode = flow::kGameModeOnline;
    game->attractFlag = 0;
    game->sceneState = flow::kSceneStateFight;
    Mode(flow::kFlowModeMatch, Spawn());
    steps_.Look();
    struct Round {
        int16_t result;
        uint8_t side;
        int16_t won[2];
        uint8_t outcome;
        Lines told;
    };
    const Round rounds[] = {
        {flow::kRoundResultDrawTimeUp,
         0xFF,
         {1, 1},
         0,
         {"Round over: result 10 (time up with equal life, a draw), no side takes it; rounds won 1 and 1"}},
        {flow::kRoundResultTimeUp,
         0,
         {2, 1},
         0,
         {"Round over: result 4 (time up, the side with more life takes it), side 1 takes it; rounds won 2 and 1"}},
        {flow::kRoundResultEndOne,
         1,
         {2, 2},
         17,
         {"Round over: result 1 (a fighter lost (end code 1)), side 2 takes it; rounds won 2 and 2",
          "Bout over: outcome 17, side 2 wins; rounds won 2 and 2"}},
        {flow::kRoundResultDrawTimeUp,
         0xFF,
         {2, 2},
         17,
         {"Round over: result 10 (time up with equal life, a draw), no side takes it; rounds won 2 and 2",
          "Bout over: outcome 17, drawn; rounds won 2 and 2"}},
    };
    for (const Round& r : rounds) {
        game->roundResult = r.result;
        game->byte1A = r.side;
        side1->progressIndex = r.won[0];
        side2->progressIndex = r.won[1];
        game->outcomeCode = r.outcome;
        game->sceneState = flow::kSceneStateRoundResult;
        EXPECT_EQ(steps_.Look(), r.told);
        EXPECT_EQ(steps_.Look(), Lines{}) << "told once";
        // The next round: its reset, then its fight.
        game->roundResult = flow::kRoundResultNone;
        game->outcomeCode = 0;
        game->sceneState = flow::kSceneStateFight;
        EXPECT_EQ(steps_.Look(), Lines{});
    }
    // A demo's round, and the result state's word outside the match, tell nothing.
    game->roundResult = flow::kRoundResultTimeUp;
    game->byte1A = 0;
    game->attractFlag = 1;
    game->sceneState = flow::kSceneStateRoundResult;
    EXPECT_EQ(steps_.Look(), Lines{});
    game->attractFlag = 0;
    game->sceneState = flow::kSceneStateFight;
    steps_.Look();
    Mode(flow::kFlowModeSelection, Spawn());
    steps_.Look();
    game->sceneState = flow::kSceneStateRoundResult;
    EXPECT_EQ(steps_.Look(), Lines{});
}

TEST(GameStatusRowsTest, TheRowsNameTheModeAndTheScreensStep) {
    GameStatus status;
    EXPECT_EQ(GameStatusRows(status), Lines{"Game: no mode yet"});
    status.mode = flow::kFlowModeFrontEndEntry;
    status.hubList = 1;
    status.hubEntry = 0;
    EXPECT_EQ(GameStatusRows(status), Lines{"Game: mode 40 (the menu hub), list 1, entry 0"});
    status.hubEntry = -1;
    EXPECT_EQ(GameStatusRows(status), Lines{"Game: mode 40 (the menu hub), list 1, no entry open"});
    status = GameStatus{};
    status.mode = flow::kFlowModeMatch;
    status.sceneState = 6;
    EXPECT_EQ(GameStatusRows(status), Lines{"Game: mode 7 (the match), scene state 6"});
    status.mode = 33;
    EXPECT_EQ(GameStatusRows(status), Lines{"Game: mode 33"});
}

}  // namespace
}  // namespace zuk::testing

// What the window program tells the player of the running game: a mode switched in by the
// running mode's task, the menu hub's cursor and the selection screen's states, each once.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/framework/task.h"
#include "game/frontend/selection/selection_records.h"
#include "game/progress/hub/menu_hub.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "host/game_steps.h"
#include "support/guest_fixture.h"

namespace zuk::testing {
namespace {

using guest::GuestAddress;
using guest::GuestPtr;
using Lines = std::vector<std::string>;
namespace flow = game::flow;
namespace framework = game::framework;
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
}

TEST_F(GameStepsTest, TheHubsListAndEntryAreToldWhileItsMenuTakesInput) {
    const GuestAddress table = Alloc(4 * sizeof(progress::MenuHubEntry));
    GuestPtr<progress::MenuHubEntry> entries(table);
    entries[0].text = 1;
    entries[0].action = 2;
    entries[1].text = 2;
    entries[1].action = 13;
    GuestPtr<progress::MenuHubList> list = progress::MenuHubListAt(0);
    list->entryTable = table;
    list->lastIndex = 1;
    list->cursor = 0;
    progress::Hub()->currentList = list.Address();
    progress::Hub()->depth = 0;
    GuestPtr<progress::MenuHubTask> hub(Spawn().Address());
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
    hub = GuestPtr<progress::MenuHubTask>(Spawn().Address());
    hub->state = 2;
    Mode(flow::kFlowModeFrontEndEntry, GuestPtr<framework::TaskNode>(hub.Address()));
    EXPECT_EQ(steps_.Look(), Lines{"Menu hub: list 0, no entry open"});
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

}  // namespace
}  // namespace zuk::testing

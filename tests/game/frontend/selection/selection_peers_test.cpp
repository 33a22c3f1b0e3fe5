// Two consoles in two processes, each with its own selection screen: one
// hosts a session of the fake online service, the other joins it by quick
// match; once both are in the match state, each screen goes into the online
// exchange (state 7), straight away with its choices made or from its side
// selection (the player confirms the character; on the host, the stage list
// and carousel follow, where the player turns to a stage and confirms it),
// the screens' listeners take the peer's messages from the online manager and
// each state sends this console's choice over the session's game-data socket
// until both bits are in. Both consoles end with the same two choices and
// load the host's stage.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "fuzz/debug_text_world.h"
#include "game/frontend/selection/picker_objects.h"
#include "game/fight/tasks/character_setup.h"
#include "game/framework/task.h"
#include "game/frontend/selection/selection_frame.h"
#include "game/frontend/selection/selection_online.h"
#include "game/frontend/selection/selection_sides.h"
#include "game/online/session/game_data.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/progress/slot_maps.h"
#include "game/progress/stage_load.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/command_list.h"
#include "selection_fixture.h"
#include "standins/xapi/online.h"
#include "support/child_run.h"
#include "support/fake_routine.h"
#include "support/net_pair.h"
#include "support/online_console.h"
#include "support/selection_states_world.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

using game::frontend::testing::F;

constexpr uint32_t kHostAddress = 0x7F000002, kJoinerAddress = 0x7F000003;
constexpr uint32_t kMatchState = 11;
// Frames of the exchange before a console gives up: a guard against a hang
// only (a slow peer process costs frames, never the result).
constexpr uint32_t kFrameLimit = 200000;

struct Choice {
    int16_t character, variant, stage, stageVariant;
};
// The host plays side 0, the joiner side 1; each proposes a stage of its own.
constexpr Choice kHostChoice{3, 1, 12, 2};
constexpr Choice kJoinerChoice{7, 2, 5, 0};

struct ExchangeOutcome {
    uint32_t reachedMatch = 0;
    int32_t state = 0;
    int16_t character[2] = {};
    int16_t variant[2] = {};
    int16_t confirmed[2] = {};  // the fighter's short +0x8C: set for the side taken from the peer
    uint32_t loads = 0;
    int32_t stage = -1, stageVariant = -1, priority = 0;
    uint32_t loadParentIsSession = 0;
    uint32_t droppedMessages = 0;
    uint32_t frames = 0;
    uint32_t statesSeen = 0;  // bit n: the screen was in state n
};

class SelectionPeersTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        folder_ = std::filesystem::temp_directory_path() / ("selection-peers-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // Ports of this test process's own (base + 4 and + 5 of its stride),
        // shared by its two consoles.
        portBase_ = static_cast<uint16_t>(20000 + (getpid() % 2048) * 16 + 4);
        for (int32_t id = 1; id <= kGridCells; ++id) table_->rowIndex[id] = uint8_t(id - 1);
        flow::GetGameState()->gameMode = 17;
        stageValid_.Invokes([](int32_t stage, int32_t variant) { return stage < 17 && variant < 3 ? 1 : 0; });
        character_.Invokes([](GuestAddress fighter, int32_t character, int32_t variant, int32_t item) {
            GuestPtr<fight::FighterRecord> f(fighter);
            f->characterId = int16_t(character);
            f->appearanceSelector = int16_t(variant);
            f->short8C = int16_t(item);
        });
        column_.Returns(1);
        // The stage preview and the banner spawn as tasks of a pool of their own.
        manager_ = framework::InitTaskManager(
            Alloc(sizeof(framework::TaskManager) + 32 * sizeof(framework::TaskNode) + 16, 16), 0, 32);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        SelectionTest::TearDown();
    }

    // One console: its session to the match state, then its screen's exchange.
    ExchangeOutcome RunConsole(bool host, bool fromSideSelection) {
        ExchangeOutcome out;
        guest::testing::PlaceNetImageConstants();
        uint32_t now = 100000;
        FakeRoutine<uint32_t()> tick(GUEST_ADDRESS_OF(xapi::GetTickCount));
        tick.Invokes([&now] { return now; });
        guest::testing::OnlineConsolePlan plan;
        plan.host = host;
        plan.address = host ? kHostAddress : kJoinerAddress;
        plan.portBase = portBase_;
        plan.folder = folder_.string();
        // Each frame is 4 ms of the console's clock until the match state; there
        // the exchange is counted in frames and the clock stands, so a peer
        // whose process is slow to run is never taken for a silent one.
        const guest::testing::OnlineConsole* self = nullptr;
        guest::testing::OnlineConsole console(plan, [&now, &self] {
            if (self == nullptr || self->state() != kMatchState) now += 4;
        });
        self = &console;
        if (!console.SignIn() || !console.ReachMatch(4000)) return out;
        out.reachedMatch = 1;

        GuestPtr<MatchSessionTask> parent(Alloc(sizeof(MatchSessionTask)));
        const int32_t side = host ? 0 : 1;
        const Choice& mine = host ? kHostChoice : kJoinerChoice;
        std::optional<guest::testing::SelectionStatesWorld> world;
        GuestPtr<SelectionScreenTask> task;
        if (fromSideSelection) {
            // The screen in its side selection: this console's side joined and
            // on its character's cell, the peer's side chosen on the peer.
            fuzz::SetUpDebugTextWorld(
                {Alloc(6 * 4096), Alloc(4096), Alloc(0x3000), Alloc(0x1800), Alloc(render::kCommandBufferSize)});
            world.emplace([this](uint32_t size) { return Alloc(size); });
            SelectionImageData& d = g_selectionImageData;
            d.confirmDelayStep = 0.5f;
            d.spinRate = 0.1f;
            d.spinSpan = 0.25f;
            world->EnterSideSelection();
            task = world->screen;
            task->sideJoined[side ^ 1] = 0;
            task->sideStep[side ^ 1] = 0;
            F(side ^ 1)->humanControlled = 0;
            F(side ^ 1)->controlKind = 1;
            GuestPtr<GridSidePanel> mine_panel = world->panels[side], other_panel = world->panels[side ^ 1];
            mine_panel->current = int16_t(mine.character - 1);  // character n stands on cell n - 1
            mine_panel->currentVariant = mine.variant;
            mine_panel->keptVariant = mine.variant;
            other_panel->current = 20;
            // The stage list's second bound and the stage's variant byte.
            Store32(world->list->vtable + 4 * frontend::kPickerSlotSetSecond,
                    GUEST_ADDRESS_OF(frontend::SetPickerSecond));
            GuestPtr<StageEntryRow> rows = Selection()->stageEntryTablePointer;
            rows[mine.stage].stageVariant[0] = uint8_t(mine.stageVariant);
            flow::GetGameState()->soloFighter = int16_t(side);  // the stage's chooser
        } else {
            task = GuestPtr<SelectionScreenTask>(Alloc(sizeof(SelectionScreenTask)));
            task->state = 7;
            task->sideJoined[side] = 1;
            task->sideStep[side] = 7;
            F(side)->characterId = mine.character;
            F(side)->appearanceSelector = mine.variant;
            task->onlineStage[0] = mine.stage;
            task->onlineStage[1] = mine.stageVariant;
        }
        task->parent = parent.Address();
        task->limitFrames = 3600;
        F(side ^ 1)->characterId = 0;
        flow::GetGameState()->gameMode = 17;
        Selection()->exchangeFlags = 0;
        Selection()->gridRowTablePointer = table_;
        // The screen's listener: the peer's data reaches HandleSelectionMessage.
        const GuestAddress vtable = Alloc(4 * 10);
        for (uint32_t slot = 1; slot < 9; ++slot)
            Store32(vtable + 4 * slot, GUEST_ADDRESS_OF(online::IgnoreListenerCall));
        Store32(vtable + 4 * online::kListenerOnPeerData, GUEST_ADDRESS_OF(HandleSelectionMessage));
        task->listener.vtable = vtable;
        online::ToggleValueInList(console.manager(), task.Address() + offsetof(SelectionScreenTask, listener));

        // Each console marks in the shared folder that its exchange is done
        // and runs on until the other's mark is there, so that the other
        // still hears its answers.
        const std::filesystem::path doneMark = folder_ / (host ? "host-done" : "joiner-done");
        const std::filesystem::path otherMark = folder_ / (host ? "joiner-done" : "host-done");
        bool characterConfirmed = false;
        for (; out.frames < kFrameLimit; ++out.frames) {
            console.Frame();
            out.statesSeen |= 1u << (task->state & 31);
            if (task->state >= 2 && task->state <= 6) {
                // The player: confirms the character, and on the host, once the
                // carousel has spun in, turns it page by page to the stage and
                // confirms it when it has come to rest.
                GuestPtr<fight::FighterRecord> f = F(side);
                f->buttonsB = 0;
                f->directionB = 0;
                if (task->state == 2 && !characterConfirmed) {
                    f->buttonsB = 0x40;
                    characterConfirmed = true;
                } else if (task->state == 5 && task->framesInState > 17 && task->stageListScale == 0.0f &&
                           task->stageConfirmed == 0) {
                    const bool resting = std::fabs(float(task->slideA)) <= 0.5f && task->stageStep == 0;
                    if (world->list->current != mine.stage) {
                        if (resting) f->directionB = 0x1000;
                    } else if (task->slideA == 0.0f) {
                        f->buttonsB = 0x40;
                    }
                }
                RunSelectionScreen(task);
            } else if (task->state == 7) {
                RunOnlineExchangeState(task);
            }
            if (task->state == 8 && !std::filesystem::exists(doneMark)) std::ofstream{doneMark};
            if (task->state == 8 && std::filesystem::exists(otherMark)) break;
            std::this_thread::sleep_for(std::chrono::microseconds(300));  // pacing: the other process's turn
        }
        out.state = task->state;
        for (int s = 0; s < 2; ++s) {
            out.character[s] = F(s)->characterId;
            out.variant[s] = F(s)->appearanceSelector;
            out.confirmed[s] = F(s)->short8C;
        }
        out.loads = uint32_t(load_.callCount());
        if (load_.callCount() > 0) {
            const auto call = load_.calls()[0];
            out.stage = std::get<0>(call);
            out.priority = std::get<1>(call);
            out.stageVariant = std::get<2>(call);
            out.loadParentIsSession = std::get<3>(call).Address() == parent.Address() ? 1 : 0;
        }
        out.droppedMessages = task->droppedMessages;
        console.Leave(2000);
        return out;
    }

    std::filesystem::path folder_;
    uint16_t portBase_ = 0;
    GuestPtr<framework::TaskManager> manager_;
    FakeRoutine<int32_t(int32_t, int32_t)> stageValid_{&camera::IsStageVariantValid};
    FakeRoutine<void(int32_t, int32_t, int32_t, GuestPtr<framework::TaskNode>)> load_{&progress::StartStageLoad};
    FakeRoutine<void(int32_t, int32_t)> status_{&progress::SetMenuItemStatus};
    // The side selection's neighbours: the fighter takes the character and
    // variant as they are, the presentation and the stage's columns are others' work.
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> character_{&fight::SetFighterCharacterEx};
    FakeRoutine<void(GuestPtr<SelectionScreenTask>, int32_t)> present_{&StartSidePresentation};
    FakeRoutine<int32_t(int32_t, int32_t, int32_t)> column_{&progress::GetThreeColumnEntry};
};

class SelectionPeersRoadTest : public SelectionPeersTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SelectionPeersRoadTest, TwoConsolesExchangeTheirChoicesAndLoadTheHostsStage) {
    const bool fromSideSelection = GetParam();
    const std::vector<ExchangeOutcome> o = guest::testing::RunInChildProcessesAtOnce<ExchangeOutcome>(
        {[this, fromSideSelection] { return RunConsole(true, fromSideSelection); },
         [this, fromSideSelection] { return RunConsole(false, fromSideSelection); }});
    ASSERT_EQ(o.size(), 2u);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "host" : "joiner");
        ASSERT_EQ(o[c].reachedMatch, 1u);
        EXPECT_EQ(o[c].state, 8) << "after " << o[c].frames << " frames";
        EXPECT_LT(o[c].frames, kFrameLimit);
        if (fromSideSelection) {
            // The host chooses the stage (the confirmation, the stage list
            // and the carousel); the joiner goes from the confirmation
            // straight to the exchange.
            const uint32_t road =
                c == 0 ? (1u << 2 | 1u << 3 | 1u << 4 | 1u << 5 | 1u << 7) : (1u << 2 | 1u << 3 | 1u << 7);
            EXPECT_EQ(o[c].statesSeen & ~(1u << 8), road) << std::hex << o[c].statesSeen;
        }
        EXPECT_EQ(o[c].character[0], kHostChoice.character);
        EXPECT_EQ(o[c].variant[0], kHostChoice.variant);
        EXPECT_EQ(o[c].character[1], kJoinerChoice.character);
        EXPECT_EQ(o[c].variant[1], kJoinerChoice.variant);
        // The stage load: once, the host's stage, under the session.
        EXPECT_EQ(o[c].loads, 1u);
        EXPECT_EQ(o[c].stage, kHostChoice.stage);
        EXPECT_EQ(o[c].stageVariant, kHostChoice.stageVariant);
        EXPECT_EQ(o[c].priority, 550);
        EXPECT_EQ(o[c].loadParentIsSession, 1u);
    }
    // Each console took the other's side from the peer.
    EXPECT_EQ(o[0].confirmed[1], 1);
    EXPECT_EQ(o[1].confirmed[0], 1);
}

// From the exchange state with the choices made, or from the side selection
// (each console's player confirms its character; the host's also turns the
// stage carousel to its stage and confirms it).
INSTANTIATE_TEST_SUITE_P(Roads, SelectionPeersRoadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "FromTheSideSelection" : "FromTheExchange");
                         });

}  // namespace

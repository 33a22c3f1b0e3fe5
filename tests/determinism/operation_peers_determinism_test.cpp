// Two online fights, each in a process of its own, whose session the lobby's
// operation tasks make: on each side the headless fight is started, then a
// host operation and a quick-match or list-pick operation (fixture kind
// tables) go through the fake online service to the card exchange, where the
// host's seed wins, and through phase 5 to the start of the fighters; each
// console's generators were seeded from a clock of its own before. Then the
// lock step runs over each side's online net match: both sides' state hashes
// agree from the first frame of the fight. The list pick spawns more lobby
// tasks than the host (its search caption, the list, its join caption), so
// the two task pools' bookkeeping differs: the hash leaves that out.
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/framework/task_end.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/online/net/net_match.h"
#include "game/online/net/net_pad.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/frontend/lobby/operation_tables.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/frontend/lobby/search_results.h"
#include "game/frontend/lobby/wait_panels.h"
#include "game/frontend/menus/menu_support.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/platform/memory.h"
#include "game/platform/mersenne_twister.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/records/fighter_record.h"
#include "guest/machine.h"
#include "programs/matchrun/fight_flow.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/state_hash.h"
#include "runtime/function_table.h"
#include "standins/crt/heap.h"
#include "standins/xapi/online.h"
#include "support/child_run.h"
#include "support/net_pair.h"
#include "support/online_console.h"

namespace {

using guest::GuestAddress;
using guest::GuestContext;
using guest::GuestPtr;

constexpr uint64_t kTicksPerMillisecond = 50'000;
constexpr uint32_t kSideAddress[2] = {0x7F000002, 0x7F000003};
constexpr uint32_t kFightFrames = 240;
constexpr uint32_t kSnapshotFrame = 1;
constexpr uint32_t kStalledFramesMost = 20000;  // 1 ms of the clock each
constexpr uint32_t kSetUpFrames = 200000;       // frames of the lobby before a side gives up (a hang guard)
constexpr GuestAddress kHostTable = 0x82010DC0, kQuickTable = 0x82010CF0, kBrowseTable = 0x82010D10;

// How the second console finds the host's session.
enum class Joiner : uint8_t { kQuickMatch, kListPick };

// ---- stand-ins of the screens the operations open (they record nothing) -------------------------

struct FightersStart {
    bool started = false;
    int32_t code = -1, pad = -1;
};
FightersStart g_fightersStart;

void RecordFightersStart(GuestContext& c, uint8_t*) {
    g_fightersStart.started = true;
    g_fightersStart.code = static_cast<int32_t>(c.r3);
    g_fightersStart.pad = static_cast<int32_t>(c.r4_31[0]);
}
// A panel or dialog with nothing to show: its node ends, and there is no panel.
void NoPanel(GuestContext& c, uint8_t*) {
    GuestPtr<game::framework::TaskNode>(static_cast<GuestAddress>(c.r3))->command =
        uint16_t{game::framework::kTaskCommandEnd};
    c.r3 = 0;
}
void AnswerZero(GuestContext& c, uint8_t*) { c.r3 = 0; }
// The result list: its row 0 chosen at once (result 0, the index at +104),
// then it closes (its node ends) as a list does after the choice.
void PickFirstRow(GuestContext& c, uint8_t*) {
    const GuestAddress node = static_cast<GuestAddress>(c.r3);
    GuestPtr<game::framework::TaskNode> n(node);
    n->descriptor = GuestPtr<game::framework::TaskDescriptor>(game::framework::kGenericTaskDescriptorAddress);
    n->command = uint16_t{game::framework::kTaskCommandEnd};
    guest::Store32(node + 104, 0);
    guest::Store32(node + 148, 0);
}

// The live nodes of the main task pool.
std::set<GuestAddress> LiveTasks() {
    using game::framework::TaskManager;
    using game::framework::TaskNode;
    std::set<GuestAddress> nodes;
    GuestPtr<TaskManager> m(guest::Load32(game::framework::kMainTaskManagerWord));
    for (uint32_t i = 0; i < m->nodeCount; ++i) {
        GuestPtr<TaskNode> n = m->nodes + i;
        if (!game::framework::IsFreeTask(n)) nodes.insert(n.Address());
    }
    return nodes;
}

std::set<GuestAddress> LiveBlocks() {
    std::set<GuestAddress> blocks;
    crt::ForEachLiveBlock([&](GuestAddress block, uint32_t) { blocks.insert(block); });
    return blocks;
}

struct SideRun {
    uint32_t started = 0;     // the operation started the fighters
    uint32_t listsShown = 0;  // result lists the operation opened
    int32_t fightersCode = -1, fightersPad = -1;
    uint32_t ownSeed = 0, matchSeed = 0;
    // Where the operation stood when it ended or started the fighters.
    uint32_t setUpFrames = 0, timedOut = 0;
    int32_t outcome = -1, lastNotice = 0, operationResult = 0;
    uint32_t hashCount = 0;
    uint64_t hashes[kFightFrames] = {};
};

uint32_t g_listsShown = 0;
void CountList(GuestContext& c, uint8_t* base) {
    ++g_listsShown;
    PickFirstRow(c, base);
}

SideRun RunSide(int side, Joiner joiner, const std::string& folder, uint16_t portBase,
                guest::testing::FrameSteps* steps) {
    SideRun out;
    matchrun::MatchWorld world(matchrun::WorldOptions{});
    if (!world.ok()) return out;
    guest::testing::PlaceNetTransportConstants();
    // Each console's generators, seeded from its own clock at start-up.
    game::framework::MersenneTwisterSeed(side == 0 ? 1111u : 2222u);
    game::framework::SeedRandomGenerators(side == 0 ? 1111u : 2222u);
    game::platform::SeedMersenneTwister(side == 0 ? 3333u : 4444u);
    // The fixture's kind tables and the operation listener's table, in the image.
    using game::frontend::lobby_testing::PlaceKindTable;
    const GuestAddress update = GUEST_ADDRESS_OF(game::frontend::UpdateOperationTask);
    const GuestAddress end = GUEST_ADDRESS_OF(game::frontend::EndOperationTask);
    PlaceKindTable(kHostTable, update, end, GUEST_ADDRESS_OF(game::frontend::BeginHostSession),
                   GUEST_ADDRESS_OF(game::frontend::PollInviteFriends),
                   GUEST_ADDRESS_OF(game::frontend::CompleteWithResult4));
    PlaceKindTable(kQuickTable, update, end, GUEST_ADDRESS_OF(game::frontend::BeginQuickMatchDefault),
                   GUEST_ADDRESS_OF(game::frontend::PollCancel), GUEST_ADDRESS_OF(game::frontend::CompleteWithResult4));
    PlaceKindTable(kBrowseTable, update, GUEST_ADDRESS_OF(game::frontend::EndBrowseTask),
                   GUEST_ADDRESS_OF(game::frontend::BeginListOrJoin),
                   GUEST_ADDRESS_OF(game::frontend::PollCancelUnlessListShown),
                   GUEST_ADDRESS_OF(game::frontend::CompleteBrowse));
    game::frontend::lobby_testing::PlaceListenerTable();
    // The lobby's screens, the statistics upload and the system hub's
    // sub-state are not the fight's concern: the same stand-ins on both sides.
    using zuk::runtime::ReplaceRoutine;
    for (GuestAddress a :
         {GUEST_ADDRESS_OF(game::frontend::CreateWaitCaptionA), GUEST_ADDRESS_OF(game::frontend::CreateWaitCaptionB),
          GUEST_ADDRESS_OF(game::frontend::CreatePromptPanel), GUEST_ADDRESS_OF(game::frontend::InitMessageDialog)})
        ReplaceRoutine(a, &NoPanel);
    for (GuestAddress a :
         {GUEST_ADDRESS_OF(game::frontend::DrawScreenHeaderAndPrompts),
          GUEST_ADDRESS_OF(game::frontend::RefreshLobbyListCursors), GUEST_ADDRESS_OF(game::frontend::FindScreenById),
          GUEST_ADDRESS_OF(game::frontend::RefreshPlayerPadEntry), GUEST_ADDRESS_OF(game::progress::UploadOnlineRecord),
          GUEST_ADDRESS_OF(game::progress::IsStorageRequestPending), GUEST_ADDRESS_OF(game::flow::SetSystemSubState)})
        ReplaceRoutine(a, &AnswerZero);
    ReplaceRoutine(GUEST_ADDRESS_OF(game::flow::StartFightersForMatch), &RecordFightersStart);
    ReplaceRoutine(GUEST_ADDRESS_OF(game::frontend::CreateSearchResultList), &CountList);

    // What the online layer makes from here on is each machine's own (left out of the hash), and so is the online
    // manager the boot made.
    // The fight's HUD is built before the session is made (what it makes lies alike on both machines).
    matchrun::StartFightHud();
    std::set<GuestAddress> before = LiveBlocks();
    for (const GuestAddress block : world.OnlineStartBlocks()) before.erase(block);
    guest::testing::OnlineConsolePlan plan;
    plan.host = side == 0;
    plan.address = kSideAddress[side];
    plan.portBase = portBase;
    plan.folder = folder;
    // The two sides' frames in step: the lobby's time-outs (the host's wait
    // for a joiner, counted in frames) and the clocks the frames move run
    // alike on both, however long one process waits for a core.
    plan.steps = steps;
    bool settingUp = true;
    guest::testing::OnlineConsole console(plan, [&settingUp] {
        if (settingUp) zuk::chrono::Clock::AdvanceVirtualTicks(4 * kTicksPerMillisecond);
    });
    if (!console.SignIn()) return out;
    auto pace = [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); };  // the other process's turn
    // Both sides begin their lobby frames once both are signed in: on a busy
    // machine one process can take seconds longer to start than the other,
    // and the lobby's frames must not run out while it does. The wait is for
    // the other side's mark; its bound only ends a hang.
    std::ofstream(folder + "/signed-in-" + std::to_string(side)).put('1');
    const std::string otherMark = folder + "/signed-in-" + std::to_string(1 - side);
    for (int i = 0; i < 600000 && !std::filesystem::exists(otherMark); ++i) pace();
    uint32_t frames = 0;
    // The joiner starts once the host's session is listed (a quick match would
    // else host one of its own, a list pick find an empty list).
    if (side == 1)
        for (; frames < kSetUpFrames && xapi::ListOnlineSessions().empty(); ++frames) {
            console.Frame();
            pace();
        }
    // The operation in a block of its own, run as its task would be (its start routine, then its frames).
    const std::set<GuestAddress> tasksBefore = LiveTasks();
    const GuestAddress task = game::platform::OperatorNew(sizeof(game::framework::TaskNode));
    std::memset(guest::HostPtr(task), 0, sizeof(game::framework::TaskNode));
    game::frontend::InitOnlineOperationTask(task, 0, 31, 0, 0);
    guest::Store32(task, side == 0 ? kHostTable : joiner == Joiner::kQuickMatch ? kQuickTable : kBrowseTable);
    game::frontend::ResetOnlineOperation(task);
    game::frontend::SetOperationStepResult1();
    GuestPtr<game::frontend::OnlineOperationTask> t(task);
    // The running task while the operation's frames run, as the scheduler
    // would have it: what the operation spawns goes under it, and an
    // operation that ends itself (a failed session, a time-out) ends it.
    using game::framework::TaskNode;
    GuestPtr<TaskNode> running = game::framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    if (!running) return out;
    running->descriptor = GuestPtr<game::framework::TaskDescriptor>(game::framework::kGenericTaskDescriptorAddress);
    for (; frames < kSetUpFrames && !g_fightersStart.started; ++frames) {
        console.Frame();
        const GuestPtr<TaskNode> previous = game::framework::Scheduler()->current;
        game::framework::Scheduler()->current = running;
        game::frontend::UpdateOnlineOperation(task);
        game::framework::Scheduler()->current = previous;
        if (running->command == uint16_t{game::framework::kTaskCommandEnd}) break;
        pace();
    }
    out.setUpFrames = frames;
    out.outcome = t->outcome;
    out.timedOut = t->timedOut;
    out.lastNotice = t->lastNotice;
    out.operationResult = *game::frontend::OperationResult();
    if (!g_fightersStart.started) return out;
    out.started = 1;
    out.fightersCode = g_fightersStart.code;
    out.fightersPad = g_fightersStart.pad;
    out.listsShown = g_listsShown;
    out.ownSeed = t->seed;
    out.matchSeed = game::online::MatchState()->seed;
    // The scene that starts the fighters ends the operation, and the match
    // reads fighter i's pad from network pad i (the card exchange left the
    // local player's pad in its own fighter's record).
    if (side == 1 && joiner == Joiner::kListPick) game::frontend::EndBrowseTask(task);
    else game::frontend::EndOperationTask(task);
    // The tasks it spawned (its captions, its list) end with it, as the
    // descendants of its node would; the list pick spawned more of them
    // than the host.
    for (GuestAddress node : LiveTasks())
        if (!tasksBefore.count(node)) game::framework::FreeTaskTree(GuestPtr<game::framework::TaskNode>(node));
    game::framework::OrderFreeTaskNodes();
    for (int i = 0; i < 2; ++i) game::fight::GetFighterRecord(i)->padNumber = static_cast<int8_t>(i);
    settingUp = false;

    const GuestAddress match = console.CreateMatch();
    GuestPtr<game::online::NetMatch> m(match);
    for (int i = 0; i < 2; ++i) game::online::SetNetPadMatch(GuestPtr<game::input::NetPad>(world.NetPadAddress(i)), m);
    std::vector<GuestAddress> transport;
    for (GuestAddress block : LiveBlocks())
        if (!before.count(block)) transport.push_back(block);
    transport.push_back(world.NetPadAddress(0));
    matchrun::SetTransportBlocks(transport);
    // Each machine's own words: the online manager's word, and in the fighter
    // records the cards' name words (addresses of names in each machine's
    // own session entries) and pad maps (the card exchange writes the peer's
    // map into the peer's fighter only; the local fighter's stays as it was).
    std::vector<matchrun::ExcludedRange> local = {{"online manager word", game::online::kOnlineManagerWord,
                                                   game::online::kOnlineManagerWord + 4,
                                                   "the online layer's objects are each machine's own"}};
    for (int i = 0; i < 2; ++i) {
        const GuestAddress f = game::fight::GetFighterRecord(i).Address();
        const GuestAddress name = f + offsetof(game::fight::FighterRecord, card);
        local.push_back({"fighter card name word", name, name + 4, "a name in each machine's own session entries"});
        const GuestAddress map = f + offsetof(game::fight::FighterRecord, keyConfig);
        local.push_back({"fighter card pad map", map, map + 12, "written from the peer's card on the other machine"});
    }
    matchrun::SetLocalRanges(local);
    matchrun::PadScript script(47);
    std::vector<std::array<uint32_t, 2>> words;
    uint32_t stalledFrames = 0;
    while (out.hashCount < kFightFrames) {
        console.Frame();
        const uint32_t frame = out.hashCount;
        while (words.size() <= frame + 64) {
            uint32_t w[2];
            script.Next(w);
            words.push_back({w[0], w[1]});
        }
        const int32_t netFrame = m->currentFrame;
        const uint32_t word = netFrame >= 0 && size_t(netFrame) < words.size() ? words[netFrame][side] : 0;
        uint32_t pair[2];
        if (guest::testing::RunNetFrame(match, side, word, pair)) {
            stalledFrames = 0;
            world.Frame(pair);
            out.hashes[out.hashCount++] = matchrun::StateHash({});
            // For the report of a parting: the state after the first frames.
            if (out.hashCount == kSnapshotFrame)
                matchrun::WriteSnapshot(matchrun::TakeSnapshot({}), folder + "/side" + std::to_string(side) + ".snap");
            continue;
        }
        // A guard against a hang only (the peer's process has gone): 20 s of
        // the clock with no frame, far past the link's loss time-out.
        if (++stalledFrames > kStalledFramesMost) break;
        pace();
        zuk::chrono::Clock::AdvanceVirtualTicks(kTicksPerMillisecond);
    }
    settingUp = true;
    console.Leave(2000);
    matchrun::SetTransportBlocks({});
    matchrun::SetLocalRanges({});
    return out;
}

struct Road {
    const char* name;
    Joiner joiner;
};

class OperationPeersDeterminism : public ::testing::TestWithParam<Road> {};

TEST_P(OperationPeersDeterminism, TheLobbysOperationsStartTwoFightsThatHashAlike) {
    const Joiner joiner = GetParam().joiner;
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("operation-peers-fight-" + std::to_string(getpid()) + "-" + GetParam().name))
                                   .string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Ports of this test process's own (base + 6 and + 7 of its stride), shared by its two sides.
    const uint16_t portBase = static_cast<uint16_t>(20000 + (getpid() % 2048) * 16 + 6);
    const guest::testing::SharedFrameSteps steps;
    ASSERT_NE(steps.get(), nullptr);
    const std::vector<SideRun> r = guest::testing::RunInChildProcessesAtOnce<SideRun>(
        {[&] { return RunSide(0, joiner, folder, portBase, steps.get()); },
         [&] { return RunSide(1, joiner, folder, portBase, steps.get()); }},
        240);
    ASSERT_EQ(r.size(), 2u);
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s == 0 ? "host" : GetParam().name);
        ASSERT_EQ(r[s].started, 1u) << "the operation started the fighters (after " << r[s].setUpFrames
                                    << " frames: mode " << r[s].outcome << ", timed out " << r[s].timedOut
                                    << ", notice " << r[s].lastNotice << ", result " << r[s].operationResult << ")";
        EXPECT_EQ(r[s].fightersCode, 2);
        EXPECT_EQ(r[s].fightersPad, 0);
        EXPECT_EQ(r[s].matchSeed, r[0].ownSeed) << "the host's seed";
        ASSERT_EQ(r[s].hashCount, kFightFrames);
    }
    EXPECT_NE(r[0].ownSeed, r[1].ownSeed);
    EXPECT_EQ(r[0].listsShown, 0u);
    EXPECT_EQ(r[1].listsShown, joiner == Joiner::kListPick ? 1u : 0u) << "the list pick chose from a list";
    uint32_t first = kFightFrames;
    for (uint32_t i = 0; i < kFightFrames && first == kFightFrames; ++i)
        if (r[0].hashes[i] != r[1].hashes[i]) first = i;
    if (first != kFightFrames) {
        matchrun::Snapshot a, b;
        std::string where = "the snapshots could not be read";
        if (matchrun::ReadSnapshot(folder + "/side0.snap", a) && matchrun::ReadSnapshot(folder + "/side1.snap", b))
            where = matchrun::DescribeFirstDifference(a, b) + "\n" +
                    matchrun::FormatDifferences(a, matchrun::ListDifferences(a, b), 20);
        ADD_FAILURE() << "the fights part at frame " << first + 1 << " (after frame " << kSnapshotFrame << ": " << where
                      << ")";
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Roads, OperationPeersDeterminism,
                         ::testing::Values(Road{"QuickMatch", Joiner::kQuickMatch},
                                           Road{"ListPick", Joiner::kListPick}),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace

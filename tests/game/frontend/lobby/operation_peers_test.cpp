// The online operation tasks driven across processes through the fake online
// service: each console is a process of its own with the launcher, a fixture
// kind table and the manager's notifications; two consoles reach the card
// exchange (a host and a quick match, a host and a list pick), take the
// host's seed, reach phase 5 and start the fighters with the same random
// sources on both sides, then the wrap-up exchange ends both matches; the
// cancel, the invitation and the two time-outs (3,600 frames of waiting,
// 1,800 frames of the card exchange) each end the operation.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match/online_hooks.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_support.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/fade.h"
#include "game/framework/random.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/frontend/lobby/search_results.h"
#include "game/frontend/lobby/wait_panels.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_support.h"
#include "game/online/session/online_manager.h"
#include "game/records/image_constants.h"
#include "game/platform/mersenne_twister.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "operation_tables.h"
#include "screens_fixture.h"
#include "standins/xapi/online.h"
#include "support/child_run.h"
#include "support/fake_routine.h"
#include "support/net_pair.h"
#include "support/online_console.h"

namespace game::frontend::lobby_testing {

// The fixture kind tables' start routine: the operation's reset, then the
// step that puts the task in its operation mode.
void StartOperationForTest(GuestAddress task) {
    ResetOnlineOperation(task);
    SetOperationStepResult1();
}
GUEST_ROUTINE(StartOperationForTest);

namespace {

using guest::testing::FakeRoutine;

constexpr uint32_t kHostAddress = 0x7F000002, kJoinerAddress = 0x7F000003;
constexpr GuestAddress kPeerPadRecords = 0x825B3348;  // 136 bytes a pad; +4 the first input word
constexpr int32_t kPad = 0;                           // the signed-in profile's pad
// Frames of a console before it gives up: a guard against a hang only (a
// slow peer process costs frames, never the result).
constexpr uint32_t kFrameLimit = 200000;
constexpr uint32_t kMatchState = 11;
// The kinds the launcher spawns, with the fixture's tables at their image addresses.
constexpr int32_t kHostKind = 17, kQuickKind = 18, kBrowseKind = 19;
constexpr GuestAddress kHostTable = 0x82010DC0, kQuickTable = 0x82010CF0, kBrowseTable = 0x82010D10;

enum class Role : uint8_t { kHost, kQuick, kBrowse };

struct Plan {
    Role role = Role::kHost;
    uint32_t address = kHostAddress;
    uint32_t clockSeed = 0;       // each console's generators, seeded from its clock at start-up
    bool waitForListing = false;  // a joiner starts once the host's session is listed
    bool cancelWhenWaiting = false;
    bool inviteWhenWaiting = false;
    bool holdAtCards = false;  // stops running the task once the card exchange begins
    bool wrapUp = false;       // after the fighters start, the wrap-up exchange
    bool waitForPeer = false;  // runs on after its own end until the peer's mark is there
    char folder[200] = {};
    guest::testing::FrameSteps* steps = nullptr;  // the frames in step with the peer's
};

struct Outcome {
    uint32_t signedIn = 0;
    uint32_t launched = 0;
    uint32_t phasesSeen = 0;       // bit n: phase n seen in the operation mode
    uint32_t fightersStarted = 0;  // StartFightersForMatch calls
    int32_t fightersKind = -1, fightersPad = -1;
    uint32_t ownSeed = 0;      // the seed this console drew for the match
    uint32_t matchSeed = 0;    // the seed phase 5 took
    uint64_t randomHash = 0;   // the fight's random sources once the fighters start
    uint32_t listsShown = 0;   // result lists the operation opened
    uint32_t cardsFrom = 0;    // the frame the card exchange began
    uint32_t noticesFrom = 0;  // the frame the operation turned to its notices
    uint32_t taskEnded = 0;
    int32_t operationResult = 0;
    uint32_t timedOut = 0;
    int32_t lastNotice = 0;
    uint32_t framesInOperation = 0;
    uint32_t wrapUpStep = 0;
    uint32_t tornDown = 0;
    uint32_t frames = 0;
};

uint64_t Fnv(uint64_t h, GuestAddress at, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) h = (h ^ Load8(at + i)) * 1099511628211ull;
    return h;
}

// What the fight draws from: the platform's Mersenne Twister and the
// framework's generators, with their next draws.
uint64_t RandomSourcesHash() {
    uint64_t h = Fnv(1469598103934665603ull, platform::kGlobalMersenneTwister, sizeof(platform::MersenneTwister));
    h = Fnv(h, framework::kRandomStateAddress, sizeof(framework::RandomState));
    for (int i = 0; i < 16; ++i) {
        h = (h ^ platform::RandomNext32()) * 1099511628211ull;
        h = (h ^ framework::RandomNextA()) * 1099511628211ull;
    }
    return h;
}

class OperationPeersTest : public ScreensTest {
protected:
    OperationPeersTest() {
        folder_ =
            std::filesystem::temp_directory_path() /
            ("operation-peers-" + std::to_string(getpid()) + "-" +
             std::to_string(std::hash<std::string>{}(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // Ports of this test process's own (base + 2 and + 3 of its stride), shared by its consoles.
        portBase_ = static_cast<uint16_t>(20000 + (getpid() % 2048) * 16 + 2);
        ClearRecentIds();
        std::memset(HostPtr(online::kOnlineMatchStateAddress), 0, sizeof(online::OnlineMatchState));
        *OperationStepResult() = 0;
        *OperationResult() = 0;
        Store8(progress::kInvitationAcceptedAddress, 0);
        for (uint32_t p = 0; p < 4; ++p) Store32(kPeerPadRecords + 136 * p + 4, 0);
        PlaceListenerTable();
        const GuestAddress start = GUEST_ADDRESS_OF(StartOperationForTest);
        const GuestAddress update = GUEST_ADDRESS_OF(UpdateOperationTask), end = GUEST_ADDRESS_OF(EndOperationTask);
        PlaceKindTable(kHostTable, GUEST_ADDRESS_OF(UpdateWatchingInvite), end, GUEST_ADDRESS_OF(BeginHostSession),
                       GUEST_ADDRESS_OF(PollInviteFriends), GUEST_ADDRESS_OF(CompleteWithResult4), start);
        PlaceKindTable(kQuickTable, update, end, GUEST_ADDRESS_OF(BeginQuickMatchDefault), GUEST_ADDRESS_OF(PollCancel),
                       GUEST_ADDRESS_OF(CompleteWithResult4), start);
        PlaceKindTable(kBrowseTable, update, GUEST_ADDRESS_OF(EndBrowseTask), GUEST_ADDRESS_OF(BeginListOrJoin),
                       GUEST_ADDRESS_OF(PollCancelUnlessListShown), GUEST_ADDRESS_OF(CompleteBrowse), start);
        platform::ConstructGlobalMersenneTwister();
        flow::GetGameState()->wordF4 = 1;
        // The screens the operation opens and draws are not its concern here:
        // the wait captions, prompts, dialogs and the result list are made
        // on their nodes with nothing to show (counted as closed).
        auto quiet = [](GuestAddress node) {
            GuestPtr<framework::TaskNode>(node)->descriptor =
                GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
            return GuestAddress{0};
        };
        captionA_.Invokes(quiet);
        captionB_.Invokes(quiet);
        prompt_.Invokes(quiet);
        dialog_.Invokes([quiet](GuestAddress node, GuestAddress, int32_t, int32_t) { return quiet(node); });
        // The result list: its row 0 chosen at once (result 0 with the index at +104).
        list_.Invokes([](GuestAddress node, int32_t, GuestAddress, GuestAddress, uint32_t) {
            GuestPtr<framework::TaskNode>(node)->descriptor =
                GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
            Store32(node + 104, 0);
            Store32(node + 148, 0);
            return node;
        });
        screenFound_.Returns(0);
    }
    ~OperationPeersTest() override { std::filesystem::remove_all(folder_); }

    Plan Make(Role role, uint32_t address, uint32_t clockSeed) const {
        Plan p;
        p.role = role;
        p.address = address;
        p.clockSeed = clockSeed;
        std::strncpy(p.folder, folder_.c_str(), sizeof(p.folder) - 1);
        return p;
    }

    // One console's run in its own process.
    Outcome RunConsole(const Plan& plan) {
        Outcome out;
        guest::testing::PlaceNetImageConstants();
        uint32_t now = 100000;
        FakeRoutine<uint32_t()> tick(GUEST_ADDRESS_OF(xapi::GetTickCount));
        tick.Invokes([&now] { return now; });
        // Each console's generators start from its own clock, as at start-up.
        framework::MersenneTwisterSeed(plan.clockSeed);
        framework::SeedRandomGenerators(plan.clockSeed);
        platform::SeedMersenneTwister(plan.clockSeed ^ 0x5A5A5A5Au);
        guest::testing::OnlineConsolePlan p;
        p.host = plan.role == Role::kHost;
        p.address = plan.address;
        p.portBase = portBase_;
        p.folder = plan.folder;
        p.steps = plan.steps;
        // Each frame is 2 ms of the console's clock until the match state;
        // there the card exchange and the wrap-up are counted in frames and
        // the clock stands, so a peer whose process is slow to run is never
        // taken for a silent one (and the 1,800 frames of an unanswered
        // exchange are the exchange's own time-out).
        const guest::testing::OnlineConsole* self = nullptr;
        guest::testing::OnlineConsole console(p, [&now, &self] {
            if (self == nullptr || self->state() != kMatchState) now += 2;
        });
        self = &console;
        if (!console.SignIn()) return out;
        out.signedIn = 1;
        const std::filesystem::path folder(plan.folder);
        const std::filesystem::path myMark = folder / (p.host ? "host-done" : "joiner-done");
        const std::filesystem::path peerMark = folder / (p.host ? "joiner-done" : "host-done");
        auto pace = [] {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        };  // pacing: the other process's turn

        if (plan.waitForListing) {
            for (; out.frames < kFrameLimit && xapi::ListOnlineSessions().empty(); ++out.frames) {
                console.Frame();
                pace();
            }
        }
        // The launcher: the outcome-wait task spawns the operation of GameState +0x24.
        GuestPtr<framework::TaskNode> launcher = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
        launcher->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        GuestPtr<OutcomeWaitTask>(launcher.Address())->pad = kPad;
        flow::GetGameState()->word24 = plan.role == Role::kHost    ? kHostKind
                                       : plan.role == Role::kQuick ? kQuickKind
                                                                   : kBrowseKind;
        framework::Scheduler()->current = launcher;
        LaunchOnlineOperation(launcher);
        framework::Scheduler()->current = root_;
        GuestAddress task = 0;
        for (GuestPtr<framework::TaskNode> n = root_; n; n = n->next)
            if (n->parent.Address() == launcher.Address() && IsLive(n.Address())) task = n.Address();
        if (task == 0) return out;
        out.launched = 1;
        GuestPtr<OnlineOperationTask> t(task);

        bool held = false;
        for (; out.frames < kFrameLimit; ++out.frames) {
            console.Frame();
            if (!IsLive(task)) {
                out.taskEnded = 1;
                break;
            }
            if (t->outcome == 0) out.phasesSeen |= 1u << (t->phase & 31);
            if (t->outcome == 0 && t->phase == kPhaseCards && out.cardsFrom == 0) out.cardsFrom = out.frames;
            if (t->outcome == 2 && out.noticesFrom == 0) out.noticesFrom = out.frames;
            if (plan.holdAtCards && t->phase == kPhaseCards) held = true;
            if (!held) Frame();
            if (t->outcome == 0 && t->phase == kPhaseWaiting) {
                if (plan.cancelWhenWaiting) Store32(kPeerPadRecords + 136 * kPad + 4, 0x20);
                if (plan.inviteWhenWaiting) Store8(progress::kInvitationAcceptedAddress, 1);
            }
            if (fighters_.callCount() > 0) break;
            // A console that holds its task waits for the peer's end.
            if (held && std::filesystem::exists(peerMark)) break;
            pace();
        }
        out.timedOut = t->timedOut;
        out.lastNotice = t->lastNotice;
        out.framesInOperation = out.frames;
        out.operationResult = *OperationResult();
        out.fightersStarted = uint32_t(fighters_.callCount());
        out.listsShown = uint32_t(list_.callCount());
        if (out.fightersStarted > 0) {
            out.fightersKind = std::get<0>(fighters_.calls()[0]);
            out.fightersPad = std::get<1>(fighters_.calls()[0]);
            out.ownSeed = t->seed;
            out.matchSeed = online::MatchState()->seed;
            out.randomHash = RandomSourcesHash();
        }
        if (!std::filesystem::exists(myMark)) std::ofstream{myMark};
        if (plan.wrapUp && out.fightersStarted > 0) WrapUp(console, out, t->side0 != 0 ? 0 : 1, peerMark, pace);
        // A console the peer still needs runs on until the peer's mark is there.
        for (; plan.waitForPeer && out.frames < kFrameLimit && !std::filesystem::exists(peerMark); ++out.frames) {
            console.Frame();
            pace();
        }
        console.Leave(2000);
        return out;
    }

    // The online wrap-up state on both consoles: each sends its result until
    // the peer has answered and sent its own, then the result screen and the
    // end of the online match.
    template <class Pace>
    void WrapUp(guest::testing::OnlineConsole& console, Outcome& out, int32_t side,
                const std::filesystem::path& peerMark, Pace pace) {
        const std::filesystem::path wrapMark = peerMark.parent_path() / (side == 0 ? "host-wrapped" : "joiner-wrapped");
        const std::filesystem::path peerWrapMark =
            peerMark.parent_path() / (side == 0 ? "joiner-wrapped" : "host-wrapped");
        // The scene's listener, its table as the image holds it.
        const GuestAddress table = image::kSceneSyncListenerTable;
        std::memset(HostPtr(table), 0, 40);
        Store32(table + 0, GUEST_ADDRESS_OF(flow::DeleteSceneSyncListener));
        Store32(table + 4, GUEST_ADDRESS_OF(flow::HandleOnlineSessionEnd));
        Store32(table + 28, GUEST_ADDRESS_OF(flow::OnSceneSyncPeerLost));
        Store32(table + 36, GUEST_ADDRESS_OF(flow::HandleSceneSyncMessage));
        flow::GameState& game = *flow::GetGameState();
        game.gameMode = flow::kGameModeOnline;
        game.sceneState = flow::kSceneStateOnlineWrapUp;
        game.soloFighter = side;
        game.byte1A = 0;  // both consoles saw side 0 win
        game.stateFrames = 0;
        flow::ReplaceSceneSyncListener();
        for (; out.frames < kFrameLimit; ++out.frames) {
            console.Frame();
            flow::SceneStateOnlineWrapUp();
            game.stateFrames = game.stateFrames + 1;
            const uint32_t step = Load32(flow::kWrapUpStepAddress);
            if ((step == 2 || step == 3) && !std::filesystem::exists(wrapMark)) std::ofstream{wrapMark};
            if ((step == 2 || step == 3) && std::filesystem::exists(peerWrapMark)) break;
            pace();
        }
        out.wrapUpStep = Load32(flow::kWrapUpStepAddress);
        // The result screen's time passes: the match ends.
        game.stateFrames = game.sceneLength;
        flow::SceneStateOnlineWrapUp();
        out.tornDown = uint32_t(tearDown_.callCount());
    }

    // Two consoles of one session run their frames in step (their time-outs
    // are counted in frames); consoles of services of their own do not.
    std::vector<Outcome> RunBoth(Plan a, Plan b, bool peers = true) {
        const guest::testing::SharedFrameSteps steps;
        if (peers) {
            EXPECT_NE(steps.get(), nullptr);
            a.steps = b.steps = steps.get();
        }
        return guest::testing::RunInChildProcessesAtOnce<Outcome>(
            {[this, a] { return RunConsole(a); }, [this, b] { return RunConsole(b); }}, 90);
    }

    std::filesystem::path folder_;
    uint16_t portBase_ = 0;
    FakeRoutine<uint32_t(int32_t)> screenFound_{&frontend::FindScreenById};
    FakeRoutine<void()> cursors_{&RefreshLobbyListCursors};
    FakeRoutine<void(uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t)> header_{&DrawScreenHeaderAndPrompts};
    FakeRoutine<GuestAddress(GuestAddress)> captionA_{&CreateWaitCaptionA};
    FakeRoutine<GuestAddress(GuestAddress)> captionB_{&CreateWaitCaptionB};
    FakeRoutine<GuestAddress(GuestAddress)> prompt_{&CreatePromptPanel};
    FakeRoutine<GuestAddress(GuestAddress, GuestAddress, int32_t, int32_t)> dialog_{&InitMessageDialog};
    FakeRoutine<GuestAddress(GuestAddress, int32_t, GuestAddress, GuestAddress, uint32_t)> list_{
        &CreateSearchResultList};
    FakeRoutine<void(GuestAddress)> objectClose_{&frontend::RequestObjectClose};
    FakeRoutine<void(int32_t)> screenClose_{&frontend::CloseScreenByIdB};
    FakeRoutine<uint32_t(GuestAddress, GuestAddress)> padEntry_{&frontend::RefreshPlayerPadEntry};
    FakeRoutine<int32_t(int32_t, float)> sound_{&sound::PlaySoundEffect};
    FakeRoutine<uint32_t()> upload_{&progress::UploadOnlineRecord};
    FakeRoutine<uint32_t()> storage_{&progress::IsStorageRequestPending};
    FakeRoutine<int32_t(int32_t)> subState_{&flow::SetSystemSubState};
    FakeRoutine<void(int32_t, int32_t)> fighters_{&flow::StartFightersForMatch};
    // The wrap-up's neighbours.
    FakeRoutine<void(int32_t, int32_t, float, float, float)> fade_{&framework::FadeStart};
    FakeRoutine<void()> music_{&flow::StartModeMusicAtFrame240};
    FakeRoutine<void(GuestAddress)> resultTask_{&frontend::ConstructOnlineResultTask};
    FakeRoutine<uint32_t()> resultDone_{&frontend::IsOnlineResultFinished};
    FakeRoutine<void()> tearDown_{&flow::TearDownOnlineMatch};
};

struct Road {
    const char* name;
    Role joiner;
};

class OperationRoadTest : public OperationPeersTest, public ::testing::WithParamInterface<Road> {};

TEST_P(OperationRoadTest, BothConsolesExchangeCardsTakeTheHostsSeedStartTheFightAndWrapUp) {
    resultDone_.Returns(1);
    Plan host = Make(Role::kHost, kHostAddress, 1111);
    Plan joiner = Make(GetParam().joiner, kJoinerAddress, 2222);
    joiner.waitForListing = true;
    for (Plan* p : {&host, &joiner}) {
        p->wrapUp = true;
        p->waitForPeer = true;
    }
    const std::vector<Outcome> o = RunBoth(host, joiner);
    ASSERT_EQ(o.size(), 2u);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "host" : "joiner");
        ASSERT_EQ(o[c].launched, 1u);
        ASSERT_EQ(o[c].fightersStarted, 1u)
            << "after " << o[c].frames << " frames, phases seen " << o[c].phasesSeen << ", notice " << o[c].lastNotice;
        EXPECT_EQ(o[c].fightersKind, 2);
        EXPECT_EQ(o[c].fightersPad, kPad);
        // Through the wait (2), the card exchange (3), the storage (4) and phase 5.
        for (uint32_t phase : {kPhaseWaiting, kPhaseCards, kPhaseStorage, kPhaseFinishing})
            EXPECT_NE(o[c].phasesSeen & (1u << phase), 0u) << phase;
        EXPECT_EQ(o[c].matchSeed, o[0].ownSeed) << "the host's seed wins";
        EXPECT_EQ(o[c].wrapUpStep, 2u) << "the exchange answered on both sides";
        EXPECT_EQ(o[c].tornDown, 1u) << "the match ended";
    }
    EXPECT_NE(o[0].ownSeed, o[1].ownSeed) << "the consoles drew different seeds of their own";
    EXPECT_EQ(o[0].listsShown, 0u);
    EXPECT_EQ(o[1].listsShown, GetParam().joiner == Role::kBrowse ? 1u : 0u) << "the list pick chose from a list";
    EXPECT_EQ(o[0].randomHash, o[1].randomHash) << "the fight draws the same numbers on both consoles";
}

INSTANTIATE_TEST_SUITE_P(Roads, OperationRoadTest,
                         ::testing::Values(Road{"QuickMatch", Role::kQuick}, Road{"ListPick", Role::kBrowse}),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// A cancel while the quick match waits in a session of its own, and an
// invitation accepted while the host waits for a joiner: each ends its
// operation (step 5: result 1). The two consoles use services of their own.
TEST_F(OperationPeersTest, ACancelAndAnInvitationEachEndTheirOperation) {
    std::filesystem::create_directories(folder_ / "a");
    std::filesystem::create_directories(folder_ / "b");
    Plan quick = Make(Role::kQuick, kJoinerAddress, 3);
    std::strncpy(quick.folder, (folder_ / "a").c_str(), sizeof(quick.folder) - 1);
    quick.cancelWhenWaiting = true;
    Plan host = Make(Role::kHost, kHostAddress, 4);
    std::strncpy(host.folder, (folder_ / "b").c_str(), sizeof(host.folder) - 1);
    host.inviteWhenWaiting = true;
    const std::vector<Outcome> o = RunBoth(quick, host, false);
    ASSERT_EQ(o.size(), 2u);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "cancel" : "invitation");
        ASSERT_EQ(o[c].launched, 1u);
        EXPECT_NE(o[c].phasesSeen & (1u << kPhaseWaiting), 0u);
        EXPECT_EQ(o[c].taskEnded, 1u);
        EXPECT_EQ(o[c].operationResult, 1);
        EXPECT_EQ(o[c].fightersStarted, 0u);
    }
}

// A host nobody joins: after 3,600 frames of waiting the operation stops
// the session and ends through the prompt (step 5: result 1).
TEST_F(OperationPeersTest, AWaitOfThreeThousandSixHundredFramesEndsTheOperation) {
    const Outcome o =
        guest::testing::RunInChildProcess<Outcome>([this] { return RunConsole(Make(Role::kHost, kHostAddress, 5)); });
    ASSERT_EQ(o.launched, 1u);
    EXPECT_EQ(o.timedOut, 1u) << "phases seen " << o.phasesSeen << ", notice " << o.lastNotice;
    EXPECT_EQ(o.taskEnded, 1u);
    EXPECT_EQ(o.operationResult, 1);
    EXPECT_GE(o.framesInOperation, uint32_t(kOperationTimeoutFrames));
    EXPECT_LT(o.framesInOperation, uint32_t(kOperationTimeoutFrames) + 600);
}

// A joiner whose console stops running its operation once the card
// exchange begins (its listener still acknowledges the host's card): the
// host's exchange never completes and after 1,800 frames the peer counts as
// lost; the operation ends through the notices (a lost connection is
// decisive: result 2).
TEST_F(OperationPeersTest, ACardExchangeOfEighteenHundredFramesEndsTheOperation) {
    Plan host = Make(Role::kHost, kHostAddress, 6);
    Plan joiner = Make(Role::kQuick, kJoinerAddress, 7);
    joiner.waitForListing = true;
    joiner.holdAtCards = true;
    const std::vector<Outcome> o = RunBoth(host, joiner);
    ASSERT_EQ(o.size(), 2u);
    ASSERT_EQ(o[0].launched, 1u);
    EXPECT_NE(o[0].phasesSeen & (1u << kPhaseCards), 0u);
    EXPECT_EQ(o[0].fightersStarted, 0u);
    EXPECT_EQ(o[0].taskEnded, 1u);
    EXPECT_EQ(o[0].lastNotice, int32_t(online::kEventConnectionLost));
    EXPECT_EQ(o[0].operationResult, 2);
    // The exchange's own time-out, not the session dropping a silent peer.
    EXPECT_GE(o[0].noticesFrom - o[0].cardsFrom, uint32_t(kCardExchangeTimeoutFrames));
    EXPECT_LT(o[0].noticesFrom - o[0].cardsFrom, uint32_t(kCardExchangeTimeoutFrames) + 60);
    EXPECT_NE(o[1].phasesSeen & (1u << kPhaseCards), 0u) << "the joiner reached the exchange";
    EXPECT_EQ(o[1].fightersStarted, 0u);
}

}  // namespace
}  // namespace game::frontend::lobby_testing

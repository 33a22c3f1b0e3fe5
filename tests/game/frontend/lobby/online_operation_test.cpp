// The online operation tasks: the launcher, the base frame routine's step
// results and modes, the kinds' routines in every role of a fixture kind
// table, the listener's routines and the match-card exchange.
#include "game/frontend/lobby/online_operation.h"

#include <cstring>
#include <vector>

#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/random.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/frontend/lobby/search_results.h"
#include "game/frontend/lobby/wait_panels.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_support.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/player_services.h"
#include "game/online/session/session_record.h"
#include "game/records/image_constants.h"
#include "game/platform/mersenne_twister.h"
#include "game/progress/slot_maps.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/screens/button_assignments.h"
#include "game/text/text_tables.h"
#include "operation_tables.h"
#include "screens_fixture.h"
#include "support/fake_routine.h"
#include "support/online_world.h"
#include "game/frontend/lobby/leaderboard_browser.h"

namespace game::frontend::lobby_testing {
namespace {

using guest::testing::FakeRoutine;

constexpr GuestAddress kKindTable = 0x82010DC0;
constexpr uint32_t kPadRecords = 0x825B3348;

class OperationTest : public ScreensTest {
protected:
    OperationTest() {
        ClearRecentIds();
        std::memset(HostPtr(online::kOnlineMatchStateAddress), 0, sizeof(online::OnlineMatchState));
        *OperationStepResult() = 0;
        *OperationResult() = 0;
        Store8(progress::kInvitationAcceptedAddress, 0);
        world = guest::testing::PlaceOnlineWorld(2, true);
        PlaceListenerTable();
        PlaceKindTable(kKindTable, GUEST_ADDRESS_OF(UpdateOperationTask), GUEST_ADDRESS_OF(EndOperationTask),
                       GUEST_ADDRESS_OF(BeginQuickMatch), GUEST_ADDRESS_OF(PollCancel),
                       GUEST_ADDRESS_OF(CompleteToScreenA));
        for (uint32_t p = 0; p < 4; ++p) Store32(kPadRecords + 136 * p + 4, 0);
        screenFound.Returns(0);
    }

    GuestAddress NewTask(GuestAddress table = kKindTable) {
        GuestAddress node = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address();
        InitOnlineOperationTask(node, 1, 31, 0x82AA0000, 2048);
        Store32(node, table);
        ResetOnlineOperation(node);
        *OperationStepResult() = 0;
        return node;
    }
    GuestPtr<OnlineOperationTask> T(GuestAddress task) { return GuestPtr<OnlineOperationTask>(task); }
    GuestAddress L(GuestAddress task) { return task + 80; }
    void Press(uint32_t pad, uint32_t keys) { Store32(kPadRecords + 136 * pad + 4, keys); }
    uint32_t FrameWord(GuestAddress task) { return Load32(task + 0x44); }

    // The first live node spawned under `parent`.
    GuestAddress ChildOf(GuestAddress parent) {
        for (GuestPtr<framework::TaskNode> n = root_; n; n = n->next)
            if (n->parent.Address() == parent && IsLive(n.Address())) return n.Address();
        return 0;
    }

    guest::testing::OnlineWorld world;
    GuestAddress lastTask = 0;
    FakeRoutine<uint32_t(int32_t)> screenFound{&frontend::FindScreenById};
    FakeRoutine<void()> cursors{&RefreshLobbyListCursors};
    FakeRoutine<void(uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t)> header{&DrawScreenHeaderAndPrompts};
    FakeRoutine<uint32_t(GuestAddress)> stop{&online::RequestOnlineStop};
    FakeRoutine<void(GuestAddress, GuestAddress, uint32_t)> send{&online::SendToOnlinePeer};
};

// ---- the base frame routine ------------------------------------------------------------------

TEST_F(OperationTest, StepResultsSwitchModesOrEndTheTask) {
    FakeRoutine fighters(&flow::StartFightersForMatch);
    struct Case {
        int16_t code;
        int32_t outcome;  // the outcome word after the frame
        int16_t after;    // the step result after it
        int32_t result;   // OperationResult
        bool ended;
    };
    for (Case c :
         {Case{-1, -1, 0, 0, false}, Case{1, 0, 0, 0, false}, Case{2, 1, 0, 0, false}, Case{3, 3, 0, 0, false},
          Case{5, -1, 0, 1, true}, Case{6, -1, 0, 2, true}, Case{4, -1, 4, 0, false}, Case{9, -1, 0, 0, false}}) {
        GuestAddress task = NewTask();
        *OperationStepResult() = c.code;
        *OperationResult() = 0;
        framework::Scheduler()->current = GuestPtr<framework::TaskNode>(task);
        UpdateOnlineOperation(task);
        framework::Scheduler()->current = root_;
        EXPECT_EQ(T(task)->outcome, c.outcome) << c.code;
        EXPECT_EQ(*OperationStepResult(), c.after) << c.code;
        EXPECT_EQ(*OperationResult(), c.result) << c.code;
        EXPECT_EQ(GuestPtr<framework::TaskNode>(task)->command == framework::kTaskCommandEnd, c.ended) << c.code;
        EXPECT_EQ(T(task)->phase, 0u) << c.code << ": nothing else ran";
        GuestPtr<framework::TaskNode>(task)->command = 0;
    }
    ASSERT_EQ(fighters.callCount(), 1u);
    EXPECT_EQ(std::get<0>(fighters.calls()[0]), 2);
    EXPECT_EQ(std::get<1>(fighters.calls()[0]), 1) << "the pad";
}

TEST_F(OperationTest, AfterAResetNoModeRunsAndTheNextFramesEndWithOutcome1) {
    GuestAddress task = NewTask();
    EXPECT_EQ(T(task)->outcome, -1);
    UpdateOnlineOperation(task);
    EXPECT_EQ(*OperationStepResult(), 5);
    framework::Scheduler()->current = GuestPtr<framework::TaskNode>(task);
    UpdateOnlineOperation(task);
    framework::Scheduler()->current = root_;
    EXPECT_EQ(*OperationResult(), 1);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(task)->command, framework::kTaskCommandEnd);
}

TEST_F(OperationTest, AnOpenScreenHoldsTheFrameAndOutcome2ClosesIt) {
    FakeRoutine closeScreen(&frontend::CloseScreenByIdB);
    GuestAddress task = NewTask();
    T(task)->screen = 7;
    T(task)->outcome = 2;
    screenFound.Returns(1);
    UpdateOnlineOperation(task);
    ASSERT_EQ(closeScreen.callCount(), 1u);
    EXPECT_EQ(std::get<0>(closeScreen.calls()[0]), 7);
    EXPECT_EQ(T(task)->phase, 0u);
    EXPECT_EQ(IsRecentIdQueueEmpty(), 1u) << "the notices did not run";
}

TEST_F(OperationTest, TheOperationBeginsWaitsTimesOutAndEndsThroughThePrompt) {
    FakeRoutine quick(&online::RequestQuickMatch);
    quick.Returns(1);
    GuestAddress task = NewTask();
    T(task)->outcome = 0;
    online::MatchState()->rating = 1234;
    online::MatchState()->requestMode = 2;
    online::MatchState()->requestYesNo = 5;
    UpdateOnlineOperation(task);
    ASSERT_EQ(quick.callCount(), 1u);
    EXPECT_EQ(T(task)->phase, kPhaseBegun);
    EXPECT_EQ(T(task)->timedWait, 1);
    const GuestAddress panel = T(task)->panel;
    ASSERT_NE(panel, 0u) << "the wait caption";
    OnOperationStarted(L(task));
    EXPECT_EQ(T(task)->phase, kPhaseWaiting);
    Store32(task + 0x44, 3599);
    UpdateOnlineOperation(task);
    EXPECT_EQ(T(task)->phase, kPhaseWaiting);
    EXPECT_EQ(header.callCount(), 1u) << "the per-frame routine drew its prompt";
    UpdateOnlineOperation(task);
    EXPECT_EQ(T(task)->phase, kPhaseFinishing) << "3,600 frames";
    EXPECT_EQ(T(task)->timedOut, 1);
    EXPECT_EQ(stop.callCount(), 1u);
    GuestPtr<WaitPanel>(panel)->frameState = kWindowClosed;
    UpdateOnlineOperation(task);
    EXPECT_EQ(*OperationStepResult(), 2);
    UpdateOnlineOperation(task);
    EXPECT_EQ(T(task)->outcome, 1) << "the confirmation prompt";
    UpdateOnlineOperation(task);
    EXPECT_EQ(T(task)->phase, 2u);
    Press(1, 0x40);
    UpdateOnlineOperation(task);
    EXPECT_EQ(T(task)->phase, 5u);
    if (T(task)->panel != 0u) GuestPtr<WaitPanel>(T(task)->panel)->frameState = kWindowClosed;
    UpdateOnlineOperation(task);
    EXPECT_EQ(*OperationStepResult(), 5);
}

TEST_F(OperationTest, ANotStartedOperationBecomesNotice1) {
    FakeRoutine quick(&online::RequestQuickMatch);
    quick.Returns(0);
    FakeRoutine post(&online::PostOnlineEvent);
    post.Invokes([&](GuestAddress, uint32_t code) { OnOperationEvent(L(lastTask), code); });
    lastTask = NewTask();
    T(lastTask)->outcome = 0;
    UpdateOnlineOperation(lastTask);
    EXPECT_EQ(T(lastTask)->outcome, 2);
    EXPECT_EQ(T(lastTask)->phase, 0u);
    EXPECT_EQ(PeekRecentId(), 1);
    EXPECT_EQ(stop.callCount(), 1u);
}

TEST_F(OperationTest, NoticeChoiceAndTheStepItEndsWith) {
    FakeRoutine dialogs(&InitMessageDialog);
    dialogs.Invokes([](GuestAddress node, GuestAddress, int32_t, int32_t) { return node; });
    struct Case {
        std::vector<int32_t> queue;
        int32_t shown;
        int16_t step;
    };
    for (const Case& c : {Case{{1, 5, 9}, 9, 5}, Case{{3, 5}, 3, 5}, Case{{8}, 8, 6}, Case{{13}, 13, 6},
                          Case{{14}, 14, 6}, Case{{1}, 1, 5}, Case{{}, 0, 5}}) {
        ClearRecentIds();
        for (int32_t n : c.queue) AddRecentId(n);
        GuestAddress task = NewTask();
        T(task)->outcome = 2;
        const size_t before = dialogs.callCount();
        UpdateOnlineOperation(task);
        ASSERT_EQ(dialogs.callCount(), before + 1);
        EXPECT_EQ(std::get<2>(dialogs.calls().back()), c.shown);
        EXPECT_EQ(std::get<1>(dialogs.calls().back()), kPadRecords + 136);
        EXPECT_EQ(PeekRecentId(), c.shown) << "the queue holds the chosen one";
        Press(1, 0x40);
        UpdateOnlineOperation(task);
        Press(1, 0);
        EXPECT_EQ(T(task)->phase, 5u);
        GuestPtr<MessageDialogTask>(T(task)->dialog)->windowState = kWindowClosed;
        UpdateOnlineOperation(task);
        EXPECT_EQ(*OperationStepResult(), c.step) << c.shown;
        EXPECT_EQ(T(task)->dialog, 0u);
    }
}

TEST_F(OperationTest, AMissingDialogOrPromptCountsAsClosed) {
    GuestAddress task = NewTask();
    AddRecentId(8);
    T(task)->outcome = 2;
    ExhaustPool();
    UpdateOnlineOperation(task);
    EXPECT_EQ(T(task)->dialog, 0u);
    UpdateOnlineOperation(task);
    UpdateOnlineOperation(task);
    EXPECT_EQ(*OperationStepResult(), 6);
    *OperationStepResult() = 0;
    T(task)->outcome = 1;
    for (int i = 0; i < 3; ++i) UpdateOnlineOperation(task);
    EXPECT_EQ(*OperationStepResult(), 5) << "no prompt panel: the prompt ends";
}

TEST_F(OperationTest, TheResultListModeShowsAListAndReactsToItsResult) {
    FakeRoutine lists(&CreateSearchResultList);
    lists.Invokes([](GuestAddress node, int32_t, GuestAddress, GuestAddress, uint32_t) { return node; });
    GuestAddress task = NewTask();
    T(task)->outcome = 3;
    UpdateOnlineOperation(task);
    ASSERT_EQ(lists.callCount(), 1u);
    EXPECT_EQ(std::get<1>(lists.calls()[0]), 1);
    EXPECT_EQ(std::get<2>(lists.calls()[0]), 0x82AA0000u);
    EXPECT_EQ(std::get<3>(lists.calls()[0]), task + 148);
    const GuestAddress list = T(task)->resultList;
    Store32(list + 148, 2);
    UpdateOnlineOperation(task);
    EXPECT_EQ(T(task)->phase, 2u) << "browsing";
    Store32(list + 148, 0);
    UpdateOnlineOperation(task);
    EXPECT_EQ(*OperationStepResult(), 1);
    EXPECT_EQ(T(task)->phase, 0u);
    *OperationStepResult() = 0;
    UpdateOnlineOperation(task);  // a second list; the first is ended
    EXPECT_EQ(GuestPtr<framework::TaskNode>(list)->state, framework::kTaskStateFinish);
    Store32(T(task)->resultList, 0);
    Store32(T(task)->resultList + 148, 3);
    UpdateOnlineOperation(task);
    EXPECT_EQ(T(task)->phase, 5u);
    UpdateOnlineOperation(task);
    EXPECT_EQ(T(task)->resultList, 0u);

    ExhaustPool();
    T(task)->phase = 0;
    UpdateOnlineOperation(task);
    UpdateOnlineOperation(task);
    EXPECT_EQ(*OperationStepResult(), 5) << "no list: the step ends";
}

// ---- the launcher ----------------------------------------------------------------------------

TEST_F(OperationTest, TheLauncherSpawnsTheKindsOperation) {
    FakeRoutine lookup(&text::LookupText);
    lookup.Invokes([](uint32_t id, int32_t) { return id ^ 0x80000000u; });
    FakeRoutine browser(&InitLeaderboardBrowser);
    struct Case {
        int32_t kind;
        uint32_t text;
        GuestAddress table;
        uint32_t screen;
    };
    for (Case c : {Case{17, 0x810000F8, 0x82010DC0, 31}, Case{18, 0x810000FC, 0x82010CF0, 32},
                   Case{19, 0x810000FD, 0x82010D10, 33}, Case{20, 0x8F00004F, 0x82010D30, 34},
                   Case{22, 0x81000108, 0x82010D80, 34}, Case{23, 0x82003C1B, 0x82010DA0, 34}}) {
        flow::GetGameState()->word24 = c.kind;
        GuestAddress launcher = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address();
        GuestPtr<OutcomeWaitTask> w(launcher);
        w->textureData = 0x82BB0000;
        w->pad = 2;
        framework::Scheduler()->current = GuestPtr<framework::TaskNode>(launcher);
        LaunchOnlineOperation(GuestPtr<framework::TaskNode>(launcher));
        framework::Scheduler()->current = root_;
        EXPECT_EQ(*OperationResult(), -1);
        EXPECT_EQ(w->text, c.text) << c.kind;
        GuestPtr<framework::TaskNode> child(ChildOf(launcher));
        ASSERT_TRUE(child) << c.kind;
        GuestPtr<OnlineOperationTask> t(child.Address());
        EXPECT_EQ(Load32(child.Address()), c.table) << c.kind;
        EXPECT_EQ(t->listener, image::kOperationListenerVtable);
        EXPECT_EQ(t->pad, 2u);
        EXPECT_EQ(t->screenNumber, c.screen);
        EXPECT_EQ(t->textureData, 0x82BB0000u);
    }
    flow::GetGameState()->word24 = 21;
    GuestAddress launcher = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address();
    GuestPtr<OutcomeWaitTask>(launcher)->pad = 3;
    GuestPtr<OutcomeWaitTask>(launcher)->textureData = 0x82CC0000;
    LaunchOnlineOperation(GuestPtr<framework::TaskNode>(launcher));
    ASSERT_EQ(browser.callCount(), 1u);
    EXPECT_EQ(std::get<1>(browser.calls()[0]), 0u);
    EXPECT_EQ(std::get<2>(browser.calls()[0]), 3);
    EXPECT_EQ(std::get<3>(browser.calls()[0]), 0x82CC0000u);

    flow::GetGameState()->word24 = 16;
    *OperationResult() = 7;
    GuestAddress other = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address();
    LaunchOnlineOperation(GuestPtr<framework::TaskNode>(other));
    EXPECT_EQ(*OperationResult(), -1) << "kind 16 only resets the result";
    EXPECT_EQ(GuestPtr<OutcomeWaitTask>(other)->text, 0u);
}

TEST_F(OperationTest, ResetDestroyAndDelete) {
    GuestAddress task = NewTask();
    GuestPtr<online::OnlineManager> m(world.manager);
    ASSERT_EQ(m->listenersEnd - m->listenersBegin, 4u) << "the reset listed the listener";
    EXPECT_EQ(Load32(m->listenersBegin), task + 80);
    EXPECT_EQ(T(task)->screenWord, 1u);
    EXPECT_EQ(Load32(task + 0x1C), 1u) << "its end runs at release";
    const GuestAddress copy = platform::OperatorNew(8);
    T(task)->resultsBegin = copy;
    DeleteOnlineOperationFromListener(L(task), 1);
    EXPECT_EQ(T(task)->resultsBegin, 0u);
    EXPECT_EQ(T(task)->listener, kBaseListenerVtable);
    EXPECT_EQ(Load32(task), framework::kGenericTaskDescriptorAddress);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(task)->state, framework::kTaskStateFinish);
    EndOperationTask(task);
    EXPECT_EQ(m->listenersEnd, m->listenersBegin) << "the end took the listener out";
    Store8(0x825A0D48, 1);
    Store8(0x825A0D49, 1);
    EndBrowseTask(task);
    EXPECT_EQ(Load8(0x825A0D48), 0u);
    EXPECT_EQ(Load8(0x825A0D49), 0u);
}

// ---- the kinds' routines ---------------------------------------------------------------------

TEST_F(OperationTest, TheBeginRoutinesPassTheirBlocks) {
    FakeRoutine host(&online::RequestHostSession);
    host.Returns(1);
    FakeRoutine invited(&online::RequestJoinInvitedSession);
    invited.Returns(1);
    FakeRoutine list(&online::RequestSessionList);
    list.Returns(1);
    std::vector<uint8_t> hostBlock, listBlock;
    host.Invokes([&](GuestAddress, uint32_t, GuestAddress b) {
        hostBlock.assign(HostPtr(b), HostPtr(b) + 24);
        return 1u;
    });
    list.Invokes([&](GuestAddress, uint32_t, GuestAddress b) {
        listBlock.assign(HostPtr(b), HostPtr(b) + 16);
        return 1u;
    });
    GuestPtr<online::OnlineMatchState> s = online::MatchState();
    s->rating = 0x01020304;
    s->inviteAtOnce = 1;
    s->requestYesNo = 1;
    s->requestWord24 = 24;
    s->requestWord28 = 28;
    s->requestWord32 = 32;
    GuestAddress task = NewTask();
    BeginHostSession(task, world.manager);
    ASSERT_EQ(hostBlock.size(), 24u);
    EXPECT_EQ(hostBlock[4], 1);
    EXPECT_EQ(hostBlock[7], 4);
    EXPECT_EQ(hostBlock[8], 2);
    EXPECT_EQ(hostBlock[9], 2);
    EXPECT_EQ(hostBlock[10], 1);
    EXPECT_EQ(hostBlock[15], 24);
    EXPECT_EQ(hostBlock[23], 32);
    Store8(progress::kInvitationUserAddress, 3);
    BeginInviteJoin(task, world.manager);
    ASSERT_EQ(invited.callCount(), 1u);
    EXPECT_EQ(std::get<1>(invited.calls()[0]), 3u);
    EXPECT_EQ(std::get<2>(invited.calls()[0]), progress::kInvitationRecordAddress);
    BeginListOrJoin(task, world.manager);
    ASSERT_EQ(listBlock.size(), 16u);
    EXPECT_EQ(listBlock[12], 1);
}

TEST_F(OperationTest, AChosenRowJoinsItsEntryAndARowPastTheResultsIsRefused) {
    FakeRoutine join(&online::RequestJoinListedSession);
    join.Invokes([](GuestAddress, uint32_t, GuestAddress b) { return Load32(b) == 0x82DD0004 ? 1u : 0u; });
    FakeRoutine post(&online::PostOnlineEvent);
    GuestAddress task = NewTask();
    GuestAddress records = Alloc(12);
    GuestAddress entries = Alloc(8);
    Store32(entries, 0x82DD0000);
    Store32(entries + 4, 0x82DD0004);
    Store32(records, entries);
    Store32(records + 4, entries + 8);
    OnResultsReady(L(task), records);
    EXPECT_EQ(T(task)->phase, kPhaseFinishing);
    ASSERT_NE(T(task)->resultsBegin, entries) << "a copy";
    EXPECT_EQ(T(task)->resultsEnd - T(task)->resultsBegin, 8u);
    GuestAddress list = Alloc(0x1A0);
    T(task)->resultList = list;
    Store32(list + 148, 0);
    Store32(list + 104, 1);
    BeginListOrJoin(task, world.manager);
    EXPECT_EQ(join.callCount(), 1u);
    EXPECT_EQ(post.callCount(), 0u);
    Store32(list + 104, 2);
    BeginListOrJoin(task, world.manager);
    EXPECT_EQ(join.callCount(), 1u) << "no third entry";
    ASSERT_EQ(post.callCount(), 1u);
    EXPECT_EQ(std::get<1>(post.calls()[0]), 1u);
}

TEST_F(OperationTest, CompleteBrowseByListAndResults) {
    GuestAddress task = NewTask();
    struct Case {
        GuestAddress list;
        uint32_t listResult, entries;
        int16_t step;
    };
    GuestAddress list = Alloc(0x1A0);
    for (Case c : {Case{0, 0, 0, 2}, Case{0, 0, 1, 3}, Case{list, 1, 0, 2}, Case{list, 1, 2, 3}, Case{list, 0, 0, 4}}) {
        T(task)->resultList = c.list;
        Store32(list + 148, c.listResult);
        T(task)->resultsBegin = 0x82DE0000;
        T(task)->resultsEnd = 0x82DE0000 + 4 * c.entries;
        CompleteBrowse(task, world.manager);
        EXPECT_EQ(*OperationStepResult(), c.step) << c.entries;
    }
    T(task)->resultsBegin = 0;
    T(task)->resultsEnd = 0;
}

TEST_F(OperationTest, TheInvitationScreenOpensAtOnceOnlyWhenAsked) {
    FakeRoutine friends(&online::ShowOnlineFriendsUI);
    for (uint32_t atOnce : {0u, 1u}) {
        online::MatchState()->inviteAtOnce = atOnce;
        GuestAddress task = NewTask();
        T(task)->inviteShown = 0;
        const size_t before = friends.callCount();
        PollInviteFriends(task, world.manager);
        EXPECT_EQ(friends.callCount() - before, atOnce) << atOnce;
        PollInviteFriends(task, world.manager);
        EXPECT_EQ(friends.callCount() - before, atOnce) << "once";
        Press(1, 0x200);
        PollInviteFriends(task, world.manager);
        Press(1, 0);
        EXPECT_EQ(friends.callCount() - before, atOnce + 1) << "on the key";
    }
    EXPECT_EQ(std::get<1>(header.calls().back()), 2) << "the invitation's prompt layout";
    GuestAddress task = NewTask();
    Store8(progress::kInvitationAcceptedAddress, 1);
    PollInviteFriends(task, world.manager);
    EXPECT_EQ(*OperationStepResult(), 5);
    EXPECT_EQ(stop.callCount(), 1u);
}

TEST_F(OperationTest, CancelAndInvitationInThePerFrameRoutines) {
    FakeRoutine effect(&game::sound::PlaySoundEffect);
    struct Case {
        void (*poll)(GuestAddress, GuestAddress);
        bool key, invite;
        int16_t step;
        size_t stops;
    };
    for (Case c : {Case{&PollCancel, true, false, 5, 1}, Case{&PollCancel, false, true, 5, 1},
                   Case{&PollCancelKeepOperation, true, false, 5, 1}, Case{&PollCancelKeepOperation, false, true, 5, 0},
                   Case{&PollCancelUnlessListShown, true, false, 5, 1}, Case{&PollCancel, false, false, 0, 0}}) {
        GuestAddress task = NewTask();
        const size_t before = stop.callCount();
        Press(1, c.key ? 0x4000 : 0);
        Store8(progress::kInvitationAcceptedAddress, c.invite ? 1 : 0);
        c.poll(task, world.manager);
        EXPECT_EQ(*OperationStepResult(), c.step);
        EXPECT_EQ(stop.callCount() - before, c.stops);
    }
    GuestAddress task = NewTask();
    GuestAddress list = Alloc(0x1A0);
    T(task)->resultList = list;
    Store32(list + 148, 2);
    Press(1, 0x20);
    PollCancelUnlessListShown(task, world.manager);
    EXPECT_EQ(*OperationStepResult(), 0) << "a list is shown";
}

TEST_F(OperationTest, TheCompleteRoutines) {
    FakeRoutine closeAll(&frontend::CloseAllScreens);
    FakeRoutine open(&frontend::OpenScreenForPad);
    open.Returns(12);
    GuestAddress task = NewTask();
    T(task)->screenWord = 0;
    CompleteToScreenA(task, world.manager);
    EXPECT_EQ(Load32(0x824F7F4C), 1u);
    EXPECT_EQ(std::get<0>(closeAll.calls()[0]), 31);
    EXPECT_EQ(std::get<0>(open.calls()[0]), kPadRecords + 136);
    EXPECT_EQ(T(task)->screen, 12);
    EXPECT_EQ(online::MatchState()->countsForStats, 1u);
    online::MatchState()->countsForStats = 0;
    CompleteToScreenB(task, world.manager);
    EXPECT_EQ(Load32(0x824F806C), 1u);
    EXPECT_EQ(online::MatchState()->countsForStats, 0u);
    CompleteToScreenC(task, world.manager);
    EXPECT_EQ(Load32(0x824F814C), 1u);
    CompleteWithResult1(task, world.manager);
    EXPECT_EQ(*OperationStepResult(), 1);
    CompleteWithResult4(task, world.manager);
    EXPECT_EQ(*OperationStepResult(), 4);
    ClearRecentIds();
    CompleteWithNotice(task, world.manager);
    EXPECT_EQ(T(task)->outcome, 2);
    EXPECT_EQ(PeekRecentId(), 0);
}

// ---- the card exchange -----------------------------------------------------------------------

class CardTest : public OperationTest {
protected:
    CardTest() {
        summary.Invokes([](GuestAddress, GuestAddress out) {
            Store32(out + 8, 4321);
            Store32(out + 20, 9);
            return 1u;
        });
        unlocks.Invokes([](int32_t id) { return id == 24 || id == 32 ? 1 : 0; });
        random.Returns(0xC0FFEE);
        peerName.Returns(0x82EE0000);
        flow::GetGameState()->wordF4 = 1;
        task = NewTask();
        T(task)->outcome = 0;
    }
    // A card message from the peer of `side`.
    GuestAddress Card(uint8_t side, uint32_t seed, uint32_t length = 56) {
        GuestAddress m = Alloc(64);
        std::memset(HostPtr(m), 0, 64);
        Store8(m, 0xC0);
        Store8(m + 1, side);
        Store32(m + 4 + 8, 777);  // rating
        Store32(m + 4 + 12, 12);  // counters
        Store32(m + 4 + 16, 34);
        Store32(m + 4 + 24, 0x5A);  // unlock bits
        Store32(m + 36, seed);
        const uint8_t map[12] = {1, 2, 3, 4, 0, 1, 2, 3, 1, 1, 2, 2};
        std::memcpy(HostPtr(m + 40), map, 12);
        Store32(m + 52, 1);
        (void)length;
        return m;
    }
    std::vector<std::vector<uint8_t>> sent;

    FakeRoutine<uint32_t(GuestAddress, GuestAddress)> summary{&online::GetSessionSummary};
    FakeRoutine<int32_t(int32_t)> unlocks{&progress::GetCharacterUnlockStatus};
    FakeRoutine<uint32_t()> random{&framework::RandomNextA};
    FakeRoutine<GuestAddress(GuestAddress, int32_t)> peerName{&online::GetSessionPeerName};
    FakeRoutine<uint32_t(GuestAddress)> isHost{&online::IsLocalSessionHost};
    GuestAddress task = 0;
};

TEST_F(CardTest, TheHostPreparesSide0AndSendsItsCardEachFrameWithZeroSpareBytes) {
    isHost.Returns(1);
    send.Invokes([&](GuestAddress, GuestAddress d, uint32_t n) { sent.emplace_back(HostPtr(d), HostPtr(d) + n); });
    uint8_t map[12] = {4, 3, 2, 1, 0, 1, 2, 3, 0, 0, 1, 1};
    std::memcpy(HostPtr(text::kButtonAssignmentsAddress + 12), map, 12);
    Store32(task + 0x44, 99);
    BeginMatchSetup(L(task));
    EXPECT_EQ(T(task)->side0, 1);
    EXPECT_EQ(T(task)->side1, 0);
    EXPECT_EQ(T(task)->phase, kPhaseCards);
    EXPECT_EQ(FrameWord(task), 0u) << "its own frame counter";
    EXPECT_EQ(online::MatchState()->seed, 0xC0FFEEu);
    GuestPtr<fight::FighterRecord> f0 = fight::GetFighterRecord(0);
    EXPECT_EQ(f0->card.figureA, 4321u);
    EXPECT_EQ(f0->card.specialUnlockMask, 0x82u) << "characters 24 (bit 1) and 32 (bit 7)";
    UpdateOnlineOperation(task);
    UpdateOnlineOperation(task);
    ASSERT_EQ(sent.size(), 2u);
    const std::vector<uint8_t>& m = sent[0];
    ASSERT_EQ(m.size(), 56u);
    EXPECT_EQ(m[0], 0xC0);
    EXPECT_EQ(m[1], 0);
    EXPECT_EQ(m[2], 0);
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[4 + 11], 0xE1) << "the card's rating (4321 = 0x10E1)";
    EXPECT_EQ(m[38], 0xFF);
    EXPECT_EQ(m[39], 0xEE) << "the seed";
    EXPECT_EQ(std::memcmp(m.data() + 40, map, 12), 0) << "the pad's assignment";
    EXPECT_EQ(m[55], 1) << "the game word";
    EXPECT_EQ(f0->padNumber, 1) << "the pad index";
}

TEST_F(CardTest, ReceivedCardsByLengthSideAndHost) {
    isHost.Returns(0);
    send.Invokes([&](GuestAddress, GuestAddress d, uint32_t n) { sent.emplace_back(HostPtr(d), HostPtr(d) + n); });
    BeginMatchSetup(L(task));                         // the local player holds side 1
    const GuestAddress hostEntry = world.entries[0];  // the world's host entry
    const GuestAddress otherEntry = world.entries[1];
    struct Case {
        uint8_t side;
        uint32_t length;
        GuestAddress peer;
        bool copied, taken, seedTaken;
    };
    for (Case c : {Case{0, 55, hostEntry, false, false, false}, Case{0, 57, hostEntry, false, false, false},
                   Case{2, 56, hostEntry, false, false, false}, Case{1, 56, hostEntry, false, true, true},
                   Case{0, 56, otherEntry, true, true, false}, Case{0, 56, hostEntry, true, true, true}}) {
        sent.clear();
        T(task)->exchange = 0;
        online::MatchState()->seed = 5;
        std::memset(&fight::GetFighterRecord(0)->card, 0, 32);
        fight::GetFighterRecord(1)->card.figureA = 4321;
        OnMatchSetupMessage(L(task), c.peer, Card(c.side, 0xABCD), c.length);
        EXPECT_EQ(fight::GetFighterRecord(0)->card.figureA == 777u, c.copied) << int(c.side) << "/" << c.length;
        EXPECT_EQ(fight::GetFighterRecord(1)->card.figureA, 4321u) << "the local card stays";
        EXPECT_EQ(T(task)->exchange, c.taken ? 1 : 0);
        EXPECT_EQ(online::MatchState()->seed, c.seedTaken ? 0xABCDu : 5u);
        ASSERT_EQ(sent.size(), c.taken ? 1u : 0u);
        if (c.taken) {
            EXPECT_EQ(sent[0], (std::vector<uint8_t>{0xC1, c.side}));
        }
    }
    EXPECT_EQ(fight::GetFighterRecord(0)->card.name, 0x82EE0000u) << "the peer's name";
    GuestAddress ack = Alloc(4);
    Store8(ack, 0xC1);
    OnMatchSetupMessage(L(task), otherEntry, ack, 3);
    EXPECT_EQ(T(task)->exchange & 2, 0);
    OnMatchSetupMessage(L(task), otherEntry, ack, 2);
    EXPECT_EQ(T(task)->exchange & 2, 2);
    T(task)->phase = kPhaseWaiting;
    T(task)->exchange = 0;
    OnMatchSetupMessage(L(task), otherEntry, ack, 2);
    EXPECT_EQ(T(task)->exchange, 0) << "outside the card exchange";
}

TEST_F(CardTest, APeersCardIsBoundedBeforeItReachesTheFighter) {
    isHost.Returns(1);
    BeginMatchSetup(L(task));
    struct Case {
        uint32_t rating, counter, unlocks;
        uint8_t mapByte;
        uint32_t gameWord;
        uint32_t wantRating, wantCounter, wantUnlocks;
        bool mapKept;
        uint32_t wantWord;
    };
    for (Case c : {Case{5000000, 200000, 0xFFFF, 9, 7, 999999, 99999, 0xFF, false, 1},
                   Case{0xFFFFFFFF, 0x80000000, 0x100, 7, 1, 0, 0, 0, true, 1},
                   Case{12345, 99999, 0x5A, 0, 1, 12345, 99999, 0x5A, true, 1}}) {
        GuestAddress m = Card(1, 1);
        Store32(m + 12, c.rating);
        Store32(m + 16, c.counter);
        Store32(m + 20, c.counter);
        Store32(m + 28, c.unlocks);
        Store8(m + 44, c.mapByte);
        Store32(m + 52, c.gameWord);
        OnMatchSetupMessage(L(task), world.entries[1], m, 56);
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(1);
        EXPECT_EQ(f->card.figureA, c.wantRating) << c.rating;
        EXPECT_EQ(f->card.figureB, c.wantCounter);
        EXPECT_EQ(f->card.figureC, c.wantCounter);
        EXPECT_EQ(f->card.specialUnlockMask, c.wantUnlocks);
        if (c.mapKept) {
            EXPECT_EQ(f->keyConfig[4], c.mapByte);
        } else {
            EXPECT_EQ(std::memcmp(f->keyConfig, text::kDefaultButtonAssignment, 8), 0);
        }
        EXPECT_EQ(f->word10E68, c.wantWord);
    }
}

TEST_F(CardTest, BothBitsStartTheMatchAndPhase5SeedsTheGeneratorAndCompletes) {
    isHost.Returns(1);
    FakeRoutine upload(&progress::UploadOnlineRecord);
    FakeRoutine pending(&progress::IsStorageRequestPending);
    FakeRoutine subState(&flow::SetSystemSubState);
    FakeRoutine seedRoutine(&platform::SeedMersenneTwister);
    FakeRoutine complete(&CompleteToScreenA);
    BeginMatchSetup(L(task));
    online::MatchState()->countsForStats = 1;
    T(task)->exchange = 3;
    UpdateOnlineOperation(task);
    EXPECT_EQ(upload.callCount(), 1u);
    EXPECT_EQ(online::MatchState()->waiting, 1);
    ASSERT_EQ(subState.callCount(), 1u);
    EXPECT_EQ(std::get<0>(subState.calls()[0]), 3);
    EXPECT_EQ(T(task)->phase, kPhaseStorage);
    pending.Returns(1);
    UpdateOnlineOperation(task);
    EXPECT_EQ(T(task)->phase, kPhaseStorage);
    pending.Returns(0);
    UpdateOnlineOperation(task);
    EXPECT_EQ(T(task)->phase, kPhaseFinishing);
    UpdateOnlineOperation(task);  // no panel: closed
    ASSERT_EQ(seedRoutine.callCount(), 1u);
    EXPECT_EQ(std::get<0>(seedRoutine.calls()[0]), 0xC0FFEEu);
    // The framework's generators start from the match seed too: the same draws as a fresh seeding with it.
    const uint32_t taus = framework::TausNext(), lehmer = framework::LehmerNext(), tt800 = framework::Tt800Next();
    for (int i = 0; i < 40; ++i) framework::Tt800Next();  // another console's draws before the match
    framework::MersenneTwisterSeed(0xC0FFEE);
    framework::Randoms().tt800Index = 0;
    framework::SeedRandomGenerators(0xC0FFEE);
    EXPECT_EQ(framework::TausNext(), taus);
    EXPECT_EQ(framework::LehmerNext(), lehmer);
    EXPECT_EQ(framework::Tt800Next(), tt800);
    EXPECT_EQ(complete.callCount(), 1u) << "the kind's complete routine";
}

TEST_F(CardTest, TheCardExchangeTimesOutThroughTheLostPeerRoutine) {
    isHost.Returns(0);
    BeginMatchSetup(L(task));
    Store32(task + 0x44, 1799);
    UpdateOnlineOperation(task);
    EXPECT_EQ(T(task)->outcome, 0);
    UpdateOnlineOperation(task);
    EXPECT_EQ(T(task)->outcome, 2) << "1,800 frames: the peer counts as lost";
    EXPECT_EQ(PeekRecentId(), int32_t(online::kEventConnectionLost));
    EXPECT_EQ(stop.callCount(), 1u);
    FakeRoutine dialogs(&InitMessageDialog);
    dialogs.Invokes([](GuestAddress node, GuestAddress, int32_t, int32_t) { return node; });
    for (int i = 0; i < 3; ++i) {
        UpdateOnlineOperation(task);
        if (T(task)->dialog != 0u) GuestPtr<MessageDialogTask>(T(task)->dialog)->windowState = kWindowClosed;
        Press(1, 0x40);
    }
    EXPECT_EQ(*OperationStepResult(), 6) << "a lost connection is decisive";
}

}  // namespace
}  // namespace game::frontend::lobby_testing

// The leaderboard browser: its start, the filter cycle, the board slide and
// its wrap, the notices and their choice, leaving.
#include "game/frontend/lobby/leaderboard_browser.h"

#include <cstring>
#include <functional>
#include <vector>

#include "game/render/materials/texture_sets.h"
#include "game/progress/presence.h"
#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/frontend/lobby/icon_widgets.h"
#include "game/frontend/lobby/leaderboard_screen.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/online/session/online_manager.h"
#include "game/records/image_constants.h"
#include "game/progress/storage_job.h"
#include "game/sound/sound_requests.h"
#include "screens_fixture.h"
#include "support/fake_routine.h"
#include "support/online_world.h"

namespace game::frontend::lobby_testing {
namespace {

using guest::testing::FakeRoutine;
using A = GuestAddress;

class BrowserTest : public ScreensTest {
protected:
    BrowserTest() {
        world = guest::testing::PlaceOnlineWorld(2, true);
        ClearRecentIds();
        *OperationResult() = 0;
        Store8(0x825B3AA8, 0);
        Store32(progress::kUserSigninStatesAddress + 4, 2);  // pad 1 signed in
        std::memset(HostPtr(image::kLeaderboardBrowserListener), 0, 16);
        Store32(image::kLeaderboardBrowserListener + 4, GUEST_ADDRESS_OF(OnBrowserEvent));
        elements.Invokes([this](A, uint32_t, A, A, float) { return Alloc(0x1A0); });
        arrows.Invokes([](A node, A, A, int32_t) { return node; });
        boards.Invokes([this](A node, A anchor, int32_t, int32_t board, int32_t filter) {
            GuestPtr<LeaderboardScreen> s(node);
            s->board = board;
            s->filter = filter;
            s->anchor = anchor;
            made.push_back(node);
            return node;
        });
        dialogs.Invokes([](A node, A, int32_t, int32_t) { return node; });
        dialogTexts.Invokes([](A node, A, uint32_t, int32_t) { return node; });
        StoreFloat(0x820072AC, 1.0f);  // the slide's length
        StoreFloat(0x825B3A78, 0.5f);  // the frame step
        browser = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address();
        InitLeaderboardBrowser(browser, leftWord, 1, 0x82AD0000, 0, 8192);
        Run([&] { StartLeaderboardBrowser(browser); });
    }
    void Run(const std::function<void()>& f) {
        framework::Scheduler()->current = GuestPtr<framework::TaskNode>(browser);
        f();
        framework::Scheduler()->current = root_;
    }
    void Frame(uint32_t w = 0, uint32_t w3 = 0) {
        Store32(0x825B334C + 136, w);
        Store32(0x825B334C + 136 + 8, w3);
        Run([&] { UpdateLeaderboardBrowser(browser); });
        Store32(0x825B334C + 136, 0);
        Store32(0x825B334C + 136 + 8, 0);
    }
    GuestPtr<LeaderboardBrowser> B() { return GuestPtr<LeaderboardBrowser>(browser); }
    GuestPtr<LeaderboardScreen> Board() { return GuestPtr<LeaderboardScreen>(B()->board); }

    guest::testing::OnlineWorld world;
    A browser = 0;
    A leftWord = Alloc(4);
    std::vector<A> made;
    FakeRoutine<A(A, uint32_t, A, A, float)> elements{&SpawnSpriteElement};
    FakeRoutine<A(A, A, A, int32_t)> arrows{&CreateArrowPair};
    FakeRoutine<void(A, uint32_t)> visible{&SetIconPairVisible};
    FakeRoutine<void(GuestPtr<SpriteGroup>)> second{&ShowSecondPicture};
    FakeRoutine<void(GuestPtr<SpriteGroup>)> first{&ShowFirstPicture};
    FakeRoutine<A(A, A, int32_t, int32_t, int32_t)> boards{&CreateLeaderboardScreen};
    FakeRoutine<GuestPtr<render::TextureSetHolder>(A, uint32_t)> load{&render::LoadTextureSet};
    FakeRoutine<int32_t(int32_t, int32_t)> presence{&progress::UpdateUserPresenceContexts};
    FakeRoutine<void()> kind6{&flow::SetSceneKind6};
    FakeRoutine<void()> kind0{&flow::SetSceneKind0};
    FakeRoutine<int32_t(int32_t, float)> sounds{&sound::PlaySoundEffect};
    FakeRoutine<void(uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t)> header{&DrawScreenHeaderAndPrompts};
    FakeRoutine<A(A, A, int32_t, int32_t)> dialogs{&InitMessageDialog};
    FakeRoutine<A(A, A, uint32_t, int32_t)> dialogTexts{&InitMessageDialogText};
};

TEST_F(BrowserTest, StartsOnBoardZeroAndBrowsesOnceItsBoardIsThere) {
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Board()->board, 0);
    EXPECT_EQ(Board()->filter, 0);
    EXPECT_EQ(Board()->titleBlock, 1);
    EXPECT_EQ(Board()->pad, 1);
    EXPECT_EQ(std::get<1>(load.calls()[0]), 8192u);
    EXPECT_EQ(B()->state, kWaitingForBoard);
    GuestPtr<online::OnlineManager> m(world.manager);
    EXPECT_EQ(Load32(m->listenersBegin), browser + 80);
    Frame();
    EXPECT_EQ(B()->state, kBrowsing);
}

TEST_F(BrowserTest, TheFilterKeyCyclesAndRebuildsTheBoard) {
    Frame();
    for (int32_t want : {1, 2, 0}) {
        const A old = B()->board;
        Frame(0x200);
        EXPECT_EQ(B()->filter, want);
        EXPECT_EQ(Board()->filter, want);
        EXPECT_NE(B()->board, old);
        EXPECT_EQ(GuestPtr<framework::TaskNode>(old)->state, framework::kTaskStateFinish);
    }
}

TEST_F(BrowserTest, BoardsWrapAndSlideIn) {
    Frame();
    Frame(0x200);  // filter 1: a board change resets it
    Frame(0, 0x0800);
    EXPECT_EQ(B()->selectedBoard, 2) << "previous from board 0";
    EXPECT_EQ(B()->state, kSliding);
    EXPECT_EQ(B()->filter, 0);
    const A incoming = B()->incoming;
    EXPECT_EQ(GuestPtr<LeaderboardScreen>(incoming)->board, 2);
    Frame();
    EXPECT_EQ(B()->state, kSliding);
    Frame();
    EXPECT_EQ(B()->state, kBrowsing);
    EXPECT_EQ(B()->board, incoming);
    EXPECT_EQ(B()->titleBoard, 2);
    EXPECT_EQ(Board()->anchor, browser + 128);
    Frame(0, 0x0400);
    EXPECT_EQ(B()->selectedBoard, 0) << "next from board 2";
    Frame(0, 0x0C00 | 0x1000);
    EXPECT_EQ(B()->selectedBoard, 0) << "with up or down held nothing changes";
}

TEST_F(BrowserTest, NoticesAreChosenShownAndSomeEndTheBrowser) {
    Frame();
    struct Case {
        std::vector<int32_t> codes;
        int32_t shown;
        bool leaves;
        int32_t result;
    };
    for (const Case& c : {Case{{1, 5, 9}, 9, true, 1}, Case{{9, 13}, 13, true, 2}, Case{{13, 9}, 13, true, 2},
                          Case{{5}, 5, false, 0}}) {
        B()->state = kBrowsing;
        B()->leaveWithTwo = 0;
        B()->leaveAfterDialog = 0;
        *OperationResult() = 0;
        for (int32_t code : c.codes) OnBrowserEvent(browser + 80, uint32_t(code));
        EXPECT_EQ(B()->noticeState, 1u);
        const size_t before = dialogs.callCount();
        Frame();
        ASSERT_EQ(dialogs.callCount(), before + 1);
        EXPECT_EQ(std::get<2>(dialogs.calls().back()), c.shown);
        Store32(0x825B378C, 0x40);
        Frame();
        Store32(0x825B378C, 0);
        GuestPtr<MessageDialogTask>(B()->dialog)->windowState = kWindowClosed;
        Frame();
        EXPECT_EQ(B()->noticeState, 0u);
        EXPECT_EQ(B()->state == kLeaving, c.leaves) << c.shown;
        if (c.leaves) {
            GuestPtr<framework::TaskNode>(browser)->command = 0;
            Frame();
            EXPECT_EQ(*OperationResult(), c.result);
            EXPECT_EQ(Load32(leftWord), 1u);
            EXPECT_EQ(GuestPtr<framework::TaskNode>(browser)->command, framework::kTaskCommandEnd);
        }
    }
}

TEST_F(BrowserTest, OpenedByTheHubALostConnectionShowsItsOwnText) {
    B()->openedByHub = 1;
    Frame();
    OnBrowserEvent(browser + 80, 13);
    Frame();
    ASSERT_EQ(dialogTexts.callCount(), 1u);
    EXPECT_EQ(std::get<2>(dialogTexts.calls()[0]), 0x100000BEu);
}

TEST_F(BrowserTest, NotSignedInBecomesEvent9AndCancelLeavesWithResult1) {
    Frame();
    Store32(progress::kUserSigninStatesAddress + 4, 0);
    Frame();
    EXPECT_EQ(B()->noticeState, 1u);
    EXPECT_EQ(PeekRecentId(), 9);
    Store32(progress::kUserSigninStatesAddress + 4, 2);
    ClearRecentIds();
    B()->noticeState = 0;
    Frame(0x4000);
    EXPECT_EQ(B()->state, kWaitingForBoard);
    Frame();
    EXPECT_EQ(B()->state, kLeaving);
    Frame();
    EXPECT_EQ(*OperationResult(), 1);
    Run([&] { EndLeaderboardBrowser(browser); });
    GuestPtr<online::OnlineManager> m(world.manager);
    EXPECT_EQ(m->listenersEnd, m->listenersBegin);
}

}  // namespace
}  // namespace game::frontend::lobby_testing

// The screen stack, opening screens and the screen task, driven frame by
// frame through the task list.
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_support.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/frontend/settings/option_pages.h"
#include "menu_fixture.h"
#include "support/fake_routine.h"
#include "support/guest_snapshot.h"
#include "support/log_capture.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class ScreenStackTest : public MenuTest {};

TEST_F(ScreenStackTest, OpensAndRunsAScreenAndItsBackButtonClosesItOverFrames) {
    GuestPtr<ScreenDescriptor> page = Page({{kRowBack, Item<MenuBackItem>().Address(), TextOf(1)}});
    EXPECT_EQ(Open(page), 0);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{kSoundScreenOpens}));
    EXPECT_EQ(StateOf(page), kScreenOpening);
    Frame();
    EXPECT_EQ(StateOf(page), kScreenActive);
    Frame(kMenuBack);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{kSoundScreenCloses}));
    EXPECT_EQ(Screens()->closingWord, 16u);
    // Hand-over, the closing transition, then removal.
    EXPECT_EQ(StateOf(page), kScreenClosingTransition);
    Frame();
    EXPECT_EQ(StateOf(page), kScreenClosed);
    Frame();
    EXPECT_EQ(StateOf(page), kScreenEnded);
    EXPECT_EQ(Screens()->openCount, 0);
    EXPECT_EQ(Screens()->top.Address(), Screens()->end.Address());
    Frame();
    EXPECT_EQ(Screens()->closingWord, 0u);
    EXPECT_EQ(FindScreenById(0), 0u);
}

}  // namespace
}  // namespace game::frontend::testing

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class StackCaseTest : public MenuTest {
protected:
    // Opens `count` plain pages (each active after one frame); their descriptors.
    std::vector<GuestPtr<ScreenDescriptor>> OpenMany(int count, uint32_t flags = 0) {
        std::vector<GuestPtr<ScreenDescriptor>> pages;
        for (int i = 0; i < count; ++i) {
            pages.push_back(Page({{kRowBlank}}, flags));
            Open(pages.back());
            Frame();
        }
        Sounds();
        return pages;
    }
};

TEST_F(StackCaseTest, BackButtonClosesOnlyAnActiveTopScreenThatMayClose) {
    struct Case {
        const char* name;
        uint16_t openKind;  // 1 keeps the screen opening for a while
        uint32_t flags;
        int screens;
        bool closes;
    } cases[] = {
        {"opening", 1, 0, 1, false},
        {"active", 4, 0, 1, true},
        {"locked", 4, kPageLocked, 1, false},
        {"last screen kept", 4, kPageKeepsLastScreen, 1, false},
        {"kept only when alone", 4, kPageKeepsLastScreen, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAllScreensState512();
        Frames(4);
        ASSERT_EQ(Screens()->openCount, 0);
        std::vector<GuestPtr<ScreenDescriptor>> pages;
        for (int i = 0; i < c.screens; ++i) {
            pages.push_back(Page({{kRowBlank}}, c.flags));
            pages.back()->openKind = c.openKind;
            pages.back()->openFrames = 50;
            Open(pages.back());
            Frame();
        }
        Sounds();
        Frame(kMenuBack & 0x20);
        EXPECT_EQ(StateOf(pages.back()) == kScreenClosingTransition, c.closes);
        EXPECT_EQ(Sounds().size(), c.closes ? 1u : 0u);
    }
}

TEST_F(StackCaseTest, FlagFortyClosesTheScreenBelowToo) {
    auto pages = OpenMany(1);
    GuestPtr<ScreenDescriptor> top = Page({{kRowBlank}}, kPageClosesBelow);
    Open(top);
    Frame();
    CloseScreenById(1);
    EXPECT_EQ(StateOf(top), kScreenClosing);
    EXPECT_EQ(StateOf(pages[0]), kScreenClosing);
    Frames(6);
    EXPECT_EQ(Screens()->openCount, 0);
    EXPECT_EQ(StateOf(pages[0]), kScreenEnded);
}

TEST_F(StackCaseTest, ClosingACoveredScreenMarksItClosedAndItLeavesAfterTheScreensAbove) {
    auto pages = OpenMany(1);
    GuestPtr<ScreenDescriptor> cover = Page({{kRowBlank}}, kPageCoversBelow);
    Open(cover);
    Frame();
    EXPECT_EQ(StateOf(pages[0]), kScreenCovered);
    CloseScreenById(0);
    EXPECT_EQ(StateOf(pages[0]), kScreenClosed);
    Frames(3);
    EXPECT_EQ(Screens()->openCount, 2) << "waits under the screen above";
    EXPECT_EQ(StateOf(pages[0]), kScreenClosed);
    cover->state = kScreenCloseAtOnce;  // leaves without handing over
    Frames(4);
    EXPECT_EQ(Screens()->openCount, 0);
    EXPECT_EQ(StateOf(pages[0]), kScreenEnded);
}

TEST_F(StackCaseTest, CloseTopScreenAltOnCoveredAndActiveScreens) {
    constexpr GuestAddress kNotify = 0x82FF0100, kNotify2 = 0x82FF0110;
    FakeRoutine<void(int32_t)> notify(kNotify);
    FakeRoutine<void(uint32_t)> notify2(kNotify2);
    struct Case {
        bool covered;
        uint32_t state;
        size_t notifications;
    } cases[] = {{true, kScreenCloseEverything | kCloseNoTransition, 0}, {false, kScreenCloseEverything, 1}};
    for (const Case& c : cases) {
        SetAllScreensState512();
        Frames(4);
        GuestPtr<ScreenDescriptor> page = Page({{kRowBlank}}, kPageNotifyOnClose);
        page->routine = kNotify;
        page->routine2 = kNotify2;
        page->argument = 77;
        Open(page);
        Frame();
        Sounds();
        if (c.covered) page->state = kScreenCovered;
        size_t before = notify.callCount();
        CloseTopScreenAlt();
        EXPECT_EQ(StateOf(page), c.state);
        EXPECT_EQ(notify.callCount() - before, c.notifications);
        EXPECT_EQ(Sounds(), (std::vector<int32_t>{kSoundScreenCloses}));
        EXPECT_EQ(Screens()->closingWord, 16u);
    }
    EXPECT_EQ(std::get<0>(notify2.calls().back()), 77u);
    // A locked top screen refuses and says so.
    SetAllScreensState512();
    Frames(4);
    GuestPtr<ScreenDescriptor> locked = Page({{kRowBlank}}, kPageLocked);
    Open(locked);
    Frame();
    CloseTopScreenAlt();
    EXPECT_EQ(StateOf(locked), kScreenActive);
    EXPECT_EQ(Screens()->closeRefused, 1u);
    EXPECT_EQ(IsTopScreenClosable(), 0u);
}

TEST_F(StackCaseTest, ASecondCloseInOneClosingSequencePlaysNoSecondSound) {
    OpenMany(1);
    CloseTopScreenWithSound();
    CloseTopScreenWithSound();
    CloseTopScreenAlt();
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{kSoundScreenCloses}));
    Frames(4);
    EXPECT_EQ(Screens()->openCount, 0);
    // Opening is refused while the last screen closes, then allowed.
    EXPECT_EQ(OpenScreenWithSound(Page({{kRowBlank}}), 0), 0);
}

TEST_F(StackCaseTest, CloseAllScreensBroadcastsOnlyForAnotherSet) {
    auto pages = OpenMany(2);
    Screens()->screenSetId = 5;
    CloseAllScreens(5);
    EXPECT_EQ(StateOf(pages[0]), kScreenActive);
    EXPECT_NE(StateOf(pages[1]), kScreenCloseAtOnce);
    CloseAllScreens(7);
    EXPECT_EQ(StateOf(pages[0]), kScreenCloseAtOnce);
    EXPECT_EQ(StateOf(pages[1]), kScreenCloseAtOnce);
    EXPECT_EQ(GetScreenSetId(), 7);
    EXPECT_EQ(Screens()->padRecord, 0u);
}

TEST_F(StackCaseTest, SuspendAndResumeAllScreens) {
    auto pages = OpenMany(2);
    pages[0]->state = kScreenCovered;
    SuspendAllScreens();
    EXPECT_EQ(StateOf(pages[1]), kScreenSuspended);
    EXPECT_EQ(StateOf(pages[0]), kScreenCovered | kScreenSuspended);
    Screens()->closingWord = 4;
    ResumeAllScreens();
    EXPECT_EQ(StateOf(pages[1]), kScreenResume);
    EXPECT_EQ(StateOf(pages[0]), kScreenCovered) << "covered stays covered, without the resume bit";
    EXPECT_EQ(Screens()->closingWord, 0u);
    Frame();
    EXPECT_EQ(StateOf(pages[1]), kScreenActive);
}

// The covered top screen resumes through the routine and through the option
// page's cancel step that calls it: exactly state 8 becomes 4, on the top
// screen only.
TEST_F(StackCaseTest, ACoveredTopScreenResumesThroughItsRoutines) {
    const GuestAddress page = Alloc(64);
    struct Case {
        const char* name;
        std::function<void()> call;
    } routines[] = {
        {"resume", [] { CallGuest<void>(GUEST_ADDRESS_OF(ResumeCoveredTopScreen)); }},
        {"page step", [&] { CallGuest<void>(GUEST_ADDRESS_OF(PageStepTopScreenState), page); }},
    };
    for (const Case& r : routines) {
        SCOPED_TRACE(r.name);
        r.call();  // no screen open: nothing to do
        auto pages = OpenMany(2);
        struct State {
            uint32_t before, after;
        } states[] = {
            {kScreenCovered, kScreenResume},
            {kScreenActive, kScreenActive},
            {kScreenCovered | kScreenSuspended, kScreenCovered | kScreenSuspended},
        };
        for (const State& st : states) {
            pages[0]->state = kScreenCovered;
            pages[1]->state = st.before;
            r.call();
            EXPECT_EQ(StateOf(pages[1]), st.after) << st.before;
            EXPECT_EQ(StateOf(pages[0]), kScreenCovered) << "the screen below is left as it is";
        }
        SetAllScreensState512();
        Frames(4);
        ASSERT_EQ(Screens()->openCount, 0);
    }
}

// The second entry of the close by id closes as the first does.
TEST_F(StackCaseTest, BothEntriesOfTheCloseByIdCloseTheirScreen) {
    for (GuestAddress close : {GUEST_ADDRESS_OF(CloseScreenById), GUEST_ADDRESS_OF(CloseScreenByIdB)}) {
        SCOPED_TRACE(close);
        auto pages = OpenMany(2);
        CallGuest<void>(close, 1);
        EXPECT_EQ(StateOf(pages[1]), kScreenClosing);
        EXPECT_EQ(StateOf(pages[0]), kScreenActive);
        Frames(6);
        EXPECT_EQ(Screens()->openCount, 1);
        CallGuest<void>(close, 0);  // 0 names the top screen
        EXPECT_EQ(StateOf(pages[0]), kScreenClosing);
        Frames(6);
        EXPECT_EQ(Screens()->openCount, 0);
    }
}

TEST_F(StackCaseTest, TheEmptyScreenRoutineChangesNothing) {
    auto pages = OpenMany(1);
    const guest::testing::GuestSnapshot before(Alloc(4));
    CallGuest<void>(GUEST_ADDRESS_OF(EmptyScreenRoutine));
    EXPECT_EQ(before.Changes(), "");
}

TEST_F(StackCaseTest, QueriesByIdSeeOnlyTheSeventeenTopmostScreens) {
    auto pages = OpenMany(20);
    EXPECT_EQ(FindScreenById(19), 1u);
    EXPECT_EQ(FindScreenById(3), 1u);
    EXPECT_EQ(FindScreenById(2), 0u) << "18th from the top";
    EXPECT_EQ(FindScreenById(0), 1u) << "0 or less asks for the top screen";
    EXPECT_EQ(GetScreenStateById(19), kScreenActive);
    EXPECT_EQ(GetScreenStateById(1), 0u);
    EXPECT_EQ(GetScreenDepthById(3), ScreenPanelDepth(3));
    EXPECT_EQ(GetScreenDepthById(2), 0.0f) << "eighteen screens down";
    EXPECT_EQ(GetTopScreenDepth(), ScreenPanelDepth(19) - 0.5f);
    EXPECT_EQ(GetTopScreenControllerState(), kScreenActive);
    EXPECT_EQ(GetTopScreenValue(), 0);
}

TEST_F(StackCaseTest, NoScreenOpenAnswersEmpty) {
    EXPECT_EQ(GetTopScreenValue(), -1);
    EXPECT_EQ(GetTopScreenControllerState(), 0u);
    EXPECT_EQ(FindScreenById(0), 0u);
    EXPECT_EQ(GetScreenStateById(0), 0u);
    EXPECT_EQ(GetScreenDepthById(0), 0.0f);
    EXPECT_EQ(GetTopScreenDepth(), 0.0f);
    CloseTopScreenQuick();
    CloseTopScreenAlt();
    CloseScreenById(0);
    EXPECT_TRUE(Sounds().empty());
}

// ---- opening -------------------------------------------------------------------------------------

TEST_F(StackCaseTest, IdsAndPrioritiesFollowTheOpenCount) {
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(OpenScreen(Page({{kRowBlank}}), 0, 0, 0), i);
        GuestPtr<TaskNode> node(NodeOf(i));
        EXPECT_EQ(node->priority, -i);
        EXPECT_EQ(WorkOfId(i)->screenId, i);
        EXPECT_EQ(Screens()->top.Address(), node.Address());
        if (i > 0) {
            EXPECT_EQ(WorkOfId(i - 1)->above.Address(), node.Address());
            EXPECT_EQ(WorkOfId(i - 1)->inputEnable, 0u);
        }
    }
    EXPECT_EQ(WorkOfId(0)->below.Address(), Screens()->end.Address());
}

TEST_F(StackCaseTest, RememberedRowsOnlyAfterTheFirstOpen) {
    struct Case {
        uint32_t flags;
        int32_t firstRow, secondRow;
    } cases[] = {{kPageStartAtRemembered, 1, 3}, {0, 1, 1}};
    for (const Case& c : cases) {
        GuestPtr<ScreenDescriptor> page = Page({{kRowBlank}, {kRowBlank}, {kRowBlank}, {kRowBlank}}, c.flags);
        page->initialRow = 1;
        page->rememberedRow = 3;
        int32_t id = OpenScreen(page, 0, 0, 0);
        EXPECT_EQ(WorkOfId(id)->cursor, c.firstRow);
        EXPECT_NE(page->flags & kPageOpenedOnce, 0u);
        page->rememberedRow = 3;
        id = OpenScreen(page, 0, 0, 0);
        EXPECT_EQ(WorkOfId(id)->cursor, c.secondRow);
    }
}

TEST_F(StackCaseTest, CoveringPagesAndOpenArguments) {
    GuestPtr<ScreenDescriptor> cover = Page({{kRowBlank}}, kPageCoversBelow);
    OpenScreen(cover, 0, 0, 0);
    EXPECT_EQ(StateOf(cover), kScreenOpening) << "over no screen nothing is covered";
    GuestPtr<ScreenDescriptor> second = Page({{kRowBlank}}, kPageCoversBelow);
    uint8_t block[16];
    for (int i = 0; i < 16; ++i) block[i] = static_cast<uint8_t>(i + 1);
    OpenScreen(second, TextOf(3), 99, PlaceBytes(block, 16));
    EXPECT_EQ(StateOf(cover), kScreenCovered);
    EXPECT_EQ(second->titleText, TextOf(3));
    EXPECT_EQ(second->argument, 99u);
    EXPECT_EQ(second->block[15], 16);
}

TEST_F(StackCaseTest, PageKindsPickTheirDescriptors) {
    struct Case {
        uint32_t kind;
        int32_t modeSetB;
        GuestAddress page;
    } cases[] = {{0, 1, 0x824F70C8},  {0, 0, 0x824F6348},  {2, 0, 0x824F2B10},          {3, 1, 0x824F2B10},
                 {35, 0, 0x824F7D68}, {36, 0, 0x824F35E0}, {0xFFFFFFFF, 1, 0x824F35E0}, {26, 1, 0x8251E388}};
    for (const Case& c : cases) {
        flow::GetGameState()->modeSetB = c.modeSetB;
        EXPECT_EQ(GetScreenDescriptor(c.kind), c.page) << c.kind;
    }
    Store32(0x824F35E0 + 4, 0x1234);
    EXPECT_EQ(GetScreenField4(40), 0x1234u);
}

TEST_F(StackCaseTest, TheThirtyThirdScreenIsRefused) {
    for (int32_t i = 0; i < 32; ++i) ASSERT_EQ(OpenScreen(Page({{kRowBlank}}), 0, 0, 0), i);
    EXPECT_EQ(OpenScreen(Page({{kRowBlank}}), 0, 0, 0), -1);
    EXPECT_EQ(Screens()->openCount, 32);
}

TEST_F(StackCaseTest, AnExhaustedTaskPoolOpensNothingAndSaysSo) {
    guest::testing::LogCapture log("game");
    std::vector<GuestPtr<TaskNode>> filler;
    while (GuestPtr<TaskNode> n = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0)) filler.push_back(n);
    GuestAddress top = Screens()->top.Address();
    EXPECT_EQ(OpenScreen(Page({{kRowBlank}}), 0, 0, 0), -1);
    EXPECT_EQ(Screens()->openCount, 0);
    EXPECT_EQ(Screens()->top.Address(), top);
    EXPECT_FALSE(log.CategoryLines().empty());
    EXPECT_EQ(SpawnScreenElementTask(root_, 0, 0, 0, 10, 10, 1, 1, 0, 0, 0, 0), 0u);
    RequestObjectClose(0);  // closes nothing, writes nothing
}

TEST_F(StackCaseTest, OpenScreenForPadTakesThePadFromTheRecordOrThePadRecord) {
    struct Case {
        uint8_t human;
        int32_t pad;
    } cases[] = {{1, 2}, {0, 3}};
    for (const Case& c : cases) {
        SetAllScreensState512();
        Frames(4);
        Screens()->closingWord = 0;
        flow::GetGameState()->opener = 1;
        fight::GetFighterRecord(1)->humanControlled = c.human;
        fight::GetFighterRecord(1)->padNumber = 2;
        Store8(pad_ + 127, 3);
        Screens()->screenSetId = 2;
        EXPECT_EQ(OpenScreenForPad(pad_), 0);
        EXPECT_EQ(Screens()->padIndex, c.pad);
        EXPECT_EQ(DescriptorOf(Screens()->top.Address()).Address(), 0x824F2B10u);
        EXPECT_EQ(OpenScreenForPad(pad_), -1) << "a screen is open";
        EXPECT_EQ(Sounds(), (std::vector<int32_t>{kSoundScreenOpens}));
    }
    EXPECT_EQ(OpenScreenForPad(0), -1);
}

// ---- the screen task -------------------------------------------------------------------------

TEST_F(StackCaseTest, ScreenTaskStateTable) {
    struct Case {
        uint32_t state, below, flags;
        uint32_t after, belowAfter;
    } cases[] = {
        {kScreenClosing, kScreenCovered, 0, kScreenClosingTransition, kScreenActive},
        {kScreenClosing | kCloseNoTransition, kScreenCovered, 0, kScreenClosed, kScreenActive},
        {kScreenClosing | kCloseBelowToo, kScreenCovered, 0, kScreenClosingTransition, kScreenClosing},
        {kScreenClosing, kScreenCovered, kPageClosesBelow, kScreenClosingTransition, kScreenClosing},
        {kScreenCloseEverything, kScreenCovered, 0, kScreenClosingTransition, kScreenCloseEverything},
        {kScreenCloseEverything | kCloseNoTransition, kScreenCovered, 0, kScreenClosed,
         kScreenCloseEverything | kCloseNoTransition},
        {kScreenCloseAtOnce, kScreenCovered, 0, kScreenClosed, kScreenCovered},
        {kScreenClosingTransition | kCloseNoTransition, kScreenCovered, 0, kScreenClosed, kScreenCovered},
        {kScreenResume, kScreenCovered, 0, kScreenActive, kScreenCovered},
        {kScreenCovered, kScreenActive, 0, kScreenCovered, kScreenActive},
        {0x20, kScreenCovered, 0, 0x20, kScreenCovered},
    };
    for (const Case& c : cases) {
        SetAllScreensState512();
        Frames(4);
        Screens()->closingWord = 0;
        GuestPtr<ScreenDescriptor> below = Page({{kRowBlank}});
        GuestPtr<ScreenDescriptor> top = Page({{kRowBlank}}, c.flags);
        OpenScreen(below, 0, 0, 0);
        OpenScreen(top, 0, 0, 0);
        below->state = c.below;
        top->state = c.state;
        AsScreen(1, [] { UpdateScreenTask(GuestPtr<TaskNode>()); });
        EXPECT_EQ(StateOf(top), c.after) << std::hex << c.state;
        EXPECT_EQ(StateOf(below), c.belowAfter) << std::hex << c.state;
    }
}

TEST_F(StackCaseTest, ARunBelowRoutineRunsBeforeTheScreenBelowIsClosed) {
    constexpr GuestAddress kRoutine = 0x82FF0200;
    FakeRoutine<void()> routine(kRoutine);
    GuestPtr<ScreenDescriptor> below = Page({{kRowBlank}}, kPageRunBelowOnClose | kPageRunWhileCovered);
    below->routine = kRoutine;
    OpenScreen(below, 0, 0, 0);
    OpenScreen(Page({{kRowBlank}}, kPageCoversBelow), 0, 0, 0);
    Frame();
    EXPECT_EQ(StateOf(below), kScreenCovered);
    EXPECT_EQ(routine.callCount(), 1u) << "covered with 0x2000: every frame";
    DescriptorOf(NodeOf(1))->state = kScreenClosing | kCloseBelowToo;
    Frame();
    EXPECT_EQ(routine.callCount(), 2u);
    EXPECT_EQ(StateOf(below), kScreenClosingTransition) << "closed in the same frame, after the top";
}

// The newer screen runs first, so within one frame each screen hands the
// close to the one below before that one runs: the close travels the whole
// stack in the frame, and every screen leaves (top first) in the next.
TEST_F(StackCaseTest, APropagatingCloseTravelsTheStackTopFirst) {
    struct Case {
        uint32_t state;
        std::vector<int32_t> counts;
    } cases[] = {{kScreenCloseEverything | kCloseNoTransition, {3, 0, 0}}, {kScreenCloseEverything, {3, 3, 0}}};
    for (const Case& c : cases) {
        SetAllScreensState512();
        Frames(4);
        auto pages = OpenMany(3);
        pages[2]->state = c.state;
        std::vector<int32_t> counts;
        std::vector<uint32_t> firstFrame;
        for (int i = 0; i < 3; ++i) {
            Frame();
            counts.push_back(Screens()->openCount);
            if (i == 0)
                for (auto& page : pages) firstFrame.push_back(StateOf(page));
        }
        EXPECT_EQ(counts, c.counts);
        uint32_t expected = (c.state & kCloseNoTransition) != 0u ? kScreenClosed : kScreenClosingTransition;
        EXPECT_EQ(firstFrame, (std::vector<uint32_t>{expected, expected, expected}));
        for (auto& page : pages) EXPECT_EQ(StateOf(page), kScreenEnded);
    }
}

TEST_F(StackCaseTest, RemovalWaitsForTheScreenTasksChildren) {
    auto pages = OpenMany(1);
    GuestPtr<TaskNode> child = framework::SpawnTask(GuestPtr<TaskNode>(NodeOf(0)), 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(child);
    child->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    pages[0]->state = kScreenClosed;
    Frames(3);
    EXPECT_EQ(StateOf(pages[0]), kScreenClosed);
    EXPECT_EQ(Screens()->openCount, 1);
    child->command = framework::kTaskCommandEnd;
    Frames(2);
    EXPECT_EQ(StateOf(pages[0]), kScreenEnded);
    EXPECT_EQ(Screens()->openCount, 0);
}

TEST_F(StackCaseTest, TheScreenBelowTakesInputAgainWhenTheTopOneLeaves) {
    auto pages = OpenMany(2);
    EXPECT_EQ(WorkOfId(0)->inputEnable, 0u);
    pages[1]->state = kScreenClosing;
    Frames(3);
    EXPECT_EQ(Screens()->openCount, 1);
    EXPECT_EQ(WorkOfId(0)->inputEnable, 1u);
    EXPECT_EQ(WorkOfId(0)->above.Address(), 0u);
    EXPECT_EQ(StateOf(pages[0]), kScreenActive);
}

}  // namespace
}  // namespace game::frontend::testing

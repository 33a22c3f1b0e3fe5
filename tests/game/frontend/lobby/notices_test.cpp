// The notice queue, the message dialog and the outcome wait, through their
// routines and the task runner.
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/lobby/notices.h"

#include "game/flow/modes/mode_control.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "screens_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::lobby_testing {
namespace {

using guest::testing::FakeRoutine;

// ---- the queue ----------------------------------------------------------------------------

class NoticeQueueTest : public ScreensTest {
protected:
    NoticeQueueTest() { ClearRecentIds(); }
};

TEST_F(NoticeQueueTest, KeepsOrderAndRefusesDuplicates) {
    EXPECT_EQ(IsRecentIdQueueEmpty(), 1u);
    AddRecentId(16);
    AddRecentId(20);
    AddRecentId(16);
    EXPECT_EQ(Notices()->tail, 2);
    EXPECT_EQ(PeekRecentId(), 16);
    PopRecentId();
    EXPECT_EQ(PeekRecentId(), 20);
    PopRecentId();
    EXPECT_EQ(IsRecentIdQueueEmpty(), 1u);
    PopRecentId();  // empty: nothing moves
    EXPECT_EQ(Notices()->head, 2);
}

TEST_F(NoticeQueueTest, HoldsNinetyNineThenTakesOneMoreAfterAPop) {
    for (int32_t n = 0; n < 99; ++n) AddRecentId(1000 + n);
    EXPECT_EQ(Notices()->tail, 99);
    AddRecentId(5);  // full
    EXPECT_EQ(Notices()->tail, 99);
    PopRecentId();
    AddRecentId(5);
    EXPECT_EQ(Notices()->tail, 0);  // wrapped from 99
    EXPECT_EQ(Notices()->ring[99], 5);
    EXPECT_EQ(PeekRecentId(), 1001);
}

TEST_F(NoticeQueueTest, HeadAndTailWrapAndAClearEmpties) {
    Notices()->head = 99;
    Notices()->tail = 99;
    AddRecentId(7);
    AddRecentId(8);
    EXPECT_EQ(Notices()->tail, 1);
    EXPECT_EQ(PeekRecentId(), 7);
    PopRecentId();
    EXPECT_EQ(Notices()->head, 0);
    EXPECT_EQ(PeekRecentId(), 8);
    AddRecentId(8);  // still queued, past the wrap
    EXPECT_EQ(Notices()->tail, 1);
    ClearRecentIds();
    EXPECT_EQ(Notices()->head, 0);
    EXPECT_EQ(Notices()->tail, 0);
    EXPECT_EQ(IsRecentIdQueueEmpty(), 1u);
}

TEST_F(NoticeQueueTest, OperationResultWriters) {
    SetOperationResult1();
    EXPECT_EQ(Load32(0x82577884), 1u);
    CallGuest<void>(GUEST_ADDRESS_OF(SetOperationResult2));
    EXPECT_EQ(Load32(0x82577884), 2u);
}

// ---- the message dialog -------------------------------------------------------------------

constexpr GuestAddress kMessageText = 0x20F00000;
constexpr GuestAddress kPromptText = 0x20F00100;
constexpr GuestAddress kWindow = 0x20F00200;

class MessageDialogTest : public ScreensTest {
protected:
    MessageDialogTest() {
        PlaceDescriptor(image::kMessageDialogDescriptor, GUEST_ADDRESS_OF(StartMessageDialog),
                        GUEST_ADDRESS_OF(UpdateMessageDialog), 0);
        PlaceFloats({{0x82000958, 0.5f},
                     {0x82006938, 3.0f},
                     {0x82005004, 17.0f},
                     {0x82003F48, 9.0f},
                     {0x82003D10, 640.0f},
                     {0x82000924, 6.0f}});
        flow::GetGameState()->textLanguage = 2;
        lookup_.Invokes([](uint32_t id, int32_t) { return id == 0x06000001u ? kPromptText : kMessageText; });
        extent_.Invokes([this](GuestAddress w, GuestAddress h, GuestAddress, GuestAddress args, uint32_t) {
            const bool prompt = Load32(args + 20) == kPromptText;
            StoreFloat(w, prompt ? promptSize_[0] : messageSize_[0]);
            StoreFloat(h, prompt ? promptSize_[1] : messageSize_[1]);
        });
        window_.Returns(kWindow);
        pad_ = Alloc(136);
    }
    GuestAddress Open(int32_t number, int32_t closable) {
        GuestPtr<framework::TaskNode> node = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
        return InitMessageDialog(node.Address(), pad_, number, closable);
    }
    MessageDialogTask& Dialog(GuestAddress node) { return *GuestPtr<MessageDialogTask>(node); }

    float messageSize_[2] = {200.0f, 30.0f};
    float promptSize_[2] = {100.0f, 20.0f};
    GuestAddress pad_ = 0;
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup_{&text::LookupText};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, GuestAddress, uint32_t)> extent_{
        &render::DebugTextExtentCounted};
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> print_{&render::DebugPrintAtCounted};
    FakeRoutine<GuestAddress(GuestPtr<framework::TaskNode>, float, float, float, float, float, float, float,
                             GuestAddress, GuestAddress, GuestAddress, uint32_t)>
        window_{&frontend::SpawnScreenElementTask};
    FakeRoutine<void(GuestAddress)> close_{&frontend::RequestObjectClose};
};

TEST_F(MessageDialogTest, NoticeNumbersPickTheirTexts) {
    const struct {
        int32_t number;
        uint32_t text;
    } cases[] = {{0, 0x10000039}, {1, 0x10000039}, {29, 0x10000039}, {-4, 0x10000039}, {2, 0x10000045},
                 {3, 0x10000047}, {4, 0x10000047}, {16, 0x1000006A}, {28, 0x10000081}};
    for (const auto& c : cases) {
        const size_t before = lookup_.callCount();
        const GuestAddress node = Open(c.number, 0);
        ASSERT_EQ(lookup_.callCount(), before + 1);
        EXPECT_EQ(std::get<0>(lookup_.calls().back()), c.text) << c.number;
        EXPECT_EQ(std::get<1>(lookup_.calls().back()), 2);
        EXPECT_EQ(Load32(node), image::kMessageDialogDescriptor);
        EXPECT_EQ(Dialog(node).message, kMessageText);
        EXPECT_EQ(Dialog(node).padRecord, pad_);
    }
}

TEST_F(MessageDialogTest, WindowSizeIsClampedAndCentred) {
    const struct {
        float messageWidth;
        float left, top, width, height;
        int32_t contentWidth;
    } cases[] = {
        {200.0f, 390.0f, 260.0f, 500.0f, 200.0f, 240},
        {660.0f, 290.0f, 260.0f, 700.0f, 200.0f, 700},
    };
    for (const auto& c : cases) {
        messageSize_[0] = c.messageWidth;
        const GuestAddress node = Open(5, 0);
        StartMessageDialog(GuestPtr<MessageDialogTask>(node));
        EXPECT_EQ(Dialog(node).contentWidth, c.contentWidth);
        EXPECT_EQ(Dialog(node).contentHeight, 67);  // 30 + 20 + 17
        EXPECT_EQ(Dialog(node).windowLeft, c.left);
        EXPECT_EQ(Dialog(node).windowTop, c.top);
        EXPECT_EQ(Dialog(node).windowDepth, 8.0f);  // LayerDepth(10)
        EXPECT_EQ(Dialog(node).window, kWindow);
        const auto w = window_.calls().back();
        EXPECT_EQ(std::get<0>(w).Address(), node);
        EXPECT_EQ(std::get<4>(w), c.width);
        EXPECT_EQ(std::get<5>(w), c.height);
        EXPECT_EQ(std::get<6>(w), 9.0f);
        EXPECT_EQ(std::get<7>(w), 9.0f);
        EXPECT_EQ(std::get<10>(w), node + 144);
    }
}

TEST_F(MessageDialogTest, OpenDialogDrawsBothTextsAndClosesOnlyWhenClosable) {
    for (int32_t closable : {0, 1}) {
        const size_t printed = print_.callCount(), closed = close_.callCount();
        const GuestAddress node = Open(5, closable);
        Store32(node + 144, kWindowOpening);  // the element's first report
        Frame();                              // start
        Frame();
        EXPECT_EQ(print_.callCount(), printed);
        Store32(node + 144, 3);
        Store32(pad_ + 4, 0x40);
        Frame();
        ASSERT_EQ(print_.callCount(), printed + 2);
        EXPECT_EQ(std::get<1>(print_.calls()[printed]), 360.0f - 33.0f + 15.0f + 6.0f);
        EXPECT_EQ(std::get<2>(print_.calls()[printed]), 0x82010E58u);
        EXPECT_EQ(std::get<1>(print_.calls()[printed + 1]), 360.0f + 33.0f - 10.0f - 6.0f);
        EXPECT_EQ(std::get<2>(print_.calls()[printed + 1]), 0x82010E68u);
        EXPECT_EQ(close_.callCount(), closed + (closable == 0 ? 0u : 1u));
        if (closable != 0) {
            EXPECT_EQ(std::get<0>(close_.calls().back()), kWindow);
        }
        EXPECT_TRUE(IsLive(node));
        // The window reports closed: the dialog ends in that frame.
        Store32(node + 144, kWindowClosed);
        Frame();
        EXPECT_FALSE(IsLive(node));
        Store32(pad_ + 4, 0);
    }
}

// Mended: a dialog whose window could not be spawned counts as closed.
TEST_F(MessageDialogTest, AMissingWindowCountsAsClosedAndEnds) {
    window_.Returns(0);
    const GuestAddress node = Open(5, 1);
    Frame();
    EXPECT_EQ(Dialog(node).windowState, kWindowClosed);
    Frame();
    EXPECT_FALSE(IsLive(node));
    EXPECT_EQ(print_.callCount(), 0u);
    EXPECT_EQ(close_.callCount(), 0u);
}

// ---- the outcome wait -------------------------------------------------------------------------

class OutcomeWaitTest : public ScreensTest {
protected:
    OutcomeWaitTest() {
        PlaceDescriptor(image::kOutcomeWaitDescriptor, 0, GUEST_ADDRESS_OF(UpdateOutcomeWaitTask), 0);
        PlaceFloats({{0x82006828, 0.75f}, {0x82006DAC, 400.0f}, {0x82003D10, 640.0f}, {0x8200B768, 500.0f}});
        extent_.Invokes([](GuestAddress w, GuestAddress h, GuestAddress, GuestAddress, uint32_t) {
            StoreFloat(w, 800.0f);
            StoreFloat(h, 20.0f);
        });
        outcome_ = Alloc(4);
        Store32(outcome_, 0xAAAAAAAA);
    }
    GuestAddress Open(GuestAddress text) {
        GuestPtr<framework::TaskNode> node = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
        InitOutcomeWaitTask(node.Address(), outcome_, 3, 0x20E00000, 4096);
        GuestPtr<OutcomeWaitTask>(node.Address())->text = text;
        return node.Address();
    }
    GuestAddress outcome_ = 0;
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, GuestAddress, uint32_t)> extent_{
        &render::DebugTextExtentCounted};
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> print_{&render::DebugPrintAtCounted};
    FakeRoutine<void(GuestAddress, GuestAddress, uint32_t)> style_{&render::DebugPrintCounted};
    FakeRoutine<void(int32_t, int32_t)> mode_{&flow::RequestModeChange};
};

TEST_F(OutcomeWaitTest, KeepsTheCallersWords) {
    const GuestAddress node = Open(0);
    GuestPtr<OutcomeWaitTask> t(node);
    EXPECT_EQ(Load32(node), image::kOutcomeWaitDescriptor);
    EXPECT_EQ(t->outcome, outcome_);
    EXPECT_EQ(t->pad, 3u);
    EXPECT_EQ(t->textureData, 0x20E00000u);
}

TEST_F(OutcomeWaitTest, AnOutcomeOnTheFirstFrameDrawsOnceHandsItOverAndEnds) {
    *OperationResult() = 2;
    const GuestAddress text = PlaceString("WAIT");
    const GuestAddress node = Open(text);
    Frame();
    EXPECT_EQ(print_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(print_.calls()[0]), 640.0f);
    EXPECT_EQ(std::get<1>(print_.calls()[0]), 500.0f);
    EXPECT_EQ(Load32(std::get<3>(print_.calls()[0])), 0u);  // the text travels as an argument
    ASSERT_EQ(style_.callCount(), 3u);
    // The text is shrunk to the fit width: 400 / 800.
    EXPECT_EQ(std::get<2>(style_.calls()[1]), 4u);
    EXPECT_EQ(Load32(outcome_), 2u);
    EXPECT_FALSE(IsLive(node));
    EXPECT_EQ(mode_.callCount(), 0u);
}

TEST_F(OutcomeWaitTest, WaitsWithoutAnOutcomeAndAsksForTheModeOnZero) {
    *OperationResult() = -1;
    const GuestAddress node = Open(0);  // no text yet: nothing drawn
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(IsLive(node));
    EXPECT_EQ(print_.callCount(), 0u);
    EXPECT_EQ(style_.callCount(), 0u);
    EXPECT_EQ(Load32(outcome_), 0xAAAAAAAAu);
    *OperationResult() = 0;
    Frame();
    ASSERT_EQ(mode_.callCount(), 1u);
    EXPECT_EQ(mode_.calls()[0], std::make_tuple(10, 30));
    EXPECT_TRUE(IsLive(node));
    *OperationResult() = 1;
    Frame();
    EXPECT_EQ(Load32(outcome_), 1u);
    EXPECT_FALSE(IsLive(node));
}

}  // namespace
}  // namespace game::frontend::lobby_testing

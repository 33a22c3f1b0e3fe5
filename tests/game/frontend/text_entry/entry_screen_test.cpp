// The text-entry screen through OpenEntryScreen and the task list with
// scripted pads: the normal path, the empty text's default, the blocked
// text's notice, the question's answers, the second text masked and not,
// cancelling, element failures, the result and reference words, the game
// speed, the opener's failures and the buffers left behind.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/frontend/text_entry/entry_screen_tasks.h"
#include "game/frontend/text_entry/entry_task_fixture.h"
#include "game/frontend/text_entry/text_entry.h"
#include "game/render/materials/texture_sets.h"
#include "game/frontend/text_entry/blocked_words.h"
#include "game/frontend/text_entry/entry_screen.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/render/debugtext/screen_text.h"
#include "game/framework/file_load_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/message_text.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/platform/memory.h"
#include "game/sound/sound_requests.h"
#include "support/fake_routine.h"

namespace game::frontend {
namespace {

using framework::TaskNode;
using frontend::TextEntry;
using guest::testing::FakeRoutine;

constexpr char kScreenKeys[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-!?&'/@";

class EntryScreenTest : public testing::EntryTaskTest {
protected:
    explicit EntryScreenTest(uint32_t nodes = 200) : EntryTaskTest(nodes) {
        FillKeyboardImageData();
        frontend::g_textEntryImageData = {4.0f, 10.0f, 0.5f, 20.0f, 30.0f, PlaceString(kScreenKeys)};
        frontend::g_textFieldImageData = {};
        frontend::g_textFieldImageData.fadeStep = 0.5f;
        EntryScreenImageData& d = g_entryScreenImageData;
        d = {};
        d.openDelay = 7, d.openInterval = 8, d.restoreDelay = 1, d.restoreInterval = 2;
        d.noticeValue = 1, d.questionValue = 1, d.secondNoticeValue = 1, d.dismissBelow = 2;
        d.panelX = 320, d.panelY = 240, d.panelMarginW = 10, d.panelMarginH = 6;
        d.noticeHeader = PlaceString("<header>");
        for (int i = 0; i < 6; ++i) d.noticeLines[i] = PlaceString("<line " + std::to_string(i) + " %s>");
        Store32(kEntryPanelLayoutWordAddress, Alloc(sizeof(frontend::MessageTextLayout)));
        texts_[kEntryBlockedNoticeText] = PlaceString("REFUSED");
        texts_[kEntryQuestionText] = PlaceString("USE %s?");
        texts_[kEntryDefaultText] = PlaceString("PLAYER");
        lookup_.Invokes([this](uint32_t id) {
            auto it = texts_.find(id);
            return it != texts_.end() ? it->second : caption_;
        });
        caption_ = PlaceString("caption");
        textureLoad_.Invokes([](GuestAddress, uint32_t) {
            const GuestAddress h = platform::OperatorNew(32);
            std::memset(guest::HostPtr(h), 0, 32);
            return h;
        });
        fileLoad_.Invokes([this](int32_t, int32_t, int32_t, GuestAddress, GuestAddress counter, GuestAddress handle,
                                 int32_t, uint32_t, int32_t, int32_t, uint32_t) {
            loadCounter_ = counter;
            Store64(handle, 0x1234);
        });
        element_.Invokes([this](GuestPtr<TaskNode>, float, float, float, float, float, float, float, GuestAddress,
                                GuestAddress, GuestAddress status, uint32_t) {
            const GuestAddress e = Alloc(16);
            statusOf_[e] = status;
            Store32(status, kEntryPanelOpen);
            return e;
        });
        close_.Invokes([this](GuestAddress e) { Store32(statusOf_.at(e), kEntryPanelClosed); });
        layout_.Invokes([this](GuestPtr<frontend::MessageTextLayout>, uint32_t, GuestAddress sources, int32_t,
                               GuestAddress) { laidOut_.push_back(Str(Load32(sources))); });
        parent_ = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        if (parent_)
            parent_->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        pad_ = Alloc(16), result_ = Alloc(4), reference_ = Alloc(4), first_ = Alloc(16), second_ = Alloc(8);
        Store32(result_, 0xEEEE);
    }
    ~EntryScreenTest() override {
        frontend::g_textEntryImageData = {};
        frontend::g_textFieldImageData = {};
        g_entryScreenImageData = {};
        Store8(kSceneCancelByteAddress, 0);
    }
    std::string Str(GuestAddress a) {
        return a != 0 ? std::string(reinterpret_cast<const char*>(HostPtr(a))) : "(none)";
    }

    GuestPtr<EntryScreenWork> Open(GuestAddress first, GuestAddress second, int32_t firstLength = 10,
                                   int32_t secondLength = 4) {
        const GuestAddress w =
            OpenEntryScreen(parent_, 0, reference_, Alloc(64), pad_, result_, first, firstLength, second, secondLength);
        work_ = GuestPtr<EntryScreenWork>(w);
        if (w != 0) node_ = GuestPtr<TaskNode>(GuestPtr<EntryScreenWork>(w)->node);
        return work_;
    }
    bool Ended() { return node_->flags == 0xFFFF || node_->serial == framework::kTaskFreedSerial; }
    // One frame with the pad's first word `a` and its word at +8 `b`; the
    // screen's state after it is added to the trail when it changed.
    void Step(uint32_t a = 0, uint32_t b = 0) {
        Store32(pad_ + 4, a), Store32(pad_ + 12, b);
        Frame();
        Store32(pad_ + 4, 0), Store32(pad_ + 12, 0);
        if (!Ended() && (trail_.empty() || trail_.back() != work_->state)) trail_.push_back(work_->state);
    }
    // Frames with nothing pressed until the screen reaches `state` (or ends).
    bool RunTo(uint32_t state, int most = 60) {
        for (int i = 0; i < most; ++i) {
            if (!Ended() && work_->state == state) return true;
            if (Ended()) return false;
            Step();
        }
        return !Ended() && work_->state == state;
    }
    // Loads the textures and waits until the entry takes input.
    void OpenAndType(GuestAddress first = 0, GuestAddress second = 0) {
        ASSERT_TRUE(Open(first, second));
        trail_.push_back(work_->state);
        Step();
        ASSERT_NE(loadCounter_, 0u);
        Store32(loadCounter_, 1);
        ASSERT_TRUE(RunTo(3));
    }
    GuestPtr<TextEntry> Entry() { return GuestPtr<TextEntry>(work_->entry); }
    // Presses the key under the cursor and lets the press run out.
    void Type(int32_t key) {
        Entry()->cursor = key;
        Step(frontend::kEntryPressA);
        for (int i = 0; i < 4; ++i) Step();
    }
    void PressEnd() {
        Step(kEntryEndA);
        for (int i = 0; i < 5; ++i) Step();
    }
    // Answers the question: 0 leaves the selection, 1 moves it first.
    void Answer(uint32_t selection) {
        if (selection == 1) {
            Step(0, 0x400);
            for (int i = 0; i < 4; ++i) Step();
        }
        Step(kEntryConfirmBit);
        for (int i = 0; i < 5; ++i) Step();
    }
    void RunToEnd(int most = 60) {
        for (int i = 0; i < most && !Ended(); ++i) Step();
    }
    std::vector<int32_t> Sounds() {
        std::vector<int32_t> out;
        for (const auto& c : sound_.calls()) out.push_back(std::get<0>(c));
        return out;
    }

    GuestPtr<TaskNode> parent_, node_;
    GuestPtr<EntryScreenWork> work_;
    GuestAddress pad_ = 0, result_ = 0, reference_ = 0, first_ = 0, second_ = 0, loadCounter_ = 0, caption_ = 0;
    std::vector<uint32_t> trail_;
    std::vector<std::string> laidOut_;
    std::map<uint32_t, GuestAddress> texts_;
    std::map<GuestAddress, GuestAddress> statusOf_;
    FakeRoutine<uint32_t(uint32_t)> lookup_{GUEST_ADDRESS_OF(frontend::LookupTextOrNull)};
    FakeRoutine<GuestAddress(GuestAddress, uint32_t)> textureLoad_{GUEST_ADDRESS_OF(render::LoadTextureSet)};
    FakeRoutine<void(int32_t, int32_t, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t, uint32_t, int32_t,
                     int32_t, uint32_t)>
        fileLoad_{GUEST_ADDRESS_OF(framework::SpawnCountedFileLoadTask)};
    FakeRoutine<int32_t(uint64_t)> fileEnd_{GUEST_ADDRESS_OF(framework::RequestFileLoadEnd)};
    FakeRoutine<GuestAddress(GuestPtr<TaskNode>, float, float, float, float, float, float, float, GuestAddress,
                             GuestAddress, GuestAddress, uint32_t)>
        element_{GUEST_ADDRESS_OF(frontend::SpawnScreenElementTask)};
    FakeRoutine<void(GuestAddress)> close_{GUEST_ADDRESS_OF(frontend::RequestObjectClose)};
    FakeRoutine<void(uint32_t, uint32_t, uint32_t, uint32_t)> info_{GUEST_ADDRESS_OF(frontend::DrawInfoPanelText)};
    FakeRoutine<void(GuestAddress, int32_t)> lowCount_{GUEST_ADDRESS_OF(frontend::ShowLowCountNotice)};
    FakeRoutine<void(GuestPtr<frontend::MessageTextLayout>, uint32_t, GuestAddress, int32_t, GuestAddress)> layout_{
        GUEST_ADDRESS_OF(frontend::LayoutMessageText)};
    FakeRoutine<void(GuestPtr<frontend::MessageTextLayout>, GuestAddress, GuestAddress, uint32_t)> measure_{
        GUEST_ADDRESS_OF(frontend::MeasureMessageText)};
    FakeRoutine<void(GuestPtr<frontend::MessageTextLayout>, uint32_t, float, float, float, uint32_t, GuestAddress,
                     float, float)>
        draw_{GUEST_ADDRESS_OF(frontend::DrawMessageText)};
    FakeRoutine<int32_t(int32_t, float)> sound_{GUEST_ADDRESS_OF(sound::PlaySoundEffect)};
    FakeRoutine<int32_t(int32_t)> objectSound_{GUEST_ADDRESS_OF(sound::PlayObjectSound)};
    FakeRoutine<void(float, float)> speed_{GUEST_ADDRESS_OF(input::SetInputRepeatTiming)};
    FakeRoutine<void(GuestAddress, int32_t)> sceneKind_{GUEST_ADDRESS_OF(flow::SetSceneKindForMode)};
    FakeRoutine<void(float, float, GuestAddress, GuestAddress)> notice_{GUEST_ADDRESS_OF(render::ScreenDebugPrintf)};
};

TEST_F(EntryScreenTest, OpeningFillsTheWorkAreaSlowsTheGameAndStartsTheLoad) {
    ASSERT_TRUE(Open(first_, second_));
    EXPECT_EQ(Load32(reference_), work_.Address());
    EXPECT_EQ(Load32(result_), 0u) << "the result word reads 0 right after the call";
    EXPECT_EQ(work_->state, 1u);
    EXPECT_EQ(work_->code, kEntryStartCode);
    EXPECT_EQ(work_->firstBuffer, first_);
    EXPECT_EQ(work_->secondBuffer, second_);
    EXPECT_EQ(node_->flags, kEntryScreenTaskFlags);
    ASSERT_EQ(sceneKind_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(sceneKind_.calls()[0]), 6);
    ASSERT_EQ(speed_.callCount(), 1u);
    EXPECT_FLOAT_EQ(std::get<0>(speed_.calls()[0]), 7.0f);
    ASSERT_EQ(fileLoad_.callCount(), 1u);
    const auto load = fileLoad_.calls()[0];
    EXPECT_EQ(std::get<0>(load), 6);
    EXPECT_EQ(std::get<1>(load), 3);
    EXPECT_EQ(std::get<2>(load), 196);
    EXPECT_EQ(std::get<3>(load), work_->loadArea);
    GuestPtr<frontend::TextureResource> loader(work_->loader);
    EXPECT_EQ(loader->resourceKind, 11);
    EXPECT_EQ(loader->node->parent.Address(),
              frontend::GetTaskSlotGroupChild(GuestPtr<frontend::TaskSlotGroup>(work_->elementSet), 2).Address());
}

TEST_F(EntryScreenTest, NormalPathAcceptsTheTextAndFinishesWithThree) {
    OpenAndType(first_, second_);
    Type(4);  // 'B'
    Type(0);  // 'A'
    PressEnd();
    ASSERT_EQ(work_->state, 5u);
    EXPECT_EQ(work_->code, kEntryAccepted);
    ASSERT_FALSE(laidOut_.empty());
    EXPECT_EQ(laidOut_.back(), "USE BA?");
    Answer(1);
    RunToEnd();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(trail_, (std::vector<uint32_t>{1, 2, 3, 5, 6}));
    EXPECT_EQ(Load32(result_), kEntryFinished);
    EXPECT_EQ(Str(first_), "BA");
    EXPECT_EQ(Load32(reference_), 0u);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 2}));
    ASSERT_EQ(speed_.callCount(), 2u);
    EXPECT_FLOAT_EQ(std::get<0>(speed_.calls()[1]), 1.0f) << "the game speed is put back";
    EXPECT_FLOAT_EQ(std::get<1>(speed_.calls()[1]), 2.0f);
    EXPECT_GT(info_.callCount(), 0u);
    EXPECT_EQ(std::get<0>(info_.calls()[0]), kEntryInfoPanelText);
}

TEST_F(EntryScreenTest, AnEmptyTextProposesTheDefaultAndAnsweringOneTakesIt) {
    OpenAndType(first_, second_);
    PressEnd();
    ASSERT_EQ(work_->state, 5u);
    EXPECT_EQ(work_->code, kEntryFirstEmpty);
    EXPECT_EQ(Str(first_), "PLAYER");
    EXPECT_EQ(laidOut_.back(), "USE PLAYER?");
    Answer(1);
    RunToEnd();
    EXPECT_EQ(Load32(result_), kEntryFinished);
    EXPECT_EQ(Str(first_), "PLAYER");
}

TEST_F(EntryScreenTest, ABlockedTextShowsTheNoticeThenReturnsToTypingWithTheTextKept) {
    OpenAndType(first_, second_);
    for (int i = 0; i < 4; ++i) Type(0);  // "AAAA": one character four times
    PressEnd();
    ASSERT_EQ(work_->state, 4u);
    EXPECT_EQ(work_->code, kEntryFirstBlocked);
    EXPECT_EQ(laidOut_.back(), "REFUSED");
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(work_->state, 4u) << "the notice waits for the confirm press";
    Step(kEntryConfirmBit);
    ASSERT_TRUE(RunTo(3, 5));
    EXPECT_EQ(Str(first_), "AAAA");
    EXPECT_EQ(Entry()->state, 3u);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{2}));
    EXPECT_EQ(trail_, (std::vector<uint32_t>{1, 2, 3, 4, 3}));
}

TEST_F(EntryScreenTest, AnsweringZeroReturnsToTypingAndChangesWithinTheDelayCountOnce) {
    OpenAndType(first_, second_);
    Type(4);
    PressEnd();
    ASSERT_EQ(work_->state, 5u);
    Step(0, 0x400);
    Step(0, 0x800);  // within the input delay: ignored
    EXPECT_EQ(work_->selection, 1u);
    for (int i = 0; i < 4; ++i) Step();
    Step(0, 0x800);
    EXPECT_EQ(work_->selection, 0u);
    for (int i = 0; i < 4; ++i) Step();
    Step(kEntryConfirmBit);
    ASSERT_TRUE(RunTo(3, 5));
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 1, 3}));
    Type(0);
    EXPECT_EQ(Str(first_), "BA") << "typing goes on after the kept text";
}

class EntryScreenSecondTextTest : public EntryScreenTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(EntryScreenSecondTextTest, SecondTextRunsSevenToTenMaskedByTheModeFlagOrAfterIt) {
    const uint32_t mode = GetParam();
    ASSERT_TRUE(Open(first_, second_));
    work_->modeFlag = mode;
    EnterEntryScreenState(work_, 7);
    trail_.push_back(7);
    ASSERT_TRUE(RunTo(8));
    EXPECT_EQ(Entry()->masked, mode) << "masked while typing only under the mode flag";
    EXPECT_EQ(Entry()->maxLength, 4);
    for (int i = 0; i < 4; ++i) Type(i < 2 ? 36 : 40);
    Step(frontend::kEntryPressA);  // End, where the full text sent the cursor
    for (int i = 0; i < 5 && work_->state == 8u; ++i) Step();
    ASSERT_EQ(work_->state, 9u);
    EXPECT_EQ(work_->code, mode != 0 ? kEntrySecondDoneMode : kEntrySecondDone);
    EXPECT_EQ(Entry()->masked, 1u);
    EXPECT_EQ(Str(second_), "JJKK");
    Step();
    ASSERT_GT(notice_.callCount(), 1u);
    const auto line = notice_.calls().back();
    EXPECT_EQ(std::get<2>(line), g_entryScreenImageData.noticeLines[mode != 0 ? 2 : 1]);
    EXPECT_EQ(std::get<3>(line), first_) << "the first text only as an argument";
    Step(0x0020);  // a dismissing button
    RunToEnd();
    EXPECT_EQ(trail_, (std::vector<uint32_t>{7, 8, 9, 10}));
    EXPECT_EQ(Load32(result_), kEntryFinished);
}
INSTANTIATE_TEST_SUITE_P(Mode, EntryScreenSecondTextTest, ::testing::Values(0u, 1u));

TEST_F(EntryScreenTest, TheCancelByteEndsTheScreenAtOnceWhileTypingAndInTheQuestion) {
    for (int where = 0; where < 2; ++where) {
        OpenAndType(first_, second_);
        if (where == 1) {
            Type(4);
            PressEnd();
            ASSERT_EQ(work_->state, 5u);
        }
        const uint32_t entryState = Entry()->state;
        Store8(kSceneCancelByteAddress, 1);
        Step();
        EXPECT_EQ(work_->result, kEntryCancelled) << where;
        EXPECT_EQ(node_->state, framework::kTaskStateFinish) << where;
        EXPECT_EQ(Entry()->state, entryState) << "the entry is not closed first";
        Frame();
        EXPECT_TRUE(Ended()) << where;
        EXPECT_EQ(Load32(result_), kEntryCancelled) << where;
        Store8(kSceneCancelByteAddress, 0);
        trail_.clear(), loadCounter_ = 0;
        for (int i = 0; i < 3; ++i) Frame();
    }
}

TEST_F(EntryScreenTest, WithBothBuffersZeroTheInternalBuffersAreUsedBoundedAndClearedAtTheEnd) {
    ASSERT_TRUE(Open(0, 0, 20, 9));
    EXPECT_EQ(work_->firstBuffer, work_.Address() + offsetof(EntryScreenWork, firstInternal));
    EXPECT_EQ(work_->secondBuffer, work_.Address() + offsetof(EntryScreenWork, secondInternal));
    EXPECT_EQ(work_->firstLength, 11) << "no longer than the 12-byte buffer holds";
    EXPECT_EQ(work_->secondLength, 7);
    work_->modeFlag = 1;
    EnterEntryScreenState(work_, 7);
    ASSERT_TRUE(RunTo(8));
    for (int i = 0; i < 4; ++i) Type(36);
    EXPECT_EQ(Str(work_->secondBuffer), "JJJJ");
    node_->command = framework::kTaskCommandEnd;
    Frame();
    ASSERT_TRUE(Ended());
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(Load8(work_.Address() + 76 + i), 0) << i;
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Load8(work_.Address() + 96 + i), 0) << "the PIN-like text is gone";
}

TEST_F(EntryScreenTest, ThePlayersTextIsOnlyEverAnArgumentOfTheQuestion) {
    OpenAndType(first_, second_);
    Type(4);
    PressEnd();
    ASSERT_EQ(work_->state, 5u);
    // A text with conversions of its own, as the default text could hold.
    Answer(0);
    frontend::SetTextEntryText(Entry(), PlaceString("%s%d%n"));
    PressEnd();
    ASSERT_EQ(work_->state, 5u);
    EXPECT_EQ(laidOut_.back(), "USE %s%d%n?");
}

TEST_F(EntryScreenTest, ReferenceAndResultWordsNullOrForeign) {
    const GuestAddress w = OpenEntryScreen(parent_, 0, 0, Alloc(64), pad_, 0, first_, 10, second_, 4);
    ASSERT_NE(w, 0u);
    GuestPtr<TaskNode>(GuestPtr<EntryScreenWork>(w)->node)->command = framework::kTaskCommandEnd;
    Frame();
    ASSERT_TRUE(Open(first_, second_));
    Store32(reference_, 0x4444);
    node_->command = framework::kTaskCommandEnd;
    Frame();
    EXPECT_EQ(Load32(reference_), 0x4444u) << "a reference word naming another area is left alone";
    EXPECT_EQ(Load32(result_), kEntryOpen);
}

TEST_F(EntryScreenTest, TheConsoleAddressTakesAllTenArguments) {
    // The last two arguments come from the caller's stack argument area.
    const GuestAddress w =
        CallGuest<GuestAddress>(0x8218BF28, parent_, 0, reference_, Alloc(64), pad_, result_, first_, 10, second_, 4);
    ASSERT_NE(w, 0u);
    GuestPtr<EntryScreenWork> work(w);
    EXPECT_EQ(Load32(reference_), w);
    EXPECT_EQ(Load32(result_), 0u) << "cleared when the screen opens";
    EXPECT_EQ(work->firstBuffer, first_);
    EXPECT_EQ(work->firstLength, 10);
    EXPECT_EQ(work->secondBuffer, second_);
    EXPECT_EQ(work->secondLength, 4);
}

// Task managers too small for what the screen makes.
class EntryScreenShortOfNodesTest : public EntryScreenTest, public ::testing::WithParamInterface<int> {
protected:
    EntryScreenShortOfNodesTest() : EntryScreenTest(uint32_t(GetParam())) {}
};

TEST_P(EntryScreenShortOfNodesTest, ElementFailures) {
    // Nodes: the root and the parent, then the screen, its element set (4),
    // the loader, the label, the entry and its two panels (51 + 3).
    const int nodes = GetParam();
    const GuestAddress w = OpenEntryScreen(parent_, 0, reference_, Alloc(64), pad_, result_, first_, 10, second_, 4);
    if (nodes <= 3) {
        EXPECT_EQ(w, 0u);
        EXPECT_EQ(Load32(reference_), 0u) << "the reference word is left untouched";
        EXPECT_EQ(sceneKind_.callCount(), 1u);
        Frame();
        EXPECT_EQ(speed_.callCount(), nodes == 3 ? 2u : 0u) << "an ended screen puts the game speed back";
        return;
    }
    ASSERT_NE(w, 0u);
    work_ = GuestPtr<EntryScreenWork>(w), node_ = GuestPtr<TaskNode>(work_->node);
    if (nodes == 7) {
        EXPECT_EQ(work_->state, 0u) << "no loader";
        return;
    }
    Step();
    Store32(loadCounter_, 1);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(work_->state, 0u) << "no text entry";
    EXPECT_EQ(work_->entry, 0u);
}
INSTANTIATE_TEST_SUITE_P(Nodes, EntryScreenShortOfNodesTest, ::testing::Values(2, 3, 7, 40));

}  // namespace
}  // namespace game::frontend

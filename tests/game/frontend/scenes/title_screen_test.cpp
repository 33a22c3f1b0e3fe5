// The title screen task: construction, the load of its data file (and the
// bounded wait), the menu's texts and inputs, the later states and its
// lifetime through the task runner.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/framework_data.h"
#include "game/framework/system_state.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/scenes/title_screen.h"
#include "game/input/pad_state.h"
#include "game/platform/empty_routines.h"
#include "game/platform/memory.h"
#include "game/progress/system_jobs.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "standins/xapi/content.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;
using A = GuestAddress;

// The archive as the title's load sees it: file 597's size, and each started
// load's completion word, which a test leaves at 0, turns negative or counts up.
struct FakeArchive {
    FakeRoutine<uint32_t(int32_t, int32_t)> size{&framework::GetLoadEntrySize};
    FakeRoutine<void(int32_t, int32_t, int32_t, A, A, A, int32_t, uint32_t, int32_t, int32_t, uint32_t)> load{
        &framework::SpawnCountedFileLoadTask};
    FakeRoutine<int32_t(uint64_t)> cancel{&framework::CancelFileLoadByHandle};
    FakeRoutine<int32_t(uint64_t)> end{&framework::RequestFileLoadEnd};
    uint32_t bytes = 0x123456;
    FakeArchive() {
        size.Invokes([this](int32_t, int32_t) { return bytes; });
        load.Invokes([](int32_t, int32_t, int32_t, A, A, A handleOut, int32_t, uint32_t, int32_t, int32_t, uint32_t) {
            if (handleOut != 0) Store64(handleOut, 0x1234567800000040ull);
        });
    }
    A completion() const { return std::get<4>(load.calls().back()); }
};

class TitleScreenTest : public guest::testing::GuestTest {
protected:
    TitleScreenTest() {
        xapi::ResetSystemServices();
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 8 * sizeof(framework::TaskNode) + 16, 16);
        framework::Scheduler()->manager = framework::InitTaskManager(block, 0, 8);
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        node_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
        framework::Scheduler()->current = node_;
        InitTitleScreenTask(node_, 0x0BADF00D);
        task_ = GuestPtr<TitleScreenTask>(node_.Address());
        image_ = g_titleScreenImageData;
        g_titleScreenImageData.textFormat = PlaceString("menu %f %f %x %s");
        for (int i = 0; i < 6; ++i) g_titleScreenImageData.positions[i] = 10.5 + i;
        g_titleScreenImageData.launchPath = PlaceString("game:\\other.xex");
        g_titleScreenImageData.loadLabel = 0x5151;
        g_titleScreenImageData.loadTag = 0x7272;
        flow::GetGameState()->textLanguage = 3;
        lookup_.Invokes([](uint32_t id, int32_t) { return id == 0x01000104 ? 0u : 0x30000000u + (id & 0xFFF); });
        print_.Invokes([this](A format, A args, uint32_t n) {
            ASSERT_EQ(n, 4u);
            printed_.push_back({format, std::bit_cast<double>(Load64(args)), std::bit_cast<double>(Load64(args + 8)),
                                Load64(args + 16), static_cast<A>(Load64(args + 24))});
        });
        Input(0);
    }
    ~TitleScreenTest() override {
        g_titleScreenImageData = image_;
        xapi::ResetSystemServices();
    }

    void Input(uint32_t combined, uint32_t pad0 = 0, uint32_t pad1 = 0, uint32_t pad2 = 0, uint32_t pad3 = 0) {
        input::PadInputBlock& pads = input::PadTime()->input;
        pads.players[0].pressed = combined;
        const uint32_t each[4] = {pad0, pad1, pad2, pad3};
        for (int p = 0; p < 4; ++p) pads.slots[p].pressed = each[p];
    }
    void Run() { RunTitleScreenState(task_); }

    struct Printed {
        A format;
        double x, y;
        uint64_t colour;
        A text;
    };
    GuestPtr<framework::TaskNode> node_;
    GuestPtr<TitleScreenTask> task_;
    TitleScreenImageData image_;
    std::vector<Printed> printed_;
    FakeRoutine<decltype(text::LookupText)> lookup_{&text::LookupText};
    FakeRoutine<void(A, A, uint32_t)> print_{GUEST_ADDRESS_OF(render::DebugPrintCounted)};
    FakeRoutine<void(int32_t)> reset_{&render::ResetDebugText};
    FakeRoutine<decltype(framework::FadeStart)> fade_{&framework::FadeStart};
};

TEST_F(TitleScreenTest, TheConstructorWritesTheWorkAreaAndTheRoutineTable) {
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(node_, 0, 0, 0, 0, 0, 0);
    std::memset(HostPtr(node.Address() + 80), 0xA5, 336);
    InitTitleScreenTask(node, 7);
    GuestPtr<TitleScreenTask> t(node.Address());
    EXPECT_EQ(node->descriptor.Address(), kTitleScreenDescriptorAddress);
    EXPECT_EQ(node->descriptor->update, GUEST_ADDRESS_OF(RunTitleScreenState));
    EXPECT_EQ(node->descriptor->end, GUEST_ADDRESS_OF(EndTitleScreenTask));
    EXPECT_EQ(node->wordC, 1u);
    EXPECT_EQ(t->state, 0);
    EXPECT_EQ(t->argument, 7u);
    EXPECT_EQ(Load8(node.Address() + 88), 0u);
    EXPECT_EQ(Load8(node.Address() + 89), 0u);
    EXPECT_EQ(Load32(node.Address() + 96), 0u);
    EXPECT_EQ(Load32(node.Address() + 100), 0u);
    for (uint32_t i = 116; i < 144; ++i) EXPECT_EQ(Load8(node.Address() + i), 0u) << i;
    const A expected[10] = {
        GUEST_ADDRESS_OF(StartTitleDataLoad),     GUEST_ADDRESS_OF(WaitTitleDataLoad),
        GUEST_ADDRESS_OF(RunTitleStepBeforeMenu), GUEST_ADDRESS_OF(RunTitleMenu),
        GUEST_ADDRESS_OF(StartTitlePadStep),      GUEST_ADDRESS_OF(WaitTitlePadStep),
        GUEST_ADDRESS_OF(RunTitleBootStep),       GUEST_ADDRESS_OF(RunTitleBootStep),
        GUEST_ADDRESS_OF(RunTitleBootStep),       GUEST_ADDRESS_OF(EndTitleScreenState),
    };
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(Load32(node.Address() + 152 + 4 * i), expected[i]) << i;
}

TEST_F(TitleScreenTest, TheStateWordPicksTheTableEntry) {
    FakeRoutine<void(GuestPtr<TitleScreenTask>)> entry(0x9FFF0100u);
    task_->routines[6] = 0x9FFF0100u;
    task_->state = 6;
    Run();
    ASSERT_EQ(entry.callCount(), 1u);
    EXPECT_EQ(std::get<0>(entry.calls()[0]).Address(), task_.Address());
    task_->state = 10;  // never written by the states: nothing runs
    Run();
    task_->state = -1;
    Run();
    EXPECT_EQ(entry.callCount(), 1u);
}

TEST_F(TitleScreenTest, WithTheModeWordSetStateZeroWaitsAndTheMenuReadsNoInput) {
    FakeArchive archive;
    Store32(framework::kCurrentModeWordAddress, 1);
    Run();
    EXPECT_EQ(task_->state, 0);
    EXPECT_EQ(task_->dataBuffer, 0u);
    EXPECT_EQ(archive.load.callCount(), 0u);
    task_->state = 3;
    Input(kTitleContinueBit | kTitleBackBits, kTitleContinueBit);
    Run();
    EXPECT_EQ(printed_.size(), 4u);  // the texts are drawn
    EXPECT_EQ(task_->state, 3);
    EXPECT_EQ(fade_.callCount(), 0u);
}

TEST_F(TitleScreenTest, StateZeroStartsTheLoadIntoAClearedBuffer) {
    FakeArchive archive;
    Run();
    EXPECT_EQ(task_->state, 1);
    const A buffer = task_->dataBuffer;
    ASSERT_NE(buffer, 0u);
    for (uint32_t at : {0u, 0x1000u, kTitleDataBufferBytes - 1}) EXPECT_EQ(Load8(buffer + at), 0u);
    ASSERT_EQ(archive.load.callCount(), 1u);
    const auto call = archive.load.calls()[0];
    EXPECT_EQ(std::get<0>(call), 0x5151);
    EXPECT_EQ(std::get<1>(call), kTitleDataArchive);
    EXPECT_EQ(std::get<2>(call), 597);
    EXPECT_EQ(std::get<3>(call), buffer);
    EXPECT_EQ(std::get<4>(call), task_.Address() + 100);
    EXPECT_EQ(std::get<6>(call), 2);
    EXPECT_EQ(std::get<7>(call), 2u);
    EXPECT_EQ(std::get<10>(call), 0x7272u);
    EXPECT_EQ(task_->loadDone, 0);
}

// Mended: a load that never completes or fails kept state 1 for ever, its
// 2 MiB never freed.
TEST_F(TitleScreenTest, TheLoadWaitEndsOnSuccessFailureOrAfter600Frames) {
    struct Case {
        const char* what;
        int32_t completion;  // what the word holds from the first wait on
        int32_t framesInState1;
        int32_t next;
        bool freed;
    } cases[] = {
        {"succeeds", 1, 1, 2, false},
        {"stays 0", 0, kTitleLoadWaitFrames, 3, true},
        {"turns negative", -1, 1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeArchive archive;
        FakeRoutine<decltype(platform::OperatorDelete)> free(&platform::OperatorDelete);
        guest::testing::LogCapture log("io");
        task_->state = 0;
        Run();
        const A buffer = task_->dataBuffer;
        Store32(archive.completion(), static_cast<uint32_t>(c.completion));
        int32_t frames = 0;
        while (task_->state == 1 && frames < 2 * kTitleLoadWaitFrames) {
            Run();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesInState1);
        EXPECT_EQ(task_->state, c.next);
        if (c.freed) {
            ASSERT_EQ(free.callCount(), 1u);
            EXPECT_EQ(std::get<0>(free.calls()[0]), buffer);
            EXPECT_EQ(task_->dataBuffer, 0u);
            EXPECT_EQ(archive.cancel.callCount(), 1u);  // the read is taken back first
            EXPECT_EQ(std::get<0>(archive.cancel.calls()[0]), 0x1234567800000040ull);
            EXPECT_EQ(log.CategoryLines().size(), 1u);
        } else {
            EXPECT_EQ(free.callCount(), 0u);
            EXPECT_EQ(task_->dataBuffer, buffer);
            EXPECT_EQ(log.CategoryLines().size(), 0u);
            Run();  // state 2 leads to the menu
            EXPECT_EQ(task_->state, 3);
        }
        EndTitleScreenTask(task_);  // the end routine frees what is left
        EXPECT_EQ(free.callCount(), 1u);
        EXPECT_EQ(task_->dataBuffer, 0u);
    }
}

// Mended: the member was read whole into the 2 MiB whatever its size.
TEST_F(TitleScreenTest, AFileLargerThanTheBufferIsNotRead) {
    FakeArchive archive;
    archive.bytes = kTitleDataBufferBytes + 1;
    FakeRoutine<decltype(platform::OperatorDelete)> free(&platform::OperatorDelete);
    Run();
    EXPECT_EQ(archive.load.callCount(), 0u);
    EXPECT_EQ(task_->loadDone, -1);
    Run();
    EXPECT_EQ(task_->state, 3);
    EXPECT_EQ(free.callCount(), 1u);
    archive.bytes = kTitleDataBufferBytes - 100;  // whole sectors still fit
    task_->state = 0;
    Run();
    EXPECT_EQ(archive.load.callCount(), 1u);
}

TEST_F(TitleScreenTest, TheMenuDrawsItsFourTexts) {
    task_->state = 3;
    Run();
    ASSERT_EQ(reset_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(reset_.calls()[0]), 0);
    ASSERT_EQ(printed_.size(), 4u);
    const uint32_t ids[4] = {0x100000AA, 0x01000102, 0x01000104, 0x06000002};
    const double xs[4] = {10.5, 12.5, 12.5, 15.5}, ys[4] = {11.5, 13.5, 14.5, 14.5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(printed_[i].format, g_titleScreenImageData.textFormat);
        EXPECT_EQ(printed_[i].x, xs[i]) << i;
        EXPECT_EQ(printed_[i].y, ys[i]) << i;
        EXPECT_EQ(printed_[i].colour, 0xFFFFFFFFu);
        EXPECT_EQ(std::get<0>(lookup_.calls()[i]), ids[i]);
        EXPECT_EQ(std::get<1>(lookup_.calls()[i]), 3);
    }
    EXPECT_EQ(printed_[0].text, 0x300000AAu);
    // A text the table does not have prints the empty text.
    EXPECT_EQ(printed_[2].text, text::kTextGlobalsAddress + offsetof(text::TextGlobals, emptyText));
    g_titleScreenImageData.textFormat = 0;  // a format not named: nothing printed
    Run();
    EXPECT_EQ(printed_.size(), 4u);
}

TEST_F(TitleScreenTest, TheMenuReactsToItsThreeInputs) {
    struct Case {
        const char* what;
        uint32_t combined, pads[4];
        int32_t state, pad;
        size_t launches, fades;
    } cases[] = {
        {"0x200 from pad 2", kTitleContinueBit, {0, 0, kTitleContinueBit, kTitleContinueBit}, 4, 2, 0, 0},
        {"0x200 with 0x40: only the pad step",
         kTitleContinueBit | kTitleLaunchBit,
         {kTitleContinueBit, 0, 0, 0},
         4,
         0,
         0,
         0},
        {"0x200 on no pad keeps the pad", kTitleContinueBit, {0, 0, 0, 0}, 4, 3, 0, 0},
        {"0x40 alone", kTitleLaunchBit, {0, 0, 0, 0}, 3, 3, 1, 0},
        {"0x40 with 0x20", kTitleLaunchBit | 0x20, {0, 0, 0, 0}, 9, 3, 1, 1},
        {"0x4000", 0x4000, {0, 0, 0, 0}, 9, 3, 0, 1},
        {"nothing", 0x1, {0, 0, 0, 0}, 3, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xapi::ResetSystemServices();
        const size_t fades = fade_.callCount();
        task_->state = 3;
        task_->pad = 3;
        Input(c.combined, c.pads[0], c.pads[1], c.pads[2], c.pads[3]);
        Run();
        EXPECT_EQ(task_->state, c.state);
        EXPECT_EQ(task_->pad, c.pad);
        ASSERT_EQ(xapi::LaunchedTitles().size(), c.launches);
        if (c.launches) {
            EXPECT_EQ(xapi::LaunchedTitles()[0], "game:\\other.xex");
        }
        ASSERT_EQ(fade_.callCount() - fades, c.fades);
        if (c.fades) {
            const auto f = fade_.calls().back();
            EXPECT_EQ(std::get<0>(f), 1);
            EXPECT_EQ(std::get<1>(f), 30);
            EXPECT_EQ(std::get<2>(f), 0.0f);
            EXPECT_EQ(std::get<3>(f), 0.0f);
            EXPECT_EQ(std::get<4>(f), 0.0f);
        }
    }
}

TEST_F(TitleScreenTest, ThePadStepStartsTheSigninJobAndItsResultDecides) {
    FakeRoutine<decltype(progress::InitSigninJob)> signin(&progress::InitSigninJob);
    task_->state = 4;
    task_->pad = 2;
    task_->padStepResult = 5;
    Run();
    EXPECT_EQ(task_->state, 5);
    EXPECT_EQ(task_->padStepResult, 0);
    ASSERT_EQ(signin.callCount(), 1u);
    const auto call = signin.calls()[0];
    EXPECT_EQ(std::get<0>(call)->parent.Address(), node_.Address());
    EXPECT_EQ(std::get<1>(call), task_.Address() + 88);
    EXPECT_EQ(std::get<2>(call), 2u);
    Run();  // no result yet
    EXPECT_EQ(task_->state, 5);
    task_->padStepResult = -1;
    Run();
    EXPECT_EQ(task_->state, 3);
    task_->state = 5;
    task_->padStepResult = 1;
    Run();
    EXPECT_EQ(task_->state, 6);
    for (int32_t next : {7, 8, 9}) {
        Run();
        EXPECT_EQ(task_->state, next);
    }
    Store32(framework::kCurrentModeWordAddress, 2);
    Run();
    EXPECT_EQ(node_->command, 0u);
    Store32(framework::kCurrentModeWordAddress, 0);
    Run();
    EXPECT_EQ(node_->command, framework::kTaskCommandEnd);
}

TEST_F(TitleScreenTest, APoolWithoutANodeReturnsToTheMenu) {
    FakeRoutine<decltype(progress::InitSigninJob)> signin(&progress::InitSigninJob);
    while (framework::SpawnTask(node_, 0, 0, 0, 0, 0, 0)) {}
    task_->state = 4;
    Run();
    EXPECT_EQ(task_->state, 3);
    EXPECT_EQ(signin.callCount(), 0u);
}

// The task under the runner: spawned, loaded, backed out of and ended, with
// its buffer freed and nothing left.
TEST_F(TitleScreenTest, ALifetimeThroughTheTaskRunner) {
    FakeArchive archive;
    FakeRoutine<decltype(platform::OperatorDelete)> free(&platform::OperatorDelete);
    framework::Scheduler()->current = GuestPtr<framework::TaskNode>(0u);
    GuestPtr<framework::TaskManager> manager = framework::Scheduler()->manager;
    for (bool endWhileLoading : {false, true}) {
        SCOPED_TRACE(endWhileLoading ? "ended while loading" : "backed out of");
        const size_t frees = free.callCount();
        GuestPtr<framework::TaskNode> node = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 10, 0, 0, 0, 0);
        InitTitleScreenTask(node, 0);
        GuestPtr<TitleScreenTask> t(node.Address());
        Input(0);
        framework::RunTaskList(manager);  // state 0
        EXPECT_EQ(t->state, 1);
        const A buffer = t->dataBuffer;
        if (endWhileLoading) {
            node->command = framework::kTaskCommandEnd;
        } else {
            Store32(archive.completion(), 1);
            for (int i = 0; i < 3; ++i) framework::RunTaskList(manager);  // 1, 2, then the menu
            EXPECT_EQ(t->state, 3);
            Input(0x20);
            framework::RunTaskList(manager);
            EXPECT_EQ(t->state, 9);
            Input(0);
        }
        for (int i = 0; i < 3; ++i) framework::RunTaskList(manager);
        ASSERT_EQ(free.callCount() - frees, 1u);
        EXPECT_EQ(std::get<0>(free.calls().back()), buffer);
        // Only the fixture's own node is left.
        uint32_t active = 0;
        for (uint32_t i = 0; i < manager->nodeCount; ++i)
            if (manager->nodes[i].flags != framework::kTaskFreeFlags) ++active;
        EXPECT_EQ(active, 1u);
    }
}

}  // namespace
}  // namespace game::frontend

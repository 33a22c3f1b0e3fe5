// The item list and time result screens through the task runner, on the
// real drawing, text, sound and task routines: spawned as the spotlight
// state spawns them, run to their finished flag and ended with nothing left,
// and 600 of their frames allocating nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "game/render/debugtext/debug_text_fixture.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/results/list_result_screen.h"
#include "game/frontend/results/mode_result_screens.h"
#include "game/frontend/results/result_draw.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/time_result_screen.h"
#include "game/frontend/scenes/title_screen.h"
#include "game/frontend/selection/selection_records.h"
#include "game/input/pad_state.h"
#include "game/platform/empty_routines.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/command_list.h"
#include "game/render/view_records.h"
#include "game/text/text_tables.h"
#include "support/host_allocations.h"
#include "support/sound_request_probe.h"

namespace game::frontend {

namespace mode_result_frames_testing {
// The command handlers of these tests: they draw nothing and record nothing
// (a recording fake would allocate).
void IgnoreResultCommand(GuestAddress) {}
GUEST_ROUTINE(IgnoreResultCommand);
}  // namespace mode_result_frames_testing

namespace {

class ModeResultFramesTest : public render::testing::DebugTextTest {
protected:
    static constexpr uint32_t kNodes = 48;

    ModeResultFramesTest() : probe_([this](uint32_t size) { return Alloc(size, 16); }) {
        image_ = g_modeResultImageData;
        selection_ = g_selectionImageData;
        g_selectionImageData.idListTable = Alloc(sizeof(IdListTable), 16);  // no rows: every entry falls back
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, kNodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        for (uint32_t k = 0; k < render::kCommandKindCount; ++k)
            Store32(render::kRenderCommandHandlersAddress + 4 * k,
                    GUEST_ADDRESS_OF(mode_result_frames_testing::IgnoreResultCommand));
        Store32(view_.Address() + render::kViewNumberOffset, 1);  // the first view: view-bound tasks run
        text::InitTextTables();
        Store32(0x82577CD4, 1);  // the description panels' display switch (HudLayoutRecord::textEnable)
        // Distinct layout values and real formats.
        float v = 10.0f;
        for (GuestAddress a :
             {kResultScreenWidthAddress, kResultScreenHeightAddress, kResultLeftMarginAddress, image::kResultTitleRow,
              image::kResultCaptionRow, image::kItemIconFirstX, image::kItemIconFirstY, image::kItemIconStepX,
              image::kItemIconStepY, kItemIconHalfSizeAddress})
            StoreFloat(a, v += 7.0f);
        StoreFloat(kItemIconDepthAddress, 0.5f);
        StoreDouble(kResultTitleSizeAddress, 1.0);
        StoreDouble(kResultCaptionSizeAddress, 1.0);
        for (GuestAddress f : {kResultTitleFormatAddress, image::kResultCaptionFormat}) PlaceStringAt(f, "%s");
        ModeResultImageData& k = g_modeResultImageData;
        k.statisticsFormat = PlaceString("%s %d:%02d.%02d");
        k.boxFormat = PlaceString("%s %d:%02d.%02d");
        k.differenceFormat = PlaceString("%c%d:%02d.%02d");
        k.placedDifferenceFormat = PlaceString("%c%d:%02d.%02d");
        k.statisticsSize = 1.0;
        k.subtitleSize = 1.0;
        k.boxScale = 1.0f;

        fighter_ = GuestPtr<fight::FighterRecord>(Alloc(sizeof(fight::FighterRecord), 16));
        flow::GameState& game = *flow::GetGameState();
        game.controllingPlayer = fighter_.Address();
        game.outcomeCode = kTimeResultFullOutcome;
        game.word24 = 2;
        fighter_->characterId = 3;
        fighter_->progressTotal = 4;
        fighter_->timerFramesPerSecond = 60;
        fighter_->timerFrames = 20;
        for (uint32_t i = 0; i < 4; ++i) Store16(fighter_.Address() + 0x4058 + 8 * i, static_cast<uint16_t>(i + 2));
        root_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    }
    ~ModeResultFramesTest() override {
        g_modeResultImageData = image_;
        g_selectionImageData = selection_;
    }

    void PlaceStringAt(GuestAddress at, const char* text) {
        for (uint32_t i = 0;; ++i) {
            Store8(at + i, static_cast<uint8_t>(text[i]));
            if (text[i] == 0) break;
        }
    }

    // Spawned as the spotlight state spawns a mode screen: under the running
    // task, flags 0, priority 10, the generic descriptor, the empty end routine.
    GuestPtr<framework::TaskNode> Spawn(GuestAddress start, GuestAddress update) {
        framework::Scheduler()->current = root_;
        GuestPtr<framework::TaskNode> task = framework::SpawnTask(framework::Scheduler()->current, 0, 10, 0, start,
                                                                  update, GUEST_ADDRESS_OF(platform::DoNothing));
        if (task) task->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        framework::Scheduler()->current = GuestPtr<framework::TaskNode>();
        return task;
    }
    void Frame() {
        render::ResetCommandList(render::CommandList());
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
    }
    uint32_t ActiveNodes() const {
        uint32_t n = 0;
        for (uint32_t i = 0; i < manager_->nodeCount; ++i)
            if (manager_->nodes[i].flags != framework::kTaskFreeFlags) ++n;
        return n;
    }

    uint32_t ChildrenOf(GuestPtr<framework::TaskNode> parent) const {
        uint32_t n = 0;
        for (uint32_t i = 0; i < manager_->nodeCount; ++i)
            if (manager_->nodes[i].flags != framework::kTaskFreeFlags &&
                manager_->nodes[i].parent.Address() == parent.Address())
                ++n;
        return n;
    }

    // Runs the screen to its finished flag, 600 frames of it counting
    // allocations on both heaps, then ends it: nothing is left.
    void RunScreen(GuestAddress start, GuestAddress update, GuestAddress finished, int32_t finishedFrame,
                   uint32_t children) {
        Store8(finished, 1);
        const size_t guestBefore = alloc_.callCount();
        const uint32_t before = ActiveNodes();
        GuestPtr<framework::TaskNode> task = Spawn(start, update);
        ASSERT_TRUE(task);
        int32_t frames = 0;
        Frame();  // the start routine's visit
        EXPECT_EQ(Load8(finished), 0u);
        while (Load8(finished) == 0 && frames < 1000) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(Load8(finished), 1u);
        EXPECT_LE(frames, finishedFrame + 2);
        EXPECT_EQ(ChildrenOf(task), children);  // the icons live under the screen
        guest::testing::StartCountingHostAllocations();
        for (int i = 0; i < 600; ++i) Frame();
        EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
        EXPECT_EQ(alloc_.callCount(), guestBefore);
        task->command = framework::kTaskCommandEnd;
        Frame();
        Frame();
        EXPECT_EQ(ActiveNodes(), before);
    }

    ModeResultImageData image_;
    SelectionImageData selection_;
    guest::testing::SoundRequestProbe probe_;
    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<framework::TaskNode> root_;
    GuestPtr<fight::FighterRecord> fighter_;
};

TEST_F(ModeResultFramesTest, TheItemListScreenRunsToItsFlagAllocatesNothingAndEnds) {
    RunScreen(GUEST_ADDRESS_OF(ItemListScreenStartEntry), GUEST_ADDRESS_OF(ItemListScreenUpdateEntry),
              kItemListFinishedAddress, 7 * 4 + 71, 4);
    EXPECT_EQ(IsListResultDone(), 1u);
}

TEST_F(ModeResultFramesTest, TheTimeResultScreenRunsToItsFlagAllocatesNothingAndEnds) {
    RunScreen(GUEST_ADDRESS_OF(SingleIconScreenStartEntry), GUEST_ADDRESS_OF(SingleIconScreenUpdateEntry),
              kTimeResultFinishedAddress, kTimeLinesFrame, 1);
}

TEST_F(ModeResultFramesTest, TheTimeResultsCompactLinesAllocateNothing) {
    flow::GetGameState()->outcomeCode = 3;
    Store8(kTimeResultFinishedAddress, 1);
    GuestPtr<framework::TaskNode> task =
        Spawn(GUEST_ADDRESS_OF(SingleIconScreenStartEntry), GUEST_ADDRESS_OF(SingleIconScreenUpdateEntry));
    for (int i = 0; i < 5; ++i) Frame();
    const size_t guestBefore = alloc_.callCount();
    guest::testing::StartCountingHostAllocations();
    for (int i = 0; i < 600; ++i) Frame();
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(alloc_.callCount(), guestBefore);
    EXPECT_EQ(Load8(kTimeResultFinishedAddress), 0u);
    task->command = framework::kTaskCommandEnd;
    Frame();
    EXPECT_EQ(ActiveNodes(), 1u);
}

// The title screen's menu is one of the screens too: loaded (the archive has
// no file 597, so the load ends at once), then 600 frames of its menu.
TEST_F(ModeResultFramesTest, TheTitleMenuAllocatesNothing) {
    const TitleScreenImageData saved = g_titleScreenImageData;
    g_titleScreenImageData.textFormat = PlaceString("%f %f %x %s");
    input::PadTime()->input.players[0].pressed = 0;
    framework::Scheduler()->current = root_;
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(root_, 0, 10, 0, 0, 0, 0);
    framework::Scheduler()->current = GuestPtr<framework::TaskNode>();
    ASSERT_TRUE(node);
    InitTitleScreenTask(node, 0);
    GuestPtr<TitleScreenTask> title(node.Address());
    for (int i = 0; i < 10 && title->state != 3; ++i) Frame();
    ASSERT_EQ(title->state, 3);
    Frame();
    const size_t guestBefore = alloc_.callCount();
    guest::testing::StartCountingHostAllocations();
    for (int i = 0; i < 600; ++i) Frame();
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(alloc_.callCount(), guestBefore);
    EXPECT_EQ(title->state, 3);
    node->command = framework::kTaskCommandEnd;
    Frame();
    EXPECT_EQ(ActiveNodes(), 1u);
    g_titleScreenImageData = saved;
}

}  // namespace
}  // namespace game::frontend

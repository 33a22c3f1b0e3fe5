// The game's start-up over the recording device: what exists at each step the
// test can see from outside (the archive mount the text language task starts
// is faked where the test looks around when it is called), the top-level task
// list it leaves behind, and the frames after it, in which the text language
// task waits for the mount and starts the game flow, once.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../device/texture_fixture.h"
#include "frame_fakes.h"
#include "game/effects/effect_globals.h"
#include "game/fight/tasks/flow_root.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/mode_manager.h"
#include "game/framework/framework_data.h"
#include "game/main/game_main.h"
#include "game/render/lights/light_records.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/platform/files/archive_mount.h"
#include "game/platform/files/decompress.h"
#include "game/platform/files/file_read_data.h"
#include "game/platform/threads.h"
#include "game/progress/storage_job.h"
#include "game/records/game_state.h"
#include "game/render/draw/command_list.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/frame/timing_markers.h"
#include "game/render/frame_globals.h"
#include "game/render/view_records.h"
#include "game/text/text_tables.h"
#include "support/log_capture.h"

namespace game::render::device_testing {
namespace {

class GameStartupTest : public TextureTest {
protected:
    GameStartupTest() : alloc_(0x82110010), freeHook_(0x82110014) {
        alloc_.Invokes([this](uint32_t size, uint32_t align) { return Alloc(size, align < 16 ? 16 : align); });
        Store32(platform::kAllocationHook, 0x82110010);
        freeHook_.Invokes([](GuestAddress) {});  // the fixture's heap is a bump heap
        Store32(platform::kFreeHook, 0x82110014);
        d3d::D3DReleaseDevice(d3d::Device());  // the start-up creates its own
        d3d::ClearLog();
        Store32(kRenderCommandHandlersAddress, 0);
    }
    ~GameStartupTest() override {
        if (GuestAddress pool = Load32(platform::kWorkerPoolInstance))
            platform::ShutdownWorkerPool(GuestPtr<platform::WorkerPool>(pool));
        platform::StopDecompressWorker();
        Store32(platform::kAllocationHook, 0);
        Store32(platform::kFreeHook, 0);
    }

    // What the start-up has done so far, as far as it shows.
    static std::vector<std::string> Done() {
        std::vector<std::string> done;
        GuestPtr<RenderGlobals> g = RenderGlobalsBlock();
        GuestPtr<RenderDeviceWrapper> wrapper(g->device);
        if (d3d::Device() != 0 && g->passOpen == 1) done.push_back("device");
        if (wrapper && wrapper->deviceCallback == GUEST_ADDRESS_OF(DisplayEventCallback))
            done.push_back("display event");
        bool numbered = true;
        for (uint32_t k = 0; k < kViewRecordCount; ++k) numbered &= ViewRecordAt(k)->viewNumber == k + 1;
        if (numbered) done.push_back("views");
        if (Load32(framework::kTaskPoolBlockWord) != 0) done.push_back("task pool");
        if (Load32(kTimingMarkerLogPointerAddress) != 0) done.push_back("marker log");
        if (Load32(framework::kMainTaskManagerWord) != 0) done.push_back("task manager");
        if (Load32(kViewPassTaskWordAddress) != 0) done.push_back("view pass task");
        if (input::PadTime()->rootTask) done.push_back("root task");
        if (Load32(platform::kRootPathTableWord) != 0) done.push_back("archives");
        if (render::LightEnvironmentPointer()) done.push_back("lights");
        const GuestAddress log = Load32(kTimingMarkerLogPointerAddress);
        if (log != 0 && GuestPtr<TimingMarkerLog>(log)->selector == 1u) done.push_back("marker frame");
        if (Load32(kRenderCommandHandlersAddress) != 0) done.push_back("handlers");
        return done;
    }

    guest::testing::FakeRoutine<GuestAddress(uint32_t, uint32_t)> alloc_;
    guest::testing::FakeRoutine<void(GuestAddress)> freeHook_;
    FrameFakes fakes_{[this](uint32_t size) { return Alloc(size); }, w()};
};

TEST_F(GameStartupTest, TheStartUpBringsTheSystemsUpInOrder) {
    // The text language task starts the archive mount as its first state:
    // the fake looks around there.
    guest::testing::FakeRoutine mount(&platform::StartArchiveMountTask);
    std::vector<std::string> atEffects;
    mount.Invokes([&](GuestPtr<framework::TaskNode>, GuestAddress) { atEffects = Done(); });
    guest::testing::LogCapture log("core", spdlog::level::info);
    ASSERT_EQ(main::InitGameSystems(), 1u);
    // Everything before the effect system, nothing after it.
    EXPECT_EQ(atEffects,
              (std::vector<std::string>{"device", "display event", "views", "task pool", "marker log", "task manager",
                                        "view pass task", "root task", "archives", "lights"}));
    ASSERT_EQ(mount.callCount(), 1u);
    const GuestAddress waitNode = std::get<0>(mount.calls()[0]).Address();
    EXPECT_NE(waitNode, 0u);
    EXPECT_EQ(Done(), (std::vector<std::string>{"device", "display event", "views", "task pool", "marker log",
                                                "task manager", "view pass task", "root task", "archives", "lights",
                                                "marker frame", "handlers"}));
    // The device came first: its creation opens the device's log.
    ASSERT_FALSE(d3d::Log().empty());
    EXPECT_STREQ(d3d::Log()[0].name, "D3DCreateDevice");
    // The top level of the task list: the view pass task, the language node,
    // the wait task it spawned, the render task and the root task (equal
    // priorities keep spawn order). No flow task yet: the language task
    // starts it when the mount has finished.
    GuestPtr<framework::TaskManager> manager(Load32(framework::kMainTaskManagerWord));
    std::vector<int> priorities;
    std::vector<GuestAddress> nodes;
    for (GuestPtr<framework::TaskNode> t = manager->firstActive; t && priorities.size() < 16; t = t->next) {
        if (t->parent) continue;
        priorities.push_back(t->priority);
        nodes.push_back(t.Address());
    }
    ASSERT_EQ(priorities, (std::vector<int>{-32768, 0, 0, 9999, 9999}));
    EXPECT_EQ(nodes[0], Load32(kViewPassTaskWordAddress));
    GuestPtr<framework::TaskNode> language(nodes[1]);
    EXPECT_EQ(language->descriptor.Address(), fight::kTextLanguageTaskDescriptorAddress);
    // The mount's handle word is the language task's own (work +8).
    EXPECT_EQ(std::get<1>(mount.calls()[0]), nodes[1] + framework::kTaskWorkOffset + 8);
    EXPECT_EQ(nodes[2], waitNode);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(nodes[3])->wordB, GUEST_ADDRESS_OF(RenderViewPassRoutine));
    EXPECT_EQ(nodes[4], input::PadTime()->rootTask.Address());
    for (GuestAddress n : nodes)
        EXPECT_NE(GuestPtr<framework::TaskNode>(n)->wordA, GUEST_ADDRESS_OF(flow::StartGameFlow));
    // The start-up logs nothing of its own in "core".
    EXPECT_TRUE(log.CategoryLines().empty());
}

TEST_F(GameStartupTest, TheLanguageTaskChoosesTheLanguageBeforeTheRegionSettingsAreRead) {
    constexpr GuestAddress kBuiltIn = 0x82401000;
    text::g_textImageData.systemTextTable = kBuiltIn;
    input::PadTime()->language = 0;  // as the image leaves it
    guest::testing::FakeRoutine mount(&platform::StartArchiveMountTask);
    ASSERT_EQ(main::InitGameSystems(), 1u);
    // The system language byte was still 0 when the task read it: the
    // built-in table went into language 2's row, whatever the console's
    // language (written afterwards by the region settings) is.
    EXPECT_EQ(Load32(flow::kLanguageWordAddress), 2u);
    EXPECT_EQ(static_cast<uint32_t>(text::TextState()->grid[2][0]), kBuiltIn);
    EXPECT_EQ(input::PadTime()->frameFlags[1], 1);
    text::g_textImageData.systemTextTable = 0;
}

TEST_F(GameStartupTest, TheFlowStartsOnceWhenTheMountHasFinished) {
    // The flow lays its memory modes out in a block larger than the test's
    // heap: this run allocates from the game's heap.
    Store32(platform::kAllocationHook, 0);
    Store32(platform::kFreeHook, 0);
    guest::testing::LogCapture log("core", spdlog::level::info);
    ASSERT_EQ(main::InitGameSystems(), 1u);
    GuestPtr<framework::TaskManager> manager(Load32(framework::kMainTaskManagerWord));
    GuestPtr<framework::TaskNode> language;
    for (GuestPtr<framework::TaskNode> t = manager->firstActive; t; t = t->next)
        if (!framework::IsFreeTask(t) && t->descriptor.Address() == fight::kTextLanguageTaskDescriptorAddress)
            language = t;
    ASSERT_TRUE(language);
    const GuestAddress work = language.Address() + framework::kTaskWorkOffset;
    EXPECT_EQ(int32_t(Load32(work + 4)), 0);
    EXPECT_NE(Load32(work + 8), 0u);  // the mount runs
    // Frame by frame: the language task's state and the mount's handle word,
    // until the mode manager has started a mode.
    std::vector<int32_t> states;
    bool flowBeforeEnd = false;
    int flowTasksSeen = 0;
    GuestAddress flowTask = 0;
    for (int frame = 0; frame < 120 && !flow::GetModeControl()->modeTask; ++frame) {
        ASSERT_EQ(main::RunFrameStep(), 1u);
        const int32_t state = int32_t(Load32(work + 4));
        if (states.empty() || states.back() != state) states.push_back(state);
        for (GuestPtr<framework::TaskNode> t = manager->firstActive; t; t = t->next) {
            if (framework::IsFreeTask(t) || t->wordA != GUEST_ADDRESS_OF(flow::StartGameFlow)) continue;
            if (t.Address() != flowTask) ++flowTasksSeen;
            flowTask = t.Address();
            if (state != 3) flowBeforeEnd = true;
        }
    }
    EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 3}));
    EXPECT_FALSE(flowBeforeEnd);
    EXPECT_LE(flowTasksSeen, 1);
    ASSERT_TRUE(flow::GetModeControl()->modeTask);
    for (int frame = 0; frame < 5; ++frame) ASSERT_EQ(main::RunFrameStep(), 1u);
    // One mode manager, "Mode 0 starts" once, no other start-up line.
    int managers = 0;
    for (GuestPtr<framework::TaskNode> t = manager->firstActive; t; t = t->next)
        if (!framework::IsFreeTask(t) && t->wordB == GUEST_ADDRESS_OF(flow::UpdateModeManager)) ++managers;
    EXPECT_EQ(managers, 1);
    int modeZero = 0;
    for (const auto& line : log.CategoryLines()) {
        if (line.text == "Mode 0 starts") ++modeZero;
        EXPECT_EQ(line.text.find("Bring-up"), std::string::npos) << line.text;
    }
    EXPECT_EQ(modeZero, 1);
}

}  // namespace
}  // namespace game::render::device_testing

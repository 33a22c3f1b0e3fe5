// The game's start-up over the recording device: what exists at each step the
// test can see from outside (the text language task the effects' step hands
// its node to, not built yet, is faked and looks around when it is called),
// and the top-level task list it leaves behind.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame_fakes.h"
#include "game/effects/effect_globals.h"
#include "game/fight/tasks/flow_root.h"
#include "game/flow/mode_control.h"
#include "game/framework/framework_data.h"
#include "game/framework/game_main.h"
#include "game/framework/lights/light_records.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/platform/decompress.h"
#include "game/platform/file_read_data.h"
#include "game/platform/threads.h"
#include "game/render/command_list.h"
#include "game/render/frame_globals.h"
#include "game/render/render_tasks.h"
#include "game/render/timing_markers.h"
#include "game/render/view_records.h"
#include "support/log_capture.h"
#include "texture_fixture.h"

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
        if (framework::LightEnvironmentPointer()) done.push_back("lights");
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
    guest::testing::FakeRoutine language(&fight::StartTextLanguageTask);
    std::vector<std::string> atEffects;
    language.Invokes([&](GuestPtr<framework::TaskNode>, GuestAddress) { atEffects = Done(); });
    guest::testing::LogCapture log("core", spdlog::level::info);
    ASSERT_EQ(framework::InitGameSystems(), 1u);
    // Everything before the effect system, nothing after it.
    EXPECT_EQ(atEffects,
              (std::vector<std::string>{"device", "display event", "views", "task pool", "marker log", "task manager",
                                        "view pass task", "root task", "archives", "lights"}));
    // One language node, handed over with no handle word.
    ASSERT_EQ(language.callCount(), 1u);
    const GuestAddress languageNode = std::get<0>(language.calls()[0]).Address();
    EXPECT_NE(languageNode, 0u);
    EXPECT_EQ(std::get<1>(language.calls()[0]), 0u);
    EXPECT_EQ(Done(), (std::vector<std::string>{"device", "display event", "views", "task pool", "marker log",
                                                "task manager", "view pass task", "root task", "archives", "lights",
                                                "marker frame", "handlers"}));
    // The device came first: its creation opens the device's log.
    ASSERT_FALSE(d3d::Log().empty());
    EXPECT_STREQ(d3d::Log()[0].name, "D3DCreateDevice");
    // The top level of the task list: the view pass task, the language node,
    // the one flow task the bring-up step starts, the render task and the
    // root task (equal priorities keep spawn order).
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
    EXPECT_EQ(nodes[1], languageNode);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(nodes[2])->wordA, GUEST_ADDRESS_OF(flow::StartGameFlow));
    EXPECT_EQ(GuestPtr<framework::TaskNode>(nodes[3])->wordB, GUEST_ADDRESS_OF(RenderViewPassRoutine));
    EXPECT_EQ(nodes[4], input::PadTime()->rootTask.Address());
    ASSERT_EQ(log.CategoryLines().size(), 1u);
    EXPECT_EQ(log.CategoryLines()[0].text, "Bring-up: starting the top-level flow task from the start-up");
}

}  // namespace
}  // namespace game::render::device_testing

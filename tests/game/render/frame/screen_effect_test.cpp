// The screen-capture fade task over the real task list: its spawn and
// refusals, the capture it asks the frame end for, the wait, the fade and its
// end, and the wait that gives up.
#include <cstring>

#include <gtest/gtest.h>

#include "game/framework/task.h"
#include "game/framework/task_end.h"
#include "game/framework/task_runner.h"
#include "game/input/pad_state.h"
#include "game/render/frame/frame_driver.h"
#include "game/render/frame_globals.h"
#include "game/render/frame/render_startup.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/frame/screen_effect.h"
#include "../render_fixture.h"
#include "support/log_capture.h"

namespace game::render::testing {
namespace {

class ScreenEffectTest : public RenderTest {
protected:
    ScreenEffectTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 8 * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, 8);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        effect_ = GuestPtr<ScreenEffectState>(Alloc(sizeof(ScreenEffectState), 16));
        Store32(kScreenEffectWordAddress, effect_.Address());
        Store32(kScreenEffectRunningAddress, 0);
        input::PadTime()->frameStep = 1.0f;
    }
    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
    }
    // The fade task, or null.
    GuestPtr<framework::TaskNode> Task() const {
        for (uint32_t i = 0; i < manager_->nodeCount; ++i) {
            GuestPtr<framework::TaskNode> node(manager_->nodes.Address() + i * sizeof(framework::TaskNode));
            if (!framework::IsFreeTask(node) && node->wordA == GUEST_ADDRESS_OF(ScreenEffectStart)) return node;
        }
        return GuestPtr<framework::TaskNode>();
    }
    GuestPtr<ScreenEffectWork> Work() const {
        return GuestPtr<ScreenEffectWork>(Task().Address() + framework::kTaskWorkOffset);
    }
    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<ScreenEffectState> effect_;
};

TEST_F(ScreenEffectTest, TheCaptureTargetIsRoundedUpToA128Multiple) {
    const struct { uint32_t value, target; } cases[] = {{1, 128}, {128, 128}, {129, 256}, {0x20800000, 0x20800000}};
    for (const auto& c : cases) {
        effect_->captureState = 0;
        StartScreenEffectTask(c.value, 60.0f);
        EXPECT_EQ(effect_->captureTarget, c.target) << c.value;
        ASSERT_TRUE(Task()) << c.value;
        EXPECT_EQ(static_cast<float>(Work()->duration), 60.0f);
        framework::FreeTaskTree(Task());
    }
}

// Mended: a value of 0 (no capture, drawing frozen for ever) spawns nothing,
// and a fade that runs refuses another.
TEST_F(ScreenEffectTest, RefusalsLeaveEverythingAsItWas) {
    guest::testing::LogCapture log("gpu", spdlog::level::warn);
    StartScreenEffectTask(0, 60.0f);
    EXPECT_FALSE(Task());
    EXPECT_EQ(log.CategoryLines().size(), 1u);
    effect_->captureState = kCaptureRequested;  // another user's capture pending
    StartScreenEffectTask(1, 60.0f);
    EXPECT_FALSE(Task());
    effect_->captureState = kCaptureDone;
    StartScreenEffectTask(1, 60.0f);
    ASSERT_TRUE(Task());
    Frame();  // started: running
    EXPECT_EQ(Load32(kScreenEffectRunningAddress), 1u);
    const GuestAddress first = Task().Address();
    effect_->captureTarget = 0u;
    StartScreenEffectTask(256, 30.0f);
    EXPECT_EQ(Task().Address(), first);
    EXPECT_EQ(effect_->captureTarget, 0u);
}

TEST_F(ScreenEffectTest, CaptureThenFadeThenEnd) {
    input::PadTimeState& s = *input::PadTime();
    StartScreenEffectTask(1, 60.0f);
    Frame();  // start and the capture request
    EXPECT_EQ(effect_->captureState, kCaptureRequested);
    EXPECT_EQ(effect_->captureFlag, 1);
    EXPECT_EQ(s.frameHoldRequest, 1);
    EXPECT_EQ(s.hookDisable, 0);
    Frame();  // waiting
    EXPECT_EQ(s.frameHoldRequest, 1);
    effect_->captureState = kCaptureDone;  // the frame end took it
    Frame();
    EXPECT_EQ(s.frameHoldRequest, 0);
    EXPECT_EQ(Task()->flags, 2);
    EXPECT_EQ(static_cast<float>(Work()->elapsed), 1.0f);
    EXPECT_EQ(Work()->strip.points, Task().Address() + framework::kTaskWorkOffset + 0x30);
    EXPECT_EQ(Work()->strip.textureHolder, RenderGlobalsBlock()->captureTexture);
    Frame();  // the first fading frame
    EXPECT_EQ(static_cast<float>(Work()->elapsed), 2.0f);
    EXPECT_FLOAT_EQ(Work()->quad.colour[3], 1.0f - 2.0f / 60.0f);
    int frames = 1;
    while (Task() && frames < 100) {
        Frame();
        ++frames;
    }
    // Elapsed passes 60 on the 60th fading frame; the task ends and its end
    // routine clears the running word.
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(Load32(kScreenEffectRunningAddress), 0u);
    EXPECT_EQ(s.hookDisable, 1);
}

// Mended: a capture that is never done ends the task after ten frames and
// lets frames be drawn again (the console waited for ever, drawing frozen).
TEST_F(ScreenEffectTest, ACaptureNeverDoneIsGivenUp) {
    guest::testing::LogCapture log("gpu", spdlog::level::warn);
    StartScreenEffectTask(1, 60.0f);
    Frame();
    for (uint32_t i = 0; i < kCaptureWaitFrames - 1; ++i) Frame();
    ASSERT_TRUE(Task());
    EXPECT_EQ(input::PadTime()->frameHoldRequest, 1);
    Frame();
    Frame();  // the ending command is served
    EXPECT_FALSE(Task());
    EXPECT_EQ(input::PadTime()->frameHoldRequest, 0);
    EXPECT_EQ(effect_->captureState, kCaptureIdle);
    EXPECT_EQ(log.CategoryLines().size(), 1u);
}

// The attached object's writes land where the image's layout puts them; the
// owner's other bytes stay as they were.
TEST_F(ScreenEffectTest, TheAttachedObjectIsSetUpInItsOwner) {
    g_attachedObjectImageData = {0x82FF1000u, 0x05, 0x20, 0x08, 0x40, 0xCAFEF00Du, 2.5f};
    const GuestAddress owner = Alloc(0x80, 16);
    std::memset(HostPtr(owner), 0x77, 0x80);
    Store32(owner + 0x08, 0x12345678u);
    InitAttachedObject(owner);
    EXPECT_EQ(Load8(owner + 0x05), 0);
    EXPECT_EQ(Load32(owner + 0x20), 0x82FF1000u);  // class table
    EXPECT_EQ(Load32(owner + 0x24), 0x12345678u);  // the owner's word
    EXPECT_EQ(Load32(owner + 0x28), 0u);
    EXPECT_EQ(Load32(owner + 0x2C), 0xCAFEF00Du);
    EXPECT_EQ(LoadFloat(owner + 0x30), 2.5f);
    EXPECT_EQ(Load32(owner + 0x40), owner + 0x20);  // the owner refers to its object
    for (GuestAddress a : {0x04u, 0x06u, 0x0Cu, 0x1Fu, 0x34u, 0x3Fu, 0x44u}) EXPECT_EQ(Load8(owner + a), 0x77) << a;
    g_attachedObjectImageData = {};
}

// Without a layout (the image's data not given) nothing is written, and the
// log says why; a null owner gets nothing either.
TEST_F(ScreenEffectTest, AnAttachedObjectWithoutLayoutOrOwnerWritesNothing) {
    guest::testing::LogCapture log("gpu");
    const GuestAddress owner = Alloc(0x40, 16);
    std::memset(HostPtr(owner), 0x77, 0x40);
    InitAttachedObject(owner);
    for (uint32_t a = 0; a < 0x40; ++a) ASSERT_EQ(Load8(owner + a), 0x77) << a;
    ASSERT_EQ(log.CategoryLines().size(), 1u);
    EXPECT_EQ(log.CategoryLines()[0].text,
              "InitAttachedObject: the attached object's layout is not given; nothing written");
    g_attachedObjectImageData = {0x82FF1000u, 0, 0, 0, 4, 1, 1.0f};
    InitAttachedObject(0);  // the null page is never written (it would fault)
    g_attachedObjectImageData = {};
}

}  // namespace
}  // namespace game::render::testing

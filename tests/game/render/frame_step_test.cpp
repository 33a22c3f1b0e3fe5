// Whole frames of the game's frame step on the recording device: the passes,
// the latches, the frame rates, the capture and the end of the frame, over a
// real main target and real task list, with the screen quad's primitive, the
// view camera and the command handlers faked.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame_fakes.h"
#include "game/framework/framework_data.h"
#include "game/framework/game_main.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/render/command_list.h"
#include "game/render/device_frame.h"
#include "game/render/frame_driver.h"
#include "game/render/frame_render_data.h"
#include "game/render/render_pass.h"
#include "game/render/timing_markers.h"
#include "game/render/render_target.h"
#include "game/render/view_records.h"
#include "game/render/view_setup.h"
#include "support/log_capture.h"
#include "texture_fixture.h"

namespace game::render::device_testing {

namespace frame_step_testing {
// Records what the test task saw in each pass: the pass index and laterPass.
std::function<void(const std::string&)>* g_record = nullptr;
void RecordingTaskUpdate(GuestPtr<framework::TaskNode>) {
    const auto& s = *input::PadTime();
    GuestPtr<framework::TaskManager> m(Load32(framework::kMainTaskManagerWord));
    (*g_record)("task" + std::to_string(s.passIndex) + (m->laterPass ? "L" : ""));
    // One command a pass, so the list has something to run.
    GuestAddress payload = AllocRenderCommand(CommandList(), 5);
    (void)payload;
    CommitRenderCommand(CommandList(), payload + 16, 0.5f, 1);
}
GUEST_ROUTINE(RecordingTaskUpdate);
}  // namespace frame_step_testing

namespace {

using namespace frame_step_testing;
constexpr uint32_t kColourCode = 17;
constexpr GuestAddress kHandler = 0x82110000;

class FrameStepTest : public TextureTest {
protected:
    FrameStepTest() : handler_(kHandler), camera_(&UpdateViewCamera), slot2_(0x82110100), alloc_(0x82110010) {
        g_record = &record_;
        Store32(kFormatCodeTableAddress + 4 * kColourCode, 0x18280186);
        Store32(kFormatCodeTableAddress + 4 * kFormatCodeDepth, 0x1A220197);
        StoreFloat(kTileCountEstimateAddress, 1.0e-7f);
        Store32(kRenderTargetClassAddress + 4, GUEST_ADDRESS_OF(DeleteRenderTarget));
        Store32(kRenderTargetClassAddress + 12, GUEST_ADDRESS_OF(TextureDestructBase));
        alloc_.Invokes([this](uint32_t size, uint32_t align) { return Alloc(size + 64, align); });
        Store32(platform::kAllocationHook, 0x82110010);
        // The render globals.
        GuestPtr<RenderGlobals> g = RenderGlobalsBlock();
        g->device = w().Address();
        g->frameWidth = uint16_t{1280};
        g->frameHeight = uint16_t{720};
        GuestPtr<RenderTargetObject> target(platform::OperatorNew(sizeof(RenderTargetObject)));
        RenderTargetConstruct(target);
        EXPECT_EQ(CreateRenderTarget(target, 1280, 720, kColourCode, 0, 1, 0), 1u);
        g->mainTarget = target.Address();
        quad_ = fakes_.MakePrimitive(4, kVertexFormatScreenTextured, 1).Address();
        g->screenQuad = quad_;
        for (uint32_t k = 0; k < 2; ++k) g->bufferSets[k] = Alloc(kBatchObjectCount * sizeof(PrimitiveObject), 16);
        capture_ = Alloc(sizeof(TextureObject), 16);
        TextureConstruct(capture_);
        CallVirtual<void>(capture_, kTextureSlotCreate, 1u, 1280u, 720u, kColourCode, 1u);
        GuestAddress holder = Alloc(12);
        Store32(holder, capture_);
        g->captureTexture = holder;
        InitCommandList(CommandList());
        for (uint32_t k = 0; k < kCommandKindCount; ++k) Store32(kRenderCommandHandlersAddress + 4 * k, kHandler);
        // The screen-effect record.
        effect_ = GuestPtr<ScreenEffectState>(Alloc(sizeof(ScreenEffectState), 16));
        Store32(kScreenEffectWordAddress, effect_.Address());
        Store32(framework::kScreenEffectPointerAddress, effect_.Address());
        // The five views: matrices in place, render objects whose slot 2 records.
        GuestAddress vtable = PlaceVtable({0, 0, slot2_.address()});
        for (uint32_t j = 0; j < kViewRecordCount; ++j) {
            GuestPtr<ViewRecord> v = ViewRecordAt(j);
            std::memset(HostPtr(v.Address()), 0, sizeof(ViewRecord));
            GuestAddress m = v.Address();
            for (auto* p : {&v->viewMatrix, &v->cameraMatrix, &v->projectionMatrix, &v->worldViewA, &v->worldViewB,
                            &v->worldMatrix, &v->screenProjection, &v->screenViewProjection, &v->centredProjection,
                            &v->centredViewProjection, &v->pixelToClip, &v->depthOnly})
                *p = GuestPtr<framework::Matrix44>(m);
            v->width = 1280.0f;
            v->height = 720.0f;
            Store32(v.Address() + offsetof(ViewRecord, renderObject), vtable);
        }
        // The task list with one task that runs in every pass.
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 16 * sizeof(framework::TaskNode) + 16, 16);
        GuestPtr<framework::TaskManager> manager = framework::InitTaskManager(block, 0, 16);
        Store32(framework::kMainTaskManagerWord, manager.Address());
        framework::Scheduler()->manager = manager;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        GuestPtr<framework::TaskNode> task = framework::SpawnTask(
            GuestPtr<framework::TaskNode>(), framework::kTaskLaterPasses | framework::kTaskRunsWhilePaused, 10, 0, 0,
            GUEST_ADDRESS_OF(RecordingTaskUpdate), 0);
        task->descriptor = framework::kGenericTaskDescriptorAddress;
        Store32(kTimingMarkerLogPointerAddress, 0);
        d3d::ClearLog();
        fakes_.draws.clear();
    }
    ~FrameStepTest() override {
        g_record = nullptr;
        g_frameDriverImageData = FrameDriverImageData{};
    }

    void Enable(std::initializer_list<uint32_t> views) {
        for (uint32_t j = 0; j < kViewRecordCount; ++j) ViewRecordAt(j)->enabled = 0;
        for (uint32_t j : views) {
            ViewRecordAt(j)->enabled = 1;
            ViewRecordAt(j)->pendingFlags[0] = 1;
        }
    }
    // The frame as one sequence: the test's events and the device's calls
    // that matter here, in the order they happened.
    std::vector<std::string> Sequence() const { return sequence_; }
    void RunFrame() {
        sequence_.clear();
        size_t seen = d3d::Log().size();
        auto drain = [&] {
            for (; seen < d3d::Log().size(); ++seen) {
                const std::string name = d3d::Log()[seen].name;
                if (name == "D3DClear" || name == "D3DSetScissorRect" || name == "D3DResolve" || name == "D3DSwap")
                    sequence_.push_back(name);
            }
        };
        record_ = [&](const std::string& name) {
            drain();
            sequence_.push_back(name);
        };
        handler_.Invokes([&](GuestAddress) { record_("list"); });
        fakes_.onDraw = [&](GuestAddress p) { record_(p == quad_ ? "quad" : "draw"); };
        slot2_.Invokes([&](GuestAddress object) {
            record_("view" + std::to_string((object - 4464 - kViewRecordsAddress) / 5040));
        });
        EXPECT_EQ(framework::RunFrameStep(), 1u);
        drain();
        record_ = [](const std::string&) {};
    }
    static size_t IndexOf(const std::vector<std::string>& s, const std::string& what, size_t from = 0) {
        auto it = std::find(s.begin() + static_cast<long>(from), s.end(), what);
        return it == s.end() ? std::string::npos : static_cast<size_t>(it - s.begin());
    }

    guest::testing::FakeRoutine<void(GuestAddress)> handler_;
    guest::testing::FakeRoutine<void(GuestPtr<ViewRecord>)> camera_;
    guest::testing::FakeRoutine<void(GuestAddress)> slot2_;
    guest::testing::FakeRoutine<GuestAddress(uint32_t, uint32_t)> alloc_;
    FrameFakes fakes_{[this](uint32_t size) { return Alloc(size); }, w()};
    std::vector<std::string> sequence_;
    std::function<void(const std::string&)> record_ = [](const std::string&) {};
    GuestAddress quad_ = 0, capture_ = 0;
    GuestPtr<ScreenEffectState> effect_;
};

TEST_F(FrameStepTest, AFrameRunsItsPassThenEndsPresentsAndFlipsTheBuffers) {
    Enable({});
    ViewRecordAt(0)->clearColourFlag = 1;
    ViewRecordAt(0)->left = 10.0f;  // a rectangle inside the frame: the scissor is sent
    RunFrame();
    const std::vector<std::string> s = Sequence();
    std::string all;
    for (const auto& e : s) all += e + " ";
    const size_t scissor = IndexOf(s, "D3DSetScissorRect");
    const size_t clear = IndexOf(s, "D3DClear");
    const size_t view = IndexOf(s, "view0");
    const size_t task = IndexOf(s, "task0");
    const size_t list = IndexOf(s, "list");
    const size_t quad = IndexOf(s, "quad");
    const size_t swap = IndexOf(s, "D3DSwap");
    ASSERT_NE(scissor, std::string::npos) << all;
    ASSERT_NE(clear, std::string::npos) << all;
    ASSERT_NE(task, std::string::npos) << all;
    ASSERT_NE(list, std::string::npos) << all;
    ASSERT_NE(quad, std::string::npos) << all;
    ASSERT_NE(swap, std::string::npos) << all;
    EXPECT_LT(scissor, clear) << all;
    EXPECT_LT(clear, view) << all;
    EXPECT_LT(view, task) << all;
    EXPECT_LT(task, list) << all;
    EXPECT_LT(list, quad) << all;
    // The main target's resolve comes before the quad, the front buffer's
    // after it, then the present.
    const size_t targetResolve = IndexOf(s, "D3DResolve", list);
    const size_t frontResolve = IndexOf(s, "D3DResolve", quad);
    EXPECT_LT(targetResolve, quad) << all;
    EXPECT_LT(frontResolve, swap) << all;
    EXPECT_EQ(RenderGlobalsBlock()->currentSet, 1);
    EXPECT_EQ(RenderGlobalsBlock()->targetBegun, 0);
    EXPECT_EQ(camera_.callCount(), 0u);  // matrices were in place
    EXPECT_EQ(RenderGlobalsBlock()->frameCounterA, 1u);
}

TEST_F(FrameStepTest, PassSelectionAndLaterPasses) {
    const struct {
        std::vector<uint32_t> enabled;
        std::vector<std::string> tasks;
    } cases[] = {
        {{}, {"task0"}},
        {{1, 3}, {"task1", "task3L"}},
        {{0, 1, 2, 3, 4}, {"task0", "task1L", "task2L", "task3L", "task4L"}},
        {{4}, {"task4"}},
    };
    for (const auto& c : cases) {
        for (uint32_t j = 0; j < kViewRecordCount; ++j) ViewRecordAt(j)->enabled = 0;
        for (uint32_t j : c.enabled) ViewRecordAt(j)->enabled = 1;
        for (uint32_t j = 0; j < kViewRecordCount; ++j)
            for (int f = 0; f < 4; ++f) ViewRecordAt(j)->pendingFlags[f] = ViewRecordAt(j)->enabled;
        RunFrame();
        std::vector<std::string> tasks;
        for (const auto& e : sequence_)
            if (e.rfind("task", 0) == 0) tasks.push_back(e);
        EXPECT_EQ(tasks, c.tasks) << c.enabled.size();
        size_t lists = std::count(sequence_.begin(), sequence_.end(), std::string("list"));
        EXPECT_EQ(lists, c.tasks.size());  // each pass runs its own list
    }
}

TEST_F(FrameStepTest, AHoldRequestSkipsTheNextFrameAndShowsTheHeldFrame) {
    Enable({});
    input::PadTimeState& s = *input::PadTime();
    s.frameHoldRequest = 1;
    RunFrame();  // frame n: drawn; the request is latched at its end
    EXPECT_EQ(s.frameHoldLatched, 1);
    EXPECT_EQ(effect_->heldFrame, 0u);
    s.frameHoldRequest = 0;
    RunFrame();  // frame n + 1: drawing suppressed, nothing recorded or run
    EXPECT_EQ(std::count(sequence_.begin(), sequence_.end(), std::string("list")), 0);
    EXPECT_EQ(s.drawSuppressFlag, 0);  // cleared after the passes
    EXPECT_EQ(effect_->heldFrame, 1u);
    EXPECT_EQ(s.frameHoldLatched, 0);
}

TEST_F(FrameStepTest, ACaptureIsTakenAtTheEndOfTheFrame) {
    Enable({});
    const struct {
        uint8_t state;
        uint32_t target;
        uint8_t after;
        bool resolved;
    } cases[] = {{5, 128, 255, true}, {1, 128, 255, true}, {5, 0, 5, false}, {0, 128, 0, false}, {7, 128, 255, false}};
    for (const auto& c : cases) {
        effect_->captureState = c.state;
        effect_->captureTarget = c.target;
        const size_t before = d3d::Resolves().size();
        RunFrame();
        EXPECT_EQ(effect_->captureState, c.after) << int(c.state);
        // Target end, capture (when taken), held frame, front buffer.
        const size_t resolves = d3d::Resolves().size() - before;
        EXPECT_EQ(resolves, c.resolved ? 3u : 2u) << int(c.state);
    }
}

TEST_F(FrameStepTest, FrameRatesFromTheDisplayEventRing) {
    g_frameDriverImageData.frameRateFactor = 0.5f;
    GuestPtr<RenderGlobals> g = RenderGlobalsBlock();
    const struct {
        uint32_t stepA, stepB;
        uint32_t markWord;
        float rateA, rateB;
    } cases[] = {
        {1, 1, 0, 15 * 0.5f, 15 * 0.5f},           // equal counters, one a record
        {2, 2, 0, 30 * 0.5f, 30 * 0.5f},           // two frames a record
        {1, 1, 0xFFFFFFFF, 30 * 0.5f, 15 * 0.5f},  // every mark word at or above R0.a adds one
        {1, 3, 0, 15 * 0.5f, 45 * 0.5f},           // B counts its own steps while A moves
    };
    Enable({});
    for (const auto& c : cases) {
        for (uint32_t i = 0; i < 16; ++i) {
            g->frameTimeRing[i].a = 100 + c.stepA * i;
            g->frameTimeRing[i].b = 500 + c.stepB * i;
        }
        for (uint32_t i = 0; i < kFrameMarkWordCount; ++i) g->frameMarkWords[i] = c.markWord;
        RunFrame();
        EXPECT_FLOAT_EQ(LoadFloat(kFrameRateAAddress), c.rateA) << c.stepA << " " << c.stepB;
        EXPECT_FLOAT_EQ(LoadFloat(kFrameRateBAddress), c.rateB) << c.stepA << " " << c.stepB;
    }
}

// Mended: a device that cannot be set up stops the start-up: the game's main
// routine returns 0 at once and says why; no frame runs.
TEST_F(FrameStepTest, AFailedDeviceEndsTheGameAtOnce) {
    guest::testing::LogCapture log("gpu", spdlog::level::err);
    GuestPtr<RenderGlobals> g = RenderGlobalsBlock();
    g->frameCounterA = 0u;
    d3d::FailNextCreateDevice();
    EXPECT_EQ(framework::GameMain(), 0);
    EXPECT_EQ(g->frameCounterA, 0u);
    ASSERT_EQ(log.CategoryLines().size(), 1u);
    EXPECT_EQ(log.CategoryLines()[0].text, "The graphics device could not be set up; the game does not start");
}

}  // namespace
}  // namespace game::render::device_testing

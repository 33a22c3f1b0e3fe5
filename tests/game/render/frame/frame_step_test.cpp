// Whole frames of the game's frame step on the recording device: the passes,
// the latches, the frame rates, the capture and the end of the frame, over a
// real main target and real task list, with the screen quad's primitive, the
// view camera and the command handlers faked.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame_fakes.h"
#include "frame_world.h"
#include "game/framework/framework_data.h"
#include "game/main/game_main.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/input/controller.h"
#include "game/records/game_state.h"
#include "game/records/image_constants.h"
#include "game/render/device/device_frame.h"
#include "game/render/draw/command_list.h"
#include "game/render/frame/frame_driver.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/frame/render_pass.h"
#include "game/render/frame/render_startup.h"
#include "game/render/frame/render_tasks.h"
#include "game/platform/threads.h"
#include "game/platform/memory.h"
#include "game/render/frame/timing_markers.h"
#include "game/render/device/render_target.h"
#include "game/render/view_records.h"
#include "game/render/frame/view_setup.h"
#include "runtime/guest_thread.h"
#include "support/log_capture.h"
#include "zuk/frame_stats.h"
#include "../device/texture_fixture.h"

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

// The second thread of the race test: fires the display event until told to
// stop, as the display clock does in the program.
std::atomic<bool> g_keepFiring{false};
std::atomic<uint32_t> g_eventsFired{0};
uint32_t FireDisplayEventsUntilStopped(uint32_t) {
    while (g_keepFiring.load()) {
        d3d::FireCallbackB(0);
        g_eventsFired.fetch_add(1);
        std::this_thread::yield();
    }
    return 0;
}
GUEST_ROUTINE(FireDisplayEventsUntilStopped);
}  // namespace frame_step_testing

namespace {

using namespace frame_step_testing;
constexpr GuestAddress kHandler = 0x82110000;

class FrameStepTest : public TextureTest {
protected:
    FrameStepTest() : handler_(kHandler), camera_(&UpdateViewCamera), slot2_(0x82110100), alloc_(0x82110010) {
        g_record = &record_;
        alloc_.Invokes([this](uint32_t size, uint32_t align) { return Alloc(size + 64, align); });
        Store32(platform::kAllocationHook, 0x82110010);
        const FrameWorld world = PlaceFrameWorld([this](uint32_t size, uint32_t align) { return Alloc(size, align); },
                                                 w(), PlaceVtable({0, 0, slot2_.address()}),
                                                 fakes_.MakePrimitive(4, kVertexFormatScreenTextured, 1).Address());
        quad_ = world.quad;
        capture_ = world.capture;
        effect_ = world.effect;
        for (uint32_t k = 0; k < kCommandKindCount; ++k) Store32(kRenderCommandHandlersAddress + 4 * k, kHandler);
        // One task that runs in every pass.
        GuestPtr<framework::TaskNode> task = framework::SpawnTask(
            GuestPtr<framework::TaskNode>(), framework::kTaskLaterPasses | framework::kTaskRunsWhilePaused, 10, 0, 0,
            GUEST_ADDRESS_OF(RecordingTaskUpdate), 0);
        task->descriptor = framework::kGenericTaskDescriptorAddress;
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
        EXPECT_EQ(main::RunFrameStep(), 1u);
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

// The race test's frames (named apart so that the ThreadSanitizer run can pick them).
class FrameStepRaceTest : public FrameStepTest {
protected:
    ~FrameStepRaceTest() override { StopFiring(); }
    void StartFiring() {
        frame_step_testing::g_eventsFired = 0;
        frame_step_testing::g_keepFiring = true;
        firing_ = zuk::GuestThread::Create(GUEST_ADDRESS_OF(frame_step_testing::FireDisplayEventsUntilStopped), 0,
                                           64 * 1024, "display");
        ASSERT_TRUE(firing_);
        firing_->Resume();
        // The two overlap from the first frame on.
        while (frame_step_testing::g_eventsFired.load() == 0) std::this_thread::yield();
    }
    void StopFiring() {
        frame_step_testing::g_keepFiring = false;
        if (firing_) firing_->Wait();
        firing_.reset();
    }
    std::shared_ptr<zuk::GuestThread> firing_;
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

// Each frame the step presents reaches the debug overlay's statistics (host timing, kept
// outside guest memory).
TEST_F(FrameStepTest, EveryFramePresentedReachesTheDebugStatistics) {
    Enable({});
    zuk::ResetFrameStats();
    for (int frame = 0; frame < 3; ++frame) RunFrame();
    const zuk::FrameStats stats = zuk::ReadFrameStats();
    EXPECT_EQ(stats.frame_count, 3u);
    EXPECT_EQ(stats.history_count, 2u);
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

// In an online match a frame the lock step held (the scene task's hold word
// at 1) does not use up the suppressed frame: it carries over to the next
// frame that goes on, so both sides suppress the same frame of the match.
TEST_F(FrameStepTest, AFrameTheLockStepHeldKeepsTheHoldForTheNextFrame) {
    const struct {
        bool online;
        bool held;
        uint8_t latchedAfter;
    } cases[] = {
        {true, true, 1},   // the held frame was suppressed: the next one is too
        {true, false, 0},  // a frame that went on used it up
        {false, true, 0},  // no online match: the word means nothing here
        {false, false, 0},
    };
    Enable({});
    input::PadTimeState& s = *input::PadTime();
    for (const auto& c : cases) {
        Store32(input::kNetMatchInstance, c.online ? 0x82000000u : 0u);
        flow::GetGameState()->extraHold = 0;
        s.frameHoldRequest = 1;
        RunFrame();  // the request is latched at the end of this frame
        s.frameHoldRequest = 0;
        flow::GetGameState()->extraHold = c.held ? 1 : 0;
        RunFrame();  // suppressed
        EXPECT_EQ(s.frameHoldLatched, c.latchedAfter) << c.online << c.held;
        flow::GetGameState()->extraHold = 0;
        RunFrame();  // a frame that goes on: suppressed only if the hold carried over
        EXPECT_EQ(effect_->heldFrame, c.latchedAfter) << c.online << c.held;
        EXPECT_EQ(s.frameHoldLatched, 0) << c.online << c.held;
    }
    Store32(input::kNetMatchInstance, 0);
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
    EXPECT_EQ(main::GameMain(), 0);
    EXPECT_EQ(g->frameCounterA, 0u);
    ASSERT_EQ(log.CategoryLines().size(), 1u);
    EXPECT_EQ(log.CategoryLines()[0].text, "The graphics device could not be set up; the game does not start");
}

// The device set-up over the recording device: the objects it finds are kept,
// missing ones are made, and the two buffer sets are arrays of three with
// their count at the start of the array's header.
TEST_F(FrameStepTest, TheDeviceSetUpKeepsWhatExistsAndLaysOutTheBufferSets) {
    for (bool existing : {true, false}) {
        GuestPtr<RenderGlobals> g = RenderGlobalsBlock();
        const GuestAddress target = existing ? g->mainTarget.get() : 0u;
        const GuestAddress quad = existing ? quad_ : 0u;
        const GuestAddress held = existing ? Alloc(sizeof(TextureObject), 16) : 0u;
        g->mainTarget = target;
        g->screenQuad = quad;
        g->heldFrame = held;
        g->passOpen = 0;
        d3d::D3DReleaseDevice(d3d::Device());  // the set-up creates its own
        ASSERT_EQ(SetupRenderDevice(g), 1u);
        platform::ShutdownWorkerPool(GuestPtr<platform::WorkerPool>(Load32(platform::kWorkerPoolInstance)));
        EXPECT_EQ(g->frameWidth, 1280);
        EXPECT_EQ(g->frameHeight, 720);
        EXPECT_EQ(g->passOpen, 1);
        EXPECT_EQ(g->currentSet, 0);
        if (existing) {
            EXPECT_EQ(g->mainTarget, target);
            EXPECT_EQ(g->screenQuad, quad);
            EXPECT_EQ(g->heldFrame, held);
        } else {
            EXPECT_NE(g->mainTarget, 0u);
            EXPECT_NE(g->heldFrame, 0u);
            ASSERT_NE(g->screenQuad, 0u);
            const std::vector<ScreenVertex> v = fakes_.vertices[g->screenQuad];
            ASSERT_EQ(v.size(), 4u);
            const float corners[4][4] = {{0, 0, 0, 0}, {1280, 0, 1, 0}, {0, 720, 0, 1}, {1280, 720, 1, 1}};
            for (uint32_t i = 0; i < 4; ++i) {
                EXPECT_EQ(v[i].x, corners[i][0]) << i;
                EXPECT_EQ(v[i].y, corners[i][1]) << i;
                EXPECT_EQ(v[i].u, corners[i][2]) << i;
                EXPECT_EQ(v[i].v, corners[i][3]) << i;
            }
        }
        // Six per-frame buffers: per set 16384 x 3, 32768 x 11, 16384 x 15,
        // in user memory.
        const uint32_t counts[3] = {16384, 32768, 16384};
        const uint32_t formats[3] = {3, 11, 15};
        for (uint32_t k = 0; k < 2; ++k) {
            const GuestAddress first = g->bufferSets[k];
            ASSERT_NE(first, 0u);
            EXPECT_EQ(Load32(first - 16), 3u) << k;
            for (uint32_t i = 0; i < 3; ++i) {
                GuestPtr<PrimitiveObject> p(first + i * sizeof(PrimitiveObject));
                EXPECT_EQ(p->classWord, image::kPrimitiveObjectClass) << k << i;
                EXPECT_EQ(p->capacity, counts[i]) << k << i;
                EXPECT_EQ(p->formatFlags, formats[i]) << k << i;
                EXPECT_EQ(p->vertexBufferMode, 0u) << k << i;
                EXPECT_EQ(p->word068, 6u);
                EXPECT_EQ(p->alphaTest, 0);
                EXPECT_EQ(Load8(p.Address() + 113), i == 2 ? 1 : 0);
            }
        }
    }
}

// The buffer objects' deleting destructor: an array is destroyed from its
// last element to its first, each back to the base class with its vertices
// and then its material released, and the block is freed from its header.
TEST_F(FrameStepTest, DeletingBufferObjectsDestroysLastToFirstAndFreesTheBlock) {
    guest::testing::FakeRoutine<void(GuestAddress)> freeHook(0x82110020);
    Store32(platform::kFreeHook, 0x82110020);
    std::vector<GuestAddress> freed;
    freeHook.Invokes([&](GuestAddress b) { freed.push_back(b); });
    const struct {
        uint32_t flags;
        bool array, blockFreed;
    } cases[] = {{3, true, true}, {2, true, false}, {1, false, true}, {0, false, false}};
    for (const auto& c : cases) {
        // Three objects in one block, each with vertices in user memory.
        const GuestAddress block = Alloc(16 + 3 * sizeof(PrimitiveObject), 16);
        Store32(block, 3);
        const GuestAddress first = block + 16;
        std::vector<GuestAddress> vertices, links;
        for (uint32_t i = 0; i < 3; ++i) {
            GuestPtr<PrimitiveObject> p = MaterialPassRecorder::Make(first + i * sizeof(PrimitiveObject), 8, 0x28, 0);
            p->classWord = 0x82FF0F00u;  // a derived class's word, put back to the base class
            vertices.push_back(p->vertexData);
            links.push_back(p->material.base.linkEntry.Address());
        }
        freed.clear();
        const GuestAddress result = BufferObjectDeletingDestructor(GuestPtr<PrimitiveObject>(first), c.flags);
        // The vertex blocks, the material links and the array block, in the
        // order they were freed.
        std::vector<GuestAddress> seen;
        for (GuestAddress b : freed)
            if (std::find(vertices.begin(), vertices.end(), b) != vertices.end() ||
                std::find(links.begin(), links.end(), b) != links.end() || b == block || b == first)
                seen.push_back(b);
        std::vector<GuestAddress> expected;
        for (uint32_t n = 0; n < (c.array ? 3u : 1u); ++n) {
            const uint32_t i = c.array ? 2 - n : 0;
            GuestPtr<PrimitiveObject> p(first + i * sizeof(PrimitiveObject));
            expected.push_back(vertices[i]);
            expected.push_back(links[i]);
            EXPECT_EQ(p->classWord, image::kPrimitiveObjectClass) << c.flags;
            EXPECT_EQ(p->vertexData, 0u) << c.flags;
            EXPECT_FALSE(p->material.base.linkEntry) << c.flags;
        }
        if (c.blockFreed) expected.push_back(c.array ? block : first);
        EXPECT_EQ(seen, expected) << c.flags;
        EXPECT_EQ(result, c.array ? block : first) << c.flags;
        if (!c.array) {  // the others are untouched
            EXPECT_EQ(GuestPtr<PrimitiveObject>(first + sizeof(PrimitiveObject))->classWord, 0x82FF0F00u);
        }
    }
    Store32(platform::kFreeHook, 0);
}

// The race test: the display event comes from a second thread while a
// thousand frames run, as the display clock delivers it in the program. The
// frame step reads the ring without a lock; what it must never see is a torn
// word, and the counters must add up (run under ThreadSanitizer too).
TEST_F(FrameStepRaceTest, DisplayEventsFromASecondThreadWhileAThousandFramesRun) {
    Enable({});
    g_frameDriverImageData.frameRateFactor = 1.0f;
    d3d::D3DSetCallbackB(d3d::Device(), GUEST_ADDRESS_OF(DisplayEventCallback));
    input::PadTimeState& s = *input::PadTime();
    GuestPtr<RenderGlobals> g = RenderGlobalsBlock();
    s.vblankCounter = 0u;
    StartFiring();
    for (int frame = 0; frame < 1000; ++frame) {
        ASSERT_EQ(main::RunFrameStep(), 1u);
        d3d::ClearRecords();
        const float rateA = LoadFloat(kFrameRateAAddress);
        const float rateB = LoadFloat(kFrameRateBAddress);
        ASSERT_TRUE(std::isfinite(rateA) && rateA >= 0.0f) << frame;
        ASSERT_TRUE(std::isfinite(rateB) && rateB >= 0.0f) << frame;
    }
    StopFiring();
    EXPECT_EQ(g->frameCounterA, 1000u);
    EXPECT_EQ(g->frameCounterB, 1000u);
    EXPECT_EQ(s.vblankCounter, g_eventsFired.load());
    // The ring holds the counters as the events saw them: oldest first, never
    // ahead of the frames, and B at most one frame ahead of A (an event
    // between the two increments).
    for (uint32_t i = 0; i < kFrameTimeRingLength; ++i) {
        const uint32_t a = g->frameTimeRing[i].a, b = g->frameTimeRing[i].b;
        EXPECT_LE(a, 1000u) << i;
        EXPECT_TRUE(b == a || b == a + 1) << i << ": " << a << " " << b;
        if (i + 1 < kFrameTimeRingLength) {
            EXPECT_LE(a, g->frameTimeRing[i + 1].a) << i;
        }
    }
}

}  // namespace
}  // namespace game::render::device_testing

#include "programs/matchrun/road_run.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "game/flow/modes/mode_control.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "host/vostremalin2_app.h"
#include "programs/matchrun/spawned_values.h"
#include "programs/matchrun/world_gaps.h"
#include "programs/matchrun/written_pages.h"
#include "runtime/guest_thread.h"
#include "runtime/memory.h"
#include "standins/audio/control.h"
#include "standins/crt/heap.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/display_clock.h"
#include "standins/xapi/kernel.h"
#include "support/ground_data.h"
#include "support/node_image_data.h"
#include "game/fight/skeleton/pose_fixture.h"
#include "tools/fixture_game/boot_files.h"
#include "zuk/kernel.h"
#include "zuk/log.h"
#include "zuk/runtime.h"

namespace matchrun {

using guest::GuestAddress;
using namespace game;

namespace {

// What the road's pacer and the program's thread share: the pacer runs on the
// main guest thread inside each swap; the program's thread waits until the
// road has run its frames (or failed, or the main routine returned).
struct RoadPace {
    std::mutex mutex;
    std::condition_variable changed;
    bool over = false;
};

class Road {
public:
    Road(const RunOptions& run, const std::function<void(uint32_t, uint64_t)>& onFrame,
         const std::function<void(const std::string&)>& onStep)
        : run_(run), onFrame_(onFrame), onStep_(onStep) {
        marks_ = run.marks;
        if (marks_.empty() && run.world.fillByte >= 0) marks_.push_back(static_cast<uint8_t>(run.world.fillByte));
    }

    RoadResult Run() {
        if (!Start()) return std::move(result_);
        result_.ran = true;
        std::unique_lock<std::mutex> hold(pace_->mutex);
        while (!pace_->over) {
            pace_->changed.wait_for(hold, std::chrono::milliseconds(50));
            if (!pace_->over && main_->finished()) {
                result_.failure = fmt::format("the game's main routine returned {} after {} frames",
                                              static_cast<int32_t>(main_->exit_code()), frames_);
                break;
            }
        }
        return std::move(result_);
    }

private:
    // The runtime and the image as the window program has them, the values the
    // image keeps in named places, then the main guest thread at the entry point.
    bool Start() {
        // Host time never reaches the game: the time base moves one frame's
        // worth a frame, the sound mixes on demand, and the fill byte goes
        // into every heap block and guest stack before use.
        zuk::chrono::Clock::UseVirtualTicks(kTicksPerSecond);
        xaudio::SetLiveOutput(false);
        xaudio::SetPooledSourceVoices(true);
        crt::SetHeapFillByte(run_.world.fillByte);
        zuk::SetGuestStackFillByte(run_.world.fillByte);
        d3d::Reset();
        // The runtime lives as long as the process: the main guest thread
        // runs in it to the end (the game's main loop never returns).
        runtime_ = new zuk::Runtime(std::filesystem::absolute(run_.world.dataFolder), {}, {}, {}, {});
        const uint32_t status = runtime_->Setup(zuk::Vostremalin2ImageInfo(), zuk::RuntimeConfig{});
        if (zuk::system::StatusFailed(status)) return Fail(fmt::format("the runtime's set-up failed ({:08X})", status));
        WrittenPages::PrepareMemory(runtime_->memory()->base(), zuk::GuestMemory::kReservationSize);
        QuietenKnownGaps();
        std::string reason;
        if (zuk::system::StatusFailed(runtime_->LoadXexImage("game:\\default.xex", &reason)))
            return Fail("the game image cannot be loaded: " + reason);
        // The values the image gives where the game keeps them in named places.
        fixture::ApplyBootValues();
        pose_testing::FillPoseImageData();
        guest::testing::FillNodeImageData();
        ground_testing::FillGroundImageData();
        if (std::string problem; !FillSpawnedObjectValues(&problem))
            ZUK_LOG_WARN("io", "The spawned effect objects have no tables ({}): the effects spawn none", problem);
        // A thread the game starts in a frame starts once that frame is done.
        xapi::SetHoldThreadStarts(true);
        d3d::SetFramePacer([this] { EndFrame(); });
        main_ = runtime_->PrepareModuleLaunch();
        if (!main_) return Fail("the main guest thread could not be made");
        main_->Resume();
        return true;
    }

    bool Fail(std::string why) {
        result_.failure = std::move(why);
        return false;
    }

    // On the main guest thread, at the swap that ends a frame.
    void EndFrame() {
        sound_.Step();
        xapi::ReleaseHeldThreads();
        // The recording device keeps what it was asked; a long run keeps none of it.
        d3d::ClearRecords();
        zuk::chrono::Clock::AdvanceVirtualTicks(kTicksPerFrame);
        ++frames_;
        NoteSteps();
        bool end = false;
        if (run_.roadFrom && !result_.legStartFrame) {
            const flow::ModeControl& mode = *flow::GetModeControl();
            if (mode.modeTask && mode.currentMode == flow::kFlowModeAfterStartup) {
                // The start-up is behind the game: its own mode switch is asked for the leg's mode.
                flow::SwitchMode(*run_.roadFrom, 0);
                result_.legStartFrame = frames_;
                Step(fmt::format("road: the mode switch is asked for mode {} (frame {})", *run_.roadFrom, frames_));
            } else if (frames_ >= kRoadStartUpFrameLimit) {
                result_.failure = fmt::format("the start-up did not reach mode {} in {} frames (mode {})",
                                              static_cast<int>(flow::kFlowModeAfterStartup), frames_,
                                              static_cast<int>(mode.currentMode));
                end = true;
            }
        }
        const uint64_t hash = StateHash(marks_);
        result_.hashes.push_back(hash);
        if (onFrame_) onFrame_(frames_, hash);
        if (run_.afterFrame) run_.afterFrame(frames_);
        if (end || frames_ >= run_.frames) {
            Finish();
            Park();
        }
    }

    // The modes and scene states that started in this frame.
    void NoteSteps() {
        const flow::ModeControl& mode = *flow::GetModeControl();
        const GuestAddress task = mode.modeTask.Address();
        if (task != 0 && (task != modeTask_ || mode.currentMode != currentMode_)) {
            modeTask_ = task;
            currentMode_ = mode.currentMode;
            result_.modes.push_back({frames_, currentMode_});
            Step(fmt::format("road: mode {} starts (frame {})", currentMode_, frames_));
        }
        const int32_t scene = flow::GetGameState()->sceneState;
        if (result_.sceneStates.empty() || scene != result_.sceneStates.back().value) {
            result_.sceneStates.push_back({frames_, scene});
            Step(fmt::format("road: scene state {} (frame {})", scene, frames_));
        }
    }

    void Step(const std::string& line) {
        if (onStep_) onStep_(line);
    }

    // Hands the result over: from here on the guest thread touches nothing of it.
    void Finish() {
        {
            std::lock_guard<std::mutex> hold(pace_->mutex);
            pace_->over = true;
        }
        pace_->changed.notify_all();
    }

    // The road is over: the main guest thread stays in this frame's swap
    // until the process ends.
    [[noreturn]] void Park() {
        std::unique_lock<std::mutex> hold(pace_->mutex);
        for (;;) pace_->changed.wait(hold);
    }

    const RunOptions& run_;
    const std::function<void(uint32_t, uint64_t)>& onFrame_;
    const std::function<void(const std::string&)>& onStep_;
    MarkBytes marks_;
    // Kept for the life of the process with the thread parked in it.
    RoadPace* pace_ = new RoadPace;
    zuk::Runtime* runtime_ = nullptr;
    zuk::system::object_ref<zuk::system::XThread> main_;
    SteppedSoundEngine sound_;
    RoadResult result_;
    uint32_t frames_ = 0;
    GuestAddress modeTask_ = 0;
    int32_t currentMode_ = flow::kFlowModeNone;
};

std::string Steps(const char* what, const std::vector<RoadStep>& steps) {
    std::string line = what;
    line += ':';
    for (const RoadStep& s : steps) line += ' ' + std::to_string(s.value);
    if (steps.empty()) line += " none";
    return line;
}

}  // namespace

RoadResult RunRoad(const RunOptions& run, const std::function<void(uint32_t, uint64_t)>& onFrame,
                   const std::function<void(const std::string&)>& onStep) {
    // The road and what it shares with the main guest thread outlive this
    // call: the thread stays parked in its last swap.
    Road* road = new Road(run, onFrame, onStep);
    return road->Run();
}

std::string FormatRoadSummary(const RoadResult& road) {
    std::string text = "road summary\n";
    text += "  " + Steps("modes", road.modes) + "\n";
    text += "  " + Steps("scene states", road.sceneStates) + "\n";
    if (road.legStartFrame)
        text += fmt::format("  leg start: the mode switch asked after frame {}\n", *road.legStartFrame);
    text += fmt::format("  frames: {}\n", road.hashes.size());
    if (!road.failure.empty()) text += "  stopped: " + road.failure + "\n";
    return text;
}

}  // namespace matchrun

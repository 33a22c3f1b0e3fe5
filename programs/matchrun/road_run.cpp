#include "programs/matchrun/road_run.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <utility>

#include <fmt/format.h>

#include "game/flow/match/match_restart.h"
#include "game/flow/match/mode_start.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/match_records.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/round_states.h"
#include "game/frontend/selection/selection_records.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/records/fighter_record.h"
#include "game/framework/task.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_table.h"
#include "host/fixture_image_values.h"
#include "host/game_steps.h"
#include "host/vostremalin2_app.h"
#include "programs/matchrun/fight_script.h"
#include "programs/matchrun/road_pair.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/world_gaps.h"
#include "tools/fixture_game/fighter_motions.h"
#include "game/platform/files/decompress.h"
#include "game/platform/memory.h"
#include "programs/matchrun/written_pages.h"
#include "runtime/guest_thread.h"
#include "runtime/input/input.h"
#include "runtime/memory.h"
#include "standins/audio/control.h"
#include "standins/crt/heap.h"
#include "standins/crt/startup.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/display_clock.h"
#include "standins/xapi/content.h"
#include "standins/xapi/kernel.h"
#include "zuk/kernel.h"
#include "zuk/log.h"
#include "zuk/runtime.h"

namespace matchrun {

using guest::GuestAddress;
using namespace game;

namespace {

// The scenes' skip button in a fighter's pad word.
constexpr uint32_t kSkipWord = 0x8000;

// Who plays a bout's sides, when the computer plays one ("side 2 the
// computer's").
std::string ComputerSides(const RoadBout& bout) {
    if (bout.computer[0] && bout.computer[1]) return "both sides the computer's";
    return bout.computer[0] ? "side 1 the computer's" : "side 2 the computer's";
}

// A demo's bout says so (", a demo with attract flag 1").
std::string DemoText(const RoadBout& bout) {
    return bout.attract != 0 ? fmt::format(", a demo with attract flag {}", bout.attract) : std::string();
}

// What the road's pacer and the program's thread share: the pacer runs on the
// main guest thread inside each swap; the program's thread waits until the
// road has run its frames (or failed, or the main routine returned).
struct RoadPace {
    std::mutex mutex;
    std::condition_variable changed;
    bool over = false;
};

// Asks for a leg's first mode as the screen before it does, through the
// routines that screen calls; what the road writes itself is said in the
// answer. The selection (mode 10) starts as the hub's entry of the road's
// game mode starts it: the game mode begun, then the fighters started for a
// match with side 1's pad, which asks for the selection; the hub's own writes
// (its pad on side 1's record, that side played by a person) are the road's.
// Any other mode is asked for with no fade.
std::string StartLeg(int32_t mode, const RoadPlan& plan) {
    constexpr int32_t kPad = 0;
    if (mode == flow::kFlowModeSelection) {
        // The hub calls from its own mode: the hand-over of side 1 to its
        // pad passes over a pad that is not the controlling user's while the
        // title is the current mode.
        flow::ModeControl& control = *flow::GetModeControl();
        const int32_t current = control.currentMode;
        control.currentMode = flow::kFlowModeFrontEndEntry;
        flow::BeginGameMode(plan.gameMode, plan.gameModeArgument);
        flow::StartFightersForMatch(2, kPad);
        if (control.currentMode == flow::kFlowModeFrontEndEntry) control.currentMode = current;
        GuestPtr<fight::FighterRecord> mine = fight::GetFighterRecord(kPad & 1);
        mine->padNumber = static_cast<int8_t>(kPad);
        mine->humanControlled = 1;
        const std::string begun = plan.gameMode == flow::kGameModeVersus ? std::string("versus")
                                                                         : "game mode " + std::to_string(plan.gameMode);
        return fmt::format(
            "{} begun (BeginGameMode {}, {}) and the fighters started for a match with pad 0 "
            "(StartFightersForMatch 2, 0), which asked for it; written by the road: the hub's mode as the current "
            "mode for those calls, side 1's pad 0, played by a person",
            begun, plan.gameMode, plan.gameModeArgument);
    }
    flow::RequestModeChange(mode, 0);
    return "asked for with no fade (RequestModeChange)";
}

// What the road's players see of the fight each frame (the scene state, the
// rounds decided, how far apart the fighters stand, their life): the bout's
// script presses by it.
BoutScript::View ViewOfTheFight(uint32_t roundsDecided) {
    const flow::GameState& game = *flow::GetGameState();
    GuestPtr<fight::FighterRecord> f0 = fight::GetFighterRecord(0), f1 = fight::GetFighterRecord(1);
    BoutScript::View view;
    view.sceneState = game.sceneState;
    view.stateFrames = game.stateFrames;
    view.roundsDecided = roundsDecided;
    view.distance = f0->fighterDistance;
    view.life[0] = f0->health;
    view.life[1] = f1->health;
    view.mostLife = guest::LoadFloat(flow::kDefaultStartHealthAddress);
    return view;
}

// The console pad that gives a fighter's pad word `word` of the bout's
// script. In the match the fighters read their words from the network pads,
// whose words are the pad records' words: the stick field of bits 18..21 is
// the left stick's right, left, down and up, the jab the X button (0x0200),
// the kick the Y button (0x0100). The scenes' skip button of the script is
// the pad records' 0x8000, which the pad glue gives to the start button.
zuk::input::Gamepad PadForWord(uint32_t word) {
    using namespace zuk::input;
    Gamepad pad;
    const uint32_t stick = (word >> fixture::kStickShift) & 0xF;
    if (stick & fixture::kStickForward) pad.thumbLX = 32767;
    if (stick & fixture::kStickBack) pad.thumbLX = -32767;
    if (stick & fixture::kStickUp) pad.thumbLY = 32767;
    if (stick & fixture::kStickDown) pad.thumbLY = -32767;
    if (word & fixture::kButtonJab) pad.buttons |= kButtonX;
    if (word & fixture::kButtonKick) pad.buttons |= kButtonY;
    if (word & kSkipWord) pad.buttons |= kStart;
    return pad;
}

// The two players' hands on the road: pad 0 is side 1, pad 1 side 2. On
// each screen the presses the road's plan gives side 1 there, in order, each
// held for a few frames after a wait drawn from the seed (so that runs of one
// seed press the same buttons on the same frames); on the selection each
// side's presses at their frames into the mode; in the match the bout's
// script by what the fight shows, for the sides the plan's pads play. The
// buttons are the console pad's.
class RoadScript {
public:
    RoadScript(uint32_t seed, const RoadPlan& plan) : plan_(plan), seed_(seed), rng_(seed), bout_(seed) {}

    // The pads for the next frame, `inMode` frames into mode `mode`; `rounds`
    // the rounds the current bout has decided.
    void Next(int32_t mode, uint32_t inMode, uint32_t rounds, zuk::input::Gamepad pads[2]) {
        pads[0] = pads[1] = zuk::input::Gamepad{};
        if (mode != mode_ || inMode < seen_) {
            mode_ = mode;
            at_ = 0;
            pressFrame_ = 0;
            if (mode == flow::kFlowModeMatch) bout_ = BoutScript(seed_ + ++bouts_);
        }
        seen_ = inMode;
        if (mode == flow::kFlowModeSelection) {
            for (const SelectPress& p : plan_.selection)
                if (inMode >= p.frame && inMode < p.frame + p.frames) {
                    pads[p.pad].buttons = p.buttons;
                    pads[p.pad].thumbLX = p.stickX;
                }
            return;
        }
        if (mode == flow::kFlowModeMatch) {
            const flow::GameState& game = *flow::GetGameState();
            uint32_t words[2];
            bout_.Next(ViewOfTheFight(rounds), words);
            if (game.outcomeCode != 0) {
                // Past the outcome: side 1's player looks at the result
                // screen a moment, then presses on.
                words[0] = FightScript::SkipPress(game.sceneState, game.stateFrames, game.outcomeCode);
                words[1] = 0;
            }
            if (plan_.match == MatchPads::kPeoplesSides)
                for (int i = 0; i < 2; ++i)
                    if (fight::GetFighterRecord(i)->controlKind != 0) words[i] = 0;
            for (int i = 0; i < 2; ++i) pads[i] = PadForWord(words[i]);
            return;
        }
        const std::vector<uint16_t>* presses = PressesOf(mode);
        if (!presses || at_ >= presses->size()) return;
        if (pressFrame_ == 0) pressFrame_ = inMode + Wait(at_ == 0 ? kFirstWait : kNextWait);
        if (inMode >= pressFrame_) {
            pads[0].buttons = (*presses)[at_];
            if (inMode + 1 >= pressFrame_ + kHeldFrames) {
                ++at_;
                pressFrame_ = 0;
            }
        }
    }

private:
    static constexpr uint32_t kHeldFrames = 3;
    static constexpr uint32_t kFirstWait = 90;  // past the screen's own opening
    static constexpr uint32_t kNextWait = 20;

    // What side 1 presses on a screen before, between and after the matches.
    const std::vector<uint16_t>* PressesOf(int32_t mode) const {
        for (const ScreenPresses& p : plan_.screens)
            if (p.mode == mode) return &p.buttons;
        return nullptr;
    }

    uint32_t Wait(uint32_t least) { return least + static_cast<uint32_t>(rng_() % 30); }

    const RoadPlan& plan_;
    uint32_t seed_;
    std::mt19937 rng_;
    BoutScript bout_;
    uint32_t bouts_ = 0;
    int32_t mode_ = flow::kFlowModeNone;
    uint32_t seen_ = 0;
    size_t at_ = 0;
    uint32_t pressFrame_ = 0;
};

class Road {
public:
    Road(const RunOptions& run, const RoadPlan& plan, const std::function<void(uint32_t, uint64_t)>& onFrame,
         const std::function<void(const std::string&)>& onStep, const RoadSide* side = nullptr)
        : run_(run), plan_(plan), onFrame_(onFrame), onStep_(onStep), side_(side) {
        // A hash a frame: room for all of them at once, so that a long road's
        // list does not grow (and leave its old room behind) as it goes.
        result_.hashes.reserve(run.frames);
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
        // The local date and time the game reads (a date stamp would
        // otherwise follow the host's) are fixed too: the road's own clock.
        zuk::input::SetLocalTimeOverride(kRoadLocalTime);
        xaudio::SetLiveOutput(false);
        xaudio::SetPooledSourceVoices(true);
        crt::SetHeapFillByte(run_.world.fillByte);
        zuk::SetGuestStackFillByte(run_.world.fillByte);
        d3d::Reset();
        d3d::KeepRecords(false);  // nobody reads them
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
        // The values the image gives where the game keeps them in named
        // places (the selection and result screens' among them), read back
        // as the window program reads them.
        if (std::string problem; !zuk::FillFixtureImageValues(&problem))
            ZUK_LOG_WARN("io", "The image's values for their named places are not filled: {}", problem);
        // The roads' console has nobody signed in unless the plan signs the
        // console's own user in (its consoleSettings): the start-up's load
        // then asks for the player's device and save.
        xapi::SetProfiles({});
        // The console's storage device: the content store over the user-data
        // folder, as the window program has it; without one the console has
        // no device and every save fails at its search.
        if (!run_.world.userData.empty()) {
            const std::filesystem::path folder = std::filesystem::absolute(run_.world.userData);
            xapi::SetContentRoot(folder);
            ZUK_LOG_INFO("io", "road: the saves live in {}", folder.string());
        }
        if (side_ && side_->console) side_->console();
        if (plan_.consoleSettings) plan_.consoleSettings();
        if (side_ && side_->afterConsole) side_->afterConsole();
        // A thread the game starts in a frame starts once that frame is done.
        xapi::SetHoldThreadStarts(true);
        pads_ = std::make_shared<zuk::input::ScriptedSource>();
        pads_->Connect(0);
        pads_->Connect(1);
        if (plan_.fourPads) {
            pads_->Connect(2);
            pads_->Connect(3);
        }
        zuk::input::AddSource(pads_);
        d3d::SetFramePacer([this] { EndFrame(); });
        main_ = runtime_->PrepareModuleLaunch(crt::ConsoleStartupRoutine());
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
        // The frame's vertical blank: the device's display event, which the
        // window program's display clock delivers on a thread of its own, is
        // delivered here once a frame, on this thread (the road's frames take
        // no host time), so its counters and frame-time ring step alike in
        // every run.
        d3d::FireCallbackB(0);
        sound_.Step();
        AroundStep(true);
        xapi::ReleaseHeldThreads();
        // A compressed read's job is done before the next frame polls it (the
        // road's frames take no host time): the read ends in the same frame
        // in every run.
        { const game::platform::DecompressWorkerHold still; }
        // The recording device keeps what it was asked; a long run keeps none of it.
        d3d::ClearRecords();
        zuk::chrono::Clock::AdvanceVirtualTicks(kTicksPerFrame);
        ++frames_;
        NoteSteps();
        const RoadFrame now = Now();
        zuk::input::Gamepad pads[2];
        script_.Next(currentMode_, now.inMode, now.rounds, pads);
        if (plan_.ownPresses) plan_.ownPresses(result_, now, pads);
        if (plan_.watch) {
            RoadWatch watch(result_, now, pads, memory_, [this](std::string line) {
                Step(fmt::format("road: {} (frame {})", line, frames_));
                result_.notes.emplace_back(frames_, std::move(line));
            });
            plan_.watch(watch);
        }
        const uint32_t out = plan_.unplugged ? plan_.unplugged(result_, now) : 0u;
        for (int i = 0; i < 2; ++i) {
            if ((out & (1u << i)) != 0) pads_->Disconnect(i);
            else pads_->SetGamepad(i, pads[i]);
        }
        bool end = false;
        if (run_.roadFrom && !result_.legStartFrame) {
            const flow::ModeControl& mode = *flow::GetModeControl();
            if (mode.modeTask && mode.currentMode == flow::kFlowModeTitle) {
                // The start-up, the saved progress's load and the opening
                // movie are behind the game: the leg's mode is asked for
                // as the game's routines ask for one (the mode task ends, the
                // mode manager starts the mode asked for in the next frame),
                // from outside any task, as between two frames.
                if (*run_.roadFrom != flow::kFlowModeTitle) {
                    framework::SchedulerContextSave scheduler;
                    framework::Scheduler()->current = GuestPtr<framework::TaskNode>();
                    result_.legStart = StartLeg(*run_.roadFrom, plan_);
                }
                result_.legStartFrame = frames_;
                result_.legMode = *run_.roadFrom;
                Step(fmt::format("road: leg start: mode {} asked for (frame {})", *run_.roadFrom, frames_));
            } else if (frames_ >= kRoadStartUpFrameLimit) {
                result_.failure =
                    fmt::format("the start-up did not reach mode {} in {} frames (mode {})",
                                static_cast<int>(flow::kFlowModeTitle), frames_, static_cast<int>(mode.currentMode));
                end = true;
            }
        }
        const uint64_t hash = StateHash(marks_);
        result_.hashes.push_back(hash);
        if (onFrame_) onFrame_(frames_, hash);
        if (run_.afterFrame) run_.afterFrame(frames_);
        if (run_.roadToEnd && !end && plan_.stop && plan_.stop(result_, now)) {
            result_.reachedEnd = true;
            Step(fmt::format("road: {}; the road ends (frame {})", plan_.stopLine, frames_));
            const std::string missed = Missed();
            if (!missed.empty()) result_.failure = "it ended without passing " + missed;
            end = true;
        }
        if (side_ && side_->barrier) end = PairStep(end);
        if (end || !result_.failure.empty() || frames_ >= run_.frames) {
            Finish();
            Park();
        }
        AroundStep(false);
    }

    // The lock step with the other side of a road of two programs: tells it
    // how this side stands after the frame and hears how that side stands.
    // The other side's end is this one's: its plan's stop ends both (this
    // side checks what its plan expects as well), its failure fails both.
    bool PairStep(bool end) {
        RoadEnding mine = RoadEnding::kGoesOn;
        if (!result_.failure.empty()) mine = RoadEnding::kFailed;
        else if (end) mine = RoadEnding::kReachedEnd;
        else if (frames_ >= run_.frames) mine = RoadEnding::kRanFrames;
        const RoadEnding other = side_->barrier(frames_, result_.hashes.back(), mine);
        if (mine != RoadEnding::kGoesOn || other == RoadEnding::kGoesOn) return end;
        if (other == RoadEnding::kReachedEnd && run_.roadToEnd) {
            result_.reachedEnd = true;
            Step(fmt::format("road: the other side's road ends; this side's ends with it (frame {})", frames_));
            const std::string missed = Missed();
            if (!missed.empty()) result_.failure = "it ended without passing " + missed;
        } else if (other == RoadEnding::kFailed) {
            result_.failure = fmt::format("the other side's road stopped early (after this side's frame {})", frames_);
        }
        return true;
    }

    // What the road sees at the end of this frame.
    RoadFrame Now() const {
        const flow::GameState& game = *flow::GetGameState();
        RoadFrame now;
        now.frame = frames_;
        now.mode = currentMode_;
        now.inMode = frames_ - modeFrame_;
        now.sceneState = game.sceneState;
        now.stateFrames = game.stateFrames;
        now.gameMode = game.gameMode;
        now.outcome = game.outcomeCode;
        now.bouts = static_cast<uint32_t>(result_.bouts.size());
        now.rounds = result_.bouts.empty() ? 0 : static_cast<uint32_t>(result_.bouts.back().rounds.size());
        return now;
    }

    // What the plan expects the road to pass that it did not, in a clause
    // ("scene state 10 and mode 9"), or nothing.
    std::string Missed() const {
        std::vector<std::string> missed;
        const auto passed = [](const std::vector<RoadStep>& steps, int32_t value) {
            for (const RoadStep& s : steps)
                if (s.value == value) return true;
            return false;
        };
        // A leg started later passes over the modes before it.
        if (!run_.roadFrom)
            for (int32_t m : plan_.expect.modes)
                if (!passed(result_.modes, m)) missed.push_back("mode " + std::to_string(m));
        for (int32_t s : plan_.expect.sceneStates)
            if (!passed(result_.sceneStates, s)) missed.push_back("scene state " + std::to_string(s));
        if (result_.bouts.size() < plan_.expect.bouts)
            missed.push_back(fmt::format("{} bouts (it opened {})", plan_.expect.bouts, result_.bouts.size()));
        if (result_.resultScreens.size() < plan_.expect.resultScreens)
            missed.push_back(fmt::format("{} result screens (it showed {})", plan_.expect.resultScreens,
                                         result_.resultScreens.size()));
        for (const std::string& note : plan_.expect.notes)
            if (!Noted(result_, note)) missed.push_back("\"" + note + "\"");
        std::string text;
        for (size_t i = 0; i < missed.size(); ++i)
            text += (i == 0 ? "" : i + 1 == missed.size() ? " and " : ", ") + missed[i];
        return text;
    }

    // Tells the run's step callback that a frame's game work (the main loop
    // from one swap to the next, and the frame's sound service) has ended or
    // is about to begin; what the road does in the swap for itself (the
    // threads' release, the clock, its notes, the script and the hash)
    // falls outside. The first frame's beginning is the thread's start and
    // is not told.
    void AroundStep(bool after) {
        if (run_.aroundStep) run_.aroundStep(frames_ + 1, after);
    }

    // The pictures' run, once it shows: the texture sets it made of the
    // front-end file's first two sections.
    void NotePictures(const flow::ModeControl& mode) {
        if (mode.currentMode != flow::kFlowModePictures || currentMode_ != flow::kFlowModePictures ||
            result_.pictures.empty() || result_.pictures.back().shownFrame != 0)
            return;
        const flow::ModeWorkBlock& block = *flow::GetModeWorkBlock();
        const int made = (block.pictureHolders[0] != 0u ? 1 : 0) + (block.pictureHolders[1] != 0u ? 1 : 0);
        if (made == 0) return;
        RoadPictures& shown = result_.pictures.back();
        shown.shownFrame = frames_;
        shown.setsMade = made;
        Step(fmt::format("road: the pictures show (frame {}): {} of their two texture sets made", frames_, made));
    }

    // Each announcement of the unlock scene as it starts: the slot it shows.
    void NoteUnlocks() {
        const bool running = guest::Load32(progress::kAnnouncementRunningAddress) != 0u;
        if (running && !announcing_) {
            // The slot of the message its start showed (0 for a character).
            const int32_t slot = progress::Progress()->shownMessageSlot;
            result_.unlocks.push_back({frames_, slot});
            Step(fmt::format("road: the unlock scene announces slot {} (frame {})", slot, frames_));
        }
        announcing_ = running;
    }

    // The character presentation as it shows (what it shows) and as it
    // finishes.
    void NotePresentation() {
        if (std::optional<RoadPresentation> shown = presentation_.Shown(frames_)) {
            result_.presentations.push_back(*shown);
            Step(fmt::format("road: {} (frame {})", DescribePresentation(*shown), frames_));
        }
        if (presentation_.Finished() && !result_.presentations.empty() &&
            result_.presentations.back().finishedFrame == 0) {
            result_.presentations.back().finishedFrame = frames_;
            Step(fmt::format("road: the character presentation has played (frame {})", frames_));
        }
    }

    // The modes and scene states that started in this frame.
    void NoteSteps() {
        const flow::ModeControl& mode = *flow::GetModeControl();
        const GuestAddress task = mode.modeTask.Address();
        NotePictures(mode);
        NoteUnlocks();
        NotePresentation();
        if (task != 0 && (task != modeTask_ || mode.currentMode != currentMode_)) {
            if (currentMode_ == flow::kFlowModePictures && !result_.pictures.empty()) {
                const flow::GameState& game = *flow::GetGameState();
                RoadPictures& shown = result_.pictures.back();
                shown.runEnded = game.attractScreen[0] > shown.last;
                if (shown.runEnded) Step(fmt::format("road: the pictures' run ends by itself (frame {})", frames_));
            }
            modeTask_ = task;
            currentMode_ = mode.currentMode;
            modeFrame_ = frames_;
            result_.modes.push_back({frames_, currentMode_});
            if (currentMode_ == flow::kFlowModeMatch) boutSinceMatchStart_ = false;
            Step(fmt::format("road: mode {} starts (frame {})", currentMode_, frames_));
            if (currentMode_ == flow::kFlowModePictures) {
                const flow::GameState& game = *flow::GetGameState();
                const RoadPictures shown{frames_, game.attractScreen[0], game.attractScreen[1]};
                result_.pictures.push_back(shown);
                Step(fmt::format("road: the pictures {} to {} (frame {})", shown.first, shown.last, frames_));
            }
            if (currentMode_ == flow::kFlowModeSelection && !scriptsPlaced_) {
                // The fighters the selection loads run the fixture's motion
                // scripts, whose interpreter finds its stack and the native
                // table they call in a host-side place no routine of the
                // image fills: the road fills it from the game's heap before
                // any fighter loads.
                scriptsPlaced_ = true;
                if (SetUpFightScripts())
                    Written(
                        "the motion scripts' stack, arguments and native table (the script interpreter's "
                        "host-side place), from the game's heap as the selection starts");
                else result_.failure = "no room in the game's heap for the motion scripts' stack";
            }
        }
        NoteScreens();
        const flow::GameState& game = *flow::GetGameState();
        const int32_t scene = game.sceneState;
        if (result_.sceneStates.empty() || scene != result_.sceneStates.back().value) {
            result_.sceneStates.push_back({frames_, scene});
            Step(fmt::format("road: scene state {} (frame {})", scene, frames_));
            // A bout opens with its opening state, or, in a game mode whose
            // match begins elsewhere (practice at the round start, the
            // viewer and the showcase at their own states), with the match's
            // first state.
            const bool firstOfMatch =
                currentMode_ == flow::kFlowModeMatch && !boutSinceMatchStart_ && scene != flow::kSceneStateIdle;
            if (scene == flow::kSceneStateBoutOpening || firstOfMatch) {
                boutSinceMatchStart_ = true;
                RoadBout bout;
                bout.frame = frames_;
                bout.outcomeAtOpen = game.outcomeCode;
                for (int i = 0; i < 2; ++i) {
                    bout.characters[i] = fight::GetFighterRecord(i)->characterId;
                    bout.computer[i] = fight::GetFighterRecord(i)->controlKind != 0;
                }
                bout.stage = flow::CurrentStage()->stageKind;
                bout.gameMode = game.gameMode;
                bout.attract = game.attractFlag;
                result_.bouts.push_back(bout);
                Step(fmt::format("road: bout {} opens: characters {} and {}, stage {} (frame {})", result_.bouts.size(),
                                 bout.characters[0], bout.characters[1], bout.stage, frames_));
                if (bout.computer[0] || bout.computer[1])
                    Step(fmt::format("road: bout {}: {}, game mode {}{}", result_.bouts.size(), ComputerSides(bout),
                                     bout.gameMode, DemoText(bout)));
            }
        }
        NoteJoinsAndRestarts(game);
        NoteFighterChanges(game);
        NoteBeaten(game);
        result_.gameMode = game.gameMode;
        if (result_.bouts.empty()) return;
        RoadBout& bout = result_.bouts.back();
        const int32_t round = game.roundResult;
        if (round != 0 && round != lastRoundResult_) {
            bout.rounds.push_back(round);
            Step(fmt::format("road: round result {} (frame {})", round, frames_));
        }
        lastRoundResult_ = round;
        const bool screenWasOn = bout.screen.task != 0 && !bout.screen.ended;
        // The course and team modes' screens are read apart (NoteScreens).
        if (!watchingModeScreen_) WatchResultScreen(bout.screen, frames_);
        // The outcome: a code booked in this bout, or, when the bout before
        // left the same code standing, the one its result screen shows.
        const int32_t outcome = game.outcomeCode;
        if (outcome != 0 && bout.outcome == 0 && (outcome != bout.outcomeAtOpen || bout.screen.task != 0)) {
            bout.outcome = outcome;
            Step(fmt::format("road: bout {} outcome {} (frame {})", result_.bouts.size(), bout.outcome, frames_));
        }
        if (screenWasOn && bout.screen.ended) {
            const ResultScreenSeen& shown = bout.screen;
            Step(
                fmt::format("road: the result screen of bout {} ends (frame {}): {}, rounds won {} and {}, "
                            "counts {} and {}, finished {}",
                            result_.bouts.size(), frames_, WinnerText(shown), shown.roundsWon[0], shown.roundsWon[1],
                            shown.counts[0], shown.counts[1], shown.finished ? 1 : 0));
        }
    }

    // What changes in a match after its bouts began: a person joining a side
    // the computer played (a challenger, a continue), the restart sequence
    // that follows, and the game mode a join turns the match into.
    void NoteJoinsAndRestarts(const flow::GameState& game) {
        for (int i = 0; i < 2; ++i) {
            GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
            const bool computer = f->controlKind != 0;
            if (computerSide_[i] && !computer && currentMode_ == flow::kFlowModeMatch && !result_.bouts.empty()) {
                result_.joins.push_back({frames_, i});
                Step(fmt::format("road: side {} joins on pad {} (frame {})", i + 1, static_cast<int>(f->padNumber),
                                 frames_));
            }
            computerSide_[i] = computer;
        }
        const bool restart = game.restartWord != 0;
        if (restart && !restarting_) {
            result_.restarts.push_back({frames_, 0});
            Step(fmt::format("road: the restart sequence starts (frame {})", frames_));
        }
        restarting_ = restart;
        if (!result_.bouts.empty() && game.gameMode != result_.gameMode)
            Step(fmt::format("road: game mode {} (frame {})", game.gameMode, frames_));
    }

    // The screens the road passes that run as tasks of their own: the
    // selection screen (its states as they change) and the result screen of
    // the bout's game mode (the decision state's task).
    void NoteScreens() {
        const GuestPtr<frontend::SelectionScreenTask> screen(zuk::FindSelectionScreen());
        const int32_t state = screen ? static_cast<int32_t>(screen->state) : -1;
        if (screen && (screen.Address() != selectionScreen_ || state != selectionState_)) {
            if (screen.Address() != selectionScreen_)
                Step(fmt::format("road: screen: the selection starts (frame {})", frames_));
            Step(fmt::format("road: selection state {} (frame {})", state, frames_));
            result_.selectionStates.push_back({frames_, state});
        }
        selectionScreen_ = screen.Address();
        selectionState_ = state;
        const GuestAddress result = guest::Load32(flow::kDecisionTaskWordAddress);
        if (watchingModeScreen_ && result_.modeScreens.back().task != result) {
            ModeScreenSeen& shown = result_.modeScreens.back();
            EndModeScreen(shown);
            watchingModeScreen_ = false;
            Step(fmt::format("road: the result screen ends (frame {}): {}", frames_, DescribeModeScreen(shown)));
        }
        if (result != 0 && result != resultScreen_) {
            const GuestPtr<framework::TaskNode> task(result);
            Step(fmt::format("road: screen: the result screen starts, routines {:08X}/{:08X} (frame {})",
                             static_cast<GuestAddress>(task->wordA), static_cast<GuestAddress>(task->wordB), frames_));
            result_.resultScreens.push_back({frames_, 0});
            ModeScreenSeen seen;
            if (ModeScreenKindOf(task->wordA, &seen.kind)) {
                seen.task = result;
                result_.modeScreens.push_back(seen);
                watchingModeScreen_ = true;
            }
        }
        if (watchingModeScreen_) WatchModeScreen(result_.modeScreens.back(), frames_);
        resultScreen_ = result;
    }

    // The opponents the game counts as beaten, each as its count grows.
    void NoteBeaten(const flow::GameState& game) {
        for (int c = 0; c < flow::kDefeatCountEntries; ++c) {
            const int16_t n = game.defeatsByCharacter[c];
            if (n > beatenCounts_[c] && currentMode_ == flow::kFlowModeMatch) {
                result_.beaten.push_back({frames_, c});
                Step(fmt::format("road: the count: character {} beaten, {} in all (frame {})", c, result_.beaten.size(),
                                 frames_));
            }
            beatenCounts_[c] = n;
        }
    }

    // A fighter that takes another character while its match runs (the
    // bout's opening has passed): a team's next member, a course's next
    // opponent brought in without a new bout.
    void NoteFighterChanges(const flow::GameState& game) {
        const bool inBout = currentMode_ == flow::kFlowModeMatch && !result_.bouts.empty() &&
                            game.sceneState != flow::kSceneStateIdle && game.sceneState != flow::kSceneStateBoutOpening;
        for (int i = 0; i < 2; ++i) {
            const int32_t character = fight::GetFighterRecord(i)->characterId;
            if (inBout && lastCharacter_[i] >= 0 && character != lastCharacter_[i]) {
                result_.fighterChanges.push_back({frames_, i, character});
                Step(fmt::format("road: side {} now character {} (frame {})", i + 1, character, frames_));
            }
            lastCharacter_[i] = character;
        }
    }

    void Written(std::string what) {
        Step("road: written by the road: " + what);
        result_.written.push_back(std::move(what));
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
    const RoadPlan& plan_;
    const std::function<void(uint32_t, uint64_t)>& onFrame_;
    const std::function<void(const std::string&)>& onStep_;
    const RoadSide* side_;
    MarkBytes marks_;
    // Kept for the life of the process with the thread parked in it.
    RoadPace* pace_ = new RoadPace;
    zuk::Runtime* runtime_ = nullptr;
    std::shared_ptr<zuk::input::ScriptedSource> pads_;
    zuk::system::object_ref<zuk::system::XThread> main_;
    SteppedSoundEngine sound_;
    RoadResult result_;
    uint32_t frames_ = 0;
    GuestAddress modeTask_ = 0;
    uint32_t modeFrame_ = 0;  // the frame the current mode started in
    int32_t lastRoundResult_ = 0;
    bool scriptsPlaced_ = false;
    bool computerSide_[2] = {false, false};
    bool restarting_ = false;
    GuestAddress selectionScreen_ = 0;
    int32_t selectionState_ = -1;
    GuestAddress resultScreen_ = 0;
    bool watchingModeScreen_ = false;
    bool announcing_ = false;
    PresentationWatch presentation_;
    int32_t lastCharacter_[2] = {-1, -1};
    int16_t beatenCounts_[flow::kDefeatCountEntries] = {};
    // Whether a bout opened since the match mode last started.
    bool boutSinceMatchStart_ = false;
    std::array<int32_t, 16> memory_{};
    RoadScript script_{run_.seed, plan_};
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
    const RoadPlan* plan = FindRoad(run.roadName.empty() ? kDefaultRoad : std::string_view(run.roadName));
    if (!plan) {
        RoadResult none;
        none.failure = "there is no road named '" + run.roadName + "' (matchrun --list-roads names them)";
        return none;
    }
    if (!plan->pairHost.empty()) return RunPairRoad(run, *plan, onFrame, onStep);
    // The road and what it shares with the main guest thread outlive this
    // call: the thread stays parked in its last swap.
    Road* road = new Road(run, *plan, onFrame, onStep);
    return road->Run();
}

RoadResult RunRoadSide(const RunOptions& run, const RoadPlan& plan, const RoadSide& side,
                       const std::function<void(uint32_t, uint64_t)>& onFrame,
                       const std::function<void(const std::string&)>& onStep) {
    // As RunRoad's, the road outlives the call; so does the side it is told of.
    Road* road = new Road(run, plan, onFrame, onStep, new RoadSide(side));
    return road->Run();
}

std::string FormatRoadSummary(const RoadResult& road) {
    std::string text = "road summary\n";
    text += "  " + Steps("modes", road.modes) + "\n";
    text += "  " + Steps("scene states", road.sceneStates) + "\n";
    text += "  " + Steps("selection states", road.selectionStates) + "\n";
    text += fmt::format("  result screens: {}\n", road.resultScreens.size());
    if (road.legStartFrame)
        text += fmt::format("  leg start: mode {} as the title started (frame {}): {}\n", road.legMode,
                            *road.legStartFrame, road.legStart.empty() ? "the road's own way" : road.legStart);
    for (const RoadPictures& p : road.pictures)
        text += fmt::format("  pictures {} to {} from frame {}{}{}\n", p.first, p.last, p.frame,
                            p.shownFrame != 0
                                ? fmt::format(", shown from frame {} ({} texture sets)", p.shownFrame, p.setsMade)
                                : std::string(", never shown"),
                            p.runEnded ? ", the run ended by itself" : "");
    for (const RoadUnlock& u : road.unlocks)
        text += fmt::format("  the unlock scene announced slot {} from frame {}\n", u.slot, u.frame);
    for (const RoadPresentation& p : road.presentations)
        text += fmt::format("  {} from frame {}{}\n", DescribePresentation(p), p.frame,
                            p.finishedFrame != 0 ? fmt::format(", played to frame {}", p.finishedFrame)
                                                 : std::string(", not finished"));
    text += fmt::format("  bouts: {}\n", road.bouts.size());
    for (size_t i = 0; i < road.bouts.size(); ++i) {
        const RoadBout& b = road.bouts[i];
        std::string rounds;
        for (int32_t r : b.rounds) rounds += ' ' + std::to_string(r);
        text += fmt::format("    bout {} from frame {}: characters {} and {}, stage {}, round results{}, outcome {}\n",
                            i + 1, b.frame, b.characters[0], b.characters[1], b.stage,
                            rounds.empty() ? " none" : rounds, b.outcome == 0 ? "none yet" : std::to_string(b.outcome));
        if (b.computer[0] || b.computer[1])
            text += fmt::format("      {}, game mode {}{}\n", ComputerSides(b), b.gameMode, DemoText(b));
        const ResultScreenSeen& shown = b.screen;
        if (shown.task != 0)
            text += fmt::format(
                "      its result screen {:08X}/{:08X} from frame {}: {}, rounds won {} and {}, counts {} "
                "and {}, {}\n",
                shown.startRoutine, shown.updateRoutine, shown.firstFrame, WinnerText(shown), shown.roundsWon[0],
                shown.roundsWon[1], shown.counts[0], shown.counts[1],
                shown.ended ? (shown.finished ? "ended finished" : "ended unfinished") : "still shown");
    }
    for (const ModeScreenSeen& shown : road.modeScreens) text += "  result screen: " + DescribeModeScreen(shown) + "\n";
    if (!road.beaten.empty()) {
        text += "  beaten:";
        for (const RoadStep& b : road.beaten) text += fmt::format(" {} (frame {})", b.value, b.frame);
        text += "\n";
    }
    for (const RoadResult::RoadChange& c : road.fighterChanges)
        text += fmt::format("  side {} took character {} on frame {}\n", c.side + 1, c.character, c.frame);
    for (const auto& [frame, line] : road.notes) text += fmt::format("  seen: {} (frame {})\n", line, frame);
    for (const std::string& w : road.written) text += "  written by the road: " + w + "\n";
    text += fmt::format("  game mode: {}\n", road.gameMode);
    text += fmt::format("  frames: {}\n", road.hashes.size());
    if (!road.failure.empty()) text += "  stopped: " + road.failure + "\n";
    return text;
}

}  // namespace matchrun

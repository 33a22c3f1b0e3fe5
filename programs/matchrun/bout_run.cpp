// A headless bout through the scene task.
#include "programs/matchrun/bout_run.h"

#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/match_support.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/replay.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_task.h"
#include "game/flow/scenes/staged_scenes.h"
#include "game/input/pad_state.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "guest/kit.h"
#include <cstdio>
#include <cstring>
#include "game/flow/scenes/bout_scenes.h"
#include "game/flow/scenes/countdown.h"
#include "game/flow/scenes/replay_state.h"
#include "game/flow/scenes/round_end.h"
#include "game/flow/scenes/round_result.h"
#include "game/flow/scenes/round_start.h"
#include "game/flow/scenes/series_scenes.h"
#include "game/framework/task.h"
#include "game/platform/image_constants.h"
#include "game/platform/memory.h"
#include "programs/matchrun/fight_flow.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/state_hash.h"
#include "runtime/function_table.h"

namespace matchrun {

using namespace game;
using guest::GuestAddress;

namespace {

constexpr int32_t kRoundSeconds = 3;
constexpr uint32_t kRingBytes = 0x500000;
constexpr int32_t kSeriesFrame = 40;

}  // namespace

BoutResult RunBout(const RunOptions& run, const std::function<void(uint32_t, uint64_t)>& onFrame,
                   const std::function<void(uint32_t, bool)>& aroundStep) {
    BoutResult out;
    // Characters 3 and 15 wait for a display task the headless world does not have.
    WorldOptions options = run.world;
    options.characters[0] = 4;
    options.characters[1] = 6;
    MatchWorld world(options);
    if (!world.ok()) return out;
    // The round loop's handler table and the shared motions its preparation
    // starts are the fixture image's.
    if (run.series)
        out.standIns.push_back(
            "the first round's opponent is beaten with end code 7 on frame 40 of its fight, fighter 0 "
            "taking the player's part (a bout of two players names none)");
    out.standIns.push_back(
        "each round runs on a clock of 3 s, fighter 1 starts the first with 50 life and regenerates -4 "
        "a frame from the second (no hit lands in the headless fight yet)");

    // Image constants the round loop reads: the most life a fighter has (also
    // the pose's health mark) and the referee's health threshold.
    guest::StoreFloat(::game::image::kAt82007034, 160.0f);
    guest::StoreFloat(::game::image::kRoundResultHealthThreshold, 150.0f);

    flow::GameState& g = *flow::GetGameState();
    g.gameMode = 3;
    // The replay ring between arenas 10 and 14, as the match start lays it out.
    const GuestAddress ring = platform::OperatorNew(kRingBytes);
    if (ring != 0) {
        std::memset(guest::HostPtr(ring), 0, kRingBytes);
        flow::GetNamedArena(10)->base = ring;
        flow::GetNamedArena(14)->base = ring + kRingBytes;
        flow::LayoutReplayBuffers();
        guest::StoreFloat(::game::image::kAt82003F68, 1.0f);   // the normal speed: a slot a frame
        guest::StoreFloat(::game::image::kAt82003FB4, 0.25f);  // the easing toward the target speed
        // The end margin is the image's 2.0 (which the fixture's effects read
        // too): given where the image does not hold it.
        if (guest::LoadFloat(::game::image::kTwo) == 0.0f) guest::StoreFloat(::game::image::kTwo, 2.0f);
    }
    g.attractFlag = 0;
    guest::Store32(progress::kProgressReadyAddress, 1);
    for (int i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        f->progressCount = 2;  // two rounds to win
        f->health = 100.0f - 10.0f * static_cast<float>(i);
    }
    // The match runs in memory mode 7's task: the scene task's match steps
    // (the replay recorder among them) run too.
    flow::GetModeControl()->currentMode = 7;
    StartFightHud();
    flow::SetMatchPhase(2);
    g.timerSetting = 3;

    PadScript script(run.seed);
    MarkBytes marks = run.marks;
    if (marks.empty() && run.world.fillByte >= 0) marks.push_back(static_cast<uint8_t>(run.world.fillByte));
    auto records = GuestPtr<game::input::PadInputRecord>(game::input::kPadTimeStateAddress);
    out.hashes.reserve(run.frames);
    int32_t lastState = -1;
    int32_t lastRound = 0;
    bool beaten = false;
    for (uint32_t frame = 0; frame < run.frames; ++frame) {
        uint32_t w[2];
        script.Next(w);
        records[0].held = w[0];
        records[1].held = w[1];
        // Every round runs on a short clock and needs two won rounds, and
        // fighter 1's life is set so that the rounds end (the first by
        // time-up, the second by a life that runs out): the fixture fighters'
        // strikes land no hit in the headless fight yet, so neither the clock
        // of the game's own round time nor a life lost to hits would end
        // them. These stay forced, and are listed with the stand-ins, until
        // hits land.
        GuestPtr<fight::FighterRecord> f0 = fight::GetFighterRecord(0), f1 = fight::GetFighterRecord(1);
        if (g.sceneState == 1 && g.stateFrames <= 0) {
            g.timerSeconds = kRoundSeconds;
            g.timerWordAC = 0;
            f0->progressCount = 2;
            f1->progressCount = 2;
        }
        if (g.sceneState == 2) {
            // The first round ends by time-up with fighter 1 the weaker; in
            // every later one fighter 1's life runs out after half a second.
            if (g.stateFrames == 0) {
                f0->health = 100.0f;
                f1->health = out.rounds.empty() ? 50.0f : 100.0f;
            }
            // From the second round fighter 1 regenerates negatively: its life
            // runs out in the life step.
            f1->params->lifeRegeneration = out.rounds.empty() ? 0.0f : -4.0f;
            f1->damageUnit = 1.0f;
            f0->params->lifeRegeneration = 0.0f;
            // The series: the player's opponent beaten once, mid-round.
            if (run.series && !beaten && out.rounds.empty() && g.stateFrames == kSeriesFrame) {
                beaten = true;
                // A bout of two players names no player fighter: the series
                // is a single player's, so fighter 0 plays it.
                if (g.controllingPlayer == 0) {
                    g.controllingPlayer = f0.Address();
                    g.opponentFighter = f1.Address();
                }
                GuestPtr<fight::FighterRecord>(g.controllingPlayer)->opponent->knockOutState = flow::kEndCodeSpecial;
            }
        }
        if (aroundStep) aroundStep(frame + 1, false);
        {
            // The scene task runs outside the task runner here: what it
            // spawns (the match's tasks at a round's start) sits at the top
            // of the task tree, as the fight's tasks do, and not under the
            // task the last frame ran last, which may have ended since.
            framework::SchedulerContextSave scheduler;
            framework::Scheduler()->current = GuestPtr<framework::TaskNode>();
            flow::UpdateSceneTask();
        }
        world.StepFrame();
        if (aroundStep) aroundStep(frame + 1, true);
        if (run.afterFrame) run.afterFrame(frame + 1);
        const uint64_t hash = StateHash(marks);
        out.hashes.push_back(hash);
        if (onFrame) onFrame(frame + 1, hash);
        if (run.snapshotAt && frame + 1 == *run.snapshotAt) {
            out.snapshot = TakeSnapshot(marks);
            out.snapshot->frame = frame + 1;
        }
        if (g.sceneState != lastState) {
            lastState = g.sceneState;
            out.trail.push_back(lastState);
        }
        if (g.roundResult != 0 && g.roundResult != lastRound) out.rounds.push_back(g.roundResult);
        lastRound = g.roundResult;
        if (g.outcomeCode != 0) out.outcome = g.outcomeCode;
        // The bout has its outcome once the decision state after its last round shows it.
        if (out.outcome != 0 && g.sceneState == 5) break;
    }
    out.ran = true;
    return out;
}

int RunBoutCommand(const RunOptions& run, bool printHashes, const std::string& snapshotPath) {
    const BoutResult r = RunBout(run);
    if (!r.ran) {
        std::printf("the bout did not start\n");
        return 2;
    }
    if (run.snapshotAt && (!r.snapshot || !WriteSnapshot(*r.snapshot, snapshotPath))) {
        std::fprintf(stderr, "matchrun: no snapshot of frame %u in '%s'\n", *run.snapshotAt, snapshotPath.c_str());
        return 1;
    }
    for (size_t f = 0; printHashes && f < r.hashes.size(); ++f)
        std::printf("frame %zu %016llx\n", f + 1, static_cast<unsigned long long>(r.hashes[f]));
    std::printf("trail");
    for (int32_t s : r.trail) std::printf(" %d", s);
    std::printf("\nrounds");
    for (int32_t s : r.rounds) std::printf(" %d", s);
    std::printf("\noutcome %d\n", r.outcome);
    for (const std::string& s : r.standIns) std::printf("stand-in: %s\n", s.c_str());
    if (r.outcome != 0 && r.rounds.size() >= 2) return 0;
    const int32_t state = r.trail.empty() ? -1 : r.trail.back();
    if (r.outcome != 0) {
        std::fprintf(stderr, "matchrun: the bout found outcome %d after %zu round(s), not the two it plays\n",
                     r.outcome, r.rounds.size());
    } else if (r.hashes.size() < run.frames) {
        std::fprintf(stderr, "matchrun: the bout ended after %zu frames without an outcome (scene state %d)\n",
                     r.hashes.size(), state);
    } else if (run.frames < kBoutFrameBound) {
        std::fprintf(stderr,
                     "matchrun: the bout has no outcome yet after its %u frames (scene state %d, %zu round(s) "
                     "decided): it needs about %u; pass a larger --frames, or leave --frames out to run it to its "
                     "outcome\n",
                     run.frames, state, r.rounds.size(), kBoutFramesNeeded);
    } else {
        std::fprintf(stderr,
                     "matchrun: the bout found no outcome in %u frames (scene state %d, %zu round(s) decided), "
                     "where it needs about %u: its round loop is stuck\n",
                     run.frames, state, r.rounds.size(), kBoutFramesNeeded);
    }
    return 1;
}

}  // namespace matchrun

// A headless bout through the scene task.
#include "programs/matchrun/bout_run.h"

#include "game/fight/tasks/fighter_setters.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/replay.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_task.h"
#include "game/flow/scenes/staged_scenes.h"
#include "game/input/controller.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_pad.h"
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
#include "game/frontend/results/result_screens.h"
#include "game/platform/memory.h"
#include "programs/matchrun/fight_flow.h"
#include "programs/matchrun/fight_script.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/state_hash.h"

namespace matchrun {

using namespace game;
using guest::GuestAddress;

namespace {

constexpr uint32_t kRingBytes = 0x500000;
constexpr int32_t kSeriesFrame = 40;

}  // namespace

std::string WinnerText(const ResultScreenSeen& seen) {
    if (seen.winnerSide == 0 || seen.winnerSide == 1) return "winner side " + std::to_string(seen.winnerSide + 1);
    return "no winner (the shared count blinks)";
}

void WatchResultScreen(ResultScreenSeen& seen, uint32_t frame) {
    const GuestAddress node = guest::Load32(flow::kDecisionTaskWordAddress);
    if (node == 0) {
        if (seen.task != 0 && !seen.ended) {
            seen.ended = true;
            seen.finished = guest::Load8(frontend::kVersusFinishedAddress) != 0;
        }
        return;
    }
    if (seen.task == 0) {
        const GuestPtr<framework::TaskNode> task(node);
        seen.task = node;
        seen.startRoutine = task->wordA;
        seen.updateRoutine = task->wordB;
        seen.firstFrame = frame;
    }
    if (node != seen.task) return;
    seen.framesShown = GuestPtr<framework::TaskNode>(node)->word44;
    seen.winnerSide = static_cast<int8_t>(flow::GetGameState()->byte1A);
    for (int i = 0; i < 2; ++i) {
        const GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        seen.roundsWon[i] = f->progressIndex;
        seen.counts[i] = guest::Load16(f.Address() + frontend::kFighterVersusCountOffset);
    }
    seen.sharedCount = guest::Load32(frontend::kVersusSharedCountAddress);
}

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
            "taking the player's part (the series is a single player's)");
    flow::GameState& g = *flow::GetGameState();
    g.gameMode = flow::kGameModeVersus;
    // The replay ring between arenas 10 and 14, as the match start lays it out.
    const GuestAddress ring = platform::OperatorNew(kRingBytes);
    if (ring != 0) {
        std::memset(guest::HostPtr(ring), 0, kRingBytes);
        flow::GetNamedArena(10)->base = ring;
        flow::GetNamedArena(14)->base = ring + kRingBytes;
        flow::LayoutReplayBuffers();
    }
    g.attractFlag = 0;
    // Two players hold the fighters, seated as a versus bout's selection
    // seats them (the headless world's session reset left them unseated).
    fight::SetFighterControlKind(fight::kFighterRecord0Address, 0);
    fight::SetFighterControlKind(fight::kFighterRecord1Address, 0);
    guest::Store32(progress::kProgressReadyAddress, 1);
    // The match runs in memory mode 7's task: the scene task's match steps
    // (the replay recorder among them) run too.
    flow::GetModeControl()->currentMode = 7;
    StartFightHud();
    flow::SetMatchPhase(2);

    BoutScript script(run.seed);
    MarkBytes marks = run.marks;
    if (marks.empty() && run.world.fillByte >= 0) marks.push_back(static_cast<uint8_t>(run.world.fillByte));
    auto records = GuestPtr<game::input::PadInputRecord>(game::input::kPadTimeStateAddress);
    out.hashes.reserve(run.frames);
    int32_t lastState = -1;
    int32_t lastRound = 0;
    bool beaten = false;
    uint32_t previous[2] = {0, 0};
    for (uint32_t frame = 0; frame < run.frames; ++frame) {
        GuestPtr<fight::FighterRecord> f0 = fight::GetFighterRecord(0), f1 = fight::GetFighterRecord(1);
        BoutScript::View view;
        view.sceneState = g.sceneState;
        view.stateFrames = g.stateFrames;
        view.roundsDecided = static_cast<uint32_t>(out.rounds.size());
        view.distance = f0->fighterDistance;
        view.life[0] = f0->health;
        view.life[1] = f1->health;
        view.mostLife = guest::LoadFloat(flow::kDefaultStartHealthAddress);
        uint32_t w[2];
        script.Next(view, w);
        if (out.nextModeFrame != 0 && out.secondBoutFrame == 0) {
            // The selection mode has started: the next match comes in with
            // the same two fighters.
            EnterNextMatch();
            out.secondBoutFrame = frame + 1;
        }
        if (out.boutFrames != 0 && out.secondBoutFrame == 0) {
            // Past the outcome: side 1's player looks at the result screen a
            // moment, then presses on.
            w[0] = FightScript::SkipPress(g.sceneState, g.stateFrames, g.outcomeCode);
            w[1] = 0;
        }
        // The pad records as the pad layer leaves them after its poll: the
        // words held, and the bits newly pressed since the last frame (the
        // scenes' skip check reads those).
        for (int i = 0; i < 2; ++i) {
            records[i].pressed = w[i] & ~previous[i];
            records[i].held = w[i];
            previous[i] = w[i];
        }
        // The series: the player's opponent beaten once, mid-round.
        if (run.series && !beaten && out.rounds.empty() && g.sceneState == flow::kSceneStateFight &&
            g.stateFrames == kSeriesFrame) {
            beaten = true;
            // The series is a single player's: fighter 0 plays it (the
            // seating named it the controlling player).
            if (g.controllingPlayer == 0) {
                g.controllingPlayer = f0.Address();
                g.opponentFighter = f1.Address();
            }
            GuestPtr<fight::FighterRecord>(g.controllingPlayer)->opponent->knockOutState = flow::kEndCodeSpecial;
        }
        if (g.matchPhase == 1) GiveLinkPads();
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
        if (out.secondBoutFrame != 0) {
            if (out.secondTrail.empty() || g.sceneState != out.secondTrail.back())
                out.secondTrail.push_back(g.sceneState);
            if (g.sceneState == flow::kSceneStateFight) break;
            continue;
        }
        if (out.boutFrames != 0) {
            // After the outcome: the result screen, the states, and the mode
            // the game asks for once the result is left.
            if (g.sceneState != lastState) {
                lastState = g.sceneState;
                out.afterTrail.push_back(lastState);
            }
            WatchResultScreen(out.resultScreen, frame + 1);
            const flow::ModeControl& control = *flow::GetModeControl();
            if (control.currentMode != flow::kFlowModeMatch) {
                out.nextMode = control.currentMode;
                out.modeLeft = control.previousMode;
                out.nextModeFrame = frame + 1;
                if (!run.secondBout || out.nextMode != flow::kFlowModeSelection) break;
            }
            continue;
        }
        if (g.sceneState != lastState) {
            lastState = g.sceneState;
            out.trail.push_back(lastState);
        }
        if (g.roundResult != 0 && g.roundResult != lastRound) out.rounds.push_back(g.roundResult);
        lastRound = g.roundResult;
        if (g.outcomeCode != 0) out.outcome = g.outcomeCode;
        // The bout has its outcome once the decision state after its last round shows it.
        if (out.outcome != 0 && g.sceneState == flow::kSceneStateRoundDecision) {
            out.boutFrames = frame + 1;
            out.afterTrail.push_back(lastState);
        }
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
    const ResultScreenSeen& screen = r.resultScreen;
    if (screen.task != 0)
        std::printf(
            "result screen %08X/%08X from frame %u, %u frames shown: %s, rounds won %d %d, counts %u %u, "
            "shared %u, finished %d\n",
            screen.startRoutine, screen.updateRoutine, screen.firstFrame, screen.framesShown,
            WinnerText(screen).c_str(), screen.roundsWon[0], screen.roundsWon[1], screen.counts[0], screen.counts[1],
            screen.sharedCount, screen.finished ? 1 : 0);
    else if (r.boutFrames != 0) std::printf("result screen none\n");
    if (!r.afterTrail.empty()) {
        std::printf("after the outcome");
        for (int32_t s : r.afterTrail) std::printf(" %d", s);
        std::printf("\n");
    }
    if (r.nextModeFrame != 0)
        std::printf("next mode %d (from %d) on frame %u\n", r.nextMode, r.modeLeft, r.nextModeFrame);
    if (r.secondBoutFrame != 0) {
        std::printf("second bout from frame %u (leg start: the selection's choice, the same two fighters), states",
                    r.secondBoutFrame);
        for (int32_t s : r.secondTrail) std::printf(" %d", s);
        std::printf("\n");
    }
    for (const std::string& s : r.standIns) std::printf("stand-in: %s\n", s.c_str());
    const bool secondStarted =
        !run.secondBout || (!r.secondTrail.empty() && r.secondTrail.back() == flow::kSceneStateFight);
    const bool ledOn = screen.task != 0 && screen.ended && r.nextModeFrame != 0 && secondStarted;
    if (r.outcome != 0 && r.rounds.size() >= 2 && ledOn) return 0;
    const int32_t state = r.trail.empty() ? -1 : r.trail.back();
    if (r.outcome != 0 && r.rounds.size() >= 2) {
        if (screen.task == 0)
            std::fprintf(stderr, "matchrun: the decision state after outcome %d started no result screen\n", r.outcome);
        else if (r.nextModeFrame == 0 && r.hashes.size() < run.frames)
            std::fprintf(stderr, "matchrun: the run ended after the result screen without a next mode\n");
        else if (r.nextModeFrame == 0)
            std::fprintf(stderr,
                         "matchrun: the bout has its outcome, but no next mode has started after its %u frames: pass "
                         "a larger --frames, or leave --frames out\n",
                         run.frames);
        else if (!screen.ended)
            std::fprintf(stderr, "matchrun: the next mode started while the result screen was still held\n");
        else if (r.hashes.size() < run.frames)
            std::fprintf(stderr, "matchrun: the second bout ended before its fight (scene state %d)\n",
                         r.secondTrail.empty() ? -1 : r.secondTrail.back());
        else
            std::fprintf(stderr,
                         "matchrun: the second bout has not reached its fight after %u frames (scene state %d): pass "
                         "a larger --frames, or leave --frames out\n",
                         run.frames, r.secondTrail.empty() ? -1 : r.secondTrail.back());
    } else if (r.outcome != 0) {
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

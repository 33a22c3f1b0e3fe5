// A headless bout: the headless fight's world with the scene task running
// the round loop from the match phase's preparation to the bout's outcome,
// then on through the decision state's result screen to the mode the game
// asks for after it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "programs/matchrun/match_run.h"

namespace matchrun {

// What the result screen of the bout's game mode showed: its task and, from
// its last frame, the records it draws from.
struct ResultScreenSeen {
    guest::GuestAddress task = 0;  // its node (0: the decision state spawned none)
    guest::GuestAddress startRoutine = 0;
    guest::GuestAddress updateRoutine = 0;
    uint32_t firstFrame = 0;   // the run's frame it was spawned on
    uint32_t framesShown = 0;  // its own frame counter at its last frame
    int32_t winnerSide = -1;   // the side whose count blinks (-1: none, the shared count blinks)
    int32_t roundsWon[2] = {0, 0};
    uint32_t counts[2] = {0, 0};  // each fighter's count
    uint32_t sharedCount = 0;
    bool finished = false;  // its finished flag when the scene flow ended it
    bool ended = false;     // the scene flow ended it
};

// The winner as the reports say it, with the sides numbered 1 and 2 as
// everywhere else: "winner side 1", or "no winner (the shared count blinks)".
std::string WinnerText(const ResultScreenSeen& seen);

// Reads what the result screen's task shows while the decision state holds
// it (the task the decision state's word names), and notes its end when the
// state lets it go; `frame` is the run's frame, kept as the screen's first.
void WatchResultScreen(ResultScreenSeen& seen, uint32_t frame);

struct BoutResult {
    bool ran = false;
    // The state hash after each frame.
    std::vector<uint64_t> hashes;
    // The scene states in the order they were entered.
    std::vector<int32_t> trail;
    // The round results booked, in order.
    std::vector<int32_t> rounds;
    // The bout's outcome code (0: none yet when the run ended).
    int32_t outcome = 0;
    // The frame the decision state after the last round showed the outcome
    // on (0: not reached): the bout's last frame. `hashes` go on past it.
    uint32_t boutFrames = 0;
    // After the outcome: the result screen, the scene states entered (the
    // decision's own first), and the mode the game asked for after the
    // result (-1: none yet), the mode it left and the frame it started on.
    ResultScreenSeen resultScreen;
    std::vector<int32_t> afterTrail;
    int32_t nextMode = -1;
    int32_t modeLeft = -1;
    uint32_t nextModeFrame = 0;
    // With run.secondBout: the selection's leg is not joined here, so once the
    // selection mode has started the runner brings the next match in as the
    // selection would with the same two fighters chosen (fight_flow.h,
    // EnterNextMatch), on `secondBoutFrame`; the scene states the second
    // bout entered up to its first fight.
    uint32_t secondBoutFrame = 0;
    std::vector<int32_t> secondTrail;
    // The neighbours that answer through the run's stand-ins.
    std::vector<std::string> standIns;
    // With run.snapshotAt: the state after that frame.
    std::optional<Snapshot> snapshot;
};

// The frames a bout runs when no count is given: it ends at its outcome long
// before (a bout of the fixture world takes about 2,200 frames, its result
// screen and the way to the next mode about 120 more), so a run that
// reaches this bound is a bout that got stuck.
inline constexpr uint32_t kBoutFrameBound = 10'000;
// About how many frames the fixture world's bout takes to its outcome.
inline constexpr uint32_t kBoutFramesNeeded = 2'200;

// Runs up to `run.frames` frames of a bout (the fill byte of run.world), on
// past its outcome until the mode the game asks for after the result screen
// has started (side 1's player presses on from the screen after a moment);
// `onFrame(frame, hash)` is told each frame's hash as it comes, and
// `aroundStep(frame, after)` is called just before and just after each
// frame's game work (the scene task, the frame step and the life step: what
// the run keeps for itself falls outside).
// With run.secondBout the run goes on from the selection mode into the second
// bout's start and ends once its first round's fight has begun.
BoutResult RunBout(const RunOptions& run, const std::function<void(uint32_t, uint64_t)>& onFrame = {},
                   const std::function<void(uint32_t, bool)>& aroundStep = {});
// Prints a hash per frame, the state trail, the rounds, the outcome, the
// result screen, the states after the outcome, the next mode and the
// stand-ins; 0 when the bout reached an outcome after at least two rounds
// and its result screen led to the next mode, else 1 with a line on
// standard error that says why and what to pass.
// Without `printHashes` only the trail, rounds, outcome and stand-ins; with
// run.snapshotAt the state after that frame goes to `snapshotPath`.
int RunBoutCommand(const RunOptions& run, bool printHashes = true, const std::string& snapshotPath = {});

}  // namespace matchrun

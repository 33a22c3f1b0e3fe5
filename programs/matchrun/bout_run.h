// A headless bout: the headless fight's world with the scene task running
// the round loop from the match phase's preparation to the bout's outcome.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "programs/matchrun/match_run.h"

namespace matchrun {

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
    // The neighbours that answer through the run's stand-ins.
    std::vector<std::string> standIns;
    // With run.snapshotAt: the state after that frame.
    std::optional<Snapshot> snapshot;
};

// The frames a bout runs when no count is given: it ends at its outcome long
// before (a bout of the fixture world takes about 2,200 frames), so a run that
// reaches this bound is a bout that got stuck.
inline constexpr uint32_t kBoutFrameBound = 10'000;
// About how many frames the fixture world's bout takes to its outcome.
inline constexpr uint32_t kBoutFramesNeeded = 2'200;

// Runs up to `run.frames` frames of a bout (the fill byte of run.world);
// `onFrame(frame, hash)` is told each frame's hash as it comes, and
// `aroundStep(frame, after)` is called just before and just after each
// frame's game work (the scene task, the frame step and the life step: what
// the run keeps for itself falls outside).
BoutResult RunBout(const RunOptions& run, const std::function<void(uint32_t, uint64_t)>& onFrame = {},
                   const std::function<void(uint32_t, bool)>& aroundStep = {});
// Prints a hash per frame, the state trail, the rounds, the outcome and the
// stand-ins; 0 when the bout reached an outcome after at least two rounds,
// else 1 with a line on standard error that says why and what to pass.
// Without `printHashes` only the trail, rounds, outcome and stand-ins; with
// run.snapshotAt the state after that frame goes to `snapshotPath`.
int RunBoutCommand(const RunOptions& run, bool printHashes = true, const std::string& snapshotPath = {});

}  // namespace matchrun

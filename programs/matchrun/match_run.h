// Runs of the headless fight: a hash stream of N frames, the comparison of two
// runs in one process, and the snapshot of the state at a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "programs/matchrun/match_world.h"
#include "programs/matchrun/state_hash.h"

namespace matchrun {

struct RunOptions {
    WorldOptions world;
    // The bytes a filled heap block hashes as one mark; empty: the fill byte
    // alone (none without a fill).
    MarkBytes marks;
    uint32_t seed = 1;
    uint32_t frames = 600;
    // When set, the state after this frame (1 = after the first frame) is
    // kept in `snapshot`, with the region hashes of the frames around it (up
    // to kTrailBefore frames before it, itself, and up to kTrailAfter frames
    // after it when the run goes on).
    std::optional<uint32_t> snapshotAt;
    // The run is the bout through the round loop (bout_run.h), not the
    // headless fight.
    bool bout = false;
    // With `bout`: on frame 40 of the first round's fight the player's
    // opponent is beaten with end code 7, and the round goes on through the
    // beaten-opponent series (states 16, 18, 17) before its time-up.
    bool series = false;
    // With `bout`: past the result screen and the selection mode the game
    // asks for after it, the next match comes in with the same two fighters
    // and the run ends on its first round's first fight frame.
    bool secondBout = false;
    // The run is the road from the game image's entry point (road_run.h),
    // the one `roadName` names (road_plan.h; empty: the versus road); with
    // `roadFrom`, the start-up then asks the game's mode switch for that mode.
    bool road = false;
    std::string roadName;
    std::optional<int32_t> roadFrom;
    // With `road`: the road ends where its plan ends it (the versus road on
    // the first fight frame of its second bout), or after `frames`,
    // whichever comes first.
    bool roadToEnd = false;
    // Told the frame's number after each frame's game work, in the process
    // that runs it (a reader of the state, such as the fight summary).
    std::function<void(uint32_t)> afterFrame;
    // With `road`: called on the main guest thread just before (false) and
    // just after (true) each frame's game work with the frame's number (the
    // first frame's beginning is not told: the thread starts in it).
    std::function<void(uint32_t, bool)> aroundStep;
};

inline constexpr uint32_t kTrailBefore = 30;
inline constexpr uint32_t kTrailAfter = 90;

struct RunResult {
    bool started = false;
    // The run ended where it was to end: all its frames, its bout's outcome,
    // or (a road to its second bout) that bout's first fight frame.
    bool reachedEnd = false;
    std::vector<uint64_t> hashes;  // one per frame run
    std::optional<Snapshot> snapshot;
};

// One run; `onFrame(frame, hash)` is told each frame's hash as it comes.
RunResult RunMatch(const RunOptions& options, const std::function<void(uint32_t, uint64_t)>& onFrame = {});

// The same run in a child process of its own (a fresh process: nothing a run
// leaves in host memory reaches the next); `started` is false when the child
// could not be made or its run did not start.
RunResult RunMatchInChild(const RunOptions& options);

// Where two hash streams first part (0-based frame index), or nothing.
std::optional<uint32_t> FirstMismatch(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b);

// Two runs (each in a child process) that differ only in their fill bytes,
// compared frame by frame. On a mismatch both are run again to the first
// differing frame and the report names the first differing region. Answers
// the number of desyncs (frames whose hashes differ) and fills `report`.
struct Comparison {
    uint32_t frames = 0;
    uint32_t desyncs = 0;
    // Both runs ended where they were to end (RunResult::reachedEnd).
    bool reachedEnd = false;
    std::optional<uint32_t> firstFrame;  // 1-based
    std::string report;
};
// While the runs go on, `onProgress` is told (about four times a second)
// how many frames both have done and how many of those differ, and once
// more when both have ended. With `onLog` the runs' standard error comes
// through the parent, a line at a time, to `onLog` (so that whoever keeps a
// progress line can print the runs' log lines above it); without it the
// runs write to the parent's standard error themselves.
struct CompareProgress {
    uint32_t done = 0;
    uint32_t total = 0;
    uint32_t desyncs = 0;
    double seconds = 0;  // since the runs started
    // `total` is only a bound: the runs end by themselves before it (a road
    // to its second bout's fight).
    bool bounded = false;
    bool ended = false;  // both runs have ended: the last report
};
Comparison CompareFillPatterns(const RunOptions& options, int fillA, int fillB,
                               const std::function<void(const CompareProgress&)>& onProgress = {},
                               const std::function<void(const std::string&)>& onLog = {});

}  // namespace matchrun

// The road: the whole game run headless from the game image's entry point.
// The runtime is set up and the image loaded as the window program does it,
// the main guest thread starts at the entry point (the console start-up, the
// static initialisers, the game's main routine and its start-up) and the
// game's own main loop runs its frame step; each swap hands the frame to the
// road, which serves the sound engine and the threads held during the frame,
// moves the clock on, hashes the state and notes each mode and scene state
// as it starts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "programs/matchrun/bout_run.h"
#include "programs/matchrun/match_run.h"
#include "programs/matchrun/mode_screens.h"
#include "programs/matchrun/presentation_seen.h"

namespace matchrun {

struct RoadPlan;

// When no count is given a road runs to where its plan ends it (the versus
// road to its second bout's first fight frame), and at most these frames.
inline constexpr uint32_t kRoadDefaultFrames = 10'000;
// The frames the start-up may take to reach the title (after the boot, the
// saved progress's load and the opening movie) before a `--road-from` run
// gives up on it.
inline constexpr uint32_t kRoadStartUpFrameLimit = 600;

struct RoadStep {
    uint32_t frame = 0;  // the first frame it ran in (1-based)
    int32_t value = 0;   // the mode id or the scene state
};

// A bout on the road: from its opening (scene state 6) on, the round results
// booked and the outcome code.
struct RoadBout {
    uint32_t frame = 0;  // the frame it opened in
    // The characters the fighters bring in and the stage, at the opening.
    int32_t characters[2] = {-1, -1};
    int32_t stage = -1;
    // The sides the computer plays (the fighter's control kind not 0) and
    // the game mode, at the opening.
    bool computer[2] = {false, false};
    int32_t gameMode = 0;
    // The attract flag at the opening: 0 in play, else a demo's (the title's
    // demo 1, the showcase's 4).
    int32_t attract = 0;
    std::vector<int32_t> rounds;
    int32_t outcome = 0;  // 0: none yet
    // The outcome code the game still held from the bout before when this
    // one opened (the code stays until the next outcome is booked).
    int32_t outcomeAtOpen = 0;
    // What the game mode's result screen showed for this bout.
    ResultScreenSeen screen;
};

// The pictures mode on the road (the attract loop's, the endings'): the
// pair of pictures it was asked to show, from the first to the last.
struct RoadPictures {
    uint32_t frame = 0;  // the frame the mode started in
    int32_t first = 0, last = 0;
    // The frame the run made its two texture sets and showed its first
    // picture (0: never), how many of the two sets it made, and whether
    // the run went past its last picture (the mode ended by itself).
    uint32_t shownFrame = 0;
    int setsMade = 0;
    bool runEnded = false;
};

// An unlock the unlock scene announced on the road: the slot and the frame
// its announcement started in.
struct RoadUnlock {
    uint32_t frame = 0;
    int32_t slot = -1;
};

struct RoadResult {
    bool ran = false;
    // Why the road did not start or stopped early (empty when it ran to its end).
    std::string failure;
    // The state hash after each frame.
    std::vector<uint64_t> hashes;
    // The modes started and the scene states entered, in order.
    std::vector<RoadStep> modes;
    std::vector<RoadStep> sceneStates;
    std::vector<RoadBout> bouts;
    // The selection screen's states as they changed (-1: no screen), and the
    // result screens as they started (the frame).
    std::vector<RoadStep> selectionStates;
    std::vector<RoadStep> resultScreens;
    // The result screens of the course and team modes, with what each showed.
    std::vector<ModeScreenSeen> modeScreens;
    // A fighter taking another character during a match (a team's next
    // member, the next opponent of a course): the frame, the side (0 or 1)
    // and the character (RoadChange).
    struct RoadChange {
        uint32_t frame = 0;
        int32_t side = 0;
        int32_t character = -1;
    };
    std::vector<RoadChange> fighterChanges;
    // The opponents a course counts as beaten (survival's defeats of each
    // character), in order: the frame and the character.
    std::vector<RoadStep> beaten;
    // A person taking over a side the computer played in a match (the
    // value: the side, 0 or 1), and the restart sequences begun.
    std::vector<RoadStep> joins;
    std::vector<RoadStep> restarts;
    std::vector<RoadPictures> pictures;
    std::vector<RoadUnlock> unlocks;
    // The character presentations that showed, with what each showed.
    std::vector<RoadPresentation> presentations;
    // What the plan's own watch noted, in order (the frame, the line).
    std::vector<std::pair<uint32_t, std::string>> notes;
    // The game mode at the end (GameState::gameMode).
    int32_t gameMode = 0;
    // With a start mode: the frame whose end asked for it, and the mode.
    std::optional<uint32_t> legStartFrame;
    int32_t legMode = 0;
    // How it was asked for, and what the road wrote itself for it.
    std::string legStart;
    // The values the road wrote where no routine it reaches writes them.
    std::vector<std::string> written;
    // With `roadToEnd`: the road ended where its plan ends it (the versus
    // road on its second bout's first fight frame).
    bool reachedEnd = false;
    // A road of two programs (road_pair.h), in the host's result: the
    // joiner's hash after each frame (`hashes` holds the host's), each side's
    // hash of the match's shared state after each frame (0 outside the
    // match mode), and the match's states on which those two differ (each
    // side's states in order, one held over frames once, compared one by
    // one: a side's frame that waited for the other's input holds its state).
    std::vector<uint64_t> peerHashes;
    std::vector<uint64_t> sharedHashes[2];
    uint32_t sharedDesyncs = 0;
};

// How one side of a road played by two programs stands after a frame.
enum class RoadEnding : uint8_t {
    kGoesOn,      // it runs the next frame
    kReachedEnd,  // its plan's stop ended it there
    kRanFrames,   // it ran all its frames
    kFailed,      // it stopped early (its failure says why)
};

// What a side of a road played by two programs asks of its road: its
// console's set-up (its network, the shared service folder), made before the
// plan's console settings, the pair road's own settings, made after them, and
// the lock step with the other side, told after each frame's hash how this
// side stands; it answers how the other side stands (kGoesOn: run the next
// frame).
struct RoadSide {
    std::function<void()> console;
    std::function<void()> afterConsole;
    std::function<RoadEnding(uint32_t frame, uint64_t hash, RoadEnding mine)> barrier;
};

// Runs the road for `run.frames` frames (with `run.roadFrom`: the road up to
// the title's start, then the mode asked for there as the game's routines
// ask for one); `onFrame(frame, hash)` is told
// each hash and `onStep(line)` each line of a mode or scene state that
// starts, as they come.
// A road of two programs (the plan names its sides) runs as road_pair.h says,
// the host in this process and the joiner in a child.
RoadResult RunRoad(const RunOptions& run, const std::function<void(uint32_t, uint64_t)>& onFrame = {},
                   const std::function<void(const std::string&)>& onStep = {});
// One side of a road of two programs: plan `plan` with `side`'s console and
// lock step.
RoadResult RunRoadSide(const RunOptions& run, const RoadPlan& plan, const RoadSide& side,
                       const std::function<void(uint32_t, uint64_t)>& onFrame = {},
                       const std::function<void(const std::string&)>& onStep = {});

// The modes, scene states and selection screen states of a road, one line
// each ("modes: 0 1 38 5", "scene states: 0 6"), the result screens shown,
// its bouts with their fighters, stage, rounds and outcomes, what the road
// wrote itself, the game mode and how many frames it ran.
std::string FormatRoadSummary(const RoadResult& road);

}  // namespace matchrun

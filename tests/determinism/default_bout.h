// The headless bout of the runner's default options (seed 1, no fill byte)
// to its end, in a process of its own, watched for what two tests check of
// it: the render side task's test (render_side_task_test.cpp) reads its
// first kSideTaskFrames frames, the stage's bout test
// (fixture_stage_fight_test.cpp) the whole bout. Made the first time a test
// asks for it and kept for the program's other tests.
#pragma once

#include <cstdint>

namespace default_bout {

// The frames the side task is watched for.
inline constexpr uint32_t kSideTaskFrames = 900;

// The side task over the first kSideTaskFrames frames.
struct SideTaskRun {
    uint32_t frames;
    // Frames whose step latched a cleared "side task done" byte, and the
    // longest run of them.
    uint32_t clearedFrames;
    uint32_t longestCleared;
    // The side task's node word after the last frame watched (0: none
    // running), and the most nodes of the side task's descriptor live after a
    // frame.
    uint32_t sideNode;
    uint32_t sideNodesMost;
    float lookAtTravel;
};

// The stage through the whole bout.
struct BoutStage {
    int32_t outcome;
    uint32_t frames;
    uint32_t framesReady;   // frames after which the stage was ready
    uint32_t framesGround;  // and its ground in use
};

struct BoutSeen {
    bool ran;
    SideTaskRun side;
    BoutStage stage;
};

// The run, made on the first call.
const BoutSeen& DefaultBout();

}  // namespace default_bout

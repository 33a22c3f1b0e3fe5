// The plain headless bout of seed 47 (no fill byte, the whole bout): one run,
// in a process of its own, watched for what two suites check of it. The
// rounds test (bout_determinism_test.cpp) reads how each round ended and the
// lives on the way; the allocation test (bout_allocation_test.cpp) counts the
// allocations of 600 frames of the running match. The run is made the first
// time a test asks for it and kept for the program's other tests.
#pragma once

#include <cstdint>

namespace plain_bout {

// How the rounds ended, on the fixture image's values.
struct RoundSummary {
    uint32_t roundCount;
    int32_t results[4];
    uint32_t fightFrames[4];  // frames of each round's fight state
    float lifeAtEnd[4][2];
    float lifeAtStart[4][2];
    uint32_t lifeDrops[4][2];  // frames on which each fighter's life fell
    bool regenerates;
    int32_t roundSeconds;
    float mostLife;
};

// The running match's counted frames (kCountedFrames of them).
inline constexpr uint32_t kCountedFrames = 600;
// The running match's first frames, before counting.
inline constexpr uint32_t kWarmUpFrames = 10;

struct BoutCounts {
    uint32_t counted;
    uint32_t firstCounted;  // the bout's frame (1-based) the count began at
    long guest;
    long host;
    uint32_t firstAllocatingFrame;  // the bout's frame, 0 none
    uint32_t allocatingFrames[16];  // the first allocating frames (the bout's), with their state
    int32_t allocatingStates[16];
    uint32_t allocatingCount;
    int32_t statesSeen[16];  // the scene states of the counted frames, in order
    uint32_t stateCount;
    bool soundSetRegistered;  // a sound set's load completed and was registered before the count
    uint64_t soundStarts;     // sounds the engine was asked to start in the counted frames
};

struct BoutSeen {
    bool ran;
    RoundSummary rounds;
    BoutCounts counts;
};

// The run, made on the first call.
const BoutSeen& PlainBout();

}  // namespace plain_bout

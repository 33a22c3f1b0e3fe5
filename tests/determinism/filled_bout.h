// The headless bout of seed 47 with a heap and stack fill byte (0xA5 or
// 0x5A), the whole bout, each in a process of its own: the bout's
// determinism test (bout_determinism_test.cpp) compares the two fills' hash
// streams, trails and outcomes; the HUD test (fixture_hud_fight_test.cpp)
// reads what the HUD showed in the 0xA5 one. Each is made the first time a
// test asks for it and kept for the program's other tests.
#pragma once

#include <cstdint>

#include "determinism/hud_watch.h"
#include "programs/matchrun/bout_run.h"

namespace filled_bout {

// What a child hands back: the stream's hashes, and the trail.
struct BoutSummary {
    bool ran;
    uint32_t frames;
    uint64_t hashes[4096];
    int32_t trail[32];
    uint32_t trailLength;
    int32_t rounds[8];
    uint32_t roundCount;
    int32_t outcome;
    uint32_t standIns;
};

// The summary of a bout that has run.
BoutSummary Summarise(const matchrun::BoutResult& r);

// The options of the bout of seed 47 with `fill` (up to 3000 frames, marked
// with both fill bytes).
matchrun::RunOptions FilledBoutOptions(int fill);

struct FilledBoutSeen {
    BoutSummary summary;
    // The HUD, watched in the 0xA5 bout only.
    fixture_hud_testing::HudRun hud;
};

// The bout of `fill`, 0xA5 or 0x5A, made on the first call for it.
const FilledBoutSeen& FilledBout(int fill);

}  // namespace filled_bout

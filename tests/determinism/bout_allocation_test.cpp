// The headless bout allocates nothing frame by frame once its match runs:
// neither through the game's allocation hook nor on the host, over 600
// frames of the opening (skipped by a press), the entrances and the first
// round's start and fight, with the hit that lands in it. The preparation
// before it allocates the link objects, as the match start does; the count
// begins once the match has run its first frames and the character sound set
// its opening loads has arrived and been registered (the registration's bank
// records are the load's, made once per set), and the counted frames voice
// the bout's sounds. The bout is the one the rounds test watches too
// (plain_bout.h).
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "determinism/plain_bout.h"

namespace {

TEST(BoutAllocation, SixHundredFramesOfTheRunningMatchAllocateNothing) {
    const plain_bout::BoutSeen& bout = plain_bout::PlainBout();
    const plain_bout::BoutCounts& c = bout.counts;
    ASSERT_TRUE(bout.ran) << "the bout did not start";
    ASSERT_EQ(c.counted, plain_bout::kCountedFrames) << "the match ran fewer frames";
    // The opening's sound set arrived and was registered before the count, and the
    // counted frames voice the bout's sounds.
    EXPECT_TRUE(c.soundSetRegistered) << "no sound set was registered; the count began at frame " << c.firstCounted;
    EXPECT_GT(c.soundStarts, 0u) << "no sound started in the counted frames";
    const std::vector<int32_t> states(c.statesSeen, c.statesSeen + c.stateCount);
    // The opening, the entrances, then the first round's start and fight.
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(states[0], 6);
    EXPECT_NE(std::find(states.begin(), states.end(), 2), states.end()) << "the fight state was counted";
    EXPECT_EQ(c.guest, 0) << "allocations through the game's allocation hook";
    EXPECT_EQ(c.host, 0) << "host allocations";
    EXPECT_EQ(c.firstAllocatingFrame, 0u) << "the first frame that allocated";
    for (uint32_t i = 0; i < c.allocatingCount; ++i)
        ADD_FAILURE() << "frame " << c.allocatingFrames[i] << " (scene state " << c.allocatingStates[i]
                      << ") allocated";
}

}  // namespace

// The headless bout allocates nothing frame by frame once its match runs:
// neither through the game's allocation hook nor on the host, over 600
// frames of the opening (skipped by a press), the entrances and the first
// round's start and fight, with the hit that lands in it. The preparation
// before it allocates the link objects, as the match start does; the count
// begins once the match has run its first frames and the character sound set
// its opening loads has arrived and been registered (the registration's bank
// records are the load's, made once per set), and the counted frames voice
// the bout's sounds.
#include <algorithm>
#include <atomic>

#include <gtest/gtest.h>

#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "programs/matchrun/bout_run.h"
#include "programs/matchrun/match_world.h"
#include "standins/crt/heap.h"
#include "support/child_run.h"
#include "support/host_allocations.h"
#include "support/sound_load_watch.h"

namespace bout_allocation_testing {

std::atomic<long> g_boutGuestAllocations{0};

// Installed as the game's allocation hook: counts, then allocates as the
// runtime heap would, so the bout goes on unchanged.
guest::GuestAddress CountBoutAllocation(uint32_t size, uint32_t alignment) {
    g_boutGuestAllocations.fetch_add(1);
    return crt::AlignedMalloc(size, alignment);
}
GUEST_ROUTINE(CountBoutAllocation);

}  // namespace bout_allocation_testing

namespace {

using bout_allocation_testing::g_boutGuestAllocations;

constexpr uint32_t kCountedFrames = 600;
// The running match's first frames, before counting.
constexpr uint32_t kWarmUpFrames = 10;

struct BoutCounts {
    bool ran = false;
    uint32_t counted = 0;
    uint32_t firstCounted = 0;  // the bout's frame (1-based) the count began at
    long guest = 0;
    long host = 0;
    uint32_t firstAllocatingFrame = 0;   // the bout's frame, 0 none
    uint32_t allocatingFrames[16] = {};  // the first allocating frames (the bout's), with their state
    int32_t allocatingStates[16] = {};
    uint32_t allocatingCount = 0;
    int32_t statesSeen[16] = {};  // the scene states of the counted frames, in order
    uint32_t stateCount = 0;
    bool soundSetRegistered = false;  // a sound set's load completed and was registered before the count
    uint64_t soundStarts = 0;         // sounds the engine was asked to start in the counted frames
};

BoutCounts RunInChild() {
    return guest::testing::RunInChildProcess<BoutCounts>([] {
        BoutCounts c;
        matchrun::RunOptions run;
        run.seed = 47;
        run.frames = 3000;
        bool counting = false;
        uint32_t running = 0;  // frames begun with the match running, up to the warm-up's end
        long guestBefore = 0;
        guest::testing::SoundLoadWatch sets;
        uint64_t startsBefore = 0;
        const auto around = [&](uint32_t frame, bool after) {
            game::flow::GameState& g = *game::flow::GetGameState();
            if (!after) {
                // From the first frame the match runs (the preparation has
                // allocated the link objects): the hook counts.
                if (g.matchPhase == 1 && running < kWarmUpFrames + 1) ++running;
                if (!counting && c.counted == 0 && running > kWarmUpFrames && sets.completed) {
                    counting = true;
                    c.firstCounted = frame;
                    c.soundSetRegistered = sets.Registered();
                    startsBefore = matchrun::SoundStartRequestsServed();
                    guest::Store32(game::platform::kAllocationHook,
                                   GUEST_ADDRESS_OF(bout_allocation_testing::CountBoutAllocation));
                }
                if (!counting) return;
                guestBefore = g_boutGuestAllocations.load();
                guest::testing::StartCountingHostAllocations();
                return;
            }
            if (!counting) {
                if (c.counted == 0) sets.Observe();
                return;
            }
            const long host = guest::testing::StopCountingHostAllocations();
            const long guestCount = g_boutGuestAllocations.load() - guestBefore;
            if ((host != 0 || guestCount != 0) && c.firstAllocatingFrame == 0) c.firstAllocatingFrame = frame;
            if ((host != 0 || guestCount != 0) && c.allocatingCount < 16) {
                c.allocatingStates[c.allocatingCount] = g.sceneState;
                c.allocatingFrames[c.allocatingCount++] = frame;
            }
            c.host += host;
            c.guest += guestCount;
            if ((c.stateCount == 0 || c.statesSeen[c.stateCount - 1] != g.sceneState) && c.stateCount < 16)
                c.statesSeen[c.stateCount++] = g.sceneState;
            if (++c.counted == kCountedFrames) {
                counting = false;
                c.soundStarts = matchrun::SoundStartRequestsServed() - startsBefore;
                guest::Store32(game::platform::kAllocationHook, 0);
            }
        };
        // (The guest memory goes with the run's world: the hook is taken out
        // after the counted frames, inside the run.)
        const matchrun::BoutResult r = matchrun::RunBout(run, {}, around);
        c.ran = r.ran;
        return c;
    });
}

TEST(BoutAllocation, SixHundredFramesOfTheRunningMatchAllocateNothing) {
    const BoutCounts c = RunInChild();
    ASSERT_TRUE(c.ran) << "the bout did not start";
    ASSERT_EQ(c.counted, kCountedFrames) << "the match ran fewer frames";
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

// The headless fight with both fighters played by the computer opponent
// allocates nothing frame by frame: neither through the game's allocation
// hook nor on the host, over 600 frames that voice the fight's sounds. Where
// a round's result comes early, the count begins once the winner's sound set
// that the result loads has arrived and been registered (the registration's
// bank records are the load's, made once per set).
#include <atomic>
#include <cstdio>

#include <gtest/gtest.h>

#include "game/fight/tasks/fighter_readiness.h"
#include "game/main/static_init.h"
#include "game/opponent/cpu_actions.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/opponent/cpu_step.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "programs/matchrun/fight_flow.h"
#include "programs/matchrun/match_world.h"
#include "standins/crt/heap.h"
#include "support/child_run.h"
#include "support/host_allocations.inc"
#include "support/sound_load_watch.h"

namespace computer_allocation_testing {

std::atomic<long> g_guestAllocations{0};

// Installed as the game's allocation hook: counts, then allocates as the
// runtime heap would, so the fight goes on unchanged.
guest::GuestAddress CountComputerMatchAllocation(uint32_t size, uint32_t alignment) {
    g_guestAllocations.fetch_add(1);
    return crt::AlignedMalloc(size, alignment);
}
GUEST_ROUTINE(CountComputerMatchAllocation);

}  // namespace computer_allocation_testing

namespace {

using computer_allocation_testing::g_guestAllocations;

// Fighter 0 walks: the classes' tables laid, the style-25 object built as the
// start-up builds it and the fighter bound to it; fighter 1 keeps thinking
// (the world's scene is the fight, where both act).
void WalkFighter0() {
    game::opponent::PlaceCpuActionClassTables();
    game::main::InitCpuActionObject25();
    game::fight::GetFighterRecord(0)->controlMode = game::opponent::kCpuWalkObjectStyle;
    game::opponent::LoadCpuPresets(0);
}

struct Counts {
    long guest = -1;
    long host = -1;
    uint32_t frames = 0;
    uint32_t firstAllocatingFrame = 0;  // 1-based among the counted frames, 0 none
    int32_t styles[2] = {-1, -1};
    int32_t ready[2] = {-1, -1};      // the fight's readiness rule of each fighter at the end
    uint32_t heldWords = 0;           // the OR of fighter 0's held pad words over the counted frames
    uint32_t firstCounted = 0;        // the world's frame (1-based) the count began at
    bool soundSetRegistered = false;  // a sound set's load completed and was registered before the count
    uint64_t soundStarts = 0;         // sounds the engine was asked to start in the counted frames
};

// How a run goes on after the world is built: `setUp` once, before the
// counted frames.
struct Plan {
    void (*setUp)() = nullptr;
    // Counting waits for the round result's sound set to be registered.
    bool afterSoundSet = false;
};

// Past the warm-up, the frames that may run until a sound set has been registered.
constexpr uint32_t kMostFramesToTheSoundSet = 3000;

// The fight's first frames before counting: the fight's tasks start, the post
// step counts its first frames before it tracks the ground and steps the
// opponents, and the log notes the routines not built yet, once each.
constexpr uint32_t kComputerWarmUpFrames = 4;

// The run, here: the world built (the game's start-up run, the fight
// started), the plan's set-up and the warm-up frames, then `frames` frames
// with both counters on.
Counts RunHere(uint32_t frames, Plan plan) {
    Counts c;
    matchrun::WorldOptions options;
    options.computerFighters = true;
    matchrun::MatchWorld world(options);
    if (!world.ok()) return c;
    guest::Store32(game::platform::kAllocationHook,
                   GUEST_ADDRESS_OF(computer_allocation_testing::CountComputerMatchAllocation));
    matchrun::PadScript script(42);
    uint32_t words[2];
    auto frame = [&] {
        script.Next(words);
        world.Frame(words);
    };
    if (plan.setUp) plan.setUp();
    guest::testing::SoundLoadWatch sets;
    uint32_t ran = 0;
    for (; ran < kComputerWarmUpFrames; ++ran) {
        frame();
        sets.Observe();
    }
    for (; plan.afterSoundSet && !sets.completed && ran < kComputerWarmUpFrames + kMostFramesToTheSoundSet; ++ran) {
        frame();
        sets.Observe();
    }
    c.soundSetRegistered = sets.Registered();
    c.firstCounted = ran + 1;
    const uint64_t startsBefore = matchrun::SoundStartRequestsServed();
    g_guestAllocations = 0;
    c.guest = c.host = 0;
    for (uint32_t n = 1; n <= frames; ++n) {
        const uint64_t given = matchrun::LinkPadBlocksGiven();
        guest::testing::StartCountingHostAllocations();
        frame();
        const long host = guest::testing::StopCountingHostAllocations();
        // The link objects the world gives back after a round's transition
        // are its own block, not the game's.
        const long guestCount =
            g_guestAllocations.exchange(0) - static_cast<long>(matchrun::LinkPadBlocksGiven() - given);
        if ((host != 0 || guestCount != 0) && c.firstAllocatingFrame == 0) c.firstAllocatingFrame = n;
        c.host += host;
        c.guest += guestCount;
        c.heldWords |= game::fight::GetFighterRecord(0)->rawPadWords[0];
        ++c.frames;
    }
    c.soundStarts = matchrun::SoundStartRequestsServed() - startsBefore;
    guest::Store32(game::platform::kAllocationHook, 0);
    for (int i = 0; i < 2; ++i) {
        c.styles[i] = game::fight::GetFighterRecord(i)->controlMode;
        c.ready[i] = game::fight::EvaluateFighterRule(game::fight::GetFighterRecord(i), 1);
    }
    return c;
}

// The same in a child process of its own, as the headless runner's checks run.
Counts RunComputersInChild(uint32_t frames, Plan plan = {}) {
    return guest::testing::RunInChildProcess<Counts>([&] { return RunHere(frames, plan); });
}

// The two computers' first round may be decided within the first 600 frames
// (the effects draw from the random generators the computer draws from, so
// how soon a side's life runs out moves with them): its result loads the
// winner's sound set, and the count begins once that set has been registered.
TEST(ComputerFighterAllocation, SixHundredFramesAllocateNothing) {
    const Counts c = RunComputersInChild(600, Plan{nullptr, true});
    ASSERT_EQ(c.frames, 600u) << "the world did not start";
    EXPECT_GT(c.soundStarts, 0u) << "no sound started in the counted frames";
    // Both fighters stayed computer-played (the think path's style).
    EXPECT_EQ(c.styles[0], 3);
    EXPECT_EQ(c.styles[1], 3);
    // Both count as ready, so the post step steps their opponents.
    EXPECT_NE(c.ready[0], 0);
    EXPECT_NE(c.ready[1], 0);
    EXPECT_EQ(c.guest, 0) << "allocations through the game's allocation hook";
    EXPECT_EQ(c.host, 0) << "host allocations";
    EXPECT_EQ(c.firstAllocatingFrame, 0u) << "the first frame that allocated";
}

}  // namespace

namespace {

// The fight's post step runs both opponents' steps: the walk of style 25 and
// the think path. The walk ends the first round early: the count begins once
// its result's sound set has been registered, and holds the next round.
TEST(ComputerFighterAllocation, TheOpponentsStepsAllocateNothingEither) {
    const Counts c = RunComputersInChild(600, Plan{WalkFighter0, true});
    ASSERT_EQ(c.frames, 600u) << "the world did not start";
    EXPECT_TRUE(c.soundSetRegistered) << "no sound set was registered; the count began at frame " << c.firstCounted;
    EXPECT_GT(c.soundStarts, 0u) << "no sound started in the counted frames";
    EXPECT_EQ(c.styles[0], game::opponent::kCpuWalkObjectStyle);
    EXPECT_EQ(c.styles[1], 3);
    EXPECT_NE(c.heldWords & 0x3C00u, 0u) << "the walk wrote no direction";
    EXPECT_EQ(c.guest, 0) << "allocations through the game's allocation hook";
    EXPECT_EQ(c.host, 0) << "host allocations";
    EXPECT_EQ(c.firstAllocatingFrame, 0u) << "the first frame that allocated";
}

}  // namespace

// The scripted headless fight, as the frame benchmark runs it, allocates
// nothing frame by frame once the round is under way: never the host's
// operator new, and no block of the guest heap (whoever asks for it) but in
// the frames a sound load is under way (the characters' sound sets, whose
// banks the game's own registration allocates as they arrive), while its
// frames make the contact effects' objects, run their particles, show the
// HUD and voice the fight's sounds.
#include <gtest/gtest.h>

#include <vector>

#include "game/effects/spawned/particle_system.h"
#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/sound/sound_loads.h"
#include "programs/matchrun/fight_flow.h"
#include "programs/matchrun/fight_script.h"
#include "programs/matchrun/match_world.h"
#include "standins/crt/heap.h"
#include "support/child_run.h"
#include "support/host_allocations.h"

namespace fight_frame_allocation_testing {

// As the benchmark: the fighters' loads are done and the round is under way.
constexpr uint32_t kFightWarmUpFrames = 300;
constexpr uint32_t kFightCountedFrames = 900;

struct FightCounts {
    uint32_t frames = 0;
    long host = -1;
    long guestBlocks = -1;  // outside the frames of a sound load
    long loadBlocks = 0;    // in the frames of a sound load
    uint32_t loadFrames = 0;
    long worldBlocks = 0;               // the world's own link-object blocks
    uint32_t firstAllocatingFrame = 0;  // 1-based among the counted frames, 0 none
    uint32_t objectsMade = 0;           // spawned objects' particle systems new in a counted frame
    uint32_t mostLiveParticles = 0;     // the most particles the objects held live in a frame
    uint32_t hudFrames = 0;             // counted frames with the HUD's task there
};

// The particle systems of the spawned objects in the main task list: how many
// are new since `seen` (serials of the frame before), and their live particles.
void CountObjects(std::vector<uint32_t>& seen, FightCounts& c) {
    const guest::GuestAddress managerWord = guest::Load32(game::framework::kMainTaskManagerWord);
    guest::GuestPtr<game::framework::TaskManager> manager(managerWord);
    std::vector<uint32_t> now;  // outside the counting
    uint32_t particles = 0;
    for (guest::GuestPtr<game::framework::TaskNode> n = manager->firstActive; n; n = n->next) {
        if (game::framework::IsFreeTask(n) || n->wordB != GUEST_ADDRESS_OF(game::effects::UpdateParticleSystem))
            continue;
        const uint32_t serial = n->serial;
        now.push_back(serial);
        bool old = false;
        for (uint32_t s : seen) old = old || s == serial;
        if (!old) ++c.objectsMade;
        guest::GuestPtr<game::effects::ParticleSystem> ps(n.Address() + game::framework::kTaskWorkOffset);
        for (guest::GuestPtr<game::effects::Particle> p(ps->firstLive); p;
             p = guest::GuestPtr<game::effects::Particle>(p->next))
            ++particles;
    }
    if (particles > c.mostLiveParticles) c.mostLiveParticles = particles;
    seen.swap(now);
}

FightCounts RunFight() {
    FightCounts c;
    matchrun::MatchWorld world(matchrun::WorldOptions{});
    if (!world.ok()) return c;
    matchrun::FightScript script(1);
    uint32_t words[2];
    auto frame = [&] {
        script.Next(words);
        world.Frame(words);
    };
    for (uint32_t n = 0; n < kFightWarmUpFrames; ++n) frame();
    std::vector<uint32_t> seen;
    seen.reserve(4096);
    CountObjects(seen, c);
    c.objectsMade = 0;
    c.host = c.guestBlocks = 0;
    for (uint32_t n = 1; n <= kFightCountedFrames; ++n) {
        const uint64_t blocks = crt::HeapAllocationCount();
        const uint64_t given = matchrun::LinkPadBlocksGiven();
        const bool loading = game::sound::SoundLoads()->inFlight > 0;
        guest::testing::StartCountingHostAllocations();
        frame();
        const long host = guest::testing::StopCountingHostAllocations();
        // The link objects the world gives back after a round's transition
        // are its own block, not the game's.
        const long worldBlocks = static_cast<long>(matchrun::LinkPadBlocksGiven() - given);
        c.worldBlocks += worldBlocks;
        const long guestBlocks = static_cast<long>(crt::HeapAllocationCount() - blocks) - worldBlocks;
        if (loading) {
            ++c.loadFrames;
            c.loadBlocks += guestBlocks;
        } else {
            c.guestBlocks += guestBlocks;
            if (guestBlocks != 0 && c.firstAllocatingFrame == 0) c.firstAllocatingFrame = n;
        }
        if (host != 0 && c.firstAllocatingFrame == 0) c.firstAllocatingFrame = n;
        c.host += host;
        CountObjects(seen, c);
        if (game::frontend::HudTaskPointer() != 0) ++c.hudFrames;
        ++c.frames;
    }
    return c;
}

}  // namespace fight_frame_allocation_testing

namespace {

namespace counts = fight_frame_allocation_testing;

TEST(FightFrameAllocation, NineHundredScriptedFightFramesAllocateNothingWhileTheirEffectsRun) {
    const counts::FightCounts c = guest::testing::RunInChildProcess<counts::FightCounts>(counts::RunFight);
    ASSERT_EQ(c.frames, counts::kFightCountedFrames) << "the world did not start";
    EXPECT_EQ(c.host, 0) << "host allocations";
    EXPECT_EQ(c.guestBlocks, 0) << "blocks of the guest heap outside the sound loads (" << c.loadBlocks << " in the "
                                << c.loadFrames << " frames of the loads)";
    EXPECT_EQ(c.firstAllocatingFrame, 0u) << "the first frame that allocated";
    // The frames were a fight's: its contact effects made objects whose particles ran.
    EXPECT_GT(c.objectsMade, 0u);
    EXPECT_GT(c.mostLiveParticles, 0u);
    EXPECT_EQ(c.hudFrames, counts::kFightCountedFrames);
}

}  // namespace

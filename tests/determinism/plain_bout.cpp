#include "determinism/plain_bout.h"

#include <atomic>

#include "game/flow/match_records.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "programs/matchrun/bout_run.h"
#include "programs/matchrun/match_world.h"
#include "standins/crt/heap.h"
#include "support/child_run.h"
#include "support/host_allocations.h"
#include "support/sound_load_watch.h"

namespace plain_bout {

std::atomic<long> g_boutGuestAllocations{0};

// Installed as the game's allocation hook: counts, then allocates as the
// runtime heap would, so the bout goes on unchanged.
guest::GuestAddress CountBoutAllocation(uint32_t size, uint32_t alignment) {
    g_boutGuestAllocations.fetch_add(1);
    return crt::AlignedMalloc(size, alignment);
}
GUEST_ROUTINE(CountBoutAllocation);

namespace {

// Each frame's rounds, lives and clock, after the frame's game work.
class RoundWatch {
public:
    explicit RoundWatch(RoundSummary& out) : out_(out) {}
    void After() {
        const game::flow::GameState& g = *game::flow::GetGameState();
        out_.roundSeconds = game::frontend::HudLayout()->versusTimer;
        out_.mostLife = guest::LoadFloat(game::flow::kDefaultStartHealthAddress);
        const uint32_t k = out_.roundCount;
        for (int i = 0; i < 2; ++i) {
            const auto f = game::fight::GetFighterRecord(i);
            const float now = f->health;
            if (g.sceneState == 2 && k < 4) {
                if (!fighting_) out_.lifeAtStart[k][i] = now;
                else if (now < life_[i]) ++out_.lifeDrops[k][i];
            }
            life_[i] = now;
            if (f->params && static_cast<float>(f->params->lifeRegeneration) != 0.0f) out_.regenerates = true;
        }
        if (g.sceneState == 2 && k < 4) ++out_.fightFrames[k];
        fighting_ = g.sceneState == 2;
        if (g.roundResult != 0 && g.roundResult != lastResult_ && k < 4) {
            out_.results[k] = g.roundResult;
            for (int i = 0; i < 2; ++i) out_.lifeAtEnd[k][i] = life_[i];
            ++out_.roundCount;
        }
        lastResult_ = g.roundResult;
    }

private:
    RoundSummary& out_;
    int32_t lastResult_ = 0;
    float life_[2] = {0, 0};
    bool fighting_ = false;
};

// The allocations of kCountedFrames frames of the running match, from the
// first frame after the warm-up once the opening's sound set has arrived:
// `Before` starts the count of a frame's game work, `After` stops it.
class AllocationCount {
public:
    explicit AllocationCount(BoutCounts& out) : c_(out) {}
    void Before(uint32_t frame) {
        game::flow::GameState& g = *game::flow::GetGameState();
        // From the first frame the match runs (the preparation has
        // allocated the link objects): the hook counts.
        if (g.matchPhase == 1 && running_ < kWarmUpFrames + 1) ++running_;
        if (!counting_ && c_.counted == 0 && running_ > kWarmUpFrames && sets_.completed) {
            counting_ = true;
            c_.firstCounted = frame;
            c_.soundSetRegistered = sets_.Registered();
            startsBefore_ = matchrun::SoundStartRequestsServed();
            guest::Store32(game::platform::kAllocationHook, GUEST_ADDRESS_OF(CountBoutAllocation));
        }
        if (!counting_) return;
        guestBefore_ = g_boutGuestAllocations.load();
        guest::testing::StartCountingHostAllocations();
    }
    void After(uint32_t frame) {
        if (!counting_) {
            if (c_.counted == 0) sets_.Observe();
            return;
        }
        const long host = guest::testing::StopCountingHostAllocations();
        const long guestCount = g_boutGuestAllocations.load() - guestBefore_;
        const game::flow::GameState& g = *game::flow::GetGameState();
        if ((host != 0 || guestCount != 0) && c_.firstAllocatingFrame == 0) c_.firstAllocatingFrame = frame;
        if ((host != 0 || guestCount != 0) && c_.allocatingCount < 16) {
            c_.allocatingStates[c_.allocatingCount] = g.sceneState;
            c_.allocatingFrames[c_.allocatingCount++] = frame;
        }
        c_.host += host;
        c_.guest += guestCount;
        if ((c_.stateCount == 0 || c_.statesSeen[c_.stateCount - 1] != g.sceneState) && c_.stateCount < 16)
            c_.statesSeen[c_.stateCount++] = g.sceneState;
        if (++c_.counted == kCountedFrames) {
            counting_ = false;
            c_.soundStarts = matchrun::SoundStartRequestsServed() - startsBefore_;
            guest::Store32(game::platform::kAllocationHook, 0);
        }
    }

private:
    BoutCounts& c_;
    bool counting_ = false;
    uint32_t running_ = 0;  // frames begun with the match running, up to the warm-up's end
    long guestBefore_ = 0;
    guest::testing::SoundLoadWatch sets_;
    uint64_t startsBefore_ = 0;
};

BoutSeen RunPlainBoutInChild() {
    return guest::testing::RunInChildProcess<BoutSeen>([] {
        BoutSeen seen{};
        matchrun::RunOptions run;
        run.seed = 47;
        run.frames = 3000;
        RoundWatch rounds(seen.rounds);
        AllocationCount allocations(seen.counts);
        // The count holds only the frame's game work: the rounds are read
        // after it has stopped.
        const auto around = [&](uint32_t frame, bool after) {
            if (!after) {
                allocations.Before(frame);
                return;
            }
            allocations.After(frame);
            rounds.After();
        };
        // (The guest memory goes with the run's world: the hook is taken out
        // after the counted frames, inside the run.)
        seen.ran = matchrun::RunBout(run, {}, around).ran;
        return seen;
    });
}

}  // namespace

const BoutSeen& PlainBout() {
    static const BoutSeen seen = RunPlainBoutInChild();
    return seen;
}

}  // namespace plain_bout

// One frame of the fight state: the round timer by game mode and the round
// referee with both fighters still in the round, against plain host code
// doing the same checks and the same countdown on host words. Goal: at most 3
// times the baseline; its share of the 16.7 ms frame; and the frame allocates
// nothing. The candidate reaches the clock routines through the table as a
// running game would; the baseline counts the clock down itself. Each frame
// of both starts from the same clock (5:59 and 30 frames) with the round
// undecided, so neither runs out and both do the whole frame's checks.
#include <cstdint>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "game/fight/records/fighter_records.h"
#include "game/flow/round_states.h"
#include "game/flow/scene_records.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace round_loop_bench {
using namespace guest;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        game::flow::GameState& g = *game::flow::GetGameState();
        g.sceneState = 2;
        g.gameMode = 3;
        g.timerSetting = 60;
        g.roundTimer = 60;
        g.timerSeconds = 59;
        g.byte12 = 1;  // no play-time clock
        for (int i = 0; i < 2; ++i) {
            game::fight::GetFighterRecord(i)->health = 100.0f;
            game::fight::GetFighterRecord(i)->progressCount = 2;
        }
        StoreFloat(game::flow::kRoundResultHealthThreshold, 200.0f);
        Frame();  // unresolved neighbours are reported on their first call
    }
    void Frame() {
        game::flow::GameState& g = *game::flow::GetGameState();
        g.stateFrames = 5;
        // The clock as the baseline's: rate 60, 5 minutes 59 seconds, 30 frames.
        g.roundTimer = 60;
        Store32(game::flow::kGameStateAddress + offsetof(game::flow::GameState, roundTimer) + 4, 0);
        Store32(game::flow::kGameStateAddress + offsetof(game::flow::GameState, roundTimer) + 8, 5);
        g.timerSeconds = 59;
        g.timerWordAC = 30;
        game::flow::SceneStateFight();
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_FightStateFrame(benchmark::State& state) {
    World& world = GetWorld();
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) world.Frame();
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_FightStateFrame);

// The same checks on host words: the mode switch, the countdown with its
// borrows, the referee's early tests on both end codes, the shown seconds.
struct NativeRound {
    int16_t hold, roundResult, gameMode, byte12;
    int32_t restart, timerSetting, state;
    int32_t clock[5];
    int32_t codes[2];
    float health[2];
    float shown;
};

bool NativeCountDown(int32_t* clock, int32_t amount) {
    if (amount == 0) return false;
    clock[4] -= amount;
    if (clock[4] >= 0) return false;
    clock[4] += clock[0];
    if (--clock[3] >= 0) return false;
    clock[3] += 60;
    if (--clock[2] >= 0) return false;
    for (int i = 1; i < 5; ++i) clock[i] = 0;
    return true;
}

void NativeFrame(NativeRound& r, float threshold) {
    if (r.restart == 0) {
        const int32_t amount = r.timerSetting >= 0 ? 1 : 0;
        if (r.hold == 0 && r.roundResult == 0 && r.gameMode != 7 && r.gameMode != 13 && r.gameMode != 14 &&
            NativeCountDown(r.clock, amount) && r.codes[0] == 0 && r.codes[1] == 0)
            r.codes[0] = r.codes[1] = 4;
        if (r.roundResult == 0) {
            const int32_t a = r.codes[0], b = r.codes[1];
            if (a == 1 || b == 1) r.roundResult = threshold > r.health[0] ? 1 : 2;
            if (a == 3 || b == 3) r.roundResult = 3;
            if (a == 4 && b == 4) r.roundResult = r.health[0] != r.health[1] ? 4 : 10;
            if (r.roundResult != 0) r.state = 3;
        }
    }
    r.shown = static_cast<float>(r.clock[3]);
}

void BM_NativeFightStateFrame(benchmark::State& state) {
    GetWorld();
    std::vector<NativeRound> rounds(1);
    NativeRound& r = rounds[0];
    r = NativeRound{};
    r.gameMode = 3;
    r.timerSetting = 60;
    r.state = 2;
    r.health[0] = r.health[1] = 100.0f;
    const float threshold = LoadFloat(game::flow::kRoundResultHealthThreshold);
    for (auto _ : state) {
        r.clock[0] = 60;
        r.clock[2] = 5;
        r.clock[3] = 59;
        r.clock[4] = 30;
        NativeFrame(r, threshold);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_NativeFightStateFrame);

}  // namespace round_loop_bench

ZUK_BENCH_RATIO(BM_FightStateFrame, BM_NativeFightStateFrame, 3.0);
ZUK_BENCH_FRAME_SHARE(BM_FightStateFrame, 0.001);
// A fight-state frame allocates nothing.
ZUK_BENCH_COUNT(BM_FightStateFrame, "allocations per frame", 0);

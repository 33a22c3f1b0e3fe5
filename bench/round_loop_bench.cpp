// One frame of the fight state: the round timer by game mode and the round
// referee with both fighters still in the round, against plain host code
// doing the same checks (the player's clock, the forced result and option
// pages, the HUD's timer panel among them) and the same countdown, with the
// guest's borrows, on host words. Goal: at most 3
// times the baseline; its share of the 16.7 ms frame; and the frame allocates
// nothing. The candidate reaches the clock routines through the table as a
// running game would; the baseline counts the clock down itself. Each frame
// of both starts from the same clock (5:59 and 30 frames) with the round
// undecided, so neither runs out and both do the whole frame's checks.
#include <cstdint>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "game/flow/scenes/round_end.h"
#include "game/flow/scenes/round_states.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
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
        StoreFloat(::game::image::kRoundResultHealthThreshold, 200.0f);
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

// The same checks on host words, branch for branch with the guest frame: the
// state's first-frame test, the restart word, the count's amount, the player's
// clock (looked up, counted only with byte 12 clear), the mode switch, the
// countdown with the guest's borrows, both fighters' time-up when undecided;
// then the referee: its result and restart tests, the end codes, the sides,
// the forced result and the five option pages behind short 0x0A, the end-code
// tree, the special code's state, and the HUD's timer panel.
struct NativeClock {
    int32_t rate, hours, minutes, seconds, frames, capped;
    int32_t reserved[5];
};
struct NativeFighter {
    int32_t knockOutState;
    float health;
    NativeClock clock;
};
struct NativeTimerPanel {
    float value;
};
struct NativeHud {
    NativeTimerPanel* timer;
};
struct NativeRound {
    int16_t hold, roundResult, gameMode, byte12, short0A;
    int32_t restart, timerSetting, stateFrames, sceneState, previousState, stateArgument, lastRoundResult;
    int32_t mode13Seconds, held, forced, entries;
    uint8_t computerSide, soloFighter;
    NativeFighter* player;
    NativeFighter* opponent;
    NativeHud* hud;
    NativeClock timer;
    NativeFighter fighters[2];
    uint32_t sideEnable;
    uint32_t side0[game::fight::kPlayerItemCount], side1[game::fight::kPlayerItemCount];
};

constexpr int32_t kNativeTimeUp = game::flow::kEndCodeTimeUp;
constexpr int32_t kNativeSpecial = game::flow::kEndCodeSpecial;

void NativeBorrow(int32_t& lower, int32_t& higher, int32_t unit) {
    const int32_t value = lower;
    if (value >= 0) return;
    const int32_t m = -value;
    higher -= m / unit + 1;
    lower = unit - m % unit;
}

int32_t NativeCountDown(NativeClock& c, int32_t n) {
    if (n == 0) return 0;
    const int32_t rate = c.rate;
    if (rate == 0) return 0;
    c.frames -= n;
    NativeBorrow(c.frames, c.seconds, rate);
    NativeBorrow(c.seconds, c.minutes, 60);
    NativeBorrow(c.minutes, c.hours, 60);
    if (c.hours < 0) {
        c.hours = c.minutes = c.seconds = c.frames = c.capped = 0;
        for (int32_t& w : c.reserved) w = 0;
        return 1;
    }
    return c.hours <= 0 && c.minutes <= 0 && c.seconds <= 0 && c.frames <= 0 ? 1 : 0;
}

int32_t NativeAddFrames(NativeClock& c, int32_t n) {
    const int32_t rate = c.rate;
    if (rate == 0) return 0;
    const int32_t t = c.frames + n;
    int32_t carry = t / rate;
    c.seconds += carry;
    c.frames = t - carry * rate;
    carry = c.seconds / 60;
    c.minutes += carry;
    c.seconds -= carry * 60;
    if (c.minutes > 99) {
        c.minutes = 99;
        c.seconds = 59;
        c.frames = 99;
        c.capped = 1;
        return 1;
    }
    return 0;
}

bool NativePageOpen(const NativeRound& r, int page) {
    return (r.sideEnable & r.side0[page]) != 0 || ((r.sideEnable >> 16) & (r.side1[page] & 0xFFFFu)) != 0;
}

void NativeBothTimeUp(NativeRound& r) {
    if (r.fighters[0].knockOutState == 0 && r.fighters[1].knockOutState == 0)
        r.fighters[0].knockOutState = r.fighters[1].knockOutState = kNativeTimeUp;
}

void NativeEnterState(NativeRound& r, int32_t state) {
    r.previousState = r.sceneState;
    r.stateFrames = -1;
    r.sceneState = state;
    r.stateArgument = -1;
}

void NativeCheckRoundEnd(NativeRound& r, float threshold) {
    if (r.roundResult != 0 || r.restart != 0) return;
    int32_t e[2] = {r.fighters[0].knockOutState, r.fighters[1].knockOutState};
    const int first = r.computerSide == 1 ? 1 : 0;
    const int second = r.soloFighter == 1 ? 1 : 0;
    int32_t result = 0;
    bool decidedByPages = false;
    if (r.short0A != 0) {
        if (r.forced == game::flow::kEndCodeForcedFirst) {
            e[first] = game::flow::kEndCodeForcedFirst;
            e[second] = 0;
            result = 5;
            r.forced = 0;
        } else if (r.forced == game::flow::kEndCodeForcedSecond) {
            e[second] = game::flow::kEndCodeForcedSecond;
            e[first] = 0;
            result = 6;
            r.forced = 0;
        }
        const bool pages = NativePageOpen(r, 21) || NativePageOpen(r, 28) || NativePageOpen(r, 35) ||
                           NativePageOpen(r, 69) || NativePageOpen(r, 70);
        if (pages && (e[0] == kNativeTimeUp || e[1] == kNativeTimeUp)) {
            result = NativePageOpen(r, 35) && r.opponent && r.opponent->knockOutState != 0 ? 2 : 4;
            decidedByPages = true;
        }
    }
    if (!decidedByPages) {
        const int32_t a = e[0], b = e[1];
        const float h0 = r.fighters[0].health, h1 = r.fighters[1].health;
        if (a == 1 && b == 1) {
            result = 8;
        } else if (a == 1 || b == 1) {
            result = !(threshold > h0) || !(threshold > h1) ? 2 : 1;
        } else if (a == 3 && b == 3) {
            result = 9;
        } else if (a == 3 || b == 3) {
            result = 3;
        } else if (a == kNativeTimeUp && b == kNativeTimeUp) {
            result = h0 != h1 ? 4 : 10;
        }
        if (a != 1 && b != 1 && a != 3 && b != 3 && (a == kNativeSpecial || b == kNativeSpecial))
            NativeEnterState(r, 16);
        if (result == 0) return;
    }
    // The round is over (never in this frame: the clock does not run out).
    r.roundResult = static_cast<int16_t>(result);
    NativeEnterState(r, 3);
    r.lastRoundResult = result;
}

void NativeFrame(NativeRound& r, float threshold) {
    if (r.stateFrames == 0) ++r.entries;  // the state's first frame (never here)
    if (r.restart == 0) {
        const int32_t amount = r.timerSetting >= 0 ? 1 : 0;
        const bool counting = r.hold == 0 && r.roundResult == 0;
        NativeClock* playerClock = r.player ? &r.player->clock : nullptr;
        switch (r.gameMode) {
            case 6:
                if (counting) {
                    if (playerClock) NativeAddFrames(*playerClock, 1);
                    if (NativeCountDown(r.timer, amount) == 1) NativeBothTimeUp(r);
                }
                break;
            case 7:
                if (counting) NativeCountDown(r.timer, amount);
                break;
            case 13:
                if (counting && NativeCountDown(r.timer, amount) == 1)
                    r.fighters[0].knockOutState = r.fighters[1].knockOutState = kNativeTimeUp;
                r.mode13Seconds = r.timer.seconds;
                r.timerSetting = r.timer.seconds;
                break;
            case 14:
                if (r.held == 0 && r.roundResult == 0 && NativeCountDown(r.timer, amount) == 1) NativeBothTimeUp(r);
                break;
            default:
                if (counting) {
                    if (r.byte12 == 0 && playerClock) NativeAddFrames(*playerClock, 1);
                    if (NativeCountDown(r.timer, amount) == 1) NativeBothTimeUp(r);
                }
                break;
        }
        NativeCheckRoundEnd(r, threshold);
    }
    if (r.hud && r.hud->timer) r.hud->timer->value = static_cast<float>(r.timer.seconds);
}

void BM_NativeFightStateFrame(benchmark::State& state) {
    GetWorld();
    std::vector<NativeRound> rounds(1);
    NativeRound& r = rounds[0];
    r = NativeRound{};
    r.gameMode = 3;
    r.timerSetting = 60;
    r.sceneState = 2;
    r.byte12 = 1;
    r.fighters[0].health = r.fighters[1].health = 100.0f;
    const float threshold = LoadFloat(::game::image::kRoundResultHealthThreshold);
    for (auto _ : state) {
        r.stateFrames = 5;
        r.timer.rate = 60;
        r.timer.hours = 0;
        r.timer.minutes = 5;
        r.timer.seconds = 59;
        r.timer.frames = 30;
        NativeFrame(r, threshold);
        // What the frame wrote stays written, as the guest frame's stores do.
        NativeRound* written = &r;
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NativeFightStateFrame);

}  // namespace round_loop_bench

ZUK_BENCH_RATIO(BM_FightStateFrame, BM_NativeFightStateFrame, 3.0);
ZUK_BENCH_FRAME_SHARE(BM_FightStateFrame, 0.001);
// A fight-state frame allocates nothing.
ZUK_BENCH_COUNT(BM_FightStateFrame, "allocations per frame", 0);

// The pause control in a running match, two frames a round: a two-fighter
// scene (both fighters' pause steps), then a versus scene whose second
// fighter is the machine's (the first fighter's step and the steps of the
// three pads no fighter is bound to). Every pad is plugged and no button is
// down, so no screen opens; each step asks the screen stack whether the
// pause screen is still there. The baseline is host-native code doing the
// same steps over host records. Goal: at most 3 times the baseline.
#include <cstdint>
#include <cstring>

#include "bench/ratio.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace pause_control_bench {
using namespace guest;
using namespace game::fight;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        for (int32_t i = 0; i < 2; ++i) {
            FighterRecord& f = *GetFighterRecord(i);
            f.fighterIndex = static_cast<int8_t>(i);
            f.padNumber = static_cast<int8_t>(i);
            f.humanControlled = 1;
            f.controlKind = 0;
            f.pauseGateSide = static_cast<int8_t>(1 - i);
        }
        for (int32_t p = 0; p < 4; ++p)
            Store8(game::frontend::PausePadRecord(p) + offsetof(game::input::PadInputRecord, connected), 1);
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_PauseControl(benchmark::State& state) {
    GetWorld();
    game::flow::GameState& block = *game::flow::GetGameState();
    game::flow::GameState& game = block;
    FighterRecord& second = *GetFighterRecord(1);
    for (auto _ : state) {
        block.sceneKind = 3;
        game.gameMode = 1;
        second.humanControlled = 1;
        game::frontend::UpdatePauseControl(game::flow::kSceneKindWordAddress);
        block.sceneKind = 2;
        game.gameMode = 3;
        second.humanControlled = 0;
        game::frontend::UpdatePauseControl(game::flow::kSceneKindWordAddress);
        benchmark::DoNotOptimize(block.pauseWord);
    }
}
BENCHMARK(BM_PauseControl);

// ---- the host-native baseline ----

struct HostFighter {
    int8_t side, pad, gate;
    uint8_t human, controlKind, holdRequest, holdFlag;
};
struct HostPad {
    uint32_t pressed;
    uint8_t connected;
};
struct HostBlock {
    int32_t kind, hold, sides[2], opener, frameCount, pauseWord, heldFrames, extraHold, pads[4];
};
struct HostWorld {
    HostFighter fighters[2];
    HostPad pads[4];
    HostBlock block;
    int32_t mode;
    int16_t sceneHold;
    uint32_t openScreens;  // the screen stack: none open
};

uint32_t HostBit(const HostWorld& w, int32_t pad) {
    return pad >= 0 && pad <= 3 ? w.pads[pad].pressed & game::frontend::kPauseButton : 0u;
}
bool HostConnected(const HostWorld& w, int32_t pad) { return pad < 0 || pad > 3 || w.pads[pad].connected != 0; }
bool HostScreenGone(const HostWorld& w) { return w.openScreens == 0; }

void HostFighterStep(HostWorld& w, const HostFighter& f) {
    HostBlock& b = w.block;
    const int32_t s = f.side;
    if (s != 0 && s != 1) return;
    if (f.controlKind != 0) {
        b.sides[s] = 0;
        return;
    }
    int32_t S = b.sides[s];
    int32_t t = (f.gate == 0 || f.gate == 1) && b.sides[f.gate] == 0 ? static_cast<int32_t>(HostBit(w, f.pad)) : 0;
    const bool unplugged = !HostConnected(w, f.pad);
    if ((unplugged && f.human != 0) || S == -5) {
        const int32_t O = b.sides[1 - s];
        if (S == -5 || S == -1) S = O < 0 ? -5 : -1;
        else if (S == 0 || S == -3 || S == -4) S = (O == -4 || O == -3 || O == 0) ? -1 : (O >= -2 && O <= 1) ? -3 : S;
        else if (S == 1) S = -2;
    } else if (S == -4 || S == -3) {
        S = 0;
    } else if (S == -2) {
        S = 1;
    } else if (S == -1) {
        S = 0;
        t = -1;
    }
    if (t != 0 && (w.mode == 3 || w.mode == 5))
        for (int32_t p : b.pads)
            if (p != 0) t = 0;
    if (t != 0) {
        S ^= 1;
        b.opener = s;
        b.frameCount = 0;
    } else if (S >= 0 && HostScreenGone(w) && b.frameCount >= 2) {
        b.sides[s] = 0;
        return;
    }
    b.sides[s] = S;
    b.pauseWord |= S;
    if (S != 0) ++b.frameCount;
}

void HostPadStep(HostWorld& w, int32_t pad) {
    HostBlock& b = w.block;
    bool blocked = HostBit(w, pad) == 0 || b.sides[0] != 0 || b.sides[1] != 0;
    for (int32_t p : b.pads)
        if (p != 0) blocked = true;
    int32_t P = b.pads[pad];
    if (!blocked) {
        P ^= 1;
        b.opener = pad;
        b.frameCount = 0;
        b.pads[pad] = P;
    } else if (P >= 0 && HostScreenGone(w) && b.frameCount >= 2) {
        b.pads[pad] = 0;
        return;
    }
    b.pauseWord |= P;
    if (P != 0) ++b.frameCount;
}

void HostPauseControl(HostWorld& w) {
    HostBlock& b = w.block;
    HostFighter& f0 = w.fighters[0];
    HostFighter& f1 = w.fighters[1];
    b.pauseWord = (b.kind == 1 || b.kind == 3) ? b.hold : 0;
    if (b.kind == 3 && b.hold == 0) {
        HostFighterStep(w, f0);
        HostFighterStep(w, f1);
    } else if (b.kind == 2 && b.hold == 0) {
        if (w.mode != 3 && w.mode != 5) {
            HostFighterStep(w, f0);
            HostFighterStep(w, f1);
        } else {
            for (const HostFighter* f : {&f0, &f1}) {
                if (f->human != 0) {
                    HostFighterStep(w, *f);
                    continue;
                }
                for (int32_t p = 0; p < 4; ++p)
                    if (!((f0.human != 0 && f0.pad == p) || (f1.human != 0 && f1.pad == p))) HostPadStep(w, p);
            }
        }
    }
    const uint8_t combined = static_cast<uint8_t>(b.pauseWord);
    for (HostFighter* f : {&f0, &f1})
        f->holdFlag = static_cast<uint8_t>((b.kind == 2 ? 0 : (f->holdRequest | combined)) | b.extraHold);
    const uint16_t low = static_cast<uint16_t>(b.pauseWord);
    w.sceneHold = static_cast<int16_t>(low);
    b.heldFrames = low == 0 ? 0 : b.heldFrames + 1;
}

void BM_NativePauseControl(benchmark::State& state) {
    HostWorld w{};
    for (int32_t i = 0; i < 2; ++i)
        w.fighters[i] = {static_cast<int8_t>(i), static_cast<int8_t>(i), static_cast<int8_t>(1 - i), 1, 0, 0, 0};
    for (HostPad& p : w.pads) p.connected = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&w);
        w.block.kind = 3;
        w.mode = 1;
        w.fighters[1].human = 1;
        HostPauseControl(w);
        benchmark::ClobberMemory();
        w.block.kind = 2;
        w.mode = 3;
        w.fighters[1].human = 0;
        HostPauseControl(w);
        benchmark::DoNotOptimize(w.block.pauseWord);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NativePauseControl);

}  // namespace pause_control_bench

ZUK_BENCH_RATIO(BM_PauseControl, BM_NativePauseControl, 3.0);

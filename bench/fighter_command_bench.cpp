// The motion-command dispatcher against calling the same handlers directly,
// and a looping fighter script against the same loop written in C++ over the
// same script variable.
#include <cstring>

#include "bench/ratio.h"
#include "game/effects/fighters/fighter_script.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/motion/motion_rates.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/fighter_reset.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace fighter_command_bench {
using namespace guest;
using namespace game::fight;

constexpr GuestAddress kRecords = 0x20000000;
constexpr GuestAddress kScript = 0x20001000;
constexpr GuestAddress kStack = 0x20002000;
constexpr GuestAddress kArgs = 0x20003000;
constexpr int kRecordCount = 3;
constexpr int16_t kLoopCount = 256;

// Counts global 3 up to 256 and answers it: set, then compare, branch,
// increment and jump back.
const uint8_t kLoopScript[] = {0x89, 0x00, 0x00, 0x19, 0x00, 0x03,  // global 3 := 0
                               0x8A, 0x00, 0x03, 0x89, 0x01, 0x00,  // push global 3, push 256
                               0xA1,                                // less than, push
                               0x28, 0x00, 0x16,                    // leave the loop when not
                               0x12, 0x00, 0x03,                    // global 3 += 1
                               0x03, 0x00, 0x06,                    // back to the test
                               0x8A, 0x00, 0x03, 0x05};             // answer global 3

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<FighterRecord> f = GetFighterRecord(0);
    GuestPtr<CommandRecord> records[kRecordCount];
    int32_t counts[kRecordCount] = {3, 2, 4};

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000;
        context.fpscr = kDefaultFpControl;
        for (int k = 0; k < 16; ++k) StoreFloat(kCommandConstantsAddress + 4 * k, 1.0f);
        f->fighterIndex = 0;
        f->opponent = GetFighterRecord(1);
        InitFighterMotionSlots(f);
        f->currentSlot = FighterSlot(f, 0);
        f->slots[0].motionId = 1;
        f->slots[0].endFrame = 90.0f;
        const int16_t words[kRecordCount][4] = {{24, 0x3C00, 4, 0}, {20, 2, 0, 0}, {41, 4, 2, 5}};
        for (int i = 0; i < kRecordCount; ++i) {
            records[i] = GuestPtr<CommandRecord>(kRecords + 16 * i);
            for (int w = 0; w < 4; ++w) records[i]->words[w] = words[i][w];
        }
        std::memcpy(HostPtr(kScript), kLoopScript, sizeof(kLoopScript));
        game::effects::g_scriptImageData = {kStack, kArgs, 0, 0};
        game::effects::InitScriptStack();
    }
};

World& GetWorld() {
    static World world;
    return world;
}

// What the dispatcher does for the three records, called directly.
void BM_HandlersDirect(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        GuestPtr<MotionSlot> s = w.f->currentSlot;
        SetSlotRateRamp(w.f, s->index, 0, FrameToInt(ResolveMotionFrameValue(w.f, s, 4)), CommandHalf(0x3C00));
        w.f->actionClass = 2;
        SetTrackChannel(w.f, 0, 0, 2, 5, 4.0f * CommandConstant(8), 0.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HandlersDirect);

void BM_RunFighterCommand(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        for (int i = 0; i < kRecordCount; ++i) RunFighterCommand(w.f, w.counts[i], w.records[i]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RunFighterCommand);

void BM_LoopInCpp(benchmark::State& state) {
    World& w = GetWorld();
    const GuestAddress variable = game::effects::kScriptVariableTableAddress + 2 * 3;
    for (auto _ : state) {
        // Each pass reads and writes the variable in guest memory, as the
        // script does; without the clobber the compiler folds the loop into
        // one store and the ratio would measure nothing.
        Store16(variable, 0);
        while (static_cast<int16_t>(Load16(variable)) < kLoopCount) {
            Store16(variable, static_cast<uint16_t>(static_cast<int16_t>(Load16(variable)) + 1));
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(static_cast<int16_t>(Load16(variable)));
        benchmark::DoNotOptimize(w.f);
    }
}
BENCHMARK(BM_LoopInCpp);

void BM_LoopInScript(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) benchmark::DoNotOptimize(game::effects::RunFighterScript(w.f, kScript));
}
BENCHMARK(BM_LoopInScript);

ZUK_BENCH_RATIO(BM_RunFighterCommand, BM_HandlersDirect, 2.0);
ZUK_BENCH_RATIO(BM_LoopInScript, BM_LoopInCpp, 20.0);

}  // namespace fighter_command_bench

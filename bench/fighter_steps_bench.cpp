// The fighters' own movement steps (run state machine and motion integration
// of both fighters) and the contact decision of a fighter with 60 parts, each
// against plain host code of the same computation on host structs; and the
// pair step of both fighters as a share of the 16.7 ms frame.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/ratio.h"
#include "game/fight/fighter_records.h"
#include "game/fight/match_support.h"
#include "game/fight/pair_step.h"
#include "game/flow/scene_records.h"
#include "game/framework/math_native.h"
#include "game/framework/task.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace fighter_steps_bench {
using namespace guest;
using namespace game::fight;
namespace native = game::framework::native;

constexpr GuestAddress kRunTable = 0x20000000;
constexpr GuestAddress kHitRecord = 0x20001000;
constexpr int kParts = 60;
constexpr GuestAddress kPairTask = 0x20002000;
constexpr double kFrameSeconds = 16.7e-3;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<FighterRecord> fighters[2] = {GetFighterRecord(0), GetFighterRecord(1)};

    World() {
        context.r1 = 0x2FFF0000;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        const struct {
            GuestAddress address;
            float value;
        } constants[] = {{0x820007C8, 1.0f},   {0x820007D0, 0.5f},  {0x82007E60, 0.5f},       {0x8200D20C, -0.75f},
                         {0x82008A80, -10.0f}, {0x82000928, 10.0f}, {0x8200864C, 0.0f},       {0x82000924, 20.0f},
                         {0x820007E8, -1.0f},  {0x82009F00, 0.25f}, {0x820007C4, 0.15915494f}};
        for (const auto& c : constants) StoreFloat(c.address, c.value);
        auto state = game::flow::GetGameState();
        state->levelWindowTable = kRunTable;
        state->matchRunning = 1;
        StoreFloat(kRunTable + 2 * 144 + 128 + 4, 0.05f);  // kind 2, direction 0
        StoreFloat(kRunTable + 2 * 144 + 112, 0.2f);
        StoreFloat(kRunTable + 2 * 144 + 116, 1.0f);
        StoreFloat(kRunTable + 2 * 144 + 120, 1.0f);
        StoreFloat(kRunTable + 2 * 144 + 124, 1.0f);
        Store64(kHitRecord, 0x1);
        Store16(kHitRecord + 50, 0x01);
        for (int f = 0; f < 2; ++f) {
            FighterRecord& r = *fighters[f];
            r.fighterIndex = static_cast<int8_t>(f);
            r.opponent = fighters[1 - f];
            r.loadState1 = 5, r.loadState2 = 5, r.loadState3 = 5;
            r.runKind = 2, r.shortVariables[13] = 6, r.byteVariables[15] = 1, r.byteVariables[14] = 1;
            r.runAccelRate = 1.0f, r.runDecay = 0.9f, r.runSpeedLimit = 1.0f, r.rootScale = 1.0f;
            r.rootHeight = 1.0f, r.byteVariables[31] = 1, r.float2800 = 0.01f;
            r.byteVariables[27] = 1, r.byteVariables[33] = 1;
            r.slots[1].mark = -1;
            r.contactRecord = kHitRecord;
            r.partBlock.contactCount = kParts;
            for (int i = 0; i < 64; ++i) r.partBlock.contactMasks[i] = (i % 3 == 0) ? 0x100001u : 0u;
            // Bone matrices for the pair step: identity, fighter 1 two units along x.
            const GuestAddress bones = fighters[f].Address() + kFighterBoneSetRingOffset;
            r.boneMatrices = bones;
            r.previousBoneMatrices = bones + 2 * 16384u;
            for (uint32_t b = 0; b < 64; ++b) {
                Matrix44& m = *GuestPtr<Matrix44>(bones + 64 * b);
                for (int row = 0; row < 4; ++row)
                    for (int c = 0; c < 4; ++c) m.m[row][c] = row == c ? 1.0f : 0.0f;
                m.m[3][0] = 2.0f * static_cast<float>(f);
            }
        }
        game::framework::Scheduler()->current = GuestPtr<game::framework::TaskNode>(kPairTask);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// ---- plain host code of the same computation ------------------------------------------------------

struct PlainFighter {
    int index, runState = 6;
    float vx = 0, vz = 0, decay = 0.9f, rate = 1.0f, limit = 1.0f;
    float x = 0, y = 1.0f, z = 0, vy = 0, gravity = 0.01f;
    int frames = 0;
    uint8_t bytes[64] = {};
    uint64_t words[64] = {};
    int count = kParts, result = 0;
};

void PlainMove(PlainFighter& f, float pairAngle) {
    f.vx *= f.decay, f.vz *= f.decay;
    float a = pairAngle + (f.index == 1 ? 0.5f : 0.0f);
    float s, c;
    native::AngleSinCos(a, s, c);
    const float g = 0.05f * f.rate;
    f.vx += c * g, f.vz += s * g;
    const float l = std::sqrt(native::Fmadd(f.vz, f.vz, f.vx * f.vx));
    const float cap = 0.2f * f.limit;
    if (cap < l) f.vx *= cap / l, f.vz *= cap / l;
    ++f.frames;
    f.x += f.vx, f.z += f.vz;
    float u = f.vy;
    if (u > 0.0f) u = u > 0.5f ? 0.5f : u;
    else u = u < -0.75f ? -0.75f : u;
    f.y += u;
    f.vy -= f.gravity;
    f.x = f.x < -10.0f ? -10.0f : f.x > 10.0f ? 10.0f : f.x;
    f.z = f.z < -10.0f ? -10.0f : f.z > 10.0f ? 10.0f : f.z;
    f.y = f.y < 0.0f ? 0.0f : f.y > 20.0f ? 20.0f : f.y;
}

void PlainContacts(PlainFighter& f, uint64_t attack, uint32_t flags) {
    std::memset(f.bytes, 0, 60);
    int code = (flags & 0x01) ? 4 : 0, result = 0;
    const uint64_t mask = attack & ~uint64_t{0x06000000};
    for (int i = 0; i < f.count && i < 64; ++i) {
        const uint64_t struck = f.words[i] & mask;
        if (i <= 18) {
            if (struck == 0) continue;
            if (i < 60) f.bytes[i] = 1;
            result = code;
        } else if (i != 19 && result == 0 && (f.words[i] & 0x500000)) {
            if (i < 60) f.bytes[i] = 5;
        }
    }
    f.result = result;
}

void BM_PlainMovement(benchmark::State& state) {
    PlainFighter f[2];
    f[0].index = 0, f[1].index = 1;
    float pairAngle = 0.1f;
    for (auto _ : state) {
        // The pair angle is state the step reads each frame, as the guest
        // step reads it from the game state: a constant here would let the
        // compiler fold both sines away.
        benchmark::DoNotOptimize(pairAngle);
        for (PlainFighter& p : f) PlainMove(p, pairAngle);
        benchmark::DoNotOptimize(f[0].x);
    }
}
BENCHMARK(BM_PlainMovement);

void BM_GuestMovement(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        for (GuestPtr<FighterRecord> f : w.fighters) {
            UpdateRunMovement(f.Address());
            IntegrateFighterMotion(f.Address());
        }
        benchmark::DoNotOptimize(w.fighters[0]->bodyX.raw);
    }
}
BENCHMARK(BM_GuestMovement);

void BM_PlainContacts(benchmark::State& state) {
    PlainFighter f;
    for (int i = 0; i < 64; ++i) f.words[i] = (i % 3 == 0) ? 0x100001u : 0u;
    for (auto _ : state) {
        PlainContacts(f, 0x1, 0x01);
        benchmark::DoNotOptimize(f.result);
    }
}
BENCHMARK(BM_PlainContacts);

void BM_GuestContacts(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        ApplyFighterContacts(w.fighters[0]);
        benchmark::DoNotOptimize(w.fighters[0]->hitResultCode.raw);
    }
}
BENCHMARK(BM_GuestContacts);

// The pair step of both fighters (push-out, stage walls, placement, pair
// measures and facing, part collision, both contact decisions at 60 parts).
void BM_GuestPairStep(benchmark::State& state) {
    World& w = TheWorld();
    // The step moves the fighters and rewrites their contact words: the other
    // benchmarks get their world back afterwards.
    std::vector<uint8_t> saved[2];
    for (int f = 0; f < 2; ++f) {
        const uint8_t* record = reinterpret_cast<const uint8_t*>(&*w.fighters[f]);
        saved[f].assign(record, record + sizeof(FighterRecord));
    }
    const game::flow::GameState savedState = *game::flow::GetGameState();
    const GuestPtr<game::framework::TaskNode> task(kPairTask);
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        UpdateFighterPair(task);
        benchmark::DoNotOptimize(game::flow::GetGameState()->pairDistance.raw);
    }
    // The processor time of one step over the frame's 16.7 ms, in percent.
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (state.iterations() > 0)
        state.counters["% of a 16.7 ms frame"] =
            100.0 * seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
    for (int f = 0; f < 2; ++f) std::memcpy(&*w.fighters[f], saved[f].data(), saved[f].size());
    *game::flow::GetGameState() = savedState;
}
BENCHMARK(BM_GuestPairStep);

ZUK_BENCH_RATIO(BM_GuestMovement, BM_PlainMovement, 3.0);
ZUK_BENCH_RATIO(BM_GuestContacts, BM_PlainContacts, 3.0);

}  // namespace fighter_steps_bench

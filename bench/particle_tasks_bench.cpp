// Two particle-task routines against host-native code doing the same work:
// a 64-point bolt's path and ribbon (the random zig-zag from both ends
// towards the middle, each step a turn about the axis facing the eye, then
// the camera-facing ribbon of two elements per point with its square end),
// and one frame of 100 falling drops (the fall towards terminal speed, the
// two-phase shimmer, the animation counter, the flip on a new cell and the
// two-sprite streak). The baselines hold the same values in host arrays of
// host floats, with their own copy of the random generator the game uses.
// Goal for both: at most 2 times the baseline.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "bench/particle_host.h"
#include "bench/ratio.h"
#include "fuzz/particle_world.h"
#include "game/effects/particles/particle_effects.h"
#include "game/framework/math/math_angle.h"
#include "game/effects/particles/particle_sprites.h"
#include "game/effects/particles/particle_strips.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/random.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"

namespace particle_tasks_bench {
using namespace guest;
using namespace game::effects;
using game::framework::Float4;
using game::framework::TaskNode;
namespace fn = game::framework::native;
using fn::Vec4;
using particle_bench::AdvanceHostAnim;
using particle_bench::HostAnim;

constexpr GuestAddress kBolt = 0x22000000;
constexpr GuestAddress kBoltPoints = 0x22001000;
constexpr GuestAddress kBoltElements = 0x22002000;
constexpr GuestAddress kDrops = 0x22100000;
constexpr uint32_t kPoints = 64;
constexpr int kDropCount = 100;

// Image values the routines read.
constexpr GuestAddress kRibbonFloorAddress = 0x820007DC;
constexpr GuestAddress kRibbonNarrowAddress = 0x82003F68;
constexpr float kHalf = 0.5f, kRibbonFloor = 0.25f, kRibbonNarrow = 0.9f, kUnitScale = 1.0f / 8388608.0f;
constexpr float kGapFactor = 1.0f, kAngleSpread = 0.1f, kAngleOffset = 0.05f, kSpacing = 1.0f, kWidth = 2.0f;
constexpr float kTickConstant = -10.0f, kAccel = 0.02f, kAlphaRange = 0.4f, kAlphaBase = 0.3f, kFlip = -1.0f;
constexpr float kTerminalSpeed = 0.05f;
// The drops never land while measured.
constexpr float kLandHeight = -3.0e38f;

const Vec4 kStart{-40.0f, 2.0f, -20.0f, 1.0f}, kEnd{40.0f, -2.0f, -20.0f, 1.0f};

float DropPhaseStep(int i, int k) { return 0.011f + 0.0007f * static_cast<float>((i * 7 + k * 3) % 17); }

struct World : particle_fuzz::ParticleWorld {
    World() {
        Reset();
        StoreFloat(kAnimMinRateAddress, kHalf);
        StoreFloat(kRibbonFloorAddress, kRibbonFloor);
        StoreFloat(kRibbonNarrowAddress, kRibbonNarrow);
        StoreFloat(::game::image::kUnitScale23, kUnitScale);
        game::framework::ResetRandomState();
        game::input::PadTime()->framesPerSecond = 60;
        game::input::PadTime()->frameStep = 1.0f;
        ParticleImageData& d = g_particleImageData;
        d.pulseScale = kGapFactor, d.arcAngleSpread = kAngleSpread, d.arcAngleOffset = kAngleOffset;
        d.animTickConstant = kTickConstant, d.dropAccelConstant = kAccel;
        d.shimmerAlphaRange = kAlphaRange, d.shimmerAlphaBase = kAlphaBase;
        g_spawnedImageData.flipConstant = kFlip;

        // A main bolt (square end) of 64 slots, as its start leaves it.
        std::memset(HostPtr(kBolt), 0, sizeof(BoltNode));
        GuestPtr<BoltNode> b(kBolt);
        b->endShape = 1;
        b->spacing = kSpacing;
        b->width = kWidth;
        b->capacity = kPoints;
        b->points = kBoltPoints;
        b->elements = kBoltElements;
        fn::Store(b->start, kStart);
        fn::Store(b->end, kEnd);

        // A hundred drops in mid-fall, each with a two-sprite streak.
        for (int i = 0; i < kDropCount; ++i) {
            GuestPtr<FallingDropNode> n = Drop(i);
            std::memset(HostPtr(n.Address()), 0, sizeof(FallingDropNode));
            for (uint32_t s = 0; s < 3; ++s) {
                n->sprites[s].base.x = static_cast<float>(i), n->sprites[s].base.y = 50.0f;
                n->sprites[s].base.w = 1.0f, n->sprites[s].scaleValue = 1.0f;
            }
            n->streakCount = 2;
            n->anim.frameCount = 4, n->anim.loopCount = 2, n->anim.period = 15;
            n->landHeight = kLandHeight;
            n->terminalSpeed = kTerminalSpeed;
            n->phaseStepA = DropPhaseStep(i, 0);
            n->phaseStepB = DropPhaseStep(i, 1);
        }
    }
    static GuestPtr<FallingDropNode> Drop(int i) {
        return GuestPtr<FallingDropNode>(kDrops + sizeof(FallingDropNode) * static_cast<uint32_t>(i));
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// The game's second generator, on host words, started from the game's state.
struct HostRandom {
    uint32_t state[game::framework::kTt800Size];
    uint32_t twist[2];
    int index;

    void From(const game::framework::RandomState& s) {
        for (int k = 0; k < game::framework::kTt800Size; ++k) state[k] = s.tt800State[k];
        twist[0] = s.tt800TwistTable[0], twist[1] = s.tt800TwistTable[1];
        index = s.tt800Index;
    }
    uint32_t Next() {
        constexpr int n = game::framework::kTt800Size;
        const auto mix = [&](uint32_t from, uint32_t x) { return from ^ (x >> 1) ^ twist[x & 1]; };
        if (index >= n || index < 0) {
            for (int k = 0; k < n - 7; ++k) state[k] = mix(state[k + 7], state[k]);
            for (int k = n - 7; k < n; ++k) state[k] = mix(state[k - (n - 7)], state[k]);
            index = 0;
        }
        uint32_t y = state[index++];
        y ^= (y << 7) & 0x2B5B2500u;
        y ^= (y << 15) & 0xDB8B0000u;
        y ^= y >> 16;
        return y;
    }
    float NextFloat() { return static_cast<float>(Next() & 0x7FFFFF) * kUnitScale; }
};

Vec4 Sub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
Vec4 Add(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Vec4 Scale(const Vec4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }

// ---- the bolt's path and ribbon --------------------------------------------------------------

void BM_BuildBoltPathAndRibbon(benchmark::State& state) {
    World& w = TheWorld();
    const GuestPtr<TaskNode> node(kBolt);
    const GuestPtr<BoltNode> b(kBolt);
    int32_t elements = 0;
    for (auto _ : state) {
        BuildLightningPath(node);
        elements = BuildRibbonStrip(node, GuestPtr<EffectElement>(kBoltElements), b->width,
                                    GuestPtr<Float4>(kBoltPoints), static_cast<int32_t>(b->pointCount));
        benchmark::DoNotOptimize(elements);
    }
    if (b->pointCount != kPoints) state.SkipWithError("the path did not fill its 64 slots");
    (void)w;
}
BENCHMARK(BM_BuildBoltPathAndRibbon);

struct HostElement {
    float u, v;
    uint32_t pad, mark;
    Vec4 position;
    Vec4 colour;
    float rest[4];
};

void BM_HostBoltPathAndRibbon(benchmark::State& state) {
    World& w = TheWorld();
    static Vec4 p[kPoints];
    static HostElement out[2 * kPoints];
    HostRandom random;
    random.From(game::framework::Randoms());
    const Vec4 eye{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t elements = 0;
    for (auto _ : state) {
        // The path.
        const uint32_t n = kPoints;
        p[0] = kStart;
        p[n - 1] = kEnd;
        const Vec4 v = Sub(kEnd, kStart);
        const Vec4 mid = Add(Scale(v, kHalf), kStart);
        const Vec4 axis = fn::Normalize3(fn::Cross3(fn::Cross3(Sub(mid, eye), v), v));
        const float gap = kSpacing * kGapFactor;
        const auto place = [&](uint32_t to, uint32_t from, uint32_t towards) {
            const Vec4 d = Sub(p[towards], p[from]);
            if (std::sqrt(fn::LengthSq3(d)) < gap) return false;
            const Vec4 dir = fn::Normalize3(d);
            const float angle = std::fma(random.NextFloat(), kAngleSpread, -kAngleOffset);
            float sn, cs;
            fn::AngleSinCos(angle * 0.5f, sn, cs);
            const Vec4 q{axis.x * sn, axis.y * sn, axis.z * sn, cs};
            const Vec4 r =
                fn::QuatMultiply(fn::QuatMultiply(q, Vec4{dir.x, dir.y, dir.z, 0.0f}), Vec4{-q.x, -q.y, -q.z, q.w});
            p[to] = Add(Scale(Vec4{r.x, r.y, r.z, dir.w}, kSpacing), p[from]);
            return true;
        };
        uint32_t count = 2, f = 1, back = n - 2;
        while (count < n) {
            if (!place(f, f - 1, back + 1)) break;
            ++count, ++f;
            if (count >= n) break;
            if (!place(back, back + 1, f - 1)) break;
            ++count, --back;
        }
        for (uint32_t j = back + 1, to = f; j < n; ++j, ++to) p[to] = p[j];

        // The ribbon, square-ended.
        Vec4 prev{0.0f, 0.0f, 0.0f, 1.0f}, offset{0.0f, 0.0f, 0.0f, 0.0f};
        const float d = 0.5f * kWidth;
        float t = 0.0f;
        const auto pair = [&](uint32_t i, const Vec4& first, const Vec4& second) {
            out[2 * i].position = first, out[2 * i].u = 0.0f, out[2 * i].v = t;
            out[2 * i + 1].position = second, out[2 * i + 1].u = 1.0f, out[2 * i + 1].v = t;
            t = t == 0.0f ? 1.0f : 0.0f;
        };
        for (uint32_t i = 0; i + 1 < count; ++i) {
            const Vec4 side = fn::Normalize3(fn::Cross3(Sub(p[i], eye), Sub(p[i + 1], p[i])));
            offset = Scale(Add(side, prev), 0.5f * d);
            prev = side;
            pair(i, Add(p[i], offset), Sub(p[i], offset));
        }
        pair(count - 1, Add(p[count - 1], offset), Sub(p[count - 1], offset));
        elements = static_cast<int32_t>(2 * count);
        benchmark::DoNotOptimize(elements);
        benchmark::DoNotOptimize(out);
    }
    if (elements != 2 * static_cast<int32_t>(kPoints)) state.SkipWithError("the host path did not fill its slots");
    (void)w;
}
BENCHMARK(BM_HostBoltPathAndRibbon);

ZUK_BENCH_RATIO(BM_BuildBoltPathAndRibbon, BM_HostBoltPathAndRibbon, 2.0);

// ---- a frame of falling drops ----------------------------------------------------------------

void BM_UpdateFallingDrops(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        for (int i = 0; i < kDropCount; ++i) UpdateFallingDrop(GuestPtr<TaskNode>(World::Drop(i).Address()));
        benchmark::DoNotOptimize(HostPtr(kDrops));
    }
    (void)w;
}
BENCHMARK(BM_UpdateFallingDrops);

struct HostSprite {
    float base[4];
    float alpha, scaleValue;
    uint16_t frame;
};
struct HostDrop {
    HostSprite sprites[3];
    uint8_t streakCount, lastCell;
    HostAnim anim;
    float landHeight, terminalSpeed, fallSpeed, phaseA, phaseStepA, phaseB, phaseStepB;
};

void BM_HostFallingDrops(benchmark::State& state) {
    World& w = TheWorld();
    static HostDrop drops[kDropCount];
    for (int i = 0; i < kDropCount; ++i) {
        HostDrop& h = drops[i];
        h = HostDrop{};
        for (HostSprite& s : h.sprites) s.base[0] = static_cast<float>(i), s.base[1] = 50.0f, s.base[3] = 1.0f;
        for (HostSprite& s : h.sprites) s.scaleValue = 1.0f;
        h.streakCount = 2;
        h.anim.frameCount = 4, h.anim.loopCount = 2, h.anim.period = 15;
        h.landHeight = kLandHeight, h.terminalSpeed = kTerminalSpeed;
        h.phaseStepA = DropPhaseStep(i, 0), h.phaseStepB = DropPhaseStep(i, 1);
    }
    HostRandom random;
    random.From(game::framework::Randoms());
    const float frameStep = 1.0f;
    for (auto _ : state) {
        for (HostDrop& d : drops) {
            HostSprite& e = d.sprites[0];
            const float ratio = d.fallSpeed / d.terminalSpeed;
            const float a = -std::fma(ratio, kAccel, -kAccel) * frameStep;
            float speed = d.fallSpeed;
            if (a > 0.0f) speed = speed + a;
            if (d.terminalSpeed < speed) speed = d.terminalSpeed;
            d.fallSpeed = speed;
            const float y0 = e.base[1];
            e.base[1] = y0 - speed;
            const uint32_t streak = d.streakCount > 2 ? 2 : d.streakCount;
            if (e.base[1] < d.landHeight) continue;  // never taken here
            float pa = d.phaseA + d.phaseStepA;
            if (pa > 1.0f) pa -= 1.0f;
            d.phaseA = pa;
            float pb = d.phaseB + d.phaseStepB;
            if (pb > 1.0f) pb -= 1.0f;
            d.phaseB = pb;
            const float t = fn::AngleSin(pa) * fn::AngleSin(pb) + 1.0f;
            e.alpha = std::fma(kHalf * t, kAlphaRange, kAlphaBase);
            const uint32_t cell = d.anim.loop * d.anim.frameCount + d.anim.frame;
            AdvanceHostAnim(d.anim, kTickConstant, frameStep);
            float f = 1.0f;
            if (static_cast<uint8_t>(cell) != d.lastCell) {
                d.lastCell = static_cast<uint8_t>(cell);
                if (random.Next() & 0x50) f = kFlip;
            }
            e.scaleValue *= f;
            e.frame = static_cast<uint16_t>(cell);
            const float dy = e.base[1] - y0;
            for (uint32_t i = 1; i <= streak; ++i) {
                HostSprite& s = d.sprites[i];
                s.frame = static_cast<uint16_t>(cell);
                s.scaleValue *= f;
                s.base[1] = dy * static_cast<float>(i) / static_cast<float>(streak + 1) + y0;
            }
        }
        benchmark::DoNotOptimize(drops);
    }
    (void)w;
}
BENCHMARK(BM_HostFallingDrops);

ZUK_BENCH_RATIO(BM_UpdateFallingDrops, BM_HostFallingDrops, 2.0);

}  // namespace particle_tasks_bench

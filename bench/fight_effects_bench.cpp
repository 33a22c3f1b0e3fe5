// Two fight-effect routines against host-native code doing the same work:
// the particle-burst update over twenty bursts of 32 particles (mode 0:
// clock, growth, move, accelerate, alpha, frame index, the kind's draw
// stamp), and the stage-edge proximity of 64 points against a 16-vertex
// record with a centre (the angle around the centre, the edge search, the
// cross and dot products, the weights). The baselines hold the same values
// in host arrays of host floats. Goal for both: at most 2 times the baseline.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "bench/ratio.h"
#include "game/effects/particles/effect_kind_tasks.h"
#include "game/effects/particles/particle_bursts.h"
#include "game/effects/stage/stage_edges.h"
#include "game/effects/stage/stage_effects.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace fight_effects_bench {
using namespace guest;
using namespace game::effects;
namespace fn = game::framework::native;

constexpr GuestAddress kNodes = 0x20000000;
constexpr GuestAddress kArrays = 0x20100000;
constexpr GuestAddress kRecord = 0x20200000;
constexpr GuestAddress kShape = 0x20210000;
constexpr GuestAddress kPoints = 0x20220000;
constexpr int kBursts = 20;
constexpr int kParticles = 32;
constexpr int kShapeVertices = 16;
constexpr int kQueryPoints = 64;
constexpr uint32_t kNodeBytes = sizeof(game::framework::TaskNode);

// Image values the two routines read.
constexpr GuestAddress kOneAddress = 0x820007C8;
constexpr GuestAddress kZeroAddress = 0x820007CC;
constexpr GuestAddress kBeyondAddress = 0x820007E8;
constexpr GuestAddress kReachAddress = 0x82003F2C;
constexpr GuestAddress kFlaggedWeightAddress = 0x820086B0;
constexpr GuestAddress kWeightAddress = 0x820086AC;
constexpr float kReach = 6.0f, kFlaggedWeight = 0.25f, kWeight = 0.125f, kBeyond = 0.75f;

float ShapeX(int j) { return 20.0f * std::cos(6.2831853f * static_cast<float>(j) / kShapeVertices) + 1.0f; }
float ShapeZ(int j) { return 14.0f * std::sin(6.2831853f * static_cast<float>(j) / kShapeVertices) - 2.0f; }
float PointX(int i) { return 24.0f * std::cos(0.37f * static_cast<float>(i)) * (0.4f + 0.01f * static_cast<float>(i)); }
float PointZ(int i) { return 18.0f * std::sin(0.37f * static_cast<float>(i)) * (0.4f + 0.01f * static_cast<float>(i)); }

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};

    World() {
        context.r1 = 0x2FFF0000;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        StoreFloat(kOneAddress, 1.0f);
        StoreFloat(kZeroAddress, 0.0f);
        StoreFloat(kBeyondAddress, kBeyond);
        StoreFloat(kReachAddress, kReach);
        StoreFloat(kFlaggedWeightAddress, kFlaggedWeight);
        StoreFloat(kWeightAddress, kWeight);
        // Twenty mode-0 bursts that neither fade nor end while measured.
        for (int b = 0; b < kBursts; ++b) {
            GuestPtr<EffectKindTask> n = Burst(b);
            std::memset(HostPtr(n.Address()), 0, kNodeBytes);
            n->ready = 1;
            n->count = kParticles;
            n->mode = 0;
            n->lifetime = 30000;
            n->lastFrame = 7;
            n->clockStep = 0.0f;
            n->growth = 0.0f;
            n->fade = 200.0f;
            n->fadeStep = 0.0f;
            n->stampIndex = static_cast<int16_t>(b % 13);
            n->drawSlot = static_cast<uint8_t>(40 + b);
            n->acceleration = game::framework::Float4{0.0f, 0.0f, 0.0f, 0.0f};
            n->particles = kArrays + 0x1000u * static_cast<uint32_t>(b);
            n->velocities = n->particles + 80u * kParticles;
            for (int i = 0; i < kParticles; ++i) {
                GuestPtr<BurstParticle> p(n->particles + 80u * static_cast<uint32_t>(i));
                std::memset(HostPtr(p.Address()), 0, 80);
                p->position.x = static_cast<float>(i), p->position.y = 1.0f, p->position.z = static_cast<float>(b);
                p->position.w = 1.0f;
                GuestPtr<ParticleVelocity> v(n->velocities + 16u * static_cast<uint32_t>(i));
                v->x = 0.0f, v->y = 0.0f, v->z = 0.0f, v->clock = static_cast<float>(i % 9);
            }
        }
        // The stage shape: 16 vertices around a centre, one edge in three flagged.
        for (int j = 0; j < kShapeVertices; ++j) {
            StoreFloat(kShape + 0x100 + 8u * j, ShapeX(j));
            StoreFloat(kShape + 0x100 + 8u * j + 4, ShapeZ(j));
            Store8(kShape + 0x200 + j, j % 3 == 0 ? 1 : 0);
        }
        StoreFloat(kShape + 0x300, 1.0f), StoreFloat(kShape + 0x304, 0.0f);
        StoreFloat(kShape + 0x308, -2.0f), StoreFloat(kShape + 0x30C, 1.0f);
        const GuestAddress shape = StageEdgeShapeFor(0);
        Store32(shape + 0, kShapeVertices);
        Store32(shape + 4, kShape + 0x100);
        Store32(shape + 8, kShape + 0x200);
        Store32(shape + 12, kShape + 0x300);
        BuildStageEdgeTable(GuestPtr<StageEdgeRecord>(kRecord), 0);
        for (int i = 0; i < kQueryPoints; ++i) {
            StoreFloat(kPoints + 16u * i, PointX(i)), StoreFloat(kPoints + 16u * i + 4, 0.0f);
            StoreFloat(kPoints + 16u * i + 8, PointZ(i)), StoreFloat(kPoints + 16u * i + 12, 1.0f);
        }
    }
    static GuestPtr<EffectKindTask> Burst(int b) {
        return GuestPtr<EffectKindTask>(kNodes + kNodeBytes * static_cast<uint32_t>(b));
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// ---- the burst update ----------------------------------------------------------------------

void BM_UpdateParticleBursts(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        for (int b = 0; b < kBursts; ++b) UpdateParticleBurst(World::Burst(b));
        benchmark::DoNotOptimize(HostPtr(World::Burst(0)->particles));
    }
    (void)w;
}
BENCHMARK(BM_UpdateParticleBursts);

struct HostParticle {
    float position[4];
    float float40, float44;
    uint8_t alpha, alive;
    int16_t frame;
};
struct HostVelocity {
    float x, y, z, clock;
};
struct HostBurst {
    float fade, fadeStep, clockStep, growth;
    float acceleration[3];
    int32_t lifetime, lastFrame, stampIndex;
    uint8_t drawSlot;
    bool ended;
    HostParticle particles[kParticles];
    HostVelocity velocities[kParticles];
};

void BM_HostParticleBursts(benchmark::State& state) {
    static HostBurst bursts[kBursts];
    static uint32_t stamps[13];
    static uint64_t slotBits[4];
    for (int b = 0; b < kBursts; ++b) {
        HostBurst& h = bursts[b];
        h = HostBurst{};
        h.fade = 200.0f, h.lifetime = 30000, h.lastFrame = 7, h.stampIndex = b % 13;
        h.drawSlot = static_cast<uint8_t>(40 + b);
        for (int i = 0; i < kParticles; ++i) {
            h.particles[i].position[0] = static_cast<float>(i), h.particles[i].position[1] = 1.0f;
            h.particles[i].position[2] = static_cast<float>(b), h.particles[i].position[3] = 1.0f;
            h.velocities[i].clock = static_cast<float>(i % 9);
        }
    }
    const uint32_t now = 0;
    for (auto _ : state) {
        for (HostBurst& h : bursts) {
            h.fade -= h.fadeStep;
            const uint8_t alpha = static_cast<uint8_t>(static_cast<int64_t>(h.fade));
            bool allExpired = true;
            for (int i = 0; i < kParticles; ++i) {
                HostParticle& p = h.particles[i];
                HostVelocity& v = h.velocities[i];
                const int32_t f = static_cast<int32_t>(v.clock);
                p.alive = 1;
                v.clock += h.clockStep;
                p.float40 += h.growth;
                p.float44 += h.growth;
                p.position[0] += v.x, p.position[1] += v.y, p.position[2] += v.z;
                v.x += h.acceleration[0], v.y += h.acceleration[1], v.z += h.acceleration[2];
                p.alpha = alpha;
                allExpired = allExpired && f >= h.lifetime;
                p.frame = static_cast<int16_t>(f <= h.lastFrame ? f : h.lastFrame);
            }
            if (allExpired) h.ended = true;
            if (stamps[h.stampIndex] < now) {
                stamps[h.stampIndex] = now;
                slotBits[h.drawSlot / 64 % 4] |= uint64_t{1} << (h.drawSlot % 64);
            }
        }
        benchmark::DoNotOptimize(bursts);
    }
}
BENCHMARK(BM_HostParticleBursts);

ZUK_BENCH_RATIO(BM_UpdateParticleBursts, BM_HostParticleBursts, 2.0);

// ---- the stage-edge proximity ----------------------------------------------------------------

void BM_MeasureStageEdgeProximity(benchmark::State& state) {
    World& w = TheWorld();
    const GuestPtr<StageEdgeRecord> record(kRecord);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kQueryPoints; ++i)
            sum += MeasureStageEdgeProximity(record, GuestPtr<game::framework::Float4>(kPoints + 16u * i));
        benchmark::DoNotOptimize(sum);
    }
    (void)w;
}
BENCHMARK(BM_MeasureStageEdgeProximity);

struct HostEdge {
    int32_t previous, vertex;
    uint8_t flag, corner;
    float startAngle, endAngle;
    fn::Vec4 edge;
    float inverseLength;
};
struct HostEdgeRecord {
    fn::Vec4 centre;
    fn::Vec4 vertices[kShapeVertices + 1];  // [0] the centre, as the record lays it before the vertices
    HostEdge edges[kShapeVertices];
    int32_t count;
};

fn::Vec4 Sub(const fn::Vec4& a, const fn::Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

void BM_HostStageEdgeProximity(benchmark::State& state) {
    static HostEdgeRecord r;
    static fn::Vec4 points[kQueryPoints];
    // The record built as the game builds it, into host values.
    r.centre = fn::Vec4{1.0f, 0.0f, -2.0f, 1.0f};
    r.vertices[0] = r.centre;
    r.count = kShapeVertices;
    float previousAngle = 0.0f;
    for (int j = 0; j < kShapeVertices; ++j) {
        const fn::Vec4 v{ShapeX(j), 0.0f, ShapeZ(j), 1.0f};
        r.vertices[j + 1] = v;
        HostEdge& e = r.edges[j];
        if (j > 0) {
            const fn::Vec4 before = r.vertices[j];
            e.edge = Sub(v, before);
            e.inverseLength = 1.0f / std::sqrt(fn::LengthSq3(e.edge));
            e.corner = fn::Dot3(e.edge, Sub(r.centre, before)) < 0.0f || fn::Dot3(e.edge, Sub(v, r.centre)) < 0.0f;
        }
        float a = fn::AngleAtan2(v.z - r.centre.z, v.x - r.centre.x, game::framework::RadiansToAngle());
        if (a < 0.0f) a += 1.0f;
        if (j > 0 && a == 0.0f) a = 1.0f;
        e.vertex = j, e.previous = j - 1, e.flag = j % 3 == 0 ? 1 : 0;
        e.startAngle = previousAngle, e.endAngle = a;
        previousAngle = a;
    }
    for (int i = 0; i < kQueryPoints; ++i) points[i] = fn::Vec4{PointX(i), 0.0f, PointZ(i), 1.0f};
    const float toTurns = game::framework::RadiansToAngle();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const fn::Vec4& p : points) {
            const fn::Vec4 rel = Sub(p, r.centre);
            const float angle = fn::AngleAtan2(rel.z, rel.x, toTurns);
            const float a = angle - std::floor(angle);
            int32_t k;
            if (angle < 0.0f) {
                k = r.count - 1;
                while (k > 0 && a < r.edges[k].startAngle) --k;
            } else {
                k = r.count > 1 ? 1 : 0;
                while (k < r.count - 1 && r.edges[k].endAngle < a) ++k;
            }
            const HostEdge& e = r.edges[k];
            const fn::Vec4 vb = r.vertices[e.vertex + 1], va = r.vertices[e.previous + 1];
            const fn::Vec4 toEnd = Sub(p, vb);
            const fn::Vec4 x = fn::Cross3(toEnd, e.edge);
            float result;
            if (x.y < 0.0f) {
                result = e.flag != 0 ? 1.0f : kBeyond;
            } else {
                float d;
                if (e.corner == 1) {
                    const fn::Vec4 toStart = Sub(p, va);
                    if (fn::Dot3(toEnd, e.edge) < 0.0f && fn::Dot3(toStart, e.edge) > 0.0f) d = x.y * e.inverseLength;
                    else d = std::fmin(std::sqrt(fn::LengthSq3(toStart)), std::sqrt(fn::LengthSq3(toEnd)));
                } else {
                    d = x.y * e.inverseLength;
                }
                result = d >= kReach ? 0.0f : (kReach - d) * (e.flag == 1 ? kFlaggedWeight : kWeight);
            }
            sum += result;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_HostStageEdgeProximity);

ZUK_BENCH_RATIO(BM_MeasureStageEdgeProximity, BM_HostStageEdgeProximity, 2.0);

}  // namespace fight_effects_bench

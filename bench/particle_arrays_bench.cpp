// Two particle-task updates against host-native code doing the same work:
// one frame of a 90-particle array in the banded mode inside the attractor
// zone (the animation counter, gravity and the speed floor, the zone test,
// the drift eased toward the filtered field sum, the surface hold, the band
// lookup with its side test and plane distance, the surface blend and the
// fade), and one frame of the 40-puff pool (the animation counter, velocity
// and drift eased toward their targets, ageing, scale and alpha). Each
// iteration starts from the same state, copied back in both. The baselines
// hold the same values in host arrays of host floats; the field sum the
// baseline adds is the value the (empty) field answers.
// Goals: the array at most 3 times its baseline, the pool at most 2 times.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/particle_host.h"
#include "bench/ratio.h"
#include "fuzz/particle_world.h"
#include "game/effects/particles/particle_arrays.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_pool.h"
#include "game/effects/stage/force_fields.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"

namespace particle_arrays_bench {
using namespace guest;
using namespace game::effects;
using game::framework::Float4;
using game::framework::TaskNode;
namespace fn = game::framework::native;
using fn::Vec4;
using particle_bench::AdvanceHostAnim;
using particle_bench::HostAnim;

constexpr GuestAddress kMaster = 0x22000000, kArray = 0x22000200, kPoolNode = 0x22000400;
constexpr GuestAddress kRecords = 0x22010000, kMotions = 0x22020000;
constexpr GuestAddress kPuffEntries = 0x22030000, kPuffStates = 0x22040000;
constexpr GuestAddress kManager = 0x22050000;
constexpr int kCount = 90;
constexpr float kGravity = 0.01f, kLowest = -0.5f, kBlend = 0.25f, kForceScale = 1.5f, kDamp = 0.5f;
constexpr float kBlendRate = 0.9f, kRampEnd = 50.0f, kFlip = 1.0f, kXThreshold = -100.0f;
constexpr float kBand0 = -5.0f, kBand1 = 0.0f, kBand2 = 5.0f, kBound = -50.0f, kTick = -10.0f;
constexpr float kEase = 0.1f, kSlope = 1.5f, kStart = 0.4f, kAlphaScale = 2.0f;

struct World : particle_fuzz::ParticleWorld {
    World() {
        Reset();
        const struct {
            GuestAddress a;
            float v;
        } constants[] = {
            {0x820007E8, -1.0f},  {0x82003F2C, kRampEnd},    {0x8200E82C, kBound}, {0x8200ED00, kBound},
            {0x8200ECF8, kBand0}, {0x8200EBC4, kBand1},      {0x8200ECFC, kBand2}, {0x820040F0, kXThreshold},
            {0x82008A4C, kDamp},  {0x82004130, kBlendRate},  {0x8200EBCC, 1.0e9f}, {0x82006F18, kSlope},
            {0x82004140, kStart}, {0x820007D8, kAlphaScale}, {0x820007C8, 1.0f},   {0x820007CC, 0.0f}};
        for (const auto& c : constants) StoreFloat(c.a, c.v);
        g_particleImageData.animTickConstant = kTick;
        g_spawnedImageData.flipConstant = kFlip;
        game::input::PadTime()->frameStep = 1.0f;
        game::input::PadTime()->framesPerSecond = 60;
        game::flow::CurrentStage()->stageKind = 1;
        // The path along z and its band tables.
        for (uint32_t i = 0; i < kBandPathPoints; ++i) {
            const GuestAddress p = kBandPathAddress + 16 * i;
            StoreFloat(p, 0.0f), StoreFloat(p + 4, 0.0f), StoreFloat(p + 8, -30.0f + 10.0f * i),
                StoreFloat(p + 12, 1.0f);
        }
        SetUpBandTables(GuestPtr<TaskNode>(kArray));
        // An empty field manager.
        std::memset(HostPtr(kManager), 0, sizeof(ForceFieldManager));
        GuestPtr<ForceFieldManager>(kManager)->strengthScale = 1.0f;
        Store32(kForceFieldManagerWord, kManager);
        // The master's zone: a wide box around the origin.
        std::memset(HostPtr(kMaster), 0, 416);
        fn::Mat44 zone{};
        zone.m[0][0] = zone.m[2][2] = 0.01f, zone.m[3][3] = 1.0f;
        fn::Store(GuestPtr<ParticleMasterNode>(kMaster)->zone, zone);
        std::memset(HostPtr(kArray), 0, 416);
        GuestPtr<TaskNode>(kArray)->parent = GuestPtr<TaskNode>(kMaster);
        GuestPtr<ParticleArrayNode> a(kArray);
        a->records = kRecords, a->motions = kMotions, a->count = kCount, a->activeCount = kCount;
        a->gravity = kGravity, a->lowestSpeed = kLowest, a->driftBlend = kBlend, a->forceScale = kForceScale;
        a->fadeFrames = 60000, a->fadeFramesF = 60000.0f, a->ageFrames = 30000, a->ageFramesF = 30000.0f;
        for (int i = 0; i < kCount; ++i) {
            GuestPtr<ParticleRecord> r(kRecords + 80 * i);
            GuestPtr<ParticleMotion> m(kMotions + sizeof(ParticleMotion) * i);
            std::memset(HostPtr(r.Address()), 0, 80);
            std::memset(HostPtr(m.Address()), 0, sizeof(ParticleMotion));
            r->inUse = 1;
            fn::Store(r->base, Vec4{5.0f + 0.1f * i, 0.0f, -20.0f + 0.4f * i, 1.0f});
            fn::Store(m->velocity, Vec4{0.01f, -0.02f, 0.01f, 0.0f});
            fn::Store(m->drift, Vec4{0.0f, 0.0f, 0.0f, 1.0f});
            m->anim.frameCount = 8, m->anim.loopCount = 4, m->anim.period = 15;
            m->motionState = static_cast<int16_t>(i & 1);
            m->holdCounter = 100;
            m->surfaceHeight = -1.0f;
            m->surfaceBlend = 1.0f, m->band = 1.0f, m->ageValue = 1.0f;
        }
        // The field answer the baseline adds.
        GuestStackFrame frame(32);
        GuestPtr<Float4> p = frame.Alloc<Float4>(), v = frame.Alloc<Float4>();
        fn::Store(*p, Vec4{5, 0, -20, 1});
        SumFilteredForceFields(GuestPtr<ForceFieldManager>(kManager), p, v);
        field = fn::Load(*v);
        arrayState.assign(HostPtr(kRecords), HostPtr(kRecords) + 80 * kCount);
        motionState.assign(HostPtr(kMotions), HostPtr(kMotions) + sizeof(ParticleMotion) * kCount);
        nodeState.assign(HostPtr(kArray), HostPtr(kArray) + 416);

        // The pool: 40 live puffs, no pending ones, no manager field.
        std::memset(HostPtr(kPoolNode), 0, 416);
        GuestPtr<PuffEmitterNode> e(kPoolNode);
        e->puffEntries = kPuffEntries, e->puffStates = kPuffStates, e->easeRate = kEase;
        fn::Store(e->targetVelocity, Vec4{0.0f, 0.05f, 0.02f, 1.0f});
        for (uint32_t i = 0; i < kPuffCount; ++i) {
            GuestPtr<ParticleRecord> r(kPuffEntries + 80 * i);
            GuestPtr<PuffState> s(kPuffStates + sizeof(PuffState) * i);
            std::memset(HostPtr(r.Address()), 0, 80);
            std::memset(HostPtr(s.Address()), 0, sizeof(PuffState));
            r->inUse = 1;
            s->puffFighter = static_cast<uint16_t>(i & 1), s->puffLife = 60000, s->puffMirror = 1.0f;
            s->puffAnim.frameCount = 8, s->puffAnim.loopCount = 4, s->puffAnim.period = 20;
            fn::Store(s->puffVelocity, Vec4{0.01f * i, 0.02f, 0.0f, 0.0f});
        }
        puffEntries.assign(HostPtr(kPuffEntries), HostPtr(kPuffEntries) + 80 * kPuffCount);
        puffStates.assign(HostPtr(kPuffStates), HostPtr(kPuffStates) + sizeof(PuffState) * kPuffCount);
    }
    void RestoreArray() {
        std::memcpy(HostPtr(kRecords), arrayState.data(), arrayState.size());
        std::memcpy(HostPtr(kMotions), motionState.data(), motionState.size());
        std::memcpy(HostPtr(kArray), nodeState.data(), nodeState.size());
    }
    void RestorePool() {
        std::memcpy(HostPtr(kPuffEntries), puffEntries.data(), puffEntries.size());
        std::memcpy(HostPtr(kPuffStates), puffStates.data(), puffStates.size());
    }
    Vec4 field{};
    std::vector<uint8_t> arrayState, motionState, nodeState, puffEntries, puffStates;
};

World& TheWorld() {
    static World world;
    return world;
}

// ---- host forms ----

struct HostParticle {
    Vec4 base, offset;
    uint16_t frame;
    uint8_t inUse;
};
struct HostMotion {
    Vec4 velocity, drift;
    HostAnim anim;
    int16_t motionState, fadePhase, ageing;
    uint16_t fadeCounter, ageCounter;
    int16_t hold;
    float fade, blend, band, ageValue, height;
};
struct HostArray {
    HostParticle p[kCount];
    HostMotion m[kCount];
    fn::Mat44 zone;
    Vec4 planes[6], joints[5], path[7];
    float lengths[6];
    int32_t active;
};

HostArray MakeHostArray(const World& w) {
    HostArray h{};
    h.zone = fn::Load(GuestPtr<ParticleMasterNode>(kMaster)->zone);
    for (int i = 0; i < 6; ++i) h.planes[i] = fn::Load(*GuestPtr<Float4>(kBandPlanesAddress + 16 * i));
    for (int i = 0; i < 5; ++i) h.joints[i] = fn::Load(*GuestPtr<Float4>(kBandJointsAddress + 16 * i));
    for (int i = 0; i < 7; ++i) h.path[i] = fn::Load(*GuestPtr<Float4>(kBandPathAddress + 16 * i));
    for (int i = 0; i < 6; ++i) h.lengths[i] = LoadFloat(kBandLengthsAddress + 4 * i);
    for (int i = 0; i < kCount; ++i) {
        GuestPtr<ParticleRecord> r(kRecords + 80 * i);
        GuestPtr<ParticleMotion> m(kMotions + sizeof(ParticleMotion) * i);
        h.p[i] = {fn::Load(r->base), fn::Load(r->offset), 0, r->inUse};
        HostMotion& hm = h.m[i];
        hm.velocity = fn::Load(m->velocity), hm.drift = fn::Load(m->drift);
        hm.anim = {m->anim.frame, m->anim.loop, m->anim.frameCount, m->anim.loopCount, m->anim.counter, m->anim.period};
        hm.motionState = m->motionState, hm.fadePhase = m->fadePhase, hm.ageing = m->ageing;
        hm.fadeCounter = m->fadeCounter, hm.ageCounter = m->ageCounter, hm.hold = m->holdCounter;
        hm.fade = m->fade, hm.blend = m->surfaceBlend, hm.band = m->band, hm.ageValue = m->ageValue;
        hm.height = m->surfaceHeight;
    }
    h.active = kCount;
    (void)w;
    return h;
}

void HostArrayFrame(HostArray& h, const Vec4& field) {
    const float keep = 1.0f - kBlend, ageingSpeed = kRampEnd;
    for (int i = 0; i < kCount; ++i) {
        HostParticle& r = h.p[i];
        if (r.inUse == 0) continue;
        HostMotion& m = h.m[i];
        r.frame = static_cast<uint16_t>(m.anim.frame + m.anim.frameCount * m.anim.loop);
        AdvanceHostAnim(m.anim, kTick, 1.0f);
        Vec4& vel = m.velocity;
        vel.y -= kGravity;
        if (vel.y < kLowest) vel.y = kLowest;
        Vec4 p{r.base.x + r.offset.x, r.base.y + r.offset.y, r.base.z + r.offset.z, r.base.w + r.offset.w};
        const Vec4 z = fn::TransformPoint(h.zone, Vec4{p.x, p.y, p.z, 1.0f});
        Vec4& drift = m.drift;
        if (!(-1.0f < z.x && z.x < 1.0f && -1.0f < z.z && z.z < 1.0f)) {
            drift = Vec4{drift.x * keep, drift.y * keep, drift.z * keep, drift.w * keep};
        } else {
            const Vec4 t{field.x * kForceScale, field.y * kForceScale, field.z * kForceScale, field.w * kForceScale};
            const float w = drift.w;
            drift = fn::Lerp4(drift, t, kBlend);
            drift.w = w;
            if (std::sqrt(fn::LengthSq3(drift)) > ageingSpeed) m.ageing = 1;
        }
        if (m.ageing == 1) {
            m.ageCounter = static_cast<uint16_t>(m.ageCounter + 1);
            m.ageValue = 1.0f - static_cast<float>(m.ageCounter) / 30000.0f;
            if (m.ageCounter >= 30000) {
                r.inUse = 0, --h.active;
                continue;
            }
        }
        p = Vec4{p.x + vel.x + drift.x, p.y + vel.y + drift.y, p.z + vel.z + drift.z, p.w};
        bool dies = false;
        if (m.motionState == 0) {
            if ((p.z < kBound || p.x < kBound) && p.y < r.base.y && vel.y < 0.0f) m.hold = 0;
            else if (p.y > m.height) m.motionState = 1;
        } else if (m.motionState == 1) {
            if (p.y < m.height) {
                if (vel.y < 0.0f) vel.y *= kDamp;
                r.offset.y = m.height - r.base.y;
            }
            const int band = p.z < kBand0 ? 0 : p.z < kBand1 ? 1 : p.z < kBand2 ? 2 : 3;
            if (band < 3 && (p.z < kBound || p.x < kBound)) {
                m.motionState = 0;
            } else {
                if (p.x > kXThreshold) {
                    Vec4 v{p.x - h.path[band + 1].x, 0.0f, p.z - h.path[band + 1].z, p.w - h.path[band + 1].w};
                    const int band2 = band + (fn::Cross3(v, h.joints[band]).y > 0.0f ? 0 : 1);
                    const Vec4& pl = h.planes[band2];
                    const float d = pl.x * p.x + pl.y * p.y + pl.z * p.z + pl.w;
                    const float f = d * (kFlip / h.lengths[band2]);
                    if (f <= 0.0f) dies = true;
                    else m.band = f > 1.0f ? 1.0f : f;
                }
                if (!dies) m.blend = fn::Fmadd(m.blend - 1.0f, kBlendRate, 1.0f);
            }
        }
        if (dies) {
            r.inUse = 0, --h.active;
            continue;
        }
        r.offset.x += vel.x + 0.0f, r.offset.y += vel.y, r.offset.z += vel.z;
        r.offset.x += drift.x, r.offset.y += drift.y, r.offset.z += drift.z;
        if (m.fadePhase == 0) {
            m.fadeCounter = static_cast<uint16_t>(m.fadeCounter + 1);
            m.fade = static_cast<float>(m.fadeCounter) / 60000.0f;
            if (m.fadeCounter >= 60000) m.fade = 1.0f, m.fadePhase = 1;
        }
    }
}

void BM_UpdateParticleArray(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        w.RestoreArray();
        UpdateParticleArrayTask(GuestPtr<TaskNode>(kArray));
        benchmark::DoNotOptimize(Load32(kRecords + 76));
    }
}
BENCHMARK(BM_UpdateParticleArray);

void BM_HostParticleArray(benchmark::State& state) {
    World& w = TheWorld();
    const HostArray start = MakeHostArray(w);
    HostArray h = start;
    for (auto _ : state) {
        std::memcpy(&h, &start, sizeof(HostArray));
        HostArrayFrame(h, w.field);
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_HostParticleArray);

ZUK_BENCH_RATIO(BM_UpdateParticleArray, BM_HostParticleArray, 3.0);

// ---- the pool ----

struct HostPuff {
    Vec4 offset, velocity, drift;
    HostAnim anim;
    uint16_t age, life, fighter;
    float mirror, scale, shade, alpha;
    uint16_t frame;
    uint8_t inUse;
};
struct HostPool {
    HostPuff puffs[kPuffCount];
    int32_t live[2];
    Vec4 target;
};

void BM_UpdateParticlePool(benchmark::State& state) {
    World& w = TheWorld();
    Store32(kForceFieldManagerWord, 0);
    for (auto _ : state) {
        w.RestorePool();
        UpdateParticlePoolTask(GuestPtr<TaskNode>(kPoolNode));
        benchmark::DoNotOptimize(Load32(kPuffEntries + 76));
    }
    Store32(kForceFieldManagerWord, kManager);
}
BENCHMARK(BM_UpdateParticlePool);

void BM_HostParticlePool(benchmark::State& state) {
    TheWorld();
    HostPool start{};
    start.target = Vec4{0.0f, 0.05f, 0.02f, 1.0f};
    for (uint32_t i = 0; i < kPuffCount; ++i) {
        HostPuff& p = start.puffs[i];
        p.inUse = 1, p.fighter = static_cast<uint16_t>(i & 1), p.life = 60000, p.mirror = 1.0f;
        p.anim = {0, 0, 8, 4, 0, 20};
        p.velocity = Vec4{0.01f * i, 0.02f, 0.0f, 0.0f};
    }
    HostPool h = start;
    const Vec4 w{0.0f, 0.0f, 0.0f, 0.0f};
    for (auto _ : state) {
        std::memcpy(&h, &start, sizeof(HostPool));
        for (HostPuff& p : h.puffs) {
            if (p.inUse != 1) continue;
            p.frame = static_cast<uint16_t>(p.anim.frame + p.anim.frameCount * p.anim.loop);
            AdvanceHostAnim(p.anim, kTick, 1.0f);
            const float vw = p.velocity.w, dw = p.drift.w;
            p.velocity = fn::Lerp4(p.velocity, h.target, kEase), p.velocity.w = vw;
            p.drift = fn::Lerp4(p.drift, w, kEase), p.drift.w = dw;
            p.offset.x += p.velocity.x, p.offset.y += p.velocity.y, p.offset.z += p.velocity.z;
            p.offset.x += p.drift.x, p.offset.y += p.drift.y, p.offset.z += p.drift.z;
            p.age = static_cast<uint16_t>(p.age + 1);
            if (p.age >= p.life) {
                p.inUse = 0;
                if (p.fighter < 2) --h.live[p.fighter];
            }
            const float t = static_cast<float>(p.age) / static_cast<float>(p.life);
            const float v = fn::Fmadd(t, kSlope, kStart);
            p.scale = v * p.mirror, p.shade = v, p.alpha = (1.0f - t) * kAlphaScale;
        }
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_HostParticlePool);

ZUK_BENCH_RATIO(BM_UpdateParticlePool, BM_HostParticlePool, 2.0);

}  // namespace particle_arrays_bench

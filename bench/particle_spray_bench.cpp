// A particle spray's update over 64 launched particles (nine displayed
// values, ten clamped channel steps, the damped move and the draw-slot bit)
// against host-native code doing the same work on host arrays of host
// floats. Each iteration starts from the same state, copied back in both.
// Goal: the spray at most 2 times its baseline.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "fuzz/fight_world.h"
#include "game/effects/particles/particle_spray.h"
#include "game/effects/particles/spray_recipes.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "runtime/function_table.h"

namespace particle_spray_bench {
using namespace guest;
using namespace game::effects;
using game::framework::Float4;
using game::framework::TaskNode;

constexpr uint32_t kCount = 64;
constexpr GuestAddress kTables = 0x22000000, kPoolMemory = 0x22100000;
constexpr uint32_t kPoolBytes = 0x100000;

struct SprayWorld : fuzz::FightWorld {
    GuestPtr<TaskNode> node;
    std::vector<uint8_t> work, block;

    SprayWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        const GuestAddress templ = kTables, modifier = templ + 72, channels = modifier + 24;
        const GuestAddress preset = channels + sizeof(SprayChannelBlock), style = preset + 44, colour = style + 16;
        std::memset(HostPtr(kTables), 0, colour + 16 - kTables);
        GuestPtr<SprayEmission> t(templ);
        t->radiusBase = 0.5f, t->radiusRange = 1.0f, t->spreadBox = {2, 2, 2, 0}, t->spreadCentre = {1, 1, 1, 0};
        t->speedBase = 1.0f, t->speedRange = 2.0f, t->drift = {0.0f, -0.01f, 0.0f, 0.0f};
        const float m[6] = {1, 1, 1, 0.95f, 1, 1};
        for (int i = 0; i < 6; ++i) StoreFloat(modifier + 4 * i, m[i]);
        GuestPtr<SprayChannelBlock> b(channels);
        for (uint32_t k = 0; k < 10; ++k) {
            b->channels[k].start = 1.0f, b->channels[k].rate = -1.0f, b->channels[k].end = 0.0f;
        }
        b->channels[10].start = 100.0f, b->channels[10].end = 100.0f;
        GuestPtr<SprayPreset> p(preset);
        p->emissionTemplate = templ, p->emissionModifier = modifier, p->rateFactor = 1.0f;
        p->sizeXBase = 1.0f, p->lifeBase = 1000.0f, p->channelBlock = channels;
        Store16(style + 12, 8);
        for (int c = 0; c < 4; ++c) StoreFloat(colour + 4 * c, 1.0f);
        SpawnedImageData d{};
        d.minNormalLength = 0.001f, d.cubeScale = 2.0f, d.flipThreshold = 0.5f;
        g_spawnedImageData = d;
        SprayImageData s{};
        s.presetTable = preset, s.presetCount = 1, s.styleTable = style, s.styleCount = 1;
        g_sprayImageData = s;
        auto pool = game::fight::PoolCreate(kPoolMemory, kPoolBytes, 4096, 0);
        Store32(kEffectBlockPoolWordAddress, pool.Address());
        game::fight::ObjectControl()->timeScale = 1.0f;
        SpawnParticleSpray({}, {}, GuestPtr<Float4>(colour), kCount, 0, 0);
        for (GuestPtr<TaskNode> n = game::framework::Scheduler()->manager->firstActive; n; n = n->next)
            if (!game::framework::IsFreeTask(n) && n->wordB == GUEST_ADDRESS_OF(UpdateParticleSpray)) node = n;
        game::framework::RunTaskList(game::framework::Scheduler()->manager);  // start, all 64 launched
        work.assign(HostPtr(node.Address()), HostPtr(node.Address()) + sizeof(TaskNode));
        const GuestAddress e = ParticleSprayOf(node)->entries;
        block.assign(HostPtr(e), HostPtr(e) + kCount * kSprayParticleBytes);
    }
    void Restore() {
        std::memcpy(HostPtr(node.Address()), work.data(), work.size());
        std::memcpy(HostPtr(ParticleSprayOf(node)->entries), block.data(), block.size());
    }
};
SprayWorld& TheWorld() {
    static SprayWorld w;
    return w;
}

void BM_UpdateSpray(benchmark::State& state) {
    SprayWorld& w = TheWorld();
    for (auto _ : state) {
        w.Restore();
        UpdateParticleSpray(w.node);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UpdateSpray);

// The same particles on the host.
struct HostParticle {
    float position[4], vector2[4], colour[4];
    float scaleX, scaleY, param6;
    uint16_t cell;
    uint8_t visible;
    float value[10], rate[10];
    float velocity[4];
};
struct HostDescriptor {
    float start, rate, end;
};
struct HostSpray {
    HostParticle p[kCount];
    HostDescriptor d[11];
    float base[4], drift[4], damping, emitValue, emitRate;
    uint16_t firstFrame, frameCount;
    uint64_t slotBits[2];
};

HostSpray MakeHostSpray() {
    SprayWorld& w = TheWorld();
    w.Restore();
    const ParticleSpray& s = *ParticleSprayOf(w.node);
    HostSpray h{};
    for (uint32_t i = 0; i < kCount; ++i) {
        const SpriteEntry& e = *GuestPtr<SpriteEntry>(s.entries + sizeof(SpriteEntry) * i);
        const SprayParticleState& st =
            *GuestPtr<SprayParticleState>(s.entries + sizeof(SpriteEntry) * kCount + sizeof(SprayParticleState) * i);
        HostParticle& q = h.p[i];
        const Float4 pos = e.position, v2 = e.vector2, vel = st.velocity;
        q.position[0] = pos.x, q.position[1] = pos.y, q.position[2] = pos.z;
        q.vector2[0] = v2.x, q.vector2[1] = v2.y, q.vector2[2] = v2.z;
        q.velocity[0] = vel.x, q.velocity[1] = vel.y, q.velocity[2] = vel.z;
        q.visible = e.visible;
        for (int k = 0; k < 10; ++k) q.value[k] = st.channels[k].value, q.rate[k] = st.channels[k].rate;
    }
    GuestPtr<SprayChannelBlock> b(s.channelBlock);
    for (int k = 0; k < 11; ++k) h.d[k] = {b->channels[k].start, b->channels[k].rate, b->channels[k].end};
    const Float4 base = s.baseColour, drift = s.emission.drift;
    h.base[0] = base.x, h.base[1] = base.y, h.base[2] = base.z, h.base[3] = base.w;
    h.drift[0] = drift.x, h.drift[1] = drift.y, h.drift[2] = drift.z;
    h.damping = s.emission.damping;
    h.frameCount = 8;
    return h;
}

inline float HostStep(const HostDescriptor& d, float& value, float& rate, float t) {
    if (rate == 0.0f) return value;
    float v = std::fmaf(rate, t, value);
    const float lo = d.start < d.end ? d.start : d.end, hi = d.start < d.end ? d.end : d.start;
    if (v <= lo) v = lo, rate = 0.0f;
    if (v >= hi) v = hi, rate = 0.0f;
    value = v;
    return v;
}

void HostSprayFrame(HostSpray& h, float t) {
    const int32_t m = static_cast<int32_t>(t);
    const float fr = t - static_cast<float>(m);
    float power = h.damping;
    for (int32_t i = 0; i < m; ++i) power *= h.damping;
    const float decay = power * std::fmaf(1.0f / h.damping - 1.0f, 1.0f - fr, 1.0f);
    for (HostParticle& q : h.p) {
        if (q.visible == 0) continue;
        q.scaleX = q.value[1], q.scaleY = q.value[2], q.param6 = q.value[3];
        float phase = q.value[4];
        if (phase < 0.0f) phase = 0.0f;
        q.cell =
            static_cast<uint16_t>(h.firstFrame + static_cast<uint16_t>(static_cast<int64_t>(phase * h.frameCount)));
        q.colour[3] = q.value[5] * h.base[3];
        q.colour[0] = q.value[6] * h.base[0];
        q.colour[1] = q.value[7] * h.base[1];
        q.colour[2] = q.value[8] * h.base[2];
        HostStep(h.d[0], q.value[0], q.rate[0], t);
        if (q.value[0] <= 0.0f) {
            q.visible = 0;
            continue;
        }
        for (int k = 1; k < 10; ++k) HostStep(h.d[k], q.value[k], q.rate[k], t);
        for (int c = 0; c < 3; ++c) q.vector2[c] += (q.velocity[c] + h.drift[c]) * t;
        for (int c = 0; c < 3; ++c) q.velocity[c] *= decay;
    }
    h.emitValue = h.d[10].start, h.emitRate = h.d[10].rate;
    HostStep(h.d[10], h.emitValue, h.emitRate, t);
    h.slotBits[0] |= 1ull;
}

void BM_HostSpray(benchmark::State& state) {
    const HostSpray start = MakeHostSpray();
    HostSpray h = start;
    for (auto _ : state) {
        h = start;
        HostSprayFrame(h, 1.0f);
        benchmark::DoNotOptimize(h);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostSpray);

ZUK_BENCH_RATIO(BM_UpdateSpray, BM_HostSpray, 2.0);

}  // namespace particle_spray_bench

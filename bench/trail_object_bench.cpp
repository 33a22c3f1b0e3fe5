// One trail object's update at its full fourteen samples with an edge ribbon:
// both curves gathered from the history's rings (the plain one and the one
// tapered between the rings), each sampled through the spline table at eight
// inserted points a span (119 points), the arc length shared out over the
// first, and the 238 ribbon vertices written with their colour ramps and
// polar texture coordinates; then the draw slot, the slot phase and the life.
// The baseline does the same work on host arrays of host floats. Each
// iteration starts from the same trail state, copied back in both.
// Goal: the trail at most 2 times its baseline.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "fuzz/trail_world.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/trails/trail_objects.h"
#include "game/effects/trails/trails.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/records/fighter_record.h"

namespace trail_object_bench {
using namespace guest;
using namespace game::effects;
using game::framework::Float4;
using game::framework::TaskNode;

constexpr int32_t kTrailPoints = 14;
constexpr int32_t kSlot = 3;

struct TrailBenchWorld : fuzz::TrailWorld {
    GuestPtr<TaskNode> node;
    std::vector<uint8_t> saved;

    TrailBenchWorld() {
        using namespace game;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        // Sampled points along a smooth bend, the second point one unit off the first.
        for (uint32_t i = 0; i < kSampleWords; ++i)
            StoreFloat(kSamples + 4 * i, std::sin(0.37f * static_cast<float>(i)) * 4.0f + 0.05f * i);
        Store32(kSamples + 4 * kSampleWords, 0);
        auto f = fight::GetFighterRecord(0);
        std::memset(HostPtr(f.Address() + offsetof(fight::FighterRecord, trailSlots)), 0, sizeof(f->trailSlots));
        f->trailState = 0;
        f->colourB = 2;
        fight::ObjectControl()->timeScale = 1.0f;
        StartEdgeRibbonTrail(f, kSlot, 1000, kTrailPoints, 1, 3, 0, 1.0f);
        // The trail grows a point a frame up to its target.
        for (int i = 0; i < 2 * kTrailPoints; ++i) framework::RunTaskList(framework::Scheduler()->manager);
        node = f->trailSlots[kSlot].object;
        if (!node || TrailObjectOf(node)->pointCount != kTrailPoints) __builtin_trap();
        saved.assign(HostPtr(node.Address()), HostPtr(node.Address()) + sizeof(TaskNode));
    }
    void Restore() { std::memcpy(HostPtr(node.Address()), saved.data(), saved.size()); }
};
TrailBenchWorld& TheWorld() {
    static TrailBenchWorld w;
    return w;
}

void BM_UpdateTrail(benchmark::State& state) {
    TrailBenchWorld& w = TheWorld();
    for (auto _ : state) {
        w.Restore();
        game::framework::Scheduler()->current = w.node;
        UpdateTrailObject(w.node);
        benchmark::ClobberMemory();
    }
    game::framework::Scheduler()->current = GuestPtr<TaskNode>();
}
BENCHMARK(BM_UpdateTrail);

// The same trail on the host.
constexpr int32_t kSpans = kTrailPoints - 1, kRows = 9, kCurve = kSpans * kRows + 2;
struct HostVertex {
    float u, v;
    uint32_t pad, stripStart;
    float x, y, z, w;
    float r, g, b, a;
    float pad2[4];
};
struct HostTrail {
    float rings[2][64][4];
    float basis[kRows + 1][4];
    float colours[4][4];
    float control[kTrailPoints + 2][4];
    float curveA[kCurve][4], curveB[kCurve][4];
    HostVertex vertices[2 * kCurve];
    int32_t head;
    float life, alpha, polarU, polarV, radiansPerUnit;
    uint32_t slotPhase, frameCount, drawSlot;
    uint64_t slotBits[8];
};

HostTrail MakeHostTrail() {
    TrailBenchWorld& w = TheWorld();
    w.Restore();
    const TrailObject& t = *TrailObjectOf(w.node);
    const GuestAddress rings = TrailHistoryOf(w.node->parent)->rings;
    HostTrail h{};
    for (uint32_t r = 0; r < 2; ++r)
        for (int32_t i = 0; i < 64; ++i) {
            const Float4 p = *TrailRingEntry(rings, r, i);
            h.rings[r][i][0] = p.x, h.rings[r][i][1] = p.y, h.rings[r][i][2] = p.z, h.rings[r][i][3] = p.w;
        }
    const GuestAddress table = Load32(game::fight::kSplineBasisPointers + 4u * 8u);
    for (int32_t r = 0; r <= kRows; ++r)
        for (int c = 0; c < 4; ++c) h.basis[r][c] = LoadFloat(table + 16u * r + 4u * c);
    for (int k = 0; k < 4; ++k) {
        const Float4 c = t.colours[k];
        h.colours[k][0] = c.x, h.colours[k][1] = c.y, h.colours[k][2] = c.z, h.colours[k][3] = c.w;
    }
    h.head = TrailHistoryOf(w.node->parent)->ringIndex;
    h.life = t.life, h.alpha = t.alphaScale * t.intensity;
    h.polarU = g_spawnedImageData.polarScaleU, h.polarV = g_spawnedImageData.polarScaleV;
    h.radiansPerUnit = 6.2831853f;
    h.frameCount = 4, h.drawSlot = 0x301;
    return h;
}

inline const float* Ring(const HostTrail& h, int r, int32_t i) { return h.rings[r][i & 63]; }

int32_t HostSpline(const HostTrail& h, float (*out)[4]) {
    int32_t w = 0;
    for (int32_t i = 0; i < kSpans; ++i) {
        const float(*c)[4] = h.control + i;
        const int32_t rows = i == kSpans - 1 ? kRows + 1 : kRows;
        for (int32_t r = 0; r < rows; ++r) {
            const float* b = h.basis[r];
            for (int a = 0; a < 3; ++a)
                out[w][a] =
                    std::fmaf(b[0], c[0][a], std::fmaf(b[1], c[1][a], std::fmaf(b[3], c[3][a], b[2] * c[2][a])));
            out[w][3] = 1.0f;
            ++w;
        }
    }
    std::memcpy(out[w], h.control[kTrailPoints + 1], sizeof(out[w]));
    return w + 1;
}

void HostTrailFrame(HostTrail& h) {
    // The plain curve: the samples from the head, the ends doubled.
    std::memcpy(h.control[0], Ring(h, 0, h.head), 16);
    for (int32_t i = 0; i < kTrailPoints; ++i) std::memcpy(h.control[i + 1], Ring(h, 0, h.head + i), 16);
    std::memcpy(h.control[kTrailPoints + 1], Ring(h, 0, h.head + kTrailPoints - 1), 16);
    const int32_t n = HostSpline(h, h.curveA);
    // The tapered curve between the rings.
    const int32_t m = kTrailPoints + 1;
    const float step = 1.0f / static_cast<float>(m);
    float t = 0.0f;
    int32_t j = h.head;
    for (int32_t i = 0; i <= m; ++i) {
        const float *a = Ring(h, 0, j), *b = Ring(h, 1, j);
        const float weight = std::fmaf(-t * t, t, 1.0f);
        for (int c = 0; c < 3; ++c) h.control[i][c] = std::fmaf(b[c] - a[c], weight, a[c]);
        h.control[i][3] = a[3];
        t += step;
        if (i > 0 && i < kTrailPoints) j = (j + 1) & 63;
    }
    HostSpline(h, h.curveB);
    // The arc length along the plain curve.
    float sum = 0.0f;
    h.curveA[0][3] = 0.0f;
    for (int32_t i = 1; i < n; ++i) {
        const float dx = h.curveA[i][0] - h.curveA[i - 1][0], dy = h.curveA[i][1] - h.curveA[i - 1][1],
                    dz = h.curveA[i][2] - h.curveA[i - 1][2];
        sum += std::sqrt(dx * dx + dy * dy + dz * dz);
        h.curveA[i][3] = sum;
    }
    const float s = sum > 0.0f ? 1.0f / sum : 0.0f;
    for (int32_t i = 1; i < n; ++i) h.curveA[i][3] *= s;
    // The ribbon: a centre and a polar vertex per point, colours ramped.
    const float(*c)[4] = h.colours;
    const float rs = 1.0f / static_cast<float>(n - 1);
    float cc[4] = {c[1][0], c[1][1], c[1][2], h.alpha * c[1][3]};
    float pc[4] = {c[0][0], c[0][1], c[0][2], h.alpha * c[0][3]};
    float dc[4], dp[4];
    for (int k = 0; k < 3; ++k) dc[k] = (c[3][k] - c[1][k]) * rs, dp[k] = (c[2][k] - c[0][k]) * rs;
    dc[3] = h.alpha * ((c[3][3] - c[1][3]) * rs), dp[3] = h.alpha * ((c[2][3] - c[0][3]) * rs);
    for (int32_t i = 0; i < n; ++i) {
        HostVertex& centre = h.vertices[2 * i];
        HostVertex& polar = h.vertices[2 * i + 1];
        centre.x = h.curveB[i][0], centre.y = h.curveB[i][1], centre.z = h.curveB[i][2];
        centre.r = cc[0], centre.g = cc[1], centre.b = cc[2], centre.a = cc[3];
        polar.x = h.curveA[i][0], polar.y = h.curveA[i][1], polar.z = h.curveA[i][2];
        polar.r = pc[0], polar.g = pc[1], polar.b = pc[2], polar.a = pc[3];
        const float angle = h.curveA[i][3] * h.radiansPerUnit;
        polar.u = h.polarU * (1.0f + std::sin(angle));
        polar.v = h.polarV * (std::cos(angle) - 1.0f);
        for (int k = 0; k < 4; ++k) cc[k] += dc[k], pc[k] += dp[k];
    }
    const uint32_t slot = (h.drawSlot + h.slotPhase) & 0xFF;
    h.slotBits[slot >> 6] |= 1ull << (slot & 63);
    const uint32_t phase = h.slotPhase + 1;
    h.slotPhase = phase >= h.frameCount ? 0 : phase;
    h.life -= 1.0f;
}

void BM_HostTrail(benchmark::State& state) {
    const HostTrail start = MakeHostTrail();
    HostTrail h = start;
    for (auto _ : state) {
        h.life = start.life, h.slotPhase = start.slotPhase;
        HostTrailFrame(h);
        benchmark::DoNotOptimize(h);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostTrail);

ZUK_BENCH_RATIO(BM_UpdateTrail, BM_HostTrail, 2.0);

}  // namespace trail_object_bench

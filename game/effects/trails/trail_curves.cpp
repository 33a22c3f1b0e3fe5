// The trails' curve routines: control points gathered from a history's rings,
// the natural cubic spline through them, and the arc-length coordinate.
#include "game/effects/trails/trail_curves.h"

#include <cmath>

#include "game/effects/effect_scratch.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/trails/trail_records.h"
#include "game/effects/trails/trails.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/task.h"
#include "zuk/log.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

void GatherTrailPoints(GuestPtr<Float4> out, GuestPtr<TaskNode> historyNode, int32_t start, int32_t n, int32_t ring,
                       uint32_t flags) {
    const GuestAddress rings = TrailHistoryOf(historyNode)->rings;
    const uint32_t r = ring == 0 ? 0u : ring == 1 ? 1u : 2u;
    const bool doubled = (flags & kTrailSmoothing) == 0;
    int32_t w = 0;
    if (doubled) *(out + w++) = *TrailRingEntry(rings, r, start);
    for (int32_t i = 0; i < n; ++i) *(out + w++) = *TrailRingEntry(rings, r, start + i);
    if (doubled) *(out + w) = *TrailRingEntry(rings, r, start + n - 1);
}
GUEST_ROUTINE(GatherTrailPoints);

void GatherTaperedTrailPoints(GuestPtr<Float4> out, GuestPtr<TaskNode> historyNode, int32_t start, int32_t n,
                              uint32_t flags) {
    const GuestAddress rings = TrailHistoryOf(historyNode)->rings;
    const bool smooth = (flags & kTrailSmoothing) != 0;
    const int32_t m = smooth ? n - 1 : n + 1;
    const float step = 1.0f / static_cast<float>(m);
    float t = 0.0f;
    int32_t j = start;
    for (int32_t i = 0; i <= m; ++i) {
        GuestPtr<Float4> a = TrailRingEntry(rings, 0, j), b = TrailRingEntry(rings, 1, j);
        const float t2 = t * t;
        const float weight = std::fma(-t2, t, 1.0f);  // 1 - t^3
        const float aw = a->w;
        framework::Vec3Lerp(out + i, a, b, weight);
        (out + i)->w = aw;
        t = t + step;
        if (smooth || (i > 0 && i < n)) j = (j + 1) & (kTrailRingLength - 1);
    }
}
GUEST_ROUTINE(GatherTaperedTrailPoints);

void SolveNaturalSpline(GuestPtr<Float4> scratch, GuestPtr<Float4> points, int32_t n) {
    if (n < 2 || n > kSplineMaxPoints) return;
    // D[i] and the diagonal d[i] (in D[i].w) in the first half, q in the second.
    auto D = [&](int32_t i) { return scratch + i; };
    auto q = [&](int32_t i) { return scratch + (kSplineMaxPoints + i); };
    for (int32_t i = 1; i < n; ++i) {
        const Float4 p = *(points + i), o = *(points + (i - 1));
        D(i)->x = p.x - o.x, D(i)->y = p.y - o.y, D(i)->z = p.z - o.z;
    }
    *q(0) = Float4{0.0f, 0.0f, 0.0f, 0.0f};
    *q(n - 1) = Float4{0.0f, 0.0f, 0.0f, 0.0f};
    if (n < 3) return;
    D(1)->w = 4.0f;
    q(1)->x = D(2)->x - D(1)->x, q(1)->y = D(2)->y - D(1)->y, q(1)->z = D(2)->z - D(1)->z;
    for (int32_t i = 2; i <= n - 2; ++i) {
        const float r = 1.0f / static_cast<float>(D(i - 1)->w);
        D(i)->w = 4.0f - r;
        q(i)->x = std::fma(-static_cast<float>(q(i - 1)->x), r, D(i + 1)->x - D(i)->x);
        q(i)->y = std::fma(-static_cast<float>(q(i - 1)->y), r, D(i + 1)->y - D(i)->y);
        q(i)->z = std::fma(-static_cast<float>(q(i - 1)->z), r, D(i + 1)->z - D(i)->z);
    }
    for (int32_t i = n - 2; i >= 1; --i) {
        const float d = D(i)->w;
        q(i)->x = (q(i)->x - q(i + 1)->x) / d;
        q(i)->y = (q(i)->y - q(i + 1)->y) / d;
        q(i)->z = (q(i)->z - q(i + 1)->z) / d;
    }
}
GUEST_ROUTINE(SolveNaturalSpline);

int32_t SampleNaturalSpline(GuestPtr<Float4> out, GuestPtr<Float4> scratch, GuestPtr<Float4> points, int32_t n,
                            int32_t k) {
    if (n < 1 || n > kSplineMaxPoints || k < 0) return 0;
    const float dt = 1.0f / static_cast<float>(k + 1);
    int32_t w = 0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        const Float4 p = *(points + i), d = *(scratch + (i + 1));
        const Float4 q0 = *(scratch + (kSplineMaxPoints + i)), q1 = *(scratch + (kSplineMaxPoints + i + 1));
        auto eval = [](float t, float pv, float dv, float a, float b) {
            float s = std::fma(b - a, t, 3.0f * a);
            s = std::fma(s, t, dv - (2.0f * a + b));
            return std::fma(s, t, pv);
        };
        float t = 0.0f;
        for (int32_t j = 0; j <= k; ++j) {
            GuestPtr<Float4> o = out + w++;
            o->x = eval(t, p.x, d.x, q0.x, q1.x);
            o->y = eval(t, p.y, d.y, q0.y, q1.y);
            o->z = eval(t, p.z, d.z, q0.z, q1.z);
            t = t + dt;
        }
    }
    const Float4 last = *(points + (n - 1));
    GuestPtr<Float4> o = out + w++;
    o->x = last.x, o->y = last.y, o->z = last.z;
    return w;
}
GUEST_ROUTINE(SampleNaturalSpline);

int32_t EvaluateNaturalSpline(GuestPtr<Float4> out, GuestPtr<Float4> points, int32_t n, int32_t k) {
    if (n < 1 || n > kSplineMaxPoints) {
        static bool warned = false;
        if (!warned) {
            warned = true;  // host logging only: no simulation state
            ZUK_LOG_WARN("game", "a spline through {} points does not fit its scratch: nothing written", n);
        }
        return 0;
    }
    GuestPtr<Float4> scratch(EffectScratch().Address() + offsetof(EffectScratchPage, splineScratch));
    SolveNaturalSpline(scratch, points, n);
    return SampleNaturalSpline(out, scratch, points, n, k);
}
GUEST_ROUTINE(EvaluateNaturalSpline);

void NormalizeArcLength(GuestPtr<Float4> points, int32_t count) {
    points->w = 0.0f;
    float sum = 0.0f;
    for (int32_t i = 1; i < count; ++i) {
        sum = sum + framework::Vec3Distance(points + i, points + (i - 1));
        (points + i)->w = sum;
    }
    // Departure: points that all coincide have no length to share out: every w is 0
    // (the console divided by the zero total).
    const float s = sum > 0.0f ? 1.0f / sum : 0.0f;
    for (int32_t i = 1; i < count; ++i) (points + i)->w = (points + i)->w * s;
}
GUEST_ROUTINE(NormalizeArcLength);

}  // namespace game::effects

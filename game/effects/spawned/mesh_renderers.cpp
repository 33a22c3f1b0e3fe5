// The mesh renderers of the spawned objects: the shared geometry routines
// (point sweeps, sphere bands, direction angles, the two-level object
// transform) and the per-frame updates of the motion-streak, disc, ring,
// ray-burst and streak-quad kinds. Each update rewrites the records of the
// live particles one after the other, stores how many vertices it wrote in
// its draw header and raises its draw slot when it wrote any.
#include "game/effects/spawned/mesh_renderers.h"

#include <cmath>
#include <cstdint>

#include "game/effects/effect_scratch.h"
#include "game/effects/spawned/particle_system.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/spawned/sprite_renderer.h"
#include "game/effects/trails/trail_curves.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_math.h"
#include "game/fight/skeleton/spline_basis.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "game/render/view_records.h"
#include "zuk/log.h"

namespace game::effects {

using framework::Float4;
using framework::Matrix44;
using framework::TaskNode;

namespace {

constexpr uint32_t kAlphaAtMostOne = 0x02000000;
constexpr uint32_t kQuadRecord = 256, kDiscRecord = 2176, kRayRecord = 3072;
constexpr uint32_t kRaySet = 256;

GuestPtr<MeshVertex> VertexAt(GuestAddress at, uint32_t k) { return GuestPtr<MeshVertex>(at + sizeof(MeshVertex) * k); }

// The frame rectangle of a texture frame, or the whole texture without one.
struct FrameRect {
    float ua = 0.0f, va = 0.0f, ub = 1.0f, vb = 1.0f;
};
FrameRect RectOf(GuestAddress frame) {
    FrameRect r;
    if (frame == 0) return r;
    r.ua = LoadFloat(frame);
    r.va = LoadFloat(frame + 4);
    r.ub = LoadFloat(frame + 16);
    r.vb = LoadFloat(frame + 32 + 4);
    return r;
}

// The polar texture mapping at radius `radius` and angle `angle` (turns).
void PolarUV(const FrameRect& f, float radius, float angle, GuestPtr<MeshVertex> v, GuestPtr<be<float>> sinT,
             GuestPtr<be<float>> cosT) {
    framework::AngleSinCos(angle, sinT, cosT);
    const SpawnedImageData& d = g_spawnedImageData;
    v->u = std::fma(f.ub - f.ua, std::fma(radius, static_cast<float>(*sinT), 1.0f) * d.polarScaleU, f.ua);
    v->v = std::fma(f.vb - f.va, std::fma(radius, static_cast<float>(*cosT), -1.0f) * d.polarScaleV, f.va);
}

// The current view's world-to-view matrix; null outside a view pass.
GuestPtr<Matrix44> ViewMatrix() {
    GuestPtr<render::ViewRecord> view = render::CurrentViewRecord();
    if (!view) return GuestPtr<Matrix44>();
    return view->viewMatrix;
}

// The identity turned about Z by the side-turn angle.
void SideTurn(GuestPtr<Matrix44> r) {
    framework::Mat44Identity(r);
    framework::Mat44RotationZ(r, g_spawnedImageData.sideTurnAngle);
}

// The unit axis `axis` of the unit-axis table (the plain axis without one).
void UnitAxis(GuestPtr<Float4> out, int32_t axis) {
    if (g_spawnedImageData.unitAxisTable != 0) {
        *out = *GuestPtr<Float4>(g_spawnedImageData.unitAxisTable + 16u * static_cast<uint32_t>(axis));
        return;
    }
    *out = Float4{axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f, 0.0f};
}

void StoreVector(GuestPtr<Float4> out, const float (&v)[4]) { *out = Float4{v[0], v[1], v[2], v[3]}; }

// What every update does last: the vertices written and the draw slot.
void FinishDrawList(GuestAddress renderer, uint32_t vertices) {
    Store16(renderer + 8, static_cast<uint16_t>(vertices));
    if (vertices != 0) fight::SetSlotBit(Load8(renderer + 24));
}

// The run routine of every kind: the update, unless the object link asks
// this task to end.
template <class Layout, void (*Update)(GuestPtr<Layout>)>
void RunGate(GuestPtr<TaskNode> node) {
    if (fight::IsObjectLinkDone(node) != 0) return;
    Update(GuestPtr<Layout>(node.Address() + framework::kTaskWorkOffset));
}

GuestPtr<ParticleChannelBlock> BlockOf(GuestPtr<ParticleSystem> ps) {
    return GuestPtr<ParticleChannelBlock>(ps->channelBlock);
}

}  // namespace

namespace {

// What the quad kinds do first with a particle: a new one picks its style
// variant and is not drawn in this frame (false); otherwise its frame's
// corners (when the style has frames) and its alpha go into the quad.
bool StartQuad(GuestPtr<Particle> p, GuestPtr<ParticleChannelBlock> block, GuestAddress style, GuestAddress quad,
               float colourAlpha, bool alphaAtMostOne) {
    if (p->isNew != 0) {
        p->isNew = 0;
        p->styleVariant = static_cast<uint16_t>(PickStyleVariant(GuestPtr<StyleRecord>(style)));
        return false;
    }
    if (const GuestAddress f = PickTextureFrame(p, block, style, p->styleVariant)) {
        for (uint32_t k = 0; k < 4; ++k) {
            VertexAt(quad, k)->u = LoadFloat(f + 16 * k);
            VertexAt(quad, k)->v = LoadFloat(f + 16 * k + 4);
        }
    }
    float fade = ChannelValue(p, block, 6);
    if (alphaAtMostOne && fade > 1.0f) fade = 1.0f;
    const float alpha = fade * colourAlpha;
    for (uint32_t k = 0; k < 4; ++k) VertexAt(quad, k)->a = alpha;
    return true;
}

}  // namespace

// ---- shared rules ------------------------------------------------------------------------------

GuestAddress PickTextureFrame(GuestPtr<Particle> particle, GuestPtr<ParticleChannelBlock> block, GuestAddress style,
                              uint32_t variant) {
    const GuestAddress frames = GuestPtr<StyleRecord>(style)->frames;
    if (frames == 0) return 0;
    float phase = ChannelValue(particle, block, 5);
    if (phase < 0.0f) phase = 0.0f;
    const StyleRecord& s = *GuestPtr<StyleRecord>(style + sizeof(StyleRecord) * variant);
    const int64_t n = TruncateToInt64(phase * static_cast<float>(s.frameCount));
    const uint16_t index = static_cast<uint16_t>(s.firstFrame + static_cast<uint16_t>(n));
    return frames + 64u * index;
}

// ---- geometry routines -------------------------------------------------------------------------

void SweepPoints(GuestPtr<Float4> out, GuestPtr<Float4> in, int32_t pointCount, int32_t axis, int32_t steps,
                 int32_t inclusive, float startAngle, float endAngle) {
    GuestStackFrame frame(96);
    GuestPtr<Matrix44> r = frame.Alloc<Matrix44>();
    framework::Mat44Identity(r);
    if (pointCount <= 0) return;
    const float step = (endAngle - startAngle) / static_cast<float>(steps);
    const int32_t samples = inclusive != 0 ? steps + 1 : steps;
    float triple[3] = {0.0f, 0.0f, 0.0f};
    GuestAddress cursor = out.Address();
    for (int32_t i = 0; i < pointCount; ++i) {
        GuestPtr<Float4> p(in.Address() + 16u * static_cast<uint32_t>(i));
        float angle = startAngle;
        for (int32_t k = 0; k < samples; ++k) {
            triple[axis] = angle;
            framework::Mat44FromEulerXYZ(r, triple[0], triple[1], triple[2]);
            GuestPtr<Float4> o(cursor);
            framework::Vec4Transform(o, r, p);
            o->w = angle;
            cursor += 16;
            angle = angle + step;
        }
    }
}
GUEST_ROUTINE(SweepPoints);

void BuildSphereBand(GuestPtr<Float4> out, GuestPtr<Float4> scratch, int32_t segments, int32_t axis, int32_t rows,
                     float latitude0, float latitude1) {
    GuestStackFrame frame(16);
    GuestPtr<Float4> unit = frame.Alloc<Float4>();
    UnitAxis(unit, axis);
    SweepPoints(scratch, unit, 1, (axis + 1) % 3, rows, 1, latitude0, latitude1);
    SweepPoints(out, scratch, rows + 1, axis, segments, 0, 0.0f, 1.0f);
}
GUEST_ROUTINE(BuildSphereBand);

void BuildSphereBandZ(GuestPtr<Float4> out, GuestPtr<Float4> scratch, int32_t segments, int32_t rows, float latitude0,
                      float latitude1) {
    BuildSphereBand(out, scratch, segments, 2, rows, latitude0, latitude1);
}
GUEST_ROUTINE(BuildSphereBandZ);

void DirectionToAngles(GuestPtr<Float4> out, float x, float y, float z) {
    const float yaw = framework::AngleAtan2(x, z);
    const float across = std::sqrt(std::fma(x, x, z * z));
    out->y = yaw;
    out->x = -framework::AngleAtan2(y, across);
    out->z = 0.0f;
}
GUEST_ROUTINE(DirectionToAngles);

void ComposeObjectTransform(GuestPtr<Matrix44> out, GuestPtr<Float4> angles, GuestPtr<Float4> offset,
                            GuestPtr<Float4> scale, GuestPtr<Float4> angles2, GuestPtr<Float4> position,
                            GuestPtr<Float4> scale2) {
    GuestStackFrame frame(3 * sizeof(Matrix44));
    GuestPtr<Matrix44> l = frame.Alloc<Matrix44>();
    GuestPtr<Matrix44> s = frame.Alloc<Matrix44>();
    framework::Mat44FromEulerXYZ(l, angles->x, angles->y, angles->z);
    l->m[3][0] = static_cast<float>(offset->x);
    l->m[3][1] = static_cast<float>(offset->y);
    l->m[3][2] = static_cast<float>(offset->z);
    l->m[3][3] = 1.0f;
    if (scale) {
        framework::Mat44Identity(s);
        const float k[3] = {scale->x, scale->y, scale->z};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) s->m[r][c] = s->m[r][c] * k[c];
        framework::Mat44Multiply(l, s, l);  // l first, then s
    }
    // The second rotation is built in `out` itself, as the console does; the
    // product is therefore taken into a scratch matrix first.
    GuestPtr<Matrix44> m2 = frame.Alloc<Matrix44>();
    framework::Mat44FromEulerXYZ(m2, angles2->x, angles2->y, angles2->z);
    m2->m[3][0] = static_cast<float>(position->x);
    m2->m[3][1] = static_cast<float>(position->y);
    m2->m[3][2] = static_cast<float>(position->z);
    m2->m[3][3] = 1.0f;
    if (scale2) {
        const float k[3] = {scale2->x, scale2->y, scale2->z};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m2->m[r][c] = m2->m[r][c] * k[c];
    }
    framework::Mat44Multiply(out, m2, l);  // l first, then m2
}
GUEST_ROUTINE(ComposeObjectTransform);

void TransformPointsKeepW(GuestPtr<Float4> out, GuestPtr<Float4> in, int32_t count, GuestPtr<Matrix44> matrix) {
    for (int32_t i = 0; i < count; ++i) {
        GuestPtr<Float4> src(in.Address() + 16u * static_cast<uint32_t>(i));
        GuestPtr<Float4> dst(out.Address() + 16u * static_cast<uint32_t>(i));
        const float w = src->w;
        framework::TransformPoint(dst, matrix, src);
        dst->w = w;
    }
}
GUEST_ROUTINE(TransformPointsKeepW);

// ---- motion-streak renderer (type 4) ---------------------------------------------------------

void UpdateRendererType4(GuestPtr<MatrixRenderer> renderer) {
    const MatrixRenderer& r = *renderer;
    GuestPtr<ParticleSystem> ps(r.particleSystem);
    GuestPtr<Matrix44> view = ViewMatrix();
    uint32_t n = 0;
    if (ps && view) {
        GuestStackFrame frame(160);
        GuestPtr<Matrix44> turn = frame.Alloc<Matrix44>();
        GuestPtr<Float4> older = frame.Alloc<Float4>(), newer = frame.Alloc<Float4>(), side = frame.Alloc<Float4>();
        GuestPtr<ParticleChannelBlock> block = BlockOf(ps);
        const float colourAlpha = GuestPtr<Float4>(r.colour)->w;
        const int32_t ring = ps->ringIndex;
        const uint32_t capacity = r.count > 0 ? static_cast<uint32_t>(r.count) : 0;
        for (GuestPtr<Particle> p(ps->firstLive); p && n < capacity; p = GuestPtr<Particle>(p->next)) {
            const GuestAddress quad = r.records + kQuadRecord * n;
            if (!StartQuad(p, block, r.style, quad, colourAlpha, false)) continue;
            framework::TransformPoint(older, view, RingEntry(p, ring + 3));
            framework::TransformPoint(newer, view, RingEntry(p, ring));
            SideTurn(turn);
            side->x = newer->x - older->x;
            side->y = newer->y - older->y;
            side->z = newer->z - older->z;
            framework::TransformPoint(side, turn, side);
            NormalizeIfLongEnough(side);
            const float half = p->randomValues.x;
            const float sx = side->x * half, sy = side->y * half, sz = side->z * half;
            const GuestPtr<Float4> ends[2] = {older, newer};
            for (uint32_t k = 0; k < 4; ++k) {
                const Float4& at = *ends[k / 2];
                const float sign = (k & 1) ? 1.0f : -1.0f;
                MeshVertex& v = *VertexAt(quad, k);
                v.x = at.x + sign * sx;
                v.y = at.y + sign * sy;
                v.z = at.z + sign * sz;
            }
            ++n;
        }
    }
    FinishDrawList(renderer.Address(), 4 * n);
}
GUEST_ROUTINE(UpdateRendererType4);

void RunRendererType4(GuestPtr<TaskNode> node) { RunGate<MatrixRenderer, &UpdateRendererType4>(node); }
GUEST_ROUTINE(RunRendererType4);

// ---- disc renderer (type 10) ------------------------------------------------------------------

void UpdateRendererType10(GuestPtr<PlainRenderer> renderer) {
    const PlainRenderer& r = *renderer;
    GuestPtr<ParticleSystem> ps(r.particleSystem);
    GuestPtr<fight::PointList> rim(fight::kObjectStateWordsAddress);
    uint32_t n = 0;
    // The rim must hold the 16 points of a disc (the pool reset builds it).
    if (ps && rim->count == 16 && rim->points) {
        const SpawnedImageData& d = g_spawnedImageData;
        GuestStackFrame frame(16 * 16 + 64);
        GuestPtr<Float4> points = frame.Alloc<Float4>(16);
        GuestPtr<Float4> axisScale = frame.Alloc<Float4>();
        GuestPtr<be<float>> sinT = frame.Alloc<be<float>>(), cosT = frame.Alloc<be<float>>();
        StoreVector(axisScale, d.discAxisScale);
        GuestPtr<ParticleChannelBlock> block = BlockOf(ps);
        const float colourAlpha = GuestPtr<Float4>(r.colour)->w;
        const int32_t ring = ps->ringIndex;
        const uint32_t capacity = r.count > 0 ? static_cast<uint32_t>(r.count) : 0;
        for (GuestPtr<Particle> p(ps->firstLive); p && n < capacity; p = GuestPtr<Particle>(p->next)) {
            const float growth = ChannelValue(p, block, 2);
            const float spin = ChannelValue(p, block, 4);
            const FrameRect f = RectOf(PickTextureFrame(p, block, r.style, 0));
            const float alpha = ChannelValue(p, block, 6) * colourAlpha;
            GuestPtr<Float4> centre = RingEntry(p, ring);
            const float radius = growth * p->randomValues.y;
            fight::TransformPointList(rim, points.Address(), spin, radius,
                                      GuestPtr<Float4>(p.Address() + offsetof(Particle, velocity)), axisScale, centre);
            const float cu = std::fma(f.ub - f.ua, d.polarScaleU, f.ua);
            const float cv = std::fma(f.vb - f.va, d.polarScaleU, f.va);
            const GuestAddress disc = r.records + kDiscRecord * n;
            for (uint32_t j = 0; j <= 16; ++j) {
                const Float4& rimPoint = *GuestPtr<Float4>(points.Address() + 16u * (j < 16 ? j : 0));
                MeshVertex& c = *VertexAt(disc, 2 * j);
                c.x = static_cast<float>(centre->x), c.y = static_cast<float>(centre->y);
                c.z = static_cast<float>(centre->z);
                c.u = cu, c.v = cv, c.a = alpha;
                GuestPtr<MeshVertex> e = VertexAt(disc, 2 * j + 1);
                e->x = static_cast<float>(rimPoint.x), e->y = static_cast<float>(rimPoint.y);
                e->z = static_cast<float>(rimPoint.z);
                PolarUV(f, 1.0f, rimPoint.w, e, sinT, cosT);
                e->a = alpha;
            }
            ++n;
        }
    }
    FinishDrawList(renderer.Address(), 34 * n);
}
GUEST_ROUTINE(UpdateRendererType10);

void RunRendererType10(GuestPtr<TaskNode> node) { RunGate<PlainRenderer, &UpdateRendererType10>(node); }
GUEST_ROUTINE(RunRendererType10);

void IdleRendererType10(GuestPtr<TaskNode>) {}
GUEST_ROUTINE(IdleRendererType10);

// ---- ring renderer (type 36) ------------------------------------------------------------------

void InitRingDrawHeader(GuestPtr<PlainRenderer> renderer) {
    const GuestAddress r = renderer.Address();
    GuestPtr<ParticleSystem> ps(renderer->particleSystem);
    Store32(r, 0);
    Store32(r + 4, 2);  // one 64-bit big-endian 2
    Store16(r + 8, 0);
    Store8(r + 10, (ps->flags & 0x01000000u) ? 1 : 0);
    Store8(r + 11, 1);
    Store32(r + 16, 0);
    Store32(r + 20, fight::ObjectControl()->effectTextureSet);
    Store8(r + 24, static_cast<uint8_t>(GuestPtr<StyleRecord>(renderer->style)->drawSlot));
    Store8(r + 25, 0);
    Store8(r + 26, 0);
    Store8(r + 29, 0);
    Store8(r + 30, 1);
    StoreFloat(r + 32, 0.0f);
    StoreFloat(r + 36, 0.0f);
    StoreFloat(r + 40, 1.0f);
}
GUEST_ROUTINE(InitRingDrawHeader);

GuestAddress InitStripPairs(GuestAddress out, GuestPtr<Float4> colour, int32_t segments, int32_t rows) {
    if (rows < 1 || segments < 0) return out;
    const float cr = colour->x, cg = colour->y, cb = colour->z;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t i = 0; i <= segments; ++i) {
            for (uint32_t k = 0; k < 2; ++k) {
                MeshVertex& v = *VertexAt(out, k);
                v.stripStart = i == 0 ? 1 : 0;
                v.w = 1.0f;
                v.r = cr, v.g = cg, v.b = cb;
            }
            out += 2 * sizeof(MeshVertex);
        }
    }
    return out;
}
GUEST_ROUTINE(InitStripPairs);

void InitRingStrips(GuestPtr<PlainRenderer> renderer) {
    const PlainRenderer& r = *renderer;
    GuestAddress cursor = r.records;
    for (int32_t i = 0; i < r.count; ++i) cursor = InitStripPairs(cursor, GuestPtr<Float4>(r.colour), 32, 1);
}
GUEST_ROUTINE(InitRingStrips);

void StartRendererType36(GuestPtr<TaskNode> node) {
    node->word44 = 0;
    GuestPtr<PlainRenderer> r(node.Address() + framework::kTaskWorkOffset);
    InitRingDrawHeader(r);
    InitRingStrips(r);
}
GUEST_ROUTINE(StartRendererType36);

GuestAddress WriteRingStrip(GuestAddress out, GuestPtr<Float4> points, GuestAddress frame, int32_t segments,
                            int32_t rows, float alpha, float radius0, float radius1) {
    const FrameRect f = RectOf(frame);
    if (rows < 1 || segments < 0) return out;
    GuestStackFrame scratch(16);
    GuestPtr<be<float>> sinT = scratch.Alloc<be<float>>(), cosT = scratch.Alloc<be<float>>();
    const float step = (radius1 - radius0) / static_cast<float>(rows);
    float inner = radius0, outer = radius0 + step;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t i = 0; i <= segments; ++i) {
            const int32_t j = i < segments ? i : 0;
            const Float4& p = *GuestPtr<Float4>(points.Address() + 16u * static_cast<uint32_t>(row * segments + j));
            const Float4& q =
                *GuestPtr<Float4>(points.Address() + 16u * static_cast<uint32_t>((row + 1) * segments + j));
            const float t = p.w;
            GuestPtr<MeshVertex> a = VertexAt(out, 0), b = VertexAt(out, 1);
            PolarUV(f, inner, t, a, sinT, cosT);
            a->x = static_cast<float>(p.x), a->y = static_cast<float>(p.y), a->z = static_cast<float>(p.z);
            a->a = alpha;
            PolarUV(f, outer, t, b, sinT, cosT);
            b->x = static_cast<float>(q.x), b->y = static_cast<float>(q.y), b->z = static_cast<float>(q.z);
            b->a = alpha;
            out += 2 * sizeof(MeshVertex);
        }
        inner = outer;
        outer = outer + step;
    }
    return out;
}
GUEST_ROUTINE(WriteRingStrip);

void UpdateRendererType36(GuestPtr<PlainRenderer> renderer) {
    const PlainRenderer& r = *renderer;
    GuestPtr<ParticleSystem> ps(r.particleSystem);
    uint32_t n = 0;
    if (ps) {
        const SpawnedImageData& d = g_spawnedImageData;
        GuestStackFrame frame(64 * 16 + 2 * 16 + 6 * 16 + 64);
        GuestPtr<Float4> band = frame.Alloc<Float4>(64), profile = frame.Alloc<Float4>(2);
        GuestPtr<Float4> localAngles = frame.Alloc<Float4>(), localOffset = frame.Alloc<Float4>();
        GuestPtr<Float4> secondScale = frame.Alloc<Float4>(), scaleVector = frame.Alloc<Float4>();
        GuestPtr<Float4> direction = frame.Alloc<Float4>();
        GuestPtr<Matrix44> m = frame.Alloc<Matrix44>();
        StoreVector(localAngles, d.ringLocalAngles);
        StoreVector(localOffset, d.ringLocalOffset);
        StoreVector(secondScale, d.ringSecondScale);
        GuestPtr<ParticleChannelBlock> block = BlockOf(ps);
        const float colourAlpha = GuestPtr<Float4>(r.colour)->w;
        const int32_t ring = ps->ringIndex;
        const uint32_t capacity = r.count > 0 ? static_cast<uint32_t>(r.count) : 0;
        GuestAddress cursor = r.records;
        for (GuestPtr<Particle> p(ps->firstLive); p && n < capacity; p = GuestPtr<Particle>(p->next)) {
            const float growth = ChannelValue(p, block, 2);
            const GuestAddress tex = PickTextureFrame(p, block, r.style, 0);
            const float fade = ChannelValue(p, block, 6);
            const float size = p->randomValues.y;
            *scaleVector = Float4{size, size, size, static_cast<float>(scaleVector->w)};
            const float latitude0 = d.latitudeScale * growth;
            BuildSphereBandZ(band, profile, 32, 1, latitude0, latitude0 + d.bandWidth);
            DirectionToAngles(direction, p->velocity.x, p->velocity.y, p->velocity.z);
            ComposeObjectTransform(m, localAngles, localOffset, scaleVector, direction, RingEntry(p, ring),
                                   secondScale);
            TransformPointsKeepW(band, band, 64, m);
            cursor = WriteRingStrip(cursor, band, tex, 32, 1, fade * colourAlpha, 0.0f, 1.0f);
            ++n;
        }
    }
    FinishDrawList(renderer.Address(), 66 * n);
}
GUEST_ROUTINE(UpdateRendererType36);

void RunRendererType36(GuestPtr<TaskNode> node) { RunGate<PlainRenderer, &UpdateRendererType36>(node); }
GUEST_ROUTINE(RunRendererType36);

void IdleRendererType36(GuestPtr<TaskNode>) {}
GUEST_ROUTINE(IdleRendererType36);

// ---- ray-burst renderer (type 37) ---------------------------------------------------------------

GuestAddress BuildRayFan(GuestAddress out, GuestPtr<Float4> centre, GuestPtr<Float4> in, GuestPtr<Float4> outPoints,
                         GuestAddress frame, int32_t rayCount, float alpha, float widthScale) {
    const SpawnedImageData& d = g_spawnedImageData;
    const FrameRect f = RectOf(frame);
    const float tu = std::fma(f.ub - f.ua, d.polarScaleU, f.ua);
    const float tv = std::fma(f.vb - f.va, d.polarScaleU, f.va);
    GuestPtr<Matrix44> view = ViewMatrix();
    if (!view || rayCount <= 0) return out;
    GuestStackFrame scratch(160);
    GuestPtr<Float4> cv = scratch.Alloc<Float4>(), dir = scratch.Alloc<Float4>();
    GuestPtr<Matrix44> turn = scratch.Alloc<Matrix44>();
    GuestPtr<be<float>> sinT = scratch.Alloc<be<float>>(), cosT = scratch.Alloc<be<float>>();
    framework::TransformPoint(cv, view, centre);
    for (int32_t k = 0; k < rayCount; ++k) {
        GuestPtr<Float4> src(in.Address() + 16u * static_cast<uint32_t>(k));
        GuestPtr<Float4> dst(outPoints.Address() + 16u * static_cast<uint32_t>(k));
        const float w = src->w;
        framework::TransformPoint(dst, view, src);
        dst->w = w;
    }
    SideTurn(turn);
    for (int32_t k = 0; k < rayCount; ++k) {
        const Float4& p = *GuestPtr<Float4>(outPoints.Address() + 16u * static_cast<uint32_t>(k));
        framework::Vec3Sub(dir, cv, GuestPtr<Float4>(outPoints.Address() + 16u * static_cast<uint32_t>(k)));
        framework::TransformPoint(dir, turn, dir);
        NormalizeIfLongEnough(dir);
        const float width = p.w * widthScale;
        const float sx = dir->x * width, sy = dir->y * width, sz = dir->z * width;
        const GuestAddress tri = out + 3u * sizeof(MeshVertex) * static_cast<uint32_t>(k);
        MeshVertex& c = *VertexAt(tri, 0);
        c.u = tu, c.v = tv;
        c.x = static_cast<float>(cv->x), c.y = static_cast<float>(cv->y), c.z = static_cast<float>(cv->z);
        c.w = static_cast<float>(cv->w);
        c.a = alpha;
        GuestPtr<MeshVertex> a = VertexAt(tri, 1), b = VertexAt(tri, 2);
        a->x = p.x - sx, a->y = p.y - sy, a->z = p.z - sz;
        PolarUV(f, 1.0f, 0.0f, a, sinT, cosT);
        a->a = alpha;
        b->x = p.x + sx, b->y = p.y + sy, b->z = p.z + sz;
        PolarUV(f, 1.0f, d.latitudeScale, b, sinT, cosT);
        b->a = alpha;
    }
    return out + 3u * sizeof(MeshVertex) * static_cast<uint32_t>(rayCount);
}
GUEST_ROUTINE(BuildRayFan);

void UpdateRendererType37(GuestPtr<MatrixRenderer> renderer) {
    const MatrixRenderer& r = *renderer;
    GuestPtr<ParticleSystem> ps(r.particleSystem);
    uint32_t n = 0;
    if (ps && ViewMatrix()) {
        const SpawnedImageData& d = g_spawnedImageData;
        GuestStackFrame frame(16 * 16 + 4 * 16 + 64);
        GuestPtr<Float4> points = frame.Alloc<Float4>(16);
        GuestPtr<Float4> localAngles = frame.Alloc<Float4>(), localOffset = frame.Alloc<Float4>();
        GuestPtr<Float4> secondScale = frame.Alloc<Float4>(), scaleVector = frame.Alloc<Float4>();
        GuestPtr<Matrix44> m = frame.Alloc<Matrix44>();
        StoreVector(localAngles, d.burstLocalAngles);
        StoreVector(localOffset, d.burstLocalOffset);
        StoreVector(secondScale, d.burstSecondScale);
        GuestPtr<ParticleChannelBlock> block = BlockOf(ps);
        const float colourAlpha = GuestPtr<Float4>(r.colour)->w;
        const int32_t ring = ps->ringIndex;
        const uint32_t capacity = r.count > 0 ? static_cast<uint32_t>(r.count) : 0;
        const GuestAddress raySets = r.records + kRayRecord * capacity;
        GuestAddress cursor = r.records;
        for (GuestPtr<Particle> p(ps->firstLive); p && n < capacity; p = GuestPtr<Particle>(p->next)) {
            if (p->index >= capacity) continue;  // not a particle of this block
            const float growth = ChannelValue(p, block, 2);
            const GuestAddress tex = PickTextureFrame(p, block, r.style, 0);
            const float fade = ChannelValue(p, block, 6);
            const float s = p->randomValues.y * growth;
            *scaleVector = Float4{s, s, s, static_cast<float>(scaleVector->w)};
            GuestPtr<Float4> position = RingEntry(p, ring);
            ComposeObjectTransform(m, localAngles, localOffset, scaleVector,
                                   GuestPtr<Float4>(p.Address() + offsetof(Particle, velocity)), position, secondScale);
            TransformPointsKeepW(points, GuestPtr<Float4>(raySets + kRaySet * p->index), 16, m);
            cursor =
                BuildRayFan(cursor, position, points, points, tex, 16, fade * colourAlpha, d.rayWidthScale * growth);
            ++n;
        }
    }
    FinishDrawList(renderer.Address(), 48 * n);
}
GUEST_ROUTINE(UpdateRendererType37);

void RunRendererType37(GuestPtr<TaskNode> node) { RunGate<MatrixRenderer, &UpdateRendererType37>(node); }
GUEST_ROUTINE(RunRendererType37);

void IdleRendererType37(GuestPtr<TaskNode>) {}
GUEST_ROUTINE(IdleRendererType37);

// ---- streak-quad renderer (type 17) -------------------------------------------------------------

int32_t BuildStreakQuad(GuestAddress quad, GuestPtr<Float4> pointA, GuestPtr<Float4> pointB, float halfWidth) {
    const SpawnedImageData& d = g_spawnedImageData;
    GuestPtr<Matrix44> view = ViewMatrix();
    if (!view) return -1;
    GuestStackFrame frame(96);
    GuestPtr<Float4> p1 = frame.Alloc<Float4>(), p2 = frame.Alloc<Float4>();
    GuestPtr<Float4> dir = frame.Alloc<Float4>(), up = frame.Alloc<Float4>(), side = frame.Alloc<Float4>();
    framework::TransformPoint(p1, view, pointA);
    framework::TransformPoint(p2, view, pointB);
    *up = Float4{0.0f, 0.0f, 1.0f, 0.0f};
    framework::Vec4Sub(dir, p2, p1);
    if (NormalizeIfLongEnough(dir) != 0) return -1;
    const float extend = d.streakExtendFactor * halfWidth;
    for (int k = 0; k < 3; ++k) {
        GuestPtr<be<float>> a(p1.Address() + 4u * k), b(p2.Address() + 4u * k);
        const float e = LoadFloat(dir.Address() + 4u * k) * extend;
        *a = *a - e;
        *b = *b + e;
    }
    framework::Vec4Sub(dir, p2, p1);
    const float dz = dir->z;
    dir->z = 0.0f;
    const float shortest = halfWidth * d.minStreakFactor;
    if (shortest * shortest > dir->x * dir->x + dir->y * dir->y) {
        // Too short on screen: an upright quad through the middle.
        framework::Vec3Lerp(p1, p1, p2, d.polarScaleU);
        *p2 = *p1;
        *dir = Float4{0.0f, halfWidth, 0.0f, static_cast<float>(dir->w)};
        p1->y = p1->y - halfWidth;
        p2->y = p2->y + halfWidth;
    } else {
        dir->z = dz;
    }
    if (NormalizeIfLongEnough(dir) != 0) return -1;
    framework::Vec3Cross(side, dir, up);
    if (NormalizeIfLongEnough(side) != 0) return -1;
    const float sx = side->x * halfWidth, sy = side->y * halfWidth, sz = side->z * halfWidth;
    const GuestPtr<Float4> ends[2] = {p1, p2};
    for (uint32_t k = 0; k < 4; ++k) {
        const Float4& at = *ends[k / 2];
        const float sign = (k & 1) ? 1.0f : -1.0f;
        MeshVertex& v = *VertexAt(quad, k);
        v.x = at.x + sign * sx;
        v.y = at.y + sign * sy;
        v.z = at.z + sign * sz;
    }
    return 0;
}
GUEST_ROUTINE(BuildStreakQuad);

void UpdateRendererType17(GuestPtr<MatrixRenderer> renderer) {
    const MatrixRenderer& r = *renderer;
    GuestPtr<ParticleSystem> ps(r.particleSystem);
    uint32_t n = 0;
    if (ps) {
        const SpawnedImageData& d = g_spawnedImageData;
        GuestStackFrame frame(64);
        GuestPtr<be<int32_t>> bone = frame.Alloc<be<int32_t>>();
        GuestPtr<Float4> end1 = frame.Alloc<Float4>(), end2 = frame.Alloc<Float4>();
        GuestPtr<ParticleChannelBlock> block = BlockOf(ps);
        GuestPtr<fight::FighterRecord> owner = ps->owner;
        const float colourAlpha = GuestPtr<Float4>(r.colour)->w;
        const bool atMostOne = (ps->flags & kAlphaAtMostOne) != 0;
        const uint32_t capacity = r.count > 0 ? static_cast<uint32_t>(r.count) : 0;
        for (GuestPtr<Particle> p(ps->firstLive); p && n < capacity; p = GuestPtr<Particle>(p->next)) {
            const GuestAddress quad = r.records + kQuadRecord * n;
            if (!StartQuad(p, block, r.style, quad, colourAlpha, atMostOne)) continue;
            // Departure: without an owner, a lane, a resolvable point, bone matrices or a
            // width for the owner's character there is nothing to stretch the
            // streak between: the particle draws nothing (objects of the first
            // factory have neither owner nor lanes; the console read through
            // a null owner and a negative table index).
            if (!owner || p->lane < 0 || owner->boneMatrices == 0) continue;
            const GuestAddress record = ResolveAttachPoint(owner, p->lane, bone);
            const int32_t character = owner->characterId;
            if (record == 0 || *bone < 0 || d.characterWidthScale == 0 || character < 0 ||
                static_cast<uint32_t>(character) >= d.characterWidthCount)
                continue;
            GuestPtr<Matrix44> b(owner->boneMatrices + 64u * static_cast<uint32_t>(*bone));
            framework::TransformPoint(end1, b, GuestPtr<Float4>(record));
            framework::TransformPoint(end2, b, GuestPtr<Float4>(record + offsetof(AttachPointRecord, second)));
            const float halfWidth = GuestPtr<AttachPointRecord>(record)->width *
                                    LoadFloat(d.characterWidthScale + 4u * static_cast<uint32_t>(character));
            if (BuildStreakQuad(quad, end2, end1, halfWidth) == 0) ++n;
        }
    }
    FinishDrawList(renderer.Address(), 4 * n);
}
GUEST_ROUTINE(UpdateRendererType17);

void RunRendererType17(GuestPtr<TaskNode> node) { RunGate<MatrixRenderer, &UpdateRendererType17>(node); }
GUEST_ROUTINE(RunRendererType17);

void IdleRendererType17(GuestPtr<TaskNode>) {}
GUEST_ROUTINE(IdleRendererType17);

// ---- the ribbon renderer (types 12 and 13) -----------------------------------------------------------

namespace {

constexpr int32_t kRibbonMaxLevel = 2;  // 23 curve points: 46 of the 48 vertices

void WarnRibbonLevel(int32_t level) {
    static bool warned = false;
    if (warned) return;
    warned = true;  // host logging only: no simulation state
    ZUK_LOG_WARN("game", "ribbon subdivision {} does not fit its records: nothing drawn", level);
}

}  // namespace

void UnrollPositionRing(GuestPtr<Float4> out, GuestPtr<Float4> ring, int32_t start, int32_t count, int32_t ringSize) {
    const uint32_t mask = static_cast<uint32_t>(ringSize - 1);
    auto at = [&](int32_t i) { return *(ring + static_cast<int32_t>(static_cast<uint32_t>(i) & mask)); };
    *out = at(start);
    for (int32_t k = 0; k < count; ++k) *(out + (k + 1)) = at(start + k);
    *(out + (count > 0 ? count + 1 : 1)) = at(start + count - 1);
}
GUEST_ROUTINE(UnrollPositionRing);

void BuildRibbonEdges(GuestPtr<Float4> edgeA, GuestPtr<Float4> edgeB, GuestPtr<Float4> viewPoints,
                      GuestPtr<Float4> points, int32_t count, float halfWidth) {
    GuestPtr<Matrix44> view = ViewMatrix();
    if (!view) return;
    for (int32_t i = 0; i < count; ++i) framework::TransformPoint(viewPoints + i, view, points + i);
    GuestStackFrame frame(64 + 32);
    GuestPtr<Matrix44> turn = frame.Alloc<Matrix44>();
    GuestPtr<Float4> d = frame.Alloc<Float4>(), side = frame.Alloc<Float4>();
    SideTurn(turn);
    const float mid = g_spawnedImageData.polarScaleU;  // MidFactor
    auto setXyz = [](GuestPtr<Float4> out, float x, float y, float z) { out->x = x, out->y = y, out->z = z; };
    for (int32_t i = 0; i + 1 < count; ++i) {
        const Float4 p = *(viewPoints + i), q = *(viewPoints + (i + 1));
        *d = Float4{q.x - p.x, q.y - p.y, q.z - p.z, 0.0f};
        framework::TransformPoint(side, turn, d);
        NormalizeIfLongEnough(side);  // a too short side stays as it is
        const float sx = side->x * halfWidth, sy = side->y * halfWidth, sz = side->z * halfWidth;
        JoinRibbonEdges(edgeA + i, edgeB + i, p, sx, sy, sz, i == 0, mid);
        setXyz(edgeA + (i + 1), q.x - sx, q.y - sy, q.z - sz);
        setXyz(edgeB + (i + 1), q.x + sx, q.y + sy, q.z + sz);
    }
}
GUEST_ROUTINE(BuildRibbonEdges);

GuestAddress WriteRibbonVertices(GuestAddress out, GuestPtr<Float4> edgeB, GuestPtr<Float4> edgeA, GuestAddress frame,
                                 int32_t count, float alpha) {
    if (count <= 0) return out;
    const SpawnedImageData& d = g_spawnedImageData;
    const FrameRect f = RectOf(frame);
    const float tu = std::fma(f.ub - f.ua, d.polarScaleU, f.ua);
    const float tv = std::fma(f.vb - f.va, d.polarScaleU, f.va);
    const float step = alpha / static_cast<float>(count);
    GuestStackFrame scratch(16);
    GuestPtr<be<float>> sinT = scratch.Alloc<be<float>>(), cosT = scratch.Alloc<be<float>>();
    float a = alpha;
    for (int32_t i = 0; i < count; ++i) {
        GuestPtr<MeshVertex> centre = VertexAt(out, 2u * static_cast<uint32_t>(i));
        GuestPtr<MeshVertex> rim = VertexAt(out, 2u * static_cast<uint32_t>(i) + 1u);
        const Float4 pb = *(edgeB + i), pa = *(edgeA + i);
        centre->stripStart = i == 0 ? 1u : 0u;
        rim->stripStart = i == 0 ? 1u : 0u;
        centre->a = a, rim->a = a;
        centre->x = pb.x, centre->y = pb.y, centre->z = pb.z;
        centre->u = tu, centre->v = tv;
        rim->x = pa.x, rim->y = pa.y, rim->z = pa.z;
        PolarUV(f, 1.0f, pa.w, rim, sinT, cosT);
        a = a - step;
    }
    return out + 2u * sizeof(MeshVertex) * static_cast<uint32_t>(count);
}
GUEST_ROUTINE(WriteRibbonVertices);

void UpdateRendererType12(GuestPtr<MatrixRenderer> renderer) {
    const MatrixRenderer& r = *renderer;
    GuestPtr<ParticleSystem> ps(r.particleSystem);
    const int32_t level = r.variant;
    uint32_t total = 0;
    if (level < 0 || level > kRibbonMaxLevel) {
        // A higher level needs more vertices than a record holds (and more
        // curve points than the scratch arrays): nothing is drawn.
        WarnRibbonLevel(level);
        ps = GuestPtr<ParticleSystem>();
    }
    if (ps) {
        GuestPtr<EffectScratchPage> scratch = EffectScratch();
        GuestPtr<Float4> path(scratch.Address() + offsetof(EffectScratchPage, ribbonPath));
        GuestPtr<Float4> curve(scratch.Address() + offsetof(EffectScratchPage, ribbonCurve));
        GuestPtr<Float4> edgeA(scratch.Address() + offsetof(EffectScratchPage, ribbonEdgeA));
        GuestPtr<Float4> edgeB(scratch.Address() + offsetof(EffectScratchPage, ribbonEdgeB));
        GuestPtr<ParticleChannelBlock> block = BlockOf(ps);
        const float colourAlpha = GuestPtr<Float4>(r.colour)->w;
        const int32_t ring = ps->ringIndex;
        const uint32_t capacity = r.count > 0 ? static_cast<uint32_t>(r.count) : 0;
        GuestAddress cursor = r.records;
        uint32_t used = 0;
        for (GuestPtr<Particle> p(ps->firstLive); p && used < capacity; p = GuestPtr<Particle>(p->next)) {
            if (p->isNew != 0) {
                p->styleVariant = static_cast<uint16_t>(PickStyleVariant(GuestPtr<StyleRecord>(r.style)));
                continue;
            }
            const GuestAddress frame = PickTextureFrame(p, block, r.style, p->styleVariant);
            const float alpha = ChannelValue(p, block, 6) * colourAlpha;
            UnrollPositionRing(path, GuestPtr<Float4>(p.Address() + offsetof(Particle, positionRing)), ring, 8, 8);
            const int32_t h = fight::SampleSplineCurve(curve.Address(), path.Address(), 7, level, 0);
            BuildRibbonEdges(edgeA, edgeB, path, curve, h, p->randomValues.x);
            NormalizeArcLength(edgeA, h);
            // The ribbons follow one another; each takes at most one record's room.
            cursor = WriteRibbonVertices(cursor, edgeB, edgeA, frame, h, alpha);
            ++used;
            total += 2u * static_cast<uint32_t>(h);
        }
    }
    FinishDrawList(renderer.Address(), total);
}
GUEST_ROUTINE(UpdateRendererType12);

void RunRendererType12(GuestPtr<TaskNode> node) { RunGate<MatrixRenderer, &UpdateRendererType12>(node); }
GUEST_ROUTINE(RunRendererType12);

void IdleRendererType12(GuestPtr<TaskNode>) {}
GUEST_ROUTINE(IdleRendererType12);

}  // namespace game::effects

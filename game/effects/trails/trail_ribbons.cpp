// The trail ribbons: the edge ribbon between a trail's two curves in world
// space, and the band ribbon along its first curve, facing the viewer.
#include "game/effects/trails/trail_ribbons.h"

#include <cmath>

#include "game/effects/effect_scratch.h"
#include "game/effects/spawned/particle_system.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/trails/trail_curves.h"
#include "game/effects/trails/trail_records.h"
#include "game/effects/trails/trails.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/task.h"
#include "game/render/view_records.h"

namespace game::effects {

using framework::Float4;
using framework::Matrix44;
using framework::TaskNode;

namespace {

inline constexpr uint32_t kEdgeRibbonFlags = 0x0389, kBandRibbonFlags = 0x0089;
inline constexpr int32_t kRibbonPriority = 8;

GuestPtr<be<uint32_t>> EntriesWord(GuestPtr<TrailRibbon> r) {
    return GuestPtr<be<uint32_t>>(r.Address() + offsetof(TrailRibbon, entries));
}

GuestPtr<TaskNode> CreateRibbon(GuestPtr<TaskNode> objectNode, bool band, float width) {
    GuestPtr<TaskNode> node = framework::SpawnTask(
        objectNode, band ? kBandRibbonFlags : kEdgeRibbonFlags, kRibbonPriority, 0, GUEST_ADDRESS_OF(ResetObjectLink),
        band ? GUEST_ADDRESS_OF(RunBandRibbon) : GUEST_ADDRESS_OF(RunEdgeRibbon),
        band ? GUEST_ADDRESS_OF(EndBandRibbon) : GUEST_ADDRESS_OF(EndEdgeRibbon));
    if (!node) return {};
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    GuestPtr<TrailRibbon> r = TrailRibbonOf(node);
    r->entries = 0;
    if (fight::PoolAlloc(EffectBlockPool(), band ? kBandRibbonBlockBytes : kEdgeRibbonBlockBytes, EntriesWord(r)) ==
        0) {
        fight::MarkObjectDead(node);
        return {};
    }
    if (band) {
        SetBandRibbon(objectNode, node);
        SetEdgeRibbon(objectNode, {});
        r->width = width;
        framework::Mat44Identity(GuestPtr<Matrix44>(r.Address() + offsetof(TrailRibbon, transform)));
        r->listTable = r.Address() + offsetof(TrailRibbon, transform);
        r->curvePoints = 0;
    } else {
        SetEdgeRibbon(objectNode, node);
        SetBandRibbon(objectNode, {});
        r->listTable = 0;
    }
    r->reserved = 0, r->listMode = 2;
    r->entryCount = 0;
    r->listEnabled = 1, r->listFlag = 1;
    r->textureEntry = fight::ObjectControl()->effectTextureSet;
    r->byte25 = 1, r->byte26 = 0;
    r->listFlag2 = band ? 2 : 0;
    r->listFlag3 = 1;
    r->drawParam0 = 0.0f, r->drawParam1 = 0.0f, r->drawParam2 = 1.0f;
    const float u = g_spawnedImageData.polarScaleU;
    for (uint32_t i = 0; i < kTrailRibbonVertices; ++i) {
        GuestPtr<MeshVertex> v(r->entries + sizeof(MeshVertex) * i);
        v->u = u, v->v = u, v->stripStart = 0u, v->w = 1.0f;
    }
    return node;
}

void EndRibbon(GuestPtr<TaskNode> node, bool band) {
    GuestPtr<TrailRibbon> r = TrailRibbonOf(node);
    if (r->entries != 0u)
        fight::PoolFree(EffectBlockPool(), band ? kBandRibbonBlockBytes : kEdgeRibbonBlockBytes, EntriesWord(r));
    // The parent's word is cleared even when it names another ribbon by now.
    if (band) SetBandRibbon(node->parent, {});
    else SetEdgeRibbon(node->parent, {});
}

}  // namespace

GuestPtr<TaskNode> GetEdgeRibbon(GuestPtr<TaskNode> objectNode) { return TrailObjectOf(objectNode)->edgeRibbon; }
GUEST_ROUTINE(GetEdgeRibbon);
void SetEdgeRibbon(GuestPtr<TaskNode> objectNode, GuestPtr<TaskNode> ribbonNode) {
    TrailObjectOf(objectNode)->edgeRibbon = ribbonNode;
}
GUEST_ROUTINE(SetEdgeRibbon);
GuestPtr<TaskNode> GetBandRibbon(GuestPtr<TaskNode> objectNode) { return TrailObjectOf(objectNode)->bandRibbon; }
GUEST_ROUTINE(GetBandRibbon);
void SetBandRibbon(GuestPtr<TaskNode> objectNode, GuestPtr<TaskNode> ribbonNode) {
    TrailObjectOf(objectNode)->bandRibbon = ribbonNode;
}
GUEST_ROUTINE(SetBandRibbon);

GuestPtr<TaskNode> CreateEdgeRibbon(GuestPtr<TaskNode> objectNode) { return CreateRibbon(objectNode, false, 0.0f); }
GUEST_ROUTINE(CreateEdgeRibbon);
GuestPtr<TaskNode> CreateBandRibbon(GuestPtr<TaskNode> objectNode, float width) {
    return CreateRibbon(objectNode, true, width);
}
GUEST_ROUTINE(CreateBandRibbon);

void FillEdgeRibbon(GuestPtr<TaskNode> ribbonNode, GuestPtr<Float4> polarEdge, GuestPtr<Float4> centreEdge,
                    int32_t count, GuestPtr<Float4> colours, uint32_t slotByte, float alpha) {
    GuestPtr<TrailRibbon> r = TrailRibbonOf(ribbonNode);
    // More points than the block holds draw nothing (the trail gives at most 119).
    if (count <= 0 || static_cast<uint32_t>(count) * 2u > kTrailRibbonVertices) {
        r->entryCount = 0;
    } else {
        r->entryCount = static_cast<uint16_t>(2 * count);
        WriteTrailRibbonVertices(r->entries, polarEdge, centreEdge, count, colours, alpha);
    }
    r->listSlot = static_cast<uint8_t>(slotByte);
    fight::SetSlotBit(static_cast<uint8_t>(slotByte));
}
GUEST_ROUTINE(FillEdgeRibbon);

void SetBandRibbonInput(GuestPtr<TaskNode> ribbonNode, int32_t count, GuestPtr<Float4> colours, uint32_t slotByte,
                        float alpha) {
    GuestPtr<TrailRibbon> r = TrailRibbonOf(ribbonNode);
    r->alpha = alpha;
    r->curvePoints = count;
    r->listSlot = static_cast<uint8_t>(slotByte);
    r->colours = colours.Address();
    fight::SetSlotBit(static_cast<uint8_t>(slotByte));
}
GUEST_ROUTINE(SetBandRibbonInput);

GuestAddress GetBandCurve(GuestPtr<TaskNode> ribbonNode) {
    return TrailRibbonOf(ribbonNode)->entries + kEdgeRibbonBlockBytes;
}
GUEST_ROUTINE(GetBandCurve);

void BuildBandEdges(GuestPtr<Float4> edgeA, GuestPtr<Float4> edgeB, GuestPtr<Float4> centre,
                    GuestPtr<Float4> viewPoints, int32_t count, float width) {
    GuestPtr<render::ViewRecord> view = render::CurrentViewRecord();
    if (!view || !view->viewMatrix || count <= 0) return;
    for (int32_t i = 0; i < count; ++i) framework::TransformPoint(viewPoints + i, view->viewMatrix, centre + i);
    GuestStackFrame frame(64 + 32);
    GuestPtr<Matrix44> turn = frame.Alloc<Matrix44>();
    GuestPtr<Float4> d = frame.Alloc<Float4>(), side = frame.Alloc<Float4>();
    framework::Mat44Identity(turn);
    framework::Mat44RotationZ(turn, g_spawnedImageData.sideTurnAngle);
    NormalizeArcLength(viewPoints, count);
    const float peakAt = g_trailImageData.bandPeakArcLength;
    int32_t peak = count;
    for (int32_t i = 0; i < count; ++i)
        if ((viewPoints + i)->w >= peakAt) {
            peak = i;
            break;
        }
    const float up = static_cast<float>(peak), down = static_cast<float>(count - peak - 1);
    const float mid = g_spawnedImageData.polarScaleU;  // MidFactor
    auto setXyz = [](GuestPtr<Float4> out, float x, float y, float z) { out->x = x, out->y = y, out->z = z; };
    float h = 0.0f;
    for (int32_t i = 0; i + 1 < count; ++i) {
        const Float4 p = *(viewPoints + i), q = *(viewPoints + (i + 1));
        *d = Float4{q.x - p.x, q.y - p.y, q.z - p.z, 0.0f};
        framework::TransformPoint(side, turn, d);
        NormalizeIfLongEnough(side);  // a too short side stays as it is
        const Float4 s = *side;
        float ex = s.x * h, ey = s.y * h, ez = s.z * h;
        h = i < peak ? h + width / up : h - width / down;
        JoinRibbonEdges(edgeA + i, edgeB + i, p, ex, ey, ez, i == 0, mid);
        ex = s.x * h, ey = s.y * h, ez = s.z * h;
        setXyz(edgeA + (i + 1), q.x - ex, q.y - ey, q.z - ez);
        setXyz(edgeB + (i + 1), q.x + ex, q.y + ey, q.z + ez);
        (edgeA + (i + 1))->w = q.w;
    }
    edgeA->w = 0.0f;
}
GUEST_ROUTINE(BuildBandEdges);

void WriteTrailRibbonVertices(GuestAddress out, GuestPtr<Float4> polarEdge, GuestPtr<Float4> centreEdge, int32_t count,
                              GuestPtr<Float4> colours, float alpha) {
    if (count <= 0) return;
    const SpawnedImageData& d = g_spawnedImageData;
    const Float4 c0 = *colours, c1 = *(colours + 1), c2 = *(colours + 2), c3 = *(colours + 3);
    const float step = count > 1 ? 1.0f / static_cast<float>(count - 1) : 0.0f;
    // Start values and per-pair steps, advanced by addition.
    float cr = c1.x, cg = c1.y, cb = c1.z, ca = alpha * c1.w;
    float pr = c0.x, pg = c0.y, pb = c0.z, pa = alpha * c0.w;
    const float dcr = (c3.x - c1.x) * step, dcg = (c3.y - c1.y) * step, dcb = (c3.z - c1.z) * step;
    const float dca = alpha * ((c3.w - c1.w) * step);
    const float dpr = (c2.x - c0.x) * step, dpg = (c2.y - c0.y) * step, dpb = (c2.z - c0.z) * step;
    const float dpa = alpha * ((c2.w - c0.w) * step);
    GuestStackFrame frame(16);
    GuestPtr<be<float>> sinT = frame.Alloc<be<float>>(), cosT = frame.Alloc<be<float>>();
    for (int32_t i = 0; i < count; ++i) {
        GuestPtr<MeshVertex> centre(out + 128u * static_cast<uint32_t>(i));
        GuestPtr<MeshVertex> polar(out + 128u * static_cast<uint32_t>(i) + 64u);
        const Float4 ce = *(centreEdge + i), pe = *(polarEdge + i);
        centre->x = ce.x, centre->y = ce.y, centre->z = ce.z;
        centre->r = cr, centre->g = cg, centre->b = cb, centre->a = ca;
        polar->x = pe.x, polar->y = pe.y, polar->z = pe.z;
        polar->r = pr, polar->g = pg, polar->b = pb, polar->a = pa;
        framework::AngleSinCos(pe.w, sinT, cosT);
        polar->u = d.polarScaleU * (1.0f + static_cast<float>(*sinT));
        polar->v = d.polarScaleV * (static_cast<float>(*cosT) - 1.0f);
        cr += dcr, cg += dcg, cb += dcb, ca += dca;
        pr += dpr, pg += dpg, pb += dpb, pa += dpa;
    }
}
GUEST_ROUTINE(WriteTrailRibbonVertices);

void RunEdgeRibbon(GuestPtr<TaskNode> node) { fight::IsObjectLinkDone(framework::Scheduler()->current); }
GUEST_ROUTINE(RunEdgeRibbon);

void RunBandRibbon(GuestPtr<TaskNode> node) {
    GuestPtr<TaskNode> current = framework::Scheduler()->current;
    if (fight::IsObjectLinkDone(current) != 0) return;
    GuestPtr<TrailRibbon> r = TrailRibbonOf(current);
    const int32_t n = r->curvePoints;
    // More points than the block holds draw nothing (the trail gives at most 119).
    if (n < 1 || static_cast<uint32_t>(n) > kTrailCurveLength || static_cast<uint32_t>(n) * 2u > kTrailRibbonVertices) {
        r->entryCount = 0;
        return;
    }
    GuestPtr<EffectScratchPage> scratch = EffectScratch();
    GuestPtr<Float4> edgeA(scratch.Address() + offsetof(EffectScratchPage, bandEdgeA));
    GuestPtr<Float4> edgeB(scratch.Address() + offsetof(EffectScratchPage, bandEdgeB));
    GuestPtr<Float4> viewPoints(scratch.Address() + offsetof(EffectScratchPage, bandViewPoints));
    BuildBandEdges(edgeA, edgeB, GuestPtr<Float4>(GetBandCurve(current)), viewPoints, n, r->width);
    r->entryCount = static_cast<uint16_t>(2 * n);
    WriteTrailRibbonVertices(r->entries, edgeA, edgeB, n, GuestPtr<Float4>(r->colours), r->alpha);
}
GUEST_ROUTINE(RunBandRibbon);

void EndEdgeRibbon(GuestPtr<TaskNode> node) { EndRibbon(framework::Scheduler()->current, false); }
GUEST_ROUTINE(EndEdgeRibbon);
void EndBandRibbon(GuestPtr<TaskNode> node) { EndRibbon(framework::Scheduler()->current, true); }
GUEST_ROUTINE(EndBandRibbon);

}  // namespace game::effects

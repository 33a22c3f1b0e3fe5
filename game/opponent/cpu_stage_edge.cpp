// The computer opponent's stage-edge awareness: the ring probe runs at most
// once per think step and keeps its mask of free directions in the control
// record until the next step's probe.
#include "game/opponent/cpu_stage_edge.h"

#include <bit>
#include <cmath>
#include <cstddef>

#include "game/effects/stage/stage_edges.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/opponent/cpu_candidates.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"

namespace game::opponent {

using fight::FighterRecord;

namespace {

GuestPtr<CpuControlRecord> Rec(GuestAddress record) { return GuestPtr<CpuControlRecord>(record); }

// The angle of probe direction 0 relative to the facing, in game angle units.
constexpr float kFirstProbeAngle = 0.5f;

// The edge query's value at the own fighter's world position; 0.0 without a
// fighter.
float OwnPositionEdgeValue(GuestAddress record) {
    const GuestAddress fighter = Rec(record)->ownFighter;
    // Departure: a record without a fighter
    // counts as clear of the edge instead of querying the null page.
    if (fighter == 0) return 0.0f;
    return CallRegistered<&effects::GetOpponentStageEdgeProximity>(
        static_cast<GuestAddress>(fighter + offsetof(FighterRecord, position)));
}

}  // namespace

void ProbeStageEdgeRing(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (r->edgeProbeDone != 0) return;
    r->edgeProbeDone = 1;
    if (r->ownFighter == 0) return;
    GuestPtr<FighterRecord> f(r->ownFighter);
    r->freeDirections = 0;
    GuestStackFrame frame(sizeof(framework::Matrix44) + sizeof(framework::Float4) + 16);
    GuestPtr<framework::Matrix44> m = frame.Alloc<framework::Matrix44>();
    GuestPtr<framework::Float4> point = frame.Alloc<framework::Float4>();
    const GuestAddress sine = frame.Take(4, 4), cosine = frame.Take(4, 4);
    framework::Mat44RotationY(m, f->yaw);
    m->m[3][0] = f->bodyX.get();
    m->m[3][1] = f->rootHeight.get();
    m->m[3][2] = f->bodyZ.get();
    m->m[3][3] = 1.0f;
    const float radius = g_cpuImageData.edgeProbeRadius;
    const float step = g_cpuImageData.edgeProbeAngleStep;
    uint32_t free = 0;
    for (int32_t k = 0; k < kCpuEdgeProbeCount; ++k) {
        const float a = kFirstProbeAngle - static_cast<float>(k) * step;
        framework::AngleSinCos(a, framework::FloatPtr(sine), framework::FloatPtr(cosine));
        point->x = radius * LoadFloat(sine);
        point->y = 0.0f;
        point->z = radius * LoadFloat(cosine);
        point->w = 1.0f;
        framework::TransformPoint(point, m, point);
        const float v = CallRegistered<&effects::GetOpponentStageEdgeProximity>(point.Address());
        if (!(std::fabs(v) > 0.0f)) free |= 1u << k;
    }
    r->freeDirections = free;
}
GUEST_ROUTINE(ProbeStageEdgeRing);

int32_t ChooseCpuSidestepSide(GuestAddress record) {
    ProbeStageEdgeRing(record);
    const uint32_t free = Rec(record)->freeDirections;
    const int a = std::popcount(free & kCpuSideADirections);
    const int b = std::popcount(free & kCpuSideBDirections);
    if (a > 0 && b == 0) return 2;
    if (b > 0 && a == 0) return 1;
    if (a < b) return 1;
    if (a > b) return 2;
    const GuestAddress first = fight::GetFighterRecord(0).Address();
    const GuestAddress second = fight::GetFighterRecord(1).Address();
    return camera::IsLeftOfLineFromView(first, second) == 1 ? 1 : 2;
}
GUEST_ROUTINE(ChooseCpuSidestepSide);

int32_t IsCpuFighterNearStageEdge(GuestAddress record) {
    return std::fabs(OwnPositionEdgeValue(record)) > 0.0f ? 1 : 0;
}
GUEST_ROUTINE(IsCpuFighterNearStageEdge);

int32_t IsCpuFighterAtStageEdge(GuestAddress record) {
    return std::fabs(OwnPositionEdgeValue(record)) > g_cpuImageData.edgeThreshold ? 1 : 0;
}
GUEST_ROUTINE(IsCpuFighterAtStageEdge);

}  // namespace game::opponent

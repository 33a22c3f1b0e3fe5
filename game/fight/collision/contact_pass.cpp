// Body separation and the fighter-versus-fighter contact pass.
#include "game/fight/collision/contact_pass.h"

#include <cmath>

#include "game/fight/ground/ground.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"

namespace game::fight {

namespace native = framework::native;

namespace {

constexpr GuestAddress kRecoveryStepAddress = image::kAt82003FF4;
constexpr GuestAddress kHeldWeightAddress = image::kAt82003FEC;
constexpr GuestAddress kSettlingDropAddress = image::kAt82004124;
constexpr GuestAddress kSettlingGrowthAddress = image::kAt82004140;

constexpr int kMovedBones = 32;

float BoneY(GuestPtr<Matrix44> bones, int b) { return bones[b].m[3][1]; }

// The largest (or smallest) translation y of bones first..last, taking a later
// value only when it is strictly beyond.
float Extreme(GuestPtr<Matrix44> bones, int first, int last, bool largest) {
    float v = BoneY(bones, first);
    for (int b = first + 1; b <= last; ++b) {
        const float y = BoneY(bones, b);
        if (largest ? y > v : y < v) v = y;
    }
    return v;
}

void Range(GuestPtr<PartListOwner> block, GuestPtr<Matrix44> bones, float& top, float& bottom) {
    switch (static_cast<uint32_t>(block->heightMode)) {
        case 0:
            top = Extreme(bones, 2, 22, true);
            bottom = BoneY(bones, 0) - LoadFloat(image::kOne);
            break;
        case 1: {
            top = Extreme(bones, 2, 22, true);
            float b = BoneY(bones, 16);
            if (BoneY(bones, 20) < b) b = BoneY(bones, 20);
            if (BoneY(bones, 15) < b) b = BoneY(bones, 15);
            bottom = b;
            break;
        }
        case 2:
            top = BoneY(bones, 3);
            bottom = Extreme(bones, 2, 22, false);
            break;
        case 3:
            top = Extreme(bones, 2, 22, true);
            bottom = BoneY(bones, 15);
            break;
        default:
            top = bottom = LoadFloat(image::kZero);
            return;
    }
    if (top < bottom) {
        const float t = top;
        top = bottom;
        bottom = t;
    }
}

void MoveBones(GuestPtr<Matrix44> bones, float dx, float dz) {
    for (int b = 0; b < kMovedBones; ++b) {
        Matrix44& m = bones[b];
        m.m[3][0] = m.m[3][0] + dx;
        m.m[3][2] = m.m[3][2] + dz;
    }
}

void Recover(GuestPtr<PartListOwner> block) {
    if (block->heightMode != 0u) return;
    const float w = block->pushWeight + LoadFloat(kRecoveryStepAddress);
    const float one = LoadFloat(image::kOne);
    block->pushWeight = w > one ? one : w;
}

void UpdateList(GuestPtr<CollisionShape> first, GuestPtr<Matrix44> bones, bool enabledOnly) {
    for (GuestPtr<CollisionShape> s = first; s; s = s->next)
        if (!enabledOnly || s->enabled != 0) CallVirtual<void>(s.Address(), kShapeUpdateWorldSlot, bones);
}

// Only spheres settle: in the other kinds those offsets hold the shape's own
// points.
void Settle(GuestPtr<CollisionShape> shape) {
    if (shape->kind != kSphereShapeKind) return;
    SphereShape& s = *GuestPtr<SphereShape>(shape.Address());
    const float h = GetGroundPlane(s.world.x, s.world.z, GuestPtr<Float4>(GuestAddress{0}), 0, 0);
    const float gap = s.world.y - h;
    if (gap < LoadFloat(image::kSettlingHeight)) {
        s.world.y = s.world.y - LoadFloat(kSettlingDropAddress);
        s.radius = s.baseRadius + LoadFloat(kSettlingGrowthAddress);
    } else {
        s.radius = s.baseRadius;
    }
}

void PlaceContactList(GuestPtr<CollisionShape> first, GuestPtr<Matrix44> bones, uint8_t ground6, uint8_t ground7) {
    for (GuestPtr<CollisionShape> s = first; s; s = s->next) {
        CallVirtual<void>(s.Address(), kShapeUpdateWorldSlot, bones);
        const uint8_t id = s->partId;
        if ((id == 6 && ground6 != 0) || (id == 7 && ground7 != 0)) Settle(s);
    }
}

// A shape takes part in the tests while enabled.
// Departure: a part id of 64 or more has no mask word (the console
// addressed words past the mask area, over the list headers), so such a shape
// is never tested or recorded.
bool Testable(const CollisionShape& s) { return s.enabled != 0 && s.partId < kContactMaskCount; }

// One side's pass: every testable shape of `mine` (spheres skipped when
// `skipSpheres`) prepared once and tested against every testable shape of
// `theirs` whose part pair has not touched yet.
void Pass(GuestPtr<PartListOwner> mine, GuestPtr<PartListOwner> theirs, GuestPtr<ShapeScratch> scratch,
          bool skipSpheres) {
    for (GuestPtr<CollisionShape> a = mine->contactFirst; a; a = a->next) {
        const CollisionShape& ha = *a;
        if (!Testable(ha) || (skipSpheres && ha.kind == kSphereShapeKind)) continue;
        CallVirtual<void>(a.Address(), kShapePrepareSlot, scratch);
        be<uint64_t>& myWord = mine->contactMasks[ha.partId];
        for (GuestPtr<CollisionShape> b = theirs->contactFirst; b; b = b->next) {
            const CollisionShape& hb = *b;
            if (!Testable(hb)) continue;
            const uint64_t bMask = hb.idMask;
            if ((static_cast<uint64_t>(myWord) & bMask) != 0) continue;
            if (CallVirtual<uint8_t>(a.Address(), kShapeTestContactSlot, b, scratch) != 1) continue;
            myWord = static_cast<uint64_t>(myWord) | bMask;
            be<uint64_t>& theirWord = theirs->contactMasks[hb.partId];
            theirWord = static_cast<uint64_t>(theirWord) | static_cast<uint64_t>(ha.idMask);
        }
    }
}

}  // namespace

void ComputeBodyHeightRange(GuestPtr<PartListOwner> block, GuestPtr<Matrix44> bones, GuestPtr<be<float>> topOut,
                            GuestPtr<be<float>> bottomOut) {
    float top = 0.0f, bottom = 0.0f;
    Range(block, bones, top, bottom);
    *topOut = top;
    *bottomOut = bottom;
}
GUEST_ROUTINE_AT(0x8215B3C8, ComputeBodyHeightRange);

int32_t TestFighterPartPair(GuestPtr<PartListOwner> blockA, GuestPtr<Matrix44> bonesA, GuestPtr<PartListOwner> blockB,
                            GuestPtr<Matrix44> bonesB, float angle) {
    int32_t moved = 0;
    Recover(blockA);
    Recover(blockB);
    float sn = 0.0f, cs = 0.0f;
    native::AngleSinCos(angle, sn, cs);
    const float shareA = blockA->pushShare, shareB = blockB->pushShare;
    // Coarse step: the body cylinders around bone 1.
    const float dx = bonesA[1].m[3][0] - bonesB[1].m[3][0];
    const float dz = bonesA[1].m[3][2] - bonesB[1].m[3][2];
    const float rs = blockA->bodyRadius + blockB->bodyRadius;
    const float dxx = dx * dx, dzz = dz * dz;
    const float d2 = dxx + dzz;
    if (rs * rs > d2) {
        GuestStackFrame heights(4 * sizeof(float));
        const GuestPtr<be<float>> h(heights.Take(4 * sizeof(float), 16));
        ComputeBodyHeightRange(blockA, bonesA, h + 0, h + 1);
        ComputeBodyHeightRange(blockB, bonesB, h + 2, h + 3);
        const float topA = h[0], bottomA = h[1], topB = h[2], bottomB = h[3];
        const float sum = shareA + shareB;
        // Departure: shares that sum to 0.0 would
        // divide by zero and put NaN into both fighters' bones; the step then
        // moves nothing.
        if (bottomB < topA && bottomA < topB && sum != 0.0f) {
            const float wA = blockA->pushWeight, wB = blockB->pushWeight;
            const float push = (rs - std::sqrt(d2)) * (wB < wA ? wB : wA);
            const float px = push * cs, pz = push * sn;
            const float k = LoadFloat(image::kOne) / sum;
            const float a = k * shareA, b = k * shareB;
            MoveBones(bonesA, -(a * px), -(a * pz));
            MoveBones(bonesB, b * px, b * pz);
            moved = 1;
        }
    }
    // Hold.
    for (GuestPtr<PartListOwner> block : {blockA, blockB})
        if (block->heightMode == 1u) block->pushWeight = LoadFloat(kHeldWeightAddress);
    // Fine step: the deepest overlap of the push spheres.
    UpdateList(blockA->pushFirst, bonesA, true);
    UpdateList(blockB->pushFirst, bonesB, true);
    GuestStackFrame frame(sizeof(ShapeScratch));
    const GuestAddress scratch = frame.Take(sizeof(ShapeScratch), 16);
    float best = 0.0f;
    for (GuestPtr<CollisionShape> a = blockA->pushFirst; a; a = a->next) {
        if (a->enabled == 0) continue;
        for (GuestPtr<CollisionShape> b = blockB->pushFirst; b; b = b->next) {
            if (b->enabled == 0) continue;
            const float d = CallVirtual<float>(a.Address(), kShapePenetrationSlot, b, scratch);
            if (d > best) best = d;
        }
    }
    const float sum = shareB + shareA;
    if (best > 0.0f && sum != 0.0f) {  // shares summing to 0.0: no move (see above)
        const float r = shareA / sum;
        const float cb = best * cs, sb = best * sn;
        const float rcb = r * cb, rsb = r * sb;
        MoveBones(bonesA, -rcb, -rsb);
        MoveBones(bonesB, cb - rcb, sb - rsb);
        moved = 1;
    }
    return moved;
}
GUEST_ROUTINE_AT(0x8215B500, TestFighterPartPair);

void CollidePartLists(GuestPtr<PartListOwner> blockA, GuestPtr<Matrix44> bonesA, GuestPtr<PartListOwner> blockB,
                      GuestPtr<Matrix44> bonesB, uint8_t groundA6, uint8_t groundA7, uint8_t groundB6,
                      uint8_t groundB7) {
    for (int i = 0; i < kContactMaskCount; ++i) {
        blockA->contactMasks[i] = 0;
        blockB->contactMasks[i] = 0;
    }
    Store32(kCollisionFrameParityAddress, Load32(kCollisionFrameParityAddress) ^ 1u);
    PlaceContactList(blockA->contactFirst, bonesA, groundA6, groundA7);
    PlaceContactList(blockB->contactFirst, bonesB, groundB6, groundB7);
    GuestStackFrame frame(sizeof(ShapeScratch));
    GuestPtr<ShapeScratch> scratch(frame.Take(sizeof(ShapeScratch), 16));
    Pass(blockA, blockB, scratch, false);
    Pass(blockB, blockA, scratch, true);
}
GUEST_ROUTINE_AT(0x8215B898, CollidePartLists);

}  // namespace game::fight

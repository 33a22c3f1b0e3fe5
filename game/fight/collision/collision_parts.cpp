// The part flag setters and the part centroid of a fighter's part block.
#include "game/fight/collision/collision_parts.h"

#include "game/framework/math/math_native.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"

namespace game::fight {

namespace native = framework::native;
using native::Vec4;

namespace {

void SetById(GuestPtr<CollisionShape> first, int32_t count, int32_t partId, int32_t on) {
    if (partId >= count) return;
    for (GuestPtr<CollisionShape> s = first; s; s = s->next)
        if (static_cast<int32_t>(s->partId) == partId) s->enabled = on != 0 ? 1 : 0;
}

}  // namespace

void SetPushPartFlagById(GuestAddress partBlock, int32_t partId, int32_t on) {
    GuestPtr<PartListOwner> b(partBlock);
    SetById(b->pushFirst, b->pushCount, partId, on);
}
GUEST_ROUTINE_AT(0x8215BC08, SetPushPartFlagById);

void SetPartFlagById(GuestAddress partBlock, int32_t partId, int32_t on) {
    GuestPtr<PartListOwner> b(partBlock);
    SetById(b->contactFirst, b->contactCount, partId, on);
}
GUEST_ROUTINE_AT(0x8215BC48, SetPartFlagById);

void SetPartFlagsByMask(GuestAddress partBlock, uint64_t mask) {
    GuestPtr<PartListOwner> b(partBlock);
    for (GuestPtr<CollisionShape> s = b->contactFirst; s; s = s->next) {
        const uint8_t id = s->partId;
        s->enabled = (!(id & 0x40) && ((mask >> (id & 63)) & 1u)) ? 1 : 0;
    }
}
GUEST_ROUTINE_AT(0x8215BC88, SetPartFlagsByMask);

void ComputePartCentroid(GuestAddress partBlock, int32_t partId, GuestPtr<Float4> currentOut,
                         GuestPtr<Float4> previousOut) {
    GuestPtr<PartListOwner> b(partBlock);
    const bool wantPrevious = previousOut.Address() != 0;
    Vec4 current{0.0f, 0.0f, 0.0f, 0.0f}, previous{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t n = 0;
    const float half = LoadFloat(image::kHalf);
    const uint32_t c = CollisionFrameParity();
    auto add = [](Vec4& sum, const Vec4& v) { sum.x += v.x, sum.y += v.y, sum.z += v.z; };
    auto midpoint = [half](const Float4& p, const Float4& q) {
        const Vec4 a = native::Load(p), b = native::Load(q);
        return Vec4{(a.x + b.x) * half, (a.y + b.y) * half, (a.z + b.z) * half, 0.0f};
    };
    for (GuestPtr<CollisionShape> s = b->contactFirst; s; s = s->next) {
        if (static_cast<int32_t>(s->partId) != partId) continue;
        if (s->kind == kSphereShapeKind) {
            const SphereShape& sp = *GuestPtr<SphereShape>(s.Address());
            add(current, native::Load(sp.world));
            if (wantPrevious) add(previous, native::Load(sp.previous));
        } else if (s->kind == kTriangleShapeKind) {
            // Departure: a triangle adds the mean of its three world points (the console
            // read a local point and a world point there, as if it were a
            // segment).
            const TriangleShape& t = *GuestPtr<TriangleShape>(s.Address());
            Vec4 m{0.0f, 0.0f, 0.0f, 0.0f};
            for (const Float4& p : t.world) add(m, native::Load(p));
            const float third = 1.0f / 3.0f;
            const Vec4 mean{m.x * third, m.y * third, m.z * third, 0.0f};
            add(current, mean);
            if (wantPrevious) add(previous, mean);
        } else {
            const SweptSegmentShape& sg = *GuestPtr<SweptSegmentShape>(s.Address());
            add(current, midpoint(sg.sets[c][0], sg.sets[c][1]));
            if (wantPrevious) add(previous, midpoint(sg.sets[c ^ 1][0], sg.sets[c ^ 1][1]));
        }
        ++n;
    }
    if (n > 0) {
        const float k = LoadFloat(image::kOne) / static_cast<float>(n);
        current = {current.x * k, current.y * k, current.z * k, 0.0f};
        previous = {previous.x * k, previous.y * k, previous.z * k, 0.0f};
    }
    native::Store3(*currentOut, current);
    if (wantPrevious) native::Store3(*previousOut, previous);
}
GUEST_ROUTINE_AT(0x8215BCC8, ComputePartCentroid);

}  // namespace game::fight

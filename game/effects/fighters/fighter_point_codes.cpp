// The world position of a fighter's point code, for the objects the motion
// commands place at a fighter.
#include "game/effects/fighters/fighter_point_codes.h"

#include <cstddef>

#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/ground/ground.h"
#include "game/fight/objects/object_anchors.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/records/fighter_record.h"
#include "zuk/log.h"

namespace game::effects {

using framework::Float4;
using framework::Matrix44;

namespace {

// Departure: the fighter's bone matrix `bone`; null while the fighter has no bone array
// (the console read the null page then).
GuestPtr<Matrix44> BoneOf(GuestPtr<fight::FighterRecord> fighter, uint32_t bone) {
    if (!fighter || fighter->boneMatrices == 0u) return {};
    return GuestPtr<Matrix44>(fighter->boneMatrices + 64u * bone);
}

// The origin (translation row) of a bone, w 1.0; false without a bone array.
bool BoneOrigin(GuestPtr<fight::FighterRecord> fighter, uint32_t bone, GuestPtr<Float4> out) {
    GuestPtr<Matrix44> m = BoneOf(fighter, bone);
    if (!m) return false;
    GuestPtr<Float4> row(m.Address() + 48u);
    *out = Float4{row->x, row->y, row->z, 1.0f};
    return true;
}

void WarnOnce(bool& warned, const char* what, int32_t value) {
    if (warned) return;
    warned = true;  // host logging only: no simulation state
    ZUK_LOG_WARN("game", "fighter point {} {} is outside its table", what, value);
}

}  // namespace

GuestAddress SpecialPointRecordAt(int32_t row, int32_t pointSet) {
    const SpawnedImageData& d = g_spawnedImageData;
    if (row < 0 || static_cast<uint32_t>(row) >= 5u * d.specialPointColourCount || pointSet < 0 || pointSet >= 12 ||
        d.specialPointIndex == 0)
        return 0;
    const uint32_t slot = static_cast<uint32_t>(row) * 12u + static_cast<uint32_t>(pointSet);
    const int32_t record = static_cast<int16_t>(Load16(d.specialPointIndex + 2u * slot));
    if (record < 0 || static_cast<uint32_t>(record) >= d.specialPointRecordCount || d.specialPointRecords == 0)
        return 0;
    return d.specialPointRecords + sizeof(AttachPointRecord) * static_cast<uint32_t>(record);
}

GuestAddress GetFighterPointCodePosition(GuestPtr<Float4> out, int32_t code, GuestPtr<fight::FighterRecord> fighter) {
    const int32_t p = code & 0xFFF;
    const bool special = (code & 0xF000) != 0;
    if (p == 35) return fight::GetCurrentAnchor();
    if (!out || !fighter) return 0;
    const SpawnedImageData& d = g_spawnedImageData;
    if (p <= 20 || (p <= 29 && !special)) {
        BoneOrigin(fighter, static_cast<uint32_t>(p + 2), out);
    } else if (p <= 29) {
        static bool warned = false;
        GuestPtr<Matrix44> bone = BoneOf(fighter, static_cast<uint32_t>(p + 2));
        const int32_t colour = fighter->colourB;
        const GuestAddress record =
            colour < 0 ? 0 : SpecialPointRecordAt(5 * colour + (p == 21 ? 0 : 1), fighter->itemKind);
        if (record == 0) {
            // No record for this colour number and point set: nothing is written.
            WarnOnce(warned, "record of point", p);
            return 0;
        }
        if (!bone) return 0;
        framework::TransformPoint(out, bone, GuestPtr<Float4>(record));
        out->w = 1.0f;
    } else if (p <= 33) {
        BoneOrigin(fighter, fight::g_objectImageData.specialPoints[p - 30], out);
    } else if (p == 34) {
        GuestStackFrame frame(32);
        auto here = frame.Alloc<Float4>();
        auto there = frame.Alloc<Float4>();
        if (!BoneOrigin(fighter, 1, here) || !BoneOrigin(fighter->opponent, 1, there)) return 0;
        framework::Vec3Lerp(out, here, there, d.polarScaleU);  // MidFactor
        out->w = 1.0f;
    } else if (p == 37) {
        GuestStackFrame frame(16);
        auto foot = frame.Alloc<Float4>();
        if (!BoneOrigin(fighter, 14, foot)) return 0;
        const float y = fight::GetGroundPlane(foot->x, foot->z, GuestPtr<Float4>(), 0, 0);
        *out = Float4{foot->x, y, foot->z, 1.0f};
    }
    return 0;
}
GUEST_ROUTINE(GetFighterPointCodePosition);

}  // namespace game::effects

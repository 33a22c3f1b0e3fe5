// Named points of a fighter.
#include "game/fight/records/fighter_constants.h"
#include "game/effects/fighters/fighter_points.h"

#include "game/fight/ground/ground.h"
#include "game/fight/ground/ground_contact.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "game/sound/sound_requests.h"
#include "game/sound/stage_ambience.h"

namespace game::effects {

namespace {

using framework::native::Load;
using framework::native::Store;
using framework::native::Vec4;

// A bone's translation row with w = 1.0.
inline Vec4 Translation(GuestAddress matrix) {
    Vec4 v = Load(*reinterpret_cast<const Float4*>(HostPtr(matrix + 48)));
    v.w = LoadFloat(fight::kOneAddress);
    return v;
}

inline framework::native::Mat44 MatrixAt(GuestAddress matrix) {
    return Load(*reinterpret_cast<const framework::Matrix44*>(HostPtr(matrix)));
}

// The fighter's scale values (the pose state's body scales first).
constexpr uint32_t kScaleValuesOffset =
    fight::kFighterPoseStateOffset + offsetof(fight::FighterPoseState, upperBodyScale);
static_assert(kScaleValuesOffset == 13280);

}  // namespace

GuestAddress FighterBankMatrix(GuestPtr<fight::FighterRecord> fighter, uint32_t m) {
    const uint32_t bank = static_cast<uint32_t>(int32_t{fighter->boneSetIndex});
    return fighter.Address() + fight::kFighterBoneSetRingOffset + (bank << 14) + 64u * m;
}

Vec4 FighterPointPosition(GuestPtr<fight::FighterRecord> fighter, int32_t point) {
    if (point == kContactMidpoint) {
        const float t = LoadFloat(kMidpointWeightAddress);
        return framework::native::Lerp4(Translation(FighterBankMatrix(fighter, 21)),
                                        Translation(FighterBankMatrix(fighter, 17)), t);
    }
    const uint32_t id = static_cast<uint32_t>(point) >= kPointIdLimit ? 0u : static_cast<uint32_t>(point);
    if (id < 32) return Translation(FighterBankMatrix(fighter, id));
    if (id < static_cast<uint32_t>(kFirstRootFramePoint)) {
        const CharacterPointEntry& e = *CharacterPointFor(static_cast<int32_t>(id));
        const float s = LoadFloat(fighter.Address() + kScaleValuesOffset + 4u * static_cast<uint32_t>(e.scaleIndex));
        const Vec4 o = Load(e.offset);
        const Vec4 scaled{o.x * s, o.y * s, o.z * s, o.w * s};
        // The bone number joins the bank's first matrix number (256 x bank).
        const GuestAddress m = FighterBankMatrix(fighter, static_cast<uint32_t>(e.bone));
        return framework::native::TransformPoint(MatrixAt(m), scaled);
    }
    const framework::native::Mat44 root = MatrixAt(FighterBankMatrix(fighter, 0));
    const Vec4 local = Load(RootFramePointFor(static_cast<int32_t>(id))->fighter[fighter->fighterIndex == 0 ? 0 : 1]);
    return framework::native::TransformPoint(root, local);
}

// ---- routines in guest-address order ------------------------------------------------

int32_t GetPlayerGroundState(GuestPtr<fight::GroundContactRecord> stage, GuestPtr<fight::FighterRecord> fighter) {
    if (fight::IsGroundDataActive() == 0) return 0;
    return stage->rootSurfaceKind[fighter->fighterIndex];
}
GUEST_ROUTINE_AT(0x8211F810, GetPlayerGroundState);

void GetFighterPointPosition(GuestPtr<fight::FighterRecord> fighter, int32_t point, GuestPtr<Float4> out) {
    Store(*out, FighterPointPosition(fighter, point));
}
GUEST_ROUTINE_AT(0x8211F870, GetFighterPointPosition);

void ProbeFighterPoint(GuestPtr<fight::FighterRecord> fighter, int32_t) { (void)FighterPointPosition(fighter, 5); }
GUEST_ROUTINE_AT(0x82120CE0, ProbeFighterPoint);

uint32_t PlayPositionalSound23(GuestPtr<fight::FighterRecord> fighter, int32_t variant) {
    return sound::PlayPositionalSound(fighter.Address(), 23, variant, 0, LoadFloat(kPositionalSound23LevelAddress));
}
GUEST_ROUTINE_AT(0x82120D10, PlayPositionalSound23);

void GetAttachmentPointPosition(GuestPtr<fight::FighterRecord> fighter, GuestPtr<Float4> out, int32_t which) {
    const uint32_t w = static_cast<uint32_t>(which) & 1u;
    const int32_t s = fighter->colourB;
    // Departure: the console clamped the selector only from above, so a negative one
    // read before the table; here it is kept within 0..32.
    const uint32_t column = static_cast<uint32_t>(s < 0 ? 0 : s < kAttachmentColumns - 1 ? s : kAttachmentColumns - 1);
    const Vec4 offset = Load(*AttachmentPointFor(w, column));
    const uint32_t slot = s == 11 ? 8u * w : w;
    Store(*out, framework::native::TransformPoint(MatrixAt(FighterBankMatrix(fighter, 23 + slot)), offset));
}
GUEST_ROUTINE_AT(0x82120D68, GetAttachmentPointPosition);

}  // namespace game::effects

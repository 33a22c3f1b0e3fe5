#include "game/fight/motion/fighter_handlers.h"

#include "game/fight/records/fighter_reset.h"

namespace game::fight {

GUEST_PENDING_AT(0x821C5AB8, RefreshFacingYaw, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821C5C30, SetTurnSpeedFactor, (GuestPtr<FighterRecord> fighter, int32_t code, float target), fighter,
                 code, target);

void SetFighterSubFloats(GuestPtr<FighterRecord> fighter, int32_t frames) {
    GuestPtr<FighterPoseState> pose(fighter.Address() + offsetof(FighterRecord, poseState));
    if (fighter->rootMotionEnable != 0 && frames != 0 && fighter->footPlanting != 0) {
        FillFighterFloatArray(pose, 1.0f);
        fighter->fadeStep = 1.0f / static_cast<float>(frames);
    } else {
        FillFighterFloatArray(pose, 0.0f);
    }
    pose->blendSource = GuestPtr<Matrix44>(fighter->previousBoneMatrices.get());
}
GUEST_ROUTINE_AT(0x821C5CC8, SetFighterSubFloats);

GUEST_PENDING_AT(0x821C5E08, ClearFighterFloatFields, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821C5E58, ClearMotionVelocity, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821C5E70, ClearMotionVelocityXZ, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821C5E88, ClearMotionVelocityY, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821C5E98, ClearLaunchVelocity, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821C5EB0, ClearLaunchVelocityXZ, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821C5EC8, ClearLaunchVelocityY, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821C6438, SetMotionVelocityDir, (GuestPtr<FighterRecord> fighter, float direction, float speed),
                 fighter, direction, speed);
GUEST_PENDING_AT(0x821C6498, SetFighterFloat10584, (GuestPtr<FighterRecord> fighter, float value), fighter, value);
GUEST_PENDING_AT(0x821C64A0, AddMotionVelocityDir, (GuestPtr<FighterRecord> fighter, float direction, float speed),
                 fighter, direction, speed);
GUEST_PENDING_AT(0x821C6508, AddMotionVelocityY, (GuestPtr<FighterRecord> fighter, float value), fighter, value);
GUEST_PENDING_AT(0x821C6518, AddLaunchVelocityY, (GuestPtr<FighterRecord> fighter, float value), fighter, value);
GUEST_PENDING_AT(0x821C6528, SetLaunchVelocityY, (GuestPtr<FighterRecord> fighter, float value), fighter, value);

void SetFighterIndexedFloat(GuestPtr<FighterRecord> fighter, int32_t slot, float value) {
    // The slot number is a motion slot's own (0 or 1), taken as it is.
    StoreFloat(fighter.Address() + offsetof(FighterRecord, slotFloats) + 4u * static_cast<uint32_t>(slot), value);
}
GUEST_ROUTINE_AT(0x821C67F0, SetFighterIndexedFloat);

GUEST_PENDING_AT(0x821C8560, SetPartFlagsFromMask, (GuestPtr<FighterRecord> fighter, int32_t mask), fighter, mask);
GUEST_PENDING_AT(0x821C8B00, GetBoneAxisAngle, (GuestPtr<FighterRecord> fighter, int32_t selector), fighter, selector);
GUEST_PENDING(SetFighterPartEntry, (GuestPtr<FighterRecord> fighter, int32_t a, int32_t b, int32_t value, float scale),
              fighter, a, b, value, scale);

// Reached by the face controller.
GUEST_PENDING_AT(0x821C6800, PickFighterAuxMode, (GuestPtr<FighterRecord> fighter), fighter);

}  // namespace game::fight

#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/fighter_handlers.h"

#include "game/fight/collision/collision_parts.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/fighter_reset.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"

namespace game::fight {

namespace {

constexpr int kYawOffsetVariable = 28;  // byte variable that keeps the yaw offset
constexpr int32_t kAxisBone = 2;
constexpr int32_t kPartFlagIds = 16;

float PoseYaw(const FighterRecord& f) { return f.poseState.motionPhaseB; }

}  // namespace

void RefreshFacingYaw(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    f.facingYaw = PoseYaw(f) + f.yaw;
    if (f.byteVariables[kYawOffsetVariable] == 0) f.throwTurn = 0.0f;
}
GUEST_ROUTINE_AT(0x821C5AB8, RefreshFacingYaw);

void StopRootApproach(GuestPtr<FighterRecord> fighter) { fighter->approachFraction = 0.0f; }
GUEST_ROUTINE_AT(0x821C5AE8, StopRootApproach);

void ClearTurnSpeedRamp(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    f.turnWord = 0;
    for (be<float>& v : f.turnFloats) v = 0.0f;
}
GUEST_ROUTINE_AT(0x821C5C10, ClearTurnSpeedRamp);

void SetTurnSpeedFactor(GuestPtr<FighterRecord> fighter, int32_t code, float target) {
    FighterRecord& f = *fighter;
    int32_t frames = 0;
    if (code != 0) frames = ConvertToS32Saturating(ResolveMotionFrameValue(fighter, f.currentSlot, code));
    float step = 0.0f;
    if (frames == 0) {
        // Departure: a code that stands for no frames would divide by zero: it takes the
        // target at once, as code 0 does.
        f.turnFloats[0] = target;
        f.turnWord = 0;
    } else {
        f.turnWord = frames;
        step = (target - f.turnFloats[0]) / static_cast<float>(frames);
    }
    f.turnFloats[2] = step;
    f.turnFloats[1] = target;
}
GUEST_ROUTINE_AT(0x821C5C30, SetTurnSpeedFactor);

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

void ClearFighterFloatFields(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    f.runVelocityX = 0.0f;
    f.runVelocityY = 0.0f;
    f.runVelocityZ = 0.0f;
    f.runAccelRate = 0.0f;
    f.runDecay = 0.0f;
    f.runSpeedLimit = 0.0f;
    f.float2800 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        f.vectorB[i] = 0.0f;
        f.vectorA[i] = 0.0f;
        f.drift[i] = 0.0f;
    }
}
GUEST_ROUTINE_AT(0x821C5E08, ClearFighterFloatFields);

void ClearMotionVelocity(GuestPtr<FighterRecord> fighter) {
    for (be<float>& v : fighter->vectorA) v = 0.0f;
}
GUEST_ROUTINE_AT(0x821C5E58, ClearMotionVelocity);

void ClearMotionVelocityXZ(GuestPtr<FighterRecord> fighter) {
    fighter->vectorA[0] = 0.0f;
    fighter->vectorA[2] = 0.0f;
}
GUEST_ROUTINE_AT(0x821C5E70, ClearMotionVelocityXZ);

void ClearMotionVelocityY(GuestPtr<FighterRecord> fighter) { fighter->vectorA[1] = 0.0f; }
GUEST_ROUTINE_AT(0x821C5E88, ClearMotionVelocityY);

void ClearLaunchVelocity(GuestPtr<FighterRecord> fighter) {
    for (be<float>& v : fighter->vectorB) v = 0.0f;
}
GUEST_ROUTINE_AT(0x821C5E98, ClearLaunchVelocity);

void ClearLaunchVelocityXZ(GuestPtr<FighterRecord> fighter) {
    fighter->vectorB[0] = 0.0f;
    fighter->vectorB[2] = 0.0f;
}
GUEST_ROUTINE_AT(0x821C5EB0, ClearLaunchVelocityXZ);

void ClearLaunchVelocityY(GuestPtr<FighterRecord> fighter) { fighter->vectorB[1] = 0.0f; }
GUEST_ROUTINE_AT(0x821C5EC8, ClearLaunchVelocityY);

void SetMotionVelocityDir(GuestPtr<FighterRecord> fighter, float direction, float speed) {
    FighterRecord& f = *fighter;
    float sn = 0.0f, cs = 0.0f;
    framework::native::AngleSinCos(direction + f.yaw, sn, cs);
    f.vectorA[0] = sn * speed;
    f.vectorA[2] = cs * speed;
}
GUEST_ROUTINE_AT(0x821C6438, SetMotionVelocityDir);

void SetFighterFloat10584(GuestPtr<FighterRecord> fighter, float value) { fighter->vectorA[1] = value; }
GUEST_ROUTINE_AT(0x821C6498, SetFighterFloat10584);

void AddMotionVelocityDir(GuestPtr<FighterRecord> fighter, float direction, float speed) {
    FighterRecord& f = *fighter;
    float sn = 0.0f, cs = 0.0f;
    framework::native::AngleSinCos(direction + f.yaw, sn, cs);
    f.vectorA[0] = f.vectorA[0] + sn * speed;
    f.vectorA[2] = f.vectorA[2] + cs * speed;
}
GUEST_ROUTINE_AT(0x821C64A0, AddMotionVelocityDir);

void AddMotionVelocityY(GuestPtr<FighterRecord> fighter, float value) {
    fighter->vectorA[1] = fighter->vectorA[1] + value;
}
GUEST_ROUTINE_AT(0x821C6508, AddMotionVelocityY);

void AddLaunchVelocityY(GuestPtr<FighterRecord> fighter, float value) {
    fighter->vectorB[1] = fighter->vectorB[1] + value;
}
GUEST_ROUTINE_AT(0x821C6518, AddLaunchVelocityY);

void SetLaunchVelocityY(GuestPtr<FighterRecord> fighter, float value) { fighter->vectorB[1] = value; }
GUEST_ROUTINE_AT(0x821C6528, SetLaunchVelocityY);

void SetFighterIndexedFloat(GuestPtr<FighterRecord> fighter, int32_t slot, float value) {
    // The slot number is a motion slot's own (0 or 1), taken as it is.
    StoreFloat(fighter.Address() + offsetof(FighterRecord, slotFloats) + 4u * static_cast<uint32_t>(slot), value);
}
GUEST_ROUTINE_AT(0x821C67F0, SetFighterIndexedFloat);

void SetPartFlagsFromMask(GuestPtr<FighterRecord> fighter, int32_t mask) {
    const GuestAddress parts = fighter.Address() + offsetof(FighterRecord, partBlock);
    const uint32_t bits = static_cast<uint32_t>(mask) & 0xFFFFu;
    for (int32_t id = 0; id < kPartFlagIds; ++id) SetPushPartFlagById(parts, id, (bits >> id) & 1u ? 0 : 1);
}
GUEST_ROUTINE_AT(0x821C8560, SetPartFlagsFromMask);

float GetBoneAxisAngle(GuestPtr<FighterRecord> fighter, int32_t selector) {
    const Matrix44& m = *FighterBone(fighter, kAxisBone);
    const float half = LoadFloat(kHalfAddress);
    switch (selector) {
        case 1:
            return framework::AngleAtan2(m.m[0][0], m.m[0][2]);
        case 2:
            return framework::AngleAtan2(m.m[1][0], m.m[1][2]);
        case 3:
            return half - framework::AngleAtan2(m.m[1][0], m.m[1][2]);
        default:
            return framework::AngleAtan2(m.m[0][0], m.m[0][2]) - half;
    }
}
GUEST_ROUTINE_AT(0x821C8B00, GetBoneAxisAngle);

void EmptyFighterCallback() {}
GUEST_ROUTINE_AT(0x821C8BD8, EmptyFighterCallback);

}  // namespace game::fight

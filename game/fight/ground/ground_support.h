// The fighter's ground support points and foot clearance.
#pragma once

#include <cstdint>

#include "game/fight/skeleton/pose_data.h"
#include "guest/kit.h"

namespace game::fight {

// Measures the eight support points of the posed skeleton against the ground
// and stores the support height at record +196. `unused` is not read. Also
// called ApplyPoseModifiers.
void UpdateGroundSupport(GuestPtr<GroundSupportRecord> record, GuestPtr<FighterPoseState> state,
                         GuestPtr<Matrix44> bones, int32_t flags, float unused);  // 0x82164b28

// Bone 17, 21, 1, 5, 16 or 20 names support point 1..6; other bones answer
// 0 / 0.0. Also called GetSlotByKind.
int32_t IsSupportPointInContact(GuestPtr<GroundSupportRecord> record, int32_t bone);  // 0x82161ff8
float GetSupportPointGround(GuestPtr<GroundSupportRecord> record, int32_t bone);
float GetSupportPointDepth(GuestPtr<GroundSupportRecord> record, int32_t bone);

// Also called ClearBlock192.
void ClearSupportPoints(GuestPtr<GroundSupportRecord> record);  // 0x82161fb8
void ResetValueBlock(GuestPtr<GroundSupportRecord> record);     // 0x82161fc8

// How far a foot (selector 18: bone 17, otherwise bone 21) is above the
// ground; `outHeight`, when not 0, receives the chosen probe's height above
// bone 0. Also called MeasureFootGroundGap.
float MeasureFootClearance(GuestPtr<FighterPoseState> poseState, GuestPtr<Matrix44> bones, int32_t selector,
                           GuestPtr<be<float>> outHeight);  // 0x82161de0

}  // namespace game::fight

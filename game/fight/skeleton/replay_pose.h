// Packed poses of recorded replays.
#pragma once

#include <cstdint>

#include "game/records/fighter_pose.h"
#include "guest/kit.h"

namespace game::fight {

// Packs bones 1..87 into 87 records; answers out + 2436. Also called
// CopyFighterPose.
GuestAddress EncodeReplayPose(GuestPtr<PackedBoneRecord> out, GuestPtr<Matrix44> bones);  // 0x82165180

// Rebuilds bones 1..87 of target from two recorded frames blended by the
// fractional part of t. Also called BlendFighterPose.
void DecodeReplayPose(GuestPtr<Matrix44> target, GuestPtr<PackedBoneRecord> blockA, GuestPtr<PackedBoneRecord> blockB,
                      float t);  // 0x82165448

}  // namespace game::fight

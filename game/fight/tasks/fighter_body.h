// A fighter's body in the fight: the body step of the pair update (ground
// blend, fall and landing, damping and friction, foot planting, skeleton),
// the root motion of its tracks, its follow point and drift, the part-mask
// test of the ground flags, the pose-node set-up, and the event-task steps
// (sway pulse, body orientation, contact value and effects, chain pins), the
// state-versus-contact test and the match's post step.
#pragma once

#include <cstdint>

#include "game/fight/skeleton/node_controllers.h"
#include "game/records/fighter_pose.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

struct FighterRecord;

// ---- the body step -------------------------------------------------------------------------

// The 64-bit word at the start of a record, 0 for a null record.
uint64_t ReadRecordFlags64(GuestAddress record);  // 0x821bf1e8 (also called CopyContactHeader)
// Hands the flag bits (1 first, 2 second, 4 third) to the pose modifiers and
// stores the amount as the model's ground offset.
void SetPoseModifierFlags(GuestPtr<FighterPoseState> model, GuestPtr<Matrix44> bones, int32_t first, int32_t second,
                          int32_t third, float amount);  // 0x821c2520
// Clears the pose block's counters and builds its node controllers into
// `area` (set A, work bones from 0, then two more); answers the end of what
// the build wrote. Also called InitFighterNodeBlock.
GuestAddress InitFighterPoseNodes(GuestPtr<FighterPoseBlock> block, GuestPtr<ModelNode> nodes, int32_t nodeCount,
                                  GuestAddress area);  // 0x821c25f8
// Grows the fall speed (+10240) toward its limit.
void AccumulateFallSpeed(GuestPtr<FighterRecord> fighter);  // 0x821c2cd8
// 0 when the current action's part mask shares a bit with `mask` or the
// fighter falls, is down or flagged (byte variables 32, 4, 3); else 1.
// Also called IsFighterCollidable.
int32_t TestActionPartMask(GuestPtr<FighterRecord> fighter, int32_t mask);  // 0x821c3e70
// Moves the body by the decaying drift while the fighter's step flag is set.
void ApplyFighterDrift(GuestPtr<FighterRecord> fighter);  // 0x821c3ee8
// Keeps the feet on the ground: chooses the planted foot, decays the locks,
// nudges a foot bone along the body's motion or eases its target.
void PlantFighterFeet(GuestPtr<FighterRecord> fighter);  // 0x821c4280
// The per-fighter body step of the pair update.
void PoseFighterWithAttachments(GuestPtr<FighterRecord> fighter);  // 0x821c45c8
// Lets the follow point trail the fighter's position.
void UpdateFighterFollowPoint(GuestPtr<FighterRecord> fighter);  // 0x821c4a08 (also called UpdateFighterTrailPoint)
// Collects root motion that the step flag holds back.
void AccumulateBlockedRootMotion(GuestPtr<FighterRecord> fighter, float dx, float dz);  // 0x821c4be8
// Moves the body by the weighted, turned change of track `track`'s root
// offset since the last frame.
// Also called ApplyFighterChannelToPose.
void ApplyTrackRootMotion(GuestPtr<FighterRecord> fighter, int32_t track);  // 0x821c4c60

}  // namespace game::fight

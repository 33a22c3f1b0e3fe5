// The two fighters against each other: the contact pass that records which
// parts touched, and the body separation that pushes the bodies apart.
#pragma once

#include <cstdint>

#include "game/fight/collision/collision_shapes.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// The height range a part block's body spans on its bones (mode +536): top
// and bottom heights, the smaller below; (0.0, 0.0) for an unknown mode.
void ComputeBodyHeightRange(GuestPtr<PartListOwner> block, GuestPtr<Matrix44> bones, GuestPtr<be<float>> topOut,
                            GuestPtr<be<float>> bottomOut);  // 0x8215b3c8
// Pushes fighter A against and fighter B along the direction `angle` (game
// angle unit): first by the overlap of their body cylinders, then by the
// deepest overlap of their push spheres; moves x and z of all 32 bone
// matrices of each. 1 when either step moved them.
int32_t TestFighterPartPair(GuestPtr<PartListOwner> blockA, GuestPtr<Matrix44> bonesA, GuestPtr<PartListOwner> blockB,
                            GuestPtr<Matrix44> bonesB,
                            float angle);  // 0x8215b500
// Places both contact lists on this frame's bones (settling parts 6 and 7
// onto the ground where their flag asks), tests every enabled shape of one
// fighter against every enabled shape of the other and records the touching
// part ids in both blocks' contact masks.
void CollidePartLists(GuestPtr<PartListOwner> blockA, GuestPtr<Matrix44> bonesA, GuestPtr<PartListOwner> blockB,
                      GuestPtr<Matrix44> bonesB, uint8_t groundA6, uint8_t groundA7, uint8_t groundB6,
                      uint8_t groundB7);  // 0x8215b898

}  // namespace game::fight

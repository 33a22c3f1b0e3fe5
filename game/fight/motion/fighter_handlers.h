// The fighter's small handlers that the motion commands call: motion and
// launch velocities, turning and the turn-speed ramp, per-slot factors, part
// flags, the angle of a bone axis, and the scene flow's small resets of the
// same fields.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// Facing yaw := pose yaw + root yaw; the yaw offset is cleared while byte
// variable 28 is 0. Also called RefreshFighterHeadingCopy.
void RefreshFacingYaw(GuestPtr<FighterRecord> fighter);  // 0x821C5AB8
// The root stops approaching its target (fraction 0.0). Also called
// MoveFighterToStartB.
void StopRootApproach(GuestPtr<FighterRecord> fighter);  // 0x821C5AE8
// The turn-speed ramp: counter 0, factors and step 0.0. Also called
// MoveFighterToStartA.
void ClearTurnSpeedRamp(GuestPtr<FighterRecord> fighter);  // 0x821C5C10
// The turn-speed factor to `target`, at once for code 0, else ramped over the
// frames that frame code `code` stands for (a code that stands for no frames
// counts as code 0). Also called RampFighterFloat10160.
void SetTurnSpeedFactor(GuestPtr<FighterRecord> fighter, int32_t code, float target);  // 0x821C5C30
// Starts the pose blend from the previous frame's bones: with a pose step run
// since the reset, a non-zero `frames` and the blend allowed (+6192), the 32
// part values take 1.0 and fade out over `frames` pose steps; otherwise they
// are cleared. Either way the previous bone set becomes the blend source.
void SetFighterSubFloats(GuestPtr<FighterRecord> fighter, int32_t frames);  // 0x821C5CC8
// Zeroes the fighter's velocity and motion floats: the run velocities and
// rates, the launch, motion and drift velocities (+5664 is kept).
void ClearFighterFloatFields(GuestPtr<FighterRecord> fighter);  // 0x821C5E08
// Motion velocity (vector A) and launch velocity (vector B).
void ClearMotionVelocity(GuestPtr<FighterRecord> fighter);    // 0x821C5E58 (also called ClearFighterVelocity)
void ClearMotionVelocityXZ(GuestPtr<FighterRecord> fighter);  // 0x821C5E70 (also called ClearFighterPlanarVelocity)
void ClearMotionVelocityY(GuestPtr<FighterRecord> fighter);   // 0x821C5E88 (also called ClearFighterVerticalVelocity)
void ClearLaunchVelocity(GuestPtr<FighterRecord> fighter);    // 0x821C5E98 (also called ClearFighterVectorB)
void ClearLaunchVelocityXZ(GuestPtr<FighterRecord> fighter);  // 0x821C5EB0 (also called ClearFighterVectorBXZ)
void ClearLaunchVelocityY(GuestPtr<FighterRecord> fighter);   // 0x821C5EC8 (also called ClearFighterVectorBY)
// Also called SetFighterPlanarVelocity.
void SetMotionVelocityDir(GuestPtr<FighterRecord> fighter, float direction, float speed);  // 0x821C6438
void SetFighterFloat10584(GuestPtr<FighterRecord> fighter, float value);                   // 0x821C6498
// Also called AddFighterPlanarVelocity.
void AddMotionVelocityDir(GuestPtr<FighterRecord> fighter, float direction, float speed);  // 0x821C64A0
// Also called AddFighterVerticalVelocity.
void AddMotionVelocityY(GuestPtr<FighterRecord> fighter, float value);  // 0x821C6508
// Also called AddFighterVectorBY.
void AddLaunchVelocityY(GuestPtr<FighterRecord> fighter, float value);  // 0x821C6518
// Also called SetFighterVectorBY.
void SetLaunchVelocityY(GuestPtr<FighterRecord> fighter, float value);  // 0x821C6528
// Motion slot `slot`'s factor (+10188 + 4 x slot) := value.
void SetFighterIndexedFloat(GuestPtr<FighterRecord> fighter, int32_t slot, float value);  // 0x821C67F0
// Shape b of the collision part is switched on when bit b of the mask is
// clear. Also called SetCollisionShapeMask.
void SetPartFlagsFromMask(GuestPtr<FighterRecord> fighter, int32_t mask);  // 0x821C8560
// The heading (turns) of an axis of bone 2: selector 1 the x row, 2 the y
// row, 3 half a turn less the y row's, any other the x row's less half a
// turn. Also called ComputeFighterAngleTo.
float GetBoneAxisAngle(GuestPtr<FighterRecord> fighter, int32_t selector);  // 0x821C8B00

// Does nothing; reached only through data of the game image.
void EmptyFighterCallback();  // 0x821C8BD8

}  // namespace game::fight

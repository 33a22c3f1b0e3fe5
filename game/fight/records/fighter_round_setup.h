// Resets and placement of a fighter for a round: the float slots, the
// fighter's position and facing, and the full reset with its entry points.
#pragma once

#include "guest/kit.h"

namespace game::fight {

// Also called ResetFighterMatchData.
void ResetFighterFloatSlots(GuestAddress fighter);  // guest 0x821C92D0

// Places the fighter at a point: root, reference point and collision centre,
// motion floats cleared, attached objects and stage cells refreshed.
void SetFighterPosition(GuestAddress fighter, float x, float y, float z);  // guest 0x821CA490
void SetFighterFacing(GuestAddress fighter, float angle);                  // guest 0x821CA558
// Sets the fighter's position, then its facing.
void ApplyFighterRoundParams(GuestAddress fighter, float x, float y, float z, float facing);  // guest 0x821CA5A0

// Resets: the full reset and its entry points (which clear the pose frame
// counter first).
void ResetFighterShort19Group(GuestAddress fighter);               // guest 0x821CB0D0
void ResetFighterAll(GuestAddress fighter);                        // guest 0x821CB7D0
void ClearFighterWordAndReset(GuestAddress fighter);               // guest 0x821CD298
void ResetFighterMotion(GuestAddress fighter, int32_t startPose);  // guest 0x821CD2A8
// Also called ResetOpponentFighter.
void ResetFighterMotionNoStartPose(GuestAddress fighter);  // guest 0x821CD320
void ResetFighterForReload(GuestAddress fighter);          // guest 0x821CD9A0

}  // namespace game::fight

// The fighter's action record: its hand-over at a motion start, the window
// of the owner slot's clock and the deferred end.
#pragma once

#include "game/fight/motion/motion_slot.h"
#include "guest/kit.h"

namespace game::fight {

// Also called ResetFighterDataA.
void ClearFighterAction(GuestPtr<FighterRecord> f);
// Also called StepFighterFrameA.
void ApplyFighterActionEnd(GuestPtr<FighterRecord> f);
// Also called StepFighterFrameB.
void UpdateFighterActionWindow(GuestPtr<FighterRecord> f);
// The hand-over of a motion start: true when the action start marked the
// kind for replacement after the start script.
bool HandOverFighterAction(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s, GuestPtr<MotionEntry> e,
                           GuestPtr<MotionBank> bank);
int32_t ReplacementActionKind(int32_t shortVariable4);

}  // namespace game::fight

// The look-at controller of the pose step, easing the look points toward the
// opponent's head or the view's point, and the scene-state tests it shares.
#pragma once

#include "game/fight/tasks/fighter_motion.h"
#include "guest/kit.h"

namespace game::fight {

// A scene-state test of the fighter's per-frame steps.
int32_t IsForcedLookSceneState();  // guest 0x821D81E8

// The look-at controller of the pose step.
void UpdateFighterLookAt(GuestPtr<FighterRecord> fighter);  // 0x821C6C00
// 1 when the primary look channel may follow its target.
int32_t IsPrimaryLookAllowed(GuestPtr<FighterRecord> fighter);  // 0x821C6A30
// 1 when the secondary look channel may follow its target.
int32_t IsSecondaryLookAllowed(GuestPtr<FighterRecord> fighter);  // 0x821C6B48
// 1 in scene state 15.
int32_t IsSceneState15();  // 0x821D81C8

}  // namespace game::fight

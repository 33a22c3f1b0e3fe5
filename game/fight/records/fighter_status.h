// Small per-frame state steps of the fighter update task: the timed status
// effect, the part level channel and the match progress variable.
#pragma once

#include "guest/kit.h"

namespace game::fight {

// The fighter's per-frame steps run by its update task.
void UpdateMatchProgressVariable(GuestAddress fighter);  // guest 0x821C8460
void UpdateTimedStatusEffect(GuestAddress fighter);      // guest 0x821CB288
void UpdatePartLevelChannel(GuestAddress fighter);       // guest 0x821C8DF0
// The two terms of the progress value, each already times the weight.
float ComputeModeProgress(GuestPtr<FighterRecord> fighter, float weight);    // guest 0x821C8158
float ComputeGapAndTimeTerm(GuestPtr<FighterRecord> fighter, float weight);  // guest 0x821C83B8

}  // namespace game::fight

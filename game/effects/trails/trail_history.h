// The trail histories: one task per fighter and slot that samples two points of a bone into
// rings of the last 64 frames.
#pragma once

#include "game/effects/trails/trails.h"
#include "guest/kit.h"

namespace game::effects {

// The history task of a fighter's slot (0..14), under the fighter's pool
// root, its sampler set up and its first sample taken when it first runs;
// null for a slot outside 0..14 or when no task or ring block can be had.
GuestPtr<framework::TaskNode> CreateTrailHistory(GuestPtr<fight::FighterRecord> fighter, int32_t slot);
// The ring index of the newest sample.
int32_t GetTrailHistoryIndex(GuestPtr<framework::TaskNode> historyNode);
void StartTrailHistory(GuestPtr<framework::TaskNode> node);
void UpdateTrailHistory(GuestPtr<framework::TaskNode> node);
void EndTrailHistory(GuestPtr<framework::TaskNode> node);

}  // namespace game::effects

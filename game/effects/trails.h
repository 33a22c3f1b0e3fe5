// The fighter trails: per fighter and slot a trail-history task that samples
// two points of a bone every frame, the trail objects under it and their
// ribbons. The records are in trail_records.h.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}
namespace game::framework {
struct TaskNode;
}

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

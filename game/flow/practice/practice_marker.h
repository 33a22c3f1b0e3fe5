// The practice mode's hit marker on a fighter's body part: a short-lived
// sprite task at the hit part's centre, typed by the opponent's action, and
// the holder task that keeps the one texture set the markers draw from.
#pragma once

#include <cstdint>

#include "game/flow/practice/practice_mode.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

using fight::FighterRecord;

// Entry 6 of the offset-table block (flow::kOffsetTableBlockWordAddress) is the markers' texture file.
inline constexpr int32_t kHitMarkerTextureEntry = 6;

// The marker type of the opponent's current action number (3 for any other).
int32_t HitMarkerType(uint32_t actionNumber);

// Shows a marker at the centre of the fighter's hit part, typed by the
// opponent's current action.
void ShowPracticeHitMarker(GuestAddress practiceState, GuestPtr<FighterRecord> fighter,
                           int32_t partId);  // guest 0x82109778
void SpawnHitMarkerTask(GuestAddress practiceState, GuestPtr<framework::Float4> position,
                        int32_t type);  // guest 0x821096E8
void StartHitMarkerResources();         // guest 0x82108DD8
void InitHitMarkerTask(GuestPtr<framework::TaskNode> node, GuestPtr<framework::Float4> position, int32_t type,
                       uint32_t option, float depth);  // guest 0x82108CC0
// The holder's end: its markers end, its texture set is released and freed,
// and the next marker starts the resources again. Also called ClearNoticeWord.
void EndHitMarkerHolder();  // guest 0x821067E0

}  // namespace game::flow

// The pair task's step: the two fighters related to each other every frame
// (push-out or hold, stage walls, placement, pair measures, facing angle,
// part collision), the placement routines it calls, and the contact decision
// that gives each fighter its hit result of the frame, and the task routines
// themselves.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// The fighter's contact bytes (one per part) and their extent: the bytes
// before the fighter's reaction table word.
inline constexpr uint32_t kContactBytesOffset = 5856;
inline constexpr int32_t kContactByteCount = 60;
// Entries of the contact words.
inline constexpr int32_t kContactWordCount = kContactMaskCount;

// Task routines of the pair tasks.
void UpdateFighterPair(GuestPtr<framework::TaskNode> task);    // guest 0x821CC5C8
void UpdateSingleFighter(GuestPtr<framework::TaskNode> task);  // guest 0x821C9720

}  // namespace game::fight

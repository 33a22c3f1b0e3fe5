// Conditions of the motion data: the evaluator that answers a condition
// record about a fighter (its input, history, variables, slots and the game
// state), whether a frame lies in a window of the current slot's frames, and
// how high a bone is above the ground (measured once a frame per bone).
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// The value of condition record `command` (`wordCount` words, the condition
// number counting) for the fighter: 1 or 0 for a test, the value itself for
// the conditions that read one, 0 for a number without a condition. Stores
// the number as the fighter's command number; conditions 1000 and 1001 step
// the character's cycle counters and condition 45 writes byte variables.
// Reached only by address, with RunFighterCommand's arguments.
int32_t EvaluateFighterCondition(GuestPtr<FighterRecord> fighter, int32_t wordCount,
                                 GuestPtr<CommandRecord> command);  // 0x820E5158

// The held-direction scan of condition 32 takes at most this many steps: by
// then it has seen every entry of the 320-entry ring, so more steps cannot
// change its answer.
inline constexpr int32_t kHeldScanLimit = kHistorySize + 1;

// 1 when frame `t` lies in the window W[1] (wc 2: that frame only) or
// W[1]..W[2] (wc 3); 0x7FFF leaves a side open. `unused` is not read.
int32_t TestMotionFrameWindow(GuestPtr<FighterRecord> f, int32_t unused, int32_t wordCount, GuestPtr<be<int16_t>> words,
                              float t);  // 0x821BF510
// The height of bone `bone` (0..31) above the ground under it.
float GetBoneHeightAboveGround(GuestPtr<FighterRecord> f, int32_t bone);  // 0x821BF298

}  // namespace game::fight

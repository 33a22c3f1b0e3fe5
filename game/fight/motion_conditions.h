// Conditions of the motion data that the fighter state answers: whether a
// frame lies in a window of the current slot's frames, and how high a bone is
// above the ground (measured once a frame per bone).
#pragma once

#include <cstdint>

#include "game/fight/fighter_records.h"
#include "guest/kit.h"

namespace game::fight {

// 1 when frame `t` lies in the window W[1] (wc 2: that frame only) or
// W[1]..W[2] (wc 3); 0x7FFF leaves a side open. `unused` is not read.
int32_t TestMotionFrameWindow(GuestPtr<FighterRecord> f, int32_t unused, int32_t wordCount, GuestPtr<be<int16_t>> words,
                              float t);  // 0x821BF510
// The height of bone `bone` (0..31) above the ground under it.
float GetBoneHeightAboveGround(GuestPtr<FighterRecord> f, int32_t bone);  // 0x821BF298

}  // namespace game::fight

// The shared readers of the game's hold words.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

// The scene-kind record of the game state, through which the hold words are
// read.
inline constexpr GuestAddress kSceneKindRecordAddress = 0x825A0204;

// The hold word of the record (GameHoldWord on the scene-kind record).
int32_t GetFieldAt32(GuestAddress record);  // 0x821D6398
// The sister word (GameHoldState on the scene-kind record).
int32_t GetFieldAt40(GuestAddress record);

// Asked by the fighter conditions.
// 1 when the run has reached its final match (16-bit truth value).
int32_t IsFinalMatchReached();  // 0x821D8220
// The game state's word +0x21C.
uint32_t GetGameStateField();  // 0x821D8298

}  // namespace game::fight

// The game-state gate of the captions: the fighter captions, the scene
// captions' height and the fighter pair's banner ask it.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::text {

// The caption switch: 0 keeps every fighter caption off.
inline constexpr GuestAddress kCaptionSwitchAddress = 0x82577D0C;

// 1 when the game state lets the fighter captions run (the caption switch
// 0x82577D0C is on, no demo, a game mode and scene state that show them),
// else 0. The scene flow and the on-screen text ask it too.
uint32_t CheckGameStateForEffects();  // guest 0x82121C98

}  // namespace game::text

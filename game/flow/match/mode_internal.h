// What the game-mode start and the per-frame mode rules share (not an
// interface of the area): the game mode, language and player option words and
// the signed word store.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/flow/scene_records.h"
#include "game/records/game_state.h"

namespace game::flow {

inline constexpr GuestAddress kGameModeWord = kGameStateAddress + offsetof(GameState, gameMode);
inline constexpr GuestAddress kLanguageWord = kGameStateAddress + offsetof(GameState, textLanguage);

inline int16_t CurrentGameMode() { return static_cast<int16_t>(Load16(kGameModeWord)); }
inline void SetWord(GuestAddress a, int32_t v) { Store32(a, static_cast<uint32_t>(v)); }

}  // namespace game::flow

// Fields of the fighter records (game/fight) that the scene flow reads and
// writes, by offset, until the fighter code lays the record out; one place
// for all of the flow's uses.
#pragma once

#include <cstdint>

namespace game::flow {

inline constexpr uint32_t kFighterSideOffset = 0;        // byte: 0 or 1
inline constexpr uint32_t kFighterCharacterOffset = 88;  // s16: character id
inline constexpr uint32_t kFighterChoiceOffset = 100;    // s16: the fighter's own choice
inline constexpr uint32_t kFighterWord104 = 104;         // 32-bit
inline constexpr uint32_t kFighterActiveOffset = 116;    // 32-bit: non-zero while active
inline constexpr uint32_t kFighterEffectBase = 5468;     // float
inline constexpr uint32_t kFighterEffectOffset = 5476;   // float: character 19's offset

}  // namespace game::flow

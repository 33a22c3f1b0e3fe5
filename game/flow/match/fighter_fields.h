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

// Match bookkeeping of the record, read and written by the match start.
inline constexpr uint32_t kFighterWord84 = 84;              // 32-bit: set to 1 for a match
inline constexpr uint32_t kFighterSetupValue = 140;         // s16: set-up value, at least 1
inline constexpr uint32_t kFighterSlotShort144 = 144;       // s16: 22 or 21 for a joining pair
inline constexpr uint32_t kFighterSlotShort146 = 146;       // s16: 0 or 1 for a joining pair
inline constexpr uint32_t kFighterCpuStarted = 856;         // 32-bit: the computer opponent's set-up ran
inline constexpr uint32_t kFighterCpuArgument = 860;        // 32-bit: its set-up argument
inline constexpr uint32_t kFighterMatchCount = 5424;        // 32-bit
inline constexpr uint32_t kFighterStartHealth = 5480;       // float: the starting health
inline constexpr uint32_t kFighterSecondMatchCount = 5428;  // 32-bit
inline constexpr uint32_t kFighterWord5432 = 5432;          // 32-bit
inline constexpr uint32_t kFighterTally = 5436;             // 32-bit
inline constexpr uint32_t kFighterMatchFlags = 5440;        // 32-bit: bit 0x8000 set for game mode 12
inline constexpr uint32_t kFighterHistoryCount = 0x4054;    // s32: opponent-history entries in use
inline constexpr uint32_t kFighterHistory = 0x4058;         // 8 entries of 8 bytes: two s16 each
inline constexpr int32_t kFighterHistorySize = 8;
inline constexpr uint32_t kFighterMatchSettings = 17772;  // 60-byte block
inline constexpr uint32_t kFighterMatchSettingsSize = 60;
// What goes over into the next match.
inline constexpr uint32_t kFighterSecondHealth = 5484;  // float: the second value carried with it
inline constexpr uint32_t kFighterRoundsBefore = 5454;  // s16: the rounds won before the last reset
inline constexpr uint32_t kFighterCarryGate = 19272;    // s16: positive keeps a carried health in mode 6
inline constexpr uint32_t kFighterSubRecord = 16540;    // the sub-record reset between matches
inline constexpr uint32_t kFighterPartsBlock = 876;     // 60 bytes copied for character 25
inline constexpr uint32_t kFighterPartsBlockSize = 60;

inline constexpr uint32_t kFighterWord19420 = 19420;           // 32-bit
inline constexpr uint32_t kFighterPeerDisplayBlock = 0x10E3C;  // the side's PlayerCardInfo (FighterRecord::card)

}  // namespace game::flow

#include "guest/kit.h"

namespace game::flow {

// The record's opponent-history count as a number of entries of its list:
// the list holds eight, whatever the count word says. A deliberate bound: the
// console trusted the word.
inline int32_t FighterHistoryEntries(GuestAddress fighter) {
    int32_t n = static_cast<int32_t>(Load32(fighter + kFighterHistoryCount));
    return n < 0 ? 0 : (n > kFighterHistorySize ? kFighterHistorySize : n);
}

}  // namespace game::flow

// The start of a game mode: the mode and its flag stored, the per-mode counters
// cleared, the mode's parameters and limits, the match-rule table and the
// mode's name texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

inline constexpr GuestAddress kModeNameTextAddress = 0x825A049C;     // 64 bytes
inline constexpr GuestAddress kModeSubNameTextAddress = 0x825A04DC;  // 64 bytes
// Stores the game mode (0 does nothing) and its flag, clears the per-mode
// counters, computes the mode's parameters and limits, lays out the match
// rules and writes the mode's name texts. Also called StartGameMode and SetGameMode.
void BeginGameMode(int32_t mode, int32_t flag);  // guest 0x821DC148
// Recomputes the mode parameters A, B and the short parameter. Also called RunMatchRule.
void RefreshModeParameters();  // guest 0x821DC0F0
float GetModeFloatParamA();    // guest 0x821D92A0
float GetModeFloatParamB();    // guest 0x821D9370
int32_t GetModeShortParam();   // guest 0x821D9440
// The two limit words by game mode; 9999 while the unlimited byte is set.
void SetModeLimitWords();  // guest 0x821D98A0
// The match-rule words L1..L5 and both fighters' counts and count scales.
void BuildModeTable();  // guest 0x821DA948
// Clears the 33 progress shorts, sets the 99 after them to -1 and clears the
// counters of the two team tables. The selection screen calls it when a side
// backs out of its finished choice. Also called ResetSelectionHistory.
void ResetModeProgressTables();  // guest 0x821DACA0
// Sets the six counter shorts to -1 and clears the counters of the 8-byte
// entries of `table` up to the one before an id of -1.
void ResetCounterTable(GuestAddress table);  // guest 0x821D9090

}  // namespace game::flow

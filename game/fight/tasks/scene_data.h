// The scene data of the game modes and their set-up: the mode's start rules,
// the mode 14 opponent, the load of a scene kind's scene data and its use
// (fighter data, sounds, camera work, the fighters' placement).
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

// The scene data block lies this far into named arena 10.
inline constexpr uint32_t kSceneDataOffset = 0x31000;
inline constexpr int kSceneDataArena = 10;
// The scene kind applied last (0 none, 1..4).
inline constexpr GuestAddress kSceneDataKindAddress = 0x825A0F2C;
// The scene data's file-load record (platform::ReadCompletion): its +8 is 1
// while no load is pending, 0 while one is.
inline constexpr GuestAddress kSceneDataLoadAddress = 0x825A0F78;
// The file-load words of the scene data (label, extra word).
inline constexpr GuestAddress kSceneDataRequestAddress = 0x82557B18;

// The game mode's start rules: mode 7 puts the player on the practice mode
// state, mode 10 sets both fighters' control mode 3. Also called
// SetupFightersForGameMode.
void ApplyModeStartRules();  // guest 0x821D6FA0
// The computer opponent's round reset; in game mode 14, for the opponent
// fighter, its level, behaviour, style and range from the mode 14 options.
// Also called StartFighterRound.
void SetUpMode14Opponent(GuestAddress fighter);  // guest 0x821D6FF0
// Starts loading the scene data of scene kind `kind` (0..4; 0 is kind 1 in
// game mode 1 at step 7); 1 while that load is pending, else 0. A file that
// would not fit behind the block's place in arena 10 is not loaded (logged).
int32_t LoadModeResources(int32_t kind);  // guest 0x821D7B50
// 1 when the scene may start: two human players, or the scene data loaded and
// the player's sounds ready. The transition screen waits on it before the
// fight. Also called IsModeSoundReady and PlaySoundForGameState.
int32_t IsModeSceneReady();  // guest 0x821D7D10
// Applies the loaded scene data of scene kind `kind`: fighter data, sounds,
// camera work and the fighters' placement.
void ApplyModeParameters(int32_t kind);  // guest 0x821D7D78
// Forwards to the camera works' block reset.
void ForwardToParamReset();  // guest 0x821D80D8
// Both fighters' word +10064 from the common fighter data; in scene kinds 2
// and 3 the opponent's second controller set is cleared.
void LoadModeDefaultsFromTable();  // guest 0x821D80E0

// ---- the shared fight data ----------------------------------------------------------------

// The bytes of the shared fight data block the common load placed, from its
// load record (kCommonLoads[3].resultRecord: +8 above 0 once loaded, +12 the
// size); 0 when not known (a block placed without that load).
uint32_t SharedFightDataBytes();
// Entry `index` of the shared fight data. When the block's size is known an
// entry that does not lie whole within it, is shorter than `leastBytes` or
// does not start on a multiple of `alignment` is 0 (logged); when it is not
// known, the entry is taken as it stands.
GuestAddress SharedFightDataEntry(int32_t index, uint32_t leastBytes = 0, uint32_t alignment = 1);
// Entry 1 of the shared fight data as a clip bank (a count word, a word, then
// one offset per clip from the bank's start, each to a clip's 16-bit frame
// count). When the block's size is known a bank whose count or offsets run
// past the entry is 0 (logged).
GuestAddress SharedFightDataClipBank();
// The bytes of entry `index` of the shared fight data when the block's size
// is known and the entry lies within it, else 0.
uint32_t SharedFightDataEntrySize(int32_t index);

}  // namespace game::fight

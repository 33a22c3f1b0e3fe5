// The game-state accessors: the pause routines over the game state's pause
// fields (the hold words the camera and the fighter steps read; each is handed
// the scene-kind word's address, flow::kSceneKindWordAddress), the sub-mode
// words, and the small match questions (final match, name entry, rank).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "guest/kit.h"

namespace game::framework {

// The id of the screen the last pause opened.
inline constexpr GuestAddress kPauseScreenIdAddress = 0x825A0F18;

// 1 while the front-end host task runs (also called MenuHostFlag).
inline constexpr GuestAddress kMenuHostFlagAddress = 0x825A1230;

// The pause word ORed with both fighters' own hold requests. Inline, as
// GetFieldAt32.
inline int32_t GetFieldAt32OrFlags(GuestAddress block) {  // 0x821D63A0
    return flow::GameStateOfSceneKindWord(block)->pauseWord | fight::GetFighterRecord(0)->holdRequest |
           fight::GetFighterRecord(1)->holdRequest;
}
// The hold word ORed with both side states. Also called GetRecordWordsOr.
int32_t OrFieldsAt4To12(GuestAddress block);  // 0x821D63D0
// Sets the side word of the fighter index the byte names (-1: the hold word).
// Also called SetPlayerFlagWord.
void SetGameStateFighterFlag(GuestAddress block, GuestAddress indexByte);  // 0x821D6B50
// Also called ClearPlayerFlagWord.
void ClearGameStateFighterFlag(GuestAddress block, GuestAddress indexByte);  // 0x821D6B70
// Stores the extra hold word and rewrites both fighters' hold bytes from it.
void SetModeFlagBits(GuestAddress block, int32_t value);  // 0x821D6B90
// The extra hold word of the block (the camera's GameHoldState).
int32_t GetFieldAt40(GuestAddress block);  // 0x821D6C30
// Also called SetSecondSubMode.
void SetGameStateShort1D2(int32_t value);  // 0x821D6F70
// The sub-mode and its step number. Also called SetBoutNumber.
void SetGameSubMode(int32_t value);  // 0x821D6F88
// 1 when the run has reached its final match.
int32_t IsFinalMatchReached();  // 0x821D8220
// The game state's word +0x21C.
uint32_t GetGameStateField();  // 0x821D8298
// n above hi wraps into lo..hi; callers pass hi >= lo.
int32_t WrapIntoRange(int32_t n, int32_t hi, int32_t lo);  // 0x821D8330
// 1 when the fighter's name entry runs (0: either fighter's).
int32_t TestRecordFlags120(GuestAddress fighter);  // 0x821D8790
int32_t IsPlayerRanked();                          // 0x821D87E0 (also called CheckModeNineteen)
// Also called IsNoticeSuppressed.
int32_t GetGameStateWord1230();  // 0x821D91C8

}  // namespace game::framework

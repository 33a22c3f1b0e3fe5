// The in-match mode choices: the other fighter's control mode and the pads
// handed over.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/records/game_state.h"

namespace game::frontend {

// The pad page's four pad entries: word +28 of entry k enables pad k.
inline constexpr GuestAddress kPadEntryEnableAddress = 0x824F9E1C;  // + 32 x k
// The game-state words naming the controlling and the handed-over records.
inline constexpr GuestAddress kModeChoiceControllingRecordWord =
    flow::kGameStateAddress + offsetof(flow::GameState, controllingPlayer);
inline constexpr GuestAddress kModeChoiceHandedRecordWord =
    flow::kGameStateAddress + offsetof(flow::GameState, opponentFighter);

// Writes `mode` into the other fighter's record and reloads its presets;
// `block` is not read.
void SetOpponentControlMode(GuestAddress block, int32_t mode);  // guest 0x82106C48
// Puts the active camera's first child back on the controlling fighter and
// its opponent. Also called ResetMoveListCamera.
void RelinkCameraToPlayer();  // guest 0x82106650
// The handler of one entry: `entry` 0..30, its control mode, and for the pad
// entries 27..30 the pad handed over.
void ChooseModeEntry(int32_t entry, int32_t mode);
// The page's handlers (no arguments), entry and mode in their names' order.
void ChooseModeEntry0();   // guest 0x82107068
void ChooseModeEntry1();   // guest 0x821070C0
void ChooseModeEntry2();   // guest 0x82107118
void ChooseModeEntry3();   // guest 0x82107170
void ChooseModeEntry4();   // guest 0x821071C8
void ChooseModeEntry5();   // guest 0x82107220
void ChooseModeEntry6();   // guest 0x82107278
void ChooseModeEntry7();   // guest 0x821072D0
void ChooseModeEntry8();   // guest 0x82107328
void ChooseModeEntry9();   // guest 0x82107380
void ChooseModeEntry10();  // guest 0x821073D8
void ChooseModeEntry11();  // guest 0x82107430
void ChooseModeEntry12();  // guest 0x82107488
void ChooseModeEntry13();  // guest 0x821074E0
void ChooseModeEntry14();  // guest 0x82107538
void ChooseModeEntry15();  // guest 0x82107590
void ChooseModeEntry16();  // guest 0x821075E8
void ChooseModeEntry17();  // guest 0x82107640
void ChooseModeEntry18();  // guest 0x82107698
void ChooseModeEntry19();  // guest 0x821076F0
void ChooseModeEntry20();  // guest 0x82107748
void ChooseModeEntry22();  // guest 0x821077A0
void ChooseModeEntry25();  // guest 0x821077F8
void ChooseModeEntry26();  // guest 0x82107850
void ChooseModeEntry27();  // guest 0x821078A8
void ChooseModeEntry28();  // guest 0x82107938
void ChooseModeEntry29();  // guest 0x821079C8
void ChooseModeEntry30();  // guest 0x82107A58
void EnablePadEntries();   // guest 0x82107AE8

}  // namespace game::frontend

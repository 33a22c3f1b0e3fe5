// The front end's screen manager and the front-end state other areas use.
#pragma once

#include <cstdint>

#include "game/frontend/item_marks.h"
#include "game/frontend/match_items.h"
#include "game/frontend/page_layer.h"
#include "game/frontend/screen_objects.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}

namespace game::frontend {

// The count of open screens.
inline constexpr GuestAddress kOpenScreenCountAddress = 0x825658C8;

void SetAllScreensState512();  // guest 0x82100C80
// Hands the screen manager a theme code: every screen is put into state 512
// when the code differs from the one it holds.
void CloseAllScreens(int32_t code);                                    // guest 0x82102738
void StartScreenManager(GuestAddress parent, GuestAddress padRecord);  // guest 0x821029B8
// Also called MoveOptionsCursor.
void ResetOptionRecords();  // guest 0x82199EC0
// Copies the default per-pad record into the four per-pad records.
void ResetPadConfigRecords();  // guest 0x8219A150
// Sets up the record at `record` (the start menu's progress reset passes 0x82516DC0).
void SetUpMenuRecordSet(GuestAddress record);  // guest 0x82174348
// The caption window's fixed value (an image float); the particle effects'
// screen-probe fader keeps it beside its screen position. Also called
// GetFixedPanelValue.
float GetCaptionWindowConstant();  // guest 0x82174DC0

// The player pad object's entry of the fighter: clears it, or refreshes the
// fighter's button words from it. Also called ClearPadWatchSlots.
void ClearFighterPanelWords(GuestAddress object, GuestAddress fighter);  // guest 0x8219A7A8
void RefreshPlayerPadEntry(GuestAddress object, GuestAddress fighter);   // guest 0x8219A7D8

// Fills a screen-object record for character panel `index` (0..24) from a
// template; the front end reads the record's byte +0 and float +36.
void SetUpCharacterPanel(GuestAddress templateRecord, GuestAddress record, int32_t kind,
                         int32_t index);  // guest 0x821746F8

// ---- reached by the fighter damage step (not built yet) ----
// Non-zero when the pad may rumble (the pad-rumble service object, the pad).
int32_t QueryPadRumble(GuestAddress service, int32_t pad);  // guest 0x8219A8C8

// ---- the players' information panels of the grid fights ----
// The bars and three text lines of a side's panel: mode 0 the controlling
// player's (profile name, level title, character), 1 the opponent's (the
// grid slot's texts, the opponent's character when the slot has a second
// text). Only the record's side bit is read.
void DrawPlayerInfoPanel(GuestPtr<fight::FighterRecord> record, int32_t mode);  // guest 0x82140CE8
// Also called StartFrontEndPageA.
void DrawOwnInfoPanel();  // guest 0x82141218
// Nothing while the slot has no first text. Also called StartFrontEndPageB.
void DrawOpponentInfoPanel();  // guest 0x82141230
// Both sides' texts while the panel mode word is 4. Also called
// StepFrontEndInFight.
void DrawResultInfoPanel();  // guest 0x82141290
// The price choice panel under `parent`; the word at `choice` (cleared
// first; 0 none) receives 2 or 1 when the player confirms. Answers the task,
// or 0 when the pool is exhausted (nothing spawned). Also called
// StartResultChoice.
GuestAddress SpawnFrontEndPanelTask(GuestPtr<framework::TaskNode> parent, GuestAddress choice);  // guest 0x82140B98
// Books the fight of the chosen entry or grid cell (the outcome in the word
// at `result`, 0 won and 1 lost, replaced by the result code) and spawns the
// result task under `parent`; `multiplier` scales the currency, `amount` is
// the currency of a forced bonus. Answers the task, or 0 when none could be
// spawned (nothing booked). Also called StartResultMenu.
GuestAddress ApplyGridMatchResult(GuestPtr<framework::TaskNode> parent, GuestAddress result, float multiplier,
                                  int32_t amount);  // guest 0x821489E8
// The text notice of the current entry under `parent`, framed by a
// background as tall as its lines; answers the task node (0 when none was
// spawned, nothing else done). Also called SpawnFrontEndFlowTask.
GuestAddress SpawnTextNoticeTask(GuestPtr<framework::TaskNode> parent);  // guest 0x82140A28


// ---- sub-screens the menu hub opens (not built yet) ----
// Each sets up its screen on the spawned `node`; the word at `result` becomes
// 1, 2 or 3 when the screen finishes. Also called StartLoadingSubScreen.
void SetUpPageViewer(GuestAddress node, GuestAddress result, GuestAddress padRecord);  // guest 0x82173140
// Also called OpenCharacterSubScreen.
GuestAddress SetUpConfirmDialog(GuestAddress node, GuestAddress result, GuestAddress padRecord,
                                GuestAddress textureData);  // guest 0x82172DA0
// Also called OpenCharacterSubScreenWithLoad.
GuestAddress SetUpAudioOptionsScreen(GuestAddress node, GuestAddress result, GuestAddress padRecord,
                                     GuestAddress textureData, GuestAddress soundBuffer);  // guest 0x82173000
// Also called RefreshUserSlotEntry.
GuestAddress OpenPadConfigScreen(GuestAddress node, int32_t pad, GuestAddress padRecord, GuestAddress result,
                                 GuestAddress slot);  // guest 0x8219A8E8
// Also called OpenPadMenuSubScreen.
GuestAddress ConstructSingleOptionScreen(GuestAddress node, GuestAddress padRecord, GuestAddress result,
                                         GuestAddress scratch, uint32_t scratchSize,
                                         GuestAddress slot);  // guest 0x8219B1F0
// Also called OpenStatusListSubScreen.
GuestAddress ConstructOptionListScreen(GuestAddress node, GuestAddress padRecord, GuestAddress result,
                                       GuestAddress slot);  // guest 0x8219AC00

}  // namespace game::frontend

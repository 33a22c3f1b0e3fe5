// The front end's screen manager and the front-end state other areas use.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// The count of open screens.
inline constexpr GuestAddress kOpenScreenCountAddress = 0x825658C8;

void SetAllScreensState512();  // guest 0x82100C80
// Hands the screen manager a theme code: every screen is put into state 512
// when the code differs from the one it holds.
void CloseAllScreens(int32_t code);                                    // guest 0x82102738
void StartScreenManager(GuestAddress parent, GuestAddress padRecord);  // guest 0x821029B8
// Writes the name text of an entry to the text pointer at `textOut`.
void GetIndexedTextPointer(int32_t entry, int32_t look, int32_t choice, GuestAddress textOut);  // guest 0x821356E0
GuestAddress GetFrontEndObject();                                                               // guest 0x82135998
uint32_t IsCursorEntryFlagged();                                                                // guest 0x82135C90
void InitFrontEndNameBuffers();                                                                 // guest 0x82136640
void ResetFrontEndForSession();                                                                 // guest 0x821366C8
// Also called MoveOptionsCursor.
void ResetOptionRecords();  // guest 0x82199EC0

// ---- screen objects (declared for the text sprites) ----------------------------
// Spawns a screen-object task under `parent` showing element `element` of
// the texture set `holder` at `position` (x, y, z, w) with `size` (width,
// height), following the vector and alpha at `followVector` and
// `followAlpha`; the node, or 0 when the task pool is exhausted. The node's
// sprite list (+92) names its sprite entry, whose first two floats are the
// drawn centre.
GuestAddress SpawnScreenObject(GuestAddress parent, GuestAddress tag, int32_t priority, GuestAddress holder,
                               uint32_t element, GuestAddress position, GuestAddress size, GuestAddress followVector,
                               GuestAddress followAlpha, GuestAddress parameters);  // guest 0x821761E0

// The player's progress slot, 0 when none.
uint32_t GetPlayerProgressSlot();  // guest 0x82136518
// The player pad object's entry of the fighter: clears it, or refreshes the
// fighter's button words from it. Also called ClearPadWatchSlots.
void ClearFighterPanelWords(GuestAddress object, GuestAddress fighter);  // guest 0x8219A7A8
void RefreshPlayerPadEntry(GuestAddress object, GuestAddress fighter);   // guest 0x8219A7D8

// ---- reached by the sound front-end (not built yet) ----
// In game mode 14 the value 0..9 of the current page's entry under the cursor (larger values count as 9); else 0.
int32_t GetCursorEntryValue();  // address unknown
// Sets up the front end's resource tables from entries of the resident common data block.
void InitFrontEndResourceTables();  // address unknown
// In game mode 14 the float attribute of the menu grid entry under the cursor.
float ReadGridEntryAttribute();  // guest 0x821359A8

// ---- reached by the match start and the placement (not built yet) ----
int32_t GetPageCharacterId();       // guest 0x82136258
uint32_t GetFrontEndOrientation();  // guest 0x82135B40
// Also called StepFrontEndInFight: the front end's step during a fight.
void DrawResultInfoPanel();  // guest 0x82141290
// The page group's start; answers the seconds of its round timer.
int32_t InitPageGroup(int32_t group);                                   // guest 0x82136068
void ResetFrontEndState();                                              // guest 0x82134F58
void OpenFrontEndPage(int32_t page, float value);                       // guest 0x82135280
void OpenFrontEndPagePair(int32_t first, int32_t second, float value);  // guest 0x82135320

}  // namespace game::frontend

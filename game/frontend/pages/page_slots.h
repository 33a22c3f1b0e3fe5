// Page slots, character texts, the selection-code table, the menu music and the page
// layout's float table.
#pragma once

#include "game/frontend/pages/page_layer.h"
#include "guest/kit.h"

namespace game::frontend {

// Game-image data of the page slots' texts: the character-dependent slot's
// first and second text (a word pair each: the character's plain text, then
// its alternate's), and the second text of each named entry (a word by entry,
// as kNamedEntryNames holds the first).
inline constexpr GuestAddress kPageNamePair = 0x82513B64;
inline constexpr GuestAddress kPageNamePairB = 0x82513DD4;
inline constexpr GuestAddress kSlotTableB = 0x82513F80;

// Also called LookupCharacterGuideText.
GuestAddress GetCharacterInfoText(int32_t index);  // guest 0x8212FDB0
// Also called ReadPageFloats.
float GetMenuLayoutConstant(int32_t row, int32_t column);                // guest 0x821300E0
void MapSelectionCodeToCharacter(GuestPtr<be<uint32_t>> settingsWord);   // guest 0x821302A8
uint32_t CallCrtStringHelper(GuestPtr<be<uint32_t>> recordWord);         // guest 0x82130370
uint32_t GetCharacterPageName(GuestPtr<be<uint32_t>> settingsWord);      // guest 0x821303C0
uint32_t GetCharacterPageNameB(GuestPtr<be<uint32_t>> settingsWord);     // guest 0x82130408
uint32_t PreparePageSlot(GuestPtr<FrontEndState> base, int32_t slot);    // guest 0x82130450
uint32_t FrontEndSlotStepA(GuestPtr<FrontEndState> base, int32_t slot);  // guest 0x821304F8
// Also called PlayMenuMusicForState.
void PlayMenuMusic(GuestPtr<FrontEndState> base, int32_t menuState, uint32_t alternate);  // guest 0x82130660
uint32_t GetPageCellByte(int32_t listRow, int32_t listColumn, int32_t mapRow, int32_t mapColumn, int32_t k,
                         int32_t page);  // guest 0x82131010
int32_t FindCodeIndex(int32_t code);     // guest 0x82131E08 (also called FindCharacterGridIndex)

}  // namespace game::frontend

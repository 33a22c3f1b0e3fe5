// The front end's character tables.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// Fills an appearance block from the character tables; a variant below 2
// takes bit 0 of the selector instead.
void FillCharacterAppearance(int32_t character, int32_t selector, int32_t variant,
                             GuestAddress block);  // 0x82135978

// ---- reached by the fighter data loading (written with the front-end tables) ----
// The signed byte of the character's row for the item (above 1) or the
// entry's parity; 0 for a character or item outside the table.
int32_t GetIndexedTableEntry(int32_t character, int32_t entry, int32_t item);  // guest 0x82135908

// ---- reached by the unlocks and the save job ----
// The text id of a character's item (or variant). Also called GetVariantNameTextId.
uint32_t GetItemTextId(int32_t code, int32_t column, int32_t item);
// 1 when the front end's current record exists and its name begins with the
// image's fixed five-character text. Also called IsSettingsTagSet.
int32_t FrontEndRecordNameMatches();  // guest 0x82135D18
// Applies the option records' selected values after a save was read.
void ApplyOptionRecords();  // guest 0x82199F80

}  // namespace game::frontend

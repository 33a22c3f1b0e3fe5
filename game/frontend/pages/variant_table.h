// The character variant table: per character 12 variant records, their texts and their
// parameters.
#pragma once

#include "game/frontend/pages/page_layer.h"
#include "guest/kit.h"

namespace game::frontend {

void ReadCharacterVariantRecord(GuestPtr<CharacterVariantTable> table, int32_t character, int32_t variant,
                                GuestPtr<CharacterVariantParams> out);  // guest 0x82134288
int32_t GetIndexedTextPointer(int32_t character, int32_t side, int32_t variant,
                              GuestPtr<be<uint32_t>> textOut);  // guest 0x821356E0
// Also called GetItemTextId.
uint32_t GetVariantNameTextId(int32_t character, int32_t side, int32_t variant);  // guest 0x821357D0
int32_t GetVariantInfoText(int32_t character, int32_t side, int32_t variant,
                           GuestPtr<be<uint32_t>> textOut);                      // guest 0x82135830
uint32_t GetVariantWord60(int32_t character, int32_t variant);                   // guest 0x821358D8
int32_t GetIndexedTableEntry(int32_t character, int32_t side, int32_t variant);  // guest 0x82135908
// Also called FillCharacterAppearance.
void GetCharacterVariantParams(int32_t character, int32_t side, int32_t variant,
                               GuestAddress out);  // guest 0x82135978

}  // namespace game::frontend

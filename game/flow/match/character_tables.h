// Character code tables: roster index <-> character id, one word of the
// character info records, and the per-character choices kept between bouts.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// Game-image table: the character id of each roster slot 0..24.
inline constexpr GuestAddress kCharacterCodeTableAddress = 0x82529178;
inline constexpr int32_t kRosterSize = 25;
// The +24 word of the 248-byte info record of character id n lies here + 248 n.
inline constexpr GuestAddress kCharacterInfoWordAddress = 0x82529BB0;
inline constexpr uint32_t kCharacterInfoRecordSize = 248;
// One signed short per character id 0..32; -1 when no choice is stored.
inline constexpr GuestAddress kCharacterChoiceTableAddress = 0x8257D958;
inline constexpr int32_t kCharacterIdCount = 33;
struct CharacterChoiceTable {
    be<int16_t> choices[kCharacterIdCount];  // +0x00  by character id
};
static_assert(sizeof(CharacterChoiceTable) == 66);
inline GuestPtr<CharacterChoiceTable> GetCharacterChoiceTable() {
    return GuestPtr<CharacterChoiceTable>(kCharacterChoiceTableAddress);
}

void ClearCharacterChoiceTable();                                     // guest 0x821B1D80
int32_t GetCharacterChoice(GuestAddress fighter, int32_t character);  // guest 0x821B1DA8
int16_t GetCharacterCode(int32_t index);                              // guest 0x821B30E0
int32_t FindCharacterIndexByCode(int32_t character);                  // guest 0x821B3110
uint32_t GetCharacterInfoWord(int32_t character);                     // guest 0x821B3150

}  // namespace game::flow

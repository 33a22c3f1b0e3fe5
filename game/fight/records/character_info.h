// Per-character lookups in the game image's read-only tables: the character
// info record, a per-mode value, the sound base and data-file numbers, the
// part index, the fighter's colour entry and its appearance block.
#pragma once

#include <cstdint>

#include "game/doors/fight.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// 0 for an id outside 1..32 or without a record.
GuestPtr<CharacterInfoRecord> GetCharacterInfoRecord(int32_t id);
// Also called GetModeCharacterRecord.
int16_t GetCharacterModeValue(int32_t id, int32_t index);
// GetCharacterSoundBase: in the fight door (game/doors/fight.h), which lower rooms call it through.

// Also called GetSecondDataFileId.
int32_t GetCharacterFileNumber(int32_t id);
// Also called GetPartModelEntry.
int32_t GetCharacterPartIndex(int32_t id);
// Also called SetFighterPartSoundEntry.
void SetFighterColourEntry(GuestPtr<FighterRecord> f);
int32_t ToSoundBankNumber(int32_t n);
GuestAddress UpdateFighterStateFlags(GuestPtr<FighterRecord> f, int32_t character, int32_t variant);

}  // namespace game::fight

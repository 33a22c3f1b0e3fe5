// Maps from the game's ids to unlock status slots, the status queries, the
// unlock entry descriptors and the unlock texts.
#pragma once

#include <cstdint>

#include "game/doors/progress.h"
#include "game/progress/unlocks/unlock_table.h"
#include "guest/kit.h"

namespace game::progress {

// ---- slot maps and queries ------------------------------------------------------

// Also called BookSpecialCharacter (the match start books a player's
// special character with -1, one step on).
void SetCharacterUnlockStatus(int32_t code, int32_t value);  // guest 0x821DDFB0
// GetCharacterEntryStatusA, GetCharacterUnlockStatus, GetEntryStatusByIndex: in the progress door
// (game/doors/progress.h), which lower rooms call them through.
int32_t GetCharacterEntryStatusB(int32_t id);
// Also called BookModeEntryA (the match start books the
// player's character in game modes 9 and 15 with -1).
void SetCharacterEntryStatusA(int32_t id, int32_t value);  // guest 0x821DE080
void SetCharacterEntryStatusB(int32_t id, int32_t value);  // guest 0x821DE0A0 (also called BookModeEntryB)
int32_t MapEntryIndexToSlot(int32_t id, int32_t index);
// Also called BookLook (the match start books a player's look with -1).
void SetEntryStatusByIndex(int32_t id, int32_t index, int32_t value);  // guest 0x821DE040
int32_t MapCharacterItemToSlot(int32_t code, int32_t item);
int32_t GetMappedSlotStatus(int32_t code, int32_t item);  // guest 0x821DCF68
int32_t GetCharacterCodeStatus(int32_t code);
void SetCharacterCodeStatus(int32_t code, int32_t value);
int32_t GetMenuItemStatus(int32_t item);
void SetMenuItemStatus(int32_t item, int32_t value);
int32_t MapOptionToSlot(int32_t id, int32_t subOption, int32_t extra, int32_t special);
int32_t GetCharacterStatusByKind(int32_t id, int32_t subOption, int32_t extra, int32_t special);  // guest 0x821DD680
int32_t AggregateSlotRange(int32_t first, int32_t last);
int32_t AggregateEntryKind(int32_t kind);
void DecodeItemIdToCharacter(int32_t slot, GuestPtr<be<int32_t>> codeOut, GuestPtr<be<int32_t>> itemOut);  // 0x821DCF00

// ---- entry descriptors and texts -------------------------------------------------

// Also called FormatUnlockItemText and GetUnlockItemRecord.
GuestPtr<UnlockEntry> GetUnlockEntry(int32_t slot);         // guest 0x821DD490
GuestAddress LookupEntryText(GuestPtr<UnlockEntry> entry);  // guest 0x821DD548
GuestAddress FormatUnlockMessage(int32_t slot, GuestPtr<UnlockEntry> entry, int32_t mode);

}  // namespace game::progress

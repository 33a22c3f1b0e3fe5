// Fighter data loading: the character data file and the part data file in
// the fighter's own arena, the second data file in an arena of its own, each
// a state machine the fighter update task runs once per frame, and the file
// ids, part reloads and entry picks around them.
#pragma once

#include <cstdint>

#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::fight {

// Two 16-byte name slots, one per fighter index, for the second data file's name.
inline constexpr GuestAddress kSecondDataNameSlotsAddress = 0x8257DA44;
inline constexpr uint32_t kSecondDataNameSize = 16;
// The game image's format of the second data file's name (from its file id).

// The file requests' folder number and extra word, two words per fighter
// index: the character file, the second data file and the part file.
inline constexpr GuestAddress kCharacterFileRequestAddress = 0x82557AE8;
inline constexpr GuestAddress kSecondFileRequestAddress = 0x82557AF8;
inline constexpr GuestAddress kPartFileRequestAddress = 0x82557B08;
// The archive the fighter files are read from.
inline constexpr int32_t kFighterFileArchive = 5;

// The word holding the default-part store's base; fighter i's store is
// kDefaultPartStoreBytes from base + i * kDefaultPartStoreBytes.
inline constexpr GuestAddress kDefaultPartStoreWordAddress = 0x8257E2CC;
inline constexpr uint32_t kDefaultPartStoreBytes = 0xF0000;
// The body's collision radius of the game image (float).
inline constexpr GuestAddress kBodyRadiusAddress = image::kAt82008914;

// The character data file's entries.
inline constexpr int32_t kBodyModelEntry = 0;
inline constexpr int32_t kBodyShapeEntry = 1;
inline constexpr int32_t kCharacterSoundEntry = 2;
inline constexpr int32_t kCharacterEntry3 = 3;
inline constexpr int32_t kSoundBankEntry = 4;
inline constexpr int32_t kTextTableEntry = 6;
inline constexpr int32_t kExtraSoundEntry = 12;
inline constexpr int32_t kDefaultPartEntry = 13;

// The draw tasks' words the loaders write (node offsets) and their priorities.
inline constexpr uint32_t kDrawTaskStateWordOffset = 68;
inline constexpr uint32_t kDrawTaskInstanceOffset = 80;
inline constexpr uint32_t kDrawTaskShort100Offset = 100;
inline constexpr uint32_t kDrawTaskByte103Offset = 103;
inline constexpr uint32_t kDrawTaskWord104Offset = 104;
inline constexpr uint32_t kDrawTaskViewMaskOffset = 108;
inline constexpr int32_t kBodyDrawTaskPriority = 600;
inline constexpr int32_t kPartDrawTaskPriority = 601;
inline constexpr uint16_t kDrawTaskRunFlags = 15;

// The most draws PickRandomFighterEntry makes before it takes the first
// acceptable entry in order.
inline constexpr int32_t kEntryDrawLimit = 64;

// ---- the second data file --------------------------------------------------------------------

// Formats the file id into the fighter index's name slot; answers the slot.
GuestAddress FormatFighterDataName(int32_t index, int32_t fileId);  // guest 0x821C58F8
// 1 when the arena's name is the fighter's second-data name for the file id;
// 0 for an empty name (the image's format gives none), which names no file.
int32_t IsFighterDataNameLoaded(GuestPtr<framework::NamedArena> arena, int32_t index,
                                int32_t fileId);        // guest 0x821C5948
void UpdateFighterDataLoad(GuestPtr<FighterRecord> f);  // guest 0x821CDC78
// True while the fighter's second data file is asked for, read or taken in
// (between a request and its end, ready or failed): until it ends the
// fighter's data boundary (+0x35C) still names where the previous file ended.
bool IsFighterDataLoadInFlight(GuestPtr<FighterRecord> f);

// ---- the character and part data files -------------------------------------------------------

// The entry count of character `id`'s info record; 0 outside 1..32 or without a record.
int32_t ReadCharacterTableEntry(int32_t id);  // guest 0x821C8CD0
// Settles the entry on the character's count and the alternate entries.
int32_t GetCharacterFileId(int32_t character, int32_t entry);  // guest 0x821C9180
// The part file's id (0 for characters 19 and 24).
int32_t GetFighterPartFileId(GuestPtr<FighterRecord> f, int32_t item);  // guest 0x821C91F0
int32_t GetPartFileId(int32_t character, int32_t entry, int32_t item);  // guest 0x821C9268
// Records the item and asks for the part to be loaded again when its file
// changes or `force` is set. Also called SetFighterLookValue.
void RequestFighterPartReload(GuestPtr<FighterRecord> f, int32_t item, int32_t force);  // guest 0x821C9EF8
// An entry number the opponent of the same character does not wear.
int32_t PickRandomFighterEntry(GuestPtr<FighterRecord> f);  // guest 0x821CB388

// Resets the part-dependent variables.
void ResetFighterPartState(GuestPtr<FighterRecord> f);  // guest 0x821C77E8 (also called AdjustComputerFighter)
// Brings a part data block (`size` bytes at `data`) into use: model
// instance, draw task, sounds, collision shapes and node transforms. `style`
// -1 keeps character 25's part style; `memory` 0 builds behind the block.
void LoadFighterPartData(GuestPtr<FighterRecord> f, GuestAddress data, int32_t size, int32_t style,
                         GuestAddress memory);                                                   // guest 0x821CD640
void UpdateFighterPartLoad(GuestPtr<FighterRecord> f);                                           // guest 0x821CDA70
void UpdateFighterCharacterLoad(GuestPtr<FighterRecord> f, GuestPtr<framework::TaskNode> task);  // guest 0x821CF708

}  // namespace game::fight

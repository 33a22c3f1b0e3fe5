// The unlock status table: one small state per unlockable thing, its packed
// copy that the save keeps and the progress counters beside it (the maps from
// the game's ids to status slots and the unlock texts are in slot_maps.h, the
// menus' availability tests in menu_availability.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/data_pages.h"
#include "guest/kit.h"

namespace game::progress {

// ---- states and ranges ----------------------------------------------------------

enum UnlockState : int32_t {
    kLocked = 0,   // not earned
    kPending = 1,  // earned, not yet announced; ordinary queries read it as 0
    kNew = 2,      // unlocked and announced, not yet looked at
    kSeen = 3,     // unlocked and looked at; also the answer for no slot
};

inline constexpr int32_t kNoSlot = -1;
inline constexpr int32_t kStatusSlotCount = 309;  // slots 0..308
inline constexpr int32_t kSlotBytes = 312;        // 309..311 are spare bytes the packed image carries
inline constexpr int32_t kPackedImageBytes = 78;
inline constexpr int32_t kProgressCounterCount = 22;
inline constexpr int32_t kEntrySlotCount = 88;  // slots with a game-data descriptor
inline constexpr int32_t kFirstItemSlot = 88;
inline constexpr int32_t kLastItemSlot = 287;
inline constexpr int32_t kFirstCharacterSlot = 288;

// ---- records ----------------------------------------------------------------------

// An 8-byte descriptor of what a slot unlocks.
struct UnlockEntry {
    be<int16_t> kind;     // +0x0  1..7 for slots below 88, 8 an item, 9 a character
    be<int16_t> unused2;  // +0x2
    be<int32_t> textId;   // +0x4  -1: the special text
};
static_assert(sizeof(UnlockEntry) == 8);
static_assert(offsetof(UnlockEntry, textId) == 4);

inline constexpr GuestAddress kUnlockStatusTableAddress = 0x825A1258;

// The table. The scratch entry, the packed image and the slots lie at their
// image addresses; the text buffers come before the scratch entry and the
// counters fill the gap between it and the packed image, in that order.
struct UnlockStatusTable {
    char messageBuffer[256];       // +0x000  the last formatted unlock message
    char nameBuffer[64];           // +0x100  the last formatted character name
    UnlockEntry scratchEntry;      // +0x140  rewritten by every lookup of a slot of 88 or more
    uint8_t progressCounters[22];  // +0x148
    uint8_t pad_15E[2];            // +0x15E
    uint8_t packedImage[78];       // +0x160  two bits a slot, slot 4k in bits 0-1
    uint8_t pad_1AE[2];            // +0x1AE
    int8_t slots[kSlotBytes];      // +0x1B0
};
static_assert(offsetof(UnlockStatusTable, scratchEntry) == 0x140);
static_assert(offsetof(UnlockStatusTable, progressCounters) == 0x148);
static_assert(offsetof(UnlockStatusTable, packedImage) == 0x160);
static_assert(offsetof(UnlockStatusTable, slots) == 0x1B0);
static_assert(sizeof(UnlockStatusTable) == 0x2E8);

inline GuestPtr<UnlockStatusTable> StatusTable() { return GuestPtr<UnlockStatusTable>(kUnlockStatusTableAddress); }

// The byte a progress save reports through: 1 idle or ended well, 0 while a
// save job runs, 255 when the last one failed.
inline constexpr GuestAddress kProgressSaveResultAddress = 0x8252E962;

// Words of the progress that no image address is known for, in the progress
// data page.
struct ProgressGlobals {
    be<int16_t> progressChanged;     // +0x00  1: changed since the last save started
    be<int16_t> matchProgressArmed;  // +0x02  1 between a counted match's start and its counting
    be<int32_t> subMode;             // +0x04  the course within a mode
    be<int32_t> modeVariant;         // +0x08  0: the first rule set
    uint8_t modeResult;              // +0x0C  5: the counted result
    int8_t playerFighterIndex;       // +0x0D  the fighter record designated as the player's
    be<int16_t> matchKind;           // +0x0E  2: a match that achievements count
    be<int32_t> shownMessageSlot;    // +0x10  the slot of the message pop-up started last
    uint8_t saveCreatedByUser;       // +0x14  the storage job created or read a save of this user
    uint8_t pad_15[3];               // +0x15
};
static_assert(offsetof(ProgressGlobals, modeResult) == 0x0C && offsetof(ProgressGlobals, matchKind) == 0x0E);
static_assert(offsetof(ProgressGlobals, saveCreatedByUser) == 0x14 && sizeof(ProgressGlobals) == 0x18);
inline GuestPtr<ProgressGlobals> Progress() { return GuestPtr<ProgressGlobals>(kProgressGlobalsAddress); }

// Game data of the unlocks whose image address is not known: filled by the
// image loader or a test.
struct UnlockImageData {
    GuestAddress entrySlotTableA = 0;      // 34 signed shorts by character id
    GuestAddress entrySlotTableB = 0;      // 34 signed shorts by character id
    GuestAddress characterNameFormat = 0;  // the format of a character's name (one string, one number)
    // Where the first 16-bit count of a fighter record's result block lies
    // (from the record's start); 0 while it is not known, and the rules that
    // read it then earn nothing.
    uint32_t fighterResultCountOffset = 0;
};
inline UnlockImageData g_unlockImageData;

// The 88 descriptors of slots 0..87.
inline constexpr GuestAddress kUnlockEntryTableAddress = 0x8252E660;

// ---- the table ----------------------------------------------------------------------

int32_t GetSlotStatus(int32_t slot, int32_t raw);  // guest 0x821DCE30
// Stores `value` (or advances the slot one step for -1); a change marks the
// progress changed and tests the achievements that depend on unlocks.
void SetSlotStatus(int32_t slot, int32_t value);  // guest 0x821DDE50
void ClearStatusTable();                          // guest 0x821DCD60
void PackStatusTable();
// Also called UnpackUnlockStatus.
void UnpackStatusTable();             // guest 0x821DCD10
int32_t CountUnlockedEntrySlots();    // also called CountStatusB, guest 0x821DCDC0
int32_t CountUnlockedContentSlots();  // also called CountStatusA, guest 0x821DCDF8
int32_t FindNextUnlockedEntrySlot(int32_t slot, int32_t step);
void MarkProgressChanged();
void ClearProgressChanged();
void SaveProgressIfChanged();
// Also called IsUnlockNoticeIdle.
int32_t IsProgressSaveRunning();  // guest 0x821DDE08
// Raises a progress counter and earns the slot at the threshold.
void AddProgressAndUnlock(int32_t slot, int32_t counter, int32_t threshold, int32_t increment, int32_t value);

// Marks the profile data changed (game-state byte +0x1AA := 1); answers the byte's address.
GuestAddress SetStateFlag1AA();  // guest 0x821DDE20
// Clears the profile-changed byte of the game state (+0x1AA := 0).
void ClearStateFlag1AA();  // guest 0x821DDE38

}  // namespace game::progress

// Front-end file loading: the single-file load into the work area, the
// five-slot file cache of a page set, the checked lookup in a little-endian
// offset table, and the two fix-ups of loaded tables (the record table
// converted in place, the group index of an entry list). Every file is
// outside input: the fix-ups take the loaded size and refuse what does not
// fit.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// ---- the file cache (in the work area) ----
inline constexpr uint32_t kFileCacheSlots = 5;
inline constexpr uint32_t kFileCacheCompletions = 0x552000;  // 16-byte completion record per slot
inline constexpr uint32_t kFileCacheHandles = 0x552050;      // 8-byte load handle per slot
inline constexpr uint32_t kFileCacheFiles = 0x552078;        // file number per slot, -1 free
inline constexpr uint32_t kFileCacheSlotBytes = 0x80000;     // slot j's data at 0x80000 * (j + 1)
inline constexpr int32_t kFrontEndFileBase = 208;            // file s of a set is archive member s + 208
inline constexpr uint32_t kFileSetRecordSize = 24;

// The room at a destination of the work area: to the end of its cache slot,
// to the cache's records for the rest of the work area; UINT64_MAX where it
// is not known (outside the work area).
uint64_t FrontEndFileRoomAt(GuestAddress destination);

// ---- the record table file ----
inline constexpr uint32_t kRecordTableHeader = 20;
inline constexpr uint32_t kRecordTableRecords = 252;
inline constexpr uint32_t kRecordTableRecordSize = 64;
inline constexpr uint32_t kRecordTableBytes = kRecordTableHeader + kRecordTableRecords * kRecordTableRecordSize;

struct RecordTableDescriptor {
    be<uint32_t> value;    // +0x00  the caller's value
    be<uint32_t> file;     // +0x04  the converted file, 0 while unbound
    be<uint32_t> records;  // +0x08  its first record (file + 20)
};
static_assert(offsetof(RecordTableDescriptor, file) == 4 && sizeof(RecordTableDescriptor) == 12);

// ---- the entry group index ----
inline constexpr uint32_t kEntryGroups = 16;
inline constexpr uint32_t kEntrySize = 12;
struct EntryGroupIndex {
    be<uint32_t> limit;           // +0x000  the entries indexed (Departure: the console kept the list's address here)
    be<uint32_t> source;          // +0x004  the list
    uint8_t pad_008[480];         // +0x008
    be<uint32_t> cursor;          // +0x1E8  the list's cursor (UnlockItemList)
    be<uint32_t> first;           // +0x1EC  its first entry shown
    be<uint32_t> groupStart[16];  // +0x1F0  index of group g's first entry
};
static_assert(offsetof(EntryGroupIndex, cursor) == 488 && offsetof(EntryGroupIndex, groupStart) == 496);
static_assert(sizeof(EntryGroupIndex) == 560);

// Converts a loaded record table file of `size` bytes in place once and binds
// the descriptor to it. A file shorter than 20 + 252 x 64 bytes is refused:
// the descriptor is left unbound (file word 0), nothing converted, logged.
// A descriptor already bound to this file converts nothing again.
void FixUpRecordTableFile(GuestPtr<RecordTableDescriptor> descriptor, GuestAddress file, uint32_t value,
                          uint32_t size);  // guest 0x8212F8C8 (also called BindFrontEndTableBlock)
// Indexes the 16 groups of a list of 12-byte entries, each ended by an entry
// whose first s16 is -1, looking at no more than `limit` entries: a group
// not ended by then, and every later group, starts at the limit.
// Departure: the limit is kept in word +0 (the console stored the list's
// address there again, and nothing read it) so that a walk over the groups
// stops there too.
// Also called BindFrontEndIndexTable.
void IndexEntryGroups(GuestPtr<EntryGroupIndex> index, GuestAddress list, uint32_t limit);  // guest 0x8212FB98
// Starts the load of front-end file `file` (a member of archive 3) into
// `destination`; clears word +8 of the completion record first. A member
// larger than the room at its destination is refused: nothing read, word +8
// of the completion record -1, logged.
void LoadFrontEndFile(int32_t file, GuestAddress destination, GuestAddress completion,
                      GuestAddress handle);  // guest 0x82130818
// Entry `index` of a little-endian offset table: the table's address plus the
// entry's offset; 0 for an index outside 0..count-1 (logged). Named
// GetLittleEndianTableEntry too, a name the scene flow's 0x821B06B8 holds.
// Also called GetLittleEndianTableEntry.
GuestAddress GetCheckedBlockEntry(GuestAddress table, int32_t index);  // guest 0x82130888
// The same within a table of `size` bytes: 0 too when the count, the offset
// word or the entry lies outside it.
GuestAddress GetCheckedBlockEntryWithin(GuestAddress table, int32_t index, uint32_t size);
// Makes the members of file set `set` resident in the five cache slots.
// Also called RequestCategoryFiles.
void LoadFrontEndFileSet(int32_t set);  // guest 0x821317E0

}  // namespace game::frontend

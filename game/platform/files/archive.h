// Archives: a little-endian file made of a member count and the magic word
// "olnk", a data base and data size, and one 16-byte row per member (offset
// from the data base, size). Their tables of contents are kept in memory in
// the archive set, converted to big-endian with the archive's data base made
// an absolute file offset; game code reads a member by archive index and
// member index through the request queue. Indices, sizes and ranges are
// checked before anything is queued.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

inline constexpr uint32_t kArchiveMagic = 0x6B6E6C6F;  // the bytes 6F 6C 6E 6B in the file
inline constexpr uint32_t kMaxArchives = 32;
inline constexpr uint32_t kArchiveSector = 2048;
inline constexpr uint32_t kArchiveHeaderBufferSize = 2048;
inline constexpr uint32_t kArchiveArenaSize = 84224;

// The table of contents: two header rows, then one row per member.
struct ArchiveContents {
    be<uint32_t> memberCount;  // +0x00
    be<uint32_t> magic;        // +0x04
    be<uint32_t> unused8[2];   // +0x08
    be<uint32_t> dataBase;     // +0x10  absolute file offset once loaded
    be<uint32_t> dataSize;     // +0x14
    be<uint32_t> unused18[2];  // +0x18
};
static_assert(sizeof(ArchiveContents) == 0x20);

struct ArchiveMemberRow {
    be<uint32_t> memberOffset;  // +0x00  from the data base
    be<uint32_t> memberSize;    // +0x04
    be<uint32_t> unused[2];     // +0x08
};
static_assert(sizeof(ArchiveMemberRow) == 0x10);

struct ArchiveEntry {
    be<uint32_t> archiveId;        // +0x00
    be<int32_t> parentIndex;       // +0x04  -1 for an archive opened by name
    be<int32_t> memberIndex;       // +0x08  -1 for an archive opened by name
    be<uint32_t> fileRecord;       // +0x0C  permanent record keeping the file open
    be<uint32_t> contents;         // +0x10  the table of contents in memory
    be<uint32_t> memberInfoTable;  // +0x14  12-byte rows of game data, or 0
};
static_assert(sizeof(ArchiveEntry) == 0x18);

struct ArchiveSet {
    ArchiveEntry entries[kMaxArchives];        // +0x000
    be<uint32_t> count;                        // +0x300  committed archives; the next archive's index
    be<uint32_t> word772;                      // +0x304
    be<uint32_t> arenaNext;                    // +0x308
    be<uint32_t> arenaEnd;                     // +0x30C
    be<uint32_t> headerBuffer;                 // +0x310
    be<uint32_t> arenaStart;                   // +0x314
    uint8_t header[kArchiveHeaderBufferSize];  // +0x318
    uint8_t arena[kArchiveArenaSize];          // +0xB18
};
static_assert(offsetof(ArchiveSet, count) == 0x300);
static_assert(offsetof(ArchiveSet, arenaNext) == 0x308);
static_assert(offsetof(ArchiveSet, headerBuffer) == 0x310);
static_assert(offsetof(ArchiveSet, header) == 0x318);
static_assert(offsetof(ArchiveSet, arena) == 0xB18);
static_assert(sizeof(ArchiveSet) == 0x15418);

GuestPtr<ArchiveSet> TheArchiveSet();

// Sector-rounded size of the table of contents of `rows` rows (0 when it
// cannot be held at all).
uint32_t ArchiveContentsBytes(uint64_t rows);
// Checks a header sector already converted to big-endian: the magic, and a
// member count whose table fits the arena. Rows (member count + 2), or 0.
uint32_t CheckArchiveHeader(GuestAddress header, uint32_t delivered);
// Checks a loaded, converted table of contents of `rows` rows of which
// `delivered` bytes were read, for an archive at `baseOffset` in its file:
// every member lies inside the data and starts on a sector, and the data ends
// inside a 32-bit file offset. 1 when usable.
uint32_t CheckArchiveContents(GuestAddress contents, uint32_t rows, uint32_t delivered, uint32_t baseOffset);

// Queues a read of member `member` of archive `archive` (-1: the archive's
// whole data) from `offset` bytes into it, `size` bytes long (0: to the end,
// in whole sectors). Returns what QueueFileRequest returns, or 0 when the
// indices or the range are refused (the handle word then gets 0). Callers
// that know it as RequestArchiveRead pass a naming argument first, which the
// read does not use.
uint32_t QueueArchiveMemberRead(int32_t archive, int32_t member, int32_t offset, int32_t size, GuestAddress buffer,
                                GuestAddress completion, int32_t priority, uint32_t tieMode, uint32_t ignored,
                                GuestAddress handleOut);
// The member's size, the archive's data size for -1; 0 for a bad index.
uint32_t GetArchiveMemberSize(int32_t archive, int32_t member);  // also called GetArchiveEntrySize
// Where the member's bytes lie in the archive's file (absolute offsets, the
// end past its last byte, without sector padding); the archive's whole data
// for -1; both 0 for a bad index.
struct ArchiveMemberSpan {
    uint64_t start = 0, end = 0;
};
ArchiveMemberSpan ArchiveMemberBytes(int32_t archive, int32_t member);
// Rows of the archive's member-info table, as the game data gives them next
// to the mount table (0 when unknown).
uint32_t MemberInfoRows(int32_t archive);
// The second word of the member's info row, or the default info word for a
// member without a row in the table.
uint32_t GetArchiveMemberInfo(int32_t archive, int32_t member);

}  // namespace game::platform

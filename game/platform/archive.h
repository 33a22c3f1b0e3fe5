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
    be<uint32_t> memberCount;
    be<uint32_t> magic;
    be<uint32_t> unused8[2];
    be<uint32_t> dataBase;  // absolute file offset once loaded
    be<uint32_t> dataSize;
    be<uint32_t> unused24[2];
};
static_assert(sizeof(ArchiveContents) == 32);

struct ArchiveMemberRow {
    be<uint32_t> memberOffset;  // from the data base
    be<uint32_t> memberSize;
    be<uint32_t> unused[2];
};
static_assert(sizeof(ArchiveMemberRow) == 16);

struct ArchiveEntry {
    be<uint32_t> archiveId;
    be<int32_t> parentIndex;       // -1 for an archive opened by name
    be<int32_t> memberIndex;       // -1 for an archive opened by name
    be<uint32_t> fileRecord;       // permanent record keeping the file open
    be<uint32_t> contents;         // the table of contents in memory
    be<uint32_t> memberInfoTable;  // 12-byte rows of game data, or 0
};
static_assert(sizeof(ArchiveEntry) == 24);

struct ArchiveSet {
    ArchiveEntry entries[kMaxArchives];
    be<uint32_t> count;  // committed archives; the next archive's index
    be<uint32_t> word772;
    be<uint32_t> arenaNext;
    be<uint32_t> arenaEnd;
    be<uint32_t> headerBuffer;
    be<uint32_t> arenaStart;
    uint8_t header[kArchiveHeaderBufferSize];
    uint8_t arena[kArchiveArenaSize];
};
static_assert(sizeof(ArchiveSet) == 87064);
static_assert(offsetof(ArchiveSet, count) == 768);
static_assert(offsetof(ArchiveSet, arenaNext) == 776);
static_assert(offsetof(ArchiveSet, headerBuffer) == 784);
static_assert(offsetof(ArchiveSet, header) == 792);

GuestPtr<ArchiveSet> TheArchiveSet();

// Sector-rounded size of the table of contents of `rows` rows (0 when it
// cannot be held at all).
uint32_t ArchiveContentsBytes(uint64_t rows);
// Checks a header sector already converted to big-endian: the magic, and a
// member count whose table fits the arena. Rows (member count + 2), or 0.
uint32_t CheckArchiveHeader(GuestAddress header, uint32_t delivered);
// Checks a loaded, converted table of contents of `rows` rows of which
// `delivered` bytes were read: every member lies inside the data and starts
// on a sector. 1 when usable.
uint32_t CheckArchiveContents(GuestAddress contents, uint32_t rows, uint32_t delivered);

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
// The second word of the member's info row, or the default info word.
uint32_t GetArchiveMemberInfo(int32_t archive, int32_t member);

}  // namespace game::platform

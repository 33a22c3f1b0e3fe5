#include "game/platform/files/archive.h"

#include "game/platform/files/file_read.h"
#include "game/platform/files/file_read_data.h"
#include "game/platform/files/file_slots.h"
#include "zuk/log.h"

namespace game::platform {

namespace {

constexpr uint64_t RoundUpToSector(uint64_t n) { return (n + kArchiveSector - 1) & ~uint64_t{kArchiveSector - 1}; }

// The committed table of contents of `archive`, or 0.
GuestPtr<ArchiveContents> ContentsOf(int32_t archive) {
    GuestPtr<ArchiveSet> set = TheArchiveSet();
    // Departure: the console checked no archive index; one outside the committed set names nothing here.
    if (archive < 0 || static_cast<uint32_t>(archive) >= set->count || static_cast<uint32_t>(archive) >= kMaxArchives)
        return nullptr;
    return GuestPtr<ArchiveContents>(static_cast<uint32_t>(set->entries[archive].contents));
}

// Departure: the console checked no member index; only -1 (the whole data) or one below the count is valid here.
bool ValidMember(GuestPtr<ArchiveContents> t, int32_t member) {
    return member == -1 || (member >= 0 && static_cast<uint32_t>(member) < t->memberCount);
}

GuestPtr<ArchiveMemberRow> RowOf(GuestPtr<ArchiveContents> t, int32_t member) {
    return GuestPtr<ArchiveMemberRow>(t.Address() + sizeof(ArchiveContents) + 16u * static_cast<uint32_t>(member));
}

}  // namespace

GuestPtr<ArchiveSet> TheArchiveSet() { return GuestPtr<ArchiveSet>(kArchiveSetAddress); }

uint32_t ArchiveContentsBytes(uint64_t rows) {
    uint64_t bytes = RoundUpToSector(rows * 16);
    // Departure: a table larger than the whole arena is refused (the console went on to read it to address 0).
    return bytes > kArchiveArenaSize ? 0 : static_cast<uint32_t>(bytes);
}

// Departure: the console checked the magic alone;
// a short read or a member count whose table overruns the arena is refused.
uint32_t CheckArchiveHeader(GuestAddress header, uint32_t delivered) {
    if (delivered < sizeof(ArchiveContents)) return 0;
    GuestPtr<ArchiveContents> h(header);
    if (h->magic != kArchiveMagic) return 0;
    uint64_t rows = uint64_t{h->memberCount} + 2;
    if (ArchiveContentsBytes(rows) == 0) return 0;
    return static_cast<uint32_t>(rows);
}

uint32_t CheckArchiveContents(GuestAddress contents, uint32_t rows, uint32_t delivered, uint32_t baseOffset) {
    if (rows < 2 || uint64_t{rows} * 16 > delivered) return 0;
    GuestPtr<ArchiveContents> t(contents);
    if (t->memberCount != rows - 2 || t->magic != kArchiveMagic) return 0;
    if (t->dataBase % kArchiveSector != 0) return 0;
    // The data base becomes an absolute offset: it must not wrap around.
    uint64_t dataEnd = uint64_t{baseOffset} + t->dataBase + t->dataSize;
    if (dataEnd > 0xFFFFFFFFull) return 0;
    for (uint32_t j = 0; j < rows - 2; ++j) {
        GuestPtr<ArchiveMemberRow> row = RowOf(t, static_cast<int32_t>(j));
        if (row->memberOffset % kArchiveSector != 0) return 0;
        if (uint64_t{row->memberOffset} + row->memberSize > t->dataSize) return 0;
    }
    return 1;
}

uint32_t QueueArchiveMemberRead(int32_t archive, int32_t member, int32_t offset, int32_t size, GuestAddress buffer,
                                GuestAddress completion, int32_t priority, uint32_t tieMode, uint32_t ignored,
                                GuestAddress handleOut) {
    GuestPtr<ArchiveContents> t = ContentsOf(archive);
    // Departure: the console checked none of these;
    // a missing archive or member, or a negative offset or size, is refused.
    if (!t || !ValidMember(t, member) || offset < 0 || size < 0) {
        ZUK_LOG_WARN("io", "Read of archive {} member {} refused: no such member", archive, member);
        if (handleOut != 0) Store64(handleOut, 0);
        return 0;
    }
    uint64_t start = t->dataBase;
    uint64_t length = t->dataSize;
    if (member != -1) {
        start += RowOf(t, member)->memberOffset;
        length = RowOf(t, member)->memberSize;
    }
    // Reads stay inside the member's sectors; a default size runs to its end.
    uint64_t limit = RoundUpToSector(length);
    const uint64_t from = static_cast<uint32_t>(offset);
    uint64_t want = size != 0 ? static_cast<uint32_t>(size) : (length > from ? RoundUpToSector(length - from) : 0);
    // Departure: unlike the console, which checks nothing here and
    // lets the pump add start and length in 32-bit signed arithmetic: the
    // read must end at or before the last file position.
    if (want == 0 || from + want > limit || start + from + want > kLastFilePosition) {
        ZUK_LOG_WARN("io", "Read of archive {} member {} refused: {} bytes at {} run past its end", archive, member,
                     want, offset);
        if (handleOut != 0) Store64(handleOut, 0);
        return 0;
    }
    GuestPtr<ArchiveEntry> e(TheArchiveSet().Address() + sizeof(ArchiveEntry) * static_cast<uint32_t>(archive));
    return QueueFileRequest(GuestPtr<FileRecord>(static_cast<uint32_t>(e->fileRecord)), kRequestRead,
                            static_cast<int32_t>(start + from), static_cast<int32_t>(want), buffer, completion,
                            priority, tieMode, handleOut, 0, archive, member);
}
GUEST_ROUTINE(QueueArchiveMemberRead);

uint32_t GetArchiveMemberSize(int32_t archive, int32_t member) {
    GuestPtr<ArchiveContents> t = ContentsOf(archive);
    if (!t || !ValidMember(t, member)) return 0;
    return member == -1 ? static_cast<uint32_t>(t->dataSize) : static_cast<uint32_t>(RowOf(t, member)->memberSize);
}
GUEST_ROUTINE(GetArchiveMemberSize);

ArchiveMemberSpan ArchiveMemberBytes(int32_t archive, int32_t member) {
    GuestPtr<ArchiveContents> t = ContentsOf(archive);
    if (!t || !ValidMember(t, member)) return {};
    const uint64_t base = t->dataBase;
    if (member == -1) return {base, base + t->dataSize};
    GuestPtr<ArchiveMemberRow> row = RowOf(t, member);
    return {base + row->memberOffset, base + row->memberOffset + row->memberSize};
}

uint32_t MemberInfoRows(int32_t archive) {
    if (!ContentsOf(archive)) return 0;
    const ArchiveEntry& e = TheArchiveSet()->entries[archive];
    // The mount table's row of the archive: row 0 for the main archive, row
    // n for the archive nested in member n - 1 of archive 0.
    uint32_t row;
    if (e.parentIndex == -1) row = 0;
    else if (e.parentIndex == 0 && e.memberIndex >= 0 && e.memberIndex < int32_t{kMountTableRows} - 1)
        row = static_cast<uint32_t>(e.memberIndex) + 1;
    else return 0;
    return Load32(kMemberInfoRowCounts + 4 * row);
}

uint32_t GetArchiveMemberInfo(int32_t archive, int32_t member) {
    GuestPtr<ArchiveContents> t = ContentsOf(archive);
    GuestAddress table = t ? static_cast<uint32_t>(TheArchiveSet()->entries[archive].memberInfoTable) : 0u;
    // Departure: unlike the console, which bounds the row only by
    // the member count the archive file gives: the row must also lie inside
    // the game's table, whose length is game data.
    if (!t || table == 0 || member < 0 || static_cast<uint32_t>(member) >= t->memberCount ||
        static_cast<uint32_t>(member) >= MemberInfoRows(archive))
        return Load32(kDefaultMemberInfo);
    return Load32(table + 12u * static_cast<uint32_t>(member) + 4);
}
GUEST_ROUTINE(GetArchiveMemberInfo);

}  // namespace game::platform

// The ranking tables: lookup, ranking of a result, default contents, the save
// stream (written whole, read into a scratch copy and checked before it
// replaces the block) and the row fill of the records screens.
#include "game/frontend/records_tables.h"

#include <cstring>
#include <string>

#include "game/flow/match/character_tables.h"
#include "game/flow/match/play_rankings.h"
#include "game/flow/play_record.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

// Offset of the table of each kind 0..13 inside the block.
constexpr uint32_t kTableOffset[kRecordTableCount] = {4,    1180, 1768, 2356, 4708, 7060, 592,
                                                      2944, 3532, 4120, 5296, 5884, 6472, 7648};

// Members of the default teams 0..14 (character codes); rows 15..20 have none.
constexpr uint8_t kDefaultTeams[15][3] = {{21, 22, 26}, {22, 26, 21}, {23, 1, 3},   {26, 21, 22}, {1, 3, 23},
                                          {3, 23, 1},   {5, 25, 18},  {17, 18, 11}, {12, 13, 4},  {13, 4, 12},
                                          {4, 12, 13},  {18, 11, 17}, {11, 17, 18}, {28, 21, 11}, {25, 18, 5}};

constexpr uint8_t kNoMember = 0xFF;
constexpr int kCharacterIndexLimit = 25;  // character indexes 0..24
constexpr int kRankedCharacterIds = 21;   // ids 0..20 take part in the rankings

GuestPtr<RecordEntry> EntryAt(GuestAddress table, int32_t i) {
    return GuestPtr<RecordEntry>(table + static_cast<uint32_t>(i) * sizeof(RecordEntry));
}

uint8_t ClampByte(int32_t value, uint8_t limit) {
    const uint8_t b = static_cast<uint8_t>(value);
    return b > limit ? limit : b;
}

void ClampTime(RecordEntry& e) {
    if (e.minutes > 99) e.minutes = 99;
    if (e.seconds > 59) e.seconds = 59;
    if (e.hundredths > 99) e.hundredths = 99;
}

uint8_t CountMembers(const RecordEntry& e) {
    uint8_t n = 0;
    for (uint8_t m : e.members)
        if (m != kNoMember) ++n;
    return n;
}

// Copies a name of at most `limit` characters up to its terminator into
// `to` and ends it there.
void CopyName(char* to, GuestAddress from, uint32_t limit) {
    uint32_t i = 0;
    for (; i < limit; ++i) {
        const char c = static_cast<char>(Load8(from + i));
        if (c == 0) break;
        to[i] = c;
    }
    to[i] = 0;
}

// Number of ids 0..20 whose character is unlocked: the entries of a table
// that take part in ranking.
int32_t CountRankedCharacters() {
    int32_t m = 0;
    for (int32_t id = 0; id < kRankedCharacterIds; ++id)
        if (CallRegistered<&progress::GetCharacterUnlockStatus>(flow::GetCharacterCode(id)) >= 2) ++m;
    return m;
}

uint8_t IndexOfCode(int32_t code) {
    return static_cast<uint8_t>(CallRegistered<&flow::FindCharacterIndexByCode>(code));
}

bool SameTime(const RecordEntry& a, const RecordEntry& b) {
    return a.minutes == b.minutes && a.seconds == b.seconds && a.hundredths == b.hundredths;
}

// The check of one table read from the stream: times within 99:59:99, names
// ended within their 11 bytes, team members inside 0..24 (others become
// "none") with the size counted again. False when a time or score table's
// character indexes leave 0..24 or repeat: the per-character ranking keeps
// one entry per character, so such a table cannot be used.
bool CheckReadTable(int32_t kind, GuestAddress table) {
    bool seen[kCharacterIndexLimit] = {};
    bool usable = true;
    for (int32_t i = 0; i < kRecordEntryCount; ++i) {
        RecordEntry& e = *EntryAt(table, i);
        ClampTime(e);
        if (std::memchr(e.name, 0, sizeof e.name) == nullptr) e.name[sizeof e.name - 1] = 0;
        if (IsTeamRecordKind(kind)) {
            for (uint8_t& m : e.members)
                if (m >= kCharacterIndexLimit) m = kNoMember;
            e.teamSize = CountMembers(e);
        } else if (e.character >= kCharacterIndexLimit || seen[e.character]) {
            usable = false;
        } else {
            seen[e.character] = true;
        }
    }
    return usable;
}

}  // namespace

GuestAddress GetRecordTable(GuestPtr<RecordsBlock> block, int32_t kind) {
    if (kind < 0 || kind >= kRecordTableCount) return 0;
    return block.Address() + kTableOffset[kind];
}
GUEST_ROUTINE_AT(0x82173A58, GetRecordTable);

void MoveRecordEntry(GuestAddress, GuestAddress table, GuestAddress entry, int32_t j, int32_t k) {
    // Departure: ranks outside the table move nothing (the console trusted them).
    if (j < 0 || k < 0 || j >= kRecordEntryCount || k >= kRecordEntryCount) return;
    if (j < k) {
        for (int32_t i = k - 1; i >= j; --i) *EntryAt(table, i + 1) = *EntryAt(table, i);
        *EntryAt(table, j) = *GuestPtr<RecordEntry>(entry);
    } else {
        *EntryAt(table, k) = *GuestPtr<RecordEntry>(entry);
    }
}
GUEST_ROUTINE_AT(0x82173B60, MoveRecordEntry);

int32_t CompareRecordTimes(GuestAddress, GuestAddress a, GuestAddress b) {
    for (uint32_t i = 0; i < 3; ++i) {
        const uint8_t x = Load8(a + i), y = Load8(b + i);
        if (x != y) return x < y ? 1 : 0;
    }
    return 1;
}
GUEST_ROUTINE_AT(0x82173BC0, CompareRecordTimes);

int32_t InsertRecordEntry(GuestPtr<RecordsBlock> block, int32_t rankOnly, int32_t kind, int32_t code, int32_t variant,
                          GuestAddress name, int32_t minutes, int32_t seconds, int32_t hundredths, int32_t score) {
    const int32_t m = CountRankedCharacters();
    guest::GuestStackFrame frame(sizeof(RecordEntry) + 8);
    GuestPtr<RecordEntry> entry = frame.Alloc<RecordEntry>();  // zeroed: +2..+8 and +20 stay 0
    RecordEntry& e = *entry;
    e.character = IndexOfCode(code);
    e.variant = static_cast<uint8_t>(variant);
    if (name != 0) CopyName(e.name, name, 10);
    e.minutes = ClampByte(minutes, 99);
    e.seconds = ClampByte(seconds, 59);
    e.hundredths = ClampByte(hundredths, 99);
    e.score = static_cast<uint8_t>(score);

    const bool timeKind = IsTimeRecordKind(kind);
    if (!timeKind && !IsScoreRecordKind(kind)) return -1;
    const GuestAddress table = GetRecordTable(block, kind);
    int32_t k = 0;
    while (k < m && k < kRecordEntryCount && EntryAt(table, k)->character != e.character) ++k;
    if (k >= m || k >= kRecordEntryCount) return -1;

    const GuestAddress time = entry.Address() + offsetof(RecordEntry, minutes);
    auto timeOf = [&](int32_t i) { return EntryAt(table, i).Address() + offsetof(RecordEntry, minutes); };
    int32_t j = 0;
    if (timeKind) {
        if (CompareRecordTimes(0, time, timeOf(k)) == 0) return -1;
        while (j < k && CompareRecordTimes(0, time, timeOf(j)) == 0) ++j;
    } else {
        const uint32_t own = EntryAt(table, k)->score;
        if (e.score < own) return -1;
        if (e.score == own && CompareRecordTimes(0, time, timeOf(k)) == 0) return -1;
        auto better = [&](int32_t i) {
            const uint32_t s = EntryAt(table, i)->score;
            return e.score > s || (e.score == s && CompareRecordTimes(0, time, timeOf(i)) == 1);
        };
        while (j < k && !better(j)) ++j;
    }
    if (rankOnly == 0) {
        MoveRecordEntry(0, table, entry.Address(), j, k);
        block->changed = block->changed | kRecordsChanged;
    }
    return j;
}
GUEST_ROUTINE_AT(0x82173C18, InsertRecordEntry);

void CopyRecordEntry(GuestPtr<RecordsBlock> block, GuestAddress destination, int32_t kind, int32_t index) {
    const GuestAddress table = GetRecordTable(block, kind);
    // Departure: an index outside the table reads nothing (the console read past it).
    if (table == 0 || index < 0 || index >= kRecordEntryCount) return;
    *GuestPtr<RecordEntry>(destination) = *EntryAt(table, index);
}
GUEST_ROUTINE_AT(0x82173F30, CopyRecordEntry);

GuestAddress WriteTimeRecordTable(GuestPtr<RecordsBlock>, GuestAddress stream, GuestAddress table) {
    for (int32_t i = 0; i < kRecordEntryCount; ++i, stream += kRecordPackedEntrySize) {
        const RecordEntry& e = *EntryAt(table, i);
        Store8(stream + 0, e.character);
        Store8(stream + 1, e.variant);
        std::memcpy(HostPtr(stream + 2), e.name, sizeof e.name);
        Store8(stream + 13, e.minutes);
        Store8(stream + 14, e.seconds);
        Store8(stream + 15, e.hundredths);
    }
    return stream;
}
GUEST_ROUTINE_AT(0x82173F70, WriteTimeRecordTable);

GuestAddress ReadTimeRecordTable(GuestPtr<RecordsBlock>, GuestAddress table, GuestAddress stream) {
    for (int32_t i = 0; i < kRecordEntryCount; ++i, stream += kRecordPackedEntrySize) {
        RecordEntry& e = *EntryAt(table, i);
        e.character = Load8(stream + 0);
        e.variant = Load8(stream + 1);
        std::memcpy(e.name, HostPtr(stream + 2), sizeof e.name);
        e.byte14 = 0;
        e.minutes = Load8(stream + 13);
        e.seconds = Load8(stream + 14);
        e.hundredths = Load8(stream + 15);
    }
    return stream;
}
GUEST_ROUTINE_AT(0x82174010, ReadTimeRecordTable);

GuestAddress WriteScoreRecordTable(GuestPtr<RecordsBlock> block, GuestAddress stream, GuestAddress table) {
    stream = WriteTimeRecordTable(block, stream, table);
    for (int32_t i = 0; i < kRecordEntryCount; ++i, stream += 4) Store32(stream, EntryAt(table, i)->score);
    return stream;
}
GUEST_ROUTINE_AT(0x821740B8, WriteScoreRecordTable);

GuestAddress ReadScoreRecordTable(GuestPtr<RecordsBlock> block, GuestAddress table, GuestAddress stream) {
    stream = ReadTimeRecordTable(block, table, stream);
    for (int32_t i = 0; i < kRecordEntryCount; ++i, stream += 4) EntryAt(table, i)->score = Load32(stream);
    return stream;
}
GUEST_ROUTINE_AT(0x82174118, ReadScoreRecordTable);

GuestAddress WriteTeamRecordTable(GuestPtr<RecordsBlock>, GuestAddress stream, GuestAddress table) {
    for (int32_t i = 0; i < kRecordEntryCount; ++i, stream += kRecordPackedTeamEntrySize) {
        const RecordEntry& e = *EntryAt(table, i);
        std::memcpy(HostPtr(stream), e.members, 6);
        std::memcpy(HostPtr(stream + 6), e.name, sizeof e.name);
        Store8(stream + 17, e.minutes);
        Store8(stream + 18, e.seconds);
        Store8(stream + 19, e.hundredths);
    }
    return stream;
}
GUEST_ROUTINE_AT(0x82174178, WriteTeamRecordTable);

GuestAddress ReadTeamRecordTable(GuestPtr<RecordsBlock>, GuestAddress table, GuestAddress stream) {
    for (int32_t i = 0; i < kRecordEntryCount; ++i, stream += kRecordPackedTeamEntrySize) {
        RecordEntry& e = *EntryAt(table, i);
        std::memcpy(e.members, HostPtr(stream), 6);
        std::memcpy(e.name, HostPtr(stream + 6), sizeof e.name);
        e.byte14 = 0;
        e.minutes = Load8(stream + 17);
        e.seconds = Load8(stream + 18);
        e.hundredths = Load8(stream + 19);
        e.teamSize = CountMembers(e);
    }
    return stream;
}
GUEST_ROUTINE_AT(0x82174238, ReadTeamRecordTable);

void BuildDefaultRecordTable(int32_t kind, GuestAddress table) {
    if (table == 0 || kind < 0 || kind >= kRecordTableCount) return;
    RecordEntry d{};
    d.teamSize = 3;
    d.name[0] = g_recordsImageData.defaultName[0];
    d.name[1] = g_recordsImageData.defaultName[1];
    d.seconds = 7;
    d.hundredths = 65;
    if (!IsTeamRecordKind(kind)) {
        for (int32_t i = 0; i < kRecordEntryCount; ++i) {
            d.character = IndexOfCode(g_recordsImageData.defaultOrder[i]);
            d.members[0] = d.members[1] = d.members[2] = static_cast<uint8_t>(i);
            d.minutes = static_cast<uint8_t>(20 + i);
            *EntryAt(table, i) = d;
        }
        return;
    }
    // The team entries keep +0 and the members' start from the last entry of
    // the time tables; only their members, times and +24 differ.
    d.character = IndexOfCode(g_recordsImageData.defaultOrder[kRecordEntryCount - 1]);
    d.members[0] = d.members[1] = d.members[2] = kRecordEntryCount - 1;
    d.score = 3;
    for (int32_t i = 0; i < kRecordEntryCount; ++i) {
        d.minutes = static_cast<uint8_t>(20 + i);
        for (int j = 0; j < 3; ++j) d.members[j] = i < 15 ? IndexOfCode(kDefaultTeams[i][j]) : kNoMember;
        *EntryAt(table, i) = d;
    }
}

void ResetRecordsBlock(GuestPtr<RecordsBlock> block) {
    for (int32_t kind = 0; kind < kRecordTableCount; ++kind) BuildDefaultRecordTable(kind, GetRecordTable(block, kind));
    block->changed = block->changed | kRecordsChanged;
}
GUEST_ROUTINE_AT(0x82174348, ResetRecordsBlock);

void SetRecordsBlockFlag(GuestPtr<RecordsBlock> block) { block->status = block->status | kRecordsStatusFinishRequest; }
GUEST_ROUTINE_AT(0x821746D8, SetRecordsBlockFlag);

int32_t IsRecordsScreenDone(GuestPtr<RecordsBlock> block) { return (block->status & kRecordsStatusDone) ? 1 : 0; }
GUEST_ROUTINE_AT(0x821746E8, IsRecordsScreenDone);

void FillRecordRow(GuestPtr<RecordsBlock> block, GuestAddress rowAddress, int32_t kind, int32_t index) {
    RecordRow& row = *GuestPtr<RecordRow>(rowAddress);
    auto clearRow = [&row]() {
        row.variant = 0;
        row.name[0] = 0;
        row.minutes = row.seconds = row.hundredths = 0;
        row.score = 0;
        row.word14 = 0;
        row.word1C = 0;
        row.word20 = 0;
        row.value24 = 0.0f;
        row.memberBytes[0] = row.memberBytes[1] = row.memberBytes[2] = 0;
    };
    const GuestAddress table = GetRecordTable(block, kind);
    if (table != 0) {
        if (index < 0 || index >= kRecordEntryCount) {
            // Departure: a row past the table is an empty row (the console read past it).
            clearRow();
            row.character = kNoMember;
            row.members[0] = row.members[1] = row.members[2] = kNoMember;
            row.teamSize = 0;
            return;
        }
        const RecordEntry& e = *EntryAt(table, index);
        row.character = e.character;
        row.variant = e.variant;
        // Departure: at most 11 bytes, ended at +12 whatever the entry holds (the console
        // copied up to the terminator, wherever it was).
        uint32_t n = 0;
        while (n < sizeof row.name && e.name[n] != 0) {
            row.name[n] = e.name[n];
            ++n;
        }
        if (n < sizeof row.name) row.name[n] = 0;
        row.name[sizeof row.name - 1] = 0;
        row.minutes = e.minutes;
        row.seconds = e.seconds;
        row.hundredths = e.hundredths;
        row.score = e.score;
        row.word14 = 0;
        row.word1C = 0;
        row.word20 = 0;
        row.value24 = 0.0f;
        std::memcpy(row.members, e.members, 3);
        std::memcpy(row.memberBytes, e.memberBytes, 3);
        row.teamSize = e.teamSize;
        return;
    }
    clearRow();
    if (kind != kRecordKindUsage && kind != kRecordKindWinRateA && kind != kRecordKindWinRateB) {
        // Not a kind of the screens: an empty row.
        row.character = kNoMember;
        row.members[0] = row.members[1] = row.members[2] = kNoMember;
        row.teamSize = 0;
        return;
    }
    const uint8_t code = static_cast<uint8_t>(flow::GetCharacterCode(index));
    row.character = code;
    row.members[0] = code;
    row.members[1] = row.members[2] = kNoMember;
    row.teamSize = 1;
    // The ranking writes over +0 the index of the character that holds rank
    // `index`, so a statistics row ends up naming its rank's holder by index,
    // which is what the rows' drawers read; the code above stays at +40.
    const GuestPtr<flow::PlayRecord> stats = flow::GetPlayRecord();
    const GuestPtr<flow::RankEntryRecord> entry(rowAddress);
    if (kind == kRecordKindWinRateA) CallRegistered<&flow::GetWinRateRankEntry>(stats, entry, int32_t{0}, index);
    else if (kind == kRecordKindWinRateB) CallRegistered<&flow::GetWinRateRankEntry>(stats, entry, int32_t{1}, index);
    else CallRegistered<&flow::GetUsageRankEntry>(stats, entry, index);
}
GUEST_ROUTINE_AT(0x821746F8, FillRecordRow);

int32_t SubmitTimeRecord(GuestPtr<RecordsBlock> block, int32_t query, int32_t kind, int32_t n, GuestAddress codes,
                         GuestAddress bytes, GuestAddress name, int32_t minutes, int32_t seconds, int32_t hundredths) {
    const GuestAddress table = GetRecordTable(block, kind);
    if (table == 0) return -1;
    int32_t used = 0;
    for (int32_t i = 0; i < kRecordEntryCount; ++i)
        if (EntryAt(table, i)->members[0] != kNoMember) ++used;
    guest::GuestStackFrame frame(sizeof(RecordEntry) + 8);
    GuestPtr<RecordEntry> entry = frame.Alloc<RecordEntry>();
    RecordEntry& e = *entry;
    e = *EntryAt(table, kRecordEntryCount - 1);
    // Departure: at most three members: on the console a larger count wrote past the member bytes.
    const int32_t members = n < 0 ? 0 : n > 3 ? 3 : n;
    e.teamSize = static_cast<uint8_t>(members);
    for (int32_t j = 0; j < 3; ++j) {
        e.members[j] = j < members ? IndexOfCode(Load8(codes + j)) : kNoMember;
        e.memberBytes[j] = j < members ? Load8(bytes + j) : 0;
    }
    e.minutes = ClampByte(minutes, 99);
    e.seconds = ClampByte(seconds, 59);
    e.hundredths = ClampByte(hundredths, 99);
    if (name != 0) {
        for (uint32_t i = 0; i < 10; ++i) e.name[i] = static_cast<char>(Load8(name + i));
        e.name[10] = 0;
    } else {
        e.name[0] = 0;
    }
    if (!IsTeamRecordKind(kind)) return -1;

    const int32_t w = used <= kRecordEntryCount - 1 ? used + 1 : kRecordEntryCount;
    const GuestAddress time = entry.Address() + offsetof(RecordEntry, minutes);
    int32_t k = 0;
    while (k < w && CompareRecordTimes(0, time, EntryAt(table, k).Address() + offsetof(RecordEntry, minutes)) == 0) ++k;
    if (k >= w) return -1;
    while (SameTime(*EntryAt(table, k), e) && EntryAt(table, k)->teamSize < members) {
        if (++k >= w) return -1;
    }
    if (query == 0) {
        MoveRecordEntry(0, table, entry.Address(), k, w - 1);
        block->changed = block->changed | kRecordsChanged;
    }
    return k;
}
GUEST_ROUTINE_AT(0x821748E0, SubmitTimeRecord);

GuestAddress WriteRecordsBlock(GuestPtr<RecordsBlock> block, GuestAddress stream) {
    for (int32_t kind = 0; kind < kRecordTableCount; ++kind) {
        const GuestAddress table = GetRecordTable(block, kind);
        if (IsTeamRecordKind(kind)) stream = WriteTeamRecordTable(block, stream, table);
        else if (IsScoreRecordKind(kind)) stream = WriteScoreRecordTable(block, stream, table);
        else stream = WriteTimeRecordTable(block, stream, table);
    }
    block->changed = block->changed & ~kRecordsChanged;
    return stream;
}
GUEST_ROUTINE_AT(0x82174B80, WriteRecordsBlock);

void SaveRecordTables(GuestAddress buffer) { WriteRecordsBlock(Records(), buffer); }
GUEST_ROUTINE_AT(0x82174C90, SaveRecordTables);

GuestAddress ReadRecordsBlock(GuestPtr<RecordsBlock> block, GuestAddress stream) {
    // Departure: the stream comes from a file: it is read into a copy of the block (what
    // the stream does not hold keeps the block's contents) and every table is
    // checked before the copy replaces the block. The console took it as it
    // stood.
    guest::GuestStackFrame frame(sizeof(RecordsBlock) + 8);
    GuestPtr<RecordsBlock> scratch = frame.Alloc<RecordsBlock>();
    std::memcpy(HostPtr(scratch.Address()), HostPtr(block.Address()), sizeof(RecordsBlock));
    std::string refused;
    for (int32_t kind = 0; kind < kRecordTableCount; ++kind) {
        const GuestAddress table = GetRecordTable(scratch, kind);
        if (IsTeamRecordKind(kind)) stream = ReadTeamRecordTable(scratch, table, stream);
        else if (IsScoreRecordKind(kind)) stream = ReadScoreRecordTable(scratch, table, stream);
        else stream = ReadTimeRecordTable(scratch, table, stream);
        if (!CheckReadTable(kind, table)) {
            BuildDefaultRecordTable(kind, table);
            refused += (refused.empty() ? "" : ", ") + std::to_string(kind);
        }
    }
    std::memcpy(HostPtr(block.Address() + offsetof(RecordsBlock, tables)),
                HostPtr(scratch.Address() + offsetof(RecordsBlock, tables)), sizeof(RecordsBlock::tables));
    uint32_t changed = block->changed & ~kRecordsChanged;
    if (!refused.empty()) {
        changed |= kRecordsChanged;
        ZUK_LOG_WARN("io", "Saved records of kinds {} have bad or repeated characters: their defaults were taken",
                     refused);
    }
    block->changed = changed;
    return stream;
}
GUEST_ROUTINE_AT(0x82174CA0, ReadRecordsBlock);

void LoadRecordTables(GuestAddress buffer) { ReadRecordsBlock(Records(), buffer); }
GUEST_ROUTINE_AT(0x82174DB0, LoadRecordTables);

}  // namespace game::frontend

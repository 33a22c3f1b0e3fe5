// The text tables and the text lookup.
#include "game/text/text_tables.h"

#include <bit>
#include <cstring>

#include "game/records/game_state.h"
#include "zuk/log.h"

namespace game::text {

namespace {

uint32_t LoadLE32(GuestAddress a) { return __builtin_bswap32(Load32(a)); }
uint32_t LE32At(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}

GuestAddress Fallback() { return kTextGlobalsAddress + offsetof(TextGlobals, fallback); }
GuestAddress EmptyText() { return kTextGlobalsAddress + offsetof(TextGlobals, emptyText); }

int32_t CurrentLanguage() { return flow::GetGameState()->textLanguage; }

bool InGrid(uint32_t row, uint32_t kind) { return row < kTextRowCount && kind < kTextKindCount; }

void StoreTable(uint32_t row, uint32_t kind, GuestAddress table, uint32_t end) {
    GuestPtr<TextGlobals> t = TextState();
    t->grid[row][kind] = table;
    t->tableEnd[row][kind] = end;
}

// Where a scan of a string list must stop: the end of the installed table
// the list lies in, else the scan limit (plus the marker's bytes) from it.
GuestAddress ListScanEnd(GuestAddress list) {
    GuestPtr<TextGlobals> t = TextState();
    for (uint32_t row = 0; row < kTextRowCount; ++row) {
        for (uint32_t kind = 0; kind < kTextKindCount; ++kind) {
            GuestAddress start = t->grid[row][kind];
            GuestAddress end = t->tableEnd[row][kind];
            if (start != 0 && end != 0 && list >= start && list < end) return end;
        }
    }
    return list + kStringListScanLimit + kListEndMarkerSize;
}

bool MarkerAt(GuestAddress at) {
    return std::memcmp(HostPtr(at), g_textImageData.listEndMarker, kListEndMarkerSize) == 0;
}

}  // namespace

// Not a console routine: the check every loaded text table passes.
const char* CheckTextTable(GuestAddress table, uint32_t size) {
    if (size < kTextTableHeaderSize) return "no room for its header";
    uint32_t code = LoadLE32(table);
    uint64_t count = LoadLE32(table + 4);
    uint64_t slots = code == kSixLanguageTableCode ? count * 6 : count;
    uint64_t strings = kTextTableHeaderSize + 4 * slots;
    if (strings > size) return "its offset table runs past the block";
    // Every string must end inside the block: a start at or before the last
    // NUL of the string area finds its terminator there.
    uint64_t lastNul = 0;
    bool anyNul = false;
    const uint8_t* host = HostPtr(table);
    for (uint64_t at = size; at > strings; --at) {
        if (host[at - 1] == 0) {
            lastNul = at - 1;
            anyNul = true;
            break;
        }
    }
    for (uint64_t slot = 0; slot < slots; ++slot) {
        uint64_t start = strings + LoadLE32(table + kTextTableHeaderSize + 4 * static_cast<uint32_t>(slot));
        if (!anyNul || start > lastNul) return "a text starts or runs past the block";
    }
    return nullptr;
}

void ResetTextGlobals() {
    GuestPtr<TextGlobals> t = TextState();
    for (auto& word : t->sharedLoadWords) word = 0u;
}
GUEST_ROUTINE_AT(0x820E2460, ResetTextGlobals);

uint32_t GetPackedTableWord(uint32_t category, int32_t language) {
    uint32_t row;
    if (category == 0) row = 0;
    else if (category <= 8) row = 1;
    else if (category == 12) row = 11;
    else row = category;
    // Departure: unlike the console, a row past the image's table or a language past
    // its nine columns reads no word outside the table: the answer is 0.
    if (row >= g_textImageData.fileIdRows || language < 0 || language > 8) return 0;
    return Load32(g_textImageData.fileIdTable + 4 * (row * 9 + static_cast<uint32_t>(language)));
}
GUEST_ROUTINE_AT(0x820E6878, GetPackedTableWord);

namespace {

// The text of entry `index` of a table, or the fallback (cleared) when the
// table has no such entry in that language. The lookup's hot path: the
// header's two words and the entry's offset are read through one host base,
// and a table below the high mirror (every table the game keeps) is read
// without the per-address mirror adjustment.
[[gnu::always_inline]] inline GuestAddress TextInTable(int32_t index, GuestAddress table, int32_t language) {
    uint32_t code, countWord;
    if (table < 0xDFFFFFF8u) [[likely]] {
        const uint8_t* header = g_memoryBase + table;
        code = LE32At(header);
        countWord = LE32At(header + 4);
    } else {
        code = LoadLE32(table);
        countWord = LoadLE32(table + 4);
    }
    const int32_t count = static_cast<int32_t>(countWord);
    if (index > 0 && index <= count) {
        uint32_t slot = 0, slots = 0;
        bool found = false;
        if (code == kSixLanguageTableCode) {
            if (language >= 1 && language <= 6) {
                slot = static_cast<uint32_t>(index - 1) * 6 + static_cast<uint32_t>(language - 1);
                slots = static_cast<uint32_t>(count) * 6;
                found = true;
            }
        } else if (static_cast<int32_t>(code) == language) {
            slot = static_cast<uint32_t>(index - 1);
            slots = static_cast<uint32_t>(count);
            found = true;
        }
        if (found) {
            const GuestAddress strings = table + kTextTableHeaderSize + 4 * slots;
            return strings + LoadLE32(table + kTextTableHeaderSize + 4 * slot);
        }
    }
    Store8(Fallback(), 0);
    return Fallback();
}

}  // namespace

GuestAddress GetTableText(int32_t index, GuestAddress table, int32_t language) {
    return TextInTable(index, table, language);
}
GUEST_ROUTINE(GetTableText);

GuestAddress LookupText(uint32_t id, int32_t language) {
    if (id == kSpecialTextId) [[unlikely]]
        return Load32(kSpecialTextAddress);
    uint32_t kind = id >> 24;
    int32_t index = static_cast<int32_t>(id & 0xFFFF);
    // Departure: unlike the console, a kind past 17 or a language past the grid's rows
    // reads no slot outside the grid: the empty text.
    if (kind >= kTextKindCount || language < 0 || static_cast<uint32_t>(language) >= kTextRowCount) return EmptyText();
    const GuestPtr<TextGlobals> t = TextState();
    GuestAddress table = t->grid[language][kind];
    if (table != 0) [[likely]]
        return TextInTable(index, table, language);
    table = t->grid[kSharedTextRow][kind];
    if (table == 0) return EmptyText();
    if (language == 2) language = 1;
    return TextInTable(index, table, language);
}
GUEST_ROUTINE_AT(0x820E68B8, LookupText);

GuestAddress GetTextKind13(GuestAddress fighterIndex, uint32_t index, int32_t language) {
    uint32_t id = ((13u + Load8(fighterIndex)) << 24) + index;
    return LookupText(id, language);
}
GUEST_ROUTINE_AT(0x820E6930, GetTextKind13);

int32_t MatchTextTag(GuestAddress list) {
    // Departure: unlike the console, which looked 64 KiB past the list whatever it was
    // and counted the NULs before every position afresh, the scan stops at
    // the end of the table the list lies in and keeps a running count.
    GuestAddress end = ListScanEnd(list);
    int32_t nuls = 0;
    for (uint32_t p = 0; p <= kStringListScanLimit; ++p) {
        GuestAddress at = list + p;
        if (at + kListEndMarkerSize > end || at + kListEndMarkerSize < at) break;
        if (MarkerAt(at)) return 1 + nuls;
        if (Load8(at) == 0) ++nuls;
    }
    return 0;
}
GUEST_ROUTINE_AT(0x820E69F8, MatchTextTag);

GuestAddress SkipPackedStrings(GuestAddress list, int32_t n) {
    if (n <= 0) return list;
    // Departure: bounded like MatchTextTag: never past the table the list lies in.
    GuestAddress end = ListScanEnd(list);
    int32_t nuls = 0;
    for (uint32_t p = 0; p < kStringListScanLimit; ++p) {
        GuestAddress at = list + p;
        if (at >= end || at < list) break;
        if (Load8(at) == 0 && ++nuls == n) return at + 1;
    }
    return list;
}
GUEST_ROUTINE_AT(0x820E6AA8, SkipPackedStrings);

void SetTextTable(uint32_t kind, GuestAddress table, uint32_t row, uint32_t size) {
    // Departure: unlike the console, a slot outside the grid stores nothing, and a
    // table of a loaded block is checked against the block first.
    if (!InGrid(row, kind)) return;
    if (size != 0 && table != 0) {
        if (const char* why = CheckTextTable(table, size)) {
            ZUK_LOG_WARN("io", "text table at {:08X} ({} bytes) refused: {}", table, size, why);
            StoreTable(row, kind, 0, 0);
            return;
        }
        StoreTable(row, kind, table, table + size);
        return;
    }
    StoreTable(row, kind, table, 0);
}
GUEST_ROUTINE_AT(0x820E6B50, SetTextTable);

void InitTextTables() {
    for (uint32_t row = 0; row < kTextRowCount; ++row)
        for (uint32_t kind = 1; kind < kTextKindCount; ++kind) StoreTable(row, kind, 0, 0);
    StoreTable(kSharedTextRow, 0, g_textImageData.systemTextTable, 0);
}
GUEST_ROUTINE_AT(0x820E6B70, InitTextTables);

void InstallMainTextTables(GuestAddress block, uint32_t size) {
    static constexpr uint32_t kKinds[10] = {1, 2, 3, 4, 5, 6, 7, 8, 15, 16};
    // Departure: unlike the console, which trusted the file's offsets, each entry must
    // lie inside the loaded block and hold a whole table; one that does not
    // is logged and its slot left empty.
    for (uint32_t i = 0; i < 10; ++i) {
        int32_t language = CurrentLanguage();
        if (language < 0 || static_cast<uint32_t>(language) >= kTextRowCount) continue;
        uint32_t row = static_cast<uint32_t>(language);
        uint32_t wordAt = 4 * (1 + i);
        if (size < wordAt + 4) {
            ZUK_LOG_WARN("io", "main text file at {:08X} ({} bytes) has no entry {}", block, size, i);
            StoreTable(row, kKinds[i], 0, 0);
            continue;
        }
        uint32_t offset = LoadLE32(block + wordAt);
        if (offset >= size) {
            ZUK_LOG_WARN("io", "main text file at {:08X} ({} bytes): entry {} at {} lies outside it", block, size, i,
                         offset);
            StoreTable(row, kKinds[i], 0, 0);
            continue;
        }
        SetTextTable(kKinds[i], block + offset, row, size - offset);
    }
}
GUEST_ROUTINE_AT(0x820E6BC0, InstallMainTextTables);

GuestAddress SetSpecialText(GuestAddress text) {
    Store32(kSpecialTextAddress, text);
    return text;
}
GUEST_ROUTINE(SetSpecialText);

}  // namespace game::text

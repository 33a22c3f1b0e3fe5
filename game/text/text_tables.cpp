// The text tables and the text lookup.
#include "game/text/text_tables.h"

#include <bit>
#include <cstring>

#include "game/doors/flow.h"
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
    if (uint64_t{table} + size > 0x100000000ull) return "the block runs past the end of guest memory";
    uint32_t code = LoadLE32(table);
    uint64_t count = LoadLE32(table + 4);
    uint64_t slots = code == kSixLanguageTableCode ? count * 6 : count;
    uint64_t strings = kTextTableHeaderSize + 4 * slots;
    if (strings > size) return "its offset table runs past the block";
    // Every string must end inside the block: a start at or before the last
    // NUL of the string area finds its terminator there.
    // The block is read through one host pointer when it lies on one side of
    // the high mirror, else address by address.
    uint64_t lastNul = 0;
    bool anyNul = false;
    const uint8_t* host = HostRunPtr(table, size);
    for (uint64_t at = size; at > strings; --at) {
        const uint32_t at32 = static_cast<uint32_t>(at - 1);
        if ((host != nullptr ? host[at32] : Load8(table + at32)) == 0) {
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
// table has no such entry in that language: every case, for any index. The
// header's two words are read through one host base when they lie below the
// high mirror; each entry's offset goes through the mirror check.
[[gnu::noinline]] GuestAddress TextInTable(int32_t index, GuestAddress table, int32_t language) {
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

// A table starting below this address keeps its header and the offsets of
// entries 1..0xFFFF of one language below the high mirror, so that all of
// them are read through the host base without a mirror check.
constexpr GuestAddress kTextDirectTableLimit = 0xE0000000u - (kTextTableHeaderSize + 4 * 0x10000u);

// The lookup's common case, with `index` a TextId's 16-bit entry: a table of
// `language` below kTextDirectTableLimit holding that entry. The count is
// compared as a signed word, widened so that index 0 (whose index - 1 wraps
// to 0xFFFFFFFF) matches no count. Every other case (a six-language table,
// another language, an entry out of range, a table higher up) goes to
// TextInTable, which answers it in full.
[[gnu::always_inline]] inline GuestAddress TextOfEntry(const uint8_t* base, uint32_t index, GuestAddress table,
                                                       int32_t language) {
    if (table < kTextDirectTableLimit) [[likely]] {
        const uint8_t* header = base + table;
        const uint32_t code = LE32At(header);
        const int32_t count = static_cast<int32_t>(LE32At(header + 4));
        const uint32_t slot = index - 1;
        if (code == static_cast<uint32_t>(language) && int64_t{slot} < int64_t{count}) [[likely]] {
            const GuestAddress strings = table + kTextTableHeaderSize + 4 * static_cast<uint32_t>(count);
            return strings + LE32At(header + kTextTableHeaderSize + 4 * uint64_t{slot});
        }
    }
    return TextInTable(static_cast<int32_t>(index), table, language);
}

// The lookup of an id whose kind or language lies outside the grid: the
// special id's text in any language, else the empty text.
[[gnu::noinline]] GuestAddress TextOutsideGrid(uint32_t id) {
    if (id == kSpecialTextId) return Load32(kSpecialTextAddress);
    return EmptyText();
}

// The lookup when the language's own slot is empty: the shared row's table
// of the kind (language 2 reads variant 1 there), else the empty text.
[[gnu::noinline]] GuestAddress TextOfSharedRow(uint32_t kind, uint32_t index, int32_t language) {
    const GuestAddress table = TextState()->grid[kSharedTextRow][kind];
    if (table == 0) return EmptyText();
    if (language == 2) language = 1;
    return TextOfEntry(g_memoryBase, index, table, language);
}

}  // namespace

GuestAddress GetTableText(int32_t index, GuestAddress table, int32_t language) {
    return TextInTable(index, table, language);
}
GUEST_ROUTINE(GetTableText);

GuestAddress LookupText(uint32_t id, int32_t language) {
    const uint32_t kind = id >> 24;
    // The special id's kind (0xFF) lies outside the grid too, so one test
    // sends both away from the common path.
    // Departure: unlike the console, a kind past 17 or a language past the grid's rows
    // reads no slot outside the grid: the empty text.
    if (kind >= kTextKindCount || static_cast<uint32_t>(language) >= kTextRowCount) [[unlikely]]
        return TextOutsideGrid(id);
    const uint32_t index = id & 0xFFFF;
    // The grid is read through the base held in a local, its word tested
    // for 0 before it is put in host order.
    const uint8_t* base = g_memoryBase;
    const auto* grid = reinterpret_cast<const be<uint32_t>*>(base + kTextGlobalsAddress + offsetof(TextGlobals, grid));
    const be<uint32_t> slot = grid[static_cast<uint32_t>(language) * kTextKindCount + kind];
    if (slot.raw == 0) [[unlikely]]
        return TextOfSharedRow(kind, index, language);
    return TextOfEntry(base, index, slot.get(), language);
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
        uint32_t offset = flow::GetLittleEndianTableEntry(block, static_cast<int32_t>(i)) - block;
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

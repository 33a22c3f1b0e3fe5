#include <cstring>
#include <string>
#include <vector>

#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"
#include "text_table_builder.h"

using namespace game::text;
using game::text::testing::SetLE32;
using game::text::testing::TextFileBytes;
using game::text::testing::TextTableBytes;
using namespace guest;

namespace {

constexpr uint8_t kMarker[6] = {0xFE, 'E', 'N', 'D', 0xFE, 0x01};

class TextTablesTest : public guest::testing::GuestTest {
protected:
    TextTablesTest() {
        g_textImageData = TextImageData{};
        std::memcpy(g_textImageData.listEndMarker, kMarker, sizeof kMarker);
        system_ = Place(TextTableBytes(4, {"system one", "system two"}));
        g_textImageData.systemTextTable = system_;
        InitTextTables();
    }
    GuestAddress Place(const std::vector<uint8_t>& bytes) {
        return PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    // Installs a table built from `bytes` in (row, kind), checked against its size.
    GuestAddress Install(uint32_t kind, uint32_t row, const std::vector<uint8_t>& bytes) {
        GuestAddress at = Place(bytes);
        SetTextTable(kind, at, row, static_cast<uint32_t>(bytes.size()));
        return at;
    }
    static std::string Text(GuestAddress at) { return reinterpret_cast<const char*>(HostPtr(at)); }
    static GuestAddress FallbackAddress() { return kTextGlobalsAddress + offsetof(TextGlobals, fallback); }
    static GuestAddress EmptyAddress() { return kTextGlobalsAddress + offsetof(TextGlobals, emptyText); }
    static void SetLanguage(int32_t language) { game::flow::GetGameState()->textLanguage = language; }

    GuestAddress system_ = 0;
};

TEST_F(TextTablesTest, SpecialTextIsNoneUntilSetThenExactlyThePointerInEveryLanguage) {
    EXPECT_EQ(LookupText(kSpecialTextId, 1), 0u);
    GuestAddress text = PlaceString("formatted");
    EXPECT_EQ(SetSpecialText(text), text);
    for (int32_t language : {0, 1, 2, 6, 8, 40}) EXPECT_EQ(LookupText(kSpecialTextId, language), text);
}

TEST_F(TextTablesTest, LookupEdgeCases) {
    Install(7, 1, TextTableBytes(1, {"first", "second"}));
    std::vector<std::string> six;
    for (int entry = 1; entry <= 2; ++entry)
        for (int language = 1; language <= 6; ++language)
            six.push_back("e" + std::to_string(entry) + "l" + std::to_string(language));
    Install(5, kSharedTextRow, TextTableBytes(16, six));
    Install(5, 2, TextTableBytes(16, six));
    Install(3, kSharedTextRow, TextTableBytes(1, {"one only"}));

    struct Case {
        uint32_t id;
        int32_t language;
        std::string text;
        bool fallback;
    } cases[] = {
        {0x07000001, 1, "first", false},
        {0x07000002, 1, "second", false},
        {0x07000000, 1, "", true},         // index 0 is no entry, never entry 1
        {0x07000003, 1, "", true},         // past the count
        {0x07AB0002, 1, "second", false},  // bits 16..23 are not read
        {0x05000002, 2, "e2l2", false},    // row 2's own six-language table
        {0x05000002, 3, "e2l3", false},    // the shared row's, language 3
        {0x05000001, 1, "e1l1", false},
        {0x05000002, 6, "e2l6", false},
        {0x03000001, 1, "one only", false},
        {0x03000001, 3, "", true},             // a single-language table of another language
        {0x05000001, 0, "", true},             // six-language table, language 0
        {0x05000001, 7, "", true},             // and 7
        {0x00000001, 4, "system one", false},  // the built-in table in the shared row
    };
    for (const Case& c : cases) {
        GuestAddress at = LookupText(c.id, c.language);
        EXPECT_EQ(Text(at), c.text) << std::hex << c.id << " language " << c.language;
        EXPECT_EQ(at == FallbackAddress(), c.fallback) << std::hex << c.id << " language " << c.language;
    }
}

// Tables anywhere in guest memory, unchecked (as tables of the image are):
// near the top of the low range, across the start of the high mirror and
// above it. Each case writes its table's header and the one offset word the
// lookup needs, address by address through the mirror, and expects the
// address of that entry's text or the fallback. The host bytes no guest
// address maps to (the 4 KiB before the mirror's view) hold decoys, so a word
// read there instead of through the mirror gives a wrong address.
TEST_F(TextTablesTest, LookupReadsTablesAtEveryAddressThroughTheMirror) {
    std::memset(g_memoryBase + 0xE0000000ull, 0xA5, 4096);
    constexpr uint32_t kSix = kSixLanguageTableCode;
    struct Case {
        GuestAddress table;
        uint32_t code, count;
        uint32_t row, id;
        int32_t language;
        int64_t slot;  // the offset slot read, -1 for the fallback
    } cases[] = {
        {0x20100000, 1, 4, 1, 0x07000004, 1, 3},
        {0xDFFBFFF0, 1, 0x10000, 1, 0x0700FFFF, 1, 0xFFFE},  // the last entry's word ends below the mirror
        {0xDFFBFFF8, 1, 0x10000, 1, 0x0700FFFF, 1, 0xFFFE},
        {0xDFFBFFFC, 1, 0x10000, 1, 0x0700FFFF, 1, 0xFFFE},
        {0xDFFC0000, 1, 0x10000, 1, 0x0700FFFF, 1, 0xFFFE},  // its word is the mirror's first
        {0xDFFC0000, 1, 0x10000, 1, 0x07000001, 1, 0},
        {0xDFFFFFF0, 1, 4, 1, 0x07000001, 1, 0},
        {0xDFFFFFF0, 1, 4, 1, 0x07000002, 1, 1},
        {0xDFFFFFF0, 1, 4, 1, 0x07000003, 1, 2},  // offsets in the mirror, header below it
        {0xDFFFFFF0, 1, 4, 1, 0x07000004, 1, 3},
        {0xDFFFFFF0, 1, 4, 1, 0x07000005, 1, -1},
        {0xDFFFFFF0, 1, 4, 1, 0x07000000, 1, -1},
        {0xDFFFFFF0, 2, 4, 1, 0x07000001, 1, -1},  // a table of another language
        {0xDFFFFFFC, 1, 4, 1, 0x07000002, 1, 1},   // the count is the mirror's first word
        {0xE0000000, 1, 4, 1, 0x07000002, 1, 1},   // all in the mirror
        {0xF0000000, 1, 4, 1, 0x07000004, 1, 3},
        {0xF0000000, 1, 0x80000001, 1, 0x07000001, 1, -1},  // a negative count holds nothing
        {0x20100000, 1, 0x80000001, 1, 0x07000001, 1, -1},
        {0x20100000, 1, 0xFFFFFFFF, 1, 0x07000001, 1, -1},
        {0x20100000, 0, 0x7FFFFFFF, 0, 0x0700FFFF, 0, 0xFFFE},
        {0x20100000, kSix, 2, 3, 0x07000002, 3, 6 + 2},
        {0xDFFFFFE0, kSix, 2, 6, 0x07000002, 6, 6 + 5},  // six-language, its slot in the mirror
        {0xDFFFFFE0, kSix, 2, 1, 0x07000001, 1, 0},
        {0xDFFFFFE0, kSix, 2, 0, 0x07000001, 0, -1},
        {0xDFFFFFE0, kSix, 2, 7, 0x07000001, 7, -1},
        {0xE0000010, kSix, 2, 2, 0x07000002, 2, 6 + 1},
        {0xDFFFFFE0, kSix, 2, kSharedTextRow, 0x07000002, 2, 6 + 0},  // language 2 reads variant 1 there
        {0xDFFFFFF0, 1, 4, kSharedTextRow, 0x07000003, 1, 2},
        {0xDFFFFFF0, 2, 4, kSharedTextRow, 0x07000003, 2, -1},  // a single-language table stays of its language
    };
    for (const Case& c : cases) {
        InitTextTables();
        for (uint32_t i = 0; i < 4; ++i) {
            Store8(c.table + i, static_cast<uint8_t>(c.code >> (8 * i)));
            Store8(c.table + 4 + i, static_cast<uint8_t>(c.count >> (8 * i)));
        }
        const uint32_t slots = c.code == kSix ? c.count * 6 : c.count;
        const uint32_t offset = 0x40 + 8 * static_cast<uint32_t>(c.slot);
        if (c.slot >= 0)
            for (uint32_t i = 0; i < 4; ++i)
                Store8(c.table + 8 + 4 * static_cast<uint32_t>(c.slot) + i, static_cast<uint8_t>(offset >> (8 * i)));
        SetTextTable(7, c.table, c.row, 0);
        const GuestAddress expected = c.slot < 0 ? FallbackAddress() : c.table + 8 + 4 * slots + offset;
        Store8(FallbackAddress(), 'x');
        EXPECT_EQ(LookupText(c.id, c.language), expected)
            << std::hex << c.table << " id " << c.id << " language " << c.language << " row " << c.row;
        if (c.slot < 0) EXPECT_EQ(Load8(FallbackAddress()), 0u) << std::hex << c.table << " id " << c.id;
        if (c.row == kSharedTextRow) continue;
        // The entry of a table named by its address answers alike.
        EXPECT_EQ(GetTableText(static_cast<int32_t>(c.id & 0xFFFF), c.table, c.language), expected)
            << std::hex << c.table << " id " << c.id << " language " << c.language;
    }
}

TEST_F(TextTablesTest, LanguageTwoReadsVariantOneOnlyThroughTheSharedRow) {
    std::vector<std::string> six = {"l1", "l2", "l3", "l4", "l5", "l6"};
    GuestAddress table = Install(10, kSharedTextRow, TextTableBytes(16, six));
    EXPECT_EQ(Text(LookupText(0x0A000001, 2)), "l1");
    SetTextTable(10, table, 2, 0);
    EXPECT_EQ(Text(LookupText(0x0A000001, 2)), "l2");
}

TEST_F(TextTablesTest, EmptySlotsGiveTheConstantEmptyTextNotTheFallback) {
    for (uint32_t id : {0x09000001u, 0x11000001u, 0x01000001u}) {
        EXPECT_EQ(LookupText(id, 1), EmptyAddress()) << std::hex << id;
        EXPECT_EQ(Load8(EmptyAddress()), 0u);
    }
}

TEST_F(TextTablesTest, KindsAndRowsOutsideTheGridGiveTheEmptyTextAndStoreNothing) {
    GuestAddress table = Place(TextTableBytes(1, {"x"}));
    std::vector<uint8_t> before(sizeof(TextGlobals));
    std::memcpy(before.data(), HostPtr(kTextGlobalsAddress), before.size());
    SetTextTable(18, table, 1, 0);
    SetTextTable(1, table, 9, 0);
    SetTextTable(0xFFFFFFFF, table, 0xFFFFFFFF, 0);
    EXPECT_EQ(std::memcmp(before.data(), HostPtr(kTextGlobalsAddress), before.size()), 0);
    for (auto [id, language] : {std::pair{0x12000001u, 1}, {0xFF000001u, 1}, {0x01000001u, 9}, {0x01000001u, -1}})
        EXPECT_EQ(LookupText(id, language), EmptyAddress()) << std::hex << id << " " << language;
}

TEST_F(TextTablesTest, InitClearsKindsOneToSeventeenAndKeepsKindZero) {
    GuestAddress table = Place(TextTableBytes(1, {"x"}));
    for (uint32_t row = 0; row < kTextRowCount; ++row)
        for (uint32_t kind = 0; kind < kTextKindCount; ++kind) SetTextTable(kind, table, row, 0);
    InitTextTables();
    for (uint32_t row = 0; row < kTextRowCount; ++row) {
        for (uint32_t kind = 0; kind < kTextKindCount; ++kind) {
            uint32_t expected = kind != 0 ? 0u : row == kSharedTextRow ? system_ : table;
            EXPECT_EQ(uint32_t(TextState()->grid[row][kind]), expected) << row << "," << kind;
        }
    }
}

TEST_F(TextTablesTest, MainTextFileFillsKindsOneToEightFifteenAndSixteenOfTheCurrentLanguage) {
    std::vector<std::vector<uint8_t>> tables;
    for (int i = 0; i < 10; ++i) tables.push_back(TextTableBytes(3, {"table " + std::to_string(i)}));
    std::vector<uint8_t> file = TextFileBytes(tables);
    GuestAddress block = Place(file);
    SetLanguage(3);
    InstallMainTextTables(block, static_cast<uint32_t>(file.size()));
    const uint32_t kinds[10] = {1, 2, 3, 4, 5, 6, 7, 8, 15, 16};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Text(LookupText(kinds[i] << 24 | 1, 3)), "table " + std::to_string(i)) << i;
    for (uint32_t kind : {9u, 10u, 11u, 12u, 13u, 14u, 17u}) EXPECT_EQ(uint32_t(TextState()->grid[3][kind]), 0u);
}

TEST_F(TextTablesTest, MalformedTablesAreRefusedAndLogged) {
    std::vector<uint8_t> good = TextTableBytes(1, {"alpha", "beta"});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than its header", {1, 0, 0, 0}});
    {
        auto b = good;
        SetLE32(b, 4, 0x40000000);  // a count whose offsets reach past the block
        cases.push_back({"huge count", b});
    }
    {
        auto b = TextTableBytes(16, {"a", "b", "c", "d", "e", "f"});
        SetLE32(b, 4, 2);  // six-language: 12 slots, the block has 6
        cases.push_back({"six-language count", b});
    }
    {
        auto b = good;
        SetLE32(b, 12, 0x1000);  // second text past the end
        cases.push_back({"offset past the end", b});
    }
    {
        auto b = good;
        b.back() = 'x';  // the last text is not terminated
        cases.push_back({"unterminated", b});
    }
    for (const Case& c : cases) {
        guest::testing::LogCapture log("io");
        Install(1, 1, good);
        Install(1, 1, c.bytes);
        EXPECT_EQ(uint32_t(TextState()->grid[1][1]), 0u) << c.name;
        EXPECT_EQ(LookupText(0x01000001, 1), EmptyAddress()) << c.name;
        EXPECT_EQ(log.CategoryLines().size(), 1u) << c.name;
    }
}

// A loaded block may lie across the start of the high mirror: the check reads
// its texts through the mirror (the host bytes no guest address maps to hold
// the opposite of what the block holds), and a block running past the top of
// guest memory is refused.
TEST_F(TextTablesTest, TheCheckReadsBlocksAcrossTheMirrorAndRefusesOnesPastTheTop) {
    constexpr GuestAddress kAcross = 0xDFFFFFF0;  // the texts start at the mirror
    std::vector<uint8_t> good = TextTableBytes(1, {"alpha", "beta"});
    std::vector<uint8_t> unterminated = good;
    unterminated.back() = 'x';
    struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
        uint8_t decoy;
        bool accepted;
    } cases[] = {
        {"terminated", good, 0xA5, true},
        {"unterminated", unterminated, 0x00, false},
    };
    for (const Case& c : cases) {
        std::memset(g_memoryBase + 0xE0000000ull, c.decoy, 4096);
        for (size_t i = 0; i < c.bytes.size(); ++i) Store8(kAcross + static_cast<uint32_t>(i), c.bytes[i]);
        guest::testing::LogCapture log("io");
        SetTextTable(1, kAcross, 1, static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(uint32_t(TextState()->grid[1][1]), c.accepted ? kAcross : 0u) << c.name;
        EXPECT_EQ(log.CategoryLines().size(), c.accepted ? 0u : 1u) << c.name;
        EXPECT_EQ(LookupText(0x01000002, 1), c.accepted ? kAcross + 16 + 6 : EmptyAddress()) << c.name;
    }

    const GuestAddress top = 0xFFFFFFF0;
    for (size_t i = 0; i < 16; ++i) Store8(top + static_cast<uint32_t>(i), good[i]);
    guest::testing::LogCapture log("io");
    SetTextTable(1, top, 1, 0x20);
    EXPECT_EQ(uint32_t(TextState()->grid[1][1]), 0u);
    EXPECT_EQ(log.CategoryLines().size(), 1u);
}

TEST_F(TextTablesTest, MainTextFileEntriesOutsideTheBlockLeaveTheirSlotsEmpty) {
    std::vector<std::vector<uint8_t>> tables;
    for (int i = 0; i < 10; ++i) tables.push_back(TextTableBytes(1, {"t"}));
    std::vector<uint8_t> file = TextFileBytes(tables);
    SetLE32(file, 4 * 3, 0x7FFFFFF0);  // entry 2 (kind 3) far outside
    GuestAddress block = Place(file);
    SetLanguage(1);
    guest::testing::LogCapture log("io");
    InstallMainTextTables(block, static_cast<uint32_t>(file.size()));
    EXPECT_EQ(uint32_t(TextState()->grid[1][3]), 0u);
    EXPECT_NE(uint32_t(TextState()->grid[1][2]), 0u);
    EXPECT_FALSE(log.CategoryLines().empty());
    // A block too short for its ten offsets installs what it holds.
    InitTextTables();
    InstallMainTextTables(block, 12);
    for (uint32_t kind = 1; kind < kTextKindCount; ++kind) EXPECT_EQ(uint32_t(TextState()->grid[1][kind]), 0u);
}

TEST_F(TextTablesTest, KindThirteenFollowsTheFighterIndex) {
    Install(13, kSharedTextRow, TextTableBytes(1, {"fighter zero"}));
    Install(14, kSharedTextRow, TextTableBytes(1, {"fighter one"}));
    GuestAddress fighter = Alloc(16);
    EXPECT_EQ(Text(GetTextKind13(fighter, 1, 1)), "fighter zero");
    Store8(fighter, 1);
    EXPECT_EQ(Text(GetTextKind13(fighter, 1, 1)), "fighter one");
}

TEST_F(TextTablesTest, FileIdRowsByCategory) {
    constexpr uint32_t kRows = 14;
    g_textImageData.fileIdRows = kRows;
    g_textImageData.fileIdTable = Alloc(kRows * 9 * 4);
    for (uint32_t row = 0; row < kRows; ++row)
        for (uint32_t language = 0; language < 9; ++language)
            Store32(g_textImageData.fileIdTable + 4 * (row * 9 + language), row * 100 + language);
    for (uint32_t category = 1; category <= 8; ++category) EXPECT_EQ(GetPackedTableWord(category, 4), 104u);
    EXPECT_EQ(GetPackedTableWord(0, 2), 2u);
    EXPECT_EQ(GetPackedTableWord(9, 1), 901u);
    EXPECT_EQ(GetPackedTableWord(10, 1), 1001u);
    EXPECT_EQ(GetPackedTableWord(11, 5), GetPackedTableWord(12, 5));
    EXPECT_EQ(GetPackedTableWord(13, 8), 1308u);
    // Past the table: no word outside it.
    EXPECT_EQ(GetPackedTableWord(14, 0), 0u);
    EXPECT_EQ(GetPackedTableWord(1, 9), 0u);
    EXPECT_EQ(GetPackedTableWord(1, -1), 0u);
}

class StringListTest : public TextTablesTest {
protected:
    // The strings one after another, each terminated, then the marker.
    GuestAddress List(const std::vector<std::string>& strings, bool marker = true) {
        std::vector<uint8_t> bytes;
        for (const std::string& s : strings) {
            bytes.insert(bytes.end(), s.begin(), s.end());
            bytes.push_back(0);
        }
        if (marker) bytes.insert(bytes.end(), kMarker, kMarker + 6);
        bytes.push_back(0);
        return PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
};

TEST_F(StringListTest, MatchTextTagNumbersTheStringTheMarkerBeginsIn) {
    EXPECT_EQ(MatchTextTag(List({})), 1);
    EXPECT_EQ(MatchTextTag(List({"a", "b"})), 3);
    EXPECT_EQ(MatchTextTag(List({"", "", "", "x"})), 5);
    EXPECT_EQ(MatchTextTag(List({"a", "b"}, false)), 0);
}

TEST_F(StringListTest, MatchTextTagStopsAtTheEndOfTheTableTheListLiesIn) {
    // A table whose only text is a list without its marker, followed in
    // memory by bytes that hold one: the scan must not reach them.
    std::vector<uint8_t> table = TextTableBytes(1, {"a"});
    table.push_back('b');
    table.push_back(0);
    std::vector<uint8_t> block = table;
    block.insert(block.end(), kMarker, kMarker + 6);
    GuestAddress at = Place(block);
    SetTextTable(1, at, 1, static_cast<uint32_t>(table.size()));
    GuestAddress list = LookupText(0x01000001, 1);
    EXPECT_EQ(MatchTextTag(list), 0);
    EXPECT_EQ(SkipPackedStrings(list, 3), list);
    EXPECT_EQ(SkipPackedStrings(list, 1), list + 2);
}

TEST_F(StringListTest, SkipPackedStrings) {
    GuestAddress list = List({"ab", "c", "def"});
    EXPECT_EQ(SkipPackedStrings(list, 0), list);
    EXPECT_EQ(SkipPackedStrings(list, -3), list);
    EXPECT_EQ(SkipPackedStrings(list, 1), list + 3);
    EXPECT_EQ(SkipPackedStrings(list, 2), list + 5);
    EXPECT_EQ(Text(SkipPackedStrings(list, 2)), "def");
}

TEST_F(StringListTest, SkipPackedStringsGivesTheListWhenTheNthNulIsPastTheScanLimit) {
    GuestAddress list = Alloc(kStringListScanLimit + 64);
    std::memset(HostPtr(list), 'x', kStringListScanLimit + 64);
    Store8(list + 10, 0);
    Store8(list + kStringListScanLimit + 8, 0);
    EXPECT_EQ(SkipPackedStrings(list, 1), list + 11);
    EXPECT_EQ(SkipPackedStrings(list, 2), list);
}

TEST_F(TextTablesTest, ResetTextGlobalsClearsTheSharedLoadWords) {
    for (auto& word : TextState()->sharedLoadWords) word = 0xABCDu;
    Store32(kSpecialTextAddress, 0x1234u);
    ResetTextGlobals();
    for (auto& word : TextState()->sharedLoadWords) EXPECT_EQ(uint32_t(word), 0u);
    EXPECT_EQ(Load32(kSpecialTextAddress), 0x1234u);
}

}  // namespace

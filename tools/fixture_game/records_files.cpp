// The records browser's entry, classes, texts and values in the fixture game
// (records_files.h says what each is for).
#include "tools/fixture_game/records_files.h"

#include <cstddef>
#include <string>

#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/name_entry/name_entry.h"
#include "game/records/image_constants.h"
#include "tools/fixture_game/attract_files.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

using ::game::frontend::MenuHubAction;
using ::game::frontend::MenuHubEntry;

Bytes Text(const std::string& s, size_t size = 0) {
    Bytes b(s.begin(), s.end());
    b.resize(size > s.size() ? size : s.size() + 1, 0);
    return b;
}

// The routines of the browser and of its panels, by console address or
// placeholder.
constexpr uint32_t kStartRecordsBrowser = 0x82172160;
constexpr uint32_t kReleaseTextureSetAt88 = 0x821701A8;
constexpr uint32_t kDrawRankingRowA = 0x82171CB8;
constexpr uint32_t kDrawRankingRowB = 0x82171F78;
constexpr uint32_t kDrawRankingRowC = 0x821720A8;

// A panel class: the update and, in its sixth word, the row drawer (the
// panels' classes lie 24 bytes apart in the image).
Bytes PanelClass(uint32_t rowDrawer) {
    Bytes c(24, 0);
    SetBe32(c, 4, PlaceholderAddress("game::frontend::UpdateRecordTablePanel"));
    SetBe32(c, 20, rowDrawer);
    return c;
}

// The texts the browser looks up: the categories' descriptions (kind 5 from
// 0x05000022), the count and play time labels, the heading and the
// statistics title, the column captions, and the ranks (kind 7 from
// 0x0700003D).
const char* const kCategoryAbout[::game::frontend::kRecordCategoryCount] = {
    "HOW OFTEN EACH CHARACTER IS PLAYED",   "THE ARCADE COURSE'S BEST TIMES",
    "THE HARD ARCADE COURSE'S BEST TIMES",  "EACH CHARACTER'S WINS",
    "EACH CHARACTER'S WINS AGAINST PEOPLE", "TIME ATTACK: THE FIRST COURSE",
    "TIME ATTACK: THE SECOND COURSE",       "TIME ATTACK: THE THIRD COURSE",
    "TIME ATTACK: THE FOURTH COURSE",       "TIME ATTACK: THE FIFTH COURSE",
    "TIME ATTACK: THE SIXTH COURSE",        "SURVIVAL: THE MOST OPPONENTS BEATEN",
    "SURVIVAL: THE SECOND COURSE",          "SURVIVAL: THE THIRD COURSE",
    "SURVIVAL: THE FOURTH COURSE",          "THE TEAM BATTLE'S BEST TIMES",
    "THE HARD TEAM BATTLE'S BEST TIMES",
};
const char* const kCaptions[12] = {"RANK", "CHARACTER", "PLAYED", "SHARE", "TIME",   "NAME",
                                   "WINS", "RATE",      "BOUTS",  "LOST",  "BEATEN", "MEMBERS"};
const char* const kRanks[21] = {"1ST",  "2ND",  "3RD",  "4TH",  "5TH",  "6TH",  "7TH",  "8TH",  "9TH",  "10TH", "11TH",
                                "12TH", "13TH", "14TH", "15TH", "16TH", "17TH", "18TH", "19TH", "20TH", "21ST"};

// The values the block holds, on the made-up 1280 x 720 screen: the panel a
// frame of 960 x 480 opening and closing in 10 frames; a slide of 20 frames
// (a quarter turn of the sine: the panels ease in); the arrows 32 square.
void PanelValues(::game::frontend::RecordsTableImageData& t, ::game::frontend::RecordsBrowserImageData& b) {
    t.elementWidth = 960.0f;
    t.elementHeight = 480.0f;
    t.elementOpening = 10.0f;
    t.elementClosing = 10.0f;
    t.sideMargin = 40.0f;
    t.headerMarginX = 20.0f;
    t.headerMarginY = 12.0f;
    t.headerScale = 1.0;
    t.bodyScale = 1.0;
    t.ruleMargin = 24.0f;
    t.lineThickness = 2.0f;
    t.lineDepth = 0.5f;
    t.gridDepthOffset = 0.01f;
    t.bandTop = 40.0f;
    t.bandHeight = 48.0f;
    t.decimalHighest = 100.0f;
    b.slideNext = -1280.0f;
    b.slidePrevious = 1280.0f;
    b.slideDuration = 20.0f;
    b.sineFactorA = 1.0f / 20.0f;
    b.sineFactorB = 1.5707964f;
    b.numberRightEdge = 1200.0f;
    b.numberY = 80.0f;
    b.playTimeX = 80.0f;
    b.playTimeY = 660.0f;
    b.arrowWidth = 32.0f;
    b.arrowHeight = 32.0f;
    b.orientation2 = 0.25f;
    b.orientation3 = 0.75f;
}

}  // namespace

void PutRecordsListZeroEntry(Bytes& list) {
    const size_t entries = list.size() / sizeof(MenuHubEntry);
    for (size_t i = 0; i + 1 < entries; ++i) {
        const size_t at = sizeof(MenuHubEntry) * i;
        if (GetBe32(list, at + offsetof(MenuHubEntry, text)) != 0u) continue;
        SetBe32(list, at + offsetof(MenuHubEntry, text), kRecordsLabel);
        SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(kRecordsAction));
        SetBe32(list, at + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
        return;
    }
}

void PutRecordsActions(Bytes& table) {
    const size_t at = sizeof(MenuHubAction) * static_cast<size_t>(kRecordsAction);
    if (table.size() < at + sizeof(MenuHubAction)) table.resize(at + sizeof(MenuHubAction), 0);
    SetBe16(table, at + offsetof(MenuHubAction, kind), static_cast<uint16_t>(kRecordsActionKind));
    SetBe16(table, at + offsetof(MenuHubAction, modeArgument), 0);
    SetBe32(table, at + offsetof(MenuHubAction, variable), 0);
    SetBe32(table, at + offsetof(MenuHubAction, value), 0);
    SetBe16(table, at + offsetof(MenuHubAction, mode), 0xFFFF);
    SetBe16(table, at + offsetof(MenuHubAction, unlockSlot), 0xFFFF);
}

const std::vector<NamedText>& RecordsTexts() {
    static const std::vector<NamedText> texts = [] {
        std::vector<NamedText> t{{kRecordsLabel, "RECORDS"},
                                 {0x0500008D, "PLAY TIME"},
                                 {0x0500008E, "PAGE"},
                                 {0x0500008F, "RECORDS"},
                                 {0x05000090, "CHARACTER USE"}};
        for (uint32_t i = 0; i < ::game::frontend::kRecordCategoryCount; ++i)
            t.push_back({0x05000022 + i, kCategoryAbout[i]});
        for (uint32_t i = 0; i < 12; ++i) t.push_back({0x05000091 + i, kCaptions[i]});
        t.push_back({0x0700000B, "TEAM"});
        for (uint32_t i = 0; i < 21; ++i) t.push_back({0x0700003D + i, kRanks[i]});
        return t;
    }();
    return texts;
}

void AddRecordsFiles(FixtureGame& game) {
    namespace image = ::game::image;
    // The browser's task class: the hub spawns the browser's node with it.
    game.Put32(image::kDescriptorM9 + 0, kStartRecordsBrowser);
    game.Put32(image::kDescriptorM9 + 4, PlaceholderAddress("game::frontend::UpdateRecordsScreen"));
    game.Put32(image::kDescriptorM9 + 8, kReleaseTextureSetAt88);
    game.Put32(image::kDescriptorM9 + 12, 0);
    // The panels' classes: the first two at their image addresses (the
    // statistics of use, and the time tables), the others placed.
    game.PutBytes(image::kRecordVariantDescriptor0,
                  PanelClass(PlaceholderAddress("game::frontend::DrawUsageStatsRow")));
    game.PutBytes(image::kRecordVariantDescriptor1, PanelClass(kDrawRankingRowA));
    const uint32_t base = game.Place(PanelClass(0), 8);
    const uint32_t winRates = game.Place(PanelClass(PlaceholderAddress("game::frontend::DrawCharacterStatsRow")), 8);
    const uint32_t scores = game.Place(PanelClass(kDrawRankingRowB), 8);
    const uint32_t teams = game.Place(PanelClass(kDrawRankingRowC), 8);
    // The roll's score rows (the pictures after a score table's course): a
    // caption window with the row's count and time drawn below it, as their
    // hook.
    game.Put32(image::kNumberedTimeRowDescriptor + 0, 0);
    game.Put32(image::kNumberedTimeRowDescriptor + 4, 0);
    game.Put32(image::kNumberedTimeRowDescriptor + 8, 0);
    game.Put32(image::kNumberedTimeRowDescriptor + 12, PlaceholderAddress("game::frontend::DrawScoreRowText"));
    // The browser's arrows: above and below the panel, and on its two sides.
    game.PutFloat(image::kRecordsArrow0Y, 100.0f);
    game.PutFloat(image::kRecordsArrow2X, 120.0f);
    game.PutFloat(image::kRecordsArrow3X, 1160.0f);
    game.PutFloat(image::kRecordsSideArrowY, 360.0f);
    game.PutFloat(image::kRecordsBrowserDepth, 0.5f);
    // The sample texts each caption row's columns are measured by (the
    // captions before them the panels write themselves).
    static const char* const kSamples[::game::frontend::kRecordColumnRows][::game::frontend::kRecordColumnLimit] = {
        {"21ST", "CHARACTER NAME", "100.0", "99999", nullptr, nullptr},
        {"21ST", "CHARACTER NAME", "99:59.99", "WWWWWWWWWW", nullptr, nullptr},
        {"21ST", "CHARACTER NAME", "100.0", "99999", "99999", "99999"},
        {"21ST", "CHARACTER NAME", "99:59.99", "WWWWWWWWWW", nullptr, nullptr},
        {"21ST", "CHARACTER NAME", "99999", "99:59.99", "WWWWWWWWWW", nullptr},
        {"21ST", "3", "99:59.99", "WWWWWWWWWW", nullptr, nullptr}};
    for (uint32_t r = 0; r < ::game::frontend::kRecordColumnRows; ++r)
        for (uint32_t c = 0; c < ::game::frontend::kRecordColumnLimit; ++c)
            game.Put32(::game::frontend::kRecordColumnTextTableAddress + ::game::frontend::kRecordColumnRowSize * r +
                           24 + 4 * c,
                       kSamples[r][c] ? game.Place(Text(kSamples[r][c]), 4) : 0u);
    // The cells' own formats: the rank (its prefix style, the prefix, its
    // number style, the number, the suffix style and the suffix) and the
    // decimal cell (its value, then whole and fraction parts).
    game.PutBytes(image::kRankLabelFormat, Text("%s%s%s%d%s%s", 16));
    game.PutBytes(image::kRankLabelPrefixFormat, Text("", 8));
    game.PutBytes(image::kRankLabelNumberFormat, Text("", 8));
    game.PutBytes(image::kDecimalCellFormat, Text("#X#Y%s.%s", 24));
    game.PutBytes(image::kDecimalCellExtentFormat, Text("%s.%s", 20));
    game.PutBytes(image::kDecimalValueFormat, Text("%.1f", 8));

    // Survival's first course's table, and the name entry's selector strings.
    static const char* const kRivals[::game::frontend::kRecordEntryCount] = {
        "ODA", "PIA", "RAM", "SOL", "TEO", "UMA", "VIK", "WEN", "XAN", "YUL", "ABE",
        "BOZ", "CAI", "DEV", "EMI", "FOX", "GIL", "HAL", "IVO", "JAX", "KIT"};
    Bytes table(::game::frontend::kRecordTableSize, 0);
    for (uint32_t i = 0; i < ::game::frontend::kRecordEntryCount; ++i) {
        const size_t at = sizeof(::game::frontend::RecordEntry) * i;
        table[at + offsetof(::game::frontend::RecordEntry, character)] = static_cast<uint8_t>(i);
        for (uint32_t m = 0; m < 3; ++m)
            table[at + offsetof(::game::frontend::RecordEntry, members) + m] = static_cast<uint8_t>(i);
        table[at + offsetof(::game::frontend::RecordEntry, teamSize)] = 3;
        for (size_t c = 0; kRivals[i][c] != 0; ++c)
            table[at + offsetof(::game::frontend::RecordEntry, name) + c] = static_cast<uint8_t>(kRivals[i][c]);
        table[at + offsetof(::game::frontend::RecordEntry, minutes)] = static_cast<uint8_t>(20 + i);
        table[at + offsetof(::game::frontend::RecordEntry, seconds)] = 7;
        table[at + offsetof(::game::frontend::RecordEntry, hundredths)] = 65;
    }
    game.PutBytes(kSurvivalRecordTableAddress, table);
    for (uint32_t p = 1; p <= 44; ++p)
        game.Put32(::game::frontend::kNameEntrySelectorTable + 4 * p,
                   game.Place(Text(std::string(1, kNameEntryPositions[p - 1])), 4));
    game.Put32(::game::frontend::kNameEntrySelectorTable + 4 * ::game::frontend::kNameEntryDelete,
               game.Place(Text("DEL"), 4));
    game.Put32(::game::frontend::kNameEntrySelectorTable + 4 * ::game::frontend::kNameEntryEnd,
               game.Place(Text("END"), 4));

    ::game::frontend::RecordsTableImageData t;
    ::game::frontend::RecordsBrowserImageData b;
    PanelValues(t, b);
    auto place = [&](const char* s) { return game.Place(Text(s), 4); };
    const uint32_t style = place("#z#C"), placed = place("#X#Y%s");
    t.baseDescriptor = base;
    t.variantDescriptors[0] = image::kRecordVariantDescriptor0;
    t.variantDescriptors[1] = image::kRecordVariantDescriptor1;
    t.variantDescriptors[2] = winRates;
    t.variantDescriptors[3] = image::kRecordVariantDescriptor1;
    t.variantDescriptors[4] = scores;
    t.variantDescriptors[5] = teams;
    t.headerStyle = t.bodyStyle = t.headingStyle = t.titleStyle = style;
    t.oneTitleFormat = place("%s");
    t.twoTitleFormat = place("%s %s");
    t.captionFormat = t.oneTitleFormat;
    t.lineSample = place("A");
    t.headingFormat = placed;
    t.titleFormat = place("#Y%s");
    t.nameStyle = t.numberStyle = place("");
    t.nameFormat = placed;
    t.numberMeasureFormat = t.numberCentredFormat = place("%d");
    t.numberFormat = place("#X#Y%d");
    t.timePrefix = game.Place(Text("", 36), 4);  // the time cell copies 33 bytes of it
    t.timeMeasureFormat = place("%s%d:%02d.%02d");
    t.timeFormat = place("#X#Y%s%d:%02d.%02d");
    b.textStyle = style;
    b.numberMeasureFormat = place("%s %d");
    b.numberFormat = place("#X#Y%s %d");
    b.playTimeFormat = place("#X#Y%s %d:%02d:%02d");
    const uint32_t pageName = place("RECORDSPAGE");
    for (uint32_t& name : b.categoryTaskNames) name = pageName;

    Bytes block(kRecordsValuesSize, 0);
    SetBe32(block, 0, kRecordsValuesMagic);
    const auto words = RecordsWords(t, b);
    for (size_t i = 0; i < words.size(); ++i) SetBe32(block, kRecordsWordsOffset + 4 * i, *words[i]);
    const auto floats = RecordsFloats(t, b);
    for (size_t i = 0; i < floats.size(); ++i) SetBeFloat(block, kRecordsFloatsOffset + 4 * i, *floats[i]);
    SetBeFloat(block, kRecordsScalesOffset, static_cast<float>(t.headerScale));
    SetBeFloat(block, kRecordsScalesOffset + 4, static_cast<float>(t.bodyScale));
    // The default entries' characters: the roster's first places, in order.
    const std::vector<int16_t>& roster = AttractRoster();
    for (int i = 0; i < ::game::frontend::kRecordEntryCount; ++i)
        SetBe16(block, kRecordsDefaultOrderOffset + 2 * i, static_cast<uint16_t>(roster[static_cast<size_t>(i)]));
    game.Put32(kRecordsValuesWord, game.Place(block, 4));

    game.Note("image: the hub's list 0 records entry (\"RECORDS\", always open) naming action " +
              std::to_string(kRecordsAction) + " of kind " + std::to_string(kRecordsActionKind) +
              ": the records browser, a sub-screen over the hub that the hub waits for");
    game.Note(
        "image: the records browser's task class (its start, its frame and its end, which frees the arrows' "
        "texture set) and its table panels' six classes (the panel's frame each, the row drawer in the sixth "
        "word: the statistics of use, the time tables, the win rates, the score tables and the team tables), "
        "the roll's score rows' class (the caption window and the row's count and time drawn as their hook), the "
        "arrows' places, the columns' sample texts and the rank and decimal cells' formats");
    game.Note(
        "image: the records browser's and its panels' values (a fixture block the headless world reads, "
        "ApplyRecordsValues, named by a word of the roll's block): a panel of 960 x 480 opening and closing in 10 "
        "frames, a slide of 20 frames, arrows of 32 x 32, and the styles and formats of its texts");
    game.Note(
        "image: survival's first course's score table (kind 4): an entry for each character index 0..20, "
        "none with an opponent beaten, times from 20:07.65 up, made-up names; the records block's default "
        "order (the roster's first 21 places, which a rebuilt table ranks); the name entry's selector "
        "strings (A..Z, the digits, eight marks, DEL and END)");
    game.Note(
        "main text file: the records browser's texts (the entry's label, the categories' descriptions, "
        "the page and play time labels, the column captions and the ranks)");
}

}  // namespace fixture

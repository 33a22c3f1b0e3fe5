// The records browser in the fixture game: an entry of the hub's list 0
// whose action (kind -9) opens the browser over the hub, the browser's task
// class and its table panels' classes, the texts it shows, and its and its
// panels' host-side values (styles, formats, sizes, the slide's pace), which
// sit in a block placed in the fixture's own stretch of the image, whose
// address a word of the records roll's block holds; the headless world reads
// them into their named places before the boot, as it reads the roll's.
// records_files.cpp writes them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/frontend/records/records_panels.h"
#include "game/frontend/records/records_screens.h"
#include "game/frontend/records_tables.h"
#include "guest/kit.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/picture_files.h"

namespace fixture {

// The hub's action kind that opens the records browser over the hub.
inline constexpr int16_t kRecordsActionKind = -9;
// The browser's record of the hub's action table: the second past the
// extras' records (the start menu's is the first).
inline constexpr int16_t kRecordsAction = static_cast<int16_t>(kActionRecords + kExtrasEntryCount + 1);
// The label of its entry (a kind 1 text of the main text file).
inline constexpr uint32_t kRecordsLabel = 0x010000D0;

// The word of the roll's block that holds the records block's address (past
// the roll's floats).
inline constexpr uint32_t kRecordsValuesWord = kPictureValuesAddress + 0x80;
static_assert(kPictureValuesOffset + 4 * kRollFloatCount <= 0x80);
inline constexpr uint32_t kRecordsValuesMagic = 0x52454353;  // "RECS"

// The block: the magic, then the words RecordsWords lists, then the floats
// RecordsFloats lists, then the panels' two text scales (stored as floats).
inline constexpr size_t kRecordsWordCount =
    24 + game::frontend::kRecordColumnRows + game::frontend::kRecordCategoryCount;
inline std::array<uint32_t*, kRecordsWordCount> RecordsWords(game::frontend::RecordsTableImageData& t,
                                                             game::frontend::RecordsBrowserImageData& b) {
    std::array<uint32_t*, kRecordsWordCount> w{
        &t.baseDescriptor, &t.headerStyle,         &t.bodyStyle,    &t.oneTitleFormat,    &t.twoTitleFormat,
        &t.captionFormat,  &t.lineSample,          &t.headingStyle, &t.headingFormat,     &t.titleStyle,
        &t.titleFormat,    &t.nameStyle,           &t.nameFormat,   &t.numberStyle,       &t.numberMeasureFormat,
        &t.numberFormat,   &t.numberCentredFormat, &t.timePrefix,   &t.timeMeasureFormat, &t.timeFormat,
        &b.textStyle,      &b.numberMeasureFormat, &b.numberFormat, &b.playTimeFormat,
    };
    size_t n = 24;
    for (int i = 0; i < game::frontend::kRecordColumnRows; ++i) w[n++] = &t.variantDescriptors[i];
    for (int i = 0; i < game::frontend::kRecordCategoryCount; ++i) w[n++] = &b.categoryTaskNames[i];
    return w;
}
inline constexpr size_t kRecordsFloatCount = 27;
inline std::array<float*, kRecordsFloatCount> RecordsFloats(game::frontend::RecordsTableImageData& t,
                                                            game::frontend::RecordsBrowserImageData& b) {
    return {&t.elementWidth,    &t.elementHeight, &t.elementOpening, &t.elementClosing, &t.sideMargin,
            &t.headerMarginX,   &t.headerMarginY, &t.ruleMargin,     &t.lineThickness,  &t.lineDepth,
            &t.gridDepthOffset, &t.bandTop,       &t.bandHeight,     &t.decimalHighest, &b.slideNext,
            &b.slidePrevious,   &b.slideDuration, &b.sineFactorA,    &b.sineFactorB,    &b.numberRightEdge,
            &b.numberY,         &b.playTimeX,     &b.playTimeY,      &b.arrowWidth,     &b.arrowHeight,
            &b.orientation2,    &b.orientation3};
}
inline constexpr uint32_t kRecordsWordsOffset = 4;
inline constexpr uint32_t kRecordsFloatsOffset = kRecordsWordsOffset + 4 * static_cast<uint32_t>(kRecordsWordCount);
inline constexpr uint32_t kRecordsScalesOffset = kRecordsFloatsOffset + 4 * static_cast<uint32_t>(kRecordsFloatCount);
// Then the character codes of the time and score tables' default entries,
// one halfword each: a table the progress reset or a refused load builds
// ranks one entry per character, and the load refuses a saved table whose
// characters repeat, so the default order names kRecordEntryCount
// different characters.
inline constexpr uint32_t kRecordsDefaultOrderOffset = kRecordsScalesOffset + 8;
inline constexpr uint32_t kRecordsValuesSize =
    kRecordsDefaultOrderOffset + ((2 * game::frontend::kRecordEntryCount + 3) & ~3u);

// Survival's first course's score table (kind 4) as a fresh progress holds it
// (the progress reset that builds the tables is not built yet): one entry
// for each character index 0..20, in that order, none with an opponent
// beaten yet, the times from 20 minutes up and a made-up name each; the
// first result of the course that beats anyone ranks first.
inline constexpr int32_t kSurvivalRecordKind = 4;
inline constexpr uint32_t kSurvivalRecordTableAddress = game::frontend::kRecordsBlockAddress + 4708;
// The name entry's selector: position p (1..44) the letters A..Z, the digits
// and a few marks, then the delete (45) and end (46) marks, each a string
// the selector table's word p names.
inline constexpr char kNameEntryPositions[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-!?&*+/";
static_assert(sizeof kNameEntryPositions - 1 == 44);

// The browser's and its panels' host-side values from the image's block.
// False (nothing set) when the image holds no such block.
inline bool ApplyRecordsValues() {
    const uint32_t at = guest::Load32(kRecordsValuesWord);
    if (at == 0 || guest::Load32(at) != kRecordsValuesMagic) return false;
    game::frontend::RecordsTableImageData t;
    game::frontend::RecordsBrowserImageData b;
    const auto words = RecordsWords(t, b);
    for (size_t i = 0; i < words.size(); ++i)
        *words[i] = guest::Load32(at + kRecordsWordsOffset + 4 * static_cast<uint32_t>(i));
    const auto floats = RecordsFloats(t, b);
    for (size_t i = 0; i < floats.size(); ++i)
        *floats[i] = guest::LoadFloat(at + kRecordsFloatsOffset + 4 * static_cast<uint32_t>(i));
    t.headerScale = guest::LoadFloat(at + kRecordsScalesOffset);
    t.bodyScale = guest::LoadFloat(at + kRecordsScalesOffset + 4);
    game::frontend::g_recordsTableImageData = t;
    game::frontend::g_recordsBrowserImageData = b;
    for (int i = 0; i < game::frontend::kRecordEntryCount; ++i)
        game::frontend::g_recordsImageData.defaultOrder[i] =
            static_cast<int16_t>(guest::Load16(at + kRecordsDefaultOrderOffset + 2 * static_cast<uint32_t>(i)));
    return true;
}

// list 0's records entry, into the list's first free entry (title_files.cpp
// writes the list); the list keeps an empty entry at its end.
void PutRecordsListZeroEntry(Bytes& list);
// The browser's record of the hub's action table (menu_files.cpp builds the
// table): the table is grown to hold it.
void PutRecordsActions(Bytes& table);
// The browser's texts: its entry's label, the categories' descriptions, the
// count and play time labels, the table captions and the ranks.
const std::vector<NamedText>& RecordsTexts();
// The browser's task class, its panels' classes and the values' block.
void AddRecordsFiles(FixtureGame& game);

}  // namespace fixture

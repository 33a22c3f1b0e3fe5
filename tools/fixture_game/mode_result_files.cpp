// The course and team modes' result screens' data in the fixture game: the
// host-side block of their layout and formats (mode_result_files.h) on the
// made-up 1280 x 720 screen the versus result screen uses, and their texts.
// The formats are built for the values their printers hand them: '#C' takes
// a packed colour, '#z' two scales, '#X' and '#Y' a place; '%s', '%c' and
// '%d' a text, a character and a number. The measure and name formats are
// the C library's, formatting a line into a buffer the debug text measures
// or prints.
//
// The two-list screen's and the character count screen's image floats are
// left as the image has them (several are read by the fight under other
// roles); those screens draw with 0.0 there.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/mode_result_files.h"

namespace fixture {

namespace {

namespace fe = ::game::frontend;

struct Format {
    const char* text;
    const char* role;
};
const Format kStatisticsFormat = {"#C#z%s %d:%02d.%02d", "a time line (colour, scale, label, the time)"};
const Format kBoxFormat = {"%s %d:%02d.%02d", "a time line into the buffer it is measured in"};
const Format kDifferenceFormat = {"%c%d:%02d.%02d", "the difference into the buffer it is measured in"};
const Format kPlacedDifferenceFormat = {"#X#Y#C#z%c%d:%02d.%02d",
                                        "the difference (place, colour, scale, sign, the time)"};
const Format kChartNameFormat = {"%s", "a chart row's name into its buffer"};
const Format kChartPrintFormat = {"%s#z%s", "a chart row's name (a blank, scale, the name)"};

// The texts the screens look up, made up.
const NamedText kModeResultTexts[] = {
    {fe::kTimeTitleText, "TIME ATTACK RESULT"},
    {fe::kTimeTitleTextB, "TIME ATTACK RESULT: EXTRA COURSE"},
    {fe::kTimeLineAText, "YOUR TIME"},
    {fe::kTimeLineACompactText, "THIS STAGE"},
    {fe::kTimeLineBText, "BEST TIME"},
    {fe::kTimeSubtitleTexts[0], "COURSE A"},
    {fe::kTimeSubtitleTexts[1], "COURSE B"},
    {fe::kTimeSubtitleTexts[2], "COURSE C"},
    {fe::kListResultTitleText, "TEAM BATTLE RESULT"},
    {fe::kListResultTitleTextB, "TEAM BATTLE RESULT: EXTRA TEAMS"},
    {fe::kListResultLabelText, "WINS"},
    {fe::kTwoListSummaryHeadingText, "TEAM VERSUS RESULT"},
    {fe::kTwoListSideTextA, "1P TEAM"},
    {fe::kTwoListSideTextB, "2P TEAM"},
    {fe::kCountTitleText, "SURVIVAL RESULT"},
    {fe::kCountOtherTitleText, "SURVIVAL RESULT: EXTRA COURSE"},
    {fe::kCountTotalText, "OPPONENTS BEATEN"},
};

void PutBe32(Bytes& b, size_t at, uint32_t v) { SetBe32(b, at, v); }
void PutBeDouble(Bytes& b, size_t at, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    SetBe32(b, at, static_cast<uint32_t>(bits >> 32));
    SetBe32(b, at + 4, static_cast<uint32_t>(bits));
}

}  // namespace

const std::vector<NamedText>& ModeResultTexts() {
    static const std::vector<NamedText> texts(std::begin(kModeResultTexts), std::end(kModeResultTexts));
    return texts;
}

void AddModeResultFiles(FixtureGame& game) {
    std::string formats;
    const auto place = [&](const Format& f) {
        Bytes text(f.text, f.text + std::char_traits<char>::length(f.text));
        text.push_back(0);
        formats += std::string(formats.empty() ? "" : "; ") + f.role + " \"" + f.text + "\"";
        return game.Place(text, 4);
    };
    ModeResultValues v{};
    v.statisticsFormat = place(kStatisticsFormat);
    v.boxFormat = place(kBoxFormat);
    v.differenceFormat = place(kDifferenceFormat);
    v.placedDifferenceFormat = place(kPlacedDifferenceFormat);
    v.chartNameFormat = place(kChartNameFormat);
    v.chartPrintFormat = place(kChartPrintFormat);
    // The list result's entries down the screen's left half, its statistics
    // line below them.
    v.entryX0 = 240.0f, v.entryDX = 0.0f, v.entryY0 = 160.0f, v.entryDY = 56.0f, v.statisticsRow = 600.0f;
    // A measured line's box and the bar under the first time line.
    v.boxScale = 1.0f, v.boxOffsetX = -8.0f, v.boxOffsetY = -4.0f, v.boxHalfX = 8.0f, v.boxHalfY = 4.0f;
    v.boxDepth = 0.45f;
    v.barOffsetX = -16.0f, v.barOffsetY = 28.0f, v.barDepth = 0.45f, v.barWidth = 560.0f, v.barHeight = 4.0f;
    // The full time result's subtitle, character row and lines; the time
    // lines alone near the foot of the screen, under the winner's pose.
    v.subtitleRow = 120.0f, v.characterRowX = 320.0f, v.characterRowY = 200.0f;
    v.fullLineRows[0] = 360.0f, v.fullLineRows[1] = 420.0f, v.fullLineRows[2] = 480.0f;
    v.compactLineRows[0] = 520.0f, v.compactLineRows[1] = 560.0f, v.compactLineRows[2] = 600.0f;
    v.differenceOffsetX = 0.0f, v.differenceOffsetY = 0.0f;
    v.displayX = 320.0f, v.displayY = 320.0f, v.displayZ = 0.5f;
    v.displayHalfWidth = 48.0f, v.displayHalfHeight = 48.0f, v.displayExtent = 96.0f;
    // The team charts: a row a slot from the top, side 1's bars from the
    // left, side 2's from the centre, both to the right edge.
    v.chartRowBase = 160.0f, v.chartRowStep = 28.0f, v.chartBarHeight = 24.0f, v.chartBarDepth = 0.45f;
    v.chartBarLeft[0] = 80.0f, v.chartBarLeft[1] = 680.0f, v.chartBarRight = 1200.0f;
    v.chartNameX[0] = 96.0f, v.chartNameX[1] = 696.0f, v.chartNameOffsetY = 4.0f;
    v.statisticsSize = 1.0, v.subtitleSize = 1.0, v.chartNameSize = 1.0;

    Bytes block(kModeResultValuesOffset + sizeof(ModeResultValues), 0);
    PutBe32(block, 0, kModeResultValuesMagic);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&v);
    // Words and floats in the block's byte order, field by field: the struct
    // is four-byte words up to the doubles.
    constexpr size_t kWords = offsetof(ModeResultValues, statisticsSize) / 4;
    for (size_t i = 0; i < kWords; ++i) {
        uint32_t w;
        std::memcpy(&w, raw + 4 * i, 4);
        PutBe32(block, kModeResultValuesOffset + 4 * i, w);
    }
    PutBeDouble(block, kModeResultValuesOffset + offsetof(ModeResultValues, statisticsSize), v.statisticsSize);
    PutBeDouble(block, kModeResultValuesOffset + offsetof(ModeResultValues, subtitleSize), v.subtitleSize);
    PutBeDouble(block, kModeResultValuesOffset + offsetof(ModeResultValues, chartNameSize), v.chartNameSize);
    game.PutBytes(kModeResultValuesAddress, block);
    game.Note(
        "image: the course and team modes' result screens' values (a fixture block the headless world reads, "
        "ApplyModeResultValues): the time lines' rows 520, 560, 600 alone and 360, 420, 480 on the full screen, "
        "the text column the screen's centre, a box around a measured line, a bar of 560 under the first; the list "
        "result's entries from (240, 160) a row of 56 apart, its statistics on row 600; the team charts' rows from "
        "160, 28 apart, side 1's bars from x 80 and side 2's from 680 to 1200; text scales 1; the formats: " +
        formats);
    std::string texts;
    for (const NamedText& t : ModeResultTexts()) texts += std::string(texts.empty() ? "" : ", ") + "\"" + t.text + "\"";
    game.Note("main text file: the course and team modes' result screens' texts (kinds 1, 3 and 7): " + texts);
}

}  // namespace fixture

// The presentations in the fixture game, made up and small: the character
// presentation's picture file, sequence two's two files (its pictures and
// its text list's script) and the text file both read, in archive 3; the
// character table every fixture character's entry of which names the
// character's files; the timelines' scripts; and the host-side block of
// their values (presentation_files.h).
#include "tools/fixture_game/presentation_files.h"

#include <cstring>
#include <string>
#include <vector>

#include "game/flow/modes/front_modes.h"
#include "game/text/presentations/timeline.h"
#include "tests/game/render/model/par_builder.h"
#include "tests/game/text/text_table_builder.h"
#include "tools/fixture_game/boot_files.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

namespace {

using ::game::text::TimelineRecord;

// The picture: a set of two textures, the portrait (element 0) and the
// smaller emblem it turns into (element 1).
Bytes PictureFile() {
    std::vector<game::render::device_testing::ParEntry> entries = {
        {"portrait.tex", 0, TextureImage(64, 64, 0xFF305080u)},
        {"emblem.tex", 0, TextureImage(32, 32, 0xFFC0A040u)},
    };
    return OffsetTableBlock({game::render::device_testing::BuildParFile(entries)});
}

// The text file: texts 1 to 6 (sequence one's, which no road shows), 7 to
// 10 (sequence two's, a caption a line) and 11 to 14 (every character's
// four, three lines at most each).
const std::vector<std::string>& PresentationTexts() {
    static const std::vector<std::string> texts = {
        "Sequence one's first text",
        "Sequence one's second text",
        "Sequence one's third text",
        "Sequence one's fourth text",
        "Sequence one's fifth text",
        "Sequence one's sixth text",
        "The fixture game\nmade up for its runs",
        "Its fighters",
        "Its stages",
        "Its courses\nand their ends",
        "A fighter of the fixture game\nwho walks up\nand jabs",
        "Its kick\nreaches far",
        "It won the course",
        "The end",
    };
    return texts;
}

// Sequence two's first picture file: a set of one backdrop texture; its
// second file: a set of one emblem texture, then the text list's script.
Bytes SetOfOne(const char* name, uint32_t size, uint32_t argb) {
    return game::render::device_testing::BuildParFile({{name, 0, TextureImage(size, size, argb)}});
}

// The text list: a heading, lines of every style, a value line, a label, a
// column pair, fixed heights and two gaps that share what the page leaves.
Bytes TextListScript() {
    Writer w;
    const auto text = [&w](uint16_t kind, const char* t) {
        const std::string s(t);
        w.U16(static_cast<uint16_t>(kind + 1)).U16(static_cast<uint16_t>(s.size() + 1)).Text(s);
    };
    const auto value = [&w](uint16_t kind, int32_t v) {
        w.U16(static_cast<uint16_t>(kind + 1)).U16(4).U32(static_cast<uint32_t>(v));
    };
    const auto bare = [&w](uint16_t kind) { w.U16(static_cast<uint16_t>(kind + 1)).U16(0); };
    text(0, "THE FIXTURE GAME");
    bare(5);
    text(1, "made up for its headless runs");
    value(3, 8);
    text(2, "bouts a course");
    text(2, "a line without a value");
    bare(6);
    text(10, "with thanks to its fighters");
    text(12, "fighters");
    text(12, "twenty");
    value(4, 40);
    bare(13);
    bare(15);
    bare(16);
    bare(5);
    text(11, "stages");
    text(11, "twelve");
    text(1, "the end");
    w.U16(0).U16(0);
    return w.Take();
}

struct Step {
    uint32_t kind;
    int32_t time, word1, word2, word3;
    float f[6];
};

// The script, in frames of the fixture's frame step (1.0): the picture
// fades in, drifts and grows, the captions of the texts' lines come one
// after another, the picture turns into its emblem and is ended, a plain
// sprite of the emblem shows for a second, and the list ends.
const std::vector<Step>& Script() {
    static const std::vector<Step> steps = {
        {5, 0, 0, 0, 0, {}},                                        // texture set 0, clipped sprites
        {8, 0, 0, 0, 0, {40.0f, 40.0f, 1240.0f, 680.0f}},           // the clip of the sprites made after it
        {0, 0, 0, 0, 0, {160.0f, 120.0f, 0.0f, 0.5f, 0.0f, 0.0f}},  // the picture, drifting right
        {4, 0, 0, 0, 30, {0.0f, 1.0f}},                             // its alpha from 0 to 1 in 30 frames
        {6, 10, 0, 20, 200, {600.0f, 120.0f}},                      // text 1's lines, proportional
        {6, 20, 1, 20, 190, {600.0f, 150.0f}},
        {6, 30, 2, 20, 180, {600.0f, 180.0f}},
        {3, 40, 0, 0, 0, {0.0f, 0.25f, 0.0f}},  // the picture drifts down instead
        {7, 60, 3, 10, 120, {600.0f, 260.0f}},  // text 2's lines, fixed width
        {7, 60, 4, 10, 120, {600.0f, 290.0f}},
        {9, 60, 0, 0, 0, {96.0f, 96.0f}},                              // the picture grows
        {2, 80, 0, 1 << 24, 0, {}},                                    // and shows the emblem
        {6, 90, 6, 15, 150, {600.0f, 360.0f}},                         // text 3
        {6, 120, 9, 15, 120, {600.0f, 420.0f}},                        // text 4
        {5, 100, 0, 0, 1, {}},                                         // plain sprites from here on
        {0, 100, 1, 1, 60, {900.0f, 400.0f, 0.0f, 0.0f, 0.0f, 0.0f}},  // the emblem, for 60 frames
        {11, 150, 0, 0, 0, {}},                                        // the picture ends
        {1, 170, 0, 0, 0, {}},
    };
    return steps;
}

Bytes ScriptBytes() {
    Writer w;
    for (const Step& s : Script()) {
        w.U32(s.kind).U32(static_cast<uint32_t>(s.time)).U32(static_cast<uint32_t>(s.word1));
        w.U32(static_cast<uint32_t>(s.word2)).U32(static_cast<uint32_t>(s.word3));
        for (float f : s.f) w.F32(f);
    }
    w.U32(::game::text::kTimelineEndKind);
    for (size_t i = 4; i < sizeof(TimelineRecord); i += 4) w.U32(0);
    return w.Take();
}

// Sequence two's script, in frames: the backdrop (slot 0, the reveal's
// picture) fades in, the texts' lines come as captions, and once the second
// file is in (frame 90) its emblem drifts across; the list is padded with
// records that do nothing to the record the sequence's start patches (69),
// then ends.
constexpr uint32_t kSequenceTwoRecords = 72;
Bytes ScriptTwoBytes() {
    std::vector<Step> steps = {
        {5, 0, 0, 0, 0, {}},
        {0, 0, 0, 0, 0, {560.0f, 280.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {4, 0, 0, 0, 30, {0.0f, 1.0f}},
        {6, 10, 0, 20, 300, {100.0f, 60.0f}},
        {6, 20, 1, 20, 290, {100.0f, 90.0f}},
        {7, 40, 12, 10, 260, {100.0f, 140.0f}},
        {6, 60, 24, 10, 240, {100.0f, 190.0f}},
        {7, 80, 36, 10, 220, {100.0f, 240.0f}},
        {7, 80, 37, 10, 220, {100.0f, 270.0f}},
        {5, 100, 0, 1, 0, {}},
        {0, 100, 1, 0, 200, {200.0f, 500.0f, 0.0f, 1.0f, -0.5f, 0.0f}},
        {4, 100, 1, 0, 20, {0.0f, 1.0f}},
    };
    while (steps.size() < kSequenceTwoRecords) steps.push_back({1, 500, 0, 0, 0, {}});
    Writer w;
    for (const Step& s : steps) {
        w.U32(s.kind).U32(static_cast<uint32_t>(s.time)).U32(static_cast<uint32_t>(s.word1));
        w.U32(static_cast<uint32_t>(s.word2)).U32(static_cast<uint32_t>(s.word3));
        for (float f : s.f) w.F32(f);
    }
    w.U32(::game::text::kTimelineEndKind);
    for (size_t i = 4; i < sizeof(TimelineRecord); i += 4) w.U32(0);
    return w.Take();
}

Bytes CharacterTable() {
    Writer w;
    for (uint32_t c = 0; c < kPresentationCharacters; ++c)
        w.U16(static_cast<uint16_t>(kPresentationPictureMember))
            .U16(static_cast<uint16_t>(kPresentationMusicTrack))
            .U32(static_cast<uint32_t>(kPresentationFirstText));
    return w.Take();
}

// The captions' print: the mode byte as the proportional switch, the colour
// from the caption's four floats, the line (the month and year the caption
// hands after it are not printed).
constexpr const char* kPlainCaptionFormat = "#P%C%s";
// The presentation's times, in frames: the fade-out from frame 200 for 60
// frames, the end after frame 270.
constexpr float kFadeOutStart = 200.0f, kFadeOutLength = 60.0f, kEnd = 270.0f;

}  // namespace

void AddPresentationFiles(FixtureGame& game) {
    using ::game::flow::kBootArchive;
    PutOwnMember(game, kBootArchive, kPresentationPictureMember, PictureFile(), "the character presentation's picture");
    PutOwnMember(game, kBootArchive, kPresentationTextMember,
                 game::text::testing::TextTableBytes(static_cast<uint32_t>(kTextLanguage), PresentationTexts()),
                 "the character presentation's texts");
    PutOwnMember(game, kBootArchive, kSequenceTwoFirstMember,
                 OffsetTableBlock({SetOfOne("backdrop.tex", 64, 0xFF204060u)}), "presentation two's first picture");
    PutOwnMember(game, kBootArchive, kSequenceTwoSecondMember,
                 OffsetTableBlock({SetOfOne("emblem.tex", 32, 0xFFE0C060u), TextListScript()}),
                 "presentation two's second picture and text list");
    game.Note("archive " + std::to_string(kBootArchive) + " members " + std::to_string(kSequenceTwoFirstMember) +
              " and " + std::to_string(kSequenceTwoSecondMember) +
              ": presentation two's files (a 64x64 backdrop; a 32x32 emblem and the text list's script: a heading, "
              "lines of each style, a value line, a label, a column pair, fixed heights and two gaps)");
    game.Note("archive " + std::to_string(kBootArchive) + " member " + std::to_string(kPresentationPictureMember) +
              ": the character presentation's picture (an offset table whose entry 0 is a set of two textures, a "
              "64x64 portrait and a 32x32 emblem); member " +
              std::to_string(kPresentationTextMember) + ": its text file (one table of language " +
              std::to_string(kTextLanguage) +
              ", fourteen made-up texts: sequence one's, sequence two's and the "
              "characters' four of one to three lines)");

    PresentationValues v{};
    v.characterTable = game.Place(CharacterTable(), 4);
    v.characterCount = kPresentationCharacters;
    v.script = game.Place(ScriptBytes(), 4);
    v.fadeOutStart = kFadeOutStart;
    v.fadeOutLength = kFadeOutLength;
    v.end = kEnd;
    for (int32_t& file : v.textFileByLanguage) file = kPresentationTextMember;
    v.screenRight = 1280.0f;
    v.screenBottom = 720.0f;
    v.baseSize = 32.0f;
    v.offsetFactor = 1.0f;
    v.sizeFactor = 1.0f;
    v.viewX = 0.0f;
    v.viewY = 0.0f;
    v.viewDistance = 10.0f;
    Writer text;
    text.Text(kPlainCaptionFormat);
    v.plainFormat = game.Place(text.Take(), 4);
    v.positionedFormat = 0;
    v.positionedScale = 0;
    v.plainTextSize = 0.5f;

    // Sequence two: the second file queued at frame 30 and shown at 90, the
    // backdrop revealed from frame 40 for 50 frames out of an 80 x 80 window
    // at its centre, finished at frame 1200.
    v.scriptTwo = game.Place(ScriptTwoBytes(), 4);
    v.twoTa = 30.0f;
    v.twoTb = 90.0f;
    v.twoTc = 1200.0f;
    v.twoTd = 40.0f;
    v.twoD = 50.0f;
    v.revealLeft = 552.0f;
    v.revealRight = 632.0f;
    v.revealTop = 272.0f;
    v.revealBottom = 352.0f;
    v.revealH = 40.0f;
    v.revealV = 40.0f;
    // The text list rises a line's height a second from its start, drawn
    // from the screen's bottom (its title 60 above its top) up to line 720.
    v.riseStart = 0.0f;
    v.riseEnd = 100000.0f;
    v.riseRate = 0.5f;
    v.lineHeight = 30.0f;
    v.labelHeight = 20.0f;
    v.height13 = 10.0f;
    v.height15 = 15.0f;
    v.height16 = 20.0f;
    v.pageHeight = 1000.0f;
    v.topOffset = 720.0f;
    v.titleOffset = 60.0f;
    v.titleLimit = 0.0f;
    v.centreX = 640.0f;
    v.secondX0 = 642.0f;
    v.secondX1 = 642.0f;
    const float columns[4] = {400.0f, 402.0f, 800.0f, 802.0f};
    for (int i = 0; i < 4; ++i) v.columnX[i] = columns[i];
    v.secondPassDy = 2.0f;
    v.bottomLimit = 720.0f;
    v.labelYOffset = 10.0f;
    v.labelSize = 0.5f;
    v.letterRate = 0.1f;
    const auto place = [&game](const char* t) {
        Writer f;
        f.Text(t);
        return game.Place(f.Take(), 4);
    };
    // The list's prints: '#C' the colour word, '%s' and '%d' the text and the
    // value; its title's letters are not typed (no letter format).
    const uint32_t colourText = place("#C%s"), colourValueText = place("#C%d %s");
    v.titleText = place("THE FIXTURE GAME");
    v.titleFormat = colourText;
    v.letterFormat = 0;
    v.oneLetterFormat = place("%c");
    for (auto& pass : v.styleFormats) pass[0] = pass[1] = colourText;
    v.style2Formats[0] = v.style2Formats[1] = colourText;
    v.style2ValueFormats[0] = v.style2ValueFormats[1] = colourValueText;
    v.style10Formats[0] = colourText;
    v.style10Formats[1] = 0;
    v.pairExtentFormat = place("%s %s");
    v.pairFormats[0] = v.pairFormats[1] = 0;
    v.columnFormats[0] = v.columnFormats[1] = colourText;

    v.magic = kPresentationValuesMagic;
    Writer w;
    const auto* words = reinterpret_cast<const uint8_t*>(&v);
    for (uint32_t i = 0; i < kPresentationValueWords; ++i) {
        uint32_t word;
        std::memcpy(&word, words + 4 * i, 4);
        w.U32(word);
    }
    const Bytes block = w.Take();
    game.Put32(kPresentationValuesWord, game.Place(block, 4));
    game.Note(
        "image: the character presentation's values (a placed block the word at the result screens' block +0x3C "
        "names; the headless world reads it, ApplyPresentationValues): every one of " +
        std::to_string(kPresentationCharacters) + " characters' entry names the picture, music track " +
        std::to_string(kPresentationMusicTrack) + " and texts " + std::to_string(kPresentationFirstText) + " to " +
        std::to_string(kPresentationFirstText + 3) + "; the script of " + std::to_string(Script().size()) +
        " records (the picture fading in, drifting, growing and turning into its emblem, the texts' lines as "
        "captions, a plain sprite of the emblem); the fade-out from frame 200 for 60 frames, the end after frame "
        "270; sequence two's script (a backdrop revealed, the texts' captions, an emblem drifting) and times (the "
        "second file queued at frame 30, shown at 90, the end at 1200); the sprites' 1280 x 720 screen; the "
        "captions' print format; the text list's rise, places and formats");
}

}  // namespace fixture

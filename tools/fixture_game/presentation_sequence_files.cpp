// The fixture game's two presentation screens, made up and small
// (presentation_sequence_files.h): their pictures, sequence two's text list,
// both scripts and the values' block.
#include "tools/fixture_game/presentation_sequence_files.h"

#include <cstring>
#include <string>
#include <vector>

#include "game/flow/modes/front_modes.h"
#include "game/text/presentations/timeline.h"
#include "tests/game/render/model/par_builder.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

namespace {

using ::game::text::TimelineRecord;

// The files' members of archive 3, as the sequences name them.
constexpr int kOneFirstPicture = 200, kOneSecondPicture = 201, kOneThirdPicture = 202;
constexpr int kTwoFirstPicture = 250, kTwoSecondFile = 64;

// A picture file: an offset table whose entry 0 is a set of one texture of
// its own colour (and, for sequence two's second file, entry 1 its list).
Bytes Picture(const std::string& name, uint32_t argb) {
    return game::render::device_testing::BuildParFile({{name + ".tex", 0, TextureImage(32, 32, argb)}});
}

// Sequence two's scrolling list: a heading, a gap, a line, a value line, a
// pair of columns, a label and the end.
Bytes TextListScript() {
    Writer w;
    auto entry = [&w](uint16_t kind, const Bytes& payload) {
        w.U16(static_cast<uint16_t>(kind + 1)).U16(static_cast<uint16_t>(payload.size())).Raw(payload);
        w.Align(4);
    };
    auto text = [](std::string_view s) {
        Bytes b(s.begin(), s.end());
        b.push_back(0);
        return b;
    };
    auto value = [](int32_t v) {
        Bytes b(4, 0);
        SetBe32(b, 0, static_cast<uint32_t>(v));
        return b;
    };
    entry(0, text("THE FIXTURE GAME"));
    entry(5, {});
    entry(1, text("made up and small"));
    entry(3, value(7));
    entry(2, text("rounds fought"));
    entry(11, text("LEFT"));
    entry(12, text("RIGHT"));
    entry(6, text("THANKS"));
    entry(10, text("the end"));
    w.U16(0).U16(0);
    return w.Take();
}

struct Step {
    uint32_t kind;
    int32_t time, word1, word2, word3;
    float f[6];
};

Bytes ScriptBytes(const std::vector<Step>& steps) {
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

// Sequence one's script, in frames: its first picture fading in, a caption
// of its first text, and the pictures the later loads bring.
std::vector<Step> ScriptOne() {
    return {
        {5, 0, 0, 0, 0, {}},
        {0, 0, 0, 0, 0, {640.0f, 360.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {4, 0, 0, 0, 20, {0.0f, 1.0f}},
        {6, 10, 0, 20, 60, {600.0f, 560.0f}},
        {10, 45, 1, 0, 0, {}},  // the second picture's load
        {5, 45, 0, 1, 0, {}},
        {0, 45, 1, 0, 30, {640.0f, 360.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {11, 80, 0, 0, 0, {}},
    };
}

// Sequence two's script: its picture and a caption, then no-op records up to
// the one the sequence patches (record 69) and past it.
std::vector<Step> ScriptTwo() {
    std::vector<Step> steps = {
        {5, 0, 0, 0, 0, {}},
        {0, 0, 0, 0, 0, {640.0f, 300.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {6, 10, 6, 20, 80, {600.0f, 560.0f}},
    };
    while (steps.size() < 72) steps.push_back({1, 20, 0, 0, 0, {}});
    return steps;
}

// A format of the list's prints (the debug text's codes: the packed colour
// word, the alpha, the line's y).
uint32_t Format(FixtureGame& game, std::string_view format) {
    Writer w;
    w.Text(format);
    return game.Place(w.Take(), 4);
}

}  // namespace

uint32_t AddPresentationSequenceFiles(FixtureGame& game) {
    using ::game::flow::kBootArchive;
    PutOwnMember(game, kBootArchive, kOneFirstPicture, OffsetTableBlock({Picture("one_a", 0xFF6080C0u)}),
                 "presentation one's first picture");
    PutOwnMember(game, kBootArchive, kOneSecondPicture, OffsetTableBlock({Picture("one_b", 0xFF80C060u)}),
                 "presentation one's second picture");
    PutOwnMember(game, kBootArchive, kOneThirdPicture, OffsetTableBlock({Picture("one_c", 0xFFC06080u)}),
                 "presentation one's third picture");
    PutOwnMember(game, kBootArchive, kTwoFirstPicture, OffsetTableBlock({Picture("two_a", 0xFF4040A0u)}),
                 "presentation two's first picture");
    PutOwnMember(game, kBootArchive, kTwoSecondFile,
                 OffsetTableBlock({Picture("two_b", 0xFFA0A040u), TextListScript()}), "presentation two's second file");

    PresentationSequenceBlock b{};
    b.magic = kPresentationSequenceValuesMagic;
    game::text::PresentationSequenceImageData& s = b.sequences;
    s.scriptOne = game.Place(ScriptBytes(ScriptOne()), 4);
    s.oneT1 = 40.0f, s.oneT2 = 70.0f, s.oneT3 = 110.0f;
    s.scriptTwo = game.Place(ScriptBytes(ScriptTwo()), 4);
    s.twoTa = 30.0f, s.twoTb = 60.0f, s.twoTc = 240.0f, s.twoTd = 40.0f, s.twoD = 20.0f;
    s.revealLeft = 600.0f, s.revealRight = 680.0f, s.revealTop = 280.0f, s.revealBottom = 320.0f;
    s.revealH = 200.0f, s.revealV = 100.0f;

    game::text::TextListImageData& t = b.textList;
    t.lineHeight = 24.0f;
    t.labelHeight = 32.0f;
    t.height13 = t.height15 = t.height16 = 12.0f;
    t.pageHeight = 480.0f;
    t.topOffset = 640.0f;
    t.titleOffset = 40.0f;
    t.titleLimit = -200.0f;
    t.centreX = 640.0f;
    t.secondX0 = t.secondX1 = 642.0f;
    t.columnX[0] = 420.0f, t.columnX[1] = 422.0f, t.columnX[2] = 860.0f, t.columnX[3] = 862.0f;
    t.secondPassDy = 2.0f;
    t.bottomLimit = 720.0f;
    t.labelYOffset = 4.0f;
    t.labelSize = 0.625f;
    t.letterRate = 0.25f;
    t.titleText = Format(game, "FIXTURE");
    t.titleFormat = Format(game, "#C%s");
    t.letterFormat = Format(game, "#C#A%c");
    t.oneLetterFormat = Format(game, "%c");
    const uint32_t line = Format(game, "#C%s");
    for (int pass = 0; pass < 2; ++pass) {
        t.styleFormats[0][pass] = t.styleFormats[1][pass] = line;
        t.style2Formats[pass] = line;
        t.style2ValueFormats[pass] = Format(game, "#C%d %s");
        t.style10Formats[pass] = line;
        t.pairFormats[pass] = Format(game, "#Y#C%s  %s");
        t.columnFormats[pass] = line;
    }
    t.pairExtentFormat = Format(game, "%s  %s");
    b.rising = {0.0f, 170.0f, 2.0f};

    Writer w;
    const auto* words = reinterpret_cast<const uint8_t*>(&b);
    for (uint32_t i = 0; i < sizeof(b) / 4; ++i) {
        uint32_t word;
        std::memcpy(&word, words + 4 * i, 4);
        w.U32(word);
    }
    const uint32_t at = game.Place(w.Take(), 4);
    game.Note("archive " + std::to_string(kBootArchive) +
              " members 200, 201, 202: presentation one's three pictures; 250: presentation two's first picture; 64: "
              "its second file (an offset table: a picture, then the scrolling list's script of nine entries)");
    game.Note(
        "image: the two presentations' values (a placed block the character presentation's block names in its last "
        "word): sequence one's script of " +
        std::to_string(ScriptOne().size()) +
        " records, its later pictures queued at frames 40 and 70, finished at "
        "110; sequence two's script of " +
        std::to_string(ScriptTwo().size()) +
        " records (record 69 the one it patches), its second file queued at frame 30 and shown at 60 with the list, "
        "its picture widening from frame 40 for 20 frames, finished at 240; the list's layout and formats, its rise "
        "of 2 a frame over its first 170 frames");
    return at;
}

}  // namespace fixture

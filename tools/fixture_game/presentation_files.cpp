// The character presentation in the fixture game, made up and small: its
// picture file and text file, in archive 3; the character table every
// fixture character's entry of which names the character's files; the
// timeline's script; and the host-side block of its values
// (presentation_files.h).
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

// The text file: texts 1 to 6 (sequence one's, which no road shows) and 7
// to 10 (every character's four, three lines at most each).
const std::vector<std::string>& PresentationTexts() {
    static const std::vector<std::string> texts = {
        "Sequence one's first text",
        "Sequence one's second text",
        "Sequence one's third text",
        "Sequence one's fourth text",
        "Sequence one's fifth text",
        "Sequence one's sixth text",
        "A fighter of the fixture game\nwho walks up\nand jabs",
        "Its kick\nreaches far",
        "It won the course",
        "The end",
    };
    return texts;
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

Bytes CharacterTable() {
    Writer w;
    for (uint32_t c = 0; c < kPresentationCharacters; ++c)
        w.U16(static_cast<uint16_t>(kPresentationPictureMember))
            .U16(static_cast<uint16_t>(kPresentationMusicTrack))
            .U32(static_cast<uint32_t>(kPresentationFirstText));
    return w.Take();
}

// The captions' print: the mode byte as the proportional switch, the colour
// from the caption's four floats, a marker (icon 0) and a gap of 4 pixels
// written in the text itself, then the line (the month and year the caption
// hands after it are not printed).
constexpr const char* kPlainCaptionFormat = "#P%C$Q0/$R4/%s";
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
    game.Note("archive " + std::to_string(kBootArchive) + " member " + std::to_string(kPresentationPictureMember) +
              ": the character presentation's picture (an offset table whose entry 0 is a set of two textures, a "
              "64x64 portrait and a 32x32 emblem); member " +
              std::to_string(kPresentationTextMember) + ": its text file (one table of language " +
              std::to_string(kTextLanguage) +
              ", ten made-up texts: sequence one's and the characters' four of one to three lines)");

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
    v.sequenceValues = AddPresentationSequenceFiles(game);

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
        "270; the sprites' 1280 x 720 screen; the captions' print format");
}

}  // namespace fixture

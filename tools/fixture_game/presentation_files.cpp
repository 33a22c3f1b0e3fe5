// The character presentation in the fixture game, made up and small: its
// picture file and text file in archive 3, the character table every fixture
// character's entry of which names them, the timeline's script that shows the
// picture and the texts, and the host-side block of its values
// (presentation_files.h).
#include "tools/fixture_game/presentation_files.h"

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

// The four texts, three lines at most each (a line per caption of the
// script).
const std::vector<std::string>& PresentationTexts() {
    static const std::vector<std::string> texts = {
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
        {5, 0, 0, 0, 0, {}},                              // texture set 0, clipped sprites
        {8, 0, 0, 0, 0, {40.0f, 40.0f, 1240.0f, 680.0f}},  // the clip of the sprites made after it
        {0, 0, 0, 0, 0, {160.0f, 120.0f, 0.0f, 0.5f, 0.0f, 0.0f}},  // the picture, drifting right
        {4, 0, 0, 0, 30, {0.0f, 1.0f}},                             // its alpha from 0 to 1 in 30 frames
        {6, 10, 0, 20, 200, {600.0f, 120.0f}},                      // text 1's lines, proportional
        {6, 20, 1, 20, 190, {600.0f, 150.0f}},
        {6, 30, 2, 20, 180, {600.0f, 180.0f}},
        {3, 40, 0, 0, 0, {0.0f, 0.25f, 0.0f}},                 // the picture drifts down instead
        {7, 60, 3, 10, 120, {600.0f, 260.0f}},                 // text 2's lines, fixed width
        {7, 60, 4, 10, 120, {600.0f, 290.0f}},
        {9, 60, 0, 0, 0, {96.0f, 96.0f}},                      // the picture grows
        {2, 80, 0, 1 << 24, 0, {}},                            // and shows the emblem
        {6, 90, 6, 15, 150, {600.0f, 360.0f}},                 // text 3
        {6, 120, 9, 15, 120, {600.0f, 420.0f}},                // text 4
        {5, 100, 0, 0, 1, {}},                                 // plain sprites from here on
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
    game.Note("archive " + std::to_string(kBootArchive) + " member " + std::to_string(kPresentationPictureMember) +
              ": the character presentation's picture (an offset table whose entry 0 is a set of two textures, a "
              "64x64 portrait and a 32x32 emblem); member " +
              std::to_string(kPresentationTextMember) + ": its text file (one table of language " +
              std::to_string(kTextLanguage) + ", four made-up texts of one to three lines)");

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

    Writer w;
    w.U32(kPresentationValuesMagic).U32(v.characterTable).U32(v.characterCount).U32(v.script);
    w.F32(v.fadeOutStart).F32(v.fadeOutLength).F32(v.end);
    for (int32_t file : v.textFileByLanguage) w.U32(static_cast<uint32_t>(file));
    w.F32(v.screenRight).F32(v.screenBottom).F32(v.baseSize).F32(v.offsetFactor).F32(v.sizeFactor);
    w.F32(v.viewX).F32(v.viewY).F32(v.viewDistance);
    w.U32(v.positionedFormat).U32(static_cast<uint32_t>(v.positionedScale)).U32(v.plainFormat).F32(v.plainTextSize);
    const Bytes block = w.Take();
    static_assert(sizeof(PresentationValues) == 4 * 27);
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

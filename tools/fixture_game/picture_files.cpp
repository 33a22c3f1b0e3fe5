// The pictures of the attract loop and of the endings in the fixture game:
// the front-end data file the pictures mode reads (its first two sections
// the two texture sets the records roll shows over), made up and small.
#include <string>

#include "game/flow/modes/front_modes.h"
#include "game/records/image_constants.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/picture_files.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

// Section 1: the roll's own set (its rows' portraits, by the id list's
// entries); section 0: the set its backdrop layer draws from.
constexpr uint32_t kPortraitCount = 40;
constexpr uint32_t kBackdropCount = 4;

Bytes SetOf(const char* prefix, uint32_t count, uint32_t width, uint32_t height, uint32_t seed) {
    std::vector<game::render::device_testing::ParEntry> entries;
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t argb = 0xFF000000u | ((n + seed) * 0x00132537u & 0x00FFFFFFu);
        entries.push_back(
            {std::string(prefix) + std::to_string(100 + n).substr(1) + ".tex", 0, TextureImage(width, height, argb)});
    }
    return game::render::device_testing::BuildParFile(entries);
}

// The task classes of the records screen the pictures show over their
// sets: the roll (its per-frame step) and its header (the slide of its
// pieces, and its title drawn as the task's hook).
constexpr uint32_t kUpdateScreenHeaderSlide = 0x82175AD8, kDrawScreenHeader = 0x82175D38;
// The time rows the roll of a time table (kind 0, the pictures' first) shows:
// a caption window with the row's time drawn below it, as their hook.
constexpr uint32_t kDrawCaptionWindowWithCounts = 0x82175380;

// The roll's pace (its timer counts the frame step, a frame each) and places
// on the made-up 1280 x 720 screen: each row's two intro panels sweep in from
// both sides in 15 frames, the row drops in on line 120 and scrolls down 8 a
// frame, the next row follows once it is 80 further; rows fade in over half
// a second and out over half a second; the best three rows stay on lines
// 120, 280 and 360 (two rows: 200 and 280), the others leave past 760.
game::frontend::RecordsRollImageData RollValues() {
    game::frontend::RecordsRollImageData d;
    d.sweepRate = 1.0f / 15.0f;
    d.sineFactor = 1.5707964f;  // a quarter turn: the sweep eases out
    const float a[2][4] = {{-400.0f, 200.0f, 0.0f, 1.0f}, {200.0f, 200.0f, 0.0f, 1.0f}};
    const float b[2][4] = {{1680.0f, 260.0f, 0.0f, 1.0f}, {700.0f, 260.0f, 0.0f, 1.0f}};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i) {
            d.introKeysA[k][i] = a[k][i];
            d.introKeysB[k][i] = b[k][i];
        }
    d.introFade = 1.0f;
    d.initialFade = 0.0f;
    d.spawnLine = 120.0f;
    d.spacingLine = 200.0f;
    d.stopLine2 = 200.0f;
    d.stopLine3 = 280.0f;
    d.stopLine4 = 360.0f;
    d.secondRowLine = 280.0f;
    d.exitLine = 760.0f;
    d.scrollSpeed = 8.0f;
    d.fadeInStep = 2.0f;
    d.fadeOutLength = 0.5f;
    return d;
}

void PutTaskClass(FixtureGame& game, uint32_t at, uint32_t start, uint32_t update, uint32_t end, uint32_t hook) {
    game.Put32(at + 0, start);
    game.Put32(at + 4, update);
    game.Put32(at + 8, end);
    game.Put32(at + 12, hook);
}

}  // namespace

void AddPictureFiles(FixtureGame& game) {
    using ::game::flow::kBootArchive;
    using ::game::flow::kFrontEndFileMember;
    const Bytes file =
        OffsetTableBlock({SetOf("back", kBackdropCount, 64, 32, 7), SetOf("face", kPortraitCount, 16, 16, 3)});
    PutOwnMember(game, kBootArchive, kFrontEndFileMember, file, "the front-end data file");
    game.Note("archive " + std::to_string(kBootArchive) + " member " + std::to_string(kFrontEndFileMember) +
              ": the front-end data file (" + std::to_string(file.size()) +
              " bytes), which the pictures mode reads: "
              "section 0 the backdrop's texture set (" +
              std::to_string(kBackdropCount) + " textures 64x32), section 1 the records roll's set (" +
              std::to_string(kPortraitCount) + " portraits 16x16); no voice bank");
    game::frontend::RecordsRollImageData roll = RollValues();
    game.Put32(kPictureValuesAddress, kPictureValuesMagic);
    const std::array<float*, kRollFloatCount> floats = RollFloats(roll);
    for (size_t i = 0; i < floats.size(); ++i)
        game.PutFloat(kPictureValuesAddress + kPictureValuesOffset + 4 * static_cast<uint32_t>(i), *floats[i]);
    game.Note(
        "image: the records roll's values (a fixture block the headless world reads, ApplyPictureValues): each row's "
        "intro panels sweep in from both sides in 15 frames, the row drops in on line 120 and scrolls down 8 a "
        "frame, the next row follows 80 below; the best three rows stay on lines 120, 280 and 360, the "
        "others leave past 760");
    namespace image = ::game::image;
    PutTaskClass(game, image::kRecordsScreenDescriptor, 0, PlaceholderAddress("game::frontend::UpdateRecordsRoll"), 0,
                 0);
    PutTaskClass(game, image::kScreenHeaderDescriptor, 0, kUpdateScreenHeaderSlide, 0, kDrawScreenHeader);
    PutTaskClass(game, image::kTimeRowDescriptor, 0, 0, 0, kDrawCaptionWindowWithCounts);
    game.Note(
        "image: the records screen's task classes: the roll (its step each frame), its header (the slide each "
        "frame, the title drawn as its hook) and its time rows (the caption window and the row's time drawn as "
        "their hook)");
}

}  // namespace fixture

// The HUD's files in the fixture game: the resident data file, whose entries
// are the HUD's texture set and the front end's layouts, and the start-up
// resource file the boot load reads before it; and the image value the life
// step shows a life on the HUD's bar with.
#include <string>

#include "game/flow/modes/front_modes.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/records/image_constants.h"
#include "tools/fixture_game/fighter_files.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

namespace {

// A fixture value: the life gauge's scale, one over the most life a fighter
// has (the fight rules' 100), so that a full life fills the HUD's bar and the
// bar's span is the share of life left. The same image float is read as the
// health's effect scale and, in the throw reaction, as the factor per unit of
// health below the reference: a share of the most life in both.
constexpr float kLifeGaugeScale = 1.0f / 100.0f;

// A fixture value: the HUD's clock step a frame, 1/30: a falling piece of a
// life bar fades over its half-unit lifetime in about sixteen frames and then
// ends. The same image float is the timer's blink speed (turns a frame per
// second below the low mark) and the menu hub's idle rate.
constexpr float kHudClockStep = 1.0f / 30.0f;

// The side portraits by the timer are cells of one texture of the HUD's set
// (its texture 11, 128 x 32 texels): four cells of 32 x 32, cell 0 the
// portrait the HUD starts with (region 1), then one per fixture character in
// their order. A region is the cell's top-left corner in texture coordinates
// and its width in screen units; the region scale turns a width into a
// texture-coordinate span, the region height is the cell's (the texture's).
constexpr uint32_t kPortraitCells = 4;
constexpr float kPortraitWidth = 32.0f;
constexpr float kRegionWidthScale = 1.0f / 128.0f;
constexpr float kRegionHeight = 1.0f;
constexpr uint32_t kStartPortraitRegion = 1;

void PutPortraitRegion(FixtureGame& game, uint32_t region, uint32_t cell) {
    const uint32_t at = ::game::frontend::kPortraitRegionsAddress + 12 * region;
    game.PutFloat(at, static_cast<float>(cell) / static_cast<float>(kPortraitCells));
    game.PutFloat(at + 4, 0.0f);
    game.PutFloat(at + 8, kPortraitWidth);
}

void AddPortraits(FixtureGame& game) {
    game.PutFloat(::game::image::kRegionWidthScale, kRegionWidthScale);
    game.PutFloat(::game::image::kRegionHeight, kRegionHeight);
    PutPortraitRegion(game, kStartPortraitRegion, 0);
    // The characters take the cells after the first in turn (the course's
    // opponents after the first three share theirs).
    std::string cells;
    uint32_t k = 0;
    for (const FixtureCharacter& c : FixtureCharacters()) {
        const uint32_t cell = 1 + k % (kPortraitCells - 1);
        PutPortraitRegion(game, static_cast<uint32_t>(c.id), cell);
        cells += ", character " + std::to_string(c.id) + " cell " + std::to_string(cell);
        ++k;
    }
    game.Note(
        "image: the HUD's portrait regions (12-byte entries by character code: u, v, width), cells of 32 x 32 "
        "of texture 11 of the HUD's set: region 1 (the portrait the HUD starts with) cell 0" +
        cells + "; the region scale 1/128 and height 1");
}

}  // namespace

void AddHudFiles(FixtureGame& game) {
    game.PutFloat(::game::image::kAt820126A4, kLifeGaugeScale);
    game.Note(
        "image: the life gauge's scale, 0.01, one over the most life (a full life fills the HUD's bar; also "
        "the health's effect scale and the throw reaction's factor per unit of health)");
    game.PutFloat(::game::image::kAt820067A0, kHudClockStep);
    game.Note(
        "image: the HUD's clock step a frame, 1/30 (a life bar's falling piece fades and ends in about sixteen "
        "frames; also the timer's blink speed and the menu hub's idle rate)");
    AddPortraits(game);
    const Bytes resident = ResidentDataFile();
    PutOwnMember(game, game::flow::kBootArchive, game::flow::kResidentDataMember, resident, "the resident data file");
    std::string named;
    for (const HudTexture& t : HudTextures())
        named += (named.empty() ? "" : ", ") + std::to_string(t.number) + " " + t.role + " " + std::to_string(t.width) +
                 "x" + std::to_string(t.height);
    game.Note("archive " + std::to_string(game::flow::kBootArchive) + " member " +
              std::to_string(game::flow::kResidentDataMember) + ": the resident data file (" +
              std::to_string(resident.size()) +
              " bytes): entry 0 the front end's sprite (16x16), entry 1 the HUD's texture set of " +
              std::to_string(kHudTextureCount) + " textures (" + named +
              ", the others 8x8 icons), entry 2 an empty character variant table, entries 3 and 7 map layouts and 4 "
              "and 8 list layouts of one cell each (3 and 4 with the map's grid, below), entry 5 the computer "
              "opponent's level tables by game mode (levels "
              "rising bout by bout and difficulty by difficulty, a behaviour set a bout), entry 6 the practice marker "
              "(16x16), entry 9 the information panel's "
              "icons (16x16), which the selection screen draws");
    const Bytes startup = StartupResourceFile();
    PutOwnMember(game, game::flow::kBootArchive, game::flow::kStartupResourceMember, startup,
                 "the start-up resource file");
    game.Note("archive " + std::to_string(game::flow::kBootArchive) + " member " +
              std::to_string(game::flow::kStartupResourceMember) + ": the start-up resource file (" +
              std::to_string(startup.size()) +
              " bytes): entry 0 the debug text's font textures (one 128x64 texture), entry 1 its icon textures (one "
              "192x64 texture), entries 2 and 3 the vertex and pixel shader sets");
}

}  // namespace fixture

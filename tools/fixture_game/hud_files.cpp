// The HUD's files in the fixture game: the resident data file, whose entries
// are the HUD's texture set and the front end's layouts, and the start-up
// resource file the boot load reads before it; and the image value the life
// step shows a life on the HUD's bar with.
#include <string>

#include "game/flow/modes/front_modes.h"
#include "game/platform/image_constants.h"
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

}  // namespace

void AddHudFiles(FixtureGame& game) {
    game.PutFloat(::game::image::kAt820126A4, kLifeGaugeScale);
    game.Note(
        "image: the life gauge's scale, 0.01, one over the most life (a full life fills the HUD's bar; also "
        "the health's effect scale and the throw reaction's factor per unit of health)");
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
              "and 8 list layouts of one cell each, entry 6 the practice marker (16x16)");
    const Bytes startup = StartupResourceFile();
    PutOwnMember(game, game::flow::kBootArchive, game::flow::kStartupResourceMember, startup,
                 "the start-up resource file");
    game.Note("archive " + std::to_string(game::flow::kBootArchive) + " member " +
              std::to_string(game::flow::kStartupResourceMember) + ": the start-up resource file (" +
              std::to_string(startup.size()) +
              " bytes): entry 0 the debug text's font textures (one 128x64 texture), entry 1 its icon textures (one "
              "192x64 texture), entries 2 and 3 empty vertex and pixel shader sets");
}

}  // namespace fixture

// The HUD's files in the fixture game: the resident data file, whose entries
// are the HUD's texture set and the front end's layouts.
#include <string>

#include "game/flow/modes/front_modes.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

void AddHudFiles(FixtureGame& game) {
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
}

}  // namespace fixture

// The computer opponent's data files of the fixture game.
#include <string>

#include "game/opponent/cpu_data.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

void AddOpponentData(FixtureGame& game) {
    const Bytes file = OpponentDataFile();
    for (int number : kOpponentDataNumbers)
        PutOwnMember(game, game::opponent::kCpuDataArchive, number, file, "the opponent data");
    std::string moves;
    for (const OpponentMove& m : OpponentMoves()) moves += std::string(moves.empty() ? "" : ", ") + m.name;
    game.Note("archive " + std::to_string(game::opponent::kCpuDataArchive) +
              " members 0..2: the computer opponent's data (" + std::to_string(file.size()) + " bytes each): actions " +
              moves + ", each weighted alike in every behaviour set; an empty move list");
}

}  // namespace fixture

// The computer opponent's data files of the fixture game.
#include <string>

#include "game/opponent/cpu_data.h"
#include "game/records/image_constants.h"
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
              " members 0..2: the computer opponent's data (" + std::to_string(file.size()) +
              " bytes each): action 0 no action (an empty entry of no weight), then actions " + moves +
              ", each weighted alike in every behaviour set, the walk in a walk cycle a press three times, the "
              "strikes' reaches the distances their spheres land within; an empty move list");
    game.Note(
        "fighters: a computer-played fighter's moves read its pad words as the game writes them: the keypad "
        "directions 0x0400 toward and 0x0800 away as presses (a walk cycle a press), 0x2000 up (a jump), the "
        "buttons 0x0200 and 0x0100 as presses (jab, kick), the guard button 0x0040 held (bit 3 of the button word)");
    // The game's random floats are the low 23 bits of a generator's value
    // times this scale: draws in [0, 1), which the opponent's choices and
    // chances are drawn with.
    game.PutFloat(::game::image::kUnitScale23, 1.0f / 8388608.0f);
    game.Note("image: the scale of the random floats, 2^-23 (draws in [0, 1))");
    const Bytes common = CommonDataBlock();
    PutOwnMember(game, kCommonDataArchive, kCommonDataMember, common, "the common data block");
    game.Note("archive " + std::to_string(kCommonDataArchive) + " member " + std::to_string(kCommonDataMember) +
              ": the common data block (" + std::to_string(common.size()) +
              " bytes): entry 1 a stage environment of mode 0 (nothing applied); entry 0 empty");
}

}  // namespace fixture

// The fixture game's data for a game the computer wins: what a lost course's
// way to its end reads (the progress save's result byte the load screen after
// a game waits on, survival's counted characters).
#include <string>

#include "game/frontend/results/result_screens.h"
#include "game/progress/unlocks/unlock_table.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fighter_files.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

namespace {

namespace fe = ::game::frontend;

// Survival's count screen lists the characters of this table that were
// beaten, in its order, with their counts: every fixture character, each an
// id byte and its name, as the name boxes' table holds them.
void AddCountedCharacters(FixtureGame& game) {
    std::string listed;
    uint32_t k = 0;
    for (const FixtureCharacter& c : FixtureCharacters()) {
        const std::string name = "FIGHTER " + std::to_string(c.id);
        Bytes entry(fe::kCharacterNameEntrySize, 0);
        entry[0] = static_cast<uint8_t>(c.id);
        for (size_t i = 0; i < name.size() && i + 2 < entry.size(); ++i) entry[1 + i] = static_cast<uint8_t>(name[i]);
        game.PutBytes(fe::kCountedCharacterTableAddress + fe::kCharacterNameEntrySize * k, entry);
        listed += (listed.empty() ? "" : ", ") + std::to_string(c.id);
        ++k;
    }
    for (; k < fe::kCharacterNameCount; ++k)
        game.Put8(fe::kCountedCharacterTableAddress + fe::kCharacterNameEntrySize * k, 0xFF);
    game.Note("image: the characters survival's count screen counts, in its order: " + listed +
              " (each with its name); the other entries id -1");
}

}  // namespace

void AddComputerFiles(FixtureGame& game) {
    // A game lost to the computer ends on the load screen after the game,
    // which holds while a progress save runs: the save's result byte starts
    // idle.
    game.Put8(::game::progress::kProgressSaveResultAddress, 1);
    game.Note("image: the progress save's result byte, 1 (idle: no save runs as the game starts)");
    AddCountedCharacters(game);
}

}  // namespace fixture

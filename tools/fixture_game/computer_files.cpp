// The fixture game's data for the computer opponent and a game it wins: the
// opponent's values block (read before the boot into the opponent's named
// places), and what a lost course's way to its end reads (the progress save's
// result byte the load screen after a game waits on, survival's counted
// characters).
#include <cstring>
#include <string>

#include "game/frontend/results/result_screens.h"
#include "game/progress/unlocks/unlock_table.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fighter_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/opponent_values.h"

namespace fixture {

// action_classes.cpp: the action objects' class tables, named by `values`.
void AddActionClassTables(FixtureGame& game, game::opponent::CpuImageData& values);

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

// The opponent's values block: the letters, the sizes, the host record word
// by word (its bytes as the host holds them, each word stored big-endian, as
// the reader copies them back), then the band limits of every character.
void AddOpponentValues(FixtureGame& game) {
    using game::opponent::CpuImageData;
    CpuImageData values = OpponentValues();
    AddActionClassTables(game, values);
    game.Put32(kOpponentValuesAddress, kOpponentValuesMagic);
    game.Put32(kOpponentValuesAddress + 4, sizeof(CpuImageData));
    game.Put32(kOpponentValuesAddress + 8, kOpponentBandTableBytes);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&values);
    for (uint32_t at = 0; at < sizeof values; at += 4) {
        uint32_t word;
        std::memcpy(&word, bytes + at, 4);
        game.Put32(kOpponentValuesAddress + kOpponentValuesHeader + at, word);
    }
    for (uint32_t c = 0; c < static_cast<uint32_t>(game::opponent::kCpuCharacterCount); ++c)
        for (uint32_t k = 0; k < 5; ++k)
            game.PutFloat(kOpponentBandTableAddress + 20u * c + 4u * k, kOpponentBandLimits[k]);
    game.Note(
        "image: the computer opponent's values (its chances, attack and movement rows by level, the reach search, "
        "the tactic decision's chances, the edge probe), made up by role, and its band table (the distances 1.3, "
        "2.2, 3.4 and 5.0 part the bands, every character alike), in the fixture's block at 0x82667000");
}

}  // namespace

void AddComputerFiles(FixtureGame& game) {
    AddOpponentValues(game);
    // A game lost to the computer ends on the load screen after the game,
    // which holds while a progress save runs: the save's result byte starts
    // idle.
    game.Put8(::game::progress::kProgressSaveResultAddress, 1);
    game.Note("image: the progress save's result byte, 1 (idle: no save runs as the game starts)");
    AddCountedCharacters(game);
}

}  // namespace fixture

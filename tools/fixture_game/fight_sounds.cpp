// The fight's sounds in the fixture game: the initial sound data with the
// effect sounds, and a sound pack for each fixture character.
#include <string>

#include "game/records/fighter_record.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

namespace {

// A big-endian value the image holds already, or 0 where nothing was put.
uint32_t ImageValue(const FixtureGame& game, uint32_t address, uint32_t size) {
    const Bytes& image = game.payload();
    if (address < kImageBase || address - kImageBase + size > image.size()) return 0;
    uint32_t v = 0;
    for (uint32_t k = 0; k < size; ++k) v = v << 8 | image[address - kImageBase + k];
    return v;
}

}  // namespace

void AddFightSounds(FixtureGame& game) {
    using game::fight::CharacterInfoRecord;
    const Bytes initial = InitialSoundData();
    PutOwnMember(game, kFightSoundArchive, kInitialSoundMember, initial, "the initial sound data");
    game.Note(
        "archive " + std::to_string(kFightSoundArchive) + " member " + std::to_string(kInitialSoundMember) +
        ": the initial sound data (" + std::to_string(initial.size()) +
        " bytes): bank 0 of pool 0 with the 35 effect sounds: light, middle and heavy hit, guard, light and "
        "heavy swing, fall, landing, step, throw, get-up, round call, then short blips; banks 1 and 2 a blip each; "
        "bank 3 the announcer's 52 clips; the sound's host-side load table names this archive and member, and "
        "the packs' letters 'SPK' (ApplyFightSoundValues)");
    // The characters the fighters' files gave an information record, at the
    // members their base numbers name.
    for (int id = 1; id <= 32; ++id) {
        const uint32_t record = game::fight::kCharacterInfoTableAddress + sizeof(CharacterInfoRecord) * id;
        if (ImageValue(game, record + offsetof(CharacterInfoRecord, present), 4) == 0) continue;
        const int base =
            static_cast<int16_t>(ImageValue(game, game::fight::kCharacterBaseNumberTableAddress + 2 * id, 2));
        const Bytes pack = CharacterSoundPack(id);
        for (int set = 0; set < 3; ++set)
            PutOwnMember(game, kFightSoundArchive, base + kCharacterSoundOffset + set, pack, "a character's sound set");
        game.Note("archive " + std::to_string(kFightSoundArchive) + " members " +
                  std::to_string(base + kCharacterSoundOffset) + ".." +
                  std::to_string(base + kCharacterSoundOffset + 2) + ": character " + std::to_string(id) +
                  "'s sound sets 0..2 (one pack of " + std::to_string(pack.size()) +
                  " bytes): ten voice sounds (shouts, hurts, fall, breaths, win, lose) and four voice lines");
    }
}

}  // namespace fixture

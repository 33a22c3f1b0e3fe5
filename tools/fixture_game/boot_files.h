// The fixture game's boot files beside the mode table: the language text
// file, the table that names it by language, the sound's pool table, and the
// host-side values of the text and the sound the headless world sets before
// the game's boot, as it sets the stage's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/flow/modes/front_modes.h"
#include "game/sound/sound_frontend.h"
#include "game/sound/sound_manager.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "tests/game/text/text_table_builder.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fighter_sound_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/grid_files.h"
#include "tools/fixture_game/movie_files.h"
#include "tools/fixture_game/music_files.h"

namespace fixture {

// The boot's values in the image (the fixture's own stretch, a page below
// the spawned objects' values): the letters 'BOOT', then the text file numbers (rows
// of nine words, one per language: row 0 category 0, row 1 the main text
// file), then the sound manager's four pools.
inline constexpr uint32_t kBootValuesAddress = 0x8266C000;
inline constexpr uint32_t kBootValuesMagic = 0x424F4F54;  // "BOOT"
inline constexpr uint32_t kTextFileRows = 2;
inline constexpr uint32_t kTextFileTableOffset = 8;
inline constexpr uint32_t kSoundPoolTableOffset = 0x60;
static_assert(kTextFileTableOffset + 4 * 9 * kTextFileRows <= kSoundPoolTableOffset);

// The main text file of the language the boot sets (language 1, the console
// language of the fixture): member 7 of the boot archive, whatever the
// language (the other languages find no table of theirs in it and show the
// empty texts).
inline constexpr int kMainTextMember = 7;
inline constexpr int32_t kTextLanguage = 1;

// The main text file: ten tables (kinds 1..8, 15 and 16), each of the
// language, with a few made-up texts named after their table, and the texts
// the screens look up by id (`named`) in their places; a table reaches as far
// as its last named text, the texts before it named after their table.
inline Bytes MainTextFile(const std::vector<NamedText>& named = {}) {
    std::vector<std::vector<uint8_t>> tables;
    const uint32_t kinds[10] = {1, 2, 3, 4, 5, 6, 7, 8, 15, 16};
    for (uint32_t kind : kinds) {
        std::vector<std::string> texts;
        for (int n = 1; n <= 3; ++n) texts.push_back("text " + std::to_string(n) + " of kind " + std::to_string(kind));
        for (const NamedText& t : named) {
            const uint32_t index = t.id & 0xFFFF;
            if (t.id >> 24 != kind || index == 0) continue;
            while (texts.size() < index)
                texts.push_back("text " + std::to_string(texts.size() + 1) + " of kind " + std::to_string(kind));
            texts[index - 1] = t.text;
        }
        tables.push_back(game::text::testing::TextTableBytes(kTextLanguage, texts));
    }
    return game::text::testing::TextFileBytes(tables);
}

// The sound manager's pools by role, each its banks of the three classes and
// the channel a class-1 request of it stops: pool 0 the effects (the initial
// data's banks), pools 1 and 2 the two players' (a character's sounds are
// its bank 3, the class-2 one), pool 3 the special sets.
struct SoundPool {
    int32_t classCount[3];
    int16_t exclusiveChannel;
    const char* role;
};
inline constexpr SoundPool kSoundPools[4] = {
    {{10, 0, 0}, 0, "the effects"},
    {{2, 1, 1}, 5, "player 1's"},
    {{2, 1, 1}, 6, "player 2's"},
    {{3, 0, 0}, 0, "the special sets"},
};

// Fixture values, by role: every channel's base level, channel 1's and the
// music's levels (full), and the factor that turns an entry's volume
// (0..127) into a level.
inline constexpr float kChannelBaseLevel = 1.0f;
inline constexpr float kEntryVolumeScale = 1.0f / 127.0f;

// The host-side values of the boot's text and sound, for the headless world
// to set before the boot runs: the text file numbers and the pools from the
// image's boot values (nothing when the image holds none), the levels, and
// the fight's sound values, the music's, the fighters' and the map grid's.
// False when the image holds no boot values.
inline bool ApplyBootValues() {
    if (guest::Load32(kBootValuesAddress) != kBootValuesMagic) return false;
    game::text::g_textImageData.fileIdTable = kBootValuesAddress + kTextFileTableOffset;
    game::text::g_textImageData.fileIdRows = guest::Load32(kBootValuesAddress + 4);
    game::sound::SoundFrontEndImageData& front = game::sound::g_soundFrontEndImageData;
    front.poolTable = kBootValuesAddress + kSoundPoolTableOffset;
    front.channelOneLevel = kChannelBaseLevel;
    front.musicBaseLevel = kChannelBaseLevel;
    for (float& level : front.channelBaseLevels) level = kChannelBaseLevel;
    game::sound::g_soundManagerImageData.entryVolumeScale = kEntryVolumeScale;
    ApplyFightSoundValues();
    ApplyMusicValues();
    ApplyMovieValues();
    ApplyFighterSoundValues();
    ApplyGridValues();
    return true;
}

}  // namespace fixture

// The fixture game's music: two made-up music streams in the data folder (a
// looping theme every looping track plays, a short jingle every track that
// plays once), and the image's table that names them by track.
#include <string>

#include <fmt/format.h>

#include "game/sound/music.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/music_files.h"

namespace fixture {

namespace {

// The tracks the music plays once (the rest loop).
bool PlaysOnce(int track) {
    return (track >= 4 && track <= 8) || track == 24 || track == 25 || (track >= 62 && track <= 66) || track == 68;
}

}  // namespace

void AddMusicFiles(FixtureGame& game) {
    const Bytes theme = MusicTheme(), jingle = MusicJingle();
    const std::string part = kMusicPathPart;
    game.PutFile(kMusicThemeName + part, theme);
    game.PutFile(kMusicJingleName + part, jingle);

    // The block: magic, the format's and the part's addresses, the track
    // count, the track table, then the strings.
    uint32_t at = kMusicValuesAddress + kMusicTrackTableOffset + 4u * game::sound::kMusicTrackCount;
    auto putString = [&](const char* text) {
        const uint32_t where = at;
        game.PutText(where, text);
        at += static_cast<uint32_t>(std::char_traits<char>::length(text)) + 1;
        return where;
    };
    const uint32_t format = putString(kMusicPathFormat), partAt = putString(kMusicPathPart);
    const uint32_t themeAt = putString(kMusicThemeName), jingleAt = putString(kMusicJingleName);
    if (at > kMusicValuesAddress + kMusicValuesSize) return;
    game.Put32(kMusicValuesAddress, kMusicValuesMagic);
    game.Put32(kMusicValuesAddress + 4, format);
    game.Put32(kMusicValuesAddress + 8, partAt);
    game.Put32(kMusicValuesAddress + 12, static_cast<uint32_t>(game::sound::kMusicTrackCount));
    for (int track = 0; track < game::sound::kMusicTrackCount; ++track)
        game.Put32(kMusicValuesAddress + kMusicTrackTableOffset + 4u * static_cast<uint32_t>(track),
                   PlaysOnce(track) ? jingleAt : themeAt);
    game.Note(
        "file " + std::string(kMusicThemeName) + part + ": the music theme (a music stream of " +
        std::to_string(theme.size()) +
        " bytes: 1.5 s of a slow rising tone, mono 16-bit PCM, looped for ever), which every looping track plays");
    game.Note("file " + std::string(kMusicJingleName) + part + ": the music jingle (a music stream of " +
              std::to_string(jingle.size()) +
              " bytes: 0.5 s of a rising tone, no loop), which every track that plays "
              "once plays");
    game.Note("image " + fmt::format("{:08X}", kMusicValuesAddress) +
              ": the music's values (the letters 'MUSC', the path format and part, the track count "
              "and each track's name: the theme or the jingle; ApplyMusicValues)");
}

}  // namespace fixture

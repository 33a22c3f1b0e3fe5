// The fixture game's music: the table that names the stream file of each
// music track (with the path format the music opens them by) in the image,
// and the host-side values the headless world sets from it before the boot.
#pragma once

#include <cstdint>

#include "game/sound/music.h"
#include "guest/kit.h"
#include "tools/fixture_game/fight_files.h"

namespace fixture {

// The music's values in the image, in the boot's page above the boot values:
// the letters 'MUSC', the addresses of the path format and of the part it
// appends, the track count, then one name address per track (the names and
// the two strings follow in the block).
inline constexpr uint32_t kMusicValuesAddress = 0x8266C800;
inline constexpr uint32_t kMusicValuesSize = 0x400;
inline constexpr uint32_t kMusicValuesMagic = 0x4D555343;  // "MUSC"
inline constexpr uint32_t kMusicTrackTableOffset = 0x10;

// The names the tracks open (the path format puts the part after them).
inline constexpr char kMusicPathFormat[] = "%s%s";
inline constexpr char kMusicPathPart[] = ".str";
inline constexpr char kMusicThemeName[] = "music_theme";
inline constexpr char kMusicJingleName[] = "music_jingle";

// A music stream of mono 16-bit samples at the fight sounds' rate, with a PCM
// loop block over all of them (`loopCount` 255: for ever; 0: no loop).
inline Bytes MusicStream(const FightSound& sound, uint32_t seed, uint8_t loopCount) {
    sound_files::StreamLayout layout;
    layout.format = sound_files::WaveFormat(0x0001, 1, kFightSoundRate, 16, 16);
    layout.data = SoundSamples(sound, seed);
    layout.loop = sound_files::PcmLoop(0, static_cast<uint32_t>(layout.data.size() / 2), loopCount);
    return sound_files::Stream(layout);
}
// The theme every looping track plays: 1.5 s of a slow rising tone, looped
// for ever; the jingle every track that plays once: 0.5 s, no loop.
inline Bytes MusicTheme() { return MusicStream({"theme", 220, 330, 1.5f, 0.0f}, 7, 255); }
inline Bytes MusicJingle() { return MusicStream({"jingle", 660, 990, 0.5f, 0.0f}, 8, 0); }

// The music's host-side values from the image's block: the track names, the
// path format and part. False (and nothing set) when the image holds no
// block, a track count other than the music's or a string outside the block.
inline bool ApplyMusicValues() {
    if (guest::Load32(kMusicValuesAddress) != kMusicValuesMagic) return false;
    if (guest::Load32(kMusicValuesAddress + 12) != static_cast<uint32_t>(game::sound::kMusicTrackCount)) return false;
    auto inBlock = [](uint32_t at) { return at >= kMusicValuesAddress && at < kMusicValuesAddress + kMusicValuesSize; };
    const uint32_t format = guest::Load32(kMusicValuesAddress + 4), part = guest::Load32(kMusicValuesAddress + 8);
    if (!inBlock(format) || !inBlock(part)) return false;
    for (int32_t t = 0; t < game::sound::kMusicTrackCount; ++t)
        if (!inBlock(guest::Load32(kMusicValuesAddress + kMusicTrackTableOffset + 4u * static_cast<uint32_t>(t))))
            return false;
    game::sound::MusicImageData& music = game::sound::g_musicImageData;
    music.trackNames = kMusicValuesAddress + kMusicTrackTableOffset;
    music.pathFormat = format;
    music.pathPart = part;
    return true;
}

}  // namespace fixture

// The fixture game's movies: a file for each of the built-in movies in the
// data folder, and the movie player's host-side values (the path format that
// joins the movies' directory and a movie's name, the position's scale) the
// headless world sets from the image before the boot.
#pragma once

#include <cstdint>

#include "game/render/device/movie_player.h"
#include "guest/kit.h"
#include "tools/fixture_game/music_files.h"

namespace fixture {

// The movies' values in the image, right after the music's block in its page:
// the letters 'MOVI', the path format's address, the position scale (a
// float), then the format's text.
inline constexpr uint32_t kMovieValuesAddress = kMusicValuesAddress + kMusicValuesSize;
inline constexpr uint32_t kMovieValuesSize = 0x100;
inline constexpr uint32_t kMovieValuesMagic = 0x4D4F5649;  // "MOVI"
inline constexpr uint32_t kMovieFormatOffset = 0x10;

// The player's path: the device's prefix, the movies' folder, the name and
// the files' part.
inline constexpr char kMoviePathFormat[] = "%s\\movie\\%s.vid";
inline constexpr char kMovieFolder[] = "movie";
inline constexpr char kMoviePart[] = ".vid";
// The player's position counts in milliseconds.
inline constexpr float kMoviePositionScale = 0.001f;

// The movie player's values from the image's block. False (and nothing set)
// when the image holds no block or its format lies outside it.
inline bool ApplyMovieValues() {
    if (guest::Load32(kMovieValuesAddress) != kMovieValuesMagic) return false;
    const uint32_t format = guest::Load32(kMovieValuesAddress + 4);
    if (format < kMovieValuesAddress + kMovieFormatOffset || format >= kMovieValuesAddress + kMovieValuesSize)
        return false;
    game::render::g_movieImageData.pathFormat = format;
    game::render::g_movieImageData.positionScale = guest::LoadFloat(kMovieValuesAddress + 8);
    return true;
}

}  // namespace fixture

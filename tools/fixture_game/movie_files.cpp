// The fixture game's movies: one small made-up file for each built-in movie
// (the player opens a movie only when its file is there; nothing decodes its
// frames, so each ends at its first), and the block of the player's values.
#include <string>

#include <fmt/format.h>

#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/movie_files.h"

namespace fixture {

void AddMovieFiles(FixtureGame& game) {
    for (const char* name : {"opening", "ending", "staff"}) {
        const std::string text = std::string("fixture movie: ") + name + "\n";
        game.PutFile(std::string(kMovieFolder) + "/" + name + kMoviePart, Bytes(text.begin(), text.end()));
    }
    const uint32_t format = kMovieValuesAddress + kMovieFormatOffset;
    game.PutText(format, kMoviePathFormat);
    game.Put32(kMovieValuesAddress, kMovieValuesMagic);
    game.Put32(kMovieValuesAddress + 4, format);
    game.PutFloat(kMovieValuesAddress + 8, kMoviePositionScale);
    game.Note(std::string("files ") + kMovieFolder + "/opening" + kMoviePart +
              ", ending and staff: the built-in "
              "movies (a line of text each; the player opens them, and each ends at its first frame)");
    game.Note("image " + fmt::format("{:08X}", kMovieValuesAddress) +
              ": the movie player's values (the letters 'MOVI', the path format that joins the movies' folder and "
              "a name, the position's scale; ApplyMovieValues)");
}

}  // namespace fixture

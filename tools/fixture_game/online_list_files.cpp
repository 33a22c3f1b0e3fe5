// The fixture game's search result list (online_list_files.h). The classes
// name the list's and the rows' routines by their console addresses.
#include "tools/fixture_game/online_list_files.h"

#include <cstdint>

#include "game/records/image_constants.h"

namespace fixture {

namespace {

// The list's routines (start, per-frame, end) and its rows'.
constexpr uint32_t kStartList = 0x82198800, kUpdateList = 0x82198470, kEndList = 0x821987A8;
constexpr uint32_t kStartRow = 0x82198DD8, kUpdateRow = 0x82199260, kEndRow = 0x82199550;

void PutTaskClass(FixtureGame& game, uint32_t at, uint32_t start, uint32_t update, uint32_t end) {
    game.Put32(at + 0, start);
    game.Put32(at + 4, update);
    game.Put32(at + 8, end);
    game.Put32(at + 12, 0);
}

}  // namespace

const std::vector<NamedText>& OnlineListTexts() {
    static const std::vector<NamedText> texts = {
        // The list's title; a row's context text by the session's first
        // context value (the fixture's sessions carry 0).
        {0x0F00003C, "CHOOSE A MATCH"},
        {0x0F00000F, "STANDARD MATCH"},
        {0x0F000010, "RANKED MATCH"},
    };
    return texts;
}

void AddOnlineListFiles(FixtureGame& game) {
    using namespace ::game::image;
    PutTaskClass(game, kSearchResultListDescriptor, kStartList, kUpdateList, kEndList);
    PutTaskClass(game, kSearchResultRowDescriptor, kStartRow, kUpdateRow, kEndRow);
    game.Note(
        "image: the search result list's task class (start: the rows of its first window, the background and "
        "the arrows; per-frame: the buttons, the arrows' blink and the cursor's moves; end: the texture set) and "
        "its rows' (start: the frame, the bars, the gauge, the icon and the texts; per-frame: their places; end)");
}

}  // namespace fixture

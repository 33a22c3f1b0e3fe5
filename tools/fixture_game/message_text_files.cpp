// The message text record of the text-entry screen's panels in the fixture
// game (message_text_files.h says what it is for).
#include "tools/fixture_game/message_text_files.h"

#include <string>

#include "game/frontend/lobby/message_text.h"
#include "game/frontend/text_entry/entry_screen.h"

namespace fixture {

void AddMessageTextFiles(FixtureGame& game) {
    // A whole record, cleared: the layout writes every field it reads.
    const uint32_t record = game.Place(Bytes(sizeof(::game::frontend::MessageTextLayout), 0));
    game.Put32(::game::frontend::kEntryPanelLayoutWordAddress, record);
    game.Note("image: the text-entry screen's panel layout word names a cleared message text record (" +
              std::to_string(sizeof(::game::frontend::MessageTextLayout)) +
              " bytes): its notice and question are laid out, measured and drawn there");
}

}  // namespace fixture

// The two-state icon's class: without it the icons of the online screens'
// player plates and cards ran nothing, and no screen asked whether a player
// of the session was talking.
#include "tools/fixture_game/peer_icon_files.h"

#include <cstddef>

#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

// The icon's start, which the image names at its own address.
constexpr uint32_t kShowTwoStateIcon = 0x82199A70;

void AddPeerIconFiles(FixtureGame& game) {
    using ::game::framework::TaskDescriptor;
    const uint32_t at = ::game::image::kTwoStateIconDescriptor;
    game.Put32(at + offsetof(TaskDescriptor, start), kShowTwoStateIcon);
    game.Put32(at + offsetof(TaskDescriptor, update), PlaceholderAddress("game::frontend::UpdatePeerStatusIcons"));
    game.Put32(at + offsetof(TaskDescriptor, end), 0);
    game.Put32(at + offsetof(TaskDescriptor, hook), 0);
    game.Note(
        "image: the two-state icon's descriptor (start: shown; update: the talking state of the session's player "
        "the icon stands for, one picture or the other)");
}

}  // namespace fixture

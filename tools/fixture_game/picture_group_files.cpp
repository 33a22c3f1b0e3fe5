// The picture gallery's other two groups in the fixture game
// (picture_group_files.h).
#include "tools/fixture_game/picture_group_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "game/frontend/hub/menu_hub.h"
#include "game/records/game_state.h"
#include "tools/fixture_game/gallery_screen_files.h"
#include "tools/fixture_game/menu_files.h"

namespace fixture {

namespace {

using ::game::frontend::MenuHubAction;
using ::game::frontend::MenuHubEntry;

int16_t g_firstGroupAction = -1;

constexpr uint32_t kCourseWord = ::game::flow::kGameStateAddress + offsetof(::game::flow::GameState, word24);

}  // namespace

void PutPictureGroupActions(Bytes& table) {
    const size_t first = table.size() / sizeof(MenuHubAction);
    g_firstGroupAction = static_cast<int16_t>(first);
    table.resize(sizeof(MenuHubAction) * (first + 2), 0);
    for (size_t i = 0; i < 2; ++i) {
        const size_t at = sizeof(MenuHubAction) * (first + i);
        // Kind 0 begins no game mode: the hub writes the course word and asks
        // for element screen A.
        SetBe16(table, at + offsetof(MenuHubAction, kind), 0);
        SetBe16(table, at + offsetof(MenuHubAction, modeArgument), 0);
        SetBe32(table, at + offsetof(MenuHubAction, variable), kCourseWord);
        SetBe32(table, at + offsetof(MenuHubAction, value), kPictureGroupWords[i]);
        SetBe16(table, at + offsetof(MenuHubAction, mode), static_cast<uint16_t>(kPictureGalleryMode));
        SetBe16(table, at + offsetof(MenuHubAction, unlockSlot), 0xFFFF);
    }
}

void AppendPictureGroupExtrasEntries(Bytes& list) {
    if (g_firstGroupAction < 0) {
        std::fprintf(stderr, "fixture_game: the picture groups' extras entries come before their action records\n");
        std::exit(1);
    }
    // The end entry is the first whose label is 0: the new entries take its
    // place and a new end entry follows them.
    size_t at = 0;
    while (at + sizeof(MenuHubEntry) <= list.size() && GetBe32(list, at + offsetof(MenuHubEntry, text)) != 0)
        at += sizeof(MenuHubEntry);
    list.resize(std::max(list.size(), at + 3 * sizeof(MenuHubEntry)), 0);
    for (size_t i = 0; i < 2; ++i, at += sizeof(MenuHubEntry)) {
        SetBe32(list, at + offsetof(MenuHubEntry, text), kPictureGroupLabels[i]);
        SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(g_firstGroupAction + int16_t(i)));
        SetBe32(list, at + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
    }
}

const std::vector<NamedText>& PictureGroupTexts() {
    static const std::vector<NamedText> texts = {{kPictureGroupLabels[0], "PICTURES II"},
                                                 {kPictureGroupLabels[1], "PICTURES III"}};
    return texts;
}

}  // namespace fixture

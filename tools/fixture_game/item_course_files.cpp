// The courses with the second value set in the fixture game
// (item_course_files.h).
#include "tools/fixture_game/item_course_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "game/frontend/hub/menu_hub.h"
#include "game/records/game_modes.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/menu_files.h"

namespace fixture {

namespace {

using ::game::frontend::MenuHubAction;
using ::game::frontend::MenuHubEntry;

// The first action record's index, once PutItemCourseActions has given it.
int16_t g_firstItemCourseAction = -1;

struct ItemCourse {
    int16_t mode;
    uint32_t variable, value;  // the word the hub sets, and its value (0, 0: none)
};
constexpr ItemCourse kItemCourses[2] = {
    {::game::flow::kGameModeTimeAttack, kCourseWordAddress, kTimeAttackCourse},
    {::game::flow::kGameModeArcade, 0, 0},
};

}  // namespace

void PutItemCourseActions(Bytes& table) {
    const size_t first = (table.size() + sizeof(MenuHubAction) - 1) / sizeof(MenuHubAction);
    g_firstItemCourseAction = static_cast<int16_t>(first);
    table.resize(sizeof(MenuHubAction) * (first + 2), 0);
    for (size_t i = 0; i < 2; ++i) {
        const size_t at = sizeof(MenuHubAction) * (first + i);
        // A match from the hub with the second value set; no unlock.
        SetBe16(table, at + offsetof(MenuHubAction, kind), static_cast<uint16_t>(kItemCourses[i].mode));
        SetBe16(table, at + offsetof(MenuHubAction, modeArgument), static_cast<uint16_t>(kItemCourseModeArgument));
        SetBe32(table, at + offsetof(MenuHubAction, variable), kItemCourses[i].variable);
        SetBe32(table, at + offsetof(MenuHubAction, value), kItemCourses[i].value);
        SetBe16(table, at + offsetof(MenuHubAction, mode), static_cast<uint16_t>(kMatchFromHub));
        SetBe16(table, at + offsetof(MenuHubAction, unlockSlot), 0xFFFF);
    }
}

void AppendItemCourseExtrasEntries(Bytes& list) {
    if (g_firstItemCourseAction < 0) {
        std::fprintf(stderr, "fixture_game: the item courses' extras entries come before their action records\n");
        std::exit(1);
    }
    // The end entry is the first whose label is 0: the new entries take its
    // place and a new end entry follows them.
    size_t at = 0;
    while (at + sizeof(MenuHubEntry) <= list.size() && GetBe32(list, at + offsetof(MenuHubEntry, text)) != 0)
        at += sizeof(MenuHubEntry);
    list.resize(std::max(list.size(), at + 3 * sizeof(MenuHubEntry)), 0);
    for (size_t i = 0; i < 2; ++i, at += sizeof(MenuHubEntry)) {
        SetBe32(list, at + offsetof(MenuHubEntry, text), kItemCourseLabels[i]);
        SetBe16(list, at + offsetof(MenuHubEntry, action),
                static_cast<uint16_t>(g_firstItemCourseAction + static_cast<int16_t>(i)));
        SetBe32(list, at + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
    }
}

const std::vector<NamedText>& ItemCourseTexts() {
    static const std::vector<NamedText> texts = {{kItemCourseLabels[0], "TIME ATTACK WITH ITEMS"},
                                                 {kItemCourseLabels[1], "ARCADE WITH ITEMS"}};
    return texts;
}

}  // namespace fixture

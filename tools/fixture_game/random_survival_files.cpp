// Survival's course 8 in the fixture game (random_survival_files.h).
#include "tools/fixture_game/random_survival_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/flow/match_rules/opponent_rules.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/records/game_modes.h"
#include "tools/fixture_game/menu_files.h"

namespace fixture {

namespace {

using ::game::flow::Mode6StepEntry;
using ::game::frontend::MenuHubAction;
using ::game::frontend::MenuHubEntry;

// The action record's index, once PutRandomSurvivalAction has given it.
int16_t g_randomSurvivalAction = -1;

constexpr int16_t kRandomOpponent = -2;

}  // namespace

void PutRandomSurvivalAction(Bytes& table) {
    const size_t at = (table.size() + sizeof(MenuHubAction) - 1) / sizeof(MenuHubAction) * sizeof(MenuHubAction);
    g_randomSurvivalAction = static_cast<int16_t>(at / sizeof(MenuHubAction));
    table.resize(at + sizeof(MenuHubAction), 0);
    // Survival, a match from the hub, the course word set to course 8; no unlock.
    SetBe16(table, at + offsetof(MenuHubAction, kind), static_cast<uint16_t>(::game::flow::kGameModeSurvival));
    SetBe16(table, at + offsetof(MenuHubAction, modeArgument), 0);
    SetBe32(table, at + offsetof(MenuHubAction, variable), kCourseWordAddress);
    SetBe32(table, at + offsetof(MenuHubAction, value), kRandomSurvivalCourse);
    SetBe16(table, at + offsetof(MenuHubAction, mode), static_cast<uint16_t>(kMatchFromHub));
    SetBe16(table, at + offsetof(MenuHubAction, unlockSlot), 0xFFFF);
}

void AppendRandomSurvivalExtrasEntry(Bytes& list) {
    if (g_randomSurvivalAction < 0) {
        std::fprintf(stderr, "fixture_game: the random survival's extras entry comes before its action record\n");
        std::exit(1);
    }
    // The end entry is the first whose label is 0: the new entry takes its
    // place and a new end entry follows it.
    size_t at = 0;
    while (at + sizeof(MenuHubEntry) <= list.size() && GetBe32(list, at + offsetof(MenuHubEntry, text)) != 0)
        at += sizeof(MenuHubEntry);
    list.resize(std::max(list.size(), at + 2 * sizeof(MenuHubEntry)), 0);
    SetBe32(list, at + offsetof(MenuHubEntry, text), kRandomSurvivalLabel);
    SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(g_randomSurvivalAction));
    SetBe32(list, at + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
}

const std::vector<NamedText>& RandomSurvivalTexts() {
    static const std::vector<NamedText> texts = {{kRandomSurvivalLabel, "SURVIVAL AT RANDOM"}};
    return texts;
}

void AddRandomSurvivalSteps(FixtureGame& game) {
    for (int k = 1; k <= kRandomSurvivalSteps; ++k) {
        const uint32_t at =
            ::game::flow::kMode6StepTableCourse8Address + sizeof(Mode6StepEntry) * static_cast<uint32_t>(k);
        game.Put16(at + offsetof(Mode6StepEntry, opponent), static_cast<uint16_t>(kRandomOpponent));
        game.Put16(at + offsetof(Mode6StepEntry, stageCode),
                   static_cast<uint16_t>(k == 1 ? kRandomSurvivalStage : int16_t{0}));
        game.Put16(at + offsetof(Mode6StepEntry, lifeBonus), 0);
    }
    game.Note("image: survival's step table of course " + std::to_string(kRandomSurvivalCourse) + ", steps 1.." +
              std::to_string(kRandomSurvivalSteps) + ": each opponent drawn at random (-2), the first on stage " +
              std::to_string(kRandomSurvivalStage) + ", the others on the stage before; no life bonus");
}

}  // namespace fixture

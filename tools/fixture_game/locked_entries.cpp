// The unlocks of the fixture game's game modes' list. Past the game modes'
// own entries the list holds the extra courses, options and pages a player
// earns, each naming the game's availability test of its unlock as its
// availability routine. The hub hides an entry whose test answers 0 and its
// cursor passes over it; it asks each test every frame it draws the list.
// Each names the record of the game mode it belongs to (never started while
// it stays locked) and that mode's label. The game modes' records name the
// unlock slots they lead to.
#include <cstddef>
#include <string>

#include "game/frontend/hub/menu_hub.h"
#include "tools/fixture_game/gallery_files.h"
#include "tools/fixture_game/locked_entries.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/select_files.h"
#include "tools/fixture_game/unlock_files.h"

namespace fixture {

namespace {

using ::game::flow::GameMode;
using ::game::frontend::MenuHubEntry;

struct LockedEntry {
    const char* test;  // the availability test (the qualified name of its routine)
    GameMode mode;     // the game mode whose record and label it takes
    const char* role;  // for CONTENTS.txt
};

// The first three answer open on the fixture's fresh progress (the image
// holds no character entry tables, so each character's entry reads as having
// no lock, and the named record's tag is set): the hub shows them, and their
// records start their game modes. The others stay hidden.
constexpr LockedEntry kLockedEntries[] = {
    {"game::progress::AvailableForNamedRecord", ::game::flow::kGameModeCharacterCode, "a named record's codes"},
    {"game::progress::SlotGroupsSeenFirst", ::game::flow::kGameModeViewer, "the viewer's pages"},
    {"game::progress::CharacterEntriesBSeenFirst", ::game::flow::kGameModeViewer, "the viewer's character entries"},
    {"game::progress::AnyOptionSeenFirst", ::game::flow::kGameModeArcade, "the course options of every mode"},
    {"game::progress::OptionTwoNewFirst", ::game::flow::kGameModeTimeAttack, "time attack's extra courses"},
    {"game::progress::OptionSixNewFirst", ::game::flow::kGameModeSurvival, "survival's extra courses"},
    {"game::progress::SlotsSeventyThreeToFiveNewFirst", ::game::flow::kGameModePractice, "practice's extra pages"},
    {"game::progress::SlotSeventySevenAvailable", ::game::flow::kGameModeShowcase, "the showcase's extra page"},
    {"game::progress::CharactersAndSlotsSeenFirst", ::game::flow::kGameModeWatch, "the watch mode's characters"},
    {"game::progress::CharactersAndSlotsNewFirst", ::game::flow::kGameModeWatch, "the watch mode's new characters"},
    {"game::progress::KindTwoAvailable", ::game::flow::kGameModeSparring, "the menu options earned"},
    {"game::progress::KindThreeAvailable", ::game::flow::kGameModeSparring, "the looks earned"},
    {"game::progress::AvailableUnlessNamedRecord", ::game::flow::kGameModeCharacterCode,
     "the codes of no named record"},
};
constexpr int kLockedEntryCount = sizeof(kLockedEntries) / sizeof(kLockedEntries[0]);

}  // namespace

int LockedEntryCount() { return kLockedEntryCount; }

void PutLockedEntries(Bytes& list, int first) {
    for (int i = 0; i < kLockedEntryCount; ++i) {
        const LockedEntry& e = kLockedEntries[i];
        const int mode = GameModeEntryIndex(e.mode);
        const size_t at = sizeof(MenuHubEntry) * static_cast<size_t>(first + i);
        SetBe32(list, at + offsetof(MenuHubEntry, text), GameModeLabel(mode));
        SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(GameModeAction(mode)));
        SetBe32(list, at + offsetof(MenuHubEntry, available), PlaceholderAddress(e.test));
    }
}

std::string LockedEntriesNote() {
    std::string roles;
    for (const LockedEntry& e : kLockedEntries) roles += std::string(roles.empty() ? "" : ", ") + e.role;
    return std::to_string(kLockedEntryCount) +
           " locked entries after them, each its unlock's availability test (hidden and passed over while the test "
           "answers 0; on a fresh progress the first three answer open) and its game mode's record and label: " +
           roles;
}

int32_t RecordUnlockSlot(GameMode mode) {
    switch (mode) {
        case ::game::flow::kGameModeArcade:
            return kCourseUnlockSlot;
        case ::game::flow::kGameModeTeam:
            return kTeamUnlockSlot;
        case ::game::flow::kGameModeShowcase:
            return kShowcaseUnlockSlot;
        case ::game::flow::kGameModeSparring:
            return kSparringUnlockSlot;
        default:
            return -1;
    }
}

std::string RecordUnlocksNote() {
    return "the arcade record names unlock slot " + std::to_string(kCourseUnlockSlot) +
           " (announced after the course), the team record slot " + std::to_string(kTeamUnlockSlot) +
           " (one of the first eight) and the showcase record slot " + std::to_string(kShowcaseUnlockSlot) +
           " (an item's), each left pending by the roads, which end before an unlock scene; the sparring record "
           "slot " +
           std::to_string(kSparringUnlockSlot) +
           " (announced by the unlock scene after sparring, then shown by the unlock gallery); no other record an "
           "unlock slot";
}

}  // namespace fixture

// The game modes' menu of the fixture game: the hub's sub-list that holds an
// entry for every game mode a player starts from the hub, and the hub's
// action table with the record each entry starts. The hub's list 0 opens this
// sub-list through an entry whose action id is the sub-list's id; each of its
// entries names its game mode's record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/game_modes.h"
#include "game/records/game_state.h"

namespace fixture {

// The sub-list id of the game modes' list (a sub-list id is 12 or below: its
// table is the word of the hub's sub-list tables at 4 x the id).
inline constexpr int16_t kGameModesList = 2;
// The action table's first record past the sub-list ids (an action id above
// 12 names a record; the ids 0..12 name sub-lists and their records are
// empty).
inline constexpr int16_t kFirstModeAction = 13;
// A record's mode -1: the hub starts a match itself (it hands the sides to
// the pads and asks for the selection screen).
inline constexpr int16_t kMatchFromHub = -1;
// The labels of list 0's entry and of the game modes' entries: texts of the
// main text file's first table (kind 1); versus keeps the label it had
// alone.
inline constexpr uint32_t kGameModesLabel = 0x01000002;
inline constexpr uint32_t kVersusLabel = 0x01000003;
inline constexpr uint32_t kModeLabelBase = 0x01000040;  // + the game mode

// A game mode's entry of the list and its record, in the list's order: the
// label's text, the game mode and its argument, a word the record sets (0
// for none) with its value, and the mode the hub changes to (a match from the
// hub for every mode but the map, which runs the front end's own flow).
struct GameModeEntry {
    ::game::flow::GameMode mode;
    const char* label;
    int16_t argument;
    uint32_t variable;
    uint32_t value;
    int16_t flowMode;
    const char* role;  // for CONTENTS.txt
};
// The course word of the game state (GameState::word24), which the time
// attack and survival records set to their course.
inline constexpr uint32_t kCourseWordAddress =
    ::game::flow::kGameStateAddress + offsetof(::game::flow::GameState, word24);
// The time attack course and the survival course the fixture's records
// choose (the course tables hold them: course_files.cpp).
inline constexpr uint32_t kTimeAttackCourse = 1;
inline constexpr uint32_t kSurvivalCourse = 0;
inline constexpr GameModeEntry kGameModeEntries[] = {
    // Versus stays the list's first entry, where the versus road finds it.
    {::game::flow::kGameModeVersus, "VERSUS", 0, 0, 0, kMatchFromHub, "versus"},
    {::game::flow::kGameModeArcade, "ARCADE", 0, 0, 0, kMatchFromHub, "arcade"},
    {::game::flow::kGameModeTimeAttack, "TIME ATTACK", 0, kCourseWordAddress, kTimeAttackCourse, kMatchFromHub,
     "time attack (course 1)"},
    {::game::flow::kGameModeTeam, "TEAM BATTLE", 0, 0, 0, kMatchFromHub, "team"},
    {::game::flow::kGameModeTeamVersus, "TEAM VERSUS", 0, 0, 0, kMatchFromHub, "team versus"},
    {::game::flow::kGameModeSurvival, "SURVIVAL", 0, kCourseWordAddress, kSurvivalCourse, kMatchFromHub,
     "survival (course 0)"},
    {::game::flow::kGameModePractice, "PRACTICE", 0, 0, 0, kMatchFromHub, "practice"},
    {::game::flow::kGameModeShowcase, "SHOWCASE", 0, 0, 0, kMatchFromHub, "showcase"},
    {::game::flow::kGameModeWatch, "WATCH", 0, 0, 0, kMatchFromHub, "watch"},
    {::game::flow::kGameModeSparring, "SPARRING", 0, 0, 0, kMatchFromHub, "sparring"},
    {::game::flow::kGameModeMap, "MAP", 1, 0, 0, ::game::flow::kFlowModeSystemHub,
     "the map (argument 1, the system hub's mode 24)"},
    {::game::flow::kGameModeViewer, "VIEWER", 0, 0, 0, kMatchFromHub, "the character viewer"},
    {::game::flow::kGameModeCharacterCode, "CHARACTER CODE", 0, 0, 0, kMatchFromHub, "character code"},
};
inline constexpr int kGameModeEntryCount = sizeof(kGameModeEntries) / sizeof(kGameModeEntries[0]);
// The entry of a game mode in the list (its index, which is also its record's
// offset from the first mode record), or -1.
constexpr int GameModeEntryIndex(::game::flow::GameMode mode) {
    for (int i = 0; i < kGameModeEntryCount; ++i)
        if (kGameModeEntries[i].mode == mode) return i;
    return -1;
}
constexpr uint32_t GameModeLabel(int index) {
    return kGameModeEntries[index].mode == ::game::flow::kGameModeVersus
               ? kVersusLabel
               : kModeLabelBase + static_cast<uint32_t>(kGameModeEntries[index].mode);
}
// The hub takes the action ids 18..22 (and 12) for the online service's
// entries (it opens the online dialog over them and follows invitations
// there): no game mode of the list takes one, and their records stay empty.
inline constexpr int16_t kFirstOnlineAction = 18;
inline constexpr int16_t kLastOnlineAction = 22;
// The record of the list's entry `index`: the ids from 13 on, past the
// online ones.
constexpr int16_t GameModeAction(int index) {
    const int16_t id = static_cast<int16_t>(kFirstModeAction + index);
    return id < kFirstOnlineAction ? id : static_cast<int16_t>(id + kLastOnlineAction - kFirstOnlineAction + 1);
}
inline constexpr int16_t kActionRecords = GameModeAction(kGameModeEntryCount - 1) + 1;
// The versus record (the list's first).
inline constexpr int16_t kVersusAction = GameModeAction(GameModeEntryIndex(::game::flow::kGameModeVersus));
static_assert(kVersusAction == kFirstModeAction);

// A fixture value, by role: the availability routine of an entry that is
// always open. Such a routine answers 1 and reads nothing, and the image
// keeps one leaf of that body for every routine that has it: the one the
// game names is the byte-order query of the data files (console address
// 0x822C9130), which answers 1.
inline constexpr uint32_t kEntryAlwaysOpen = 0x822C9130;

}  // namespace fixture

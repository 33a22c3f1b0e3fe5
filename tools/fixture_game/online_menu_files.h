// The fixture game's online menus: list 0's ONLINE entry (action 1: the
// online sub-list and the sign-in), the online sub-list with an entry for
// each online operation, their records of the hub's action table (each a
// record of the online game mode that sets the operation kind word and
// hands the hub to the outcome wait), the outcome wait's task class, the
// operation kinds' task classes and their listener class, the kinds' spawn
// names, the wait captions' and the prompt panel's classes, places and
// formats, and the texts the operations and their notices look up.
// online_menu_files.cpp writes them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/menu_files.h"

namespace fixture {

// The online sub-list: the hub fills list 1 from it as list 0's ONLINE entry
// (action 1) is confirmed, and starts the sign-in with it.
inline constexpr int16_t kOnlineList = 1;
// list 0's slot of the ONLINE entry (the last the hub lays out).
inline constexpr int32_t kOnlineListZeroEntry = 5;
// The operation kinds the launcher spawns (the word GameState::word24).
inline constexpr int32_t kRankedMatchKind = 17;
inline constexpr int32_t kQuickMatchKind = 18;
inline constexpr int32_t kSessionListKind = 19;
inline constexpr int32_t kHostKind = 20;
inline constexpr int32_t kLeaderboardsKind = 21;
inline constexpr int32_t kInvitationKind = 22;
inline constexpr int32_t kResumedJoinKind = 23;

// An entry of the online sub-list: its label, the hub's action id (the
// online ids 18..22) and the operation kind its record sets.
struct OnlineMenuEntry {
    const char* label;
    int16_t action;
    int32_t kind;
    const char* role;  // for CONTENTS.txt
};
inline constexpr OnlineMenuEntry kOnlineMenuEntries[] = {
    {"QUICK MATCH", 18, kQuickMatchKind, "quick match"},
    {"RANKED MATCH", 19, kRankedMatchKind, "ranked quick match"},
    {"HOST A MATCH", 20, kHostKind, "hosting"},
    {"FIND A MATCH", 21, kSessionListKind, "the session list"},
    {"LEADERBOARDS", 22, kLeaderboardsKind, "the leaderboard browser"},
};
inline constexpr int kOnlineMenuEntryCount = sizeof(kOnlineMenuEntries) / sizeof(kOnlineMenuEntries[0]);
static_assert(kOnlineMenuEntries[0].action == kFirstOnlineAction);
static_assert(kOnlineMenuEntries[kOnlineMenuEntryCount - 1].action == kLastOnlineAction);
// The entry of an operation kind in the sub-list, or -1.
constexpr int OnlineMenuEntryIndex(int32_t kind) {
    for (int i = 0; i < kOnlineMenuEntryCount; ++i)
        if (kOnlineMenuEntries[i].kind == kind) return i;
    return -1;
}

// The labels (main text file, kind 1): list 0's entry, then the sub-list's.
inline constexpr uint32_t kOnlineLabel = 0x01000120;
inline constexpr uint32_t kOnlineEntryLabelBase = 0x01000121;

// list 0's ONLINE entry, in its slot.
void PutOnlineListZeroEntry(Bytes& list);
// The online entries' records of the hub's action table (ids 18..22).
void PutOnlineActions(Bytes& table);
const std::vector<NamedText>& OnlineMenuTexts();
// The online sub-list, the outcome wait's and the operations' classes and
// the wait panels' values.
void AddOnlineMenuFiles(FixtureGame& game);

}  // namespace fixture

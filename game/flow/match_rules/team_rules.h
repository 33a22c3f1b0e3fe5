// The teams of game mode 4: the computer fighter's team drawn from the image's
// team tables, members that look alike redrawn, and the team members set and
// applied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// The record drawn for each step of game mode 4 (steps 0..5), -1 none.
inline constexpr GuestAddress kTeamPickTableAddress = 0x825A0F20;
inline constexpr int kTeamPickSteps = 6;
inline constexpr GuestAddress kTeamTableAddress = 0x8252E3E8;          // basic sets
inline constexpr GuestAddress kTeamTableExtendedAddress = 0x8252E460;  // extended sets
inline constexpr GuestAddress kTeamTableStepFiveAddress = 0x8252E4B8;
inline constexpr GuestAddress kTeamTableStepFiveExtendedAddress = 0x8252E4D8;
// A team of the image's team tables; a record whose first member is -1 ends a table.
struct TeamRecord {
    be<int16_t> members[3];  // +0x00  characters
    be<int16_t> used;        // +0x06  1 once drawn
};
static_assert(sizeof(TeamRecord) == 8);
// The longest team table read; a table without its end record stops there.
inline constexpr int kMaxTeamRecords = 64;

// Draws a three-member team for the computer fighter of game mode 4 (a
// replayed step meets the same team). After kMaxSelectionDraws draws of used
// records: the first unused record, else the first record. A table without
// records leaves the team empty (count 0).
void ChooseTeamForMode4(GuestAddress fighter);  // guest 0x821DC6A8
// Redraws the entries of members that look like a member of the other team.
void ResolveTeamDuplicates(GuestAddress fighter);  // guest 0x821DBF00 (also called ResolveMirrorVariants)
void ClearTeam(GuestAddress fighter);              // guest 0x821D9038 (also called ClearFighterRoster)
// Resets the team members' flags of a fighter. Also called RefreshFighterProgress.
void ResetTeamMemberFlags(GuestAddress fighter);  // guest 0x821D9068
void SetTeamMember(GuestAddress fighter, int32_t member, int32_t character, int32_t entry,
                   int32_t item);  // guest 0x821D90D8 (also called SetRosterEntry)
// Copies team member `member` (-1: the other fighter's progress index) into
// the fighter's character, entry and item.
void ApplyTeamMember(GuestAddress fighter, int32_t member);  // guest 0x821D9110
// Restarts a team match for a continue. Also called ResetForContinue.
void ResetTeamProgress();  // guest 0x821DC038

}  // namespace game::flow

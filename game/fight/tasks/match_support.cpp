// Match support of the fighter and match tasks.
#include "game/fight/tasks/match_support.h"

namespace game::fight {

GUEST_PENDING_AT(0x821D7860, ClearStageCooldowns, ());
GUEST_PENDING_AT(0x821DBE10, InitMatchTables, ());

// Neighbours of the fighter and match tasks not built yet.
GUEST_PENDING_AT(0x821D80E0, LoadModeDefaultsFromTable, ());
GUEST_PENDING_AT(0x821DAE18, ChooseBorrowedCharacter, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x821DC8A0, ResolveRandomSelections, (GuestAddress entryOut), entryOut);
GUEST_PENDING_AT(0x821D7468, PickRandomCharacter, (int32_t avoid, int32_t filter), avoid, filter);
GUEST_PENDING_AT(0x821D9110, ApplyTeamMember, (GuestAddress fighter, int32_t member), fighter, member);

// ---- reached by the sign-in job ----
GUEST_PENDING_AT(0x821D9620, UpdateUserPresenceContexts, (int32_t first, int32_t second), first, second);

// ---- reached by the match start and the scene task (not built yet) ----
GUEST_PENDING_AT(0x821D9A00, UpdateGameModeRules, ());
GUEST_PENDING_AT(0x821D6FA0, ApplyModeStartRules, ());
GUEST_PENDING_AT(0x821DA948, BuildModeTable, ());
GUEST_PENDING_AT(0x821DB490, BuildModeTableB, ());
GUEST_PENDING_AT(0x821D7B50, LoadModeResources, (int32_t preset), preset);
GUEST_PENDING_AT(0x821DC0F0, RefreshModeParameters, ());

// ---- reached by the player hand-over and the match progress reset ----
GUEST_PENDING_AT(0x821D76F0, ClearBorrowCooldowns, (GuestAddress fighterIndexByte), fighterIndexByte);
GUEST_PENDING_AT(0x821DC038, ResetTeamProgress, ());

GUEST_PENDING_AT(0x821D9068, ResetTeamMemberFlags, (GuestAddress fighter), fighter);

// ---- reached by the next match's set-up and the match restart ----
GUEST_PENDING_AT(0x821D8B18, ResetFighterSubRecord, (GuestAddress subRecord), subRecord);
GUEST_PENDING_AT(0x821DC148, BeginGameMode, (int32_t mode, int32_t flag), mode, flag);

}  // namespace game::fight

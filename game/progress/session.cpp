// Unlocks and progress: the session's words and steps.
#include "game/progress/session.h"

#include "game/records/game_state.h"

namespace game::progress {

GUEST_PENDING_AT(0x821DD730, ResetProgressForSession, ());

void SetPlayFlag() { flow::GetGameState()->playFlag = 1; }
GUEST_ROUTINE_AT(0x821DD748, SetPlayFlag);

GUEST_PENDING_AT(0x821DE1A8, ProgressStepA, ());
GUEST_PENDING_AT(0x821DF2F0, ProgressStepB, (int32_t first, int32_t second), first, second);

int32_t GetMusicRequest() { return static_cast<int32_t>(Load32(kMusicRequestAddress)); }
GUEST_ROUTINE_AT(0x821DFDF8, GetMusicRequest);

void ClearModeWord1560() { Store32(kMusicRequestAddress, 0); }
GUEST_ROUTINE_AT(0x821DFE08, ClearModeWord1560);

GUEST_PENDING_AT(0x821E0CE8, StepFighterProgressB, (GuestAddress fighter, GuestAddress data), fighter, data);
GUEST_PENDING_AT(0x821E0D68, StepFighterProgressA, (GuestAddress fighter), fighter);

int32_t IsProgressReady() { return static_cast<int32_t>(Load32(kProgressReadyAddress)); }
GUEST_ROUTINE_AT(0x821E0F98, IsProgressReady);

GUEST_PENDING_AT(0x821E1510, StepFighterProgressC, (GuestAddress fighter, int32_t frames), fighter, frames);
GUEST_PENDING_AT(0x821E1860, StartPreMatchTask, (int32_t kind, int32_t extra), kind, extra);

}  // namespace game::progress

// Unlocks and progress.
#include "game/progress/session.h"

namespace game::progress {

GUEST_PENDING_AT(0x821DD730, ResetProgressForSession, ());
GUEST_PENDING_AT(0x821DDE38, ClearStateFlag1AA, ());
GUEST_PENDING_AT(0x821DFE08, ClearModeWord1560, ());

// ---- reached by the match start and the scene task (not built yet) ----
GUEST_PENDING_AT(0x821DD748, SetPlayFlag, ());
GUEST_PENDING_AT(0x821DDFB0, BookSpecialCharacter, (int32_t character, int32_t extra), character, extra);
GUEST_PENDING_AT(0x821DE040, BookLook, (int32_t character, int32_t look, int32_t extra), character, look, extra);
GUEST_PENDING_AT(0x821DE080, BookModeEntryA, (int32_t character, int32_t extra), character, extra);
GUEST_PENDING_AT(0x821DE0A0, BookModeEntryB, (int32_t character, int32_t extra), character, extra);
GUEST_PENDING_AT(0x821DE1A8, ProgressStepA, ());
GUEST_PENDING_AT(0x821DF2F0, ProgressStepB, (int32_t first, int32_t second), first, second);
GUEST_PENDING_AT(0x821E1860, StartPreMatchTask, (int32_t kind, int32_t extra), kind, extra);
GUEST_PENDING_AT(0x821E0D68, StepFighterProgressA, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x821E1510, StepFighterProgressC, (GuestAddress fighter, int32_t frames), fighter, frames);
GUEST_PENDING_AT(0x821E0CE8, StepFighterProgressB, (GuestAddress fighter, GuestAddress data), fighter, data);
GUEST_PENDING_AT(0x821E0C20, MarkStageLoadWord, ());

// ---- reached by the next match's transition loads ----
GUEST_PENDING_AT(0x821DFDF8, GetMusicRequest, ());

int32_t IsProgressReady() { return static_cast<int32_t>(Load32(kProgressReadyAddress)); }
GUEST_ROUTINE_AT(0x821E0F98, IsProgressReady);

}  // namespace game::progress

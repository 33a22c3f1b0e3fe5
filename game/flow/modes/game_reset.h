// Game reset and return requests; the construction and teardown of the fighter
// records' members.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// ---- resets and return requests ----------------------------------------------------------

void ResetGameSession();               // guest 0x821D4B60
void ResetGameForStart(int32_t flag);  // guest 0x821D4F10
uint32_t RunSystemReturn();            // guest 0x821D4FE8
void ResetSessionForMode();            // guest 0x821D5140
uint32_t CheckResetRequests();         // guest 0x821D5188

// ---- the fighter records' members ----------------------------------------------------

void ConstructFighterSubRecord(GuestAddress sub);                  // guest 0x821D4DC8
GuestAddress ConstructFighterRecordMembers(GuestAddress fighter);  // guest 0x821D4E38
GuestAddress DestroyFighterRecordMembers(GuestAddress fighter);    // guest 0x821D4E88

}  // namespace game::flow

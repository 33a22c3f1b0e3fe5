// The fighter script interpreter and the object table it keeps its stack rows in.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}

namespace game::effects {

// Runs a motion script program for the fighter (0: nothing runs, result 0);
// the result is what the script leaves.
int32_t SelectObjectTableRow(GuestPtr<fight::FighterRecord> fighter, GuestAddress script);  // 0x821A4C80
// Clears the object table and its list heads.
void ResetObjectTable();  // 0x821A4078
// Marks the running script as ended. Also called StopScript.
void MarkScriptEnd();  // 0x821A4CC8

}  // namespace game::effects

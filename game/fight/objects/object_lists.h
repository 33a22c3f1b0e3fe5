// The fighters' object lists.
#pragma once

#include "guest/kit.h"

namespace game::fight {

// Also called CloseSecondListScreens.
void ClearObjectListFlags();  // guest 0x8210DDB8

// ---- reached by the menu engine (not built yet) ----
// Also called SetObjectListState32.
void SetObjectListFlags20();  // guest 0x8210DE80
// Also called SuspendObjectList.
void MarkObjectListFlags10();  // guest 0x8210DE18
// Stores the class flag (word 0x824F5854) of the record's character field.
void ClassifyRecordKind(GuestAddress record);  // guest 0x82108BC8

}  // namespace game::fight

// The function table as the runtime uses it: the indirect-call table in guest
// memory and the resolver behind it.
#pragma once

#include "guest/routine.h"

namespace zuk::runtime {

// Fills the indirect-call table in guest memory from `table` (sorted, ended
// by {0, 0}) and makes it the table the resolver searches. Called once guest
// memory exists (by the runtime's setup, and by the test fixture).
void InstallFunctionTable(const guest::FunctionTableEntry* table);

// The routine that stands for an address nobody registered.
void UnresolvedRoutine(guest::GuestContext& context, uint8_t* base);

}  // namespace zuk::runtime

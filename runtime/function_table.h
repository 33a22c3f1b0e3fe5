// The function table as the runtime uses it: the indirect-call table in guest
// memory, the placeholder table beside it, and the resolver behind both.
#pragma once

#include <cstddef>
#include <vector>

#include "guest/routine.h"

namespace zuk::runtime {

// Fills the indirect-call table in guest memory (code addresses) and the
// placeholder table (placeholder addresses) from `table` (sorted, ended by
// {0, 0}) and makes it the table the resolver searches. Entries a previous
// installation or ReplaceRoutine left in the placeholder table, and overrides
// of other addresses, are dropped. Called once guest memory exists (by the
// runtime's setup, and by the test fixture).
void InstallFunctionTable(const guest::FunctionTableEntry* table);

// The table the last InstallFunctionTable installed (nullptr before the
// first). Its entries are in the indirect-call table of the guest memory that
// was current then: a guest memory made since starts without them.
const guest::FunctionTableEntry* InstalledFunctionTable();

// Makes `routine` the routine reached at `target` and returns the one reached
// there before (nullptr when the call went to the resolver), so that passing
// that back restores it. For a code address it is the indirect-call table
// entry, for a placeholder address the placeholder table entry; other
// addresses are answered by the resolver. For tests' fakes; the caller keeps
// guest memory alive while a code-address entry is replaced.
guest::GuestRoutine ReplaceRoutine(guest::GuestAddress target, guest::GuestRoutine routine);

// The routine that stands for an address nobody registered, and answers 0 in
// r3 and f1. The first call for an address since the table was installed is
// logged in "cpu": for a routine not built yet (one with a pending line) at
// debug level, by its name, and counted; for any other address as an error.
void UnresolvedRoutine(guest::GuestContext& context, uint8_t* base);

// A routine not built yet that a call reached.
struct PendingRoutineReached {
    guest::GuestAddress address;
    const char* name;  // qualified
};
// The routines not built yet that calls reached since the table was
// installed, in address order.
std::vector<PendingRoutineReached> PendingRoutinesReached();
// The end of a run: logs in "cpu" how many routines not built yet calls
// reached (one line at info level) and names each (at debug level); returns
// how many.
size_t ReportPendingRoutinesReached();

}  // namespace zuk::runtime

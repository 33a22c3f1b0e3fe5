// Two routines not written yet, for the test of what reaching them costs: one
// at a console address, one without.
#pragma once

#include <cstdint>

namespace runtime_pending_test {

uint32_t CountLedgerRows(uint32_t ledger);        // pending, at its console address
void CloseLedger(uint32_t ledger, float weight);  // pending

}  // namespace runtime_pending_test

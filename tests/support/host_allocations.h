// The counting allocation functions of a test program whose operator new is
// tests/support/host_allocations.inc (included by exactly one other source
// of the same program).
#pragma once

namespace guest::testing {

// Starts counting from 0.
void StartCountingHostAllocations();
// Stops counting; returns the allocations seen since the start.
long StopCountingHostAllocations();

}  // namespace guest::testing

// The front end's test program counts the host's allocations through this
// source, which defines no test, so that every build of the program (also
// one that keeps only some suites' files) has the counting operator new.
#include "support/host_allocations.inc"

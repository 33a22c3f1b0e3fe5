// What a harness needs to run guest routines: guest memory, and a register
// record with a guest stack bound to the fuzzing thread.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "guest/kit.h"
#include "runtime/memory.h"
#include "zuk/logging.h"

namespace fuzz {

struct GuestWorld {
    static constexpr guest::GuestAddress kStackTop = 0x2FFF0000;

    zuk::GuestMemory memory;
    guest::GuestContext context{};
    guest::ScopedContextBinding binding{context};

    GuestWorld() {
        context.r1 = kStackTop;
        context.fpscr = guest::kDefaultFpControl;
    }
};

// The big-endian 32-bit word at `p` of an input.
inline uint32_t InputWord(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Keeps a log category's lines out of a run's output: the harnesses are about
// reading input safely, not about what gets printed.
inline void SilenceLogCategory(const char* name) {
    zuk::RegisterLogCategory(name);
    zuk::GetLoggerRaw(name)->sinks().clear();
}

// Whether the `size` guest bytes from `from` are all zero (nothing was
// written there).
inline bool AllZero(guest::GuestAddress from, uint32_t size) {
    const uint8_t* p = guest::HostPtr(from);
    for (uint32_t k = 0; k < size; ++k)
        if (p[k] != 0) return false;
    return true;
}

// A harness's check: a broken expectation stops the run as a finding.
inline void Expect(bool condition) {
    if (!condition) __builtin_trap();
}

// Makes the host page behind the guest address `at` (a page boundary)
// inaccessible while `guarded`, so a read or write that reaches it faults;
// readable and writable again otherwise.
inline void ProtectGuestPage(guest::GuestAddress at, bool guarded) {
    const long page = sysconf(_SC_PAGESIZE);
    void* host = guest::HostPtr(at);
    Expect((reinterpret_cast<uintptr_t>(host) % static_cast<uintptr_t>(page)) == 0);
    Expect(mprotect(host, static_cast<size_t>(page), guarded ? PROT_NONE : PROT_READ | PROT_WRITE) == 0);
}

}  // namespace fuzz

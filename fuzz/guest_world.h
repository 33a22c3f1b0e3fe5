// What a harness needs to run guest routines: guest memory, and a register
// record with a guest stack bound to the fuzzing thread.
#pragma once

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

}  // namespace fuzz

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

// Keeps a log category's lines out of a run's output: the harnesses are about
// reading input safely, not about what gets printed.
inline void SilenceLogCategory(const char* name) {
    zuk::RegisterLogCategory(name);
    zuk::GetLoggerRaw(name)->sinks().clear();
}

}  // namespace fuzz

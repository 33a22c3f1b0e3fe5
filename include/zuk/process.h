// Ending the process at once, for the window's close path.
#pragma once

#include <functional>

#if defined(ZUK_COVERAGE)
// The coverage runtime's own call (only the coverage build links it).
extern "C" int __llvm_profile_write_file(void);
#endif

namespace zuk {

// Ends the process with `exit_code` without running destructors or exit handlers.
[[noreturn]] void ExitProcessImmediately(int exit_code);
// Tests replace the exit with a recorder; the recorder must not return normally
// (it throws), since callers rely on the call not returning.
void SetImmediateExitHandler(std::function<void(int)> handler);

// In the coverage build (ZUK_COVERAGE, tools/coverage.sh), writes what this
// process ran so far to its profile: call it before every std::_Exit, which
// skips the exit handler that would write it. A forked child that calls it
// writes its own counts. Elsewhere it does nothing.
inline void WriteCoverageProfile() {
#if defined(ZUK_COVERAGE)
    __llvm_profile_write_file();
#endif
}

}  // namespace zuk

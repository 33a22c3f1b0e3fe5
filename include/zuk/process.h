// Ending the process at once, for the window's close path.
#pragma once

#include <functional>

namespace zuk {

// Ends the process with `exit_code` without running destructors or exit handlers.
[[noreturn]] void ExitProcessImmediately(int exit_code);
// Tests replace the exit with a recorder; the recorder must not return normally
// (it throws), since callers rely on the call not returning.
void SetImmediateExitHandler(std::function<void(int)> handler);

}  // namespace zuk

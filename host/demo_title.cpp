// Entry routines for images made with tools/make_image.py: the demonstration data
// folder and the program's own tests start these instead of a real game image.
#include <chrono>
#include <thread>

#include "guest/kit.h"
#include "zuk/log.h"

namespace zuk::demo {

// Logs and returns: the program ends as it does when a game's main routine returns.
uint32_t DemoReturn() {
    ZUK_LOG_INFO("demo", "Demonstration entry routine ran and returns");
    return 0;
}
GUEST_ROUTINE(DemoReturn);

// Keeps the title running until the window is closed, as a game's main loop does.
uint32_t DemoIdle() {
    ZUK_LOG_INFO("demo", "Demonstration title running; close the window to quit");
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
GUEST_ROUTINE(DemoIdle);

}  // namespace zuk::demo

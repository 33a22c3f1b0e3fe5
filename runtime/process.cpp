#include "zuk/process.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace zuk {
namespace {
std::mutex g_mutex;
std::function<void(int)> g_handler;
}  // namespace

void SetImmediateExitHandler(std::function<void(int)> handler) {
    std::lock_guard lock(g_mutex);
    g_handler = std::move(handler);
}

void ExitProcessImmediately(int exit_code) {
    std::function<void(int)> handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler) handler(exit_code);  // throws in tests
    std::fflush(stdout);
    std::fflush(stderr);
    WriteCoverageProfile();
    std::_Exit(exit_code);
}

}  // namespace zuk

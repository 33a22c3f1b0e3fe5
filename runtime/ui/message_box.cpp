#include "zuk/ui/message_box.h"

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include <SDL.h>

#include "zuk/runtime_flags.h"

extern char** environ;

namespace zuk {
namespace {
std::mutex g_mutex;
MessageBoxRecorder g_recorder;
std::atomic<bool> g_use_helper{false};

// The signal that asked the program to end while a box was up (0: none).
volatile sig_atomic_t g_box_signal = 0;

void NoteBoxSignal(int signal_number) {
    if (g_box_signal == 0) g_box_signal = signal_number;
}

uint32_t SdlBoxFlags(SimpleMessageBoxType type) {
    return type == SimpleMessageBoxType::kError     ? SDL_MESSAGEBOX_ERROR
           : type == SimpleMessageBoxType::kWarning ? SDL_MESSAGEBOX_WARNING
                                                    : SDL_MESSAGEBOX_INFORMATION;
}

// While a box is up, SIGINT, SIGTERM and SIGHUP are noted here instead of going to their usual
// handlers (a signal ignored by the program stays ignored). The usual handlers come back when
// the box is gone, and a noted signal is then handed to them.
class BoxSignals {
public:
    BoxSignals() {
        g_box_signal = 0;
        struct sigaction action {};
        action.sa_handler = &NoteBoxSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no restart: a signal wakes the wait at once
        for (size_t i = 0; i < std::size(kSignals); ++i) {
            sigaction(kSignals[i], nullptr, &previous_[i]);
            installed_[i] = previous_[i].sa_handler != SIG_IGN;
            if (installed_[i]) sigaction(kSignals[i], &action, nullptr);
        }
    }
    ~BoxSignals() {
        for (size_t i = 0; i < std::size(kSignals); ++i) {
            if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
        }
        // The program ends as that signal would have ended it without the box: the toolkit's
        // handler asks the message loop to quit, the default one ends the process.
        if (const int signal_number = g_box_signal) raise(signal_number);
    }
    BoxSignals(const BoxSignals&) = delete;
    BoxSignals& operator=(const BoxSignals&) = delete;

    static bool Pending() { return g_box_signal != 0; }

private:
    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[3]{};
    bool installed_[3] = {false, false, false};
};

// Shows the box in a helper process (this program started again in its box mode) and waits
// for it, ending it when the program is asked to end. The box of the toolkit blocks in its own
// wait that no signal interrupts, so it cannot run here. False when no helper could be started.
bool ShowInHelper(SimpleMessageBoxType type, const std::string& text) {
    BoxSignals signals;
    const std::string kind = std::to_string(int(type));
    const std::string parent = std::to_string(::getpid());
    std::string program = "/proc/self/exe";
    std::string argument = kMessageBoxHelperArgument;
    std::string message = text;
    char* argv[] = {program.data(),
                    argument.data(),
                    const_cast<char*>(kind.c_str()),
                    message.data(),
                    const_cast<char*>(parent.c_str()),
                    nullptr};

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so the box's own processes end with it.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return false;

    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (BoxSignals::Pending()) {
            // End the box and everything it started; give it a moment to go, then insist.
            ::kill(-pid, SIGTERM);
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (::waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < limit) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ::kill(-pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The helper ends its whole process group when it is asked to end or its program goes away.
void EndBoxGroup(int) { ::kill(0, SIGKILL); }

}  // namespace

void SetMessageBoxRecorder(MessageBoxRecorder recorder) {
    std::lock_guard lock(g_mutex);
    g_recorder = std::move(recorder);
}

void ShowSimpleMessageBox(SimpleMessageBoxType type, std::string_view message) {
    MessageBoxRecorder recorder;
    {
        std::lock_guard lock(g_mutex);
        recorder = g_recorder;
    }
    if (recorder) {
        recorder(type, message);
        return;
    }
    // Unattended runs (scripts, tests of the built program) must never wait on a dialog.
    if (!flags::show_message_boxes) return;
    const std::string text(message);
    if (g_use_helper.load() && ShowInHelper(type, text)) return;
    SDL_ShowSimpleMessageBox(SdlBoxFlags(type), "Error", text.c_str(), nullptr);
}

void UseMessageBoxHelper() { g_use_helper.store(true); }

int RunMessageBoxHelper(int argc, char** argv) {
    if (argc < 5) return 2;
    struct sigaction action {};
    action.sa_handler = &EndBoxGroup;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The program may have ended before the line above took effect.
    if (std::to_string(::getppid()) != argv[4]) return 2;
    const auto type = static_cast<SimpleMessageBoxType>(std::atoi(argv[2]));
    if (SDL_ShowSimpleMessageBox(SdlBoxFlags(type), "Error", argv[3], nullptr) != 0) {
        std::fprintf(stderr, "The message box could not be shown: %s\n", SDL_GetError());
        return 1;
    }
    return 0;
}

}  // namespace zuk

#include "zuk/ui/windowed_app_context.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <SDL.h>

#include "zuk/ui/window.h"

namespace zuk::ui {

bool WindowedAppContext::CallInUIThreadDeferred(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        if (closed_ || has_quit_) return false;
        pending_.push_back(Pending{std::move(fn), nullptr});
    }
    NotifyUILoopOfPendingFunctions();
    return true;
}

bool WindowedAppContext::CallInUIThread(std::function<void()> fn) {
    if (IsInUIThread()) {
        fn();
        return true;
    }
    bool done = false;
    {
        std::unique_lock lock(mutex_);
        if (closed_ || has_quit_) return false;
        pending_.push_back(Pending{std::move(fn), &done});
    }
    NotifyUILoopOfPendingFunctions();
    std::unique_lock lock(mutex_);
    // A call queued before the loop quit still runs: the entry point runs the remaining
    // calls after the loop, before teardown waits for this thread.
    ran_.wait(lock, [&] { return done; });
    return true;
}

void WindowedAppContext::ExecutePendingFunctionsFromUIThread(bool final) {
    for (;;) {
        Pending item;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) {
                if (final) closed_ = true;
                return;
            }
            item = std::move(pending_.front());
            pending_.pop_front();
        }
        item.fn();
        if (item.done) {
            std::lock_guard lock(mutex_);
            *item.done = true;
            ran_.notify_all();
        }
    }
}

void WindowedAppContext::QuitFromUIThread(int exit_code) {
    {
        std::lock_guard lock(mutex_);
        if (has_quit_) return;
        has_quit_ = true;
        exit_code_ = exit_code;
    }
    PlatformQuitFromUIThread();
}

bool WindowedAppContext::HasQuitFromUIThread() const {
    std::lock_guard lock(mutex_);
    return has_quit_;
}

namespace {
// A folder of this user's alone: a directory (not a link) owned by the user that no one else may
// enter.
bool PrivateFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}
}  // namespace

std::string UsePrivateRuntimeFolderWhenUnset(const std::string& program_name) {
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    if (given && given[0] == '/') return {};
    std::string folder = "/run/user/" + std::to_string(getuid());
    if (!PrivateFolder(folder)) {
        std::error_code ec;
        const std::string temp = std::filesystem::temp_directory_path(ec).string();
        folder =
            (temp.empty() ? std::string("/tmp") : temp) + "/" + program_name + "-runtime-" + std::to_string(getuid());
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
        // A folder of that name that someone else made, or left open, is not used.
        if (!PrivateFolder(folder)) return {};
    }
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    return folder;
}

SDLWindowedAppContext::SDLWindowedAppContext() = default;

namespace {
// A hang-up noted by its handler, for the message loop to act on.
volatile sig_atomic_t g_hangup = 0;
void NoteHangup(int) { g_hangup = 1; }
}  // namespace

SDLWindowedAppContext::~SDLWindowedAppContext() {
    if (hangup_handled_) std::signal(SIGHUP, SIG_DFL);
    if (initialized_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

namespace {
// Whether SDL_VIDEODRIVER (or the same hint set by the program) names `driver`.
bool DriverAskedFor(const char* driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked) return false;
    std::string_view list(asked);
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (SDL_strcasecmp(std::string(list.substr(0, comma)).c_str(), driver) == 0) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// Why no window can open, with what was tried: the display variables that are set (and the
// video driver asked for), or that none is; `detail` is the window system's own reason.
std::string NoDisplayMessage(const std::string& detail) {
    std::string tried;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        if (!tried.empty()) tried += " and ";
        tried += std::string(variable) + "=" + value;
    }
    const std::string reason = detail.empty() ? std::string() : " (" + detail + ")";
    if (tried.empty()) {
        return "No display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set" + reason +
               "; start the program in a desktop session, or set DISPLAY or WAYLAND_DISPLAY";
    }
    return "No display to open the window on: tried " + tried + ", which could not be opened" + reason +
           "; check that the display server runs and that this user may use it";
}
}  // namespace

bool SDLWindowedAppContext::Initialize() {
    if (initialized_) return true;
    error_.clear();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = NoDisplayMessage(SDL_GetError());
        return false;
    }
    // Without a display SDL falls back on drivers that draw nowhere: the program would run
    // unseen, with no way to close it. Only a run that asks for one of them (the tests) gets it.
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* invisible : {"offscreen", "dummy"}) {
        if (driver && SDL_strcasecmp(driver, invisible) == 0 && !DriverAskedFor(invisible)) {
            error_ = NoDisplayMessage({});
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            return false;
        }
    }
    wake_event_type_ = SDL_RegisterEvents(1);
    if (wake_event_type_ == static_cast<uint32_t>(-1)) {
        error_ = std::string("The window system's event queue could not be set up: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // SDL turns SIGINT and SIGTERM into a request to quit, which closes the windows as their
    // close button does. A hang-up (the terminal went away) asks the same instead of ending the
    // program with no shutdown; one the program was started to ignore (nohup) stays ignored.
    struct sigaction current {};
    if (sigaction(SIGHUP, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction action {};
        action.sa_handler = &NoteHangup;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        hangup_handled_ = sigaction(SIGHUP, &action, nullptr) == 0;
    }
    initialized_ = true;
    return true;
}

void SDLWindowedAppContext::NotifyUILoopOfPendingFunctions() {
    if (!initialized_) return;
    SDL_Event event{};
    event.type = wake_event_type_;
    SDL_PushEvent(&event);
}

void SDLWindowedAppContext::PlatformQuitFromUIThread() { NotifyUILoopOfPendingFunctions(); }

void SDLWindowedAppContext::AddWindow(Window* window) {
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

void SDLWindowedAppContext::RemoveWindow(Window* window) { std::erase(windows_, window); }

void SDLWindowedAppContext::DispatchEvent(const void* raw) {
    const auto& event = *static_cast<const SDL_Event*>(raw);
    if (event.type == wake_event_type_) return;  // the queued calls run after the events
    if (event.type == SDL_QUIT) {
        // A request to end the program (a signal or the desktop): close the windows as the
        // close button would; without windows, end the loop.
        if (windows_.empty()) {
            QuitFromUIThread(0);
            return;
        }
        auto windows = windows_;
        for (Window* w : windows) w->RequestClose();
        return;
    }
    uint32_t window_id = 0;
    switch (event.type) {
        case SDL_WINDOWEVENT:
            window_id = event.window.windowID;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            window_id = event.key.windowID;
            break;
        case SDL_TEXTINPUT:
            window_id = event.text.windowID;
            break;
        case SDL_MOUSEMOTION:
            window_id = event.motion.windowID;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            window_id = event.button.windowID;
            break;
        case SDL_MOUSEWHEEL:
            window_id = event.wheel.windowID;
            break;
        case SDL_DROPFILE:
            window_id = event.drop.windowID;
            break;
        default:
            break;
    }
    auto windows = windows_;
    for (Window* w : windows) {
        // Keyboard events without a focused window go to every window (there is one).
        if (window_id == 0 || w->sdl_window_id() == window_id) w->HandleSdlEvent(&event);
    }
    if ((event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) && event.drop.file) SDL_free(event.drop.file);
}

void SDLWindowedAppContext::PumpEvents(uint32_t wait_ms) {
    if (g_hangup) {
        g_hangup = 0;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    SDL_Event event;
    bool got = wait_ms ? SDL_WaitEventTimeout(&event, int(wait_ms)) != 0 : SDL_PollEvent(&event) != 0;
    while (got) {
        DispatchEvent(&event);
        got = SDL_PollEvent(&event) != 0;
    }
    ExecutePendingFunctionsFromUIThread();
}

void SDLWindowedAppContext::PumpOnce(uint32_t wait_ms) {
    PumpEvents(wait_ms);
    for (size_t i = 0; i < windows_.size(); ++i) windows_[i]->Paint();
}

void SDLWindowedAppContext::UpdateDisplayPeriod() {
    if (period_read_ || windows_.empty() || !windows_[0]->sdl_window()) return;
    period_read_ = true;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(windows_[0]->sdl_window());
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        pacer_.SetPeriod(std::chrono::nanoseconds(1000000000LL / mode.refresh_rate));
}

bool SDLWindowedAppContext::RunLoopRound(RepaintPacer::TimePoint now) {
    UpdateDisplayPeriod();
    // Rounded up: a wait cut short would look again before the period ends, and find nothing to do.
    const auto wait = pacer_.WaitBefore(now);
    const auto wait_ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    PumpEvents(static_cast<uint32_t>(wait_ms));
    bool changed = false;
    // Every window is asked (each notes what it was asked about).
    for (size_t i = 0; i < windows_.size(); ++i) changed = windows_[i]->NeedsPaint() || changed;
    if (!pacer_.ShouldPaint(std::chrono::steady_clock::now(), changed)) return false;
    for (size_t i = 0; i < windows_.size(); ++i) windows_[i]->Paint();
    return true;
}

int SDLWindowedAppContext::RunMainMessageLoop() {
    while (!HasQuitFromUIThread()) RunLoopRound(std::chrono::steady_clock::now());
    return exit_code();
}

}  // namespace zuk::ui

// The desktop libraries SDL loads keep a few allocations for the life of the process
// (the session bus connection); they are not the program's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libX11.so\nleak:libSDL2\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

// The UI thread: a queue of calls run on it, and its message loop.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zuk/ui/repaint_pacer.h"

namespace zuk::ui {

class Window;

class WindowedAppContext {
public:
    virtual ~WindowedAppContext() = default;

    bool IsInUIThread() const { return std::this_thread::get_id() == ui_thread_id_; }

    // Queues a call for the UI thread and returns at once. False once the loop has quit
    // and the remaining calls were run.
    bool CallInUIThreadDeferred(std::function<void()> fn);
    // Runs a call on the UI thread and waits until it has run (runs it directly when called
    // on the UI thread). False, without waiting, when the loop has already quit.
    bool CallInUIThread(std::function<void()> fn);
    // Runs the queued calls. With `final` set, later calls are refused.
    void ExecutePendingFunctionsFromUIThread(bool final = false);
    // Ends the message loop with `exit_code`.
    void QuitFromUIThread(int exit_code = 0);
    bool HasQuitFromUIThread() const;
    int exit_code() const { return exit_code_; }

protected:
    WindowedAppContext() : ui_thread_id_(std::this_thread::get_id()) {}
    // Wakes the message loop so it runs the queued calls.
    virtual void NotifyUILoopOfPendingFunctions() = 0;
    virtual void PlatformQuitFromUIThread() = 0;

private:
    struct Pending {
        std::function<void()> fn;
        bool* done = nullptr;  // set under the queue mutex when a waiter asked
    };
    std::thread::id ui_thread_id_;
    mutable std::mutex mutex_;
    std::condition_variable ran_;
    std::deque<Pending> pending_;
    bool has_quit_ = false;
    bool closed_ = false;
    int exit_code_ = 0;
};

// The window system's libraries that SDL loads look for the session's runtime folder
// (XDG_RUNTIME_DIR) and print an error when it is unset or not an absolute path, as in a session
// started without a login (a container, a virtual display). This sets it for this process, before
// SDL starts: to the user's own runtime folder (/run/user/UID) when that is there, else to a
// private folder (mode 0700) of `program_name` under the temporary folder. Returns the folder it
// set; empty when the environment had one, or none could be made.
std::string UsePrivateRuntimeFolderWhenUnset(const std::string& program_name);

// The SDL form: SDL's event queue is the message loop.
class SDLWindowedAppContext final : public WindowedAppContext {
public:
    SDLWindowedAppContext();
    ~SDLWindowedAppContext() override;

    // Opens the connection to the display. False when there is none (the reason is in
    // error()); SDL's drivers that show nothing are taken only when SDL_VIDEODRIVER asks for them.
    // From then on SIGINT, SIGTERM and SIGHUP ask the loop to quit (as closing the windows does).
    bool Initialize();
    const std::string& error() const { return error_; }
    // Runs until QuitFromUIThread; returns its exit code. The windows are painted when what
    // they show changed, at most once a period of the display (the pacer).
    int RunMainMessageLoop();
    // One round of that loop at `now`: events for at most the pacer's wait, the queued calls,
    // and a paint when the pacer allows one. True when it painted.
    bool RunLoopRound(RepaintPacer::TimePoint now);
    const RepaintPacer& pacer() const { return pacer_; }

    // Windows register themselves so events and paints reach them.
    void AddWindow(Window* window);
    void RemoveWindow(Window* window);
    // Runs one round of the loop, waiting at most `wait_ms` for events, and paints every
    // window whatever changed (tests).
    void PumpOnce(uint32_t wait_ms = 0);

protected:
    void NotifyUILoopOfPendingFunctions() override;
    void PlatformQuitFromUIThread() override;

private:
    void DispatchEvent(const void* sdl_event);
    // Dispatches the events that come within `wait_ms` and runs the queued calls.
    void PumpEvents(uint32_t wait_ms);
    // The display's period, from the refresh rate of the first window's display (kept when it
    // reports none).
    void UpdateDisplayPeriod();
    bool initialized_ = false;
    bool hangup_handled_ = false;
    std::string error_;
    uint32_t wake_event_type_ = 0;
    std::vector<Window*> windows_;
    RepaintPacer pacer_;
    bool period_read_ = false;
};

}  // namespace zuk::ui

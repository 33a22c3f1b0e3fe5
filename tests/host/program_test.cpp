// The built program end to end: started as a player starts it, in a real window.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// After the test framework: the X headers define names such as None as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One run of the program with its output in a file.
class ProgramRun {
public:
    ProgramRun(const std::filesystem::path& dir, std::vector<std::string> args) : output_(dir / "output.txt") {
        std::vector<std::string> argv_text = {ZUK_PROGRAM_PATH, "--show_message_boxes=false",
                                              "--log_file=" + (dir / "run.log").string()};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, ZUK_PROGRAM_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ProgramRun() {
        if (pid_ > 0 && !exit_code_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The exit code, or none when the program still runs after `limit`.
    std::optional<int> Wait(std::chrono::milliseconds limit = 60s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0 && !exit_code_) {
            int status = 0;
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > end) break;
            std::this_thread::sleep_for(20ms);
        }
        return exit_code_;
    }
    std::string output() const { return ReadAll(output_); }
    // Whether the program's output shows `text` within `limit` (false once it has ended
    // without it).
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit = 60s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (output().find(text) != std::string::npos) return true;
            if (std::chrono::steady_clock::now() > end || Wait(0ms)) return output().find(text) != std::string::npos;
            std::this_thread::sleep_for(20ms);
        }
    }
    bool started() const { return pid_ > 0; }

private:
    std::filesystem::path output_;
    pid_t pid_ = -1;
    std::optional<int> exit_code_;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        dir_ =
            std::filesystem::temp_directory_path() / ("zuk_program_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "game");
        // Keep the player's own folders out of the tests.
        setenv("XDG_DATA_HOME", (dir_ / "user").c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void MakeImage(const std::filesystem::path& path, const std::string& routine) {
        const std::string command = std::string(ZUK_PYTHON) + " " + ZUK_MAKE_IMAGE + " '" + path.string() +
                                    "' --entry-routine " + routine + " --function-table " + ZUK_PROGRAM_FUNCTION_TABLE;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::string Log() const { return ReadAll(dir_ / "run.log"); }

    std::filesystem::path dir_;
};

TEST_F(ProgramTest, WithoutGameDataRootExitsWithOne) {
    ProgramRun run(dir_, {});
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.Wait(), 1);
    EXPECT_NE(run.output().find("--game_data_root was not provided."), std::string::npos) << run.output();
}

TEST_F(ProgramTest, MissingImageExitsWithOne) {
    ProgramRun run(dir_, {"--game_data_root", (dir_ / "game").string()});
    EXPECT_EQ(run.Wait(), 1);
    EXPECT_NE(run.output().find("Entrypoint XEX not found: " + (dir_ / "game" / "default.xex").string()),
              std::string::npos)
        << run.output();
}

TEST_F(ProgramTest, ReturningEntryEndsWithTheLoopsCode) {
    MakeImage(dir_ / "game" / "default.xex", "zuk::demo::DemoReturn");
    ProgramRun run(dir_, {"--game_data_root", (dir_ / "game").string()});
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_NE(Log().find("Execution complete"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Demonstration entry routine ran and returns"), std::string::npos);
}

TEST_F(ProgramTest, UnknownFlagsAndBadValuesAreReported) {
    MakeImage(dir_ / "game" / "default.xex", "zuk::demo::DemoReturn");
    ProgramRun run(dir_,
                   {"--game_data_root", (dir_ / "game").string(), "--no_such_flag=1", "--zukcrt_heap_size_mb=lots"});
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_NE(run.output().find("Unknown flag: --no_such_flag"), std::string::npos) << run.output();
    EXPECT_NE(run.output().find("Invalid value 'lots' for flag --zukcrt_heap_size_mb"), std::string::npos);
}

// ---- in a real X window ----------------------------------------------------------

class X11 {
public:
    X11() : display_(XOpenDisplay(nullptr)) {
        // Other tests' windows come and go while this one walks the window tree: a request
        // about a window that just went away is not a failure of this test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~X11() {
        if (display_) XCloseDisplay(display_);
    }
    Display* display() const { return display_; }

    // The top-level window whose name is `title`, once it is mapped and stays the same window
    // for a moment (the toolkit may replace its first window while it sets up drawing).
    std::optional<Window> FindWindow(const std::string& title, std::chrono::milliseconds limit = 30s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::optional<Window> previous;
        while (std::chrono::steady_clock::now() < end) {
            auto w = Search(DefaultRootWindow(display_), title, 0);
            if (w && w == previous) return w;
            previous = w;
            std::this_thread::sleep_for(w ? 300ms : 50ms);
        }
        return std::nullopt;
    }
    void Close(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    }
    void PressKey(Window window, KeySym sym) {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        for (int type : {KeyPress, KeyRelease}) {
            XEvent event{};
            event.xkey.type = type;
            event.xkey.display = display_;
            event.xkey.window = window;
            event.xkey.root = DefaultRootWindow(display_);
            event.xkey.subwindow = None;
            event.xkey.time = CurrentTime;
            event.xkey.same_screen = True;
            event.xkey.keycode = XKeysymToKeycode(display_, sym);
            XSendEvent(display_, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        }
        XFlush(display_);
    }

private:
    std::optional<Window> Search(Window at, const std::string& title, int depth) {
        char* name = nullptr;
        if (XFetchName(display_, at, &name) && name) {
            const bool match = title == name;
            XFree(name);
            XWindowAttributes attributes;
            if (match && XGetWindowAttributes(display_, at, &attributes) && attributes.map_state == IsViewable) {
                return at;
            }
        }
        if (depth > 3) return std::nullopt;
        Window root, parent;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, at, &root, &parent, &children, &count)) return std::nullopt;
        std::optional<Window> found;
        for (unsigned i = 0; i < count && !found; ++i) found = Search(children[i], title, depth + 1);
        if (children) XFree(children);
        return found;
    }
    Display* display_;
};

class WindowProgramTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (!std::getenv("DISPLAY") || !x11_.display()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        MakeImage(dir_ / "game" / "default.xex", "zuk::demo::DemoIdle");
    }
    X11 x11_;
};

TEST_F(WindowProgramTest, ClosingTheWindowDuringPlayExitsWithZero) {
    const std::string title = "close-test-" + std::to_string(::getpid());
    ProgramRun run(dir_, {"--game_data_root", (dir_ / "game").string(), "--window_title", title});
    auto window = x11_.FindWindow(title);
    ASSERT_TRUE(window) << run.output();
    // The window opens before the guest thread starts: close it once the title runs.
    ASSERT_TRUE(run.WaitForOutput("Demonstration title running")) << run.output();
    x11_.Close(*window);
    EXPECT_EQ(run.Wait(), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("Window closing, shutting down..."), std::string::npos) << log;
    EXPECT_NE(log.find("Title terminated; hard-exiting process."), std::string::npos) << log;
    EXPECT_NE(log.find("Demonstration title running"), std::string::npos) << log;
    EXPECT_EQ(log.find("Execution complete"), std::string::npos);
}

TEST_F(WindowProgramTest, BacktickOpensTheConsoleOverlay) {
    const std::string title = "console-test-" + std::to_string(::getpid());
    ProgramRun run(dir_, {"--game_data_root", (dir_ / "game").string(), "--window_title", title, "--gpu_plugin", "sdl",
                          "--log_level", "debug"});
    auto window = x11_.FindWindow(title);
    ASSERT_TRUE(window) << run.output();
    x11_.PressKey(*window, XK_grave);
    std::this_thread::sleep_for(300ms);
    window = x11_.FindWindow(title);
    ASSERT_TRUE(window);
    x11_.Close(*window);
    EXPECT_EQ(run.Wait(), 0) << run.output() << Log();
    const std::string log = Log();
    const auto opened = log.find("Console overlay opened with ");
    ASSERT_NE(opened, std::string::npos) << log;
    // It opened on the lines captured so far, the start-up lines among them.
    EXPECT_EQ(log.find("Console overlay opened with 0 "), std::string::npos);
    EXPECT_LT(log.find("vostremalin2 starting"), opened);
}

}  // namespace

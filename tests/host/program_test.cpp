// The built program end to end: started as a player starts it, in a real window.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/wait_until.h"
#include "zuk/cvar.h"

// After the test framework: the X headers define names such as None as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using zuk::testing::kHangLimit;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The line of `text` that holds `part` (empty when none does).
std::string LineOf(const std::string& text, const std::string& part) {
    const auto at = text.find(part);
    if (at == std::string::npos) return {};
    const auto start = text.rfind('\n', at);
    const auto end = text.find('\n', at);
    return text.substr(start == std::string::npos ? 0 : start + 1, end == std::string::npos ? end : end - start - 1);
}

// How a test starts the program.
struct RunOptions {
    // Changes to the environment the program gets (none: the variable is removed).
    std::map<std::string, std::optional<std::string>> environment;
    bool message_boxes = false;         // false: --show_message_boxes=false
    std::string output = "output.txt";  // the file in the test's folder that takes its output
};

// Default options with the output in the file `name`.
RunOptions OutputTo(std::string name) {
    RunOptions options;
    options.output = std::move(name);
    return options;
}

// One run of the program with its output in a file.
class ProgramRun {
public:
    ProgramRun(const std::filesystem::path& dir, std::vector<std::string> args, RunOptions options = {})
        : output_(dir / options.output) {
        std::vector<std::string> argv_text = {ZUK_PROGRAM_PATH, "--log_file=" + (dir / "run.log").string()};
        if (!options.message_boxes) argv_text.push_back("--show_message_boxes=false");
        // Nobody signed in on the console: the start-up's load asks for no device and no save, and the
        // game goes on to its title as it does on a console nobody has signed in to.
        argv_text.push_back("--console_user=");
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);

        // The program's environment is built here, never by changing the test's own: the test
        // process may start other programs that must not inherit a test's settings.
        std::map<std::string, std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const auto eq = entry.find('=');
            if (eq != std::string::npos) environment[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        environment.erase("SDL_VIDEODRIVER");
        // Without a display the program refuses to start unless it is asked for the off-screen
        // window; the tests ask for it.
        if (!environment.count("DISPLAY")) environment["SDL_VIDEODRIVER"] = "offscreen";
        environment["SDL_AUDIODRIVER"] = "dummy";
        environment["ASAN_OPTIONS"] = "detect_leaks=0";
        environment["XDG_DATA_HOME"] = (dir / "user").string();  // keep the player's own folders out
        for (const auto& [name, value] : options.environment) {
            if (value) {
                environment[name] = *value;
            } else {
                environment.erase(name);
            }
        }
        std::vector<std::string> environment_text;
        for (const auto& [name, value] : environment) environment_text.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& e : environment_text) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // The program starts with the signals the tests send at their defaults and none blocked,
        // whatever this test program inherited: a run started in the background of a shell
        // that is not interactive ignores SIGINT, and the program keeps an ignored signal ignored.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal_number);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (posix_spawn(&pid_, ZUK_PROGRAM_PATH, &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ProgramRun() {
        if (pid_ > 0 && !exit_code_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The exit code, or none when the program still runs after `limit`.
    std::optional<int> Wait(std::chrono::milliseconds limit = kHangLimit) {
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
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit = kHangLimit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (output().find(text) != std::string::npos) return true;
            if (std::chrono::steady_clock::now() > end || Wait(0ms)) return output().find(text) != std::string::npos;
            std::this_thread::sleep_for(20ms);
        }
    }
    bool started() const { return pid_ > 0; }
    void Signal(int signal_number) {
        if (pid_ > 0 && !exit_code_) kill(pid_, signal_number);
    }

private:
    std::filesystem::path output_;
    pid_t pid_ = -1;
    std::optional<int> exit_code_;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("zuk_program_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "game");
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
    EXPECT_NE(run.output().find("The game image is missing: there is no default.xex (in any letter case) in " +
                                (dir_ / "game").string()),
              std::string::npos)
        << run.output();
}

// An image cut short of the size its header declares is refused like any malformed image.
TEST_F(ProgramTest, TruncatedImageExitsWithOne) {
    const auto image = dir_ / "game" / "default.xex";
    MakeImage(image, "zuk::demo::DemoReturn");
    std::filesystem::resize_file(image, 100);
    ProgramRun run(dir_, {"--game_data_root", (dir_ / "game").string()});
    EXPECT_EQ(run.Wait(), 1);
    // What is wrong is said in words, on standard error as in the box.
    EXPECT_NE(run.output().find("The game image " + image.string() +
                                " cannot be loaded: image is truncated: its header declares 4096 bytes of image "
                                "data at offset 0x60, but the file holds 100 bytes (status C000007B)"),
              std::string::npos)
        << run.output();
    // The folder's check before the window opens found it: the log's line is the box's.
    EXPECT_NE(LineOf(Log(), "The game image " + image.string() +
                                " cannot be loaded: image is truncated: its header declares 4096 bytes of image data "
                                "at offset 0x60, but the file holds 100 bytes (status C000007B)")
                  .find("[core] [error]"),
              std::string::npos)
        << Log();
    EXPECT_EQ(Log().find("Demonstration entry routine ran"), std::string::npos);
}

TEST_F(ProgramTest, ReturningEntryEndsWithTheLoopsCode) {
    MakeImage(dir_ / "game" / "default.xex", "zuk::demo::DemoReturn");
    ProgramRun run(dir_, {"--game_data_root", (dir_ / "game").string()});
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_NE(Log().find("Execution complete"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Demonstration entry routine ran and returns"), std::string::npos);
}

// What the player mistyped is told on standard error and in the log file (so in the console
// overlay too), once logging is up.
TEST_F(ProgramTest, UnknownFlagsAndBadValuesAreReported) {
    MakeImage(dir_ / "game" / "default.xex", "zuk::demo::DemoReturn");
    ProgramRun run(dir_,
                   {"--game_data_root", (dir_ / "game").string(), "--no_such_flag=1", "--zukcrt_heap_size_mb=lots",
                    "--fulscreen", "--fullscreen=maybe", "/path/to/game", "--bind_settings=F3", "--log_level", "DEBUG",
                    "--bind_console=z", "--system_language=9"},
                   RunOptions{{{"ZUK_FULSCREEN", "1"}, {"ZUK_SYSTEM_GAME_REGION", "128"}}});
    EXPECT_EQ(run.Wait(), 0);
    const std::string log = Log();
    for (const std::string want : {
             "Unknown flag: --no_such_flag (--help lists the flags)",
             "Invalid value 'lots' for flag --zukcrt_heap_size_mb (command line): expected a whole number of "
             "megabytes from 1 to 64",
             "Unknown flag: --fulscreen (did you mean --fullscreen?)",
             "Invalid value 'maybe' for flag --fullscreen (command line): expected true or false",
             "Argument '/path/to/game' is not a flag and was ignored: flags begin with two dashes",
             "Value 'F3' for flag --bind_settings (command line) refused: F3 is already the key of "
             "--bind_debug_overlay; it stays 'F4'",
             "Unknown flag in the environment: ZUK_FULSCREEN (did you mean ZUK_FULLSCREEN?)",
             "Flag --bind_console (command line): Z is also the keyboard pad's A button for player 1",
             "Flag --system_language (command line): 9 is not one of the console's languages",
             "the game is given 9 and plays in English",
             "Flag --system_game_region (ZUK_SYSTEM_GAME_REGION): 128 is not one of the console's game regions",
         }) {
        EXPECT_NE(run.output().find(want), std::string::npos) << want << "\n" << run.output();
        const auto at = log.find(want);
        ASSERT_NE(at, std::string::npos) << want << "\n" << log;
        const auto line_start = log.rfind('\n', at) + 1;
        EXPECT_NE(log.substr(line_start, at - line_start).find("[core] [warning]"), std::string::npos) << want;
    }
    // Taken in another letter case: the level (the run logs at debug) and the key.
    EXPECT_EQ(log.find("for flag --log_level"), std::string::npos) << log;
    EXPECT_NE(log.find("[debug]"), std::string::npos) << log;
    EXPECT_EQ(log.find("for flag --bind_console"), std::string::npos) << log;
}

TEST_F(ProgramTest, HelpListsEveryFlagAndOpensNoWindow) {
    // No display at all: a program that tried to open its window would fail with 1.
    const RunOptions no_display{
        {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}}};
    for (const auto& args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"},
                             std::vector<std::string>{"--fulscreen", "--help"}}) {
        SCOPED_TRACE(args.front());
        std::filesystem::remove(dir_ / "run.log");
        ProgramRun run(dir_, args, no_display);
        EXPECT_EQ(run.Wait(), 0) << run.output();
        const std::string output = run.output();
        EXPECT_EQ(output.find("Usage: vostremalin2 "), output.find("Usage:"));
        EXPECT_NE(output.find("Usage: vostremalin2 "), std::string::npos) << output;
        for (const char* category : {"\nStorage:\n", "\nUI:\n", "\nKeys:\n", "\nLogging:\n", "\nGPU:\n"}) {
            EXPECT_NE(output.find(category), std::string::npos) << category;
        }
        // This test program holds the same flags as the program.
        for (const auto& info : zuk::cvar::ListFlags()) {
            EXPECT_NE(output.find("  --" + info.name + " <"), std::string::npos) << info.name;
        }
        EXPECT_NE(output.find("  --fullscreen <bool>  default: false\n      Show the window full screen\n"),
                  std::string::npos);
        EXPECT_NE(output.find("  --game_data_root <path>  default: (empty)  (command line or environment only)\n"),
                  std::string::npos);
        EXPECT_EQ(output.find("Unknown flag: --fulscreen") != std::string::npos, args.size() == 2);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "run.log"));  // nothing was started
    }
}

TEST_F(ProgramTest, WithoutADisplayTheStartFails) {
    MakeImage(dir_ / "game" / "default.xex", "zuk::demo::DemoIdle");
    ProgramRun run(
        dir_, {"--game_data_root", (dir_ / "game").string(), "--bare-argument"},
        RunOptions{{{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}}});
    EXPECT_EQ(run.Wait(), 1);
    const std::string want = "No display to open the window on";
    EXPECT_NE(run.output().find(want), std::string::npos) << run.output();
    EXPECT_NE(Log().find(want), std::string::npos) << Log();
    // What else was wrong is in the log as well.
    EXPECT_NE(Log().find("Unknown flag: --bare-argument"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Demonstration title running"), std::string::npos);
}

// A display that is named but cannot be opened is told as such, not as one that is not set.
TEST_F(ProgramTest, ADisplayThatCannotBeOpenedIsNamed) {
    MakeImage(dir_ / "game" / "default.xex", "zuk::demo::DemoIdle");
    ProgramRun run(
        dir_, {"--game_data_root", (dir_ / "game").string()},
        RunOptions{{{"DISPLAY", ":97531"}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}}});
    EXPECT_EQ(run.Wait(), 1);
    const std::string output = run.output();
    EXPECT_NE(output.find("No display to open the window on: tried DISPLAY=:97531, which could not be opened"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("set DISPLAY"), std::string::npos) << output;
}

// A session without a runtime folder (XDG_RUNTIME_DIR unset, or not a path) gets no error from the
// window system's libraries: the program gives them a private folder. The failure that follows
// is the program's own message alone.
TEST_F(ProgramTest, NoWindowSystemNoiseWithoutASessionRuntimeFolder) {
    MakeImage(dir_ / "game" / "default.xex", "zuk::demo::DemoIdle");
    for (const auto& folder : {std::optional<std::string>{}, std::optional<std::string>{""},
                               std::optional<std::string>{"relative/folder"}}) {
        SCOPED_TRACE(folder.value_or("(unset)"));
        ProgramRun run(dir_, {"--game_data_root", (dir_ / "game").string()},
                       RunOptions{{{"DISPLAY", ":97531"},
                                   {"WAYLAND_DISPLAY", std::nullopt},
                                   {"SDL_VIDEODRIVER", std::nullopt},
                                   {"XDG_RUNTIME_DIR", folder}}});
        EXPECT_EQ(run.Wait(), 1);
        const std::string output = run.output();
        EXPECT_NE(output.find("No display to open the window on"), std::string::npos) << output;
        EXPECT_EQ(output.find("XDG_RUNTIME_DIR"), std::string::npos) << output;
        EXPECT_EQ(output.find("error: "), std::string::npos) << output;
    }
}

// SIGINT, SIGTERM and SIGHUP (the terminal went away) end a running game as closing its window
// does: with the shutdown in the log and 0.
TEST_F(ProgramTest, SignalsCloseTheGameLikeItsWindow) {
    MakeImage(dir_ / "game" / "default.xex", "zuk::demo::DemoIdle");
    for (int signal_number : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        ProgramRun run(dir_, {"--game_data_root", (dir_ / "game").string()});
        ASSERT_TRUE(run.WaitForOutput("Demonstration title running")) << run.output();
        run.Signal(signal_number);
        EXPECT_EQ(run.Wait(), 0) << run.output();
        const std::string log = Log();
        EXPECT_NE(log.find("Window closing, shutting down..."), std::string::npos) << log;
        EXPECT_NE(log.find("Title terminated; hard-exiting process."), std::string::npos) << log;
    }
}

// Two instances of one build at once (the two sides of an online match on one machine) keep a
// log each: the second leaves the first's open log alone and writes its own beside it.
TEST_F(ProgramTest, TwoInstancesKeepALogEach) {
    MakeImage(dir_ / "game" / "default.xex", "zuk::demo::DemoIdle");
    const std::vector<std::string> args = {"--game_data_root", (dir_ / "game").string()};
    ProgramRun first(dir_, args, OutputTo("first.txt"));
    ASSERT_TRUE(first.WaitForOutput("Demonstration title running")) << first.output();
    ProgramRun second(dir_, args, OutputTo("second.txt"));
    ASSERT_TRUE(second.WaitForOutput("Demonstration title running")) << second.output();
    EXPECT_NE(second.output().find("Another instance of the program writes " + (dir_ / "run.log").string() +
                                   ": this one's log is " + (dir_ / "run.2.log").string()),
              std::string::npos)
        << second.output();
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Wait(), 0) << second.output();
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << first.output();
    // Each log holds its own run whole, from the start to the shutdown; nothing was moved aside.
    for (const auto& [name, run] : {std::pair{"run.log", &first}, std::pair{"run.2.log", &second}}) {
        SCOPED_TRACE(name);
        const std::string log = ReadAll(dir_ / name);
        const auto running = log.find("Demonstration title running");
        EXPECT_NE(running, std::string::npos) << log;
        EXPECT_EQ(log.find("Demonstration title running", running + 1), std::string::npos) << log;
        EXPECT_NE(log.find("Title terminated; hard-exiting process."), std::string::npos) << log;
    }
    EXPECT_EQ(ReadAll(dir_ / "run.log").find("Another instance"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "run.previous.log"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "run.2.previous.log"));
}

TEST_F(ProgramTest, ThePreviousRunsLogIsKept) {
    ProgramRun first(dir_, {"--window_title=first"});
    ASSERT_EQ(first.Wait(), 1);
    const std::string first_log = Log();
    ASSERT_NE(first_log.find("--game_data_root was not provided."), std::string::npos);
    ProgramRun second(dir_, {"--window_title=second"});
    ASSERT_EQ(second.Wait(), 1);
    EXPECT_EQ(ReadAll(dir_ / "run.previous.log"), first_log);
    EXPECT_NE(Log(), first_log);
    EXPECT_NE(Log().find("--game_data_root was not provided."), std::string::npos);
}

// A box that stays up until the player answers it: the desktop's dialog program, which stands
// in here for the player's, tells its process through a pipe it holds open while it runs, and
// waits for the answer on another pipe. The test waits for those events, never for a time.
class MessageBoxProgramTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::filesystem::create_directories(dir_ / "bin");
        const auto dialog = dir_ / "bin" / "zenity";
        {
            std::ofstream out(dialog);
            out << "#!/bin/sh\nexec 3>'" << (dir_ / "box.pipe").string() << "'\necho $$ >&3\nread answer <'"
                << (dir_ / "answer.pipe").string() << "'\nexit 0\n";
        }
        std::filesystem::permissions(dialog, std::filesystem::perms::owner_all);
        // Held open for reading and writing, the answer pipe takes the answer before the box
        // reads it, and the box's read waits until it is there.
        ASSERT_EQ(mkfifo((dir_ / "answer.pipe").c_str(), 0600), 0);
        answer_ = open((dir_ / "answer.pipe").c_str(), O_RDWR);
        ASSERT_GE(answer_, 0);
    }
    void TearDown() override {
        if (box_ >= 0) close(box_);
        if (answer_ >= 0) close(answer_);
        ProgramTest::TearDown();
    }
    // The program runs off screen and with no display, so its box is the dialog program's (the
    // window system's own box needs a display; a test of it is below).
    RunOptions WithBoxes() const {
        const char* path = std::getenv("PATH");
        return RunOptions{{{"PATH", (dir_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")},
                           {"DISPLAY", std::nullopt},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"SDL_VIDEODRIVER", "offscreen"}},
                          true};
    }
    // A fresh pipe for the next box, open for reading before the program starts (the box's
    // open of it then never waits).
    void ExpectABox() {
        if (box_ >= 0) close(box_);
        std::filesystem::remove(dir_ / "box.pipe");
        ASSERT_EQ(mkfifo((dir_ / "box.pipe").c_str(), 0600), 0);
        box_ = open((dir_ / "box.pipe").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(box_, 0);
    }
    // The box's process once it is up; none when the program ended without one.
    std::optional<pid_t> WaitForBox(ProgramRun& run) {
        std::string text;
        const auto end = std::chrono::steady_clock::now() + kHangLimit;
        while (std::chrono::steady_clock::now() < end) {
            pollfd up{box_, POLLIN, 0};
            // Wakes as the box writes; between, it looks whether the program has ended.
            if (poll(&up, 1, 100) > 0) {
                char buffer[32];
                const ssize_t got = read(box_, buffer, sizeof buffer);
                if (got > 0) text.append(buffer, size_t(got));
                if (text.find('\n') != std::string::npos) return pid_t(std::stol(text));
                if (got == 0) return std::nullopt;  // the box went away without telling its process
            }
            if (run.Wait(0ms)) return std::nullopt;
        }
        return std::nullopt;
    }
    // Whether the box's process has ended: its end closes the pipe it held.
    bool BoxGone() {
        const auto end = std::chrono::steady_clock::now() + kHangLimit;
        while (std::chrono::steady_clock::now() < end) {
            pollfd gone{box_, POLLIN, 0};
            if (poll(&gone, 1, 1000) <= 0) continue;
            char buffer[32];
            if (read(box_, buffer, sizeof buffer) == 0) return true;
        }
        return false;
    }
    void Answer() { ASSERT_EQ(write(answer_, "OK\n", 3), 3); }

    int box_ = -1;
    int answer_ = -1;
};

TEST_F(MessageBoxProgramTest, ASignalEndsTheProgramWhileAMessageBoxIsUp) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        ExpectABox();
        // Start-up fails with a box; with no box the path ends with 1.
        ProgramRun run(dir_, {}, WithBoxes());
        const auto box = WaitForBox(run);
        ASSERT_TRUE(box) << run.output();
        std::this_thread::sleep_for(200ms);
        EXPECT_FALSE(run.Wait(0ms)) << "the program did not wait for the box";
        // The box is never answered: only the signal can end the program.
        run.Signal(signal_number);
        EXPECT_EQ(run.Wait(), 1) << run.output();
        EXPECT_TRUE(BoxGone()) << "the box outlived the program";
        EXPECT_NE(Log().find("--game_data_root was not provided."), std::string::npos) << Log();
    }
}

TEST_F(MessageBoxProgramTest, WithoutASignalTheBoxIsWaitedFor) {
    ExpectABox();
    ProgramRun run(dir_, {}, WithBoxes());
    const auto box = WaitForBox(run);
    ASSERT_TRUE(box) << run.output();
    EXPECT_FALSE(run.Wait(1s));
    // The player answers: the program goes on and ends as the path says.
    Answer();
    EXPECT_EQ(run.Wait(), 1) << run.output();
    EXPECT_TRUE(BoxGone());
}

// ---- a broken game data folder ------------------------------------------------------

uint32_t Le32At(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The fixture game's folder copied and broken in one way a player's copy can be: the program
// says in its start-up box which file is wrong and how, logs the same, and ends with 1 before
// its window opens. The desktop's dialog program stands in here: it writes down the box's text
// and is answered at once.
TEST_F(ProgramTest, ABrokenGameFolderIsToldInTheBoxBeforeTheWindowOpens) {
    namespace fs = std::filesystem;
    const fs::path fixture = ZUK_FIXTURE_GAME_FOLDER;
    const std::string archive = ReadAll(fixture / "data" / "main.arc");
    ASSERT_GT(archive.size(), 4096u);
    // The main archive's data start, and where its member 2 (archive 3 of the game) and member 1 lie.
    const uint32_t data_base = Le32At(archive, 16);
    const uint32_t member2 = data_base + Le32At(archive, 32 + 16 * 2);
    ASSERT_LT(member2 + 8, archive.size());
    struct Case {
        const char* name;
        std::function<void(const fs::path& game)> damage;
        std::function<std::string(const fs::path& game)> told;
    };
    auto main_arc = [](const fs::path& game) { return (game / "data" / "main.arc").string(); };
    const std::vector<Case> cases = {
        {"cut short", [](const fs::path& game) { fs::resize_file(game / "data" / "main.arc", 200000); },
         [&](const fs::path& game) {
             return "The game's archive " + main_arc(game) + " is cut short: its table of contents declares " +
                    std::to_string(archive.size()) + " bytes, but the file holds 200000 bytes";
         }},
        {"missing", [](const fs::path& game) { fs::remove(game / "data" / "main.arc"); },
         [](const fs::path& game) {
             return "The game's archive data/main.arc is missing: the game image names it, and there is no such file "
                    "(in any letter case) in " +
                    game.string();
         }},
        {"a folder",
         [](const fs::path& game) {
             fs::remove(game / "data" / "main.arc");
             fs::create_directory(game / "data" / "main.arc");
         },
         [&](const fs::path& game) { return "The game's archive " + main_arc(game) + " is a folder, not a file"; }},
        {"a named pipe",
         [](const fs::path& game) {
             fs::remove(game / "data" / "main.arc");
             ASSERT_EQ(mkfifo((game / "data" / "main.arc").c_str(), 0600), 0);
         },
         [&](const fs::path& game) { return "The game's archive " + main_arc(game) + " is a named pipe, not a file"; }},
        {"empty", [](const fs::path& game) { WriteAll(game / "data" / "main.arc", ""); },
         [&](const fs::path& game) {
             return "The game's archive " + main_arc(game) + " is not an archive: the file is empty";
         }},
        {"no archive",
         [&](const fs::path& game) {
             std::string bytes = archive;
             bytes[4] = 'X';
             WriteAll(game / "data" / "main.arc", bytes);
         },
         [&](const fs::path& game) {
             return "The game's archive " + main_arc(game) +
                    " is not an archive: it does not begin with an archive's header";
         }},
        {"an inner archive damaged",
         [&](const fs::path& game) {
             std::string bytes = archive;
             bytes[member2 + 4] = 'X';
             WriteAll(game / "data" / "main.arc", bytes);
         },
         [&](const fs::path& game) {
             return fmt::format(
                 "Archive 3 of the game (member 2 of {}, at {:#x}) is not an archive: it does not "
                 "begin with an archive's header",
                 main_arc(game), member2);
         }},
        {"a member off its sector",
         [&](const fs::path& game) {
             std::string bytes = archive;
             bytes[32 + 16 * 1] = char(uint8_t(bytes[32 + 16 * 1]) + 16);
             WriteAll(game / "data" / "main.arc", bytes);
         },
         [&](const fs::path& game) {
             return fmt::format(
                 "The game's archive {} has a damaged table of contents: member 1 starts at {:#x}, not "
                 "on a 2048-byte sector",
                 main_arc(game), Le32At(archive, 32 + 16 * 1) + 16);
         }},
        {"a link out of the folder",
         [&](const fs::path& game) {
             fs::rename(game / "data" / "main.arc", game.parent_path() / "elsewhere.arc");
             fs::create_symlink(game.parent_path() / "elsewhere.arc", game / "data" / "main.arc");
         },
         [&](const fs::path& game) {
             return "The game's archive " + main_arc(game) + " lies outside the game data folder " + game.string() +
                    " (\"data/main.arc\" is a link to \"" + (game.parent_path() / "elsewhere.arc").string() +
                    "\", outside the folder)";
         }},
        {"no image", [](const fs::path& game) { fs::remove(game / "default.xex"); },
         [](const fs::path& game) {
             return "The game image is missing: there is no default.xex (in any letter case) in " + game.string();
         }},
        {"the image a named pipe",
         [](const fs::path& game) {
             fs::remove(game / "default.xex");
             ASSERT_EQ(mkfifo((game / "default.xex").c_str(), 0600), 0);
         },
         [](const fs::path& game) {
             return "The game image " + (game / "default.xex").string() +
                    " cannot be loaded: it is a named pipe, not a file (status C0000034)";
         }},
        {"the image cut short", [](const fs::path& game) { fs::resize_file(game / "default.xex", 100000); },
         [](const fs::path& game) {
             return "The game image " + (game / "default.xex").string() + " cannot be loaded: image is truncated: ";
         }},
    };
    std::filesystem::create_directories(dir_ / "bin");
    const auto box = dir_ / "box.txt";
    {
        std::ofstream out(dir_ / "bin" / "zenity");
        out << "#!/bin/sh\nprintf '%s\\n' \"$@\" >>'" << box.string() << "'\nexit 0\n";
    }
    fs::permissions(dir_ / "bin" / "zenity", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const RunOptions with_boxes{{{"PATH", (dir_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")},
                                 {"DISPLAY", std::nullopt},
                                 {"WAYLAND_DISPLAY", std::nullopt},
                                 {"SDL_VIDEODRIVER", "offscreen"}},
                                true};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path game = dir_ / "broken" / "game";
        fs::remove_all(dir_ / "broken");
        fs::create_directories(game);
        fs::copy(fixture, game, fs::copy_options::recursive);
        c.damage(game);
        fs::remove(box);
        ProgramRun run(dir_, {"--game_data_root", game.string()}, with_boxes);
        EXPECT_EQ(run.Wait(), 1) << run.output();
        const std::string want = c.told(game);
        EXPECT_NE(ReadAll(box).find(want), std::string::npos) << want << "\nthe box:\n" << ReadAll(box);
        EXPECT_NE(LineOf(Log(), want).find("[core] [error]"), std::string::npos) << want << "\n" << Log();
        // Nothing of the game ran: the window never opened.
        EXPECT_EQ(Log().find("Mode 0 starts"), std::string::npos) << Log();
    }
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
    std::optional<Window> FindWindow(const std::string& title, std::chrono::milliseconds limit = kHangLimit) {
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
        for (int type : {KeyPress, KeyRelease}) SendKey(window, sym, type);
        XFlush(display_);
    }
    // Holds the key down for `held`, as a player's finger does (a game reads its controllers
    // once a frame).
    void HoldKey(Window window, KeySym sym, std::chrono::milliseconds held) {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        SendKey(window, sym, KeyPress);
        XFlush(display_);
        std::this_thread::sleep_for(held);
        SendKey(window, sym, KeyRelease);
        XFlush(display_);
    }

private:
    void SendKey(Window window, KeySym sym, int type) {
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
    // A window's name as its WM_NAME holds it (in Latin-1 or in UTF-8).
    std::string NameOf(Window window) {
        XTextProperty property{};
        if (!XGetWMName(display_, window, &property) || !property.value) return {};
        std::string name(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
        return name;
    }
    std::optional<Window> Search(Window at, const std::string& title, int depth) {
        if (NameOf(at) == title) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display_, at, &attributes) && attributes.map_state == IsViewable) return at;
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

// The start-up failure box as a player sees it on a desktop without a dialog program: the
// window system's own box, which needs the X core fonts (tools/setup.sh installs them).
TEST_F(ProgramTest, TheStartupFailureBoxShowsOnTheDisplay) {
    X11 x11;
    if (!std::getenv("DISPLAY") || !x11.display()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    // A PATH without a dialog program, so the box is the window system's own.
    std::filesystem::create_directories(dir_ / "no-programs");
    ProgramRun run(dir_, {}, RunOptions{{{"PATH", (dir_ / "no-programs").string()}}, true});
    std::optional<Window> box;
    const auto end = std::chrono::steady_clock::now() + kHangLimit;
    while (!box && !run.Wait(0ms) && std::chrono::steady_clock::now() < end) box = x11.FindWindow("Error", 1s);
    ASSERT_TRUE(box) << "no message box window (are the X core fonts there? tools/setup.sh installs xfonts-base)\n"
                     << run.output();
    EXPECT_FALSE(run.Wait(0ms)) << "the program did not wait for the box";
    // The box holds drawn text: more than its background colour.
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x11.display(), *box, &attributes));
    XImage* image = XGetImage(x11.display(), *box, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    std::set<unsigned long> colours;
    for (int y = 0; y < image->height; y += 2) {
        for (int x = 0; x < image->width; x += 2) colours.insert(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    EXPECT_GE(colours.size(), 2u);
    // The player closes it: the program goes on and ends as the failure says.
    x11.Close(*box);
    EXPECT_EQ(run.Wait(), 1) << run.output();
    EXPECT_NE(Log().find("--game_data_root was not provided."), std::string::npos) << Log();
}

// The window tests press keys into the window that has the display's focus:
// two at once on one display (ctest runs this program's shards side by side)
// would type into each other's windows. Each takes the display's lock first,
// a file lock every process of the display shares, and holds it to its end.
class DisplayLock {
public:
    explicit DisplayLock(const char* display) {
        std::string name = "zuk_window_tests_display";
        for (const char* c = display; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        fd_ = ::open((std::filesystem::temp_directory_path() / (name + ".lock")).c_str(), O_RDWR | O_CREAT, 0666);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~DisplayLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

private:
    int fd_ = -1;
};

class WindowProgramTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (!std::getenv("DISPLAY") || !x11_.display()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        lock_.emplace(std::getenv("DISPLAY"));
        MakeImage(dir_ / "game" / "default.xex", "zuk::demo::DemoIdle");
    }
    void TearDown() override {
        ProgramTest::TearDown();
        lock_.reset();
    }
    X11 x11_;
    std::optional<DisplayLock> lock_;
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

// An image whose entry point has no routine: the console start-up stands in,
// runs the static initialisers and calls the game's main routine, which sets
// the game up and runs frames; the effect system's text language task starts
// the flow (which asks for mode 0) once the archive mount has finished, and
// frames go on paced by the display clock, one a tick, until the window is
// closed.
TEST_F(WindowProgramTest, EntryWithoutRoutineRunsTheGameUntilTheWindowCloses) {
    const std::string command = std::string(ZUK_PYTHON) + " " + ZUK_MAKE_IMAGE + " '" +
                                (dir_ / "game" / "default.xex").string() + "' --entry 0x82400000";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string title = "game-test-" + std::to_string(::getpid());
    ProgramRun run(dir_, {"--game_data_root", (dir_ / "game").string(), "--window_title", title});
    auto window = x11_.FindWindow(title);
    ASSERT_TRUE(window) << run.output();
    // Standard error shows the line at once (the log file is written through only at warnings and at the end).
    EXPECT_TRUE(run.WaitForOutput("Mode 0 starts")) << run.output();
    std::this_thread::sleep_for(1s);  // frames run
    x11_.Close(*window);
    EXPECT_EQ(run.Wait(), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("the console start-up runs there"), std::string::npos) << log;
    EXPECT_NE(log.find("Console start-up:"), std::string::npos) << log;
    // The flow starts through the start-up chain, once: no step of the
    // start-up starts it on its own.
    EXPECT_EQ(log.find("Bring-up"), std::string::npos) << log;
    const auto mode0 = log.find("Mode 0 starts");
    EXPECT_NE(mode0, std::string::npos) << log;
    if (mode0 != std::string::npos) {
        EXPECT_EQ(log.find("Mode 0 starts", mode0 + 1), std::string::npos) << log;
    }
    EXPECT_NE(log.find("Window closing, shutting down..."), std::string::npos) << log;
    // The game's main routine never returns while frames run.
    EXPECT_EQ(log.find("Execution complete"), std::string::npos) << log;
    // One swap a display tick: never more swaps than ticks (how many ticks had
    // a swap is the machine's speed, which a busy machine lowers). The frames
    // presented are the swaps the graphics device took, the count the debug
    // statistics show; the swaps it refused are counted apart.
    unsigned long long frames = 0, ticks = 0, refused = 0, swaps = 0;
    const auto at = log.find("Display clock: ");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    ASSERT_EQ(std::sscanf(line.c_str(), "Display clock: %llu frames presented over %llu ticks", &frames, &ticks), 2)
        << line;
    const auto refusal = line.find("; the graphics device refused ");
    if (refusal == std::string::npos) {
        swaps = frames;
    } else {
        ASSERT_EQ(std::sscanf(line.c_str() + refusal, "; the graphics device refused %llu of the %llu swaps", &refused,
                              &swaps),
                  2)
            << line;
    }
    EXPECT_GE(ticks, 30u) << line;
    EXPECT_LE(frames, ticks + 1) << line;
    EXPECT_LE(swaps, ticks + 1) << line;
    EXPECT_EQ(frames + refused, swaps) << line;
    EXPECT_GT(swaps, 0u) << line;
    // The routines not built yet that the game reached are counted in one line at the end, not
    // reported one by one as errors.
    unsigned long long not_built = 0;
    const auto counted = log.find("Routines not built yet reached: ");
    ASSERT_NE(counted, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + counted, "Routines not built yet reached: %llu", &not_built), 1);
    EXPECT_GT(not_built, 0u) << log.substr(counted, 80);
    EXPECT_EQ(log.find("Call to a routine not built yet"), std::string::npos) << log;
    EXPECT_LT(counted, log.find("Title terminated; hard-exiting process.")) << log;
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

// The keyboard plays as player 1 on the fixture game: keys held on the window reach the game's
// controller reads as the buttons they stand for, and their release as well.
TEST_F(WindowProgramTest, TheKeyboardReachesTheFixtureGamesControllerReads) {
    const std::string title = "keys-test-" + std::to_string(::getpid());
    ProgramRun run(dir_, {"--game_data_root", ZUK_FIXTURE_GAME_FOLDER, "--window_title", title, "--gpu_plugin", "sdl",
                          "--log_level", "debug"});
    auto window = x11_.FindWindow(title);
    ASSERT_TRUE(window) << run.output();
    // The game reads its controllers from its first frames on; the boot's first mode is well past them.
    ASSERT_TRUE(run.WaitForOutput("Mode 1 starts")) << run.output();
    x11_.HoldKey(*window, XK_Return, 300ms);
    std::this_thread::sleep_for(200ms);
    x11_.HoldKey(*window, XK_z, 300ms);
    std::this_thread::sleep_for(200ms);
    window = x11_.FindWindow(title);
    ASSERT_TRUE(window);
    x11_.Close(*window);
    EXPECT_EQ(run.Wait(), 0) << run.output();
    const std::string log = Log();
    // Return is Start, Z is A; each release reads as no button.
    const auto start = log.find("Controller 0 reads buttons 0010,");
    ASSERT_NE(start, std::string::npos) << log;
    const auto released = log.find("Controller 0 reads buttons 0000,", start);
    ASSERT_NE(released, std::string::npos) << log;
    const auto a = log.find("Controller 0 reads buttons 1000,", released);
    ASSERT_NE(a, std::string::npos) << log;
    EXPECT_NE(log.find("Controller 0 reads buttons 0000,", a), std::string::npos) << log;
}

// The keyboard plays a second pad on the numeric keypad, and a key moved on the command line
// moves its control: the game's controller reads of pad 2 (user index 1) see the keys, in order,
// and pad 1's see none of them.
TEST_F(WindowProgramTest, TheSecondPadsKeysReachTheFixtureGamesControllerReads) {
    const std::string title = "pad2-test-" + std::to_string(::getpid());
    ProgramRun run(dir_, {"--game_data_root", ZUK_FIXTURE_GAME_FOLDER, "--window_title", title, "--gpu_plugin", "sdl",
                          "--log_level", "debug", "--pad2_a", "b"});
    auto window = x11_.FindWindow(title);
    ASSERT_TRUE(window) << run.output();
    ASSERT_TRUE(run.WaitForOutput("Mode 1 starts")) << run.output();
    // Keypad 1 was pad 2's A until the command line moved it to B; Keypad Enter is its start.
    for (KeySym key : {XK_KP_1, XK_KP_Enter, XK_b}) {
        x11_.HoldKey(*window, key, 300ms);
        std::this_thread::sleep_for(200ms);
    }
    window = x11_.FindWindow(title);
    ASSERT_TRUE(window);
    x11_.Close(*window);
    EXPECT_EQ(run.Wait(), 0) << run.output();
    const std::string log = Log();
    const auto start = log.find("Controller 1 reads buttons 0010,");
    ASSERT_NE(start, std::string::npos) << log;
    EXPECT_EQ(log.rfind("Controller 1 reads buttons 1000,", start), std::string::npos) << "Keypad 1 is no key of A";
    const auto released = log.find("Controller 1 reads buttons 0000,", start);
    ASSERT_NE(released, std::string::npos) << log;
    const auto a = log.find("Controller 1 reads buttons 1000,", released);
    ASSERT_NE(a, std::string::npos) << log;
    EXPECT_NE(log.find("Controller 1 reads buttons 0000,", a), std::string::npos) << log;
    for (const char* pad1 : {"Controller 0 reads buttons 0010,", "Controller 0 reads buttons 1000,"}) {
        EXPECT_EQ(log.find(pad1), std::string::npos) << pad1;
    }
}

// The keyboard drives the game's screens: Start (Return) pressed at the fixture game's title
// screen (mode 5) leads the game on to the mode after it.
TEST_F(WindowProgramTest, StartOnTheKeyboardLeavesTheFixtureGamesTitle) {
    const std::string title = "title-test-" + std::to_string(::getpid());
    ProgramRun run(dir_, {"--game_data_root", ZUK_FIXTURE_GAME_FOLDER, "--window_title", title, "--gpu_plugin", "sdl"});
    auto window = x11_.FindWindow(title);
    ASSERT_TRUE(window) << run.output();
    ASSERT_TRUE(run.WaitForOutput("Mode 5 starts")) << run.output();
    const auto title_seen = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(500ms);  // the title screen takes its first frames
    // The mode after the title starts: the first "Mode" line after the title's. The title takes
    // no press while it fades in, which takes longer on a busy machine, so Start is pressed again
    // until the next mode starts. Left alone, the title moves on by itself only after about 7.5 s:
    // a mode that starts within 6.5 s of it came from a press.
    std::string next;
    const auto limit = title_seen + 6500ms;
    while (next.empty() && std::chrono::steady_clock::now() < limit) {
        x11_.HoldKey(*window, XK_Return, 300ms);
        for (int look = 0; look < 4 && next.empty(); ++look) {
            const std::string output = run.output();
            const auto title_mode = output.find("Mode 5 starts");
            const auto after = output.find("] Mode ", title_mode + 1);
            if (after != std::string::npos) next = output.substr(after + 2, output.find('\n', after) - after - 2);
            if (next.empty()) std::this_thread::sleep_for(50ms);
        }
    }
    const auto seen_next = std::chrono::steady_clock::now();
    window = x11_.FindWindow(title);
    ASSERT_TRUE(window);
    x11_.Close(*window);
    EXPECT_EQ(run.Wait(), 0) << run.output();
    ASSERT_FALSE(next.empty()) << run.output();
    EXPECT_NE(next, "Mode 5 starts") << run.output();
    EXPECT_LT(seen_next, title_seen + 7s) << run.output();
}

// A player on the keyboard goes the game's own way from the title to the selection screen:
// Back (Backspace) at the title opens the mode-select hub, A (Z) on list 0's entry opens the
// game modes' list, A again starts its versus entry, which switches the selection screen in.
// The log tells each step: the modes, the hub's list and entry, the selection's first state.
TEST_F(WindowProgramTest, TheKeyboardTakesTheFixtureGameFromItsTitleThroughTheHubToTheSelection) {
    const std::string title = "road-test-" + std::to_string(::getpid());
    ProgramRun run(dir_, {"--game_data_root", ZUK_FIXTURE_GAME_FOLDER, "--window_title", title, "--gpu_plugin", "sdl",
                          "--log_level", "debug"});
    auto window = x11_.FindWindow(title);
    ASSERT_TRUE(window) << run.output();
    ASSERT_TRUE(run.WaitForOutput("Mode 5 starts")) << run.output();
    // The title takes presses once its fade-in is over, well before it moves on by itself.
    std::this_thread::sleep_for(2500ms);
    const struct Step {
        KeySym key;
        const char* told;
    } steps[] = {
        {XK_BackSpace, "Menu hub: list 0, entry 0"},
        {XK_z, "Menu hub: list 1, entry 0"},
        {XK_z, "Selection state 0 starts"},
    };
    for (const Step& step : steps) {
        x11_.HoldKey(*window, step.key, 300ms);
        EXPECT_TRUE(run.WaitForOutput(step.told)) << step.told << "\n" << run.output();
        std::this_thread::sleep_for(300ms);
    }
    window = x11_.FindWindow(title);
    ASSERT_TRUE(window);
    x11_.Close(*window);
    EXPECT_EQ(run.Wait(), 0) << run.output();
    const std::string log = Log();
    size_t previous = log.find("Mode 5 starts");
    for (const char* line : {"Mode 40 starts", "Menu hub: list 0, entry 0", "Menu hub: list 1, entry 0",
                             "Mode 10 starts", "Selection state 0 starts"}) {
        const size_t at = log.find(line, previous);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
        previous = at;
    }
    EXPECT_EQ(log.find("Mode 5 starts", log.find("Mode 40 starts")), std::string::npos) << "back to the title\n" << log;
}

// Two players on one keyboard take the fixture game from its title through the hub and the
// selection into a bout: pad 1 (Backspace, Z) opens the hub and starts versus, the selection says
// it waits for a second player and how to join, pad 2 joins on the keypad, both choose, pad 2
// chooses the stage, and the match's first scene state starts. Each press waits for the line the
// step before it gives (the title takes presses once its fade-in is over: it is pressed again
// until the hub opens).
TEST_F(WindowProgramTest, TwoPlayersOnOneKeyboardGoFromTheTitleIntoABout) {
    const std::string title = "two-players-" + std::to_string(::getpid());
    ProgramRun run(dir_, {"--game_data_root", ZUK_FIXTURE_GAME_FOLDER, "--window_title", title, "--gpu_plugin", "sdl"});
    auto window = x11_.FindWindow(title);
    ASSERT_TRUE(window) << run.output();
    ASSERT_TRUE(run.WaitForOutput("Mode 5 starts")) << run.output();
    const auto press = [&](KeySym key) {
        x11_.HoldKey(*window, key, 300ms);
        std::this_thread::sleep_for(300ms);
    };
    // Pressed until `told` shows (at most `tries` presses, each given two seconds).
    const auto press_until = [&](KeySym key, const std::string& told, int tries) {
        for (int i = 0; i < tries; ++i) {
            press(key);
            if (run.WaitForOutput(told, 2s)) return true;
        }
        return run.WaitForOutput(told);
    };
    ASSERT_TRUE(press_until(XK_BackSpace, "Menu hub: list 0, entry 0", 6)) << run.output();
    ASSERT_TRUE(press_until(XK_z, "Menu hub: list 1, entry 0", 1)) << run.output();
    ASSERT_TRUE(press_until(XK_z, "Selection: waiting for a second player to join: pad 2, keys Keypad1 (A) to join", 1))
        << run.output();
    std::this_thread::sleep_for(1500ms);  // past the screen's opening
    // Side 1 confirms its cell and its level on pad 1; side 2 joins on pad 2 and confirms its own.
    press(XK_z);
    press(XK_z);
    press(XK_KP_1);
    ASSERT_TRUE(press_until(XK_KP_1, "Selection state 5 starts", 3)) << run.output();
    press(XK_KP_5);
    std::this_thread::sleep_for(1500ms);  // the stage list turns its page
    ASSERT_TRUE(press_until(XK_KP_1, "Mode 7 starts", 3)) << run.output();
    EXPECT_TRUE(run.WaitForOutput("Scene state 6 starts")) << run.output();
    window = x11_.FindWindow(title);
    ASSERT_TRUE(window);
    x11_.Close(*window);
    EXPECT_EQ(run.Wait(), 0) << run.output();
    const std::string log = Log();
    size_t previous = log.find("Mode 5 starts");
    for (const char* line : {"Mode 40 starts", "Mode 10 starts", "Selection state 2 starts",
                             "Selection: waiting for a second player to join", "Selection state 8 starts",
                             "Mode 7 starts", "Scene state 6 starts"}) {
        const size_t at = log.find(line, previous);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
        previous = at;
    }
}

// A player alone on the keyboard takes the fixture game from its title into a bout of the arcade
// course against the computer: Backspace opens the hub, Z its game modes' list, the down arrow moves
// to the arcade entry, Z starts it; on the selection Z confirms the cell and Z the level (the computer
// takes side 2, the course the stage), and the course's first bout opens, side 2 the computer's, and
// its fight starts. Each press waits for the line the step before it gives.
TEST_F(WindowProgramTest, APlayerAloneOnTheKeyboardGoesFromTheTitleIntoACourseBoutAgainstTheComputer) {
    const std::string title = "one-player-" + std::to_string(::getpid());
    ProgramRun run(dir_, {"--game_data_root", ZUK_FIXTURE_GAME_FOLDER, "--window_title", title, "--gpu_plugin", "sdl"});
    auto window = x11_.FindWindow(title);
    ASSERT_TRUE(window) << run.output();
    ASSERT_TRUE(run.WaitForOutput("Mode 5 starts")) << run.output();
    const auto press = [&](KeySym key) {
        x11_.HoldKey(*window, key, 300ms);
        std::this_thread::sleep_for(300ms);
    };
    // Pressed until `told` shows (at most `tries` presses, each given two seconds).
    const auto press_until = [&](KeySym key, const std::string& told, int tries) {
        for (int i = 0; i < tries; ++i) {
            press(key);
            if (run.WaitForOutput(told, 2s)) return true;
        }
        return run.WaitForOutput(told);
    };
    ASSERT_TRUE(press_until(XK_BackSpace, "Menu hub: list 0, entry 0", 6)) << run.output();
    ASSERT_TRUE(press_until(XK_z, "Menu hub: list 1, entry 0 (action 13)", 1)) << run.output();
    ASSERT_TRUE(press_until(XK_Down, "Menu hub: list 1, entry 1 (action 14)", 1)) << run.output();
    ASSERT_TRUE(press_until(XK_z, "Selection state 2 starts", 1)) << run.output();
    // The cell, then the level (the screen takes presses once its opening is over).
    ASSERT_TRUE(press_until(XK_z, "Selection state 3 starts", 4)) << run.output();
    ASSERT_TRUE(press_until(XK_z, "Mode 7 starts", 3)) << run.output();
    EXPECT_TRUE(run.WaitForOutput("Bout: game mode 1, side 1 pad 1's, side 2 the computer's")) << run.output();
    EXPECT_TRUE(run.WaitForOutput("Scene state 2 starts")) << run.output();
    window = x11_.FindWindow(title);
    ASSERT_TRUE(window);
    x11_.Close(*window);
    EXPECT_EQ(run.Wait(), 0) << run.output();
    const std::string log = Log();
    size_t previous = log.find("Mode 5 starts");
    for (const char* line : {"Mode 40 starts", "Menu hub: list 1, entry 1 (action 14)", "Mode 10 starts",
                             "Selection state 3 starts", "Selection state 8 starts", "Mode 7 starts",
                             "Scene state 6 starts", "Bout: game mode 1, side 1 pad 1's, side 2 the computer's",
                             "Scene state 7 starts", "Scene state 1 starts", "Scene state 2 starts"}) {
        const size_t at = log.find(line, previous);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
        previous = at;
    }
    EXPECT_EQ(log.find("waiting for a second player"), std::string::npos) << "a course waits for nobody\n" << log;
}

}  // namespace

namespace {

// The fixture game the build writes, in the window program for a bounded run: the start-up
// chain, the static initialisers, the game's main routine and its boot modes run, frames go on
// to the limit, and the program then ends as closing its window ends it. A good run prints
// nothing that looks like an error: the fixture image's calls through its empty virtual tables
// are said at debug level, and a machine without a sound device (here ALSA with no device in its
// configuration) gets one warning line, not the sound library's own.
TEST_F(ProgramTest, TheFixtureGameRunsItsBootModesToTheFrameLimit) {
    std::ofstream(dir_ / "no-sound-device.conf").close();
    RunOptions options;
    options.environment = {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", (dir_ / "no-sound-device.conf").string()}};
    ProgramRun run(dir_,
                   {"--game_data_root", ZUK_FIXTURE_GAME_FOLDER, "--gpu_plugin", "sdl", "--show_debug_overlay",
                    "--frame_limit", "400"},
                   options);
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.Wait(), 0) << run.output();
    std::string output = run.output();
    for (char& c : output) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(output.find("error"), std::string::npos) << run.output();
    EXPECT_EQ(output.find("alsa lib"), std::string::npos) << run.output();
    const size_t sound = output.find("no sound output");
    EXPECT_NE(sound, std::string::npos) << run.output();
    EXPECT_EQ(output.find("no sound output", sound + 1), std::string::npos) << run.output();
    const std::string log = Log();
    EXPECT_NE(log.find("The game image's host-side values are in place"), std::string::npos) << log;
    // The boot's modes start once each, in their order.
    size_t previous = 0;
    for (const char* line : {"Console start-up:", "Mode 0 starts", "Mode 1 starts", "Mode 38 starts",
                             "Frame limit reached: the game ended 400 frames; closing",
                             "Window closing, shutting down...", "Title terminated; hard-exiting process."}) {
        const size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
        EXPECT_GT(at, previous) << line << "\n" << log;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << line << "\n" << log;
        previous = at;
    }
    EXPECT_EQ(log.find("Execution complete"), std::string::npos) << log;
    // The fixture image holds the graphics device's classes: the game makes its front buffers and
    // every frame it ends is presented, none refused.
    const size_t clock = log.find("Display clock: ");
    ASSERT_NE(clock, std::string::npos) << log;
    const std::string line = log.substr(clock, log.find('\n', clock) - clock);
    unsigned long long frames = 0, ticks = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "Display clock: %llu frames presented over %llu ticks", &frames, &ticks), 2)
        << line;
    EXPECT_GE(frames, 400u) << line;
    EXPECT_EQ(line.find("refused"), std::string::npos) << line;
}

// What ./run.sh starts: the fixture game by default, the demonstration title on asking, a
// folder of the player's own as given; the rest of the arguments go to the program.
TEST(RunScriptTest, TheDefaultDataFolderIsTheFixtureGame) {
    struct Case {
        std::string arguments;
        std::string environment;
        std::string want;
    };
    const std::string fixture =
        "build/release/vostremalin2 --game_data_root build/release/fixture_game --gpu_plugin sdl --show_debug_overlay";
    const std::string demo =
        "build/release/vostremalin2 --game_data_root build/release/demo --gpu_plugin sdl --show_debug_overlay";
    const Case cases[] = {
        {"", "", fixture},
        {"--fullscreen", "", fixture + " --fullscreen"},
        {"--demo", "", demo},
        {"--log_level debug --demo", "", demo + " --log_level debug"},
        {"--game_data_root /games/mine", "", "build/release/vostremalin2 --game_data_root /games/mine"},
        {"--game_data_root=/games/mine", "", "build/release/vostremalin2 --game_data_root=/games/mine"},
        {"--fullscreen", "ZUK_GAME_DATA_ROOT=/games/mine", "build/release/vostremalin2 --fullscreen"},
    };
    for (const Case& c : cases) {
        const std::string command = "env -u ZUK_GAME_DATA_ROOT " + c.environment + " bash '" + ZUK_RUN_SCRIPT +
                                    "' --print-command " + c.arguments;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr) << command;
        std::string printed;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) printed += buffer;
        EXPECT_EQ(pclose(pipe), 0) << command;
        EXPECT_EQ(printed, c.want + "\n") << command;
    }
}

}  // namespace

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

#include <fmt/format.h>

#include <SDL.h>
#include <imgui.h>

#include "app_fixture.h"
#include "guest/kit.h"
#include "host/title_flags.h"
#include "runtime/image_builder.h"
#include "standins/crt/heap.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/display_clock.h"
#include "standins/xapi/content.h"
#include "support/log_capture.h"
#include "zuk/filesystem.h"
#include "zuk/frame_stats.h"
#include "zuk/log.h"
#include "zuk/log_capture_sink.h"
#include "zuk/logging.h"
#include "zuk/logging_setup.h"
#include "zuk/runtime_flags.h"
#include "zuk/ui/key_binds.h"

namespace zuk::testing {

uint32_t AppTestEntry() { return 7; }
GUEST_ROUTINE(AppTestEntry);

GUEST_PENDING(AppTestNotBuiltYet, (uint32_t value), value);

// Reaches the routine not built yet twice, and returns.
uint32_t AppTestEntryReachingARoutineNotBuiltYet() {
    AppTestNotBuiltYet(1);
    AppTestNotBuiltYet(2);
    return 7;
}
GUEST_ROUTINE(AppTestEntryReachingARoutineNotBuiltYet);

// Presents frames through the graphics device, a few milliseconds apart, as the game's frame
// step does on the main guest thread, and returns.
constexpr uint32_t kPresentedFrames = 12;
constexpr auto kFramePause = std::chrono::milliseconds(4);
uint32_t AppTestPresentFrames() {
    guest::GuestStackFrame frame(16);
    const guest::GuestAddress device_out = frame.Take(4);
    if (d3d::D3DCreateDevice(0, 1, 0, 1, 0, device_out) != d3d::kOk) return 1;
    const guest::GuestAddress device = guest::Load32(device_out);
    const guest::GuestAddress front = ::crt::AlignedMalloc(d3d::kTextureHeaderSize, 16);
    for (uint32_t i = 0; i < kPresentedFrames; ++i) {
        if (i > 0) std::this_thread::sleep_for(kFramePause);
        d3d::D3DSwap(device, front, 0);
    }
    d3d::D3DSwap(0, front, 0);   // refused: no device, no frame
    d3d::D3DSwap(device, 0, 0);  // refused: no front buffer
    return 0;
}
GUEST_ROUTINE(AppTestPresentFrames);

namespace {

bool Logged(const guest::testing::LogCapture& capture, const std::string& text) {
    for (const auto& line : capture.Lines()) {
        if (line.text == text) return true;
    }
    return false;
}

// The line of a log file that holds `text` (empty when none does).
std::string LineWith(const std::string& log, const std::string& text) {
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find(text) != std::string::npos) return line;
    }
    return {};
}

// The texts of the start-up failures: what is wrong, and what the player does about it.
const std::string kNoGameDataRoot = "--game_data_root was not provided.";
const std::string kNoGameDataRootToDo =
    "Start the program with --game_data_root set to the folder of your copy of the game, the folder that holds "
    "default.xex: --game_data_root /path/to/game";
const std::string kNotThereToDo =
    "Check the path given to --game_data_root: it names the folder of your copy of the game, the folder that "
    "holds default.xex.";
const std::string kNotAFolderToDo =
    "Give --game_data_root the folder that holds the game's files and default.xex, not a file in it.";
const std::string kDamagedImageToDo =
    "The file is damaged, cut short or not this game's image: copy it again from your copy of the game.";

// A start-up failure's message box as the player sees it, with the log the run writes now.
std::pair<int, std::string> FailureBox(const std::string& what, const std::string& what_to_do) {
    return {2, StartupFailureText(what, what_to_do, CurrentLogFile())};
}

void WriteEntryImage(const std::filesystem::path& path) {
    ImageSpec layout;
    layout.entry = GUEST_ADDRESS_OF(AppTestEntry);
    WriteFile(path, BuildImage(layout));
}

ui::KeyEvent Backtick() {
    ui::KeyEvent event;
    event.key_code = SDLK_BACKQUOTE;
    return event;
}

TEST_F(AppTest, NoGameDataRootFailsInitialiseAndTeardownStillRuns) {
    auto& app = MakeApp();
    guest::testing::LogCapture capture("core");
    EXPECT_FALSE(app.OnInitialize());
    EXPECT_TRUE(Logged(capture, "--game_data_root was not provided."));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], FailureBox(kNoGameDataRoot, kNoGameDataRootToDo));
    app.OnDestroy();
    EXPECT_TRUE(app.shutdown_called);
    EXPECT_EQ(app.window(), nullptr);
    EXPECT_EQ(app.runtime(), nullptr);
}

// A start-up failure's box says what is wrong, what to do, and where the log the run writes is.
TEST_F(AppTest, TheFailureBoxNamesTheLogFile) {
    const auto log_file = root_ / "logs" / "run.log";
    SetFlag("log_file", log_file.string());
    auto& app = MakeApp();
    EXPECT_FALSE(app.OnInitialize());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].second, "--game_data_root was not provided.\n\n" + kNoGameDataRootToDo + "\n\nThe log is " +
                                    log_file.string() + ".");
    EXPECT_EQ(CurrentLogFile(), log_file);
    RemoveSink(app.log_capture_sink());
    // Without a log file the box says so instead; a failure without advice has none.
    EXPECT_EQ(StartupFailureText("Broken.", "", {}), "Broken.\n\nNo log file could be opened.");
    EXPECT_EQ(StartupFailureText("Broken.", "Mend it.", "/var/log/x.log"),
              "Broken.\n\nMend it.\n\nThe log is /var/log/x.log.");
}

// A start that cannot go on for want of its game data folder says so before any window opens.
TEST_F(AppTest, TheGameDataFolderIsCheckedBeforeTheWindowOpens) {
    { std::ofstream(root_ / "a-file") << "x"; }
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"", "--game_data_root was not provided.", kNoGameDataRootToDo},
        {(root_ / "missing").string(), "--game_data_root does not exist: " + (root_ / "missing").string(),
         kNotThereToDo},
        {(root_ / "a-file").string(), "--game_data_root is not a folder: " + (root_ / "a-file").string(),
         kNotAFolderToDo},
    };
    for (const auto& [root, message, what_to_do] : cases) {
        SCOPED_TRACE(root);
        SetFlag("game_data_root", root);
        boxes_.clear();
        RecordingApp app(context_);
        guest::testing::LogCapture capture("core");
        EXPECT_FALSE(app.OnInitialize());
        EXPECT_EQ(app.window(), nullptr);
        EXPECT_EQ(boxes_, (std::vector<std::pair<int, std::string>>{FailureBox(message, what_to_do)}));
        // The log has what is wrong; the box says what to do about it too.
        EXPECT_TRUE(Logged(capture, message));
        app.OnDestroy();
        RemoveSink(app.log_capture_sink());
    }
}

// A title that answers through the resume callback from inside the hook goes on once the
// window is up.
TEST_F(AppTest, AResumeFromInsideTheHookWaitsForTheWindow) {
    WriteEntryImage(root_ / "game" / "default.xex");
    struct AnsweringApp : RecordingApp {
        using RecordingApp::RecordingApp;
        std::optional<PathConfig> OnResolvePaths(const PathConfig& defaults, const ResumeCallback& resume) override {
            PathConfig config = defaults;
            config.game_data_root = game;
            resume(config);
            window_when_resumed = window() != nullptr;
            return std::nullopt;
        }
        std::filesystem::path game;
        bool window_when_resumed = true;
    };
    AnsweringApp app(context_);
    app.game = root_ / "game";
    ASSERT_TRUE(app.OnInitialize());
    EXPECT_FALSE(app.window_when_resumed);
    EXPECT_NE(app.window(), nullptr);
    ASSERT_NE(app.runtime(), nullptr);
    EXPECT_EQ(app.runtime()->display_window(), app.window());
    EXPECT_TRUE(PumpUntil([&] { return context_.HasQuitFromUIThread(); }));
    context_.ExecutePendingFunctionsFromUIThread(false);
    app.OnDestroy();
}

TEST_F(AppTest, TeardownOfAnAppThatNeverInitialised) {
    auto& app = MakeApp();
    app.OnDestroy();
    app.OnDestroy();
    EXPECT_TRUE(app.shutdown_called);
}

TEST_F(AppTest, DefaultPathsComeFromTheUserFolder) {
    cvar::ResetAllToDefaults();
    auto& app = MakeApp();
    ASSERT_TRUE(app.SetupEnvironment());
    EXPECT_TRUE(app.path_config().game_data_root.empty());
    EXPECT_EQ(app.path_config().user_data_root, filesystem::GetUserFolder() / "apptest");
    EXPECT_EQ(app.path_config().cache_root, filesystem::GetUserFolder() / "apptest" / "cache");
    EXPECT_EQ(app.path_config().config_file, filesystem::GetExecutableFolder() / "apptest.toml");
    ASSERT_NE(app.log_capture_sink(), nullptr);
}

TEST_F(AppTest, ConfigurationFileBesideTheProgramIsLoadedAndItsFaultsLogged) {
    // The hook moves the file out of the program's folder, where other tests run too.
    const auto path = root_ / "apptest.toml";
    {
        std::ofstream out(path);
        out << "window_title = \"From the file\"\nno_such_flag = 1\n[log_levels]\napptest_cat = \"trace\"\n";
    }
    SetFlag("log_level", "debug");
    guest::testing::LogCapture capture("core");
    auto& app = MakeApp();
    app.config_file_override = path;
    ASSERT_TRUE(app.SetupEnvironment());
    EXPECT_EQ(app.config_file_path(), path);
    EXPECT_EQ(title_flags::window_title, "From the file");
    EXPECT_TRUE(Logged(capture, "Unknown flag 'no_such_flag' in " + path.string()));
    EXPECT_TRUE(Logged(capture, "Loaded config: " + path.string()));
    ASSERT_NE(GetLoggerRaw("apptest_cat"), nullptr);
    EXPECT_EQ(GetLoggerRaw("apptest_cat")->level(), spdlog::level::trace);
}

// Folders are read before the file: a folder set only in the file is named in a warning and
// changes nothing.
TEST_F(AppTest, FoldersInTheConfigurationFileAreIgnoredWithAWarning) {
    const auto path = root_ / "apptest.toml";
    {
        std::ofstream out(path);
        out << "game_data_root = \"" << (root_ / "game").string() << "\"\n[Storage]\ncache_root = \"/tmp/elsewhere\"\n"
            << "user_data_root = \"/tmp/ignored\"\n";
    }
    guest::testing::LogCapture capture("core");
    auto& app = MakeApp();
    app.config_file_override = path;
    ASSERT_TRUE(app.SetupEnvironment());
    for (const char* flag : {"game_data_root", "cache_root"}) {
        EXPECT_TRUE(Logged(capture, "Flag '" + std::string(flag) + "' in " + path.string() +
                                        " is ignored: folders come from the command line (--" + flag +
                                        ") or the environment (ZUK_" +
                                        (std::string(flag) == "cache_root" ? "CACHE_ROOT" : "GAME_DATA_ROOT") +
                                        "), not from the configuration file"))
            << flag;
    }
    // The fixture set the user data folder while running: the file's value is overridden silently.
    for (const auto& line : capture.Lines()) EXPECT_EQ(line.text.find("'user_data_root'"), std::string::npos);
    EXPECT_TRUE(app.path_config().game_data_root.empty());
    EXPECT_EQ(app.path_config().user_data_root, root_ / "user");
    EXPECT_EQ(app.path_config().cache_root, root_ / "user" / "cache");
    EXPECT_EQ(*cvar::GetFlagText("game_data_root"), "");
    EXPECT_EQ(*cvar::GetFlagText("cache_root"), "");
}

// What ./run.sh does: the game data folder on the command line. The same folder set in the file
// too is ignored with the warning, which says the command line's value is used.
TEST_F(AppTest, AFolderInTheFileAndOnTheCommandLineIsWarnedAbout) {
    const auto path = root_ / "apptest.toml";
    {
        std::ofstream out(path);
        out << "game_data_root = \"/tmp/from-the-file\"\n";
    }
    ASSERT_EQ(cvar::SetFlag("game_data_root", (root_ / "game").string(), cvar::Source::kCommandLine),
              cvar::SetResult::kOk);
    guest::testing::LogCapture capture("core");
    auto& app = MakeApp();
    app.config_file_override = path;
    ASSERT_TRUE(app.SetupEnvironment());
    EXPECT_TRUE(Logged(capture, "Flag 'game_data_root' in " + path.string() +
                                    " is ignored: folders come from the command line (--game_data_root) or the "
                                    "environment (ZUK_GAME_DATA_ROOT), not from the configuration file; the command "
                                    "line's value is used"));
    EXPECT_EQ(app.path_config().game_data_root, root_ / "game");
}

TEST_F(AppTest, TheSettingsOverlaySavesNoFolders) {
    const auto path = root_ / "saved.toml";
    SetFlag("window_title", "Saved title");
    SetFlag("game_data_root", (root_ / "game").string());
    SetFlag("cache_root", (root_ / "cache").string());
    ui::SettingsDialog settings(nullptr, path);
    ui::SettingsDialog* dialog = &settings;
    ASSERT_TRUE(dialog->Save()) << dialog->status();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("window_title = 'Saved title'"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("game_data_root"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("cache_root"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("user_data_root"), std::string::npos) << text.str();
    // An edit in the overlay that the flag refuses is told in the overlay and in the log.
    guest::testing::LogCapture capture("ui");
    dialog->Change("fullscreen", "sometimes");
    EXPECT_EQ(dialog->status(),
              "Invalid value 'sometimes' for flag --fullscreen (settings): expected true or false (also yes/no, "
              "on/off or 1/0, in any letter case)");
    EXPECT_TRUE(Logged(capture, dialog->status()));
}

// The pads' keys are moved in the settings overlay by the same rules as on the command line: a
// key another control or an overlay has is refused, with the reason on the overlay's status line,
// a bad name is refused with the names taken, and Save keeps the keys moved.
TEST_F(AppTest, ThePadsKeysAreMovedInTheSettingsOverlay) {
    const auto path = root_ / "keys.toml";
    ui::SettingsDialog settings(nullptr, path);
    struct Case {
        const char* flag;
        const char* key;
        std::string status;
    };
    const Case cases[] = {
        {"pad2_a", "Keypad8",
         "Value 'Keypad8' for flag --pad2_a (settings) refused: Keypad8 is already the key of --pad2_up; it stays "
         "'Keypad1'"},
        {"pad2_a", "F4",
         "Value 'F4' for flag --pad2_a (settings) refused: F4 is already the key of --bind_settings; it stays "
         "'Keypad1'"},
        {"pad1_start", "Return?", ""},
        {"pad2_a", "Space", ""},
        {"pad1_stick_up", "None", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + " " + c.key);
        settings.Change(c.flag, c.key);
        if (std::string(c.key) == "Return?") {
            EXPECT_EQ(settings.status().rfind("Invalid value 'Return?' for flag --pad1_start (settings): expected a "
                                              "key name: F1 to F12, ",
                                              0),
                      0u)
                << settings.status();
            EXPECT_NE(settings.status().find(", or None for no key"), std::string::npos);
        } else {
            EXPECT_EQ(settings.status(), c.status);
        }
    }
    EXPECT_EQ(cvar::GetFlagText("pad2_a"), "Space");
    ASSERT_TRUE(settings.Save()) << settings.status();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[Keys]\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("pad2_a = 'Space'"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("pad1_stick_up = 'None'"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("pad1_start"), std::string::npos) << text.str();
}

TEST_F(AppTest, ProblemsFoundBeforeLoggingReachTheLog) {
    // Left for it by the reading of the command line and the environment.
    cvar::KeepStartupMessage("Unknown flag: --fulscreen (did you mean --fullscreen?)");
    const auto path = root_ / "apptest.toml";
    {
        std::ofstream out(path);
        out << "[log_levels]\ncore = 1\n";
    }
    const auto log_file = root_ / "app.log";
    SetFlag("log_file", log_file.string());
    guest::testing::LogCapture capture("core");
    auto& app = MakeApp();
    app.config_file_override = path;
    ASSERT_TRUE(app.SetupEnvironment());
    EXPECT_TRUE(Logged(capture, "Unknown flag: --fulscreen (did you mean --fullscreen?)"));
    EXPECT_TRUE(Logged(capture,
                       "Log level for category 'core' in the configuration file is not a text (write it in quotes, "
                       "e.g. core = \"debug\"); ignored"));
    for (const auto& line : capture.Lines()) {
        if (line.text.find("--fulscreen") != std::string::npos) {
            EXPECT_EQ(line.level, spdlog::level::warn);
        }
    }
    EXPECT_TRUE(cvar::TakeStartupMessages().empty());  // logged once
    // In the log file and in the console overlay's lines too.
    FlushLogging();
    std::ifstream in(log_file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string line = LineWith(text.str(), "] Unknown flag: --fulscreen (did you mean --fullscreen?)");
    EXPECT_NE(line.find("[core] [warning]"), std::string::npos) << text.str();
    bool in_console = false;
    app.log_capture_sink()->ForRange(0, app.log_capture_sink()->entry_count(),
                                     [&](uint64_t, const LogCaptureSink::Entry& entry) {
                                         if (entry.message.find("--fulscreen") != std::string::npos) in_console = true;
                                     });
    EXPECT_TRUE(in_console);
}

TEST_F(AppTest, PathsThatAreTheWrongKindGetOneWarningEach) {
    std::filesystem::create_directories(root_ / "apptest.toml");  // a folder where the file should be
    { std::ofstream(root_ / "user-file") << "x"; }
    SetFlag("user_data_root", (root_ / "user-file").string());
    SetFlag("log_level", "debug");
    guest::testing::LogCapture capture("core");
    auto& app = MakeApp();
    app.config_file_override = root_ / "apptest.toml";
    ASSERT_TRUE(app.SetupEnvironment());
    const std::vector<std::string> wants = {
        "Configuration file " + (root_ / "apptest.toml").string() +
            " is a folder, not a file: no flags were read from it",
        "User data folder " + (root_ / "user-file").string() + " is a file, not a folder: nothing can be kept there",
    };
    const auto lines = capture.Lines();
    for (const auto& want : wants) {
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.text == want; }), 1)
            << want;
    }
    for (const auto& line : lines) EXPECT_EQ(line.text.rfind("Loaded config", 0), std::string::npos);
}

// A configuration file that is no file to read (a link to /dev/zero, which never ends) is refused
// with the reason at once, as the warnings of the start-up are: the program reads none of it.
TEST_F(AppTest, AConfigurationFileThatIsADeviceIsRefused) {
    std::filesystem::create_symlink("/dev/zero", root_ / "apptest.toml");
    guest::testing::LogCapture capture("core");
    auto& app = MakeApp();
    app.config_file_override = root_ / "apptest.toml";
    ASSERT_TRUE(app.SetupEnvironment());
    EXPECT_TRUE(Logged(capture, "Configuration file " + (root_ / "apptest.toml").string() +
                                    " is a character device, not a file: no flags were read from it"));
}

// A log file that cannot keep the log (a named pipe nobody reads, /dev/full) is told once, on
// standard error and in the console overlay's lines, and the program goes on without it.
TEST_F(AppTest, ALogFileThatCannotBeWrittenIsToldOnce) {
    ASSERT_EQ(mkfifo((root_ / "pipe.log").c_str(), 0600), 0);
    for (const auto& [file, why] :
         {std::pair{root_ / "pipe.log", std::string("it is a named pipe")},
          std::pair{std::filesystem::path("/dev/full"), std::string("it is a character device")}}) {
        SCOPED_TRACE(file.string());
        SetFlag("log_file", file.string());
        guest::testing::LogCapture capture("core");
        RecordingApp app(context_);
        ASSERT_TRUE(app.SetupEnvironment());
        const std::string want = "Could not open log file " + file.string() + ": " + why +
                                 ", not a file: this run's log goes to standard error and the console only";
        const auto lines = capture.Lines();
        EXPECT_EQ(
            std::count_if(lines.begin(), lines.end(),
                          [&](const auto& line) { return line.text == want && line.level == spdlog::level::warn; }),
            1)
            << want;
        int in_console = 0;
        app.log_capture_sink()->ForRange(0, app.log_capture_sink()->entry_count(),
                                         [&](uint64_t, const LogCaptureSink::Entry& entry) {
                                             if (entry.message.find(want) != std::string::npos) ++in_console;
                                         });
        EXPECT_EQ(in_console, 1);
        EXPECT_TRUE(CurrentLogFile().empty());
        app.OnDestroy();
    }
}

// A user data folder that is not there is made before the window opens; one that cannot be made
// is warned about, and the console opens to show it.
TEST_F(AppTest, TheUserDataFolderIsMadeOrTheReasonTold) {
    WriteEntryImage(root_ / "game" / "default.xex");
    { std::ofstream(root_ / "a-file") << "x"; }
    struct Case {
        std::filesystem::path folder;
        bool made;
    };
    for (const Case& c : {Case{root_ / "not" / "there" / "yet", true}, Case{root_ / "a-file" / "below", false}}) {
        SCOPED_TRACE(c.folder.string());
        SetFlag("user_data_root", c.folder.string());
        SetFlag("game_data_root", (root_ / "game").string());
        SetFlag("gpu_plugin", "sdl");  // the overlays, the console among them
        guest::testing::LogCapture capture("core");
        RecordingApp app(context_);
        EXPECT_TRUE(app.OnInitialize());
        EXPECT_EQ(std::filesystem::is_directory(c.folder), c.made);
        if (c.made) {
            EXPECT_TRUE(Logged(capture, "User data folder " + c.folder.string() + " made"));
            EXPECT_EQ(app.console_dialog(), nullptr);
        } else {
            EXPECT_TRUE(Logged(capture, "User data folder " + c.folder.string() +
                                            " cannot be made (Not a directory): saves, achievements and the "
                                            "online service's files are not kept"));
            EXPECT_NE(app.console_dialog(), nullptr);
        }
        EXPECT_TRUE(PumpUntil([&] { return context_.HasQuitFromUIThread(); }));
        context_.ExecutePendingFunctionsFromUIThread(false);
        app.OnDestroy();
    }
}

TEST_F(AppTest, AStartupFailureBeforeTheLogIsOpenStillReachesIt) {
    const auto log_file = root_ / "failure.log";
    SetFlag("log_file", log_file.string());
    auto& app = MakeApp();
    app.OnStartupFailure("No display to open the window on");
    std::ifstream in(log_file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string line = LineWith(text.str(), "No display to open the window on");
    EXPECT_NE(line.find("[core] [error]"), std::string::npos) << text.str();
}

TEST_F(AppTest, VerboseLoggingTurnsOnlyInfoIntoTrace) {
    struct Case {
        const char* level;
        spdlog::level::level_enum want;
    };
    for (const Case& c : {Case{"info", spdlog::level::trace}, Case{"debug", spdlog::level::debug}}) {
        SetFlag("log_level", c.level);
        SetFlag("log_verbose", "true");
        auto app = std::make_unique<RecordingApp>(context_);
        ASSERT_TRUE(app->SetupEnvironment());
        EXPECT_EQ(GetLoggerRaw("core")->level(), c.want) << c.level;
        RemoveSink(app->log_capture_sink());
    }
}

TEST_F(AppTest, WindowTitleAndBuildStamp) {
    struct Case {
        const char* title;
        const char* stamp;
        const char* want;
    };
    const Case cases[] = {
        {"", "false", "apptest"},
        {"X", "true", "X [tarnwik-v1.0.0-dev-Release]"},
        {"", "yes", "apptest [tarnwik-v1.0.0-dev-Release]"},
        {"", "1", "apptest [tarnwik-v1.0.0-dev-Release]"},
        {"", "TRUE", "apptest [tarnwik-v1.0.0-dev-Release]"},
        {"", "on", "apptest [tarnwik-v1.0.0-dev-Release]"},
        {"", "Off", "apptest"},
    };
    for (const auto& c : cases) {
        SetFlag("window_title", c.title);
        SetFlag("window_title_build_stamp", c.stamp);
        RecordingApp app(context_);
        ASSERT_TRUE(app.SetupPresentation());
        EXPECT_EQ(app.window()->title(), c.want);
        app.OnDestroy();
    }
}

TEST_F(AppTest, UnknownGpuPluginFailsWithItsMessage) {
    SetFlag("gpu_plugin", "xenos");
    auto& app = MakeApp();
    guest::testing::LogCapture capture("core");
    EXPECT_FALSE(app.SetupPresentation());
    EXPECT_TRUE(Logged(capture, "There is no GPU plug-in named 'xenos'."));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].first, 2);
    EXPECT_EQ(boxes_[0], FailureBox("There is no GPU plug-in named 'xenos'.",
                                    "Start the program with --gpu_plugin sdl (the one built in, which opens the window "
                                    "with its overlays), or without --gpu_plugin for a window without overlays."));
    EXPECT_EQ(app.window(), nullptr);
}

TEST_F(AppTest, WithoutGpuPluginThereAreNoOverlaysOrBinds) {
    auto& app = MakeApp();
    ASSERT_TRUE(app.SetupPresentation());
    EXPECT_NE(app.window(), nullptr);
    EXPECT_EQ(app.window()->presenter(), nullptr);
    EXPECT_EQ(app.imgui_drawer(), nullptr);
    EXPECT_FALSE(ui::IsBindRegistered("bind_console"));
    EXPECT_TRUE(app.IsGameInputActive());
}

TEST_F(AppTest, FullscreenFollowsTheFlag) {
    auto& app = MakeApp();
    ASSERT_TRUE(app.SetupPresentation());
    EXPECT_FALSE(app.window()->IsFullscreen());
    // Every spelling of true and false the flags take switches the window the same way.
    const std::pair<const char*, bool> cases[] = {{"yes", true}, {"off", false}, {"ON", true},
                                                  {"0", false},  {"True", true}, {"no", false}};
    for (const auto& [text, want] : cases) {
        SetFlag("fullscreen", text);
        EXPECT_EQ(app.window()->IsFullscreen(), want) << text;
    }
    EXPECT_EQ(cvar::SetFlag("fullscreen", "maybe"), cvar::SetResult::kInvalidValue);
    EXPECT_FALSE(app.window()->IsFullscreen());
}

TEST_F(AppTest, ResizeConvertsPhysicalToLogicalUnits) {
    auto& app = MakeApp();
    ASSERT_TRUE(app.SetupPresentation());
    app.window()->DeliverResize(1000, 701, 144);
    EXPECT_EQ(app.physical, (std::pair<uint32_t, uint32_t>{1000, 701}));
    EXPECT_EQ(app.logical, (std::pair<uint32_t, uint32_t>{667, 468}));  // ceilings of x * 96 / 144
    app.window()->DeliverResize(800, 600, 0);                           // no DPI reported: the base DPI
    EXPECT_EQ(app.logical, (std::pair<uint32_t, uint32_t>{800, 600}));
}

TEST_F(AppTest, ScaleChangeIsTheDpiOverTheBaseDpi) {
    auto& app = MakeApp();
    ASSERT_TRUE(app.SetupPresentation());
    app.window()->DeliverResize(1280, 720, 144);
    app.OnDpiChanged(*app.window());
    EXPECT_FLOAT_EQ(app.scale, 1.5f);
    // A display that reports no DPI counts as the base DPI, not as a scale of 0.
    app.window()->DeliverResize(1280, 720, 0);
    app.OnDpiChanged(*app.window());
    EXPECT_FLOAT_EQ(app.scale, 1.0f);
}

TEST_F(AppTest, ConstructRuntimeFailures) {
    std::filesystem::create_directories(root_ / "empty");
    { std::ofstream(root_ / "a-file") << "x"; }
    struct Case {
        std::filesystem::path root;
        std::string message;
        std::string what_to_do;
    };
    const Case cases[] = {
        {"", "--game_data_root was not provided.", kNoGameDataRootToDo},
        {root_ / "a-file", "--game_data_root is not a folder: " + (root_ / "a-file").string(), kNotAFolderToDo},
        {root_ / "missing", "--game_data_root does not exist: " + (root_ / "missing").string(), kNotThereToDo},
        {root_ / "empty",
         "The game image is missing: there is no default.xex (in any letter case) in " + (root_ / "empty").string(),
         "Give --game_data_root the folder of your copy of the game: the folder that holds default.xex."},
    };
    for (const auto& c : cases) {
        boxes_.clear();
        RecordingApp app(context_);
        PathConfig config;
        config.game_data_root = c.root;
        EXPECT_FALSE(app.ConstructRuntime(config));
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0], FailureBox(c.message, c.what_to_do));
        app.OnDestroy();
    }
}

TEST_F(AppTest, BrokenImageFailsWithItsStatus) {
    auto truncated = BuildImage(ImageSpec{});
    truncated.resize(100);
    std::vector<uint8_t> random(4096);
    uint32_t seed = 12345;
    for (auto& byte : random) byte = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    ImageSpec encrypted;
    encrypted.encryption = 1;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
        uint32_t status;
        std::string what_to_do;
    };
    const Case cases[] = {
        {"not an image",
         {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
         "image is too short (12 bytes)",
         0xC000007B,
         kDamagedImageToDo},
        {"truncated", truncated,
         "image is truncated: its header declares 256 bytes of image data at offset 0x60, but the file holds 100 "
         "bytes",
         0xC000007B, kDamagedImageToDo},
        {"empty", {}, "image is too short: the file is empty", 0xC000007B, kDamagedImageToDo},
        {"random bytes", random, "image does not begin with the XEX2 magic", 0xC000007B, kDamagedImageToDo},
        {"encrypted", BuildImage(encrypted), "image is encrypted; only plain images can be loaded", 0xC00000BB,
         "This program loads only plain game images, neither encrypted nor compressed: make a plain copy of the "
         "image first."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(root_ / "game" / "default.xex", c.bytes);
        boxes_.clear();
        guest::testing::LogCapture capture("core");
        RecordingApp app(context_);
        PathConfig config;
        config.game_data_root = root_ / "game";
        EXPECT_FALSE(app.ConstructRuntime(config));
        ASSERT_EQ(boxes_.size(), 1u);
        // The box names the reason the loader found, not only its status.
        const std::string what = fmt::format("The game image {} cannot be loaded: {} (status {:08X})",
                                             (root_ / "game" / "default.xex").string(), c.reason, c.status);
        EXPECT_EQ(boxes_[0], FailureBox(what, c.what_to_do));
        // The folder's check finds it before the runtime is made, with the loader's own reading.
        EXPECT_TRUE(Logged(capture, what));
        EXPECT_EQ(app.runtime(), nullptr);
        app.OnDestroy();
    }
}

TEST_F(AppTest, EntryImageInAnotherLetterCase) {
    WriteEntryImage(root_ / "game" / "DeFault.XEX");
    auto& app = MakeApp();
    PathConfig config;
    config.game_data_root = root_ / "game";
    EXPECT_TRUE(app.ConstructRuntime(config));
    EXPECT_TRUE(app.image_loaded);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(AppTest, EntryPathChangedToTheDriveForm) {
    WriteEntryImage(root_ / "game" / "Sub" / "GAME.XEX");
    auto& app = MakeApp();
    app.entry_path_override = "d:\\Sub\\game.xex";
    PathConfig config;
    config.game_data_root = root_ / "game";
    EXPECT_TRUE(app.ConstructRuntime(config));
    EXPECT_TRUE(app.image_loaded);
}

system::KernelState* g_post_setup_kernel_state = nullptr;
int g_post_setup_calls = 0;
void RecordPostSetup(system::KernelState* kernel_state) {
    g_post_setup_kernel_state = kernel_state;
    ++g_post_setup_calls;
}

TEST_F(AppTest, LayoutAsksForThePostSetupRoutineAndTheGuestRuntimeHeap) {
    WriteEntryImage(root_ / "game" / "default.xex");
    PPCImageInfo layout = Vostremalin2ImageInfo();
    layout.create_guest_heap = 1;
    layout.post_setup = &RecordPostSetup;
    struct Case {
        uint32_t heap_size_mb;
        bool ok;
    };
    for (const Case& c : {Case{64, true}, Case{0, false}}) {
        SCOPED_TRACE(c.heap_size_mb);
        // The flag refuses a size outside 1 to 64; the heap's own check stands behind it.
        flags::zukcrt_heap_size_mb = c.heap_size_mb;
        g_post_setup_calls = 0;
        boxes_.clear();
        RecordingApp app(context_, layout);
        guest::testing::LogCapture capture("core");
        PathConfig config;
        config.game_data_root = root_ / "game";
        EXPECT_EQ(app.ConstructRuntime(config), c.ok);
        EXPECT_TRUE(app.image_loaded);  // the heap comes after the image
        EXPECT_EQ(g_post_setup_calls, 1);
        EXPECT_EQ(g_post_setup_kernel_state, app.runtime()->kernel_state());
        EXPECT_EQ(Logged(capture, "Failed to initialize zukcrt heap"), !c.ok);
        EXPECT_TRUE(boxes_.empty());  // no message box for this failure
        app.OnDestroy();
    }
}

TEST_F(AppTest, ModuleEndsAndTheLoopIsAskedToQuit) {
    WriteEntryImage(root_ / "game" / "default.xex");
    guest::testing::LogCapture capture("core", spdlog::level::info);
    auto& app = RunUntilQuit(root_ / "game");
    EXPECT_TRUE(Logged(capture, "Execution complete"));
    EXPECT_TRUE(app.module_exited);
    // Without a GPU plug-in no shader storage is prepared.
    for (const auto& line : capture.Lines()) EXPECT_EQ(line.text.find("shader storage"), std::string::npos);
}

// An entry point without a routine runs the console start-up: the static
// initialisers, then the game's main routine. With a graphics device that
// cannot be created the game's start-up fails, says why, and the main thread
// ends (a game that starts runs until the window closes: the program tests
// cover that).
TEST_F(AppTest, EntryWithoutRoutineRunsTheConsoleStartUp) {
    ImageSpec layout;
    layout.entry = 0x82400000;  // no routine there
    WriteFile(root_ / "game" / "default.xex", BuildImage(layout));
    guest::testing::LogCapture capture("core", spdlog::level::info);
    guest::testing::LogCapture gpu("gpu", spdlog::level::info);
    d3d::FailNextCreateDevice();
    auto& app = RunUntilQuit(root_ / "game");
    bool startUp = false;
    for (const auto& line : capture.Lines())
        startUp |= line.text.find("the console start-up runs there") != std::string::npos;
    EXPECT_TRUE(startUp);
    EXPECT_FALSE(Logged(capture, "Failed to launch module"));
    EXPECT_TRUE(Logged(capture, "Execution complete"));
    EXPECT_TRUE(app.module_exited);
    EXPECT_TRUE(Logged(gpu, "The graphics device could not be set up; the game does not start"));
    d3d::Reset();
}

// A title's run ends with one line counting the routines not built yet that it reached.
TEST_F(AppTest, TheRunEndsCountingTheRoutinesNotBuiltYet) {
    ImageSpec layout;
    layout.entry = GUEST_ADDRESS_OF(AppTestEntryReachingARoutineNotBuiltYet);
    WriteFile(root_ / "game" / "default.xex", BuildImage(layout));
    SetFlag("log_level", "debug");  // the start-up sets every category's level from it
    guest::testing::LogCapture capture("cpu");
    auto& app = RunUntilQuit(root_ / "game");
    EXPECT_TRUE(app.module_exited);
    std::vector<std::pair<spdlog::level::level_enum, std::string>> lines;
    for (const auto& line : capture.Lines()) {
        if (line.logger == "cpu" || line.text == "Execution complete") lines.emplace_back(line.level, line.text);
    }
    const std::string name =
        fmt::format("zuk::testing::AppTestNotBuiltYet ({:08X})", GUEST_ADDRESS_OF(AppTestNotBuiltYet));
    EXPECT_EQ(lines,
              (std::vector<std::pair<spdlog::level::level_enum, std::string>>{
                  {spdlog::level::debug, "Call to a routine not built yet: " + name},
                  {spdlog::level::info, "Execution complete"},
                  {spdlog::level::info, "Routines not built yet reached: 1 (each named in the log at debug level)"},
                  {spdlog::level::debug, "Not built yet: " + name}}));
}

// A graphics system supplied by the title, with a chosen set-up status.
class FakeGraphics final : public system::GraphicsSystem {
public:
    explicit FakeGraphics(uint32_t status) : status_(status) {}
    uint32_t Setup(ui::WindowedAppContext*) override { return status_; }
    ui::Presenter* presenter() override { return nullptr; }
    system::DrawingProvider* drawing_provider() override { return nullptr; }
    void InitializeShaderStorage(const std::filesystem::path&, uint32_t, bool) override {}
    std::string_view name() const override { return "fake"; }

private:
    uint32_t status_;
};

class GraphicsHookApp final : public RecordingApp {
public:
    GraphicsHookApp(ui::WindowedAppContext& context, uint32_t status) : RecordingApp(context), status_(status) {}
    void OnCreateGraphicsSystem(std::unique_ptr<system::GraphicsSystem>& graphics) override {
        graphics = std::make_unique<FakeGraphics>(status_);
    }

private:
    uint32_t status_;
};

TEST_F(AppTest, GraphicsFromTheHookAndItsSetupStatus) {
    SetFlag("gpu_plugin", "xenos");  // the hook's system wins: nothing is loaded by name
    {
        GraphicsHookApp failing(context_, 0x40000000);
        guest::testing::LogCapture capture("core");
        EXPECT_FALSE(failing.SetupPresentation());
        EXPECT_TRUE(Logged(capture, "Graphics presentation setup failed: 40000000"));
        EXPECT_TRUE(boxes_.empty());
        failing.OnDestroy();
    }
    GraphicsHookApp working(context_, 0x3FFFFFFF);
    EXPECT_TRUE(working.SetupPresentation());
    ASSERT_NE(working.window(), nullptr);
    EXPECT_EQ(working.window()->presenter(), nullptr);  // the system has no presenter
    EXPECT_EQ(working.imgui_drawer(), nullptr);
    working.OnDestroy();
}

TEST_F(AppTest, DeferredPathsEnterTheLoopAndResumeLater) {
    WriteEntryImage(root_ / "game" / "default.xex");
    auto& app = MakeApp();
    app.defer = true;
    ASSERT_TRUE(app.OnInitialize());
    EXPECT_EQ(app.runtime(), nullptr);
    ASSERT_TRUE(app.kept_resume);
    PathConfig config = app.path_config();
    config.game_data_root = root_ / "game";
    app.kept_resume(config);
    ASSERT_NE(app.runtime(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return context_.HasQuitFromUIThread(); }));
}

TEST_F(AppTest, ASecondResumeDoesNotLaunchAgain) {
    // With a presenter, so that the window and the overlays draw with the runtime's graphics.
    SetFlag("gpu_plugin", "sdl");
    WriteEntryImage(root_ / "game" / "default.xex");
    auto& app = MakeApp();
    app.defer = true;
    ASSERT_TRUE(app.OnInitialize());
    PathConfig config = app.path_config();
    config.game_data_root = root_ / "game";
    app.kept_resume(config);
    Runtime* first = app.runtime();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->graphics_system(), nullptr);
    app.kept_resume(config);
    // The runtime is kept: replacing it would destroy the presenter the window draws with.
    EXPECT_EQ(app.runtime(), first);
    EXPECT_EQ(app.window()->presenter(), first->graphics_system()->presenter());
    ASSERT_TRUE(PumpUntil([&] { return context_.HasQuitFromUIThread(); }));
    context_.PumpOnce(0);  // frames after the second call draw through a live presenter
    EXPECT_TRUE(app.module_exited);
}

TEST_F(AppTest, ResumeAfterTheWindowStartedClosingDoesNothing) {
    auto& app = MakeApp();
    app.defer = true;
    ASSERT_TRUE(app.OnInitialize());
    try {
        app.window()->RequestClose();
        FAIL() << "closing did not end the process";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    PathConfig config = app.path_config();
    config.game_data_root = root_ / "game";
    app.kept_resume(config);
    EXPECT_EQ(app.runtime(), nullptr);
    EXPECT_FALSE(context_.HasQuitFromUIThread());
}

TEST_F(AppTest, FailedResumeQuitsTheLoop) {
    auto& app = MakeApp();
    app.defer = true;
    ASSERT_TRUE(app.OnInitialize());
    app.kept_resume(app.path_config());  // no game data root
    EXPECT_TRUE(context_.HasQuitFromUIThread());
}

TEST_F(AppTest, ClosingTerminatesTheTitleAndExitsWithZero) {
    WriteEntryImage(root_ / "game" / "default.xex");
    auto& app = MakeApp();
    PathConfig config;
    config.game_data_root = root_ / "game";
    ASSERT_TRUE(app.SetupEnvironment());
    ASSERT_TRUE(app.ConstructRuntime(config));
    guest::testing::LogCapture capture("core", spdlog::level::info);
    int code = -1;
    try {
        app.OnClosing();
    } catch (const ExitCalled& exit) {
        code = exit.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(app.closing());
    EXPECT_TRUE(app.runtime()->kernel_state()->IsTerminating());
    EXPECT_TRUE(Logged(capture, "Window closing, shutting down..."));
    EXPECT_TRUE(Logged(capture, "Title terminated; hard-exiting process."));
}

class OverlayTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SetFlag("gpu_plugin", "sdl");
    }
    // An app with its window, overlays and runtime, the game image loaded but not launched.
    RecordingApp& StartWithRuntime() {
        WriteEntryImage(root_ / "game" / "default.xex");
        auto& app = MakeApp();
        EXPECT_TRUE(app.SetupEnvironment());
        EXPECT_TRUE(app.SetupPresentation());
        PathConfig config;
        config.game_data_root = root_ / "game";
        EXPECT_TRUE(app.ConstructRuntime(config));
        return app;
    }
};

TEST_F(OverlayTest, ConsoleKeyTogglesTheConsoleAndKeepsTheLines) {
    auto& app = MakeApp();
    ASSERT_TRUE(app.SetupEnvironment());
    ASSERT_TRUE(app.SetupPresentation());
    ASSERT_NE(app.imgui_drawer(), nullptr);
    EXPECT_TRUE(ui::IsBindRegistered("bind_console"));
    ZUK_LOG_WARN("core", "a line for the console");
    auto key = Backtick();
    app.window()->DeliverKeyDown(key);
    ASSERT_NE(app.console_dialog(), nullptr);
    context_.PumpOnce(0);
    context_.PumpOnce(0);
    EXPECT_GT(app.console_dialog()->last_drawn_line_count(), 0u);
    EXPECT_NE(app.console_dialog()->last_drawn_line().find("a line for the console"), std::string::npos);
    // The overlay is on the window's picture, not only in the dialog's bookkeeping.
    SDL_Renderer* renderer = app.window()->presenter()->renderer();
    ASSERT_NE(renderer, nullptr);
    int width = 0, height = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(renderer, &width, &height), 0);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4), 0);
    const auto lit = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
    EXPECT_GT(lit, 1000);
    const uint64_t total = app.log_capture_sink()->total();
    auto again = Backtick();
    app.window()->DeliverKeyDown(again);
    EXPECT_EQ(app.console_dialog(), nullptr);
    EXPECT_GE(app.log_capture_sink()->total(), total);
    EXPECT_GT(app.log_capture_sink()->entry_count(), 0u);
}

// Long lines wrap at the console's width instead of running out of sight.
TEST_F(OverlayTest, TheConsoleWrapsLongLines) {
    auto& app = MakeApp();
    ASSERT_TRUE(app.SetupEnvironment());
    ASSERT_TRUE(app.SetupPresentation());
    std::string long_line = "A long line:";
    for (int i = 0; i < 60; ++i) long_line += " word" + std::to_string(i);
    ZUK_LOG_WARN("core", "{}", long_line);
    auto key = Backtick();
    app.window()->DeliverKeyDown(key);
    ASSERT_NE(app.console_dialog(), nullptr);
    context_.PumpOnce(0);
    context_.PumpOnce(0);
    EXPECT_NE(app.console_dialog()->last_drawn_line().find(long_line), std::string::npos);
    EXPECT_GE(app.console_dialog()->last_line_rows(), 2);
    EXPECT_EQ(app.console_dialog()->last_scroll_max_x(), 0.0f);
}

// Start-up warnings (flags, the configuration file, folders) open the console once by itself;
// its key closes it as usual, and a quiet start leaves it closed.
// A save that fails shows its whole message in the settings overlay, wrapped inside the window,
// and the log has it; a save that works is logged too.
TEST_F(OverlayTest, TheSettingsSaveMessageShowsWholeAndIsLogged) {
    const auto path = root_ / "a folder that is long enough to need a second row" / "apptest.toml";
    std::filesystem::create_directories(path.parent_path());
    {
        std::ofstream out(path);
        out << "# the player's own\nlog_level = \"info\"\nfullscreen = = true\n";
    }
    auto& app = MakeApp();
    app.config_file_override = path;
    ASSERT_TRUE(app.SetupEnvironment());
    ASSERT_TRUE(app.SetupPresentation());
    // A low window: the list of flags alone is higher than the overlay.
    SDL_SetWindowSize(SDL_GetWindowFromID(app.window()->sdl_window_id()), 1280, 300);
    context_.PumpOnce(0);
    ui::KeyEvent f4{SDLK_F4};
    app.window()->DeliverKeyDown(f4);
    ui::SettingsDialog* settings = app.settings_dialog();
    ASSERT_NE(settings, nullptr);
    SetFlag("window_title", "Changed");
    guest::testing::LogCapture capture("ui");
    EXPECT_FALSE(settings->Save());
    const std::string want =
        "Settings not saved: The configuration file " + path.string() + " is not valid TOML (line 3, column 14): ";
    EXPECT_EQ(settings->status().substr(0, want.size()), want) << settings->status();
    EXPECT_TRUE(Logged(capture, settings->status()));
    context_.PumpOnce(0);
    context_.PumpOnce(0);
    const ui::DialogRect& window = settings->last_rect();
    const ui::DialogRect& status = settings->last_status_rect();
    EXPECT_GE(settings->last_status_rows(), 2);
    EXPECT_GT(status.width, 0.0f);
    EXPECT_GE(status.x, window.x);
    EXPECT_LE(status.x + status.width, window.x + window.width);
    // Below the list, in sight without scrolling.
    EXPECT_GE(status.y, window.y);
    EXPECT_LE(status.y + status.height, window.y + window.height) << window.height;
    // Mended by hand, the file takes the change; the overlay and the log say where it went.
    {
        std::ofstream out(path);
        out << "# the player's own\nlog_level = \"info\"\n";
    }
    EXPECT_TRUE(settings->Save()) << settings->status();
    EXPECT_EQ(settings->status(), "Saved to " + path.string());
    EXPECT_TRUE(Logged(capture, "Settings saved to " + path.string()));
}

// Flags left empty show in the settings what the program uses in their place; a value given
// shows as given.
TEST_F(OverlayTest, TheSettingsShowWhatIsInEffect) {
    saved_environment_.Set("XDG_DATA_HOME", (root_ / "xdg").string());
    SetFlag("user_data_root", "");
    const auto log_file = root_ / "logs" / "apptest.log";
    SetFlag("log_file", log_file.string());
    SetFlag("game_data_root", (root_ / "game").string());
    auto& app = MakeApp();
    ASSERT_TRUE(app.SetupEnvironment());
    ASSERT_TRUE(app.SetupPresentation());
    ui::KeyEvent f4{SDLK_F4};
    app.window()->DeliverKeyDown(f4);
    ASSERT_NE(app.settings_dialog(), nullptr);
    context_.PumpOnce(0);
    const std::pair<const char*, std::string> cases[] = {
        {"user_data_root", (root_ / "xdg" / "apptest").string()},
        {"cache_root", (root_ / "xdg" / "apptest" / "cache").string()},
        {"window_title", "apptest"},
        {"game_data_root", (root_ / "game").string()},
        {"log_file", log_file.string()},
        {"update_data_root", ""},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(app.settings_dialog()->ShownText(name), shown) << name;
    // What is shown for an empty flag is not its value: nothing of it is saved.
    EXPECT_EQ(*cvar::GetFlagText("window_title"), "");
    SetFlag("window_title", "Mine");
    app.settings_dialog()->Change("window_title", "Mine");
    context_.PumpOnce(0);
    EXPECT_EQ(app.settings_dialog()->ShownText("window_title"), "Mine");
}

TEST_F(OverlayTest, StartupWarningsOpenTheConsoleOnce) {
    for (const bool warned : {true, false}) {
        SCOPED_TRACE(warned);
        cvar::TakeStartupMessages();
        if (warned) cvar::KeepStartupMessage("Unknown flag: --fulscreen (did you mean --fullscreen?)");
        RecordingApp app(context_);
        ASSERT_TRUE(app.SetupEnvironment());
        ASSERT_TRUE(app.SetupPresentation());
        if (!warned) {
            EXPECT_EQ(app.console_dialog(), nullptr);
        } else {
            ASSERT_NE(app.console_dialog(), nullptr);
            context_.PumpOnce(0);
            context_.PumpOnce(0);
            EXPECT_NE(app.console_dialog()->last_drawn_line().find("--fulscreen"), std::string::npos)
                << app.console_dialog()->last_drawn_line();
            auto key = Backtick();
            app.window()->DeliverKeyDown(key);
            EXPECT_EQ(app.console_dialog(), nullptr);
        }
        app.OnDestroy();
        RemoveSink(app.log_capture_sink());
    }
}

TEST_F(OverlayTest, ReboundConsoleKey) {
    SetFlag("bind_console", "F2");
    auto& app = MakeApp();
    ASSERT_TRUE(app.SetupEnvironment());
    ASSERT_TRUE(app.SetupPresentation());
    auto backtick = Backtick();
    app.window()->DeliverKeyDown(backtick);
    EXPECT_EQ(app.console_dialog(), nullptr);
    ui::KeyEvent f2;
    f2.key_code = SDLK_F2;
    app.window()->DeliverKeyDown(f2);
    EXPECT_NE(app.console_dialog(), nullptr);
    EXPECT_EQ(cvar::SetFlag("bind_console", "NoSuchKey"), cvar::SetResult::kInvalidValue);
}

TEST_F(OverlayTest, ABindOnAKeyAnotherBindHasIsRefused) {
    std::string message;
    EXPECT_EQ(cvar::SetFlag("bind_settings", "F3", cvar::Source::kCommandLine, &message),
              cvar::SetResult::kInvalidValue);
    EXPECT_EQ(message,
              "Value 'F3' for flag --bind_settings (command line) refused: F3 is already the key of "
              "--bind_debug_overlay; it stays 'F4'");
    auto& app = MakeApp();
    ASSERT_TRUE(app.SetupEnvironment());
    ASSERT_TRUE(app.SetupPresentation());
    // Both overlays stay reachable, each on its own key.
    ui::KeyEvent f3{SDLK_F3};
    app.window()->DeliverKeyDown(f3);
    EXPECT_NE(app.debug_overlay(), nullptr);
    EXPECT_EQ(app.settings_dialog(), nullptr);
    ui::KeyEvent f4{SDLK_F4};
    app.window()->DeliverKeyDown(f4);
    EXPECT_NE(app.settings_dialog(), nullptr);
}

TEST_F(OverlayTest, OtherOverlaysToggle) {
    auto& app = MakeApp();
    ASSERT_TRUE(app.SetupEnvironment());
    ASSERT_TRUE(app.SetupPresentation());
    for (int32_t key : {SDLK_F3, SDLK_F4}) {
        ui::KeyEvent event;
        event.key_code = key;
        app.window()->DeliverKeyDown(event);
    }
    EXPECT_NE(app.debug_overlay(), nullptr);
    EXPECT_NE(app.settings_dialog(), nullptr);
    context_.PumpOnce(0);
    ui::KeyEvent f7;
    f7.key_code = SDLK_F7;
    app.window()->DeliverKeyDown(f7);
    EXPECT_EQ(app.achievements_overlay(), nullptr);  // no runtime yet
}

TEST_F(OverlayTest, GameInputIsActiveUnlessAnOverlayTakesTheKeyboard) {
    auto& app = StartWithRuntime();
    ASSERT_NE(app.runtime(), nullptr);
    auto* input = app.runtime()->input_system();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->IsActive());
    auto key = Backtick();
    app.window()->DeliverKeyDown(key);
    ASSERT_NE(app.console_dialog(), nullptr);
    ImGuiIO& io = app.imgui_drawer()->GetIO();
    io.WantCaptureKeyboard = true;
    EXPECT_FALSE(input->IsActive());
    io.WantCaptureKeyboard = false;
    EXPECT_TRUE(input->IsActive());
}

TEST_F(OverlayTest, LaunchWiresAchievementsAndShaderStorage) {
    WriteEntryImage(root_ / "game" / "default.xex");
    guest::testing::LogCapture capture("core", spdlog::level::info);
    auto& app = RunUntilQuit(root_ / "game");
    EXPECT_TRUE(Logged(capture, "Initializing shader storage for title 4D5307E6..."));
    ASSERT_NE(app.achievement_toast(), nullptr);
    EXPECT_NE(app.achievement_registration(), 0u);
    auto* manager = app.runtime()->kernel_state()->achievement_manager();
    manager->Define({1, "Test", "", 5, false});
    EXPECT_TRUE(manager->Unlock(0, 1));
    EXPECT_EQ(static_cast<ui::AchievementToastDialog*>(app.achievement_toast().get())->queued(), 1u);
    ui::KeyEvent f7;
    f7.key_code = SDLK_F7;
    app.window()->DeliverKeyDown(f7);
    EXPECT_NE(app.achievements_overlay(), nullptr);
    context_.PumpOnce(0);
    app.OnDestroy();
    EXPECT_EQ(manager == nullptr, false);
    EXPECT_EQ(app.achievement_registration(), 0u);
}

// A shader storage folder that cannot be made is named in the warning, with the reason.
TEST_F(AppTest, AShaderStorageFolderThatCannotBeMadeIsNamed) {
    { std::ofstream(root_ / "a-file") << "x"; }
    auto graphics = system::LoadGpuPlugin("sdl", "any");
    ASSERT_NE(graphics, nullptr);
    guest::testing::LogCapture capture("gpu");
    graphics->InitializeShaderStorage(root_ / "a-file" / "cache", 0x4D5307E6, true);
    EXPECT_TRUE(Logged(capture, "Could not create the shader storage folder " +
                                    (root_ / "a-file" / "cache" / "shaders" / "4D5307E6").string() +
                                    ": Not a directory (the cache folder, --cache_root, must be one this user can "
                                    "write to; nothing is stored there yet, so the game runs the same)"));
    graphics->InitializeShaderStorage(root_ / "cache", 0x4D5307E6, true);
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "cache" / "shaders" / "4D5307E6"));
}

// The overlays open apart: none hides another, the console leaves the statistics box clear.
TEST_F(OverlayTest, OverlaysOpenApart) {
    auto& app = StartWithRuntime();
    ASSERT_NE(app.runtime(), nullptr);
    for (int32_t key : {SDLK_F3, SDLK_BACKQUOTE, SDLK_F4, SDLK_F7}) {
        ui::KeyEvent event{key};
        app.window()->DeliverKeyDown(event);
    }
    ASSERT_NE(app.achievements_overlay(), nullptr);
    context_.PumpOnce(0);
    context_.PumpOnce(0);
    const std::pair<const char*, const ui::ImGuiDialog*> dialogs[] = {
        {"statistics", app.debug_overlay()},
        {"console", app.console_dialog()},
        {"settings", app.settings_dialog()},
        {"achievements", app.achievements_overlay()},
    };
    for (size_t i = 0; i < std::size(dialogs); ++i) {
        const ui::DialogRect& a = dialogs[i].second->last_rect();
        EXPECT_GT(a.width, 0.0f) << dialogs[i].first;
        EXPECT_GT(a.height, 0.0f) << dialogs[i].first;
        EXPECT_GE(a.x, 0.0f);
        EXPECT_GE(a.y, 0.0f);
        EXPECT_LE(a.x + a.width, 1280.0f) << dialogs[i].first;
        EXPECT_LE(a.y + a.height, 720.0f) << dialogs[i].first;
        for (size_t j = i + 1; j < std::size(dialogs); ++j) {
            EXPECT_FALSE(a.Overlaps(dialogs[j].second->last_rect())) << dialogs[i].first << " / " << dialogs[j].first;
        }
    }
}

// F11 and Alt+Return toggle full screen, as in other PC games, through the flag the settings
// overlay shows; the overlays are laid out anew inside the screen's size each time it changes,
// also when it shrinks.
TEST_F(OverlayTest, FullScreenTogglesAndTheOverlaysStayInsideTheScreen) {
    auto& app = StartWithRuntime();
    for (int32_t key : {SDLK_F3, SDLK_BACKQUOTE, SDLK_F4, SDLK_F7}) {
        ui::KeyEvent event{key};
        app.window()->DeliverKeyDown(event);
    }
    ASSERT_NE(app.achievements_overlay(), nullptr);
    const auto settle = [&] {
        for (int i = 0; i < 6; ++i) context_.PumpOnce(0);
    };
    settle();
    const auto inside = [&](const char* step) {
        int width = 0, height = 0;
        SDL_GetWindowSize(app.window()->sdl_window(), &width, &height);
        const std::pair<const char*, const ui::ImGuiDialog*> dialogs[] = {
            {"statistics", app.debug_overlay()},
            {"console", app.console_dialog()},
            {"settings", app.settings_dialog()},
            {"achievements", app.achievements_overlay()},
        };
        for (const auto& [name, dialog] : dialogs) {
            SCOPED_TRACE(std::string(step) + ": " + name);
            const ui::DialogRect& r = dialog->last_rect();
            EXPECT_GE(r.x, 0.0f);
            EXPECT_GE(r.y, 0.0f);
            EXPECT_LE(r.x + r.width, float(width));
            EXPECT_LE(r.y + r.height, float(height));
        }
    };
    struct Step {
        const char* name;
        ui::KeyEvent key;
        bool fullscreen;
    };
    ui::KeyEvent alt_return{SDLK_RETURN};
    alt_return.alt = true;
    const Step steps[] = {
        {"Alt+Return", alt_return, true},
        {"F11", ui::KeyEvent{SDLK_F11}, false},
        {"F11 again", ui::KeyEvent{SDLK_F11}, true},
        {"Alt+Return again", alt_return, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ui::KeyEvent key = step.key;
        app.window()->DeliverKeyDown(key);
        EXPECT_TRUE(key.handled);
        EXPECT_EQ(app.window()->IsFullscreen(), step.fullscreen);
        EXPECT_EQ(cvar::GetFlagText("fullscreen"), cvar::FormatBool(step.fullscreen));
        settle();
        inside(step.name);
    }
    // A window made smaller than the overlays were placed for: they are placed inside it again.
    SDL_SetWindowSize(app.window()->sdl_window(), 800, 500);
    settle();
    inside("800 x 500");
    // Return alone is the pads' start, no toggle.
    ui::KeyEvent enter{SDLK_RETURN};
    app.window()->DeliverKeyDown(enter);
    EXPECT_FALSE(app.window()->IsFullscreen());
}

// The debug statistics show the frames the game presents: the main guest thread presents
// through the graphics device while the UI thread draws the overlay, which asks its provider.
TEST_F(OverlayTest, TheStatisticsShowTheFramesTheGamePresents) {
    SetFlag("show_debug_overlay", "true");
    SetFlag("game_data_root", (root_ / "game").string());
    ImageSpec layout;
    layout.entry = GUEST_ADDRESS_OF(AppTestPresentFrames);
    WriteFile(root_ / "game" / "default.xex", BuildImage(layout));
    NoteFramePresented();  // a frame of an earlier launch: not this one's
    auto& app = MakeApp();
    ASSERT_TRUE(app.OnInitialize());
    ui::DebugOverlayDialog* overlay = app.debug_overlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->provider());
    ASSERT_TRUE(PumpUntil([&] { return context_.HasQuitFromUIThread(); }));
    EXPECT_TRUE(app.module_exited);
    context_.PumpOnce(0);
    context_.PumpOnce(0);

    const ui::FrameStats stats = overlay->provider()();
    EXPECT_EQ(stats.frame_count, kPresentedFrames);
    ASSERT_EQ(stats.history_count, kPresentedFrames - 1);
    const double pause_ms = std::chrono::duration<double, std::milli>(kFramePause).count();
    for (uint32_t i = 0; i < stats.history_count; ++i) EXPECT_GE(stats.frame_times_ms[i], pause_ms * 0.9) << i;
    EXPECT_EQ(stats.frame_time_ms, stats.frame_times_ms[stats.history_count - 1]);
    EXPECT_GT(stats.frames_per_second, 0.0);
    EXPECT_LE(stats.frames_per_second, 1000.0 / (pause_ms * 0.9));

    // The row shows them, and the graph holds every frame time.
    char row[96];
    std::snprintf(row, sizeof row, "Game: %.1f fps (%.2f ms)", stats.frames_per_second, stats.frame_time_ms);
    EXPECT_EQ(overlay->last_game_row(), row);
    EXPECT_EQ(overlay->last_graphed_frames(), kPresentedFrames - 1);
}

// The log's count of presented frames at closing is the statistics' count: swaps the device
// refused are told apart, not counted as frames.
TEST_F(OverlayTest, TheDisplayClockCountsTheFramesTheStatisticsCount) {
    SetFlag("game_data_root", (root_ / "game").string());
    SetFlag("log_file", (root_ / "run.log").string());
    ImageSpec layout;
    layout.entry = GUEST_ADDRESS_OF(AppTestPresentFrames);
    WriteFile(root_ / "game" / "default.xex", BuildImage(layout));
    d3d::Reset();  // the device an earlier test's title created is gone with its guest memory
    const uint64_t swaps_before = d3d::PacedPresents();
    guest::testing::LogCapture capture("core", spdlog::level::info);
    Vostremalin2App app(context_);
    ASSERT_TRUE(app.OnInitialize());
    ASSERT_TRUE(PumpUntil([&] { return context_.HasQuitFromUIThread(); }));
    ASSERT_EQ(ReadFrameStats().frame_count, kPresentedFrames);
    // Each frame's records are emptied at its swap: none are left after the last.
    EXPECT_TRUE(d3d::Log().empty());
    try {
        static_cast<ZuKApp&>(app).OnClosing();
    } catch (const ExitCalled&) {}
    std::string line;
    for (const auto& logged : capture.Lines()) {
        if (logged.text.rfind("Display clock: ", 0) == 0) line = logged.text;
    }
    unsigned long long frames = 0, ticks = 0, refused = 0, swaps = 0;
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "Display clock: %llu frames presented over %llu ticks since the first swap; the graphics "
                          "device refused %llu of the %llu swaps",
                          &frames, &ticks, &refused, &swaps),
              4)
        << line;
    EXPECT_EQ(frames, kPresentedFrames) << line;
    EXPECT_EQ(swaps - swaps_before, kPresentedFrames + 2) << line;
    EXPECT_EQ(frames + refused, swaps) << line;
    // One swap a display tick.
    EXPECT_LE(swaps - swaps_before, ticks + 1) << line;
    app.OnDestroy();
    RemoveSink(app.log_capture_sink());
}

TEST(DisplayClockReportTest, SaysWhatWasPresentedAndWhatWasRefused) {
    const std::tuple<uint64_t, uint64_t, uint64_t, uint64_t, std::string> cases[] = {
        {0, 0, 0, 300, "Display clock: no frame presented over 300 ticks: the game made no swap"},
        {120, 120, 121, 130, "Display clock: 120 frames presented over 121 ticks since the first swap"},
        {0, 698, 702, 710,
         "Display clock: 0 frames presented over 702 ticks since the first swap; the graphics device refused 698 of "
         "the 698 swaps (no device or no front buffer), which presented nothing"},
        {12, 14, 15, 20,
         "Display clock: 12 frames presented over 15 ticks since the first swap; the graphics device refused 2 of the "
         "14 swaps (no device or no front buffer), which presented nothing"},
    };
    for (const auto& [presented, swaps, since_first, ticks, want] : cases) {
        EXPECT_EQ(DisplayClockReport(presented, swaps, since_first, ticks), want);
    }
}

// Before the game presents anything the row says so (and without a provider, that there is none).
TEST_F(OverlayTest, TheStatisticsBeforeTheFirstFrame) {
    auto& app = StartWithRuntime();
    ResetFrameStats();
    ui::KeyEvent f3{SDLK_F3};
    app.window()->DeliverKeyDown(f3);
    ASSERT_NE(app.debug_overlay(), nullptr);
    context_.PumpOnce(0);
    EXPECT_EQ(app.debug_overlay()->last_game_row(), "Game: no frame presented yet");
    EXPECT_EQ(app.debug_overlay()->last_graphed_frames(), 0u);
    app.SetFrameStatsProvider(nullptr);
    context_.PumpOnce(0);
    EXPECT_EQ(app.debug_overlay()->last_game_row(), "Game: no frame statistics");
}

TEST(TitleFlagsTest, RegisteredWithTheirKindsCategoriesAndTexts) {
    struct Want {
        const char* name;
        cvar::FlagKind kind;
        const char* category;
        cvar::Lifecycle lifecycle;
        const char* default_value;
        const char* description;
    };
    const Want wants[] = {
        {"window_title", cvar::FlagKind::kString, "UI", cvar::Lifecycle::kLive, "",
         "Text for the window's title bar; empty (the default): the program's name"},
        {"window_title_build_stamp", cvar::FlagKind::kBool, "UI", cvar::Lifecycle::kLive, "false",
         "Append the SDK build stamp to the window title. Useful while bringing a title up and telling two builds "
         "apart; noise in anything handed to a player, so off by default."},
        {"gpu_plugin", cvar::FlagKind::kString, "GPU", cvar::Lifecycle::kStartup, "",
         "Presentation plug-in to start with: 'sdl', the one built in, presents the window through SDL and carries "
         "the overlays (it draws nothing of the game); empty (the default): none, the window stays empty and has no "
         "overlays"},
        {"bind_debug_overlay", cvar::FlagKind::kString, "Keys", cvar::Lifecycle::kLive, "F3", "Toggle debug overlay"},
        {"bind_console", cvar::FlagKind::kString, "Keys", cvar::Lifecycle::kLive, "Backtick", "Toggle console overlay"},
        {"bind_settings", cvar::FlagKind::kString, "Keys", cvar::Lifecycle::kLive, "F4", "Toggle settings overlay"},
        {"bind_achievements", cvar::FlagKind::kString, "Keys", cvar::Lifecycle::kLive, "F7",
         "Toggle achievements overlay"},
    };
    const auto flags = cvar::ListFlags();
    for (const auto& want : wants) {
        SCOPED_TRACE(want.name);
        auto it =
            std::find_if(flags.begin(), flags.end(), [&](const cvar::FlagInfo& f) { return f.name == want.name; });
        ASSERT_NE(it, flags.end());
        EXPECT_EQ(it->kind, want.kind);
        EXPECT_EQ(it->category, want.category);
        EXPECT_EQ(it->lifecycle, want.lifecycle);
        EXPECT_EQ(it->default_value, want.default_value);
        EXPECT_EQ(it->description, want.description);
    }
}

TEST(TitleFlagsTest, BuildStampFlagTakesTheUsualSpellingsOnly) {
    struct Case {
        const char* text;
        cvar::SetResult result;
        bool want;  // the stored value afterwards
    };
    const Case cases[] = {
        {"1", cvar::SetResult::kOk, true},           {"0", cvar::SetResult::kOk, false},
        {"yes", cvar::SetResult::kOk, true},         {"NO", cvar::SetResult::kOk, false},
        {"TRUE", cvar::SetResult::kOk, true},        {"false", cvar::SetResult::kOk, false},
        {"on", cvar::SetResult::kOk, true},          {"", cvar::SetResult::kInvalidValue, true},
        {"2", cvar::SetResult::kInvalidValue, true}, {"enabled", cvar::SetResult::kInvalidValue, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cvar::SetFlag("window_title_build_stamp", c.text), c.result) << c.text;
        EXPECT_EQ(title_flags::window_title_build_stamp, c.want) << c.text;
        EXPECT_EQ(*cvar::GetFlagText("window_title_build_stamp"), c.want ? "true" : "false");
    }
    cvar::ResetAllToDefaults();
}

TEST(TitleFlagsTest, WindowTitleMustBeUtf8) {
    std::string message;
    EXPECT_EQ(cvar::SetFlag("window_title", "Caf\xE9", cvar::Source::kCommandLine, &message),
              cvar::SetResult::kInvalidValue);
    EXPECT_EQ(message, "Invalid value 'Caf\\xE9' for flag --window_title (command line): expected a text in UTF-8");
    EXPECT_EQ(title_flags::window_title, "");
    EXPECT_EQ(cvar::SetFlag("window_title", "Caf\xC3\xA9"), cvar::SetResult::kOk);
    EXPECT_EQ(title_flags::window_title, "Caf\xC3\xA9");
    cvar::ResetAllToDefaults();
}

}  // namespace
// The game's message boxes reach the overlay dialog with their texts whole, characters past the
// first plane (surrogate pairs in UTF-16) among them.
TEST(GameMessageBoxTest, TextsPastTheFirstPlaneReachTheDialog) {
    ui::SystemMessageBoxDialog dialog(nullptr);
    xapi::MessageBoxShown box;
    box.title = u"\U0001F3AE Save";
    box.text = u"Caf\u00E9 \U0001F600?";
    box.buttons = {u"OK \U0001F44D", u"No"};
    ShowGameMessageBox(dialog, box);
    EXPECT_TRUE(dialog.showing());
    EXPECT_EQ(dialog.title(), "\xF0\x9F\x8E\xAE Save");
    EXPECT_EQ(dialog.text(), "Caf\xC3\xA9 \xF0\x9F\x98\x80?");
    EXPECT_EQ(dialog.buttons(), (std::vector<std::string>{"OK \xF0\x9F\x91\x8D", "No"}));
}

}  // namespace zuk::testing

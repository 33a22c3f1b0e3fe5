#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "zuk/cvar.h"
#include "zuk/log_capture_sink.h"
#include "zuk/logging.h"
#include "zuk/logging_setup.h"

namespace {

class CaptureSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        sink_ = std::make_shared<zuk::LogCaptureSink>();
        sink_->set_pattern("%v");
        logger_ = std::make_shared<spdlog::logger>("capture_test", sink_);
        logger_->set_level(spdlog::level::trace);
    }
    std::shared_ptr<zuk::LogCaptureSink> sink_;
    std::shared_ptr<spdlog::logger> logger_;
};

TEST_F(CaptureSinkTest, RingKeepsTheNewest2048Lines) {
    for (int i = 0; i < 2049; ++i) logger_->info("line {}", i);
    EXPECT_EQ(sink_->entry_count(), 2048u);
    EXPECT_EQ(sink_->total(), 2049u);
    EXPECT_EQ(sink_->next_write_position(), 1u);
    auto lines = sink_->Snapshot();
    ASSERT_EQ(lines.size(), 2048u);
    EXPECT_EQ(lines.front().message, "line 1");  // line 0 was overwritten
    EXPECT_EQ(lines.back().message, "line 2048");
    EXPECT_EQ(lines.back().logger_name, "capture_test");
}

TEST_F(CaptureSinkTest, TrailingLineBreaksAreRemoved) {
    const std::pair<std::string, std::string> cases[] = {
        {"text\r\n\n", "text"},
        {"\r\n\n", ""},
        {"a\nb\n", "a\nb"},
        {"no break", "no break"},
    };
    for (const auto& [in, want] : cases) logger_->warn("{}", in);
    auto lines = sink_->Snapshot();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].message, cases[i].second);
        EXPECT_EQ(lines[i].level, static_cast<int32_t>(spdlog::level::warn));
    }
}

TEST(LoggingSetupTest, CategoryLevelsFromTheConfiguration) {
    auto levels = zuk::ParseCategoryLevelsFromText(
        "log_level = \"info\"\n[log_levels]\ncore = \"debug\"\ncpu = \"warn\"\nbad = 3\n[UI]\nx = \"y\"\n");
    EXPECT_EQ(levels, (std::map<std::string, std::string>{{"core", "debug"}, {"cpu", "warn"}}));
    EXPECT_TRUE(zuk::ParseCategoryLevelsFromText("[log_levels\n").empty());
    EXPECT_TRUE(zuk::ParseCategoryLevelsFromConfig("/nonexistent/zuk.toml").empty());
}

TEST(LoggingSetupTest, LevelsThatAreNotTextGetOneWarningEach) {
    std::vector<std::string> problems;
    auto levels = zuk::ParseCategoryLevelsFromText("[log_levels]\ncore = \"debug\"\ncpu = 3\nui = true\n", &problems);
    EXPECT_EQ(levels, (std::map<std::string, std::string>{{"core", "debug"}}));
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "Log level for category 'cpu' in the configuration file is not a text (write it in "
                            "quotes, e.g. cpu = \"debug\"); ignored",
                            "Log level for category 'ui' in the configuration file is not a text (write it in "
                            "quotes, e.g. ui = \"debug\"); ignored"}));
    problems.clear();
    EXPECT_TRUE(zuk::ParseCategoryLevelsFromText("log_levels = 5\n", &problems).empty());
    EXPECT_EQ(problems.size(), 1u);

    // The overall level flag takes level names only, from every source.
    zuk::cvar::ResetAllToDefaults();
    auto loaded = zuk::cvar::LoadConfigFromString("log_level = 5\n", "test.toml");
    ASSERT_EQ(loaded.errors.size(), 1u);
    EXPECT_EQ(loaded.errors[0],
              "Invalid value '5' for flag --log_level (test.toml): expected a level: trace, debug, info, warn, error, "
              "critical or off");
    EXPECT_EQ(zuk::cvar::GetFlagText("log_level"), "info");
    EXPECT_EQ(zuk::cvar::SetFlag("log_level", "loud"), zuk::cvar::SetResult::kInvalidValue);
    EXPECT_EQ(zuk::cvar::SetFlag("log_level", "warning"), zuk::cvar::SetResult::kOk);
    zuk::cvar::ResetAllToDefaults();
}

TEST(LoggingSetupTest, ThePreviousLogIsKeptBesideTheNewOne) {
    const auto dir = std::filesystem::temp_directory_path() / ("zuk_logs_prev_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EXPECT_EQ(zuk::PreviousLogFile(dir / "game.log"), dir / "game.previous.log");
    EXPECT_EQ(zuk::PreviousLogFile(dir / "game"), dir / "game.previous");
    auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const auto config = zuk::BuildLogConfig((dir / "game.log").string(), "info", {});
    for (const char* run : {"first run", "second run", "third run"}) {
        ASSERT_TRUE(zuk::InitLogging(config));
        zuk::GetLoggerRaw("core")->warn("{}", run);
        zuk::FlushLogging();
    }
    // One generation: the run before the last, and nothing older.
    EXPECT_NE(read(dir / "game.log").find("third run"), std::string::npos);
    EXPECT_EQ(read(dir / "game.log").find("second run"), std::string::npos);
    EXPECT_NE(read(dir / "game.previous.log").find("second run"), std::string::npos);
    EXPECT_EQ(read(dir / "game.previous.log").find("first run"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
    std::filesystem::remove_all(dir);
}

// A log another instance holds (its lock on the file) is never renamed nor written: this process
// takes the first instance name free, keeps the other's previous log, and says where its log is.
TEST(LoggingSetupTest, ALogAnotherInstanceHoldsIsLeftToIt) {
    const auto dir = std::filesystem::temp_directory_path() / ("zuk_logs_instances_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EXPECT_EQ(zuk::InstanceLogFile(dir / "game.log", 1), dir / "game.log");
    EXPECT_EQ(zuk::InstanceLogFile(dir / "game.log", 2), dir / "game.2.log");
    EXPECT_EQ(zuk::InstanceLogFile(dir / "game", 3), dir / "game.3");
    auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    auto write = [](const std::filesystem::path& path, const char* text) { std::ofstream(path) << text; };
    write(dir / "game.log", "the other instance's log\n");
    write(dir / "game.previous.log", "the other instance's previous log\n");
    write(dir / "game.2.log", "a finished run's log\n");
    // The other instance: a lock of its own on the file (a lock of another open file
    // description, which this process's own open cannot share).
    const int other = open((dir / "game.log").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    auto sink = std::make_shared<zuk::LogCaptureSink>();
    sink->set_pattern("%v");
    zuk::AddSink(sink);
    const auto config = zuk::BuildLogConfig((dir / "game.log").string(), "info", {});
    ASSERT_TRUE(zuk::InitLogging(config));
    zuk::GetLoggerRaw("core")->warn("second instance");
    zuk::FlushLogging();
    EXPECT_EQ(zuk::CurrentLogFile(), dir / "game.2.log");
    EXPECT_EQ(read(dir / "game.log"), "the other instance's log\n");
    EXPECT_EQ(read(dir / "game.previous.log"), "the other instance's previous log\n");
    EXPECT_EQ(read(dir / "game.2.previous.log"), "a finished run's log\n");
    EXPECT_NE(read(dir / "game.2.log").find("second instance"), std::string::npos);
    bool told = false;
    for (const auto& line : sink->Snapshot()) {
        told |= line.message == "Another instance of the program writes " + (dir / "game.log").string() +
                                    ": this one's log is " + (dir / "game.2.log").string();
    }
    EXPECT_TRUE(told);
    zuk::RemoveSink(sink);
    // Once the other instance has ended, the next start takes the first name again, and keeps
    // the other's log as the previous one.
    close(other);
    ASSERT_TRUE(zuk::InitLogging(config));
    EXPECT_EQ(zuk::CurrentLogFile(), dir / "game.log");
    EXPECT_EQ(read(dir / "game.previous.log"), "the other instance's log\n");
    // Every name held: no log, and a clear failure.
    std::vector<int> held;
    for (uint32_t i = 1; i <= zuk::kMaxLogInstances; ++i) {
        const int fd = open(zuk::InstanceLogFile(dir / "full.log", i).c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        held.push_back(fd);
    }
    EXPECT_FALSE(zuk::InitLogging(zuk::BuildLogConfig((dir / "full.log").string(), "info", {})));
    EXPECT_TRUE(zuk::CurrentLogFile().empty());
    for (int fd : held) close(fd);
    std::filesystem::remove_all(dir);
}

TEST(LoggingSetupTest, LevelNames) {
    EXPECT_EQ(zuk::ParseLogLevel("trace"), int(spdlog::level::trace));
    EXPECT_EQ(zuk::ParseLogLevel("warning"), int(spdlog::level::warn));
    EXPECT_EQ(zuk::ParseLogLevel("off"), int(spdlog::level::off));
    EXPECT_FALSE(zuk::ParseLogLevel("loud"));
    // Any letter case; the flag keeps the level in lower case.
    EXPECT_EQ(zuk::ParseLogLevel("INFO"), int(spdlog::level::info));
    EXPECT_EQ(zuk::ParseLogLevel("Warning"), int(spdlog::level::warn));
    for (const char* given : {"DEBUG", "Debug", "debug"}) {
        std::string message;
        EXPECT_EQ(zuk::cvar::SetFlag("log_level", given, zuk::cvar::Source::kCommandLine, &message),
                  zuk::cvar::SetResult::kOk)
            << message;
        EXPECT_EQ(zuk::cvar::GetFlagText("log_level"), "debug") << given;
    }
    zuk::cvar::SetFlag("log_level", "info");
}

TEST(LoggingSetupTest, InitLoggingOpensTheFileAndAppliesLevels) {
    const auto dir = std::filesystem::temp_directory_path() / ("zuk_logs_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto config = zuk::BuildLogConfig(std::nullopt, "warn", {{"logtest_cat", "trace"}});
    config.app_name = "logtest";
    config.log_folder = (dir / "logs").string();
    ASSERT_TRUE(zuk::InitLogging(config));
    zuk::RegisterLogCategory("logtest_other");
    ASSERT_NE(zuk::GetLoggerRaw("logtest_cat"), nullptr);
    EXPECT_TRUE(zuk::GetLoggerRaw("logtest_cat")->should_log(spdlog::level::trace));
    EXPECT_FALSE(zuk::GetLoggerRaw("logtest_other")->should_log(spdlog::level::info));
    zuk::GetLoggerRaw("logtest_cat")->trace("into the file");
    zuk::FlushLogging();
    std::ifstream in(dir / "logs" / "logtest.log");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("into the file"), std::string::npos);

    // An explicit file name is used as given; an unknown level falls back to info.
    auto explicit_config = zuk::BuildLogConfig((dir / "other.log").string(), "shouty", {});
    EXPECT_EQ(explicit_config.ResolvedLogFile(), dir / "other.log");
    ASSERT_TRUE(zuk::InitLogging(explicit_config));
    EXPECT_TRUE(std::filesystem::exists(dir / "other.log"));
    zuk::RegisterLogCategory("logtest_third");
    EXPECT_TRUE(zuk::GetLoggerRaw("logtest_third")->should_log(spdlog::level::info));
    EXPECT_FALSE(zuk::GetLoggerRaw("logtest_third")->should_log(spdlog::level::debug));
    std::filesystem::remove_all(dir);
}

TEST(LoggingSetupTest, LevelChangesReachEveryCategory) {
    zuk::RegisterLogCategory("logtest_early");
    auto config = zuk::BuildLogConfig(std::nullopt, "error", {{"logtest_pinned", "trace"}});
    config.log_folder =
        (std::filesystem::temp_directory_path() / ("zuk_logs_lvl_" + std::to_string(::getpid()))).string();
    ASSERT_TRUE(zuk::InitLogging(config));
    EXPECT_EQ(zuk::GetLoggerRaw("logtest_early")->level(), spdlog::level::err);
    zuk::RegisterLogLevelCallback();
    ASSERT_EQ(zuk::cvar::SetFlag("log_level", "debug"), zuk::cvar::SetResult::kOk);
    EXPECT_EQ(zuk::GetLoggerRaw("logtest_early")->level(), spdlog::level::debug);
    EXPECT_EQ(zuk::GetLoggerRaw("core")->level(), spdlog::level::debug);
    EXPECT_EQ(zuk::GetLoggerRaw("logtest_pinned")->level(), spdlog::level::trace);  // its own level stays
    zuk::cvar::ResetAllToDefaults();
    std::filesystem::remove_all(config.log_folder);
}

TEST(LoggingSetupTest, UnwritableLogFileIsReportedNotFatal) {
    auto config = zuk::BuildLogConfig(std::string("/proc/zuk-cannot-write/x.log"), "info", {});
    EXPECT_FALSE(zuk::InitLogging(config));
}

// Only a regular file keeps the log: a named pipe (which nobody reads, so it fills and then holds
// every thread that logs) and a device that takes nothing (/dev/full) are refused at once, with
// the reason handed to the caller, who says it where the player sees it.
TEST(LoggingSetupTest, ALogFileThatCannotKeepTheLogIsRefusedWithTheReason) {
    const auto dir = std::filesystem::temp_directory_path() / ("zuk_logs_kind_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_EQ(mkfifo((dir / "pipe.log").c_str(), 0600), 0);
    struct Case {
        std::filesystem::path file;
        std::string why;
    };
    for (const Case& c : {Case{dir / "pipe.log", "it is a named pipe, not a file"},
                          Case{"/dev/full", "it is a character device, not a file"}}) {
        SCOPED_TRACE(c.file.string());
        std::string problem;
        EXPECT_FALSE(zuk::InitLogging(zuk::BuildLogConfig(c.file.string(), "info", {}), &problem));
        EXPECT_EQ(problem, "Could not open log file " + c.file.string() + ": " + c.why +
                               ": this run's log goes to standard error and the console only");
        EXPECT_TRUE(zuk::CurrentLogFile().empty());
    }
    // The pipe was neither renamed as a previous log nor replaced.
    EXPECT_FALSE(std::filesystem::exists(dir / "pipe.previous.log"));
    EXPECT_EQ(std::filesystem::status(dir / "pipe.log").type(), std::filesystem::file_type::fifo);
    std::filesystem::remove_all(dir);
}

}  // namespace

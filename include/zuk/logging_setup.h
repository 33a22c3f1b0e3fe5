// Start-up of the runtime's logging: the level, per-category levels from the
// configuration file and the log file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuk {

struct LogConfig {
    std::string app_name = "zuk";         // names the log file when no explicit file is given
    std::string log_folder = "logs";      // UTF-8
    std::optional<std::string> log_file;  // explicit file (UTF-8); relative names are taken as given
    std::string level = "info";
    std::map<std::string, std::string> category_levels;  // category -> level text

    // The file the log goes to.
    std::filesystem::path ResolvedLogFile() const;
};

// Prepares logging before the configuration is known: messages go to stderr at info level.
void InitLoggingEarly();

// Per-category levels from the configuration file's [log_levels] table ("core = \"debug\"").
// A missing or unreadable file gives an empty map; entries whose value is not a text are skipped,
// each with a line in `problems` when it is given.
std::map<std::string, std::string> ParseCategoryLevelsFromConfig(const std::filesystem::path& path,
                                                                 std::vector<std::string>* problems = nullptr);
std::map<std::string, std::string> ParseCategoryLevelsFromText(std::string_view text,
                                                               std::vector<std::string>* problems = nullptr);

LogConfig BuildLogConfig(std::optional<std::string> log_file, std::string level,
                         std::map<std::string, std::string> category_levels);

// Applies the levels and opens the log file (its folder is created). The file is this process's
// while it runs (a lock on it): an instance of the program started while another writes the log
// takes the first instance name no running instance holds (InstanceLogFile: NAME.2.log, ...),
// and says so in the log. A log a finished run left is first renamed to PreviousLogFile
// (replacing the one before). Only a regular file is taken: a named pipe would hold every
// thread that logs once it is full, and a device such as /dev/full keeps nothing. False when no
// log file can be opened; logging then goes on without it, and why is logged, or handed to
// `problem` when one is given (for the caller to report where the console sees it).
bool InitLogging(const LogConfig& config, std::string* problem = nullptr);

// Instances of the program that can each have a log of their own beside one another.
inline constexpr uint32_t kMaxLogInstances = 16;
// The log of instance `instance` (from 1): "name.log" for the first, "name.2.log", ... after.
std::filesystem::path InstanceLogFile(const std::filesystem::path& file, uint32_t instance);

// The file the log goes to now; empty when none is open.
std::filesystem::path CurrentLogFile();

// Where the previous run's log is kept: "name.log" -> "name.previous.log".
std::filesystem::path PreviousLogFile(const std::filesystem::path& file);

// Follows later changes of the log_level flag.
void RegisterLogLevelCallback();

// "trace", "debug", "info", "warn"/"warning", "error"/"err", "critical", "off", in any letter case;
// none otherwise.
// (Declared with an int result so this header stays free of the logging library.)
std::optional<int> ParseLogLevel(std::string_view text);

}  // namespace zuk

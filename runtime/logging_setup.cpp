#include "zuk/logging_setup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <toml++/toml.h>

#include "zuk/cvar.h"
#include "zuk/filesystem.h"
#include "zuk/logging.h"
#include "zuk/runtime_flags.h"

// The logging flags live here so that whatever sets logging up also has them.
ZUK_DEFINE_string(log_file, "", "Log file; empty: a file named after the title in the logs folder", "Logging");
namespace {
zuk::cvar::FlagEntry OnlyLevelNames(zuk::cvar::FlagEntry entry) {
    entry.expected = "a level: trace, debug, info, warn, error, critical or off";
    // Any letter case is taken; the level is kept in lower case, as the help spells it.
    entry.parse = [parse = std::move(entry.parse)](std::string_view text) {
        std::string lower(text);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return zuk::ParseLogLevel(lower) && parse(lower);
    };
    return entry;
}
}  // namespace

ZUK_FLAG_DEFINE_WITH(std::string, kString, log_level, "info",
                     "Lowest level logged: trace, debug, info, warn, error, critical, off", "Logging", OnlyLevelNames);
ZUK_DEFINE_bool(log_verbose, false, "Log everything (turns the info level into trace)", "Logging");

namespace zuk {
namespace {

std::mutex g_setup_mutex;
std::shared_ptr<spdlog::sinks::sink> g_file_sink;
std::filesystem::path g_file_path;                     // where g_file_sink writes
std::map<std::string, std::string> g_category_levels;  // explicit levels from the configuration
uint64_t g_level_callback = 0;

// Held for as long as the log file is this process's: a lock (flock) on the file, so another
// instance started beside it knows the log is in use.
int g_lock_fd = -1;

// Takes `file` for this process, or the first of its instance names (NAME.2.log, ...) that no
// running instance holds, and keeps the lock in g_lock_fd. The log a finished run left there is
// kept as its previous log first. None when no file could be opened (`why` says why).
std::optional<std::filesystem::path> ClaimLogFile(const std::filesystem::path& file, std::string& why) {
    for (uint32_t instance = 1; instance <= kMaxLogInstances; ++instance) {
        const std::filesystem::path candidate = InstanceLogFile(file, instance);
        // A second try after the previous log was moved aside, on the fresh file.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // A pipe fills up and then holds every thread that logs; a device (/dev/full) takes
            // nothing: only a regular file keeps the log. Neither is waited on nor written.
            const filesystem::OpenedFile opened =
                filesystem::OpenRegularFile(candidate, O_RDWR | O_CREAT, 0644, filesystem::AtLink::kFollowed);
            if (opened.outcome != filesystem::OpenOutcome::kOpened) {
                why = opened.outcome == filesystem::OpenOutcome::kRefused ? "it " + opened.why
                                                                          : std::strerror(opened.error);
                return std::nullopt;
            }
            const int fd = opened.fd;
            if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
                close(fd);  // a running instance writes this one
                break;
            }
            struct stat info {};
            if (attempt == 0 && fstat(fd, &info) == 0 && info.st_size > 0) {
                // The last run's log is kept beside the new one (one generation), for a player
                // who reports a problem after starting the program again.
                const auto previous = PreviousLogFile(candidate);
                std::error_code ec;
                std::filesystem::rename(candidate, previous, ec);
                close(fd);
                if (!ec) continue;
                GetLoggerRaw("core")->warn("Could not keep the previous log as {}: {}", previous.string(),
                                           ec.message());
                // The file is truncated in place instead: take it again.
                continue;
            }
            g_lock_fd = fd;
            return candidate;
        }
    }
    why = fmt::format("{} instances of the program already write their logs there", kMaxLogInstances);
    return std::nullopt;
}

void ApplyCategoryLevels(const std::map<std::string, std::string>& levels) {
    for (const auto& [category, text] : levels) {
        if (auto level = ParseLogLevel(text)) {
            SetLogLevel(category, static_cast<spdlog::level::level_enum>(*level));
        } else if (auto* core = GetLoggerRaw("core")) {
            core->warn("Unknown log level '{}' for category '{}' ignored", text, category);
        }
    }
}

}  // namespace

std::filesystem::path LogConfig::ResolvedLogFile() const {
    if (log_file && !log_file->empty()) return std::filesystem::u8path(*log_file);
    return std::filesystem::u8path(log_folder) / std::filesystem::u8path(app_name + ".log");
}

std::optional<int> ParseLogLevel(std::string_view text) {
    static const std::pair<std::string_view, spdlog::level::level_enum> kLevels[] = {
        {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug},       {"info", spdlog::level::info},
        {"warn", spdlog::level::warn},   {"warning", spdlog::level::warn},      {"error", spdlog::level::err},
        {"err", spdlog::level::err},     {"critical", spdlog::level::critical}, {"off", spdlog::level::off},
    };
    for (const auto& [name, level] : kLevels) {
        if (name.size() == text.size() && std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            })) {
            return static_cast<int>(level);
        }
    }
    return std::nullopt;
}

void InitLoggingEarly() {
    // A message whose arguments do not fit its format must not end the program.
    // A file that stops taking lines (a full disk) fails every line after: said once.
    spdlog::set_error_handler([](const std::string& message) {
        static std::atomic<bool> told{false};
        if (told.exchange(true)) return;
        std::fprintf(stderr, "log error: %s (further log errors are not shown)\n", message.c_str());
    });
    RegisterLogCategory("core");
}

std::map<std::string, std::string> ParseCategoryLevelsFromText(std::string_view text,
                                                               std::vector<std::string>* problems) {
    std::map<std::string, std::string> out;
    toml::table table;
    try {
        table = toml::parse(text);
    } catch (const toml::parse_error&) {
        return out;  // the flag loader reports the file's faults
    }
    const toml::node* section = table.get("log_levels");
    if (section && !section->is_table()) {
        if (problems) problems->push_back("log_levels in the configuration file is not a table of levels; ignored");
        return out;
    }
    if (auto* levels = table["log_levels"].as_table()) {
        for (const auto& [key, node] : *levels) {
            if (auto value = node.as_string()) {
                out.emplace(std::string(key.str()), value->get());
            } else if (problems) {
                problems->push_back("Log level for category '" + std::string(key.str()) +
                                    "' in the configuration file is not a text (write it in quotes, e.g. " +
                                    std::string(key.str()) + " = \"debug\"); ignored");
            }
        }
    }
    return out;
}

std::map<std::string, std::string> ParseCategoryLevelsFromConfig(const std::filesystem::path& path,
                                                                 std::vector<std::string>* problems) {
    // The flag loader reports a file that cannot be read, or is refused.
    std::string text;
    if (!cvar::ReadConfigFile(path, &text, nullptr)) return {};
    return ParseCategoryLevelsFromText(text, problems);
}

std::filesystem::path InstanceLogFile(const std::filesystem::path& file, uint32_t instance) {
    if (instance <= 1) return file;
    auto name = file.stem();
    name += "." + std::to_string(instance);
    name += file.extension();
    return file.parent_path() / name;
}

std::filesystem::path PreviousLogFile(const std::filesystem::path& file) {
    auto name = file.stem();
    name += ".previous";
    name += file.extension();
    return file.parent_path() / name;
}

LogConfig BuildLogConfig(std::optional<std::string> log_file, std::string level,
                         std::map<std::string, std::string> category_levels) {
    LogConfig config;
    if (log_file && !log_file->empty()) config.log_file = std::move(log_file);
    config.level = std::move(level);
    config.category_levels = std::move(category_levels);
    return config;
}

bool InitLogging(const LogConfig& config, std::string* problem) {
    std::lock_guard lock(g_setup_mutex);
    auto level = ParseLogLevel(config.level);
    RegisterLogCategory("core");
    // Categories registered before this point (static start-up) follow the level too.
    SetAllLogLevels(static_cast<spdlog::level::level_enum>(level.value_or(spdlog::level::info)));
    if (!level) GetLoggerRaw("core")->warn("Unknown log level '{}'; using info", config.level);
    g_category_levels = config.category_levels;
    ApplyCategoryLevels(config.category_levels);

    if (g_file_sink) {
        RemoveSink(g_file_sink);
        g_file_sink.reset();
        g_file_path.clear();
    }
    if (g_lock_fd >= 0) {
        close(g_lock_fd);
        g_lock_fd = -1;
    }
    const auto wanted = config.ResolvedLogFile();
    std::error_code ec;
    if (wanted.has_parent_path()) std::filesystem::create_directories(wanted.parent_path(), ec);
    std::string why;
    const std::optional<std::filesystem::path> file = ClaimLogFile(wanted, why);
    const auto fail = [problem](std::string text) {
        text += ": this run's log goes to standard error and the console only";
        if (problem) {
            *problem = std::move(text);
        } else {
            GetLoggerRaw("core")->error("{}", text);
        }
        return false;
    };
    if (!file) return fail(fmt::format("Could not open log file {}: {}", wanted.string(), why));
    try {
        g_file_sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file->string(), true);
        g_file_sink->set_level(spdlog::level::trace);
        AddSink(g_file_sink);
        g_file_path = std::filesystem::absolute(*file, ec);
    } catch (const spdlog::spdlog_ex& e) {
        close(g_lock_fd);
        g_lock_fd = -1;
        return fail(fmt::format("Could not open log file {}: {}", file->string(), e.what()));
    }
    if (*file != wanted) {
        GetLoggerRaw("core")->info("Another instance of the program writes {}: this one's log is {}", wanted.string(),
                                   file->string());
    }
    return true;
}

std::filesystem::path CurrentLogFile() {
    std::lock_guard lock(g_setup_mutex);
    return g_file_path;
}

void RegisterLogLevelCallback() {
    std::lock_guard lock(g_setup_mutex);
    if (g_level_callback != 0) return;
    g_level_callback = cvar::RegisterChangeCallback("log_level", [](const std::string&, const std::string& value) {
        auto level = ParseLogLevel(value);
        if (!level) return;
        SetAllLogLevels(static_cast<spdlog::level::level_enum>(*level));
        std::lock_guard inner(g_setup_mutex);
        ApplyCategoryLevels(g_category_levels);
    });
}

}  // namespace zuk

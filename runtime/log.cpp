// Log categories: one spdlog logger per category, all writing to one shared
// distributing sink, so outputs can be added and removed while other threads
// log. Categories are looked up per message under a shared lock. The
// categories the program's own code logs under are registered with the
// registry, before anything runs; another category is registered by its
// first line written (asking whether it logs a level registers nothing).
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "zuk/log.h"
#include "zuk/logging.h"

namespace zuk {
namespace {

struct Registry {
    std::shared_mutex mutex;
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> outputs = std::make_shared<spdlog::sinks::dist_sink_mt>(
        std::vector<std::shared_ptr<spdlog::sinks::sink>>{std::make_shared<spdlog::sinks::stderr_color_sink_mt>()});
    spdlog::level::level_enum defaultLevel = spdlog::level::info;
};

// The categories of the runtime, the stand-ins and the game.
constexpr std::string_view kKnownCategories[] = {
    "core",   "cpu", "crt",    "demo",   "frontend", "game", "gpu", "input", "io",
    "kernel", "net", "online", "render", "sound",    "task", "ui",  "video", "xapi",
};

spdlog::logger* Find(Registry& r, std::string_view name) {
    auto it = r.loggers.find(name);
    return it == r.loggers.end() ? nullptr : it->second.get();
}

// Under the registry's lock, held for writing.
void RegisterLocked(Registry& r, std::string_view name) {
    if (Find(r, name)) return;
    auto logger = std::make_shared<spdlog::logger>(std::string(name), r.outputs);
    logger->set_level(r.defaultLevel);
    logger->flush_on(spdlog::level::warn);
    r.loggers.emplace(std::string(name), std::move(logger));
}

Registry& GetRegistry() {
    // Outlives every static destructor that logs.
    static Registry* registry = [] {
        auto* r = new Registry();
        for (std::string_view name : kKnownCategories) RegisterLocked(*r, name);
        return r;
    }();
    return *registry;
}

spdlog::level::level_enum ToSpdlog(log::Level level) {
    switch (level) {
        case log::Level::trace:
            return spdlog::level::trace;
        case log::Level::debug:
            return spdlog::level::debug;
        case log::Level::info:
            return spdlog::level::info;
        case log::Level::warn:
            return spdlog::level::warn;
        case log::Level::error:
            return spdlog::level::err;
        case log::Level::critical:
            return spdlog::level::critical;
    }
    return spdlog::level::info;
}

}  // namespace

void RegisterLogCategory(std::string_view name) {
    Registry& r = GetRegistry();
    std::unique_lock lock(r.mutex);
    RegisterLocked(r, name);
}

spdlog::logger* GetLoggerRaw(std::string_view name) {
    Registry& r = GetRegistry();
    std::shared_lock lock(r.mutex);
    return Find(r, name);
}

void AddSink(std::shared_ptr<spdlog::sinks::sink> sink) { GetRegistry().outputs->add_sink(std::move(sink)); }

void RemoveSink(const std::shared_ptr<spdlog::sinks::sink>& sink) { GetRegistry().outputs->remove_sink(sink); }

void SetLogLevel(std::string_view name, spdlog::level::level_enum level) {
    RegisterLogCategory(name);
    Registry& r = GetRegistry();
    std::shared_lock lock(r.mutex);
    Find(r, name)->set_level(level);
}

void SetDefaultLogLevel(spdlog::level::level_enum level) {
    Registry& r = GetRegistry();
    std::unique_lock lock(r.mutex);
    r.defaultLevel = level;
}

void SetAllLogLevels(spdlog::level::level_enum level) {
    Registry& r = GetRegistry();
    std::unique_lock lock(r.mutex);
    r.defaultLevel = level;
    for (auto& [name, logger] : r.loggers) logger->set_level(level);
}

void FlushLogging() {
    Registry& r = GetRegistry();
    std::shared_lock lock(r.mutex);
    for (auto& [name, logger] : r.loggers) logger->flush();
}

namespace log {

bool Enabled(std::string_view category, Level level) {
    Registry& r = GetRegistry();
    std::shared_lock lock(r.mutex);
    // A category not registered yet takes the default level when it is.
    const spdlog::logger* logger = Find(r, category);
    return logger ? logger->should_log(ToSpdlog(level)) : ToSpdlog(level) >= r.defaultLevel;
}

void Write(std::string_view category, Level level, std::string_view text) {
    spdlog::logger* logger = GetLoggerRaw(category);
    if (!logger) {
        RegisterLogCategory(category);
        logger = GetLoggerRaw(category);
    }
    logger->log(ToSpdlog(level), text);
}

void WriteFormatted(std::string_view category, Level level, fmt::string_view format, fmt::format_args args) {
    // The thread's line buffer; a line a formatter logs while its own line is
    // being formatted goes to a buffer of its own.
    thread_local char line[kLineBytes];
    thread_local bool busy = false;
    if (busy) {
        fmt::memory_buffer nested;
        fmt::vformat_to(fmt::appender(nested), format, args);
        Write(category, level, std::string_view(nested.data(), nested.size()));
        return;
    }
    busy = true;
    struct Release {
        ~Release() { busy = false; }
    } release;
    const auto written = fmt::vformat_to_n(line, kLineBytes, format, args);
    size_t size = written.size;
    if (size > kLineBytes) {
        std::memcpy(line + kLineBytes - kCutMark.size(), kCutMark.data(), kCutMark.size());
        size = kLineBytes;
    }
    Write(category, level, std::string_view(line, size));
}

}  // namespace log
}  // namespace zuk

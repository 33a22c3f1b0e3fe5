// Log categories: one spdlog logger per category, all writing to one shared
// distributing sink, so outputs can be added and removed while other threads
// log. Categories are looked up per message under a shared lock.
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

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

Registry& GetRegistry() {
    static Registry* registry = new Registry();  // outlives every static destructor that logs
    return *registry;
}

spdlog::logger* Find(Registry& r, std::string_view name) {
    auto it = r.loggers.find(name);
    return it == r.loggers.end() ? nullptr : it->second.get();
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
    if (Find(r, name)) return;
    auto logger = std::make_shared<spdlog::logger>(std::string(name), r.outputs);
    logger->set_level(r.defaultLevel);
    logger->flush_on(spdlog::level::warn);
    r.loggers.emplace(std::string(name), std::move(logger));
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
    spdlog::logger* logger = GetLoggerRaw(category);
    if (!logger) {
        RegisterLogCategory(category);
        logger = GetLoggerRaw(category);
    }
    return logger->should_log(ToSpdlog(level));
}

void Write(std::string_view category, Level level, std::string_view text) {
    spdlog::logger* logger = GetLoggerRaw(category);
    if (!logger) {
        RegisterLogCategory(category);
        logger = GetLoggerRaw(category);
    }
    logger->log(ToSpdlog(level), text);
}

}  // namespace log
}  // namespace zuk

// The runtime's log categories (host side; game code uses zuk/log.h).
#pragma once

#include <memory>
#include <string_view>

#include <spdlog/spdlog.h>

namespace zuk {

// Registers a category once; later calls for the same name do nothing.
void RegisterLogCategory(std::string_view name);
// The category's logger, or nullptr when it was never registered.
spdlog::logger* GetLoggerRaw(std::string_view name);
// Sinks shared by every category, present and future.
void AddSink(std::shared_ptr<spdlog::sinks::sink> sink);
void RemoveSink(const std::shared_ptr<spdlog::sinks::sink>& sink);
// Level of one category; categories registered later take the default level.
void SetLogLevel(std::string_view name, spdlog::level::level_enum level);
void SetDefaultLogLevel(spdlog::level::level_enum level);
// The default level and the level of every category registered so far.
void SetAllLogLevels(spdlog::level::level_enum level);
void FlushLogging();

}  // namespace zuk

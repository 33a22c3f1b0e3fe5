// Logging for code that must stay light (the guest kit, game code and the
// platform stand-ins): named categories and fmt-style messages, written to
// the runtime's loggers.
#pragma once

#include <string_view>

#include <fmt/core.h>

namespace zuk::log {

enum class Level { trace, debug, info, warn, error, critical };

bool Enabled(std::string_view category, Level level);
void Write(std::string_view category, Level level, std::string_view text);

}  // namespace zuk::log

#define ZUK_LOG(category, level, ...)                                                                             \
    do {                                                                                                          \
        if (::zuk::log::Enabled(category, level)) ::zuk::log::Write(category, level, ::fmt::format(__VA_ARGS__)); \
    } while (0)
#define ZUK_LOG_TRACE(category, ...) ZUK_LOG(category, ::zuk::log::Level::trace, __VA_ARGS__)
#define ZUK_LOG_DEBUG(category, ...) ZUK_LOG(category, ::zuk::log::Level::debug, __VA_ARGS__)
#define ZUK_LOG_INFO(category, ...) ZUK_LOG(category, ::zuk::log::Level::info, __VA_ARGS__)
#define ZUK_LOG_WARN(category, ...) ZUK_LOG(category, ::zuk::log::Level::warn, __VA_ARGS__)
#define ZUK_LOG_ERROR(category, ...) ZUK_LOG(category, ::zuk::log::Level::error, __VA_ARGS__)

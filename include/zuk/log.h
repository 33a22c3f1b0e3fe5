// Logging for code that must stay light (the guest kit, game code and the
// platform stand-ins): named categories and fmt-style messages, written to
// the runtime's loggers.
//
// A line is formatted into a buffer of the logging thread's own, not on the
// heap, and handed to the loggers as a view: logging a line allocates
// nothing. A line longer than kLineBytes is cut there, its last bytes
// replaced by kCutMark.
#pragma once

#include <cstddef>
#include <string_view>

#include <fmt/core.h>

namespace zuk::log {

enum class Level { trace, debug, info, warn, error, critical };

// The most bytes of one line, and what ends a line cut to them.
inline constexpr size_t kLineBytes = 4096;
inline constexpr std::string_view kCutMark = " [...]";

bool Enabled(std::string_view category, Level level);
void Write(std::string_view category, Level level, std::string_view text);
// Formats the line into the thread's line buffer and writes it.
void WriteFormatted(std::string_view category, Level level, fmt::string_view format, fmt::format_args args);

template <class... Args>
void Format(std::string_view category, Level level, fmt::format_string<Args...> format, Args&&... args) {
    WriteFormatted(category, level, format, fmt::make_format_args(args...));
}

}  // namespace zuk::log

#define ZUK_LOG(category, level, ...)                                                               \
    do {                                                                                            \
        if (::zuk::log::Enabled(category, level)) ::zuk::log::Format(category, level, __VA_ARGS__); \
    } while (0)
#define ZUK_LOG_TRACE(category, ...) ZUK_LOG(category, ::zuk::log::Level::trace, __VA_ARGS__)
#define ZUK_LOG_DEBUG(category, ...) ZUK_LOG(category, ::zuk::log::Level::debug, __VA_ARGS__)
#define ZUK_LOG_INFO(category, ...) ZUK_LOG(category, ::zuk::log::Level::info, __VA_ARGS__)
#define ZUK_LOG_WARN(category, ...) ZUK_LOG(category, ::zuk::log::Level::warn, __VA_ARGS__)
#define ZUK_LOG_ERROR(category, ...) ZUK_LOG(category, ::zuk::log::Level::error, __VA_ARGS__)

// Logging of the host shell: category "core", each message with its source location.
#pragma once

#include <spdlog/spdlog.h>

namespace zuk::host {
// The "core" logger (registered on first use); nullptr when none exists.
spdlog::logger* CoreLogger();
}  // namespace zuk::host

#define ZUK_HOST_LOG(level, ...)                                                                                 \
    do {                                                                                                         \
        if (auto* zuk_host_logger = ::zuk::host::CoreLogger();                                                   \
            zuk_host_logger && zuk_host_logger->should_log(level)) {                                             \
            zuk_host_logger->log(::spdlog::source_loc{__FILE__, __LINE__, SPDLOG_FUNCTION}, level, __VA_ARGS__); \
        }                                                                                                        \
    } while (0)
#define HOST_LOG_DEBUG(...) ZUK_HOST_LOG(::spdlog::level::debug, __VA_ARGS__)
#define HOST_LOG_INFO(...) ZUK_HOST_LOG(::spdlog::level::info, __VA_ARGS__)
#define HOST_LOG_WARN(...) ZUK_HOST_LOG(::spdlog::level::warn, __VA_ARGS__)
#define HOST_LOG_ERROR(...) ZUK_HOST_LOG(::spdlog::level::err, __VA_ARGS__)

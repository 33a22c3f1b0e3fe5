#include "host/host_log.h"

#include <mutex>

#include "zuk/logging.h"

namespace zuk::host {
spdlog::logger* CoreLogger() {
    static std::once_flag once;
    std::call_once(once, [] { RegisterLogCategory("core"); });
    return GetLoggerRaw("core");
}
}  // namespace zuk::host

// Collects what one log category writes, for tests that check log texts.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "zuk/logging.h"

namespace guest::testing {

struct LoggedLine {
    spdlog::level::level_enum level;
    std::string logger;
    std::string text;
};

class LogCapture {
public:
    // Captures every category; `level` becomes `category`'s level for the
    // capture's lifetime.
    explicit LogCapture(std::string category, spdlog::level::level_enum level = spdlog::level::trace);
    ~LogCapture();

    std::vector<LoggedLine> Lines() const;
    // Lines written to this capture's category.
    std::vector<LoggedLine> CategoryLines() const;

private:
    class Sink;
    std::string category_;
    spdlog::level::level_enum previous_;
    std::shared_ptr<Sink> sink_;
};

}  // namespace guest::testing

#include "support/log_capture.h"

namespace guest::testing {

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<LoggedLine> Snapshot() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines_.push_back({msg.level, std::string(msg.logger_name.begin(), msg.logger_name.end()),
                          std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}

private:
    std::vector<LoggedLine> lines_;
};

LogCapture::LogCapture(std::string category, spdlog::level::level_enum level)
    : category_(std::move(category)), sink_(std::make_shared<Sink>()) {
    zuk::RegisterLogCategory(category_);
    previous_ = zuk::GetLoggerRaw(category_)->level();
    zuk::SetLogLevel(category_, level);
    zuk::AddSink(sink_);
}

LogCapture::~LogCapture() {
    zuk::RemoveSink(sink_);
    zuk::SetLogLevel(category_, previous_);
}

std::vector<LoggedLine> LogCapture::Lines() const { return sink_->Snapshot(); }

std::vector<LoggedLine> LogCapture::CategoryLines() const {
    std::vector<LoggedLine> out;
    for (auto& line : Lines())
        if (line.logger == category_) out.push_back(line);
    return out;
}

}  // namespace guest::testing

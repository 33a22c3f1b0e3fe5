#include "zuk/log_capture_sink.h"

namespace zuk {

static_assert((LogCaptureSink::kCapacity & (LogCaptureSink::kCapacity - 1)) == 0);

void LogCaptureSink::sink_it_(const spdlog::details::log_msg& msg) {
    std::string logger_name(msg.logger_name.data(), msg.logger_name.size());
    spdlog::memory_buf_t formatted;  // inline storage before it allocates
    formatter_->format(msg, formatted);
    std::string text(formatted.data(), formatted.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();

    std::lock_guard lock(capture_mutex_);
    Entry& entry = ring_[next_];
    entry.level = static_cast<int32_t>(msg.level);
    entry.logger_name = std::move(logger_name);
    entry.message = std::move(text);
    next_ = (next_ + 1) & (kCapacity - 1);
    if (count_ < kCapacity) ++count_;
    ++total_;
}

std::vector<LogCaptureSink::Entry> LogCaptureSink::Snapshot() const {
    std::vector<Entry> out;
    ForEach([&](const Entry& e) { out.push_back(e); });
    return out;
}

uint64_t LogCaptureSink::next_write_position() const {
    std::lock_guard lock(capture_mutex_);
    return next_;
}
uint64_t LogCaptureSink::entry_count() const {
    std::lock_guard lock(capture_mutex_);
    return count_;
}
uint64_t LogCaptureSink::total() const {
    std::lock_guard lock(capture_mutex_);
    return total_;
}

}  // namespace zuk

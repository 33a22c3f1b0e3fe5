#include "zuk/log_capture_sink.h"

namespace zuk {

static_assert((LogCaptureSink::kCapacity & (LogCaptureSink::kCapacity - 1)) == 0);

// Under the sink's own lock. The line is formatted into the sink's buffer
// and copied into the ring's entry in place: once the ring has gone round,
// a line of no more than the entry's earlier length costs no allocation.
void LogCaptureSink::sink_it_(const spdlog::details::log_msg& msg) {
    formatted_.clear();
    formatter_->format(msg, formatted_);
    size_t size = formatted_.size();
    while (size > 0 && (formatted_[size - 1] == '\n' || formatted_[size - 1] == '\r')) --size;

    std::lock_guard lock(capture_mutex_);
    Entry& entry = ring_[next_];
    entry.level = static_cast<int32_t>(msg.level);
    entry.logger_name.assign(msg.logger_name.data(), msg.logger_name.size());
    entry.message.assign(formatted_.data(), size);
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

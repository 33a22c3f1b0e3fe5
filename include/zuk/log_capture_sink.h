// An in-memory ring of the most recent log lines, read by the console overlay.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

namespace zuk {

class LogCaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    static constexpr size_t kCapacity = 2048;

    struct Entry {
        int32_t level = 2;  // spdlog level; info until written
        std::string logger_name;
        std::string message;
    };

    LogCaptureSink() = default;

    // The captured lines, oldest first.
    std::vector<Entry> Snapshot() const;
    // Calls fn(entry) for every captured line, oldest first, with the ring locked.
    template <class Fn>
    void ForEach(Fn&& fn) const {
        std::lock_guard lock(capture_mutex_);
        for (uint64_t i = 0; i < count_; ++i) {
            fn(ring_[(next_ + kCapacity - count_ + i) & (kCapacity - 1)]);
        }
    }

    // Calls fn(index, entry) for the captured lines [first, last) in oldest-first numbering,
    // with the ring locked; indexes past the entry count are skipped.
    template <class Fn>
    void ForRange(uint64_t first, uint64_t last, Fn&& fn) const {
        std::lock_guard lock(capture_mutex_);
        if (last > count_) last = count_;
        for (uint64_t i = first; i < last; ++i) {
            fn(i, ring_[(next_ + kCapacity - count_ + i) & (kCapacity - 1)]);
        }
    }

    uint64_t next_write_position() const;
    uint64_t entry_count() const;
    uint64_t total() const;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override {}

private:
    spdlog::memory_buf_t formatted_;  // the line being captured (under the sink's lock)
    std::array<Entry, kCapacity> ring_;
    uint64_t next_ = 0;
    uint64_t count_ = 0;
    uint64_t total_ = 0;
    mutable std::mutex capture_mutex_;
};

}  // namespace zuk

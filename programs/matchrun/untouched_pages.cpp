#include "programs/matchrun/untouched_pages.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace matchrun {

uint32_t ProcessGeneration() {
    static std::atomic<uint32_t> forks{1};
    [[maybe_unused]] static const int registered = pthread_atfork(nullptr, nullptr, [] { ++forks; });
    return forks.load(std::memory_order_relaxed);
}

int OwnPageMap() {
    // A descriptor opened before a fork reads the parent's map: each process
    // opens its own.
    static int fd = -1;
    static uint32_t owner = 0;
    if (owner != ProcessGeneration()) {
        if (fd >= 0) close(fd);
        fd = sysconf(_SC_PAGESIZE) == UntouchedPages::kPage ? open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC) : -1;
        owner = ProcessGeneration();
    }
    return fd;
}

namespace {

constexpr uint64_t kPresent = 1ull << 63;
constexpr uint64_t kSwapped = 1ull << 62;

}  // namespace

bool UntouchedPages::Untouched(guest::GuestAddress address) {
    const uint64_t page = reinterpret_cast<uintptr_t>(guest::HostPtr(address)) / kPage;
    if (count_ == 0 || page < first_ || page >= first_ + count_) {
        const int fd = OwnPageMap();
        if (fd < 0) return false;
        const ssize_t got = pread(fd, entries_, sizeof entries_, static_cast<off_t>(page * sizeof(uint64_t)));
        count_ = got > 0 ? static_cast<size_t>(got) / sizeof(uint64_t) : 0;
        first_ = page;
        if (count_ == 0) return false;
    }
    return (entries_[page - first_] & (kPresent | kSwapped)) == 0;
}

}  // namespace matchrun

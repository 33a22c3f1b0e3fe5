#include "programs/matchrun/untouched_pages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

namespace matchrun {

namespace {

// The page map of this process, opened once; -1 when it cannot be read (or
// the host's pages are not the guest's size), so every page counts as touched.
int PageMap() {
    static const int fd = sysconf(_SC_PAGESIZE) == UntouchedPages::kPage ? open("/proc/self/pagemap", O_RDONLY) : -1;
    return fd;
}

constexpr uint64_t kPresent = 1ull << 63;
constexpr uint64_t kSwapped = 1ull << 62;

}  // namespace

bool UntouchedPages::Untouched(guest::GuestAddress address) {
    const int fd = PageMap();
    if (fd < 0) return false;
    const uint64_t page = reinterpret_cast<uintptr_t>(guest::HostPtr(address)) / kPage;
    if (count_ == 0 || page < first_ || page >= first_ + count_) {
        const ssize_t got = pread(fd, entries_, sizeof entries_, static_cast<off_t>(page * sizeof(uint64_t)));
        count_ = got > 0 ? static_cast<size_t>(got) / sizeof(uint64_t) : 0;
        first_ = page;
        if (count_ == 0) return false;
    }
    return (entries_[page - first_] & (kPresent | kSwapped)) == 0;
}

}  // namespace matchrun

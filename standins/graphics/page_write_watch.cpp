// A watch of guest writes through the kernel's protection of pages against
// writes: the window program's resolves ask it instead of reading a
// destination that nobody wrote since it was filled.
#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "guest/kit.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/page_protection.h"

namespace d3d {

namespace {

using guest::GuestAddress;

using page_protection::kPageIsPresent;
using page_protection::kPageIsWritten;
using page_protection::kPageMapScan;
using page_protection::kScanCheckAsync;
using page_protection::OpenAsyncWriteProtection;
using page_protection::PageMapScan;
using page_protection::PageRegion;
constexpr uint64_t kPage = 4096;

class KernelPageWatch : public WriteWatch {
public:
    KernelPageWatch() { open_ = Open(); }
    bool available() const { return open_; }

    uint64_t Mark() override { return 0; }

    uint64_t MarkBeforeReading(GuestAddress begin, GuestAddress end) override {
        if (!open_ || end <= begin) return 0;
        const uint64_t from = HostPage(begin), to = HostPage(end - 1) + kPage;
        Place& place = PlaceOf(from, to);
        place.mark = 0;
        // A registration can be gone (the pages mapped afresh at the same
        // place): then the range is registered again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!place.registered) {
                uffdio_register reg{};
                reg.range = {from, to - from};
                reg.mode = UFFDIO_REGISTER_MODE_WP;
                place.registered = ioctl(uffd_, UFFDIO_REGISTER, &reg) == 0;
                if (!place.registered) return 0;
            }
            uffdio_writeprotect protect{};
            protect.range = {from, to - from};
            protect.mode = UFFDIO_WRITEPROTECT_MODE_WP;
            if (ioctl(uffd_, UFFDIO_WRITEPROTECT, &protect) == 0) {
                place.mark = ++moments_;
                return place.mark;
            }
            place.registered = false;
        }
        return 0;
    }

    bool WrittenSince(GuestAddress begin, GuestAddress end, uint64_t mark) override {
        if (!open_ || mark == 0 || end <= begin) return true;
        const uint64_t from = HostPage(begin), to = HostPage(end - 1) + kPage;
        const Place* place = Find(from, to);
        if (!place || place->mark != mark || place->base != guest::HostPtr(0)) return true;
        // Any page written, or not in memory (given back or moved out, its
        // contents no longer what was filled), counts as written; a range the
        // kernel no longer watches fails the scan.
        PageRegion region[1];
        PageMapScan scan{};
        scan.size = sizeof scan;
        scan.flags = kScanCheckAsync;
        scan.start = from;
        scan.end = to;
        scan.vec = reinterpret_cast<uintptr_t>(region);
        scan.vecLength = 1;
        scan.maxPages = 1;
        scan.categoryInverted = kPageIsPresent;
        scan.categoryAnyOf = kPageIsWritten | kPageIsPresent;
        scan.returnMask = kPageIsWritten | kPageIsPresent;
        return ioctl(pageMap_, kPageMapScan, &scan) != 0;
    }

private:
    // Rows watched: a page range, whether it is registered with the
    // descriptor, and the mark of its last protection (0: none stands).
    struct Place {
        uint64_t from = 0, to = 0;
        const uint8_t* base = nullptr;  // the guest memory it lies in
        bool registered = false;
        uint64_t mark = 0;
        uint64_t used = 0;
    };
    static constexpr int kPlaces = 4;

    static uint64_t HostPage(GuestAddress a) { return reinterpret_cast<uintptr_t>(guest::HostPtr(a)) & ~(kPage - 1); }

    bool Open() {
        pageMap_ = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
        if (pageMap_ < 0 || sysconf(_SC_PAGESIZE) != static_cast<long>(kPage)) return false;
        uffd_ = OpenAsyncWriteProtection();
        return uffd_ >= 0;
    }

    const Place* Find(uint64_t from, uint64_t to) const {
        for (const Place& p : places_)
            if (p.from == from && p.to == to && p.registered) return &p;
        return nullptr;
    }

    // The place of the range, taking the least lately used one for a new
    // range (its registration ended first).
    Place& PlaceOf(uint64_t from, uint64_t to) {
        const uint8_t* base = guest::HostPtr(0);
        Place* oldest = &places_[0];
        for (Place& p : places_) {
            if (p.from == from && p.to == to && p.base == base) {
                p.used = ++uses_;
                return p;
            }
            if (p.used < oldest->used) oldest = &p;
        }
        if (oldest->registered && oldest->base == base) {
            uffdio_range range{oldest->from, oldest->to - oldest->from};
            ioctl(uffd_, UFFDIO_UNREGISTER, &range);
        }
        *oldest = Place{from, to, base, false, 0, ++uses_};
        // Another place over some of the same pages was unregistered with it.
        for (Place& p : places_)
            if (&p != oldest && p.registered && p.from < to && from < p.to) p = Place{};
        return *oldest;
    }

    bool open_ = false;
    int uffd_ = -1, pageMap_ = -1;
    uint64_t moments_ = 0, uses_ = 0;
    Place places_[kPlaces];
};

}  // namespace

namespace page_protection {

// The user-mode-only flag is newer than the distribution's headers (Linux 5.11).
#ifndef UFFD_USER_MODE_ONLY
#define UFFD_USER_MODE_ONLY 1
#endif

int OpenAsyncWriteProtection() {
    int fd = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK | UFFD_USER_MODE_ONLY));
    if (fd < 0 && errno == EINVAL) fd = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK));
    if (fd < 0) return -1;
    uffdio_api api{};
    api.api = UFFD_API;
    api.features = kFeatureWpAsync | kFeatureWpUnpopulated;
    if (ioctl(fd, UFFDIO_API, &api) != 0 ||
        (api.features & (kFeatureWpAsync | kFeatureWpUnpopulated)) != (kFeatureWpAsync | kFeatureWpUnpopulated)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace page_protection

WriteWatch* PageWriteWatch() {
    static KernelPageWatch watch;
    return watch.available() ? &watch : nullptr;
}

}  // namespace d3d

#include "programs/matchrun/written_pages.h"

#include "programs/matchrun/untouched_pages.h"

#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace matchrun {

namespace {

// The kernel interfaces newer than the distribution's headers (Linux 6.7).
#ifndef UFFD_USER_MODE_ONLY
#define UFFD_USER_MODE_ONLY 1
#endif
constexpr uint64_t kFeatureWpUnpopulated = 1ull << 13;
constexpr uint64_t kFeatureWpAsync = 1ull << 15;

struct PageRegion {
    uint64_t start, end, categories;
};
struct PageMapScan {
    uint64_t size, flags, start, end, walkEnd, vec, vecLength, maxPages, categoryInverted, categoryMask, categoryAnyOf,
        returnMask;
};
constexpr unsigned long kPageMapScan = _IOWR('f', 16, PageMapScan);
constexpr uint64_t kScanProtectMatching = 1u << 0;  // protect again the pages it reports
constexpr uint64_t kScanCheckAsync = 1u << 1;       // fail unless the range is tracked asynchronously
constexpr uint64_t kPageIsWritten = 1u << 1;

constexpr int16_t kUnknown = -2;
constexpr int16_t kMixed = -1;

uint64_t HostAddress(guest::GuestAddress a) { return reinterpret_cast<uintptr_t>(guest::HostPtr(a)); }

}  // namespace

struct WrittenPages::Chunk {
    bool tracked = false;
    int16_t state[kChunkPages];
    Chunk() { std::fill(std::begin(state), std::end(state), kUnknown); }
};

WrittenPages::WrittenPages() : chunks_(kChunks) {}

WrittenPages::~WrittenPages() {
    if (uffd_ >= 0) close(uffd_);
}

WrittenPages& WrittenPages::Instance() {
    static WrittenPages pages;
    return pages;
}

bool WrittenPages::Open() {
    if (OwnPageMap() < 0) return false;
    int fd = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK | UFFD_USER_MODE_ONLY));
    if (fd < 0 && errno == EINVAL) fd = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK));
    if (fd < 0) return false;
    uffdio_api api{};
    api.api = UFFD_API;
    api.features = kFeatureWpAsync | kFeatureWpUnpopulated;
    if (ioctl(fd, UFFDIO_API, &api) != 0 ||
        (api.features & (kFeatureWpAsync | kFeatureWpUnpopulated)) != (kFeatureWpAsync | kFeatureWpUnpopulated)) {
        close(fd);
        return false;
    }
    uffd_ = fd;
    return true;
}

// Forgets every page and every registration (closing the descriptor ends them).
void WrittenPages::Reset() {
    if (uffd_ >= 0) close(uffd_);
    uffd_ = -1;
    for (uint32_t c : registered_) chunks_[c].reset();
    registered_.clear();
    base_ = guest::HostPtr(0);
    pid_ = static_cast<long>(getpid());
}

bool WrittenPages::BeginPass(const std::vector<std::pair<guest::GuestAddress, guest::GuestAddress>>& spans) {
    passOpen_ = false;
    if (unavailable_) return false;
    if (base_ != guest::HostPtr(0) || pid_ != static_cast<long>(getpid())) Reset();
    // Whole pages, the spans that touch merged.
    std::vector<std::pair<guest::GuestAddress, guest::GuestAddress>> pages;
    for (const auto& [b, e] : spans) {
        if (e <= b) continue;
        const guest::GuestAddress first = b & ~(kPage - 1);
        const uint64_t last = (uint64_t{e} + kPage - 1) & ~uint64_t{kPage - 1};
        const guest::GuestAddress end = last > 0xFFFFF000u ? 0xFFFFF000u : static_cast<guest::GuestAddress>(last);
        if (!pages.empty() && first <= pages.back().second) pages.back().second = std::max(pages.back().second, end);
        else pages.push_back({first, end});
    }
    // What is known of a page outside them is forgotten.
    for (uint32_t chunk : registered_) {
        Chunk& c = *chunks_[chunk];
        const guest::GuestAddress chunkBegin = chunk * kChunkPages * kPage;
        size_t k = 0;
        for (uint32_t i = 0; i < kChunkPages; ++i) {
            const guest::GuestAddress page = chunkBegin + i * kPage;
            while (k < pages.size() && pages[k].second <= page) ++k;
            if (k == pages.size() || page < pages[k].first) c.state[i] = kUnknown;
        }
    }
    for (const auto& [b, e] : pages) {
        if (Scan(b, e)) continue;
        // A registration is gone (the memory was made anew at the same place).
        Reset();
        break;
    }
    if (uffd_ < 0 && !Open()) {
        unavailable_ = true;
        return false;
    }
    passOpen_ = true;
    return true;
}

// The first page of a chunk: guest page 0 is never mapped for access.
static guest::GuestAddress ChunkBegin(uint32_t chunk, uint32_t chunkPages, uint32_t page) {
    const guest::GuestAddress begin = chunk * chunkPages * page;
    return begin == 0 ? page : begin;
}

// Takes in the pages of [begin, end) written since they were protected, and
// protects them again, chunk by chunk (only registered chunks are scanned).
bool WrittenPages::Scan(guest::GuestAddress begin, guest::GuestAddress end) {
    PageRegion regions[64];
    for (guest::GuestAddress from = begin; from < end;) {
        const uint32_t chunk = from / (kChunkPages * kPage);
        const guest::GuestAddress chunkEnd = (chunk + 1) * kChunkPages * kPage;
        const guest::GuestAddress to = chunkEnd == 0 || chunkEnd > end ? end : chunkEnd;
        Chunk* c = chunks_[chunk].get();
        if (c && c->tracked) {
            const uint64_t hostChunk = HostAddress(chunk * kChunkPages * kPage);
            uint64_t at = HostAddress(std::max(from, ChunkBegin(chunk, kChunkPages, kPage)));
            const uint64_t stop = HostAddress(to);
            while (at < stop) {
                PageMapScan scan{};
                scan.size = sizeof scan;
                scan.flags = kScanProtectMatching | kScanCheckAsync;
                scan.start = at;
                scan.end = stop;
                scan.vec = reinterpret_cast<uintptr_t>(regions);
                scan.vecLength = std::size(regions);
                scan.categoryMask = kPageIsWritten;
                scan.returnMask = kPageIsWritten;
                const long found = ioctl(OwnPageMap(), kPageMapScan, &scan);
                if (found < 0) return false;
                for (long i = 0; i < found; ++i)
                    for (uint64_t p = regions[i].start; p < regions[i].end; p += kPage)
                        c->state[(p - hostChunk) / kPage] = kUnknown;
                if (scan.walkEnd <= at) return false;
                at = scan.walkEnd;
            }
        }
        if (to == end) break;
        from = to;
    }
    return true;
}

WrittenPages::Chunk* WrittenPages::ChunkOf(guest::GuestAddress address) {
    const uint32_t chunk = address / (kChunkPages * kPage);
    if (chunks_[chunk]) return chunks_[chunk].get();
    chunks_[chunk] = std::make_unique<Chunk>();
    registered_.push_back(chunk);
    Chunk& c = *chunks_[chunk];
    // Registered and protected: from here on each first write of a page is
    // seen. A chunk the kernel refuses is read every pass.
    const uint64_t begin = HostAddress(ChunkBegin(chunk, kChunkPages, kPage));
    const uint64_t end = HostAddress(chunk * kChunkPages * kPage) + uint64_t{kChunkPages} * kPage;
    uffdio_register reg{};
    reg.range = {begin, end - begin};
    reg.mode = UFFDIO_REGISTER_MODE_WP;
    uffdio_writeprotect protect{};
    protect.range = reg.range;
    protect.mode = UFFDIO_WRITEPROTECT_MODE_WP;
    c.tracked = ioctl(uffd_, UFFDIO_REGISTER, &reg) == 0 && ioctl(uffd_, UFFDIO_WRITEPROTECT, &protect) == 0;
    return &c;
}

int WrittenPages::KnownByte(guest::GuestAddress address) {
    if (!passOpen_) return -1;
    const Chunk& c = *ChunkOf(address);
    const int16_t s = c.state[(address / kPage) % kChunkPages];
    return c.tracked && s >= 0 ? s : -1;
}

void WrittenPages::Learn(guest::GuestAddress address) {
    if (!passOpen_) return;
    Chunk& c = *ChunkOf(address);
    if (!c.tracked) return;
    const uint8_t* p = guest::HostPtr(address & ~(kPage - 1));
    c.state[(address / kPage) % kChunkPages] = std::memcmp(p, p + 1, kPage - 1) == 0 ? p[0] : kMixed;
}

}  // namespace matchrun

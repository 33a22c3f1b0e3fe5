#include "programs/matchrun/written_pages.h"

#include "programs/matchrun/untouched_pages.h"
#include "guest/routine.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/page_protection.h"

#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <sys/mman.h>

#include <time.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace matchrun {

namespace {

using d3d::page_protection::kPageIsWritten;
using d3d::page_protection::kPageMapScan;
using d3d::page_protection::kScanCheckAsync;
using d3d::page_protection::OpenAsyncWriteProtection;
using d3d::page_protection::PageMapScan;
using d3d::page_protection::PageRegion;
constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE (Linux 5.14)
constexpr int kCollapse = 25;       // MADV_COLLAPSE (Linux 6.1)

uint64_t HostAddress(guest::GuestAddress a) { return reinterpret_cast<uintptr_t>(guest::HostPtr(a)); }

// The monotonic clock (read without entering the kernel), in seconds.
double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

namespace {

// The tracker as the device's watch of guest writes.
class DeviceWatch : public d3d::WriteWatch {
public:
    explicit DeviceWatch(WrittenPages& pages) : pages_(pages) {}
    uint64_t Mark() override { return pages_.Pass(); }
    bool WrittenSince(guest::GuestAddress begin, guest::GuestAddress end, uint64_t mark) override {
        return mark == 0 || mark > 0xFFFFFFFFu || pages_.WrittenSinceMoment(begin, end, static_cast<uint32_t>(mark));
    }

private:
    WrittenPages& pages_;
};

}  // namespace

template <typename Call>
auto WrittenPages::InKernel(Call&& call) {
    const double start = Now();
    const auto result = call();
    kernelSeconds_ += Now() - start;
    ++kernelCalls_;
    return result;
}

struct WrittenPages::Chunk {
    bool tracked = false;
    uint32_t trackedSince = 0;  // the pass it was registered in
    static constexpr uint32_t kGroups = kChunkPages / kGroupPages;
    // Per stretch of kGroupPages pages: a count that moves whenever one of its
    // pages is written or forgotten, and the group hash kept for it.
    uint64_t version[kGroups];
    // Two kept a stretch: where one range ends and the next begins, both.
    struct Group {
        guest::GuestAddress first;
        uint32_t bytes;
        uint64_t key;
        uint64_t digest;
        uint64_t version;  // 0: none
        uint32_t used;     // the pass it was last learnt or asked for
    } group[kGroups][2] = {};
    Chunk() { std::fill(std::begin(version), std::end(version), 1); }
    Page pages[kChunkPages] = {};
    // Per page, the pieces of it kept (see PieceDigest); `bytes` 0: none.
    // A piece not `valid` is one hashed before the page was last written.
    struct Piece {
        uint16_t offset, bytes;
        bool valid;
        uint64_t key, digest;
    };
    static constexpr uint32_t kPieces = 4;
    Piece pieces[kChunkPages][kPieces] = {};
    void Forget(uint32_t page) {
        pages[page].known = pages[page].piecesKnown = false;
        ++version[page / kGroupPages];
    }
};

void WrittenPages::Forget(Chunk& c, uint32_t chunk, uint32_t index) {
    c.Forget(index);
    const uint32_t page = chunk * kChunkPages + index;
    uint64_t& word = forgottenBits_[page / 64];
    if (word == 0) {
        if (forgottenWords_.size() < forgottenWords_.capacity()) forgottenWords_.push_back(page / 64);
        else forgottenOverflow_ = true;
        forgottenSummary_[page / 64 / 64] |= uint64_t{1} << (page / 64 % 64);
    }
    word |= uint64_t{1} << (page % 64);
}

void WrittenPages::StartForgetting() {
    if (forgottenOverflow_) {
        std::fill(forgottenBits_.begin(), forgottenBits_.end(), 0);
        std::fill(std::begin(forgottenSummary_), std::end(forgottenSummary_), 0);
    } else {
        for (uint32_t word : forgottenWords_) {
            forgottenBits_[word] = 0;
            forgottenSummary_[word / 64] = 0;
        }
    }
    forgottenWords_.clear();
    forgottenOverflow_ = false;
}

WrittenPages::WrittenPages() : chunks_(kChunks), forgottenBits_((uint64_t{1} << 32) / kPage / 64) {
    forgottenWords_.reserve(kForgottenWords);
}

WrittenPages::~WrittenPages() {
    if (uffd_ >= 0) close(uffd_);
}

void WrittenPages::PrepareMemory(uint8_t* base, uint64_t size) {
    madvise(base, size, MADV_HUGEPAGE);
    // The table, up to the next huge page's boundary past it.
    constexpr uint64_t kHugePage = uint64_t{kChunkPages} * kPage;
    constexpr uint64_t kTableEnd = guest::kIndirectCallTableBase + 2ull * (guest::kIndirectCallSpan + 1);
    constexpr uint64_t kTableStretchEnd = (kTableEnd + kHugePage - 1) & ~(kHugePage - 1);
    if (kTableStretchEnd <= size)
        madvise(base + guest::kIndirectCallTableBase, kTableStretchEnd - guest::kIndirectCallTableBase,
                MADV_NOHUGEPAGE);
}

WrittenPages& WrittenPages::Instance() {
    static WrittenPages pages;
    return pages;
}

bool WrittenPages::Open() {
    if (OwnPageMap() < 0) return false;
    uffd_ = OpenAsyncWriteProtection();
    return uffd_ >= 0;
}

// Forgets every page and every registration (closing the descriptor ends them).
void WrittenPages::Reset() {
    if (uffd_ >= 0) close(uffd_);
    uffd_ = -1;
    for (uint32_t c : registered_) chunks_[c].reset();
    registered_.clear();
    std::fill(std::begin(trackedChunks_), std::end(trackedChunks_), 0);
    lastPages_.clear();
    ++trackingVersion_;
    base_ = guest::HostPtr(0);
    generation_ = ProcessGeneration();
}

bool WrittenPages::BeginPass(const std::vector<std::pair<guest::GuestAddress, guest::GuestAddress>>& spans) {
    passOpen_ = false;
    if (unavailable_) return false;
    if (base_ != guest::HostPtr(0) || generation_ != ProcessGeneration()) Reset();
    ++passes_;
    StartForgetting();
    // Whole pages, the spans that touch merged.
    std::vector<std::pair<guest::GuestAddress, guest::GuestAddress>>& pages = spans_;
    pages.clear();
    // Room taken ahead for a few more spans than the last pass had (the
    // lists swap their storage pass after pass): a heap block served now
    // and then takes nothing from the host heap.
    for (auto* list : {&pages, &lastPages_})
        if (list->capacity() < spans.size() + kSpareSpans)
            list->reserve(std::max<size_t>(2 * spans.size() + kSpareSpans, kLeastSpans));
    for (const auto& [b, e] : spans) {
        if (e <= b) continue;
        const guest::GuestAddress first = b & ~(kPage - 1);
        const uint64_t last = (uint64_t{e} + kPage - 1) & ~uint64_t{kPage - 1};
        const guest::GuestAddress end = last > 0xFFFFF000u ? 0xFFFFF000u : static_cast<guest::GuestAddress>(last);
        if (!pages.empty() && first <= pages.back().second) pages.back().second = std::max(pages.back().second, end);
        else pages.push_back({first, end});
    }
    // What is known of a page outside them is forgotten (the same pages as
    // the last pass's leave nothing to forget).
    if (pages != lastPages_) {
        for (uint32_t chunk : registered_) {
            Chunk& c = *chunks_[chunk];
            const guest::GuestAddress chunkBegin = chunk * kChunkPages * kPage;
            size_t k = 0;
            for (uint32_t i = 0; i < kChunkPages; ++i) {
                const guest::GuestAddress page = chunkBegin + i * kPage;
                while (k < pages.size() && pages[k].second <= page) ++k;
                if ((k == pages.size() || page < pages[k].first) && (c.pages[i].known || c.pages[i].piecesKnown))
                    Forget(c, chunk, i);
            }
        }
    }
    // A registration gone means the memory was made anew at the same place.
    if (!Scan(pages)) Reset();
    lastPages_.swap(pages);
    return Opened();
}

bool WrittenPages::BeginPassOverTheSamePages() {
    passOpen_ = false;
    if (unavailable_ || uffd_ < 0 || lastPages_.empty()) return false;
    if (base_ != guest::HostPtr(0) || generation_ != ProcessGeneration()) return false;
    ++passes_;
    StartForgetting();
    if (!Scan(lastPages_)) {
        Reset();
        return false;
    }
    return Opened();
}

bool WrittenPages::Opened() {
    if (uffd_ < 0 && !Open()) {
        unavailable_ = true;
        return false;
    }
    passOpen_ = true;
    // From the first pass on, the device's resolves ask the tracker.
    if (this == &Instance()) {
        static DeviceWatch watch(*this);
        static const bool installed = (d3d::SetWriteWatch(&watch), true);
        (void)installed;
    }
    return true;
}

// The first page of a chunk: guest page 0 is never mapped for access.
static guest::GuestAddress ChunkBegin(uint32_t chunk, uint32_t chunkPages, uint32_t page) {
    const guest::GuestAddress begin = chunk * chunkPages * page;
    return begin == 0 ? page : begin;
}

bool WrittenPages::Protect(uint64_t hostBegin, uint64_t hostEnd) {
    uffdio_writeprotect protect{};
    protect.range = {hostBegin, hostEnd - hostBegin};
    protect.mode = UFFDIO_WRITEPROTECT_MODE_WP;
    return InKernel([&] { return ioctl(uffd_, UFFDIO_WRITEPROTECT, &protect); }) == 0;
}

// Takes in the pages of `pages` (whole-page spans in address order) written
// since the last pass: each is forgotten; a page written once in a while is
// protected again, a page written again soon after is left open (read every
// pass) until its hashes stand for a while (see written_pages.h). Only registered chunks are
// scanned, a stretch of them running one after another in one call (each call
// costs more than the walk between spans); a page outside the spans is not
// protected again.
bool WrittenPages::Scan(const std::vector<std::pair<guest::GuestAddress, guest::GuestAddress>>& pages) {
    constexpr uint64_t kChunkBytes = uint64_t{kChunkPages} * kPage;
    // The spans' parts in tracked chunks, each within one chunk.
    std::vector<std::pair<guest::GuestAddress, guest::GuestAddress>>& parts = parts_;
    parts.clear();
    if (parts.capacity() < pages.size() + kSpareSpans)
        parts.reserve(std::max<size_t>(2 * pages.size() + kSpareSpans, kLeastSpans));
    for (const auto& [begin, end] : pages) {
        for (guest::GuestAddress from = begin; from < end;) {
            const uint32_t chunk = static_cast<uint32_t>(from / kChunkBytes);
            const uint64_t chunkEnd = (chunk + 1) * kChunkBytes;
            const guest::GuestAddress to = chunkEnd > end ? end : static_cast<guest::GuestAddress>(chunkEnd);
            const Chunk* c = chunks_[chunk].get();
            if (c && c->tracked) {
                const guest::GuestAddress first = std::max(from, ChunkBegin(chunk, kChunkPages, kPage));
                if (first < to) parts.push_back({first, to});
            }
            if (to == end) break;
            from = to;
        }
    }
    PageRegion regions[64];
    for (size_t k = 0; k < parts.size();) {
        // A stretch: parts whose chunks, and every chunk between them, are tracked.
        size_t last = k;
        while (last + 1 < parts.size()) {
            const uint32_t from = static_cast<uint32_t>((parts[last].second - 1) / kChunkBytes);
            const uint32_t to = static_cast<uint32_t>(parts[last + 1].first / kChunkBytes);
            bool joined = true;
            for (uint32_t c = from + 1; c < to && joined; ++c) joined = chunks_[c] && chunks_[c]->tracked;
            if (!joined) break;
            ++last;
        }
        size_t part = k;  // the part the page in hand lies in or before
        uint64_t runBegin = 0, runEnd = 0;
        uint64_t at = HostAddress(parts[k].first);
        const uint64_t stop = HostAddress(parts[last].second - 1) + 1;
        while (at < stop) {
            PageMapScan scan{};
            scan.size = sizeof scan;
            scan.flags = kScanCheckAsync;
            scan.start = at;
            scan.end = stop;
            scan.vec = reinterpret_cast<uintptr_t>(regions);
            scan.vecLength = std::size(regions);
            scan.categoryMask = kPageIsWritten;
            scan.returnMask = kPageIsWritten;
            const int map = OwnPageMap();
            const long found = InKernel([&] { return ioctl(map, kPageMapScan, &scan); });
            if (found < 0) return false;
            for (long i = 0; i < found; ++i) {
                for (uint64_t p = regions[i].start; p < regions[i].end; p += kPage) {
                    const guest::GuestAddress g = static_cast<guest::GuestAddress>(p - HostAddress(0));
                    Chunk& c = *chunks_[g / kChunkBytes];
                    const uint32_t index = (g / kPage) % kChunkPages;
                    Page& page = c.pages[index];
                    Forget(c, g / kChunkBytes, index);
                    while (part <= last && parts[part].second <= g) ++part;
                    if (part > last || g < parts[part].first) continue;
                    if (!Protects(page)) continue;
                    // Runs to protect again, each within one chunk.
                    if (p != runEnd || g % kChunkBytes == 0) {
                        if (runEnd != runBegin && !Protect(runBegin, runEnd)) return false;
                        runBegin = p;
                    }
                    runEnd = p + kPage;
                }
            }
            if (scan.walkEnd <= at) return false;
            at = scan.walkEnd;
        }
        if (runEnd != runBegin && !Protect(runBegin, runEnd)) return false;
        k = last + 1;
    }
    return true;
}

bool WrittenPages::Protects(Page& page) {
    const uint32_t gap = page.lastWritten != 0 ? passes_ - page.lastWritten : UINT32_MAX;
    page.lastWritten = passes_;
    if (page.patience == 0) page.patience = 1;
    bool protect;
    if (page.open) {
        // Left open: whether it was written is not known, but whether the
        // hashes made of it since it was opened changed is.
        protect = passes_ - 1 - page.changedIn >= (1u << page.patience);
        page.cooled = protect;
    } else {
        // Protected, and written since: its write took a fault. Written again
        // soon after it cooled, it waits longer before it is protected again;
        // written after a long while, it starts afresh.
        protect = gap > kOpenGap;
        if (protect) page.patience = 1;
        else if (page.cooled && page.patience < kMostPatience) ++page.patience;
        page.cooled = false;
        if (!protect) page.changedIn = passes_;  // opened: it waits from here
    }
    page.open = !protect;
    return protect;
}

void WrittenPages::Track(uint32_t chunk) {
    Chunk& c = *chunks_[chunk];
    ++trackingVersion_;
    // Registered and protected: from here on each first write of a page is
    // seen. A chunk the kernel refuses is read every pass.
    const uint64_t begin = HostAddress(ChunkBegin(chunk, kChunkPages, kPage));
    const uint64_t end = HostAddress(chunk * kChunkPages * kPage) + uint64_t{kChunkPages} * kPage;
    // One huge page for the chunk where the host allows (its first page
    // backed first, so that a chunk nobody has used collapses too): while
    // nobody writes it, each pass's scan reads one entry for it rather than
    // 512, and once written its pages are all backed (a page never backed
    // would carry a marker of its protection, far slower for the scan to
    // pass). Backing a page changes none of its bytes.
    const uint64_t first = begin & ~uint64_t{kChunkPages * kPage - 1};
    InKernel([&] { return madvise(reinterpret_cast<void*>(first), kPage, kPopulateWrite); });
    InKernel([&] { return madvise(reinterpret_cast<void*>(first), kChunkPages * kPage, kCollapse); });
    c.trackedSince = passes_;
    uffdio_register reg{};
    reg.range = {begin, end - begin};
    reg.mode = UFFDIO_REGISTER_MODE_WP;
    c.tracked = InKernel([&] { return ioctl(uffd_, UFFDIO_REGISTER, &reg); }) == 0 && Protect(begin, end);
    for (uint32_t i = 0; i < kChunkPages; ++i) Forget(c, chunk, i);
    if (c.tracked) trackedChunks_[chunk / 64] |= uint64_t{1} << (chunk % 64);
}

WrittenPages::Chunk* WrittenPages::NewChunk(guest::GuestAddress address) {
    const uint32_t chunk = address / (kChunkPages * kPage);
    chunks_[chunk] = std::make_unique<Chunk>();
    registered_.push_back(chunk);
    Track(chunk);
    return chunks_[chunk].get();
}

WrittenPages::Page* WrittenPages::Entries(guest::GuestAddress address, uint32_t* count) {
    if (!passOpen_) return nullptr;
    Chunk& c = *ChunkOf(address);
    if (!c.tracked) return nullptr;
    const uint32_t i = (address / kPage) % kChunkPages;
    *count = kChunkPages - i;
    return &c.pages[i];
}

bool WrittenPages::Tracked(guest::GuestAddress begin, guest::GuestAddress end) const {
    if (end <= begin) return false;
    const uint32_t first = begin / kPage / kChunkPages, last = (end - 1) / kPage / kChunkPages;
    for (uint32_t chunk = first; chunk <= last; ++chunk)
        if (!(trackedChunks_[chunk / 64] >> (chunk % 64) & 1)) return false;
    return true;
}

bool WrittenPages::UnchangedThisPass(guest::GuestAddress begin, guest::GuestAddress end) const {
    if (!passOpen_ || !Tracked(begin, end)) return false;
    const uint32_t first = begin / kPage, last = (end - 1) / kPage;
    for (uint32_t word = first / 64; word <= last / 64; ++word) {
        // Most words have no page forgotten, which the summary (a bit a
        // word, small enough to stay cached) tells without a look at them.
        if (!(forgottenSummary_[word / 64] >> (word % 64) & 1)) continue;
        uint64_t mask = ~uint64_t{0};
        if (word == first / 64) mask &= ~uint64_t{0} << (first % 64);
        if (word == last / 64 && last % 64 != 63) mask &= (uint64_t{1} << (last % 64 + 1)) - 1;
        if (forgottenBits_[word] & mask) return false;
    }
    return true;
}

bool WrittenPages::WrittenSince(guest::GuestAddress address, uint32_t pass) const {
    if (!passOpen_ || pass == 0) return true;
    const Chunk* c = chunks_[address / (kChunkPages * kPage)].get();
    if (!c || !c->tracked || c->trackedSince >= pass) return true;
    // Only the pages of this pass's spans were scanned (the span found last
    // tried first: callers ask page after page).
    if (sinceHint_ >= lastPages_.size() || address < lastPages_[sinceHint_].first ||
        address >= lastPages_[sinceHint_].second) {
        const auto after = std::upper_bound(lastPages_.begin(), lastPages_.end(), address,
                                            [](guest::GuestAddress a, const auto& span) { return a < span.second; });
        if (after == lastPages_.end() || address < after->first) return true;
        sinceHint_ = static_cast<size_t>(after - lastPages_.begin());
    }
    return c->pages[(address / kPage) % kChunkPages].lastWritten > pass;
}

bool WrittenPages::WrittenSinceMoment(guest::GuestAddress begin, guest::GuestAddress end, uint32_t pass) const {
    if (!passOpen_ || pass == 0 || end <= begin || uffd_ < 0) return true;
    // The memory tracked is this process's, as it was when the pass began.
    if (base_ != guest::HostPtr(0) || generation_ != ProcessGeneration()) return true;
    for (uint64_t page = begin & ~uint64_t{kPage - 1}; page < end; page += kPage)
        if (WrittenSince(static_cast<guest::GuestAddress>(page), pass)) return true;
    // Not written since the last scan either: no page of it is marked
    // written (a page left unprotected, one written pass after pass, always is).
    PageRegion region[1];
    PageMapScan scan{};
    scan.size = sizeof scan;
    scan.flags = kScanCheckAsync;
    scan.start = HostAddress(begin) & ~uint64_t{kPage - 1};
    scan.end = (HostAddress(end - 1) | (kPage - 1)) + 1;
    scan.vec = reinterpret_cast<uintptr_t>(region);
    scan.vecLength = 1;
    scan.maxPages = 1;
    scan.categoryMask = kPageIsWritten;
    scan.returnMask = kPageIsWritten;
    const int map = OwnPageMap();
    if (map < 0) return true;
    const long found = ioctl(map, kPageMapScan, &scan);
    return found != 0;
}

uint64_t* WrittenPages::GroupDigest(guest::GuestAddress first, uint32_t bytes, uint64_t key, bool* known) {
    if (!passOpen_) return nullptr;
    Chunk& c = *ChunkOf(first);
    if (!c.tracked) return nullptr;
    const uint32_t n = (first / kPage) % kChunkPages / kGroupPages;
    Chunk::Group* slot = nullptr;
    for (Chunk::Group& g : c.group[n]) {
        if (g.first != first) continue;
        if (g.version == c.version[n] && g.bytes == bytes && g.key == key) {
            g.used = passes_;
            *known = true;
            return &g.digest;
        }
        slot = &g;  // the slot it had
    }
    // Else the one used longest ago.
    if (!slot) slot = c.group[n][1].used < c.group[n][0].used ? &c.group[n][1] : &c.group[n][0];
    *slot = {first, bytes, key, 0, c.version[n], passes_};
    *known = false;
    return &slot->digest;
}

uint64_t* WrittenPages::PieceDigest(guest::GuestAddress first, uint32_t bytes, uint64_t key, bool* known) {
    if (!passOpen_ || bytes == 0 || bytes >= kPage || first % kPage + bytes > kPage) return nullptr;
    Chunk& c = *ChunkOf(first);
    if (!c.tracked) return nullptr;
    const uint32_t i = (first / kPage) % kChunkPages;
    const uint16_t offset = static_cast<uint16_t>(first % kPage);
    if (!c.pages[i].piecesKnown) {
        // What was kept before the page was last written is no longer valid
        // (but tells whether its hash changed).
        c.pages[i].piecesKnown = true;
        for (Chunk::Piece& piece : c.pieces[i]) piece.valid = false;
    }
    Chunk::Piece* slot = nullptr;
    for (Chunk::Piece& piece : c.pieces[i]) {
        if (piece.bytes == 0 || piece.offset != offset) continue;
        if (piece.bytes == bytes && piece.key == key) {
            *known = piece.valid;
            piece.valid = true;  // once the caller stores its hash
            return &piece.digest;
        }
        slot = &piece;  // the slot of a piece from the same place
    }
    // Else an empty one, else the one after the slot filled last.
    for (Chunk::Piece& piece : c.pieces[i])
        if (!slot && piece.bytes == 0) slot = &piece;
    if (!slot) slot = &c.pieces[i][c.pages[i].lastPiece = (c.pages[i].lastPiece + 1) % Chunk::kPieces];
    *slot = {offset, static_cast<uint16_t>(bytes), true, key, 0};
    *known = false;
    return &slot->digest;
}

void WrittenPages::LearnPiece(guest::GuestAddress first, uint64_t* slot, uint64_t digest) {
    // A slot just taken holds 0: a hash it never had.
    if (*slot != digest)
        chunks_[first / (kChunkPages * kPage)]->pages[(first / kPage) % kChunkPages].changedIn = passes_;
    *slot = digest;
}

}  // namespace matchrun

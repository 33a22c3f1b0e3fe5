// What the state hash knows of guest pages between two passes: a page it
// hashed keeps that page's hash until the page is written. The kernel tracks
// the writes: the guest memory the hash reads is registered with a userfault
// descriptor in asynchronous write-protect mode (the kernel resolves each
// first write of a protected page itself and marks the page written), and
// each pass begins with a page-map scan that lists the pages written since
// the last one. A page written once in a while is protected again; a page
// written again within `kOpenGap` passes of its last write (the frame writes
// it every frame, or every few) is left open: unprotected and hashed anew
// every pass, which costs less than the fault its next write would take and
// the call that protects it again (each a microsecond or two, a hash of the
// page a tenth of that). An open page is protected again once the hashes its
// callers learnt of it (see Learn and LearnPiece) stood as they were for a
// while since it was opened: two passes at first, twice as many each time it
// was written again right after (up to 2^kMostPatience), so that a page the
// frame writes with the same bytes every frame costs one fault in many
// passes. Writes of every kind count (the game's, the host's,
// other threads', a system call filling a buffer). Where the kernel offers
// none of this, or the registration is lost (a fork, a guest memory made
// anew), nothing is known and every page is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "guest/kit.h"

namespace matchrun {

class WrittenPages {
public:
    static constexpr uint32_t kPage = 4096;
    static constexpr uint32_t kChunkPages = 512;  // registered and scanned 2 MiB at a time
    static constexpr uint32_t kOpenGap = 16;
    // The passes an open page's hashes stand before it is protected again:
    // 2^patience, the patience from 1 to kMostPatience.
    static constexpr uint8_t kMostPatience = 7;
    static constexpr uint32_t kLongestWait = 1u << kMostPatience;
    static constexpr uint32_t kGroupPages = 64;  // the pages one kept group hash covers at most (256 KiB)

    // What is known of one page: the hash a caller learnt of it under `key`
    // (what the caller's hash of a page depends on besides its bytes), valid
    // while `known` is set (the page is unwritten since it was hashed).
    // Half a cache line: the entries of a run of pages are read one after
    // another.
    struct Page {
        uint64_t key;
        uint64_t digest;
        uint32_t lastWritten;  // the last pass that found the page written
        uint32_t changedIn;    // the last pass a hash learnt of it differed from the one before (or it was opened)
        bool known;
        bool piecesKnown;   // the pieces kept for the page are valid (see PieceDigest)
        uint8_t lastPiece;  // the slot of the piece replaced last
        bool open;          // left unprotected by the last scan that found it written
        bool cooled;        // protected again because its hashes stood, and not written since
        uint8_t patience;   // an open page waits 2^patience passes (0: not set yet)
    };
    static_assert(sizeof(Page) == 32);

    WrittenPages();
    ~WrittenPages();
    WrittenPages(const WrittenPages&) = delete;
    WrittenPages& operator=(const WrittenPages&) = delete;

    // The tracker of this process's guest memory.
    static WrittenPages& Instance();

    // Asks the host for huge pages over a guest memory just reserved, before
    // anything touches it, where the host grants them on request: the chunks
    // it tracks are then huge pages from their first use and need no
    // collapsing when first tracked (see Track). Not over the indirect-call
    // table the runtime keeps behind the image: nothing hashes it, and its
    // entries lie a page here and there, so that the host's background
    // collapse would make whole 2 MiB stretches of it resident as a long run
    // goes on (7 MiB over a 100,000-frame road).
    static void PrepareMemory(uint8_t* base, uint64_t size);

    // Starts a pass over the pages of `spans` (guest ranges [begin, end) in
    // address order): forgets what it knew of every page written since the
    // last pass and of every page outside them. False when writes cannot be
    // tracked (then nothing is known this pass).
    bool BeginPass(const std::vector<std::pair<guest::GuestAddress, guest::GuestAddress>>& spans);
    // The same over the pages of the pass begun last (a caller that knows
    // its spans are those it gave then); false where it cannot (then a pass
    // with the spans is begun as above).
    bool BeginPassOverTheSamePages();

    // The entries of the page holding `address` and of the pages after it to
    // the end of its chunk (`*count` of them), or null where the page cannot
    // be tracked. A chunk not tracked yet is registered and protected first
    // (so a write after the caller's read of a page is seen by the next pass).
    // A caller that hashes a page whole sets its key and digest and `known`;
    // valid until the next pass begins.
    Page* Entries(guest::GuestAddress address, uint32_t* count);

    // The pass begun last (0: none yet), and whether the page holding
    // `address` may have been written since a read of it in pass `pass`:
    // false only where the pass's scan covered it and found it unwritten
    // ever since.
    uint32_t Pass() const { return passOpen_ ? passes_ : 0; }
    bool WrittenSince(guest::GuestAddress address, uint32_t pass) const;

    // Whether a byte of [begin, end) may have been written since a moment
    // in pass `pass` (the pass open then, Pass()): false only where every
    // page of it was tracked all along, no scan since found it written, and
    // the kernel marks none of it written since the last scan. The device's
    // resolves ask this (the tracker is their write watch once a pass has
    // begun, see d3d::SetWriteWatch).
    bool WrittenSinceMoment(guest::GuestAddress begin, guest::GuestAddress end, uint32_t pass) const;

    // Whether no page of [begin, end) was found written (nor forgotten) in
    // this pass so far, each of them tracked: what a caller read of them in
    // the last pass (after its pages were tracked) stands. False where no
    // pass is open.
    bool UnchangedThisPass(guest::GuestAddress begin, guest::GuestAddress end) const;

    // The same told for many ranges at once: each page forgotten in this
    // pass so far given to `page` (its guest address), in no order; false
    // (and none given) where more were forgotten than a list is kept of.
    // A range none of whose pages is given, all of them in tracked chunks
    // (Tracked) since the count below last moved, is unchanged this pass.
    template <typename F>
    bool ForEachForgotten(F&& page) const {
        if (!passOpen_ || forgottenOverflow_) return false;
        for (uint32_t word : forgottenWords_)
            for (uint64_t bits = forgottenBits_[word]; bits != 0; bits &= bits - 1)
                page(static_cast<guest::GuestAddress>((uint64_t{word} * 64 + __builtin_ctzll(bits)) * kPage));
        return true;
    }
    // Whether every chunk [begin, end) touches is tracked; and a count that
    // moves whenever a chunk is tracked or every registration ends.
    bool Tracked(guest::GuestAddress begin, guest::GuestAddress end) const;
    uint64_t TrackingVersion() const { return trackingVersion_; }

    // Sets the hash of a whole page a caller made in this pass under `key`
    // (its entry from Entries), noting whether it differs from the one it
    // had: what tells an open page that has cooled.
    void Learn(Page& page, uint64_t key, uint64_t digest) const {
        if (page.key != key || page.digest != digest) page.changedIn = passes_;
        page.key = key;
        page.digest = digest;
        page.known = true;
    }

    // Where a caller keeps one hash of the `bytes` bytes from `first` within
    // one aligned stretch of `kGroupPages` pages under `key`, valid while no
    // page of the stretch is written (nor forgotten) since it was stored (two
    // are kept a stretch); or null where the pages cannot be tracked.
    // `*known` tells whether the slot holds that hash; else the caller
    // stores it there once made, before the next pass begins.
    uint64_t* GroupDigest(guest::GuestAddress first, uint32_t bytes, uint64_t key, bool* known);

    // The same for a piece of a page (the `bytes` bytes from `first`, within
    // the page but not all of it), valid while the page is unwritten (nor
    // forgotten) since it was stored; four are kept a page. The caller
    // stores a hash it made with LearnPiece.
    uint64_t* PieceDigest(guest::GuestAddress first, uint32_t bytes, uint64_t key, bool* known);
    void LearnPiece(guest::GuestAddress first, uint64_t* slot, uint64_t digest);

    // The time spent in the tracking's calls into the kernel (its scans,
    // protections, registrations and page advice) since the process began,
    // in seconds, and how many were made: the kernel's share of a pass.
    double KernelSeconds() const { return kernelSeconds_; }
    uint64_t KernelCalls() const { return kernelCalls_; }

private:
    struct Chunk;
    static constexpr size_t kSpareSpans = 256, kLeastSpans = 4096;
    static constexpr uint32_t kChunks = static_cast<uint32_t>((1ull << 32) / (uint64_t{kChunkPages} * kPage));

    bool Open();
    // Opens the pass begun (the descriptor opened where it is not yet).
    bool Opened();
    void Reset();
    Chunk* ChunkOf(guest::GuestAddress address) {
        Chunk* c = chunks_[address / (kChunkPages * kPage)].get();
        return c ? c : NewChunk(address);
    }
    Chunk* NewChunk(guest::GuestAddress address);
    bool Scan(const std::vector<std::pair<guest::GuestAddress, guest::GuestAddress>>& pages);
    void Track(uint32_t chunk);
    // Forgets what is known of page `index` of `chunk` (`c`) in this pass.
    void Forget(Chunk& c, uint32_t chunk, uint32_t index);
    // Starts a pass with no page forgotten yet.
    void StartForgetting();
    bool Protect(uint64_t hostBegin, uint64_t hostEnd);
    // Whether a page the scan found written is protected again (else left
    // open), its record of writes brought up to date.
    bool Protects(Page& page);
    // Runs `call` (a call into the kernel), counting its time.
    template <typename Call>
    auto InKernel(Call&& call);

    int uffd_ = -1;
    bool unavailable_ = false;  // the kernel refused: stay with reading everything
    bool passOpen_ = false;
    const uint8_t* base_ = nullptr;
    uint32_t generation_ = 0;  // the process's, see ProcessGeneration
    uint32_t passes_ = 0;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<uint32_t> registered_;  // chunk numbers, in the order registered
    std::vector<std::pair<guest::GuestAddress, guest::GuestAddress>> lastPages_;  // the last pass's pages
    std::vector<std::pair<guest::GuestAddress, guest::GuestAddress>> spans_,
        parts_;                     // a pass's, kept for their storage
    mutable size_t sinceHint_ = 0;  // the span of lastPages_ WrittenSince found last
    // The pages forgotten in this pass, a bit each over the whole guest
    // space, and the words of it set (all of it is cleared where they are
    // more than it keeps room for); the chunks tracked, a bit each.
    static constexpr size_t kForgottenWords = 4096;
    std::vector<uint64_t> forgottenBits_;
    std::vector<uint32_t> forgottenWords_;
    bool forgottenOverflow_ = false;
    // A bit for each word of forgottenBits_ that has a bit set.
    static constexpr size_t kForgottenBitWords = (uint64_t{1} << 32) / kPage / 64;
    uint64_t forgottenSummary_[kForgottenBitWords / 64] = {};
    uint64_t trackedChunks_[kChunks / 64] = {};
    double kernelSeconds_ = 0;
    uint64_t kernelCalls_ = 0;
    uint64_t trackingVersion_ = 0;
};

}  // namespace matchrun

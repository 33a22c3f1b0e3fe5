// What the state hash knows of guest pages between two passes: a page it
// found to be all one byte keeps that byte until the page is written. The
// kernel tracks the writes: the guest memory the hash reads is registered with
// a userfault descriptor in asynchronous write-protect mode (the kernel
// resolves each first write of a page itself and marks the page written), and
// each pass begins with a page-map scan that lists the pages written since the
// last one and protects them again. Writes of every kind count (the game's,
// the host's, other threads', a system call filling a buffer). Where the
// kernel offers none of this, or the registration is lost (a fork, a guest
// memory made anew), nothing is known and every page is read.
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

    WrittenPages();
    ~WrittenPages();
    WrittenPages(const WrittenPages&) = delete;
    WrittenPages& operator=(const WrittenPages&) = delete;

    // The tracker of this process's guest memory.
    static WrittenPages& Instance();

    // Starts a pass over the pages of `spans` (guest ranges [begin, end) in
    // address order): forgets what it knew of every page written since the
    // last pass and of every page outside them (a page the pass does not
    // look at is not protected again, so its later writes go unseen). False
    // when writes cannot be tracked (then nothing is known this pass).
    bool BeginPass(const std::vector<std::pair<guest::GuestAddress, guest::GuestAddress>>& spans);

    // The byte every byte of the page holding `address` is, when the page is
    // known to be all one byte and unwritten since; -1 otherwise. A page not
    // tracked yet is registered (and read, once, by the caller).
    int KnownByte(guest::GuestAddress address);

    // After reading the page that holds `address` whole: what it holds.
    void Learn(guest::GuestAddress address);

private:
    struct Chunk;
    static constexpr uint32_t kChunkPages = 1024;  // registered and scanned 4 MiB at a time
    static constexpr uint32_t kChunks = static_cast<uint32_t>((1ull << 32) / (uint64_t{kChunkPages} * kPage));

    bool Open();
    void Reset();
    Chunk* ChunkOf(guest::GuestAddress address);
    bool Scan(guest::GuestAddress begin, guest::GuestAddress end);

    int uffd_ = -1;
    bool unavailable_ = false;  // the kernel refused: stay with reading everything
    bool passOpen_ = false;
    const uint8_t* base_ = nullptr;
    long pid_ = 0;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<uint32_t> registered_;  // chunk numbers, in the order registered
};

}  // namespace matchrun

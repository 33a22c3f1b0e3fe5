#include "standins/crt/heap.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "zuk/log.h"

namespace crt {

using guest::GuestAddress;
using guest::Load32;
using guest::Store32;

namespace {

// Control record at kHeapBase; the next page holds the game platform layer's
// own data; chunks start after it.
constexpr GuestAddress kControl = kHeapBase;
constexpr GuestAddress kFirstChunk = kHeapBase + 0x2000;
constexpr uint32_t kControlMagic = 0x48454150;  // "HEAP"
constexpr uint32_t kChunkMagic = 0x5A0C4B11;
constexpr uint32_t kInUse = 1;
constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kGranule = 16;
constexpr uint32_t kSmallClasses = 64;                    // chunks of 16 .. 1024 bytes
constexpr uint32_t kSmallMax = kSmallClasses * kGranule;  // largest chunk kept on a class list

enum : uint32_t {
    kMagicWord = 0,
    kTopWord = 4,
    kEndWord = 8,
    kLargeFreeWord = 12,
    kBlocksWord = 16,
    kBytesWord = 20,
    kInvalidFreesWord = 24,
    kSmallHeads = 32,
};

std::mutex g_lock;
std::atomic<uint64_t> g_allocations{0};  // blocks served (HeapAllocationCount)
GuestAddress g_limit = kHeapEnd;
int g_fillByte = -1;

uint32_t Field(uint32_t offset) { return Load32(kControl + offset); }
void SetField(uint32_t offset, uint32_t value) { Store32(kControl + offset, value); }

// A chunk: size (multiple of 16) with the in-use bit, a check word, then the
// block. A free chunk keeps the next free chunk's address in its first block word.
uint32_t ChunkSize(GuestAddress chunk) { return Load32(chunk) & ~(kGranule - 1); }
GuestAddress NextFree(GuestAddress chunk) { return Load32(chunk + kHeaderSize); }
void SetNextFree(GuestAddress chunk, GuestAddress next) { Store32(chunk + kHeaderSize, next); }
void WriteHeader(GuestAddress chunk, uint32_t size, bool inUse) {
    Store32(chunk, size | (inUse ? kInUse : 0));
    Store32(chunk + 4, chunk ^ kChunkMagic);
}

void EnsureInitialised() {
    if (Field(kMagicWord) == kControlMagic) return;
    for (uint32_t offset = 0; offset < kSmallHeads + 4 * kSmallClasses; offset += 4) SetField(offset, 0);
    SetField(kTopWord, kFirstChunk);
    SetField(kEndWord, g_limit);
    SetField(kMagicWord, kControlMagic);
}

uint32_t ClassOf(uint32_t chunkSize) { return chunkSize / kGranule - 1; }
GuestAddress ClassHeadAddress(uint32_t chunkSize) { return kControl + kSmallHeads + 4 * ClassOf(chunkSize); }

void PushSmall(GuestAddress chunk, uint32_t size) {
    WriteHeader(chunk, size, false);
    GuestAddress head = ClassHeadAddress(size);
    SetNextFree(chunk, Load32(head));
    Store32(head, chunk);
}

// Puts a free chunk back: the top shrinks when the chunk ends there; a small
// chunk goes to its class list; a large one into the address-ordered list,
// merged with free neighbours.
void ReleaseChunk(GuestAddress chunk, uint32_t size) {
    if (size <= kSmallMax && chunk + size != Field(kTopWord)) {
        PushSmall(chunk, size);
        return;
    }
    GuestAddress prev = 0;
    GuestAddress cur = Field(kLargeFreeWord);
    while (cur != 0 && cur < chunk) {
        prev = cur;
        cur = NextFree(cur);
    }
    if (cur != 0 && chunk + size == cur) {  // absorb the following free chunk
        size += ChunkSize(cur);
        cur = NextFree(cur);
    }
    if (prev != 0 && prev + ChunkSize(prev) == chunk) {  // join the preceding one
        chunk = prev;
        size += ChunkSize(prev);
        // prev's predecessor is found again below when the top absorbs it.
    } else {
        if (prev != 0) SetNextFree(prev, chunk);
        else SetField(kLargeFreeWord, chunk);
    }
    WriteHeader(chunk, size, false);
    SetNextFree(chunk, cur);
    if (chunk + size == Field(kTopWord) && cur == 0) {
        // The last free chunk touches the top: give it back to the top.
        GuestAddress p = 0;
        GuestAddress c = Field(kLargeFreeWord);
        while (c != chunk) {
            p = c;
            c = NextFree(c);
        }
        if (p != 0) SetNextFree(p, 0);
        else SetField(kLargeFreeWord, 0);
        SetField(kTopWord, chunk);
    }
}

// First fit in the large list; the rest of a split chunk stays free.
GuestAddress TakeLarge(uint32_t need) {
    GuestAddress prev = 0;
    GuestAddress cur = Field(kLargeFreeWord);
    while (cur != 0) {
        uint32_t size = ChunkSize(cur);
        if (size >= need) {
            GuestAddress next = NextFree(cur);
            if (prev != 0) SetNextFree(prev, next);
            else SetField(kLargeFreeWord, next);
            if (size > need) ReleaseChunk(cur + need, size - need);
            return cur;
        }
        prev = cur;
        cur = NextFree(cur);
    }
    return 0;
}

GuestAddress TakeTop(uint32_t need) {
    GuestAddress top = Field(kTopWord);
    if (need > Field(kEndWord) - top) return 0;
    SetField(kTopWord, top + need);
    return top;
}

// Gathers every cached small chunk and every large free chunk, merges
// neighbours and rebuilds the large list (and the top) from them.
void Reclaim() {
    std::vector<std::pair<GuestAddress, uint32_t>> chunks;
    for (uint32_t c = 0; c < kSmallClasses; ++c) {
        GuestAddress head = kControl + kSmallHeads + 4 * c;
        for (GuestAddress chunk = Load32(head); chunk != 0; chunk = NextFree(chunk))
            chunks.emplace_back(chunk, ChunkSize(chunk));
        Store32(head, 0);
    }
    for (GuestAddress chunk = Field(kLargeFreeWord); chunk != 0; chunk = NextFree(chunk))
        chunks.emplace_back(chunk, ChunkSize(chunk));
    SetField(kLargeFreeWord, 0);
    std::sort(chunks.begin(), chunks.end());
    std::vector<std::pair<GuestAddress, uint32_t>> merged;
    for (const auto& c : chunks) {
        if (!merged.empty() && merged.back().first + merged.back().second == c.first) merged.back().second += c.second;
        else merged.push_back(c);
    }
    if (!merged.empty() && merged.back().first + merged.back().second == Field(kTopWord)) {
        SetField(kTopWord, merged.back().first);
        merged.pop_back();
    }
    GuestAddress next = 0;
    for (auto it = merged.rbegin(); it != merged.rend(); ++it) {
        WriteHeader(it->first, it->second, false);
        SetNextFree(it->first, next);
        next = it->first;
    }
    SetField(kLargeFreeWord, next);
}

GuestAddress AllocateChunk(uint32_t need) {
    GuestAddress chunk = 0;
    if (need <= kSmallMax) {
        GuestAddress head = ClassHeadAddress(need);
        chunk = Load32(head);
        if (chunk != 0) {
            Store32(head, NextFree(chunk));
            return chunk;
        }
        chunk = TakeTop(need);
        if (chunk == 0) chunk = TakeLarge(need);
    } else {
        chunk = TakeLarge(need);
        if (chunk == 0) chunk = TakeTop(need);
    }
    if (chunk == 0) {
        Reclaim();
        chunk = TakeLarge(need);
        if (chunk == 0) chunk = TakeTop(need);
    }
    return chunk;
}

// The chunk of a block handed out by HeapAlloc, or 0 when `block` is not one.
GuestAddress LiveChunkOf(GuestAddress block) {
    if (block < kFirstChunk + kHeaderSize || block >= Field(kTopWord) || (block & (kGranule - 1)) != kHeaderSize)
        return 0;
    GuestAddress chunk = block - kHeaderSize;
    if (Load32(chunk + 4) != (chunk ^ kChunkMagic) || (Load32(chunk) & kInUse) == 0) return 0;
    return chunk;
}

}  // namespace

namespace {

// A block of `size` bytes from the chunk `take` finds (AllocateChunk, TakeTop).
GuestAddress AllocateBlock(uint32_t size, GuestAddress (*take)(uint32_t)) {
    uint64_t need = (uint64_t{size} + kHeaderSize + kGranule - 1) & ~uint64_t{kGranule - 1};
    if (need > kHeapEnd - kFirstChunk) return 0;
    std::lock_guard<std::mutex> lock(g_lock);
    EnsureInitialised();
    GuestAddress chunk = take(static_cast<uint32_t>(need));
    if (chunk == 0) return 0;
    uint32_t chunkSize = static_cast<uint32_t>(need);
    WriteHeader(chunk, chunkSize, true);
    SetField(kBlocksWord, Field(kBlocksWord) + 1);
    SetField(kBytesWord, Field(kBytesWord) + chunkSize);
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_fillByte >= 0) std::memset(guest::HostPtr(chunk + kHeaderSize), g_fillByte, chunkSize - kHeaderSize);
    return chunk + kHeaderSize;
}

}  // namespace

GuestAddress HeapAlloc(uint32_t size) { return AllocateBlock(size, AllocateChunk); }

GuestAddress HeapAllocFromTop(uint32_t size) { return AllocateBlock(size, TakeTop); }

GuestAddress HeapAllocObject(GuestAddress table, uint32_t size) {
    GuestAddress object = HeapAlloc(size);
    if (object == 0) return 0;
    Store32(object, table);
    for (uint32_t i = 4; i + 4 <= size; i += 4) Store32(object + i, 0);
    return object;
}

void HeapFree(GuestAddress block) {
    if (block == 0) return;
    std::lock_guard<std::mutex> lock(g_lock);
    EnsureInitialised();
    // Stricter than the console's runtime, which freed whatever it was handed: only a live block goes back.
    GuestAddress chunk = LiveChunkOf(block);
    if (chunk == 0) {
        SetField(kInvalidFreesWord, Field(kInvalidFreesWord) + 1);
        ZUK_LOG_ERROR("crt", "free of {:08X}, which is not a live heap block; ignored", block);
        return;
    }
    uint32_t size = ChunkSize(chunk);
    SetField(kBlocksWord, Field(kBlocksWord) - 1);
    SetField(kBytesWord, Field(kBytesWord) - size);
    // Marked free before it goes back: a chunk merged into a free neighbour or
    // into the top keeps this header, and a second free of it must be refused.
    WriteHeader(chunk, size, false);
    ReleaseChunk(chunk, size);
}

uint32_t HeapBlockSize(GuestAddress block) {
    std::lock_guard<std::mutex> lock(g_lock);
    EnsureInitialised();
    GuestAddress chunk = LiveChunkOf(block);
    return chunk == 0 ? 0 : ChunkSize(chunk) - kHeaderSize;
}

GuestAddress AlignedMalloc(uint32_t size, uint32_t alignment) {
    if (alignment == 0) alignment = 1;
    if ((alignment & (alignment - 1)) != 0) return 0;
    if (alignment < 4) alignment = 4;
    uint64_t total = uint64_t{size} + alignment + 3;
    if (total > 0xFFFFFFFFull) return 0;
    GuestAddress raw = HeapAlloc(static_cast<uint32_t>(total));
    if (raw == 0) return 0;
    GuestAddress aligned = (raw + 4 + alignment - 1) & ~(alignment - 1);
    Store32(aligned - 4, raw);
    return aligned;
}

void AlignedFree(GuestAddress block) {
    if (block == 0) return;
    // The console's runtime read the word before any address; one outside the heap is refused here.
    if (block < kFirstChunk + kHeaderSize + 4 || block >= kHeapEnd) {
        ZUK_LOG_ERROR("crt", "aligned free of {:08X}, outside the heap; ignored", block);
        std::lock_guard<std::mutex> lock(g_lock);
        EnsureInitialised();
        SetField(kInvalidFreesWord, Field(kInvalidFreesWord) + 1);
        return;
    }
    HeapFree(Load32(block - 4));
}

HeapStats GetHeapStats() {
    std::lock_guard<std::mutex> lock(g_lock);
    EnsureInitialised();
    return HeapStats{Field(kBlocksWord), Field(kBytesWord), Field(kTopWord), Field(kInvalidFreesWord)};
}

uint64_t HeapAllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

uint32_t HeapBytesFree() {
    std::lock_guard<std::mutex> lock(g_lock);
    EnsureInitialised();
    const uint32_t span = Field(kEndWord) - kFirstChunk;
    const uint32_t used = Field(kBytesWord);
    return used < span ? span - used : 0;
}

void SetHeapFillByte(int value) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_fillByte = value >= 0 && value <= 255 ? value : -1;
}

void LockHeap() { g_lock.lock(); }
void UnlockHeap() { g_lock.unlock(); }

GuestAddress NextLiveBlockUnlocked(GuestAddress from, uint32_t& size) {
    EnsureInitialised();
    const GuestAddress top = Field(kTopWord);
    // Chunks lie back to back from the first one up to the top.
    GuestAddress chunk = kFirstChunk;
    if (from > kFirstChunk + kHeaderSize) chunk = ((from - kHeaderSize + kGranule - 1) & ~(kGranule - 1));
    while (chunk < top) {
        const uint32_t chunkSize = ChunkSize(chunk);
        if (chunkSize == 0 || Load32(chunk + 4) != (chunk ^ kChunkMagic)) return 0;  // not a chunk: stop
        if ((Load32(chunk) & kInUse) != 0) {
            size = chunkSize - kHeaderSize;
            return chunk + kHeaderSize;
        }
        chunk += chunkSize;
    }
    return 0;
}

void SetHeapLimitForTesting(GuestAddress end) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_limit = (end <= kFirstChunk || end > kHeapEnd) ? kHeapEnd : (end & ~(kGranule - 1));
    EnsureInitialised();
    SetField(kEndWord, std::max(g_limit, Field(kTopWord)));
}

}  // namespace crt

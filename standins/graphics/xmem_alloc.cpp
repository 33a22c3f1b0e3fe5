#include "standins/graphics/xmem_alloc.h"

#include <algorithm>
#include <atomic>

#include "standins/crt/heap.h"
#include "zuk/log.h"

namespace xmem {

namespace {

struct Allocations {
    // The first kAllocLogCapacity events since the last reset (room made for
    // them at the first), so that a long run's frames log without growing.
    std::vector<AllocEvent> log;
    uint64_t droppedEvents = 0;
    std::vector<GuestAddress> live;
    uint32_t badFrees = 0;
    bool failNext = false;
};

std::atomic<uint64_t> g_asked{0};

Allocations& A() {
    static Allocations allocations;
    return allocations;
}

void Note(Allocations& a, const AllocEvent& event) {
    if (a.log.size() >= kAllocLogCapacity) {
        ++a.droppedEvents;
        return;
    }
    if (a.log.capacity() < kAllocLogCapacity) a.log.reserve(kAllocLogCapacity);
    a.log.push_back(event);
}

}  // namespace

GuestAddress XMemAlloc(uint32_t size, uint32_t attributes) {
    Allocations& a = A();
    g_asked.fetch_add(1, std::memory_order_relaxed);
    GuestAddress block = 0;
    if (!a.failNext) block = crt::AlignedMalloc(size, kAllocAlignment);
    a.failNext = false;
    Note(a, {false, block, size, attributes});
    if (block != 0) a.live.push_back(block);
    return block;
}

void XMemFree(GuestAddress address, uint32_t attributes) {
    Allocations& a = A();
    Note(a, {true, address, 0, attributes});
    if (address == 0) return;
    auto it = std::find(a.live.begin(), a.live.end(), address);
    if (it == a.live.end()) {
        ++a.badFrees;
        ZUK_LOG_WARN("gpu", "XMemFree of {:08X}, which is not a live block", address);
        return;
    }
    a.live.erase(it);
    crt::AlignedFree(address);
}

const std::vector<AllocEvent>& AllocLog() { return A().log; }
uint32_t LiveAllocations() { return static_cast<uint32_t>(A().live.size()); }
uint32_t BadFrees() { return A().badFrees; }
uint64_t AllocationsAsked() { return g_asked.load(std::memory_order_relaxed); }
uint64_t DroppedAllocEvents() { return A().droppedEvents; }
void FailNextAlloc() { A().failNext = true; }

void ResetAllocations() {
    Allocations& a = A();
    a.log.clear();
    a.droppedEvents = 0;
    a.live.clear();
    a.badFrees = 0;
    a.failNext = false;
}

}  // namespace xmem

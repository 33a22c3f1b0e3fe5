#include "runtime/memory.h"

#include <sys/mman.h>

#include "zuk/log.h"

namespace zuk {

GuestMemory::GuestMemory() {
    constexpr uint64_t kAlign = 2u << 20;
    void* p = mmap(nullptr, kReservationSize + kAlign, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        ZUK_LOG_ERROR("core", "Failed to reserve guest memory ({} bytes)", kReservationSize);
        return;
    }
    uint8_t* raw = static_cast<uint8_t*>(p);
    uint8_t* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw) + kAlign - 1) & ~(kAlign - 1));
    if (aligned > raw) munmap(raw, static_cast<size_t>(aligned - raw));
    munmap(aligned + kReservationSize, static_cast<size_t>(raw + kAlign - aligned));
    base_ = aligned;
    mprotect(base_, kPageSize, PROT_NONE);
    guest::g_memoryBase = base_;
}

GuestMemory::~GuestMemory() {
    if (!base_) return;
    munmap(base_, kReservationSize);
    if (guest::g_memoryBase == base_) guest::g_memoryBase = nullptr;
}

bool GuestMemory::Protect(guest::GuestAddress address, uint32_t size, bool accessible) {
    uint64_t begin = address & ~uint64_t(kPageSize - 1);
    uint64_t end = (uint64_t(address) + size + kPageSize - 1) & ~uint64_t(kPageSize - 1);
    return mprotect(guest::HostPtr(static_cast<guest::GuestAddress>(begin)), end - begin,
                    accessible ? PROT_READ | PROT_WRITE : PROT_NONE) == 0;
}

void GuestMemory::Decommit(guest::GuestAddress address, uint32_t size) {
    uint64_t begin = (uint64_t(address) + kPageSize - 1) & ~uint64_t(kPageSize - 1);
    uint64_t end = (uint64_t(address) + size) & ~uint64_t(kPageSize - 1);
    if (end > begin) madvise(guest::HostPtr(static_cast<guest::GuestAddress>(begin)), end - begin, MADV_DONTNEED);
}

}  // namespace zuk

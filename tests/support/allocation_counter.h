// Counting allocation functions for a test program that checks a path
// allocates nothing on the host: include this header in exactly one source
// file of the program. Every allocation goes through malloc and free so that
// each pair matches; while `g_countHostAllocations` is set, each counts.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace guest::testing {
inline std::atomic<bool> g_countHostAllocations{false};
inline std::atomic<long> g_hostAllocations{0};

inline void* CountedAllocation(std::size_t size, std::size_t alignment) {
    if (g_countHostAllocations.load(std::memory_order_relaxed)) g_hostAllocations.fetch_add(1);
    if (size == 0) size = 1;
    return alignment <= alignof(std::max_align_t)
               ? std::malloc(size)
               : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
}  // namespace guest::testing

void* operator new(std::size_t size) {
    if (void* p = guest::testing::CountedAllocation(size, 0)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = guest::testing::CountedAllocation(size, 0)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = guest::testing::CountedAllocation(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) {
    if (void* p = guest::testing::CountedAllocation(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return guest::testing::CountedAllocation(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return guest::testing::CountedAllocation(size, 0);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

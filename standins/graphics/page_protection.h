// The kernel's asynchronous protection of pages against writes, read back
// with the page map's scan (Linux 6.7): the interfaces newer than the
// distribution's headers, and the opening of the descriptor. The device's
// page watch and matchrun's page tracker both stand on it.
#pragma once

#include <sys/ioctl.h>

#include <cstdint>

namespace d3d::page_protection {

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
constexpr uint64_t kScanCheckAsync = 1u << 1;  // fail unless the range is protected asynchronously
constexpr uint64_t kPageIsWritten = 1u << 1;
constexpr uint64_t kPageIsPresent = 1u << 3;

// A non-blocking descriptor of the kernel's page fault handling, for user
// faults only where the kernel allows that, with asynchronous write
// protection also of pages not yet in memory; -1 where the kernel has none.
int OpenAsyncWriteProtection();

}  // namespace d3d::page_protection

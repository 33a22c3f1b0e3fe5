// Which pages of the guest memory the host has never backed with memory. The
// guest memory is a private anonymous reservation committed on first touch,
// so such a page reads as zero: the state hash takes it in as zeros without
// reading it (reading would map it). The kernel's page map says so for each
// page (neither present nor swapped out); where it cannot be read, every page
// counts as touched and is read as it is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace matchrun {

// This process's page map (/proc/self/pagemap), opened again after a fork;
// -1 when it cannot be read or the host's pages are not the guest's size.
int OwnPageMap();

// A number that moves in a child process after each fork (the process's own
// pages known to the kernel differ from its parent's from then on).
uint32_t ProcessGeneration();

class UntouchedPages {
public:
    static constexpr uint32_t kPage = 4096;

    // Whether the page that holds `address` has never been touched. Answers
    // from a window of the page map read when first asked within it; make a
    // new object for each pass over the memory.
    bool Untouched(guest::GuestAddress address);

private:
    static constexpr size_t kWindow = 1024;  // pages read from the page map at a time
    uint64_t entries_[kWindow];
    uint64_t first_ = 0;  // the window's first host page
    size_t count_ = 0;    // pages in the window (0: none read yet)
};

}  // namespace matchrun

// The guest memory reservation: 4 GiB + 4 KiB of host address space,
// committed lazily by the host on first touch.
#pragma once

#include <cstdint>

#include "guest/memory.h"

namespace zuk {

class GuestMemory {
public:
    static constexpr uint64_t kReservationSize = (1ull << 32) + 4096;
    static constexpr uint32_t kPageSize = 4096;

    // Reserves the range and makes it the process's guest memory
    // (guest::g_memoryBase). Guest page 0 stays inaccessible so a stray null
    // access fails loudly.
    GuestMemory();
    ~GuestMemory();
    GuestMemory(const GuestMemory&) = delete;
    GuestMemory& operator=(const GuestMemory&) = delete;

    bool ok() const { return base_ != nullptr; }
    uint8_t* base() const { return base_; }

    // Changes the access of whole guest pages [address, address + size).
    bool Protect(guest::GuestAddress address, uint32_t size, bool accessible);
    // Returns a range's pages to the host (they read as zero again).
    void Decommit(guest::GuestAddress address, uint32_t size);

private:
    uint8_t* base_ = nullptr;
};

}  // namespace zuk

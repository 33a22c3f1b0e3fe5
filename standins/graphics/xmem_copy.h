// The platform's two memory copies for graphics memory: the fast copy and the
// copy that checks the destination's page protection (safe for the
// write-combined memory of GPU buffers). Both copy as the XAPI copy does and
// note their call in the recording device's log by name ("FastCopy",
// "CheckedCopy"), so tests see which copy moved which bytes.
#pragma once

#include <cstdint>

#include "guest/memory.h"

namespace xmem {

guest::GuestAddress FastCopy(guest::GuestAddress destination, guest::GuestAddress source, uint32_t size);
// Guest 0x82209140.
guest::GuestAddress CheckedCopy(guest::GuestAddress destination, guest::GuestAddress source, uint32_t size);

}  // namespace xmem

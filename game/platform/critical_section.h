// The engine's lock object: a class with virtual enter and leave operations
// over the kernel's recursive critical section, embedded by value in the
// objects shared between threads. Users lock through the virtual operations.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::platform {

struct CriticalSection {
    be<uint32_t> classWord;    // +0x00
    uint8_t kernelRecord[28];  // +0x04  owned by the kernel routines
    be<uint32_t> depth;        // +0x20  enters not yet left
};
static_assert(offsetof(CriticalSection, kernelRecord) == 4);
static_assert(offsetof(CriticalSection, depth) == 0x20);
static_assert(sizeof(CriticalSection) == 0x24);

// The class table of CriticalSection in the game image.
// Virtual slots.
inline constexpr uint32_t kCriticalSectionDeleteSlot = 0;
inline constexpr uint32_t kCriticalSectionEnterSlot = 1;
inline constexpr uint32_t kCriticalSectionLeaveSlot = 2;

// Constructs the lock in place; returns it (guest 0x822C88C0).
GuestAddress CriticalSectionInit(GuestPtr<CriticalSection> lock);
// The non-deleting destructor: puts the lock base class word back (guest 0x822C8908).
GuestAddress CriticalSectionRelease(GuestPtr<CriticalSection> lock);
// Virtual slot 0: the destructor, then OperatorDelete when bit 0 of flags is set.
GuestAddress CriticalSectionDelete(GuestPtr<CriticalSection> lock, uint32_t flags);
// Virtual slots 1 and 2.
void CriticalSectionEnter(GuestPtr<CriticalSection> lock);
void CriticalSectionLeave(GuestPtr<CriticalSection> lock);

// Enter and leave as every user calls them: through the object's class.
inline void EnterLock(GuestAddress lock) { CallVirtual<void>(lock, kCriticalSectionEnterSlot); }
inline void LeaveLock(GuestAddress lock) { CallVirtual<void>(lock, kCriticalSectionLeaveSlot); }

}  // namespace game::platform

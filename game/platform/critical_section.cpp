#include "game/platform/critical_section.h"

#include <iterator>

#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "standins/xapi/kernel.h"

namespace game::platform {

namespace {

// The class table lives in image data; it is written here with the routines
// registered below, by the first construction (and again only when something
// else stands there). Threads enter and leave their locks through it while
// others construct theirs, so a table already in place is only read.
void WriteCriticalSectionClass() {
    const GuestAddress slots[] = {GUEST_ADDRESS_OF(CriticalSectionDelete), GUEST_ADDRESS_OF(CriticalSectionEnter),
                                  GUEST_ADDRESS_OF(CriticalSectionLeave)};
    for (uint32_t i = 0; i < std::size(slots); ++i) {
        if (Load32(image::kCriticalSectionClass + 4 * i) != slots[i]) {
            WriteClassTable(image::kCriticalSectionClass, {slots[0], slots[1], slots[2]});
            return;
        }
    }
}

GuestAddress KernelRecord(GuestPtr<CriticalSection> lock) {
    return lock.Address() + static_cast<uint32_t>(offsetof(CriticalSection, kernelRecord));
}

}  // namespace

GuestAddress CriticalSectionInit(GuestPtr<CriticalSection> lock) {
    WriteCriticalSectionClass();
    lock->depth = 0;
    lock->classWord = image::kCriticalSectionClass;
    xapi::RtlInitializeCriticalSection(KernelRecord(lock));
    return lock.Address();
}
GUEST_ROUTINE_AT(0x822C88C0, CriticalSectionInit);

GuestAddress CriticalSectionRelease(GuestPtr<CriticalSection> lock) {
    // Departure: unlike the console, whose sections hold nothing, the host lock behind
    // this one goes back to the table for the next section.
    xapi::ReleaseCriticalSection(KernelRecord(lock));
    lock->classWord = ClassTableAddress(PlatformClass::kLockBase);
    return lock.Address();
}
GUEST_ROUTINE_AT(0x822C8908, CriticalSectionRelease);

GuestAddress CriticalSectionDelete(GuestPtr<CriticalSection> lock, uint32_t flags) {
    CriticalSectionRelease(lock);
    if (flags & 1) OperatorDelete(lock.Address());
    return lock.Address();
}
GUEST_ROUTINE(CriticalSectionDelete);

void CriticalSectionEnter(GuestPtr<CriticalSection> lock) {
    xapi::RtlEnterCriticalSection(KernelRecord(lock));
    lock->depth = lock->depth + 1;
}
GUEST_ROUTINE(CriticalSectionEnter);

void CriticalSectionLeave(GuestPtr<CriticalSection> lock) {
    lock->depth = lock->depth - 1;
    xapi::RtlLeaveCriticalSection(KernelRecord(lock));
}
GUEST_ROUTINE(CriticalSectionLeave);

}  // namespace game::platform

#include "game/platform/critical_section.h"

#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "standins/xapi/kernel.h"

namespace game::platform {

namespace {

// The class tables live in image data; without a loaded image they are
// written here, with the routines registered below.
void WriteCriticalSectionClass() {
    WriteClassTable(kCriticalSectionClass,
                    {GUEST_ADDRESS_OF(CriticalSectionDelete), GUEST_ADDRESS_OF(CriticalSectionEnter),
                     GUEST_ADDRESS_OF(CriticalSectionLeave)});
}

GuestAddress KernelRecord(GuestPtr<CriticalSection> lock) {
    return lock.Address() + static_cast<uint32_t>(offsetof(CriticalSection, kernelRecord));
}

}  // namespace

GuestAddress CriticalSectionInit(GuestPtr<CriticalSection> lock) {
    WriteCriticalSectionClass();
    lock->depth = 0;
    lock->classWord = kCriticalSectionClass;
    xapi::RtlInitializeCriticalSection(KernelRecord(lock));
    return lock.Address();
}
GUEST_ROUTINE_AT(0x822C88C0, CriticalSectionInit);

GuestAddress CriticalSectionRelease(GuestPtr<CriticalSection> lock) {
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

#include "game/platform/memory.h"

#include "standins/crt/exception.h"
#include "standins/crt/heap.h"

namespace game::platform {

GuestAddress AllocateAligned(uint32_t size, uint32_t alignment) {
    GuestAddress hook = Load32(kAllocationHook);
    GuestAddress block =
        hook != 0 ? CallGuest<GuestAddress>(hook, size, alignment) : crt::AlignedMalloc(size, alignment);
    if (block == 0) crt::ThrowBadAllocation();
    return block;
}
GUEST_ROUTINE(AllocateAligned);

bool CanAllocate(uint64_t bytes) { return Load32(kAllocationHook) != 0 || bytes <= crt::HeapBytesFree(); }

void OperatorDelete(GuestAddress block) {
    GuestAddress hook = Load32(kFreeHook);
    if (hook != 0) {
        CallGuest<void>(hook, block);
        return;
    }
    crt::AlignedFree(block);
}
GUEST_ROUTINE_AT(0x822C80A8, OperatorDelete);

GuestAddress OperatorNewAligned(uint32_t size, uint32_t alignment) { return AllocateAligned(size, alignment); }
GUEST_ROUTINE_AT(0x822C80C8, OperatorNewAligned);

GuestAddress OperatorNew(uint32_t size) { return AllocateAligned(size, 16); }
GUEST_ROUTINE_AT(0x822C80D0, OperatorNew);

}  // namespace game::platform

#include "game/platform/sound/shared_buffer.h"

namespace game::platform {

void CopyArrayHeader(GuestPtr<SharedBuffer> destination, GuestPtr<SharedBuffer> source) {
    GuestPtr<SharedBufferStorage> storage = source->storage;
    uint32_t data = source->data;
    destination->begin = source->begin.get();
    destination->data = data;
    destination->storage = storage;
    uint32_t end = 0;
    if (storage && data != 0) end = data + storage->elementCount * storage->elementSize;
    destination->end = end;
    if (storage) storage->refCount = storage->refCount + 1;
}
GUEST_ROUTINE(CopyArrayHeader);

void ReleaseRefCountedA(GuestPtr<SharedBuffer> handle) {
    GuestPtr<SharedBufferStorage> storage = handle->storage;
    if (!storage) return;
    storage->refCount = storage->refCount - 1;
    if (storage->refCount <= 0) {
        CallVirtual<void>(storage.Address(), kSharedStorageReleaseDataSlot);
        if (handle->storage) CallVirtual<void>(handle->storage.Address(), kSharedStorageDestroySlot, 1u);
    }
    handle->begin = 0;
    handle->data = 0;
    handle->end = 0;
    handle->storage = nullptr;
}
GUEST_ROUTINE(ReleaseRefCountedA);

}  // namespace game::platform

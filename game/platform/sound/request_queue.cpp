#include "game/platform/sound/request_queue.h"

#include <bit>
#include <cstring>

#include "game/platform/memory.h"
#include "standins/xapi/kernel.h"

namespace game::platform {

namespace {

GuestAddress LockOf(GuestPtr<SoundRequestQueue> queue) { return queue.Address() + offsetof(SoundRequestQueue, lock); }

// Doubles the ring (16 requests at first), keeping the order from the front.
void GrowFifo(SoundRequestFifo& fifo) {
    uint32_t capacity = fifo.capacity;
    uint32_t grown = capacity == 0 ? 16 : capacity * 2;
    GuestPtr<SoundRequest> storage(OperatorNew(grown * sizeof(SoundRequest)));
    for (uint32_t i = 0; i < fifo.count; ++i) storage[i] = fifo.storage[(fifo.head + i) % capacity];
    if (fifo.storage) OperatorDelete(fifo.storage.Address());
    fifo.storage = storage;
    fifo.capacity = grown;
    fifo.head = 0;
}

}  // namespace

GuestAddress ConstructSoundRequestQueue(GuestPtr<SoundRequestQueue> queue) {
    std::memset(HostPtr(queue.Address() + offsetof(SoundRequestQueue, fifo)), 0, sizeof(SoundRequestFifo));
    CriticalSectionInit(GuestPtr<CriticalSection>(LockOf(queue)));
    SoundRequest& current = queue->current;
    current.kind = 0;
    current.arg = 0;
    current.sound = 0xFFFF;
    current.voice = 0xFFFFFFFF;
    current.valueA = std::bit_cast<uint32_t>(1.0f);
    current.valueB = 0.0f;
    queue->wakeEvent = xapi::CreateEvent(0, false, false, 0);
    return queue.Address();
}
GUEST_ROUTINE(ConstructSoundRequestQueue);

void PostSoundRequest(GuestPtr<SoundRequestQueue> queue, GuestPtr<SoundRequest> request) {
    EnterLock(LockOf(queue));
    SoundRequestFifo& fifo = queue->fifo;
    if (fifo.count == fifo.capacity) GrowFifo(fifo);
    fifo.storage[(fifo.head + fifo.count) % fifo.capacity] = *request;
    fifo.count = fifo.count + 1;
    LeaveLock(LockOf(queue));
    WakeSoundRequestWaiter(queue);
}
GUEST_ROUTINE(PostSoundRequest);

uint32_t IsSoundRequestQueueEmpty(GuestPtr<SoundRequestQueue> queue) {
    EnterLock(LockOf(queue));
    uint32_t count = queue->fifo.count;
    LeaveLock(LockOf(queue));
    return count == 0 ? 1 : 0;
}
GUEST_ROUTINE(IsSoundRequestQueueEmpty);

// An empty queue leaves `current` as it was.
GuestAddress PopSoundRequest(GuestPtr<SoundRequestQueue> queue) {
    EnterLock(LockOf(queue));
    SoundRequestFifo& fifo = queue->fifo;
    if (fifo.count != 0) {
        queue->current = fifo.storage[fifo.head];
        fifo.head = (fifo.head + 1) % fifo.capacity;
        fifo.count = fifo.count - 1;
    }
    LeaveLock(LockOf(queue));
    return queue.Address() + offsetof(SoundRequestQueue, current);
}
GUEST_ROUTINE(PopSoundRequest);

void DestroySoundRequestQueue(GuestPtr<SoundRequestQueue> queue) {
    SoundRequestFifo& fifo = queue->fifo;
    fifo.count = 0;
    fifo.head = 0;
    CriticalSectionRelease(GuestPtr<CriticalSection>(LockOf(queue)));
    if (fifo.storage) OperatorDelete(fifo.storage.Address());
    fifo.storage = nullptr;
    fifo.capacity = 0;
    if (uint32_t event = queue->wakeEvent) xapi::CloseHandle(event);
    queue->wakeEvent = 0;
}
GUEST_ROUTINE(DestroySoundRequestQueue);

void WaitForSoundRequest(GuestPtr<SoundRequestQueue> queue, uint32_t milliseconds) {
    if (uint32_t event = queue->wakeEvent) xapi::WaitForSingleObject(event, milliseconds);
    else xapi::Sleep(milliseconds == xapi::kInfinite ? 1 : milliseconds);  // nothing could end an endless sleep
}

void WakeSoundRequestWaiter(GuestPtr<SoundRequestQueue> queue) {
    if (uint32_t event = queue->wakeEvent) xapi::SetEvent(event);
}

}  // namespace game::platform

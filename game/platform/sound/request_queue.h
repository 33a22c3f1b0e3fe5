// The locked FIFO of sound requests from the game's threads to the sound
// engine thread.
#pragma once

#include <cstdint>

#include "game/platform/critical_section.h"
#include "guest/kit.h"

namespace game::platform {

struct SoundRequest {
    uint8_t kind;         // +0x00
    uint8_t arg;          // +0x01
    be<uint16_t> sound;   // +0x02
    be<uint32_t> voice;   // +0x04
    be<uint32_t> valueA;  // +0x08  a category word or a float, by kind
    be<float> valueB;     // +0x0C
};
static_assert(offsetof(SoundRequest, sound) == 2);
static_assert(offsetof(SoundRequest, voice) == 4);
static_assert(offsetof(SoundRequest, valueA) == 8);
static_assert(offsetof(SoundRequest, valueB) == 0x0C);
static_assert(sizeof(SoundRequest) == 16);

// The double-ended queue's storage: a ring of requests that grows on demand
// and stays allocated until the queue is destroyed.
struct SoundRequestFifo {
    GuestPtr<SoundRequest> storage;  // +0x00  0 before the first post
    be<uint32_t> capacity;           // +0x04  requests the storage holds
    be<uint32_t> head;               // +0x08  index of the front request
    be<uint32_t> count;              // +0x0C
};
static_assert(sizeof(SoundRequestFifo) == 16);

struct SoundRequestQueue {
    SoundRequestFifo fifo;  // +0x00
    CriticalSection lock;   // +0x10  held for every operation on fifo
    SoundRequest current;   // +0x34  the copy of the last popped request
    // The PC edition's addition: an event every post sets, so the engine
    // thread can wait for work instead of spinning.
    be<uint32_t> wakeEvent;  // +0x44
};
static_assert(offsetof(SoundRequestQueue, lock) == 0x10);
static_assert(offsetof(SoundRequestQueue, current) == 0x34);
static_assert(offsetof(SoundRequestQueue, wakeEvent) == 0x44);
static_assert(sizeof(SoundRequestQueue) == 0x48);

GuestAddress ConstructSoundRequestQueue(GuestPtr<SoundRequestQueue> queue);
void PostSoundRequest(GuestPtr<SoundRequestQueue> queue, GuestPtr<SoundRequest> request);
uint32_t IsSoundRequestQueueEmpty(GuestPtr<SoundRequestQueue> queue);
GuestAddress PopSoundRequest(GuestPtr<SoundRequestQueue> queue);
void DestroySoundRequestQueue(GuestPtr<SoundRequestQueue> queue);
// Waits until a request is posted, the waiter is woken, or `milliseconds`
// have passed (xapi::kInfinite: no time-out).
void WaitForSoundRequest(GuestPtr<SoundRequestQueue> queue, uint32_t milliseconds);
// Ends the engine thread's wait (or its next one) without a request: a stop
// or a bank release asked of the loop.
void WakeSoundRequestWaiter(GuestPtr<SoundRequestQueue> queue);

}  // namespace game::platform

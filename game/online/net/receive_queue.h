// The base of the net match's endpoint: a locked ring of received packets
// that the network side posts into and the main thread takes out once per
// frame. Derived classes supply the send operation (slot 1).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/platform/critical_section.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::online {

struct NetMatch;

inline constexpr uint32_t kMessageBytes = 512;
inline constexpr uint32_t kReceiveRingEntries = 32;  // holds 31
inline constexpr uint32_t kEndpointDeleteSlot = 0;
inline constexpr uint32_t kEndpointSendSlot = 1;  // send(packet, length)

struct ReceivedMessage {
    uint8_t data[kMessageBytes];  // +0x000
    be<int32_t> length;           // +0x200
};
static_assert(offsetof(ReceivedMessage, length) == 512);
static_assert(sizeof(ReceivedMessage) == 516);

struct ReceiveQueue {
    be<uint32_t> classWord;                     // +0x0000
    ReceivedMessage scratch;                    // +0x0004  the packet being delivered
    ReceivedMessage ring[kReceiveRingEntries];  // +0x0208
    be<int32_t> head;                           // +0x4288
    be<int32_t> tail;                           // +0x428C
    be<int32_t> mask;                           // +0x4290  31
    platform::CriticalSection lock;             // +0x4294
};
static_assert(offsetof(ReceiveQueue, scratch) == 4);
static_assert(offsetof(ReceiveQueue, ring) == 520);
static_assert(offsetof(ReceiveQueue, head) == 17032);
static_assert(offsetof(ReceiveQueue, tail) == 17036);
static_assert(offsetof(ReceiveQueue, mask) == 17040);
static_assert(offsetof(ReceiveQueue, lock) == 17044);
static_assert(sizeof(ReceiveQueue) == 17080);

GuestAddress InitReceiveQueue(GuestPtr<ReceiveQueue> queue);  // guest 0x82183DA8
// Puts back the class tables of the queue and of its lock (guest 0x82183E00).
void ReleaseReceiveQueue(GuestPtr<ReceiveQueue> queue);
uint32_t CountReceived(GuestPtr<ReceiveQueue> queue);                                   // guest 0x82183E18
uint32_t PushMessage(GuestPtr<ReceiveQueue> queue, GuestPtr<ReceivedMessage> message);  // guest 0x82183E98
uint32_t PopMessage(GuestPtr<ReceiveQueue> queue, GuestPtr<ReceivedMessage> out);       // guest 0x82183F10
// The base deleting destructor: releases the lock, frees when bit 0 of flags
// is set (guest 0x82183F80).
GuestAddress DeleteReceiveQueue(GuestPtr<ReceiveQueue> queue, uint32_t flags);
// 1 queued, 0 refused (ring full, or a length outside 0..512) (guest 0x82183FE0).
uint32_t PostReceived(GuestPtr<ReceiveQueue> queue, GuestPtr<ReceivedMessage> message);
uint32_t TakeReceived(GuestPtr<ReceiveQueue> queue, GuestPtr<ReceivedMessage> out);  // guest 0x82184038
// Offers every packet received so far to the net match (guest 0x82184098).
void DeliverPackets(GuestPtr<ReceiveQueue> queue, GuestPtr<NetMatch> match);

}  // namespace game::online

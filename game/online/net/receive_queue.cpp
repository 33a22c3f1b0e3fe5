#include "game/online/net/receive_queue.h"

#include <cstring>

#include "game/online/net/net_match.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/platform_data.h"

namespace game::online {

namespace {

GuestAddress LockOf(GuestPtr<ReceiveQueue> queue) {
    return queue.Address() + static_cast<uint32_t>(offsetof(ReceiveQueue, lock));
}

uint32_t Index(const ReceiveQueue& q, int32_t i) {
    return static_cast<uint32_t>(i) & static_cast<uint32_t>(q.mask.get());
}

// A message's length as a count of bytes that fit the message, or -1.
int32_t CheckedLength(const ReceivedMessage& m) {
    int32_t length = m.length;
    return length >= 0 && static_cast<uint32_t>(length) <= kMessageBytes ? length : -1;
}

}  // namespace

GuestAddress InitReceiveQueue(GuestPtr<ReceiveQueue> queue) {
    platform::WriteClassTable(image::kReceiveQueueClass, {GUEST_ADDRESS_OF(DeleteReceiveQueue), 0});
    queue->classWord = image::kReceiveQueueClass;
    queue->head = 0;
    queue->tail = 0;
    queue->mask = static_cast<int32_t>(kReceiveRingEntries - 1);
    platform::CriticalSectionInit(LockOf(queue));
    return queue.Address();
}
GUEST_ROUTINE_AT(0x82183DA8, InitReceiveQueue);

void ReleaseReceiveQueue(GuestPtr<ReceiveQueue> queue) {
    queue->classWord = image::kReceiveQueueClass;
    platform::CriticalSectionRelease(LockOf(queue));
}
GUEST_ROUTINE_AT(0x82183E00, ReleaseReceiveQueue);

uint32_t CountReceived(GuestPtr<ReceiveQueue> queue) {
    platform::EnterLock(LockOf(queue));
    int32_t count = WrapSub(queue->tail, queue->head);
    if (count < 0) count += static_cast<int32_t>(kReceiveRingEntries);
    platform::LeaveLock(LockOf(queue));
    return static_cast<uint32_t>(count);
}
GUEST_ROUTINE_AT(0x82183E18, CountReceived);

uint32_t PushMessage(GuestPtr<ReceiveQueue> queue, GuestPtr<ReceivedMessage> message) {
    ReceiveQueue& q = *queue;
    int32_t length = CheckedLength(*message);
    if (length < 0) return 0;
    uint32_t next = Index(q, WrapAdd(q.tail, 1));
    if (next == Index(q, q.head)) return 0;
    ReceivedMessage& entry = q.ring[Index(q, q.tail)];
    std::memcpy(entry.data, message->data, static_cast<size_t>(length));
    entry.length = length;
    q.tail = static_cast<int32_t>(next);
    return 1;
}
GUEST_ROUTINE_AT(0x82183E98, PushMessage);

uint32_t PopMessage(GuestPtr<ReceiveQueue> queue, GuestPtr<ReceivedMessage> out) {
    ReceiveQueue& q = *queue;
    if (Index(q, q.head) == Index(q, q.tail)) return 0;
    const ReceivedMessage& entry = q.ring[Index(q, q.head)];
    int32_t length = CheckedLength(entry);
    if (length < 0) length = 0;
    std::memmove(out->data, entry.data, static_cast<size_t>(length));
    out->length = length;
    q.head = static_cast<int32_t>(Index(q, WrapAdd(q.head, 1)));
    return 1;
}
GUEST_ROUTINE_AT(0x82183F10, PopMessage);

GuestAddress DeleteReceiveQueue(GuestPtr<ReceiveQueue> queue, uint32_t flags) {
    ReleaseReceiveQueue(queue);
    if (flags & 1) platform::OperatorDelete(queue.Address());
    return queue.Address();
}
GUEST_ROUTINE_AT(0x82183F80, DeleteReceiveQueue);

uint32_t PostReceived(GuestPtr<ReceiveQueue> queue, GuestPtr<ReceivedMessage> message) {
    platform::EnterLock(LockOf(queue));
    uint32_t queued = PushMessage(queue, message);
    platform::LeaveLock(LockOf(queue));
    return queued;
}
GUEST_ROUTINE_AT(0x82183FE0, PostReceived);

uint32_t TakeReceived(GuestPtr<ReceiveQueue> queue, GuestPtr<ReceivedMessage> out) {
    platform::EnterLock(LockOf(queue));
    uint32_t taken = PopMessage(queue, out);
    platform::LeaveLock(LockOf(queue));
    return taken;
}
GUEST_ROUTINE_AT(0x82184038, TakeReceived);

void DeliverPackets(GuestPtr<ReceiveQueue> queue, GuestPtr<NetMatch> match) {
    GuestPtr<ReceivedMessage> scratch = ToGuest(&queue->scratch);
    while (CountReceived(queue) != 0) {
        if (TakeReceived(queue, scratch) == 0) break;
        // The packet's length goes with it, so that no handler reads past it.
        OfferPacket(match, ToGuest(&scratch->data[0]).Address(), static_cast<uint32_t>(scratch->length.get()));
    }
}
GUEST_ROUTINE_AT(0x82184098, DeliverPackets);

}  // namespace game::online

#include "game/online/net/peer_link.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/platform/random_source.h"
#include "game/online/net/net_match.h"
#include "game/online/net/receive_queue.h"
#include "game/records/image_constants.h"
#include "game/platform/platform_data.h"
#include "game/platform/timer.h"

namespace game::online {

namespace {

double Frequency() { return platform::LoadTimerFrequencyReal(); }

// Seconds as counter ticks; what no tick count can stand for becomes 0 or
// the largest count.
uint64_t SecondsToTicks(double seconds) {
    double ticks = seconds * Frequency();
    if (!(ticks > 0.0)) return 0;
    if (ticks >= 18446744073709551616.0) return ~uint64_t{0};
    return static_cast<uint64_t>(ticks);
}

double Seconds(uint64_t ticks) { return static_cast<double>(ticks) / Frequency(); }

uint32_t Index(int32_t i, int32_t mask) { return static_cast<uint32_t>(i) & static_cast<uint32_t>(mask); }

// The non-negative remainder, for tables indexed by tag.
uint32_t TagSlot(int32_t tag, uint32_t n) {
    int64_t r = int64_t{tag} % n;
    return static_cast<uint32_t>(r < 0 ? r + n : r);
}

uint32_t QueueEvent(GuestPtr<PeerLink> link, uint32_t kind, int32_t word0 = 0, int32_t word1 = 0) {
    GuestStackFrame frame(sizeof(LinkEvent));
    GuestPtr<LinkEvent> event = frame.Alloc<LinkEvent>();
    event->kind = kind;
    Store32(event.Address() + 4, static_cast<uint32_t>(word0));
    Store32(event.Address() + 8, static_cast<uint32_t>(word1));
    return PushLinkEvent(link, event);
}

bool EventRoom(const PeerLink& link) {
    return Index(WrapAdd(link.eventTail, 1), link.eventMask) != Index(link.eventHead, link.eventMask);
}

bool ReadBit(const uint8_t* stream, int32_t& cursor) {
    uint32_t n = static_cast<uint32_t>(cursor++);
    return (stream[n >> 3] >> (n & 7)) & 1;
}

// Walks a data packet's stream as the reader will: every entry ends inside
// the stream's bits and every data bit index lies in the 18 data bytes.
bool StreamIsWellFormed(const uint8_t* stream, int32_t bits) {
    int32_t cursor = 0;
    while (cursor < bits) {
        if (!ReadBit(stream, cursor)) continue;
        bool more = true;
        while (more) {
            if (bits - cursor < 10) return false;
            cursor += 1;
            uint32_t index = 0;
            for (int i = 0; i < 8; ++i) index |= uint32_t{ReadBit(stream, cursor)} << i;
            if (index >= kInputDataBits) return false;
            more = ReadBit(stream, cursor);
        }
    }
    return true;
}

void SetDataBit(InputRecord& record, uint32_t index, bool value) {
    uint8_t bit = static_cast<uint8_t>(1u << (index & 7));
    if (value) record.data[index >> 3] |= bit;
    else record.data[index >> 3] &= static_cast<uint8_t>(~bit);
}

bool DataBit(const InputRecord& record, uint32_t index) { return (record.data[index >> 3] >> (index & 7)) & 1; }

uint32_t DataSize(const InputRecord& record) { return record.size > kInputDataBytes ? kInputDataBytes : record.size; }

void WritePacketHandlers() {
    platform::WriteClassTable(
        image::kPacketHandlerTable,
        {0, GUEST_ADDRESS_OF(HandleHello), GUEST_ADDRESS_OF(HandleHelloAnswer), GUEST_ADDRESS_OF(HandleDataPacket),
         GUEST_ADDRESS_OF(HandlePing), GUEST_ADDRESS_OF(HandlePong)});
}

}  // namespace

uint64_t LinkNow() { return platform::ReadTimerTicks(); }

double ScaledTime(uint64_t ticks) { return static_cast<double>(ticks) * (LoadDouble(kScaledTimeFactor) / Frequency()); }

uint32_t PeerPacketSize(GuestAddress packet) {
    switch (Load8(packet + 2)) {
        case kPacketHello:
            return sizeof(HelloPacket) - 4;
        case kPacketHelloAnswer:
            return sizeof(HelloAnswerPacket) - 4;
        case kPacketData:
            return kDataPacketHeadBytes - 4 + (uint32_t{Load16(packet + 28)} + 7) / 8;
        case kPacketPing:
            return sizeof(PingPacket) - 4;
        case kPacketPong:
            return sizeof(PongPacket) - 4;
        default:
            return 0;
    }
}
GUEST_ROUTINE_AT(0x821825C8, PeerPacketSize);

void WriteBitOne(GuestAddress stream, GuestPtr<be<int32_t>> cursor) {
    uint32_t n = static_cast<uint32_t>(cursor->get());
    Store8(stream + (n >> 3), static_cast<uint8_t>(Load8(stream + (n >> 3)) | (1u << (n & 7))));
    *cursor = static_cast<int32_t>(n + 1);
}
GUEST_ROUTINE_AT(0x82182630, WriteBitOne);

void WriteBitZero(GuestAddress stream, GuestPtr<be<int32_t>> cursor) {
    uint32_t n = static_cast<uint32_t>(cursor->get());
    Store8(stream + (n >> 3), static_cast<uint8_t>(Load8(stream + (n >> 3)) & ~(1u << (n & 7))));
    *cursor = static_cast<int32_t>(n + 1);
}
GUEST_ROUTINE_AT(0x82182670, WriteBitZero);

void WriteBitByte(GuestAddress stream, GuestPtr<be<int32_t>> cursor, uint32_t value) {
    for (int i = 0; i < 8; ++i) {
        if ((value >> i) & 1) WriteBitOne(stream, cursor);
        else WriteBitZero(stream, cursor);
    }
}
GUEST_ROUTINE_AT(0x821826B0, WriteBitByte);

uint8_t ReadBitByte(GuestAddress stream, GuestPtr<be<int32_t>> cursor) {
    int32_t at = *cursor;
    uint8_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<uint8_t>(ReadBit(HostPtr(stream), at) << i);
    *cursor = at;
    return value;
}
GUEST_ROUTINE_AT(0x82182720, ReadBitByte);

uint32_t GetPeerSlotStatus(GuestPtr<PeerLink> link, int32_t slot, GuestPtr<be<int32_t>> out) {
    const SlotStatus& status = link->peerSlots[slot & 1];
    *out = status.latestFrame;
    return status.closed == 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82182788, GetPeerSlotStatus);

void StoreSentSample(GuestPtr<PeerLink> link, GuestPtr<InputRecord> record) {
    int32_t tag = record->tag;
    std::memcpy(&link->sentHistory[TagSlot(tag, 10)], record.Get(), sizeof(InputRecord));
    link->localSamples[TagSlot(tag, 40)] = link->localAdvantage;
    link->peerSamples[TagSlot(tag, 40)] = link->peerAdvantage;
}
GUEST_ROUTINE_AT(0x821827B8, StoreSentSample);

void ComputeFrameAdvantage(GuestPtr<PeerLink> link, int32_t currentFrame) {
    float product = link->roundTrip * static_cast<float>(link->owner->framesPerSecond);
    int32_t ahead = ConvertToS32Saturating(product);
    link->localAdvantage = WrapSub(WrapAdd(link->receiveRecord.tag, ahead), currentFrame);
}
GUEST_ROUTINE_AT(0x82182850, ComputeFrameAdvantage);

int32_t ComputeStallFrames(GuestPtr<PeerLink> link) {
    // Summed wide: the samples are 32-bit and forty of them may not fit.
    int64_t local = 0, peer = 0;
    for (int i = 0; i < 40; ++i) {
        local += link->localSamples[i];
        peer += link->peerSamples[i];
    }
    float m = LoadFloat(kStallSampleFactor);
    float a = static_cast<float>(local) * m;
    float b = static_cast<float>(peer) * m;
    if (!(b > a)) return 0;
    float h = LoadFloat(kStallRounding);
    int32_t n = ConvertToS32Saturating(std::fmaf(b - a, h, h));
    if (n < 3) return 0;
    return n > 9 ? 9 : n;
}
GUEST_ROUTINE_AT(0x821828B8, ComputeStallFrames);

uint32_t HandlePong(GuestPtr<PeerLink> link, GuestAddress packet, uint32_t length) {
    if (length < sizeof(PongPacket)) return 0;
    GuestPtr<PongPacket> pong(packet);
    double roundTrip = Seconds(LinkNow()) - static_cast<double>(pong->sendTime.get());
    // Departure: the echoed time is the peer's word: a round trip that is not a finite,
    // non-negative number is ignored and one above the bound is cut to it (a
    // deliberate difference; the console took it as it came).
    if (std::isfinite(roundTrip) && roundTrip >= 0.0)
        link->roundTrip = static_cast<float>(roundTrip < kLatencyBound ? roundTrip : kLatencyBound);
    return 1;
}
GUEST_ROUTINE_AT(0x82182988, HandlePong);

void InitPacketQueue(GuestPtr<PeerLink> link) {
    uint64_t start = SecondsToTicks(LoadDouble(kLinkTimeInit));
    for (auto& entry : link->packetQueue) {
        entry.time = start;
        entry.packet[2] = 0;
    }
    link->packetHead = 0;
    link->packetTail = 0;
    link->packetMask = static_cast<int32_t>(kPacketQueueEntries - 1);
}
GUEST_ROUTINE_AT(0x821829F8, InitPacketQueue);

uint32_t PushLinkEvent(GuestPtr<PeerLink> link, GuestPtr<LinkEvent> event) {
    PeerLink& l = *link;
    if (!EventRoom(l)) return 0;
    std::memcpy(&l.events[Index(l.eventTail, l.eventMask)], event.Get(), sizeof(LinkEvent));
    l.eventTail = static_cast<int32_t>(Index(WrapAdd(l.eventTail, 1), l.eventMask));
    return 1;
}
GUEST_ROUTINE_AT(0x82182A60, PushLinkEvent);

GuestAddress CreatePeerLink(GuestPtr<PeerLink> link, GuestPtr<NetMatch> owner, GuestAddress endpoint, uint32_t mode) {
    WritePacketHandlers();
    std::memset(HostPtr(link.Address()), 0, sizeof(PeerLink));
    PeerLink& l = *link;
    l.owner = owner;
    l.endpoint = endpoint;
    l.mode = mode;
    l.state = kLinkCreated;
    l.ownId =
        static_cast<uint16_t>(CallVirtual<int32_t>(owner->generator, platform::kRandomSourceIntRangeSlot, 1, 65535));
    InitPacketQueue(link);
    for (auto& event : l.events) event.kind = 0xFFFFFFFFu;
    l.eventMask = static_cast<int32_t>(kLinkEventEntries - 1);
    l.answersNeeded = 0;
    l.peerAnswersNeeded = kHelloAnswersNeeded;
    uint64_t start = SecondsToTicks(LoadDouble(kLinkTimeInit));
    l.lastSendTime = start;
    l.lastDataTime = start;
    l.startTime = start;
    l.lastAcceptedTime = start;
    l.outgoingMask = static_cast<int32_t>(kOutgoingRecordEntries - 1);
    ClearInputRecord(l.receiveRecord);
    ClearInputRecord(l.lastEncoded);
    ClearInputRecord(l.lastAcknowledged);
    l.roundTrip = 0.0f;
    return link.Address();
}
GUEST_ROUTINE_AT(0x82182BC0, CreatePeerLink);

void CheckPeerReady(GuestPtr<PeerLink> link) {
    if (static_cast<uint32_t>(link->peerAnswersNeeded.get()) < 2) {
        QueueEvent(link, kEventConnected);
        link->state = kLinkConnected;
    }
}
GUEST_ROUTINE_AT(0x82182DB8, CheckPeerReady);

uint32_t PopLinkEvent(GuestPtr<PeerLink> link, GuestPtr<LinkEvent> out) {
    PeerLink& l = *link;
    if (Index(l.eventHead, l.eventMask) == Index(l.eventTail, l.eventMask)) return 0;
    std::memcpy(out.Get(), &l.events[Index(l.eventHead, l.eventMask)], sizeof(LinkEvent));
    l.eventHead = static_cast<int32_t>(Index(WrapAdd(l.eventHead, 1), l.eventMask));
    return 1;
}
GUEST_ROUTINE_AT(0x82182E18, PopLinkEvent);

uint32_t PushPacketQueue(GuestPtr<PeerLink> link, uint64_t time, GuestAddress packet) {
    PeerLink& l = *link;
    uint32_t tail = Index(l.packetTail, l.packetMask);
    if (Index(WrapAdd(l.packetTail, 1), l.packetMask) == Index(l.packetHead, l.packetMask)) return 0;
    QueuedPacket& entry = l.packetQueue[tail];
    entry.time = time;
    // Departure: only the packet's own bytes: the console copied a whole entry's worth
    // from wherever the packet was built.
    uint32_t bytes = 4 + PeerPacketSize(packet);
    if (bytes > kPacketCapacity) bytes = kPacketCapacity;
    std::memcpy(entry.packet, HostPtr(packet), bytes);
    l.packetTail = static_cast<int32_t>(Index(WrapAdd(l.packetTail, 1), l.packetMask));
    return 1;
}
GUEST_ROUTINE_AT(0x82182E60, PushPacketQueue);

void FlushPeerPackets(GuestPtr<PeerLink> link) {
    for (int32_t i = link->packetHead; Index(i, link->packetMask) != Index(link->packetTail, link->packetMask);
         i = WrapAdd(i, 1)) {
        GuestAddress packet = ToGuest(&link->packetQueue[Index(i, link->packetMask)].packet[0]).Address();
        uint32_t bytes = 4 + PeerPacketSize(packet);
        if (bytes > kPacketCapacity) bytes = kPacketCapacity;
        CallVirtual<void>(link->endpoint, kEndpointSendSlot, packet, bytes);
    }
    link->packetHead = 0;
    link->packetTail = 0;
}
GUEST_ROUTINE_AT(0x82182F00, FlushPeerPackets);

uint32_t HandleDataPacket(GuestPtr<PeerLink> link, GuestAddress packet, uint32_t length) {
    if (link->state != kLinkConnected) return 0;
    // The console's handler had no length and trusted the packet: it read
    // stale bytes past a short packet, wrote data bits up to index 255 past
    // the 18 data bytes and followed change chains past the stream.
    // Departure: a packet shorter than its stream, with a size byte above 18,
    // or whose stream does not parse within its bits is refused before anything
    // is delivered (a deliberate difference).
    if (length < kDataPacketHeadBytes) return 0;
    GuestPtr<DataPacket> p(packet);
    int32_t bits = p->bits;
    if (kDataPacketHeadBytes + (static_cast<uint32_t>(bits) + 7) / 8 > length) return 0;
    if (p->size > kInputDataBytes) return 0;
    const uint8_t* stream = p->stream;
    if (!StreamIsWellFormed(stream, bits)) return 0;

    PeerLink& l = *link;
    l.lastDataTime = LinkNow();
    std::memcpy(l.peerSlots, p->slots, sizeof(l.peerSlots));
    if (bits != 0) {
        InputRecord& received = l.receiveRecord;
        received.size = p->size;
        if (received.tag < 0) received.tag = WrapSub(p->firstSequence, 1);
        int32_t j = p->firstSequence;
        int32_t cursor = 0;
        GuestStackFrame frame(sizeof(LinkEvent));
        GuestPtr<LinkEvent> event = frame.Alloc<LinkEvent>();
        event->kind = kEventRecord;
        while (cursor < bits) {
            bool present = ReadBit(stream, cursor);
            // Departure: a record is taken only while the event ring has room for it; one
            // the full ring would have dropped stays undelivered, and the
            // peer's resend brings it again (a deliberate difference).
            bool inOrder = j == WrapAdd(received.tag, 1) && EventRoom(l);
            bool more = present;
            while (more) {
                bool value = ReadBit(stream, cursor);
                uint32_t index = 0;
                for (int i = 0; i < 8; ++i) index |= uint32_t{ReadBit(stream, cursor)} << i;
                if (inOrder) SetDataBit(received, index, value);
                more = ReadBit(stream, cursor);
            }
            if (inOrder) {
                received.tag = j;
                std::memcpy(event->payload, &received, sizeof(InputRecord));
                PushLinkEvent(link, event);
            }
            j = WrapAdd(j, 1);
        }
    }
    int32_t acknowledged = p->acknowledgement;
    while (Index(l.outgoingHead, l.outgoingMask) != Index(l.outgoingTail, l.outgoingMask)) {
        InputRecord& head = l.outgoing[Index(l.outgoingHead, l.outgoingMask)];
        if (!(head.tag < acknowledged)) break;
        std::memcpy(&l.lastAcknowledged, &head, sizeof(InputRecord));
        l.outgoingHead = static_cast<int32_t>(Index(WrapAdd(l.outgoingHead, 1), l.outgoingMask));
    }
    return 1;
}
GUEST_ROUTINE_AT(0x82182FA8, HandleDataPacket);

void QueuePeerPacket(GuestPtr<PeerLink> link, GuestAddress packet) {
    GuestPtr<PacketHead> head(packet);
    head->senderId = link->ownId;
    uint64_t now = LinkNow();
    link->lastSendTime = now;
    PushPacketQueue(link, now, packet);
    FlushPeerPackets(link);
}
GUEST_ROUTINE_AT(0x82183270, QueuePeerPacket);

void SendDataPacket(GuestPtr<PeerLink> link) {
    GuestStackFrame frame(sizeof(DataPacket) + 16);
    GuestPtr<DataPacket> p = frame.Alloc<DataPacket>();
    GuestPtr<be<int32_t>> cursor = frame.Alloc<be<int32_t>>();
    GuestAddress stream = ToGuest(&p->stream[0]).Address();
    PeerLink& l = *link;
    p->head.kind = kPacketData;
    *cursor = 0;
    if (Index(l.outgoingHead, l.outgoingMask) == Index(l.outgoingTail, l.outgoingMask)) {
        p->firstSequence = 0;
        p->size = 0;
    } else {
        const InputRecord& first = l.outgoing[Index(l.outgoingHead, l.outgoingMask)];
        p->firstSequence = first.tag;
        p->size = first.size;
        InputRecord previous = l.lastAcknowledged;
        for (int32_t i = l.outgoingHead; Index(i, l.outgoingMask) != Index(l.outgoingTail, l.outgoingMask);
             i = WrapAdd(i, 1)) {
            const InputRecord& record = l.outgoing[Index(i, l.outgoingMask)];
            int32_t mark = *cursor;
            uint32_t size = DataSize(record);
            if (std::memcmp(record.data, previous.data, size) != 0) {
                for (uint32_t b = 0; b < 8 * size; ++b) {
                    bool bit = DataBit(record, b);
                    if (bit == DataBit(previous, b)) continue;
                    WriteBitOne(stream, cursor);
                    if (bit) WriteBitOne(stream, cursor);
                    else WriteBitZero(stream, cursor);
                    WriteBitByte(stream, cursor, b);
                }
            }
            WriteBitZero(stream, cursor);
            // Departure: the console repeated every unacknowledged record however long
            // the packet grew, past the 512 bytes a received message holds,
            // and the link stalled.
            // Departure: the records that do not fit wait for a later packet (a
            // deliberate difference).
            if (kDataPacketHeadBytes + (static_cast<uint32_t>(cursor->get()) + 7) / 8 > kDataPacketLimit) {
                *cursor = mark;
                break;
            }
            l.lastEncoded = record;
            previous = record;
        }
    }
    p->bits = static_cast<uint16_t>(cursor->get());
    p->acknowledgement = l.receiveRecord.tag;
    std::memcpy(p->slots, l.owner->slots, sizeof(p->slots));
    QueuePeerPacket(link, p.Address());
}
GUEST_ROUTINE_AT(0x82183300, SendDataPacket);

uint32_t HandleHello(GuestPtr<PeerLink> link, GuestAddress packet, uint32_t length) {
    if (length < sizeof(HelloPacket)) return 0;
    GuestPtr<HelloPacket> hello(packet);
    if (link->peerId != 0 && hello->head.senderId != link->peerId) return 0;
    RaiseLatency(link->owner, hello->latency);
    link->peerAnswersNeeded = hello->answersNeeded;
    GuestStackFrame frame(sizeof(HelloAnswerPacket));
    GuestPtr<HelloAnswerPacket> answer = frame.Alloc<HelloAnswerPacket>();
    answer->head.kind = kPacketHelloAnswer;
    answer->nonce = hello->nonce;
    answer->sendTime = hello->sendTime;
    QueuePeerPacket(link, answer.Address());
    return 1;
}
GUEST_ROUTINE_AT(0x82183598, HandleHello);

uint32_t HandlePing(GuestPtr<PeerLink> link, GuestAddress packet, uint32_t length) {
    if (length < sizeof(PingPacket)) return 0;
    GuestPtr<PingPacket> ping(packet);
    GuestStackFrame frame(sizeof(PongPacket));
    GuestPtr<PongPacket> pong = frame.Alloc<PongPacket>();
    pong->head.kind = kPacketPong;
    pong->sendTime = ping->sendTime;
    QueuePeerPacket(link, pong.Address());
    link->peerAdvantage = static_cast<int32_t>(ping->advantage);
    return 1;
}
GUEST_ROUTINE_AT(0x82183638, HandlePing);

void SendHello(GuestPtr<PeerLink> link) {
    uint32_t number = CallVirtual<uint32_t>(link->owner->generator, platform::kRandomSourceNextValueSlot);
    link->helloNonce = number % 65535u;
    GuestStackFrame frame(sizeof(HelloPacket));
    GuestPtr<HelloPacket> hello = frame.Alloc<HelloPacket>();
    hello->head.kind = kPacketHello;
    hello->nonce = link->helloNonce;
    hello->reserved = 0;
    hello->sendTime = static_cast<float>(Seconds(LinkNow()));
    hello->latency = link->owner->latency;
    hello->answersNeeded = link->answersNeeded;
    QueuePeerPacket(link, hello.Address());
}
GUEST_ROUTINE_AT(0x821836A0, SendHello);

void SendInputRecord(GuestPtr<PeerLink> link, GuestPtr<InputRecord> record) {
    PeerLink& l = *link;
    if (l.state == kLinkConnected) {
        StoreSentSample(link, record);
        uint32_t next = Index(WrapAdd(l.outgoingTail, 1), l.outgoingMask);
        if (next != Index(l.outgoingHead, l.outgoingMask)) {
            std::memcpy(&l.outgoing[Index(l.outgoingTail, l.outgoingMask)], record.Get(), sizeof(InputRecord));
            l.outgoingTail = static_cast<int32_t>(next);
        }
    }
    SendDataPacket(link);
}
GUEST_ROUTINE_AT(0x82183768, SendInputRecord);

void UpdatePeerLink(GuestPtr<PeerLink> link) {
    FlushPeerPackets(link);
    PeerLink& l = *link;
    uint64_t now = LinkNow();
    switch (l.state) {
        case kLinkConnecting: {
            float interval =
                LoadFloat(l.answersNeeded == kHelloAnswersNeeded ? kHelloFirstInterval : image::kHelloInterval);
            if (ScaledTime(l.lastSendTime) > 0.0 && ScaledTime(now - l.lastSendTime) > interval) SendHello(link);
            if (Seconds(now - l.startTime) > l.owner->connectTimeout) {
                QueueEvent(link, kEventConnectTimeout);
                l.state = kLinkClosed;
            }
            break;
        }
        case kLinkHandshakeDone:
            CheckPeerReady(link);
            break;
        case kLinkConnected: {
            if (ScaledTime(l.lastDataTime) == 0.0 ||
                ScaledTime(now - l.lastDataTime) > LoadFloat(image::kKeepAliveInterval)) {
                SendDataPacket(link);
                l.lastDataTime = now;
            }
            if (ScaledTime(l.lastPingTime) == 0.0 || ScaledTime(now - l.lastPingTime) > 1.0) {
                GuestStackFrame frame(sizeof(PingPacket));
                GuestPtr<PingPacket> ping = frame.Alloc<PingPacket>();
                ping->head.kind = kPacketPing;
                ping->advantage = static_cast<int8_t>(static_cast<uint8_t>(l.localAdvantage.get() & 0xFF));
                ping->sendTime = static_cast<float>(ScaledTime(now));
                QueuePeerPacket(link, ping.Address());
                l.lastPingTime = now;
            }
            if (ScaledTime(l.lastAcceptedTime) + LoadFloat(image::kLossTimeout) < ScaledTime(now) &&
                l.lostRaised == 0) {
                QueueEvent(link, kEventLost);
                l.state = kLinkClosed;
                l.lostRaised = 1;
            }
            break;
        }
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x821837E0, UpdatePeerLink);

uint32_t HandleHelloAnswer(GuestPtr<PeerLink> link, GuestAddress packet, uint32_t length) {
    if (length < sizeof(HelloAnswerPacket)) return 0;
    GuestPtr<HelloAnswerPacket> answer(packet);
    PeerLink& l = *link;
    if (l.state != kLinkConnecting) return answer->head.senderId == l.peerId ? 1 : 0;
    if (answer->nonce != l.helloNonce) return 0;
    if (l.firstAnswerRaised == 0) {
        QueueEvent(link, kEventFirstAnswer);
        l.firstAnswerRaised = 1;
    }
    l.answersNeeded = l.answersNeeded - 1;
    if (l.answersNeeded == 0) {
        l.state = kLinkHandshakeDone;
        l.receiveRecord.tag = kNoTag;
        l.peerId = answer->head.senderId;
        CheckPeerReady(link);
    } else {
        if (l.answersNeeded < 4) {
            // The echoed time is the peer's word: narrowed to a float only
            // once it is known to fit (RaiseLatency refuses the rest).
            double roundTrip = Seconds(LinkNow()) - static_cast<double>(answer->sendTime.get());
            if (std::isfinite(roundTrip))
                RaiseLatency(l.owner, static_cast<float>(std::clamp(roundTrip, -1.0, kLatencyBound)));
        }
        QueueEvent(link, kEventAnswer, kHelloAnswersNeeded, kHelloAnswersNeeded - l.answersNeeded);
        SendHello(link);
    }
    return 1;
}
GUEST_ROUTINE_AT(0x82183B20, HandleHelloAnswer);

void StartPeerLink(GuestPtr<PeerLink> link) {
    link->state = kLinkConnecting;
    link->answersNeeded = kHelloAnswersNeeded;
    link->peerAnswersNeeded = kHelloAnswersNeeded;
    SendHello(link);
    link->startTime = LinkNow();
}
GUEST_ROUTINE_AT(0x82183C70, StartPeerLink);

uint32_t DispatchPeerPacket(GuestPtr<PeerLink> link, GuestAddress packet, uint32_t length) {
    if (length < sizeof(PacketHead)) return 0;
    GuestPtr<PacketHead> head(packet);
    uint8_t kind = head->kind;
    if (head->senderId != link->peerId && kind != kPacketHello && kind != kPacketHelloAnswer) return 0;
    if (kind == 0 || kind > kPacketPong) return 0;
    GuestAddress handler = Load32(image::kPacketHandlerTable + 4u * kind);
    uint32_t handled = CallGuest<uint32_t>(handler, link, packet, length);
    if (handled != 0) link->lastAcceptedTime = LinkNow();
    return handled;
}
GUEST_ROUTINE_AT(0x82183CF8, DispatchPeerPacket);

}  // namespace game::online

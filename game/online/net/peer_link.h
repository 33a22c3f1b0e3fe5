// The channel to the other machine of a two-player online fight: handshake,
// round trip, the acknowledged and delta-coded stream of input records, frame
// drift and loss of the peer; and the packets two links exchange.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/online/net/input_delay.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::online {

struct NetMatch;

// ---- image data -------------------------------------------------------------
inline constexpr GuestAddress kLinkTimeInit = image::kAt82007CA8;       // double K: initial times are K x frequency
inline constexpr GuestAddress kScaledTimeFactor = image::kAt82006828;   // double S: scaled time = ticks x S / frequency
inline constexpr GuestAddress kHelloFirstInterval = image::kHalf;       // float: resend before any answer; also H
inline constexpr GuestAddress kStallSampleFactor = image::kAt820040D8;  // float M
inline constexpr GuestAddress kStallRounding = kHelloFirstInterval;     // float H

// ---- packets ----------------------------------------------------------------
enum PacketKind : uint8_t {
    kPacketHello = 1,
    kPacketHelloAnswer = 2,
    kPacketData = 3,
    kPacketPing = 4,
    kPacketPong = 5,
};

struct PacketHead {
    be<uint16_t> senderId;  // +0x00  the sender's own link id
    uint8_t kind;           // +0x02
    uint8_t reserved;       // +0x03
};
static_assert(sizeof(PacketHead) == 4);

struct HelloPacket {
    PacketHead head;            // +0x00
    be<uint32_t> nonce;         // +0x04  0..65534
    be<uint32_t> reserved;      // +0x08
    be<float> sendTime;         // +0x0C  seconds
    be<float> latency;          // +0x10  the sender's latency estimate
    be<int32_t> answersNeeded;  // +0x14
};
static_assert(offsetof(HelloPacket, nonce) == 4);
static_assert(offsetof(HelloPacket, sendTime) == 12);
static_assert(offsetof(HelloPacket, latency) == 16);
static_assert(offsetof(HelloPacket, answersNeeded) == 20);
static_assert(sizeof(HelloPacket) == 24);

struct HelloAnswerPacket {
    PacketHead head;     // +0x00
    be<uint32_t> nonce;  // +0x04
    be<float> sendTime;  // +0x08  copied from the hello
};
static_assert(offsetof(HelloAnswerPacket, sendTime) == 8);
static_assert(sizeof(HelloAnswerPacket) == 12);

inline constexpr uint32_t kPacketCapacity = 4128;  // bytes of one outgoing queue entry
inline constexpr uint32_t kDataPacketHeadBytes = 31;
// What the endpoint's messages hold: a data packet stops taking records
// before it would pass this.
inline constexpr uint32_t kDataPacketLimit = 512;
// A change's data bit index must lie inside the 18 data bytes.
inline constexpr uint32_t kInputDataBits = kInputDataBytes * 8;

struct SlotStatus {
    uint8_t closed;           // +0x00  0 = open
    uint8_t pad_01[3];        // +0x01
    be<int32_t> latestFrame;  // +0x04  highest tag stored for the slot
};
static_assert(sizeof(SlotStatus) == 8);

struct DataPacket {
    PacketHead head;                                         // +0x00
    SlotStatus slots[2];                                     // +0x04  the sender's net match +24..+39
    be<int32_t> firstSequence;                               // +0x14  tag of the oldest record held, 0 when none
    be<int32_t> acknowledgement;                             // +0x18  tag of the sender's receive record
    be<uint16_t> bits;                                       // +0x1C  bits in the stream
    uint8_t size;                                            // +0x1E  data size of the oldest record
    uint8_t stream[kPacketCapacity - kDataPacketHeadBytes];  // +0x1F  bit n is bit (n mod 8) of stream[n / 8]
};
static_assert(offsetof(DataPacket, slots) == 4);
static_assert(offsetof(DataPacket, firstSequence) == 20);
static_assert(offsetof(DataPacket, acknowledgement) == 24);
static_assert(offsetof(DataPacket, bits) == 28);
static_assert(offsetof(DataPacket, size) == 30);
static_assert(offsetof(DataPacket, stream) == kDataPacketHeadBytes);
static_assert(sizeof(DataPacket) == kPacketCapacity);

struct PingPacket {
    PacketHead head;      // +0x00
    int8_t advantage;     // +0x04  low byte of the sender's frame advantage
    uint8_t reserved[3];  // +0x05
    be<float> sendTime;   // +0x08  scaled units
};
static_assert(offsetof(PingPacket, sendTime) == 8);
static_assert(sizeof(PingPacket) == 12);

struct PongPacket {
    PacketHead head;     // +0x00
    be<float> sendTime;  // +0x04  the ping's, copied back
};
static_assert(sizeof(PongPacket) == 8);

// ---- the link ---------------------------------------------------------------
enum LinkState : uint32_t {
    kLinkCreated = 0,
    kLinkConnecting = 1,
    kLinkHandshakeDone = 2,
    kLinkConnected = 3,
    kLinkClosed = 4,
};

enum LinkEventKind : uint32_t {
    kEventFirstAnswer = 0,
    kEventAnswer = 1,
    kEventConnected = 2,
    kEventConnectTimeout = 3,
    kEventRecord = 4,
    kEventAllConnected = 5,
    kEventWait = 6,
    kEventLost = 7,
};

struct LinkEvent {
    be<uint32_t> kind;    // +0x00
    uint8_t payload[24];  // +0x04  words, or an InputRecord for kind 4
};
static_assert(sizeof(LinkEvent) == 28);

inline constexpr uint32_t kPacketQueueEntries = 64;
inline constexpr uint32_t kLinkEventEntries = 64;
inline constexpr uint32_t kOutgoingRecordEntries = 64;
inline constexpr int32_t kHelloAnswersNeeded = 5;

struct QueuedPacket {
    be<uint64_t> time;                // +0x000
    uint8_t packet[kPacketCapacity];  // +0x008
};
static_assert(sizeof(QueuedPacket) == 4136);

struct PeerLink {
    GuestPtr<NetMatch> owner;                       // +0x00000
    be<uint32_t> endpoint;                          // +0x00004  the owner's ReceiveQueue-derived endpoint
    be<uint32_t> mode;                              // +0x00008  1 remote slot (active), 0 local slot
    be<uint32_t> state;                             // +0x0000C  LinkState
    be<uint16_t> ownId;                             // +0x00010  1..65535
    be<uint16_t> peerId;                            // +0x00012  0 until the handshake completes
    uint8_t firstAnswerRaised;                      // +0x00014
    uint8_t pad_15[3];                              // +0x00015
    be<uint64_t> lastSendTime;                      // +0x00018
    SlotStatus peerSlots[2];                        // +0x00020  from the peer's last data packet
    QueuedPacket packetQueue[kPacketQueueEntries];  // +0x00030
    be<int32_t> packetHead;                         // +0x40A30
    be<int32_t> packetTail;                         // +0x40A34
    be<int32_t> packetMask;                         // +0x40A38  63
    uint8_t pad_40A3C[4];                           // +0x40A3C
    LinkEvent events[kLinkEventEntries];            // +0x40A40
    be<int32_t> eventHead;                          // +0x41140
    be<int32_t> eventTail;                          // +0x41144
    be<int32_t> eventMask;                          // +0x41148  63
    uint8_t pad_4114C[4];                           // +0x4114C
    be<uint64_t> startTime;                         // +0x41150
    be<uint32_t> helloNonce;                        // +0x41158
    be<int32_t> answersNeeded;                      // +0x4115C
    be<int32_t> peerAnswersNeeded;                  // +0x41160
    uint8_t pad_41164[4];                           // +0x41164
    be<uint64_t> lastDataTime;                      // +0x41168
    InputRecord outgoing[kOutgoingRecordEntries];   // +0x41170  not yet acknowledged
    be<int32_t> outgoingHead;                       // +0x41770
    be<int32_t> outgoingTail;                       // +0x41774
    be<int32_t> outgoingMask;                       // +0x41778  63
    InputRecord receiveRecord;                      // +0x4177C  last delivered in order
    InputRecord lastEncoded;                        // +0x41794
    InputRecord lastAcknowledged;                   // +0x417AC  base of the delta coding
    be<float> roundTrip;                            // +0x417C4  seconds
    be<uint64_t> lastPingTime;                      // +0x417C8
    be<int32_t> localAdvantage;                     // +0x417D0
    be<int32_t> peerAdvantage;                      // +0x417D4
    be<int32_t> localSamples[40];                   // +0x417D8  by tag mod 40
    be<int32_t> peerSamples[40];                    // +0x41878
    InputRecord sentHistory[10];                    // +0x41918  by tag mod 10
    be<uint64_t> lastAcceptedTime;                  // +0x41A08
    uint8_t lostRaised;                             // +0x41A10
    uint8_t pad_41A11[7];                           // +0x41A11
};
static_assert(offsetof(PeerLink, state) == 12);
static_assert(offsetof(PeerLink, ownId) == 16);
static_assert(offsetof(PeerLink, peerId) == 18);
static_assert(offsetof(PeerLink, firstAnswerRaised) == 20);
static_assert(offsetof(PeerLink, lastSendTime) == 24);
static_assert(offsetof(PeerLink, peerSlots) == 32);
static_assert(offsetof(PeerLink, packetQueue) == 48);
static_assert(offsetof(PeerLink, packetHead) == 264752);
static_assert(offsetof(PeerLink, packetTail) == 264756);
static_assert(offsetof(PeerLink, packetMask) == 264760);
static_assert(offsetof(PeerLink, events) == 264768);
static_assert(offsetof(PeerLink, eventHead) == 266560);
static_assert(offsetof(PeerLink, eventTail) == 266564);
static_assert(offsetof(PeerLink, eventMask) == 266568);
static_assert(offsetof(PeerLink, startTime) == 266576);
static_assert(offsetof(PeerLink, helloNonce) == 266584);
static_assert(offsetof(PeerLink, answersNeeded) == 266588);
static_assert(offsetof(PeerLink, peerAnswersNeeded) == 266592);
static_assert(offsetof(PeerLink, lastDataTime) == 266600);
static_assert(offsetof(PeerLink, outgoing) == 266608);
static_assert(offsetof(PeerLink, outgoingHead) == 268144);
static_assert(offsetof(PeerLink, outgoingTail) == 268148);
static_assert(offsetof(PeerLink, outgoingMask) == 268152);
static_assert(offsetof(PeerLink, receiveRecord) == 268156);
static_assert(offsetof(PeerLink, lastEncoded) == 268180);
static_assert(offsetof(PeerLink, lastAcknowledged) == 268204);
static_assert(offsetof(PeerLink, roundTrip) == 268228);
static_assert(offsetof(PeerLink, lastPingTime) == 268232);
static_assert(offsetof(PeerLink, localAdvantage) == 268240);
static_assert(offsetof(PeerLink, peerAdvantage) == 268244);
static_assert(offsetof(PeerLink, localSamples) == 268248);
static_assert(offsetof(PeerLink, peerSamples) == 268408);
static_assert(offsetof(PeerLink, sentHistory) == 268568);
static_assert(offsetof(PeerLink, lastAcceptedTime) == 268808);
static_assert(offsetof(PeerLink, lostRaised) == 268816);
static_assert(sizeof(PeerLink) == 268824);

// ---- routines, in guest-address order --------------------------------------
// Body length of a packet by its kind (20, 8, 27 + ceil(bits / 8), 8, 4; 0
// for other kinds) (guest 0x821825C8).
uint32_t PeerPacketSize(GuestAddress packet);
void WriteBitOne(GuestAddress stream, GuestPtr<be<int32_t>> cursor);                           // guest 0x82182630
void WriteBitZero(GuestAddress stream, GuestPtr<be<int32_t>> cursor);                          // guest 0x82182670
void WriteBitByte(GuestAddress stream, GuestPtr<be<int32_t>> cursor, uint32_t value);          // guest 0x821826B0
uint8_t ReadBitByte(GuestAddress stream, GuestPtr<be<int32_t>> cursor);                        // guest 0x82182720
uint32_t GetPeerSlotStatus(GuestPtr<PeerLink> link, int32_t slot, GuestPtr<be<int32_t>> out);  // 0x82182788
void StoreSentSample(GuestPtr<PeerLink> link, GuestPtr<InputRecord> record);                   // guest 0x821827B8
void ComputeFrameAdvantage(GuestPtr<PeerLink> link, int32_t currentFrame);                     // guest 0x82182850
int32_t ComputeStallFrames(GuestPtr<PeerLink> link);                                           // guest 0x821828B8
uint32_t HandlePong(GuestPtr<PeerLink> link, GuestAddress packet, uint32_t length);            // guest 0x82182988
void InitPacketQueue(GuestPtr<PeerLink> link);                                                 // guest 0x821829F8
uint32_t PushLinkEvent(GuestPtr<PeerLink> link, GuestPtr<LinkEvent> event);                    // guest 0x82182A60
GuestAddress CreatePeerLink(GuestPtr<PeerLink> link, GuestPtr<NetMatch> owner, GuestAddress endpoint,
                            uint32_t mode);                                             // guest 0x82182BC0
void CheckPeerReady(GuestPtr<PeerLink> link);                                           // guest 0x82182DB8
uint32_t PopLinkEvent(GuestPtr<PeerLink> link, GuestPtr<LinkEvent> out);                // guest 0x82182E18
uint32_t PushPacketQueue(GuestPtr<PeerLink> link, uint64_t time, GuestAddress packet);  // guest 0x82182E60
void FlushPeerPackets(GuestPtr<PeerLink> link);                                         // guest 0x82182F00
// 1 when handled; 0 when the link is not connected or the packet is
// malformed (guest 0x82182FA8).
uint32_t HandleDataPacket(GuestPtr<PeerLink> link, GuestAddress packet, uint32_t length);
void QueuePeerPacket(GuestPtr<PeerLink> link, GuestAddress packet);                         // guest 0x82183270
void SendDataPacket(GuestPtr<PeerLink> link);                                               // guest 0x82183300
uint32_t HandleHello(GuestPtr<PeerLink> link, GuestAddress packet, uint32_t length);        // guest 0x82183598
uint32_t HandlePing(GuestPtr<PeerLink> link, GuestAddress packet, uint32_t length);         // guest 0x82183638
void SendHello(GuestPtr<PeerLink> link);                                                    // guest 0x821836A0
void SendInputRecord(GuestPtr<PeerLink> link, GuestPtr<InputRecord> record);                // guest 0x82183768
void UpdatePeerLink(GuestPtr<PeerLink> link);                                               // guest 0x821837E0
uint32_t HandleHelloAnswer(GuestPtr<PeerLink> link, GuestAddress packet, uint32_t length);  // guest 0x82183B20
void StartPeerLink(GuestPtr<PeerLink> link);                                                // guest 0x82183C70
// The receive entry; the length is that of the received message. Answers the
// handler's result, 0 for a packet dropped unhandled (guest 0x82183CF8).
uint32_t DispatchPeerPacket(GuestPtr<PeerLink> link, GuestAddress packet, uint32_t length);

// The current time in counter ticks, and scaled time.
uint64_t LinkNow();
double ScaledTime(uint64_t ticks);

}  // namespace game::online

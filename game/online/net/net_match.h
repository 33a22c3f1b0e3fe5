// The lock-step object of an online fight: one player slot per fighter, the
// remote one fed over a peer link; submits the local pad word with the input
// delay, answers both words of a frame only when both are known, fixes the
// delay once connected and asks the game to wait when it runs ahead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/input/controller.h"
#include "game/online/net/input_delay.h"
#include "game/online/net/peer_link.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::online {

inline constexpr GuestAddress kConnectTimeoutSeconds = image::kAt82004D54;  // float of the game image
inline constexpr uint32_t kOnLinkEventSlot = 0;
inline constexpr uint32_t kNetMatchDeleteSlot = 1;
inline constexpr int32_t kFrameSentinel = 0x0EFFFFFF;
inline constexpr int32_t kWaitCheckPeriod = 240;
inline constexpr int32_t kMinInputDelay = 2;
inline constexpr int32_t kMaxInputDelay = 30;
// Latencies and round trips from the peer are cut to this many seconds.
inline constexpr double kLatencyBound = 0.5;

struct NetMatch {
    be<uint32_t> classWord;                 // +0x00
    be<uint32_t> endpoint;                  // +0x04  ReceiveQueue-derived endpoint
    GuestPtr<PeerLink> links[2];            // +0x08
    GuestPtr<InputDelayBuffer> buffers[2];  // +0x10
    SlotStatus slots[2];                    // +0x18  sent verbatim in every data packet
    be<uint32_t> generator;                 // +0x28  random source
    uint8_t startPending;                   // +0x2C
    uint8_t pad_2D[3];                      // +0x2D
    be<float> connectTimeout;               // +0x30  seconds
    be<int32_t> currentFrame;               // +0x34
    be<int32_t> frameLimit;                 // +0x38
    be<int32_t> word3C;                     // +0x3C  8
    be<int32_t> waitCheckFrame;             // +0x40
    uint8_t framesPerSecond;                // +0x44
    uint8_t pad_45[3];                      // +0x45
    be<float> latency;                      // +0x48  seconds
    uint8_t matchStarted;                   // +0x4C  derived class
    uint8_t pad_4D[3];                      // +0x4D
};
static_assert(offsetof(NetMatch, endpoint) == 4);
static_assert(offsetof(NetMatch, links) == 8);
static_assert(offsetof(NetMatch, buffers) == 16);
static_assert(offsetof(NetMatch, slots) == 24);
static_assert(offsetof(NetMatch, generator) == 40);
static_assert(offsetof(NetMatch, startPending) == 44);
static_assert(offsetof(NetMatch, connectTimeout) == 48);
static_assert(offsetof(NetMatch, currentFrame) == 52);
static_assert(offsetof(NetMatch, frameLimit) == 56);
static_assert(offsetof(NetMatch, word3C) == 60);
static_assert(offsetof(NetMatch, waitCheckFrame) == 64);
static_assert(offsetof(NetMatch, framesPerSecond) == 68);
static_assert(offsetof(NetMatch, latency) == 72);
static_assert(offsetof(NetMatch, matchStarted) == 76);
static_assert(sizeof(NetMatch) == 80);

// Writes the base class's table (image::kNetMatchBaseClass) and returns it.
GuestAddress NetMatchBaseClass();

// Creates the slot's link and delay buffer; starts the link when mode is 1
// (guest 0x821815A0; also called OpenPeerLinkSide).
void CreateNetMatchLinks(GuestPtr<NetMatch> match, int32_t slot, uint32_t mode);
// The first slot's delay whose link is idle, 0 when both are active (guest 0x82181638).
int32_t GetLocalDelay(GuestPtr<NetMatch> match);
void DrainLinkEvents(GuestPtr<NetMatch> match);      // guest 0x82181680
void OnAllLinksConnected(GuestPtr<NetMatch> match);  // guest 0x821816F8
// Hands a received packet of `length` bytes to every active link (guest 0x82181828).
void OfferPacket(GuestPtr<NetMatch> match, GuestAddress packet, uint32_t length);
// Also called SendLocalInput.
uint32_t SubmitLocalInput(GuestPtr<NetMatch> match, int32_t slot, GuestAddress data, uint32_t size);  // 0x82181878
// Also called ReceiveFrameInput.
uint32_t GetFrameInputs(GuestPtr<NetMatch> match, GuestAddress out, uint32_t outSize);  // 0x82181948
// Also called AdvanceLinkFrame.
void AdvanceNetFrame(GuestPtr<NetMatch> match);              // guest 0x82181A20
void RaiseLatency(GuestPtr<NetMatch> match, float seconds);  // guest 0x82181A30
void DestroyNetMatch(GuestPtr<NetMatch> match);              // guest 0x82181A48
// Also called PollOnlineMatch.
void UpdateNetMatch(GuestPtr<NetMatch> match);                                                   // guest 0x82181B20
void DispatchLinkEvent(GuestPtr<NetMatch> match, GuestPtr<LinkEvent> event, int32_t linkIndex);  // 0x82181D38
GuestAddress DeleteNetMatch(GuestPtr<NetMatch> match, uint32_t flags);                           // 0x82181DE8

// Writes the derived class's table (image::kNetRandomSourceClass) and returns it.
GuestAddress NetRandomSourceClass();

// Constructs the net match's base part (also called InitNetMatchBase; its
// record is NetMatch, also called PeerLinkPair): class table,
// endpoint, a new unseeded random source, the settings; returns the object
// (guest 0x821814C0).
GuestAddress ConstructPeerLinkPair(GuestAddress object, GuestAddress endpoint, uint32_t rate);

}  // namespace game::online

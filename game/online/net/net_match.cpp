#include "game/online/net/net_match.h"

#include <cmath>
#include <cstring>

#include "game/platform/random_source.h"
#include "game/online/net/receive_queue.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "game/platform/threads.h"

namespace game::online {

namespace {

GuestPtr<be<int32_t>> LocalWord(GuestStackFrame& frame) { return frame.Alloc<be<int32_t>>(); }

void SendEvent(GuestPtr<NetMatch> match, uint32_t kind, int32_t word0, int32_t linkIndex) {
    GuestStackFrame frame(sizeof(LinkEvent));
    GuestPtr<LinkEvent> event = frame.Alloc<LinkEvent>();
    event->kind = kind;
    Store32(event.Address() + 4, static_cast<uint32_t>(word0));
    CallVirtual<void>(match.Address(), kOnLinkEventSlot, event, linkIndex);
}

bool Active(GuestPtr<PeerLink> link) { return link && link->mode == 1; }

}  // namespace

GuestAddress NetMatchBaseClass() {
    return platform::WriteClassTable(image::kNetMatchBaseClass,
                                     {GUEST_ADDRESS_OF(DispatchLinkEvent), GUEST_ADDRESS_OF(DeleteNetMatch)});
}

void CreateNetMatchLinks(GuestPtr<NetMatch> match, int32_t slot, uint32_t mode) {
    GuestPtr<PeerLink> link(platform::OperatorNew(sizeof(PeerLink)));
    CreatePeerLink(link, match, match->endpoint, mode);
    match->links[slot & 1] = link;
    GuestPtr<InputDelayBuffer> buffer(platform::OperatorNew(sizeof(InputDelayBuffer)));
    InitInputDelayBuffer(buffer);
    match->buffers[slot & 1] = buffer;
    if (mode == 1) StartPeerLink(link);
}
GUEST_ROUTINE_AT(0x821815A0, CreateNetMatchLinks);

int32_t GetLocalDelay(GuestPtr<NetMatch> match) {
    for (int s = 0; s < 2; ++s)
        if (match->links[s] && match->links[s]->mode == 0) return match->buffers[s]->delay;
    return 0;
}
GUEST_ROUTINE_AT(0x82181638, GetLocalDelay);

void DrainLinkEvents(GuestPtr<NetMatch> match) {
    GuestStackFrame frame(sizeof(LinkEvent));
    GuestPtr<LinkEvent> event = frame.Alloc<LinkEvent>();
    for (int32_t s = 0; s < 2; ++s) {
        GuestPtr<PeerLink> link = match->links[s];
        if (!link) continue;
        while (PopLinkEvent(link, event) != 0) CallVirtual<void>(match.Address(), kOnLinkEventSlot, event, s);
    }
}
GUEST_ROUTINE_AT(0x82181680, DrainLinkEvents);

void OnAllLinksConnected(GuestPtr<NetMatch> match) {
    if (match->startPending == 0) return;
    for (int s = 0; s < 2; ++s)
        if (Active(match->links[s]) && match->links[s]->state != kLinkConnected) return;
    // Departure: the latency is clamped where it is raised, so the product cannot wrap
    // the delay negative; the delay still stays in 2..30 (a deliberate
    // difference: the console stalled for good on a peer's NaN latency).
    int32_t n = WrapAdd(ConvertToS32Saturating(match->latency * static_cast<float>(match->framesPerSecond)), 2);
    if (n < kMinInputDelay) n = kMinInputDelay;
    if (n > kMaxInputDelay) n = kMaxInputDelay;
    for (int s = 0; s < 2; ++s) {
        GuestPtr<InputDelayBuffer> buffer = match->buffers[s];
        if (!buffer || buffer->delay != -1) continue;
        buffer->delay = Active(match->links[s]) ? 0 : n;
    }
    SendEvent(match, kEventAllConnected, 0, 0);
    match->startPending = 0;
}
GUEST_ROUTINE_AT(0x821816F8, OnAllLinksConnected);

void OfferPacket(GuestPtr<NetMatch> match, GuestAddress packet, uint32_t length) {
    for (int s = 0; s < 2; ++s)
        if (Active(match->links[s])) DispatchPeerPacket(match->links[s], packet, length);
}
GUEST_ROUTINE_AT(0x82181828, OfferPacket);

uint32_t SubmitLocalInput(GuestPtr<NetMatch> match, int32_t slot, GuestAddress data, uint32_t size) {
    if (match->startPending != 0) return 0;
    if (WrapSub(match->currentFrame, match->frameLimit) >= 1) return 0;
    // Departure: the slot indexes a two-entry array; the console did not check it.
    if (slot != 0 && slot != 1) return 0;
    GuestStackFrame frame(sizeof(InputRecord));
    GuestPtr<InputRecord> record = frame.Alloc<InputRecord>();
    InitInputRecord(record, match->currentFrame, data, size, 0);
    EnqueueInput(match->buffers[slot], record);
    int32_t tag = record->tag;
    if (tag != -1) {
        match->slots[slot].latestFrame = tag;
        for (int s = 0; s < 2; ++s)
            if (Active(match->links[s])) SendInputRecord(match->links[s], record);
    }
    return 1;
}
GUEST_ROUTINE_AT(0x82181878, SubmitLocalInput);

uint32_t GetFrameInputs(GuestPtr<NetMatch> match, GuestAddress out, uint32_t outSize) {
    if (match->startPending != 0) return 0;
    std::memset(HostPtr(out), 0, outSize);
    int32_t current = match->currentFrame;
    GuestStackFrame frame(sizeof(InputRecord));
    GuestPtr<InputRecord> record = frame.Alloc<InputRecord>();
    for (uint32_t s = 0; s < 2; ++s) {
        const SlotStatus& status = match->slots[s];
        if (status.closed == 0 || !(current > status.latestFrame)) {
            if (FetchInput(match->buffers[s], current, record) == 0) return 0;
            // Only the words the caller made room for are written.
            if (4 * s + 4 <= outSize) std::memcpy(HostPtr(out + 4 * s), record->data, 4);
        }
    }
    match->buffers[0]->lastConsumedFrame = current;
    match->buffers[1]->lastConsumedFrame = current;
    return 1;
}
GUEST_ROUTINE_AT(0x82181948, GetFrameInputs);

void AdvanceNetFrame(GuestPtr<NetMatch> match) { match->currentFrame = WrapAdd(match->currentFrame, 1); }
GUEST_ROUTINE_AT(0x82181A20, AdvanceNetFrame);

void RaiseLatency(GuestPtr<NetMatch> match, float seconds) {
    // Departure: latencies come from the peer's hello and from echoed times: what is not
    // a finite, non-negative number is ignored, and the estimate never passes
    // the bound (a deliberate difference).
    if (!std::isfinite(seconds) || seconds < 0.0f) return;
    if (seconds > static_cast<float>(kLatencyBound)) seconds = static_cast<float>(kLatencyBound);
    if (seconds > match->latency) match->latency = seconds;
}
GUEST_ROUTINE_AT(0x82181A30, RaiseLatency);

void DestroyNetMatch(GuestPtr<NetMatch> match) {
    for (int s = 0; s < 2; ++s) {
        platform::OperatorDelete(match->links[s].Address());
        match->links[s] = nullptr;
        platform::OperatorDelete(match->buffers[s].Address());
        match->buffers[s] = nullptr;
    }
    if (match->endpoint != 0) CallVirtual<GuestAddress>(match->endpoint, kEndpointDeleteSlot, 1u);
    match->endpoint = 0;
    if (match->generator != 0) CallVirtual<GuestAddress>(match->generator, platform::kRandomSourceDeleteSlot, 1u);
    match->generator = 0;
}
GUEST_ROUTINE_AT(0x82181A48, DestroyNetMatch);

void UpdateNetMatch(GuestPtr<NetMatch> match) {
    DeliverPackets(GuestPtr<ReceiveQueue>(match->endpoint), match);
    for (int s = 0; s < 2; ++s)
        if (Active(match->links[s])) UpdatePeerLink(match->links[s]);
    DrainLinkEvents(match);
    for (int s = 0; s < 2; ++s)
        if (match->links[s]) ComputeFrameAdvantage(match->links[s], match->currentFrame);

    GuestStackFrame frame(16);
    GuestPtr<be<int32_t>> peerFrame = LocalWord(frame);
    int32_t g = kFrameSentinel;
    for (int32_t s = 0; s < 2; ++s) {
        bool valid = true;
        int32_t m = kFrameSentinel;
        for (int l = 0; l < 2; ++l) {
            GuestPtr<PeerLink> link = match->links[l];
            if (!link || link->state != kLinkConnected) continue;
            valid = GetPeerSlotStatus(link, s, peerFrame) != 0 && valid;
            if (*peerFrame < m) m = *peerFrame;
        }
        if (match->slots[s].closed == 0 && match->slots[s].latestFrame < m) m = match->slots[s].latestFrame;
        if (valid && m < g) g = m;
    }
    if (g != kFrameSentinel) {
        match->frameLimit = g;
        if (g > 0)
            for (int s = 0; s < 2; ++s) TrimInputs(match->buffers[s], g - 1);
    }

    if (match->waitCheckFrame < match->currentFrame) {
        int32_t w = 0;
        for (int s = 0; s < 2; ++s) {
            if (!match->links[s]) continue;
            int32_t n = ComputeStallFrames(match->links[s]);
            if (n > w) w = n;
        }
        if (w > 0) {
            SendEvent(match, kEventWait, w, 0);
            match->waitCheckFrame = WrapAdd(match->currentFrame, kWaitCheckPeriod);
        }
    }
}
GUEST_ROUTINE_AT(0x82181B20, UpdateNetMatch);

void DispatchLinkEvent(GuestPtr<NetMatch> match, GuestPtr<LinkEvent> event, int32_t linkIndex) {
    switch (event->kind) {
        case kEventConnected:
            OnAllLinksConnected(match);
            break;
        case kEventRecord: {
            int32_t s = linkIndex & 1;
            if (match->slots[s].closed != 0) break;
            GuestPtr<InputRecord> record(event.Address() + 4);
            EnqueueInput(match->buffers[s], record);
            // Departure: a record the buffer refused does not move the slot's latest
            // frame back to -1 (a deliberate difference: the match would stall).
            if (record->tag != -1) match->slots[s].latestFrame = record->tag;
            break;
        }
        case kEventWait: {
            uint32_t fps = match->framesPerSecond;
            // Departure: a rate of 0 would divide by zero: no sleep then.
            if (fps == 0) break;
            uint32_t frames = Load32(event.Address() + 4);
            uint32_t ms = static_cast<uint32_t>(uint64_t{frames} * 1000u / fps);
            CallGuest<uint32_t>(GUEST_ADDRESS_OF(platform::SleepMilliseconds), ms);
            break;
        }
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x82181D38, DispatchLinkEvent);

GuestAddress DeleteNetMatch(GuestPtr<NetMatch> match, uint32_t flags) {
    DestroyNetMatch(match);
    if (flags & 1) platform::OperatorDelete(match.Address());
    return match.Address();
}
GUEST_ROUTINE_AT(0x82181DE8, DeleteNetMatch);

GuestAddress NetRandomSourceClass() {
    GuestAddress table = platform::WriteClassTable(
        image::kNetRandomSourceClass,
        {GUEST_ADDRESS_OF(platform::DestroyRandomSource), GUEST_ADDRESS_OF(platform::MersenneTwisterSeed),
         GUEST_ADDRESS_OF(platform::RandomSourceIntInRange), GUEST_ADDRESS_OF(platform::MersenneTwisterNext),
         GUEST_ADDRESS_OF(platform::RandomSourceFloatScaled), GUEST_ADDRESS_OF(platform::RandomSourceUnit)});
    // Slots 6..9 have no routine: zero, up to the net match's table.
    for (uint32_t slot = 6; slot < platform::kNetRandomSourceClassWords; ++slot) Store32(table + 4 * slot, 0);
    return table;
}

GuestAddress ConstructPeerLinkPair(GuestAddress object, GuestAddress endpoint, uint32_t rate) {
    GuestPtr<NetMatch> match(object);
    match->endpoint = endpoint;
    match->classWord = NetMatchBaseClass();
    static_assert(sizeof(platform::RandomSource) == platform::kRandomSourceSize);
    GuestPtr<platform::RandomSource> source(platform::OperatorNew(platform::kRandomSourceSize));
    source->index = platform::kMersenneTwisterUnseeded;
    source->classWord = NetRandomSourceClass();
    match->generator = source.Address();
    match->framesPerSecond = static_cast<uint8_t>(rate);
    match->currentFrame = 0;
    match->waitCheckFrame = 0;
    match->startPending = 1;
    match->frameLimit = -1;
    match->word3C = 8;
    match->connectTimeout = LoadFloat(online::kConnectTimeoutSeconds);
    match->latency = 0.0f;
    for (auto& link : match->links) link = nullptr;
    for (auto& buffer : match->buffers) buffer = nullptr;
    for (auto& slot : match->slots) {
        slot.closed = 0;
        slot.pad_01[0] = slot.pad_01[1] = slot.pad_01[2] = 0;
        slot.latestFrame = 0;
    }
    return object;
}
GUEST_ROUTINE_AT(0x821814C0, ConstructPeerLinkPair);

}  // namespace game::online

// libFuzzer options: -max_len=4200
// A received peer packet may say anything: whatever its kind, length, ids,
// counts and bit stream, the link must take it or refuse it without reading
// past its length or writing outside its records, in every link state.
#include <cstring>

#include "fuzz/net_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game::online;
    using namespace guest;
    static fuzz::NetWorld world(GUEST_ADDRESS_OF(fuzz::KeepSentPacket));
    // Input: a control byte (bits 0-1: link state 1..3; bit 2: the sender is
    // the known peer; bit 3: the length says less than the bytes), then the
    // packet.
    if (size < 1 || size > 4200) return 0;
    uint8_t control = data[0];
    const uint8_t* packet = data + 1;
    uint32_t bytes = static_cast<uint32_t>(size - 1);
    uint32_t state = 1 + (control & 3) % 3;
    uint16_t sender = bytes >= 2 ? static_cast<uint16_t>(packet[0] << 8 | packet[1]) : 0;
    world.Reset(1, state, (control & 4) ? sender : 0x7777);
    uint32_t length = (control & 8) && bytes > 0 ? bytes / 2 : bytes;
    // The packet is followed by bytes no handler may read as its own.
    std::memcpy(guest::HostPtr(fuzz::NetWorld::kPacket), packet, bytes);
    std::memset(guest::HostPtr(fuzz::NetWorld::kPacket + length), 0xA5, 4200 - length);
    world.SaveCanary(1);
    GuestPtr<PeerLink> link = world.link(1);
    DispatchPeerPacket(link, fuzz::NetWorld::kPacket, length);
    if (!world.CanaryIntact(1)) __builtin_trap();
    // The event ring is still a ring, and every record it delivers is whole;
    // the match stores the records in the remote slot's buffer (delay 0)
    // whatever frame the peer gave them, and never holds more than the ring.
    GuestPtr<NetMatch> match = world.match();
    GuestPtr<InputDelayBuffer> buffer = match->buffers[1];
    InitInputDelayBuffer(buffer);
    buffer->delay = 0;
    match->slots[1].latestFrame = 0;
    GuestPtr<LinkEvent> event(fuzz::NetWorld::kPacket + 0x2000);
    int events = 0;
    while (PopLinkEvent(link, event)) {
        if (++events > 63) __builtin_trap();
        if (event->kind == kEventRecord && Load8(event.Address() + 4 + 4) > kInputDataBytes) __builtin_trap();
        if (event->kind == kEventRecord) DispatchLinkEvent(match, event, 1);
    }
    if (HeldInputs(*buffer) > 127) __builtin_trap();
    for (const auto& sent : fuzz::Sent())
        if (sent.size() > kDataPacketLimit) __builtin_trap();
    return 0;
}

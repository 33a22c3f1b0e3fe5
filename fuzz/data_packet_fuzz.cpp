// libFuzzer options: -max_len=4096
// short run: 30 s (two fresh peer links and up to 63 records encoded an input)
// replay inputs: 200
// Data packets as the encoder writes them, then changed: records chosen by
// the input go through SendDataPacket on one link, and the packet, with the
// input's changes, through HandleDataPacket on the other. Whatever arrives,
// the receiver reads only the packet's bytes and writes only its records; an
// unchanged packet delivers the records exactly.
#include <cstring>
#include <vector>

#include "fuzz/net_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game::online;
    using namespace guest;
    static fuzz::NetWorld world(GUEST_ADDRESS_OF(fuzz::KeepSentPacket));
    // Input: record count (1 byte, up to 63), record size (1 byte, 1..18),
    // then the records' data bytes, then (position, xor) pairs applied to
    // the encoded packet, position 0xFFFF cutting the packet short at the
    // next value.
    if (size < 2 || size > 4096) return 0;
    uint32_t count = 1 + data[0] % 63;
    uint32_t recordSize = 1 + data[1] % kInputDataBytes;
    size_t at = 2;
    world.Reset(0, kLinkConnected, 0);
    world.Reset(1, kLinkConnected, 0);
    GuestPtr<PeerLink> sender = world.link(0), receiver = world.link(1);
    sender->peerId = receiver->ownId;
    receiver->peerId = sender->ownId;
    std::vector<InputRecord> records;
    GuestPtr<InputRecord> record(fuzz::NetWorld::kPacket + 0x3000);
    for (uint32_t i = 0; i < count; ++i) {
        InitInputRecord(record, static_cast<int32_t>(i), 0, recordSize, 0);
        for (uint32_t b = 0; b < recordSize && at < size; ++b) record->data[b] = data[at++];
        records.push_back(*record);
        SendInputRecord(sender, record);
    }
    if (fuzz::Sent().empty()) __builtin_trap();
    std::vector<uint8_t> packet = fuzz::Sent().back();
    if (packet.size() > kDataPacketLimit) __builtin_trap();
    bool changed = false;
    uint32_t length = static_cast<uint32_t>(packet.size());
    while (at + 3 <= size) {
        uint32_t position = uint32_t(data[at]) << 8 | data[at + 1];
        uint8_t value = data[at + 2];
        at += 3;
        if (position == 0xFFFF) {
            length = value < length ? value : length;
            changed = true;
        } else if (position < packet.size() && value != 0) {
            packet[position] ^= value;
            changed = true;
        }
    }
    std::memcpy(guest::HostPtr(fuzz::NetWorld::kPacket), packet.data(), packet.size());
    std::memset(guest::HostPtr(fuzz::NetWorld::kPacket + length), 0xA5, 0x1000 - length);
    world.SaveCanary(1);
    uint32_t handled = DispatchPeerPacket(receiver, fuzz::NetWorld::kPacket, length);
    if (!world.CanaryIntact(1)) __builtin_trap();
    GuestPtr<LinkEvent> event(fuzz::NetWorld::kPacket + 0x2000);
    uint32_t delivered = 0;
    while (PopLinkEvent(receiver, event)) {
        if (event->kind != kEventRecord) continue;
        const InputRecord& got = *GuestPtr<InputRecord>(event.Address() + 4);
        if (got.size > kInputDataBytes) __builtin_trap();
        if (!changed) {
            // Unchanged, the packet brings every record it holds, exactly.
            const InputRecord& want = records.at(delivered);
            if (got.tag != want.tag || std::memcmp(got.data, want.data, recordSize) != 0) __builtin_trap();
        }
        ++delivered;
    }
    if (!changed && (handled != 1 || delivered == 0)) __builtin_trap();
    return 0;
}

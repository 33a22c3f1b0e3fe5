// A single link under test: a net match for slot 0 whose remote link (slot
// 1) sends into a capturing channel that delivers nothing.
#pragma once

#include <cstring>
#include <vector>

#include "net_fixture.h"

namespace game::online_testing {

class LinkTest : public NetTest {
protected:
    LinkTest() : channel_({}) {
        channel_.dropAll = true;
        channel_.observer = [this](const guest::testing::NetPacket& p) { sent_.push_back(p); };
        match_ =
            GuestPtr<NetMatch>(guest::testing::CreateTestNetMatch(guest::testing::CreateTestEndpoint(&channel_), 0));
        link_ = match_->links[1];
    }
    ~LinkTest() override { guest::testing::ForgetTestEndpoint(match_->endpoint); }

    // Places a packet in guest memory and dispatches it with its length.
    uint32_t Dispatch(const std::vector<uint8_t>& bytes, uint32_t length) {
        GuestAddress at = Alloc(static_cast<uint32_t>(bytes.size()) + 16);
        std::memcpy(HostPtr(at), bytes.data(), bytes.size());
        return DispatchPeerPacket(link_, at, length);
    }
    uint32_t Dispatch(const std::vector<uint8_t>& bytes) {
        return Dispatch(bytes, static_cast<uint32_t>(bytes.size()));
    }
    // Makes the link connected to a peer with id `peer`.
    void Connect(uint16_t peer = 0x4242) {
        link_->state = kLinkConnected;
        link_->peerId = peer;
        link_->receiveRecord.tag = -1;
    }
    std::vector<LinkEvent> Events() {
        std::vector<LinkEvent> events;
        GuestPtr<LinkEvent> out(Alloc(sizeof(LinkEvent)));
        while (PopLinkEvent(link_, out)) events.push_back(*out);
        return events;
    }
    uint8_t KindSent(size_t i) const { return sent_.at(i).at(2); }

    guest::testing::ScriptedChannel channel_;
    std::vector<guest::testing::NetPacket> sent_;
    GuestPtr<NetMatch> match_;
    GuestPtr<PeerLink> link_;
};

// Big-endian writers for building packets by hand.
inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b.at(at) = static_cast<uint8_t>(v >> 8);
    b.at(at + 1) = static_cast<uint8_t>(v);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void PutFloat(std::vector<uint8_t>& b, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, at, v);
}
inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
}

// Word `i` of an event's payload.
inline int32_t EventWord(const LinkEvent& e, int i) {
    return static_cast<int32_t>(uint32_t(e.payload[4 * i]) << 24 | uint32_t(e.payload[4 * i + 1]) << 16 |
                                uint32_t(e.payload[4 * i + 2]) << 8 | e.payload[4 * i + 3]);
}

// A packet of `kind` from `sender` with `size` bytes in all.
inline std::vector<uint8_t> Packet(uint8_t kind, uint16_t sender, size_t size) {
    std::vector<uint8_t> b(size, 0);
    Put16(b, 0, sender);
    b[2] = kind;
    return b;
}

// A data packet with a stream written bit by bit.
struct StreamWriter {
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    void Bit(bool v) {
        if (bits / 8 >= bytes.size()) bytes.push_back(0);
        if (v) bytes[bits / 8] |= static_cast<uint8_t>(1u << (bits % 8));
        ++bits;
    }
    void Byte(uint32_t v) {
        for (int i = 0; i < 8; ++i) Bit((v >> i) & 1);
    }
};

inline std::vector<uint8_t> DataPacketOf(uint16_t sender, int32_t first, int32_t ack, uint8_t size,
                                         const StreamWriter& s) {
    std::vector<uint8_t> b = Packet(kPacketData, sender, kDataPacketHeadBytes + s.bytes.size());
    Put32(b, 20, static_cast<uint32_t>(first));
    Put32(b, 24, static_cast<uint32_t>(ack));
    Put16(b, 28, static_cast<uint16_t>(s.bits));
    b[30] = size;
    std::memcpy(b.data() + kDataPacketHeadBytes, s.bytes.data(), s.bytes.size());
    return b;
}

}  // namespace game::online_testing

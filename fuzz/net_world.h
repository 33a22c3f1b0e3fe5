// What the transport harnesses need: guest memory with the function table,
// the image constants and a frozen clock, and a net match of two links (slot
// 1's link active) whose endpoint hands every packet to Sent().
#pragma once

#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/platform/random_source.h"
#include "game/online/net/net_match.h"
#include "game/online/net/peer_link.h"
#include "game/online/net/receive_queue.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "game/platform/timer.h"
#include "runtime/function_table.h"

namespace fuzz {

// The packets the world's links sent, newest last.
inline std::vector<std::vector<uint8_t>>& Sent() {
    static std::vector<std::vector<uint8_t>> sent;
    return sent;
}

// Slot 1 of the world's endpoint class (registered in fuzz/net_world.cpp).
inline void KeepSentPacket(guest::GuestAddress endpoint, guest::GuestAddress packet, uint32_t length) {
    const uint8_t* p = guest::HostPtr(packet);
    Sent().emplace_back(p, p + length);
}

class NetWorld : public GuestWorld {
public:
    static constexpr guest::GuestAddress kEndpointClass = 0x21F00000;
    static constexpr guest::GuestAddress kPacket = 0x21000000;  // where inputs are placed
    static constexpr guest::GuestAddress kCanary = 0x21100000;  // a copy of a link's bytes

    explicit NetWorld(guest::GuestAddress sendRoutine) {
        using namespace game::online;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        guest::StoreDouble(kLinkTimeInit, 0.0);
        guest::StoreDouble(kScaledTimeFactor, 1.0);
        guest::StoreFloat(kHelloFirstInterval, 0.5f);
        guest::StoreFloat(::game::image::kHelloInterval, 0.1f);
        guest::StoreFloat(::game::image::kKeepAliveInterval, 0.1f);
        guest::StoreFloat(::game::image::kLossTimeout, 3.0f);
        guest::StoreFloat(kStallSampleFactor, 0.025f);
        guest::StoreFloat(kConnectTimeoutSeconds, 10.0f);
        guest::StoreDouble(game::platform::kTimerFrequencyReal, 1000000.0);
        guest::Store8(game::platform::kTimerFreeze, 1);
        guest::Store64(game::platform::kTimerStamp, 1000000);
        guest::GuestPtr<ReceiveQueue> endpoint(game::platform::OperatorNew(sizeof(ReceiveQueue)));
        InitReceiveQueue(endpoint);
        game::platform::WriteClassTable(kEndpointClass, {GUEST_ADDRESS_OF(DeleteReceiveQueue), sendRoutine});
        endpoint->classWord = kEndpointClass;
        match_ = guest::GuestPtr<NetMatch>(game::platform::OperatorNew(sizeof(NetMatch)));
        game::online::ConstructPeerLinkPair(match_.Address(), endpoint.Address(), 60);
        CreateNetMatchLinks(match_, 0, 0);
        CreateNetMatchLinks(match_, 1, 1);
    }

    guest::GuestPtr<game::online::NetMatch> match() const { return match_; }
    guest::GuestPtr<game::online::PeerLink> link(int slot) const { return match_->links[slot]; }

    // Puts a link back to a fresh start in `state`, knowing the peer `peerId`.
    void Reset(int slot, uint32_t state, uint16_t peerId) {
        using namespace game::online;
        guest::GuestPtr<PeerLink> l = link(slot);
        CreatePeerLink(l, match_, match_->endpoint, 1);
        StartPeerLink(l);
        l->state = state;
        l->peerId = peerId;
        if (state == kLinkConnected) l->receiveRecord.tag = -1;
        Sent().clear();
    }

    // The link's bytes after the receive record's data, which no packet may change.
    void SaveCanary(int slot) { std::memcpy(guest::HostPtr(kCanary), &link(slot)->receiveRecord.spare, kCanaryBytes); }
    bool CanaryIntact(int slot) const {
        return std::memcmp(guest::HostPtr(kCanary), &link(slot)->receiveRecord.spare, kCanaryBytes) == 0;
    }

private:
    static constexpr size_t kCanaryBytes = 1 + sizeof(game::online::InputRecord);  // spare, last encoded
    guest::GuestPtr<game::online::NetMatch> match_;
};

}  // namespace fuzz

// A test endpoint over the runtime's datagram sockets: each packet a link
// sends is sealed for the session and sent to the peer's port on 127.0.0.1;
// Pump receives what arrived, opens it and posts the packets that pass into
// the endpoint's queue, as the network side of the endpoint does.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "runtime/net/datagram_socket.h"
#include "runtime/net/session_seal.h"
#include "support/net_pair.h"

namespace guest::testing {

class UdpChannel : public NetChannel {
public:
    // Binds to 127.0.0.1 on a port the kernel chooses; keyed for `side`.
    UdpChannel(const uint8_t key[zuk::net::kSessionKeyBytes], uint8_t side);
    bool ok() const { return socket_.IsOpen() && seal_.IsOpen(); }
    uint16_t port() const { return socket_.port(); }
    void SetPeer(uint16_t port) { peerPort_ = port; }
    void SetTarget(GuestAddress endpoint) { target_ = endpoint; }

    void Send(const uint8_t* packet, uint32_t length) override;
    // Receives and posts every waiting datagram; answers how many arrived.
    uint64_t Pump();
    // Waits (up to a bound of real time) until `count` datagrams have arrived
    // in all, pumping as they come.
    void PumpUntil(uint64_t count);

    uint64_t sent() const { return sent_; }
    uint64_t received() const { return received_; }
    const zuk::net::SealCounters& counters() const { return seal_.counters(); }
    // The latest sealed datagrams this channel sent, newest last.
    const std::deque<std::vector<uint8_t>>& recent() const { return recent_; }
    zuk::net::DatagramSocket& socket() { return socket_; }

private:
    zuk::net::DatagramSocket socket_;
    zuk::net::SessionSeal seal_;
    uint16_t peerPort_ = 0;
    GuestAddress target_ = 0;
    uint64_t sent_ = 0;
    uint64_t received_ = 0;
    std::deque<std::vector<uint8_t>> recent_;
};

}  // namespace guest::testing

// A test endpoint over the runtime's datagram sockets: each packet a link
// sends is sealed for the session and sent to the peer's port on 127.0.0.1;
// Pump receives what arrived, opens it and posts the packets that pass into
// the endpoint's queue, as the network side of the endpoint does. Only a
// datagram the seal opens shows that the peer is there: a peer that sends
// nothing the seal accepts for kSilenceLimit is silent, however much else
// arrives. While the seal drops datagrams, the counts are logged (category
// "net") at most once a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "runtime/net/datagram_socket.h"
#include "runtime/net/session_seal.h"
#include "support/net_pair.h"

namespace guest::testing {

class UdpChannel : public NetChannel {
public:
    using Clock = std::chrono::steady_clock;
    // How long a peer may send nothing the seal accepts before it is given up.
    static constexpr std::chrono::seconds kSilenceLimit{20};

    // Binds to 127.0.0.1 on a port the kernel chooses; keyed for `side`.
    UdpChannel(const uint8_t key[zuk::net::kSessionKeyBytes], uint8_t side);
    // The time the channel goes by (the host's steady clock unless a test
    // gives its own); the silence starts again from its present.
    void SetClock(std::function<Clock::time_point()> now);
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
    // Datagrams that arrived, whatever the seal made of them.
    uint64_t received() const { return received_; }
    // Datagrams the seal opened: the peer's own.
    uint64_t heard() const { return heard_; }
    // Starts the silence afresh (when the peer is first waited for).
    void RestartSilence() { lastHeard_ = now_(); }
    // Whether the peer has sent nothing the seal opened for longer than
    // kSilenceLimit.
    bool PeerSilent() const { return now_() - lastHeard_ > kSilenceLimit; }
    const zuk::net::SealCounters& counters() const { return seal_.counters(); }
    // The latest sealed datagrams this channel sent, newest last.
    const std::deque<std::vector<uint8_t>>& recent() const { return recent_; }
    zuk::net::DatagramSocket& socket() { return socket_; }

private:
    // Logs the seal's drops since the last line, at most once a second.
    void LogDrops();

    zuk::net::DatagramSocket socket_;
    zuk::net::SessionSeal seal_;
    uint16_t peerPort_ = 0;
    GuestAddress target_ = 0;
    uint64_t sent_ = 0;
    uint64_t received_ = 0;
    uint64_t heard_ = 0;
    std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
    Clock::time_point lastHeard_ = now_();
    zuk::net::SealCounters logged_;  // the counters at the last line
    Clock::time_point loggedAt_{};
    bool loggedOnce_ = false;
    std::deque<std::vector<uint8_t>> recent_;
};

}  // namespace guest::testing

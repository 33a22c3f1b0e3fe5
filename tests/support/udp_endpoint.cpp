#include "support/udp_endpoint.h"

#include <chrono>
#include <utility>

#include "zuk/log.h"

namespace guest::testing {

namespace {

constexpr size_t kDatagramCapacity = 2048;
constexpr size_t kRecentKept = 8;

}  // namespace

UdpChannel::UdpChannel(const uint8_t key[zuk::net::kSessionKeyBytes], uint8_t side) {
    socket_.Bind(zuk::net::kLoopbackAddress, 0);
    seal_.Open(key, side);
}

void UdpChannel::SetClock(std::function<Clock::time_point()> now) {
    now_ = std::move(now);
    lastHeard_ = now_();
    loggedOnce_ = false;
}

void UdpChannel::Send(const uint8_t* packet, uint32_t length) {
    std::vector<uint8_t> datagram(length + zuk::net::kSealOverhead);
    size_t sealed = seal_.Seal(packet, length, datagram.data(), datagram.size());
    if (sealed == 0) return;
    datagram.resize(sealed);
    if (socket_.SendTo(zuk::net::kLoopbackAddress, peerPort_, datagram.data(), datagram.size())) ++sent_;
    recent_.push_back(std::move(datagram));
    if (recent_.size() > kRecentKept) recent_.pop_front();
}

uint64_t UdpChannel::Pump() {
    uint8_t buffer[kDatagramCapacity];
    uint64_t arrived = 0;
    for (;;) {
        long got = socket_.Receive(buffer, sizeof(buffer), nullptr, nullptr);
        if (got < 0) break;
        ++arrived;
        const uint8_t* payload = nullptr;
        size_t length = 0;
        if (seal_.Unseal(buffer, static_cast<size_t>(got), &payload, &length) != zuk::net::SealVerdict::kOpened)
            continue;
        ++heard_;
        lastHeard_ = now_();
        if (target_) PostToEndpoint(target_, payload, static_cast<uint32_t>(length));
    }
    received_ += arrived;
    LogDrops();
    return arrived;
}

void UdpChannel::LogDrops() {
    const zuk::net::SealCounters& c = seal_.counters();
    if (c.Dropped() == logged_.Dropped()) return;
    const Clock::time_point now = now_();
    if (loggedOnce_ && now - loggedAt_ < std::chrono::seconds(1)) return;
    ZUK_LOG_WARN("net",
                 "The session seal dropped {} datagrams since its last report ({} malformed, {} forged, {} replayed, "
                 "{} too old, {} reflected; {} in all)",
                 c.Dropped() - logged_.Dropped(), c.malformed - logged_.malformed, c.forged - logged_.forged,
                 c.replayed - logged_.replayed, c.tooOld - logged_.tooOld, c.reflected - logged_.reflected,
                 c.Dropped());
    logged_ = c;
    loggedAt_ = now;
    loggedOnce_ = true;
}

void UdpChannel::PumpUntil(uint64_t count) {
    // Loopback datagrams arrive at once or, rarely, a little later: wait for
    // them rather than for a fixed time. A datagram the host really lost is
    // given up after the bound; the transport's resends cover it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    Pump();
    while (received_ < count && std::chrono::steady_clock::now() < deadline) {
        socket_.WaitReadable(50);
        Pump();
    }
}

}  // namespace guest::testing

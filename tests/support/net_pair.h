// Test endpoints for the lock-step transport: ReceiveQueue-derived guest
// objects whose send slot hands each packet to a host-side channel. The
// in-memory channel posts into the other endpoint's queue under a seeded
// script of delay, loss, duplication, reordering and truncation; a match
// harness drives two NetMatch objects on the frozen (virtual) clock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "game/online/net/net_match.h"
#include "game/online/net/receive_queue.h"
#include "guest/kit.h"

namespace guest::testing {

// What the channel does to the packets of one direction.
struct NetScript {
    uint32_t seed = 1;
    uint32_t lossPercent = 0;
    uint32_t duplicatePercent = 0;
    uint32_t truncatePercent = 0;
    uint32_t maxDelaySteps = 0;  // each packet waits 0..max steps; with reordering packets overtake
    bool reorder = false;
};

// A packet on its way: the bytes the sender handed over.
using NetPacket = std::vector<uint8_t>;

// The host side of an endpoint: what happens to a packet its link sends.
class NetChannel {
public:
    virtual ~NetChannel() = default;
    virtual void Send(const uint8_t* packet, uint32_t length) = 0;
};

// Creates an endpoint (a ReceiveQueue on the game heap, freed by the match's
// destruction through slot 0) whose sends go to `channel` (not owned).
GuestAddress CreateTestEndpoint(NetChannel* channel);
// Forgets an endpoint's channel (done when the channel goes).
void ForgetTestEndpoint(GuestAddress endpoint);
// Posts a packet into an endpoint's queue as the network side does; 1 queued.
uint32_t PostToEndpoint(GuestAddress endpoint, const uint8_t* packet, uint32_t length);

// One direction of the in-memory pair: a scripted queue in front of the
// receiving endpoint.
class ScriptedChannel : public NetChannel {
public:
    explicit ScriptedChannel(const NetScript& script) : script_(script), rng_(script.seed) {}
    void SetTarget(GuestAddress endpoint) { target_ = endpoint; }
    void Send(const uint8_t* packet, uint32_t length) override;
    // Posts what is due at `step`; call once per step.
    void Pump(uint64_t step);
    // Sent packets are kept here too when set (for encoder checks).
    std::function<void(const NetPacket&)> observer;
    // When set, a packet that is due goes here instead of into the target's
    // queue (a peer in another process).
    std::function<void(const NetPacket&)> deliver;
    bool dropAll = false;
    uint64_t sent = 0;

private:
    uint32_t Roll() { return static_cast<uint32_t>(rng_() % 100u); }
    NetScript script_;
    std::mt19937 rng_;
    GuestAddress target_ = 0;
    uint64_t step_ = 0;
    uint64_t order_ = 0;
    std::multimap<std::pair<uint64_t, uint64_t>, NetPacket> pending_;
};

// The test values of the image constants the transport reads, written at
// their image addresses.
void PlaceNetTransportConstants();
// Those, and the frozen clock at `frequency` ticks a second.
void PlaceNetImageConstants(double frequency = 1000000.0);
// Moves the frozen clock on by `seconds`.
void AdvanceNetClock(double seconds);

// One link event as the match's event slot saw it.
struct SeenEvent {
    GuestAddress match;
    uint32_t kind;
    int32_t word0;
    int32_t word1;
    int32_t linkIndex;
};
// Events seen by matches made with CreateTestNetMatch (cleared by the maker).
std::vector<SeenEvent>& SeenEvents();

// A net match as the online code builds one: base construction at 60 frames
// a second, a class whose event slot records and then runs the base
// handling, the links of both slots with the remote one started.
GuestAddress CreateTestNetMatch(GuestAddress endpoint, int32_t localSlot);

// Two matches over the in-memory pair.
class MatchPair {
public:
    MatchPair(const NetScript& aToB, const NetScript& bToA);
    ~MatchPair();
    GuestAddress match(int side) const { return match_[side]; }
    ScriptedChannel& channel(int side) { return *channel_[side]; }
    // One frame step of each side (update, submit, read, advance, as the net
    // task does), then the clock moves 1/60 s and the channels pump. Words
    // come from `word(side, frame)`. Answers whether any side advanced.
    bool Step(const std::function<uint32_t(int, int32_t)>& word);
    // The pairs each side read, by frame.
    const std::map<int32_t, std::pair<uint32_t, uint32_t>>& reads(int side) const { return reads_[side]; }
    uint64_t steps() const { return step_; }

private:
    std::unique_ptr<ScriptedChannel> channel_[2];
    GuestAddress endpoint_[2] = {};
    GuestAddress match_[2] = {};
    std::map<int32_t, std::pair<uint32_t, uint32_t>> reads_[2];
    uint64_t step_ = 0;
};

// One frame step of a match as the net task runs it; answers 1 when the
// frame advanced, with the pair read.
bool RunNetFrame(GuestAddress match, int32_t localSlot, uint32_t word, uint32_t out[2]);

}  // namespace guest::testing

#include "support/net_pair.h"

#include <algorithm>
#include <cstring>

#include "game/platform/random_source.h"
#include "game/online/net/net_match.h"
#include "game/online/net/peer_link.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "game/platform/timer.h"

namespace guest::testing {

using namespace game::online;

namespace {

// Class tables of the test endpoint and the test match, in the test area.
constexpr GuestAddress kTestEndpointClass = 0x21F00000;
constexpr GuestAddress kTestMatchClass = 0x21F00010;

std::map<GuestAddress, NetChannel*>& Channels() {
    static std::map<GuestAddress, NetChannel*> channels;
    return channels;
}

}  // namespace

void TestEndpointSend(GuestAddress endpoint, GuestAddress packet, uint32_t length) {
    auto it = Channels().find(endpoint);
    if (it != Channels().end() && it->second) it->second->Send(HostPtr(packet), length);
}
GUEST_ROUTINE(TestEndpointSend);

void RecordingOnLinkEvent(GuestAddress match, GuestAddress event, int32_t linkIndex) {
    SeenEvents().push_back({match, Load32(event), static_cast<int32_t>(Load32(event + 4)),
                            static_cast<int32_t>(Load32(event + 8)), linkIndex});
    DispatchLinkEvent(match, event, linkIndex);
}
GUEST_ROUTINE(RecordingOnLinkEvent);

std::vector<SeenEvent>& SeenEvents() {
    static std::vector<SeenEvent> events;
    return events;
}

GuestAddress CreateTestEndpoint(NetChannel* channel) {
    GuestPtr<ReceiveQueue> queue(game::platform::OperatorNew(sizeof(ReceiveQueue)));
    InitReceiveQueue(queue);
    game::platform::WriteClassTable(kTestEndpointClass,
                                    {GUEST_ADDRESS_OF(DeleteReceiveQueue), GUEST_ADDRESS_OF(TestEndpointSend)});
    queue->classWord = kTestEndpointClass;
    Channels()[queue.Address()] = channel;
    return queue.Address();
}

void ForgetTestEndpoint(GuestAddress endpoint) { Channels().erase(endpoint); }

uint32_t PostToEndpoint(GuestAddress endpoint, const uint8_t* packet, uint32_t length) {
    GuestStackFrame frame(sizeof(ReceivedMessage));
    GuestPtr<ReceivedMessage> message = frame.Alloc<ReceivedMessage>();
    uint32_t bytes = std::min<uint32_t>(length, kMessageBytes);
    if (bytes != 0) std::memcpy(message->data, packet, bytes);
    message->length = static_cast<int32_t>(length);
    return PostReceived(endpoint, message);
}

void ScriptedChannel::Send(const uint8_t* packet, uint32_t length) {
    ++sent;
    NetPacket bytes(packet, packet + length);
    if (observer) observer(bytes);
    if (dropAll) return;
    if (Roll() < script_.lossPercent) return;
    int copies = Roll() < script_.duplicatePercent ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
        NetPacket copy = bytes;
        if (!copy.empty() && Roll() < script_.truncatePercent) copy.resize(rng_() % copy.size());
        uint64_t delay = script_.maxDelaySteps ? rng_() % (script_.maxDelaySteps + 1) : 0;
        uint64_t due = step_ + delay;
        // Without reordering a packet never overtakes one sent before it.
        if (!script_.reorder && !pending_.empty()) due = std::max(due, pending_.rbegin()->first.first);
        pending_.emplace(std::make_pair(due, order_++), std::move(copy));
    }
}

void ScriptedChannel::Pump(uint64_t step) {
    step_ = step;
    while (!pending_.empty() && pending_.begin()->first.first <= step) {
        NetPacket packet = std::move(pending_.begin()->second);
        pending_.erase(pending_.begin());
        if (deliver) deliver(packet);
        else if (target_) PostToEndpoint(target_, packet.data(), static_cast<uint32_t>(packet.size()));
    }
}

void PlaceNetTransportConstants() {
    StoreDouble(kLinkTimeInit, 0.0);
    StoreDouble(kScaledTimeFactor, 1.0);
    StoreFloat(kHelloFirstInterval, 0.5f);
    StoreFloat(::game::image::kHelloInterval, 0.1f);
    StoreFloat(::game::image::kKeepAliveInterval, 0.1f);
    StoreFloat(::game::image::kLossTimeout, 3.0f);
    StoreFloat(kStallSampleFactor, 0.025f);
    StoreFloat(kConnectTimeoutSeconds, 10.0f);
}

void PlaceNetImageConstants(double frequency) {
    PlaceNetTransportConstants();
    StoreDouble(game::platform::kTimerFrequencyReal, frequency);
    Store8(game::platform::kTimerFreeze, 1);
    // The clock starts at one second: a time stamp of 0 means "never".
    Store64(game::platform::kTimerStamp, static_cast<uint64_t>(frequency));
}

void AdvanceNetClock(double seconds) {
    double frequency = LoadDouble(game::platform::kTimerFrequencyReal);
    Store64(game::platform::kTimerStamp,
            Load64(game::platform::kTimerStamp) + static_cast<uint64_t>(seconds * frequency + 0.5));
}

GuestAddress CreateTestNetMatch(GuestAddress endpoint, int32_t localSlot) {
    GuestAddress match = game::platform::OperatorNew(sizeof(NetMatch));
    game::online::ConstructPeerLinkPair(match, endpoint, 60);
    GuestPtr<NetMatch> m(match);
    m->matchStarted = 0;
    game::platform::WriteClassTable(kTestMatchClass,
                                    {GUEST_ADDRESS_OF(RecordingOnLinkEvent), GUEST_ADDRESS_OF(DeleteNetMatch)});
    m->classWord = kTestMatchClass;
    CreateNetMatchLinks(m, 0, localSlot != 0 ? 1 : 0);
    CreateNetMatchLinks(m, 1, localSlot != 1 ? 1 : 0);
    return match;
}

bool RunNetFrame(GuestAddress match, int32_t localSlot, uint32_t word, uint32_t out[2]) {
    GuestPtr<NetMatch> m(match);
    UpdateNetMatch(m);
    GuestStackFrame frame(16);
    GuestPtr<be<uint32_t>> local = frame.Alloc<be<uint32_t>>();
    GuestPtr<be<uint32_t>> pair = frame.Alloc<be<uint32_t>>(2);
    *local = word;
    if (SubmitLocalInput(m, localSlot, local.Address(), 4) == 0) return false;
    if (GetFrameInputs(m, pair.Address(), 8) == 0) return false;
    out[0] = pair[0];
    out[1] = pair[1];
    AdvanceNetFrame(m);
    return true;
}

MatchPair::MatchPair(const NetScript& aToB, const NetScript& bToA) {
    SeenEvents().clear();
    channel_[0] = std::make_unique<ScriptedChannel>(aToB);
    channel_[1] = std::make_unique<ScriptedChannel>(bToA);
    for (int side = 0; side < 2; ++side) endpoint_[side] = CreateTestEndpoint(channel_[side].get());
    channel_[0]->SetTarget(endpoint_[1]);
    channel_[1]->SetTarget(endpoint_[0]);
    for (int side = 0; side < 2; ++side) match_[side] = CreateTestNetMatch(endpoint_[side], side);
}

MatchPair::~MatchPair() {
    for (int side = 0; side < 2; ++side) {
        DeleteNetMatch(match_[side], 1);
        ForgetTestEndpoint(endpoint_[side]);
    }
}

bool MatchPair::Step(const std::function<uint32_t(int, int32_t)>& word) {
    bool advanced = false;
    for (int side = 0; side < 2; ++side) {
        int32_t frame = GuestPtr<NetMatch>(match_[side])->currentFrame;
        uint32_t out[2];
        if (RunNetFrame(match_[side], side, word(side, frame), out)) {
            reads_[side][frame] = {out[0], out[1]};
            advanced = true;
        }
    }
    AdvanceNetClock(1.0 / 60.0);
    ++step_;
    for (int side = 0; side < 2; ++side) channel_[side]->Pump(step_);
    return advanced;
}

}  // namespace guest::testing

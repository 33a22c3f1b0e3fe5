// libFuzzer options: -max_len=4096
// The lock-step object of an online fight from its construction to its
// deletion, driven by a script of any steps: received packets of any bytes
// and length offered to its links, the local pad data submitted for either
// slot (any size), both slots' words asked for a frame into a buffer of any
// size, frames advanced, latencies raised and the object updated (its links'
// events drained, its start once both links connect). Nothing is written past
// the answer buffer's size, every packet it sends fits a data packet, and
// the deletion gives back what the object holds.
//
// Input: byte 0 the remote link's state (1..3), then steps: a byte whose low
// three bits pick the step (0 a packet: a length byte and its bytes, 1 local
// data: a slot byte, a size byte and the bytes, 2 the frame's words into a
// buffer of the next byte's size, 3 a frame advanced, 4 an update, 5 a
// latency of the next byte in hundredths of a second, 6 and 7 an update).
#include <algorithm>
#include <cstring>

#include "fuzz/net_world.h"

namespace {

using namespace game::online;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kData = 0x21200000;    // packets and local data are placed here
constexpr GuestAddress kAnswer = 0x21300000;  // the frame's words, then guard bytes
constexpr uint32_t kGuardBytes = 64;
constexpr uint8_t kGuardByte = 0xA5;
constexpr int kMaxSteps = 200;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::NetWorld world(GUEST_ADDRESS_OF(fuzz::KeepSentPacket));
    if (size < 1) return 0;
    fuzz::Sent().clear();
    // A match of its own over an endpoint of its own (the deletion deletes both).
    GuestPtr<ReceiveQueue> endpoint(game::platform::OperatorNew(sizeof(ReceiveQueue)));
    Expect(static_cast<bool>(endpoint));
    InitReceiveQueue(endpoint);
    endpoint->classWord = fuzz::NetWorld::kEndpointClass;
    GuestPtr<NetMatch> match(game::platform::OperatorNew(sizeof(NetMatch)));
    Expect(static_cast<bool>(match));
    ConstructPeerLinkPair(match.Address(), endpoint.Address(), 60);
    CreateNetMatchLinks(match, 0, 0);
    CreateNetMatchLinks(match, 1, 1);
    if (GuestPtr<PeerLink> remote = match->links[1]) remote->state = 1 + data[0] % 3;

    size_t at = 1;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    for (int step = 0; step < kMaxSteps && at < size; ++step) {
        switch (next() & 7) {
            case 0: {
                const uint32_t length = std::min<uint32_t>(next(), static_cast<uint32_t>(size - at));
                std::memcpy(guest::HostPtr(kData), data + at, length);
                std::memset(guest::HostPtr(kData + length), kGuardByte, kGuardBytes);
                at += length;
                OfferPacket(match, kData, length);
                break;
            }
            case 1: {
                const int32_t slot = next() & 1;
                const uint32_t length = std::min<uint32_t>(next(), static_cast<uint32_t>(size - at));
                std::memcpy(guest::HostPtr(kData), data + at, length);
                at += length;
                SubmitLocalInput(match, slot, kData, length);
                break;
            }
            case 2: {
                const uint32_t room = next();
                std::memset(guest::HostPtr(kAnswer), 0, room);
                std::memset(guest::HostPtr(kAnswer + room), kGuardByte, kGuardBytes);
                GetFrameInputs(match, kAnswer, room);
                for (uint32_t i = 0; i < kGuardBytes; ++i) Expect(guest::Load8(kAnswer + room + i) == kGuardByte);
                break;
            }
            case 3:
                AdvanceNetFrame(match);
                break;
            case 5:
                RaiseLatency(match, static_cast<float>(next()) / 100.0f);
                break;
            default:
                UpdateNetMatch(match);
                break;
        }
    }
    for (const auto& sent : fuzz::Sent()) Expect(sent.size() <= kDataPacketLimit);
    DeleteNetMatch(match, 1);
    return 0;
}

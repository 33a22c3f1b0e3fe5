#include <gtest/gtest.h>

#include <cstring>

#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_messages.h"
#include "game/online/session/session_record.h"
#include "game/online/session/voice_chat.h"
#include "game/platform/net_socket.h"
#include "standins/xapi/net.h"
#include "standins/xapi/online.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/online_world.h"

namespace game::online::message_testing {
namespace {

using guest::testing::FakeRoutine;
using guest::testing::OnlineWorld;
using guest::testing::PlaceOnlineWorld;

constexpr uint32_t kHostAddress = 0x7F000003;  // entry 1 of the world
constexpr uint32_t kStranger = 0x7F000063;

class SessionMessageTest : public guest::testing::GuestTest {
protected:
    SessionMessageTest() {
        xapi::ResetOnlineServices();
        buffer = Alloc(kMessageReceiveBytes);
    }
    // A message of `kind` with the context's key, its size field right.
    void Build(const OnlineWorld& w, uint32_t kind) {
        std::memset(HostPtr(buffer), 0, kMessageReceiveBytes);
        InitMessageHeader(buffer, kind);
        std::memcpy(HostPtr(buffer + 4), HostPtr(w.context + offsetof(OnlineContext, sessionId)), 8);
    }
    GuestAddress buffer = 0;
};

TEST_F(SessionMessageTest, HeaderSizesFollowTheKind) {
    const uint32_t sizes[] = {0, 50, 82, 10, 10, 10, 10, 10, 22, 0};
    for (uint32_t kind = 0; kind <= 9; ++kind) EXPECT_EQ(SessionMessageSize(kind), sizes[kind]) << kind;
}

struct LengthCase {
    uint32_t kind;
    int32_t length;
    bool taken;
};

TEST_F(SessionMessageTest, EveryKindIsTakenOnlyAtItsLength) {
    OnlineWorld w = PlaceOnlineWorld(2, true);  // the host: every sender may speak
    const LengthCase cases[] = {
        {1, 52, true},   {1, 51, false},   {1, 53, false},   {2, 84, true},  {2, 12, false},
        {3, 12, true},   {3, 13, false},   {4, 12, true},    {5, 11, false}, {6, 12, true},
        {7, 12, true},   {7, 1296, false}, {8, 24, true},    {8, 23, false}, {8, 12, false},
        {8, 1264, true}, {8, 1265, false}, {8, 1296, false}, {0, 12, false}, {9, 12, false},
    };
    for (const LengthCase& k : cases) {
        Build(w, k.kind);
        EXPECT_EQ(CheckSessionMessage(w.context, buffer, k.length, kSessionPort, kStranger), k.taken ? k.kind : 0u)
            << "kind " << k.kind << " length " << k.length;
    }
    Build(w, kMessageVoice);
    ASSERT_EQ(CheckSessionMessage(w.context, buffer, 1264, kSessionPort, kStranger), kMessageVoice);
    EXPECT_EQ(Load16(buffer + kVoiceCountOffset), 1240u);
    // A size field that disagrees with its kind is refused too (kind 8's count would go negative).
    Build(w, kMessageVoice);
    Store16(buffer, 100);
    EXPECT_EQ(CheckSessionMessage(w.context, buffer, 24, kSessionPort, kStranger), 0u);
}

TEST_F(SessionMessageTest, ForeignPortKeyAndShortDatagramsAreDropped) {
    OnlineWorld w = PlaceOnlineWorld(2, true);
    Build(w, kMessageKeepAlive);
    EXPECT_EQ(CheckSessionMessage(w.context, buffer, 12, kGameDataPort, kHostAddress), 0u);
    EXPECT_EQ(CheckSessionMessage(w.context, buffer, 0, kSessionPort, kHostAddress), 0u);
    EXPECT_EQ(CheckSessionMessage(w.context, buffer, -1, kSessionPort, kHostAddress), 0u);
    EXPECT_EQ(CheckSessionMessage(w.context, buffer, 11, kSessionPort, kHostAddress), 0u);
    Store8(buffer + 11, 0x5A);
    EXPECT_EQ(CheckSessionMessage(w.context, buffer, 12, kSessionPort, kHostAddress), 0u);
}

TEST_F(SessionMessageTest, AJoinerTakesHostKindsOnlyFromTheHostAddress) {
    OnlineWorld w = PlaceOnlineWorld(2, false);  // the remote entry is the host
    GuestPtr<OnlineContext> c(w.context);
    for (uint32_t kind : {2u, 3u, 5u, 7u}) {
        Build(w, kind);
        int32_t length = static_cast<int32_t>(SessionMessageSize(kind) + 2);
        c->hostAddressWord = 0;
        EXPECT_EQ(CheckSessionMessage(w.context, buffer, length, kSessionPort, kHostAddress), 0u) << kind;
        c->hostAddressWord = kHostAddress;
        EXPECT_EQ(CheckSessionMessage(w.context, buffer, length, kSessionPort, kStranger), 0u) << kind;
        EXPECT_EQ(CheckSessionMessage(w.context, buffer, length, kSessionPort, kHostAddress), kind) << kind;
    }
    // Kinds the host does not own are not tied to its address.
    Build(w, kMessageReady);
    EXPECT_EQ(CheckSessionMessage(w.context, buffer, 12, kSessionPort, kStranger), kMessageReady);
}

TEST_F(SessionMessageTest, AKeepAliveOnAJoinerRefreshesTheHostEntry) {
    OnlineWorld w = PlaceOnlineWorld(2, false);
    GuestPtr<PeerEntry> host(w.entries[1]);
    host->lastHeard = 0;
    FakeRoutine<uint32_t()> tick(GUEST_ADDRESS_OF(xapi::GetTickCount));
    tick.Returns(777);
    HandleKeepAlive(w.context, buffer, kStranger);
    EXPECT_EQ(host->lastHeard, 777u);
}

TEST_F(SessionMessageTest, StartAcknowledgementsCountOnlyRemoteEntries) {
    OnlineWorld w = PlaceOnlineWorld(2, true);
    Build(w, kMessageStartAck);
    HandleSessionMessage(w.context, buffer, kMessageStartAck, kStranger);
    EXPECT_EQ(GuestPtr<PeerEntry>(w.entries[1])->startAcknowledged, 0u);
    HandleSessionMessage(w.context, buffer, kMessageStartAck, 0x7F000002);  // the local entry
    EXPECT_EQ(GuestPtr<PeerEntry>(w.entries[0])->startAcknowledged, 0u);
    HandleSessionMessage(w.context, buffer, kMessageStartAck, kHostAddress);
    EXPECT_EQ(GuestPtr<PeerEntry>(w.entries[1])->startAcknowledged, 1u);
}

TEST_F(SessionMessageTest, JoinRequestsAreAnsweredOncePerSourcePerHalfSecond) {
    OnlineWorld w = PlaceOnlineWorld(3, true);  // a full lobby: strangers are refused
    GuestPtr<OnlineContext> c(w.context);
    c->state = 5;
    FakeRoutine send(&SendSessionMessage);
    FakeRoutine join(&xapi::XSessionJoinRemote);
    FakeRoutine<uint32_t()> tick(GUEST_ADDRESS_OF(xapi::GetTickCount));
    Build(w, kMessageJoinRequest);
    const uint32_t times[] = {1000, 1200, 1499, 1500, 1700, 2100};
    for (uint32_t t : times) {
        tick.Returns(t);
        HandleJoinRequest(w.context, buffer, kStranger);
    }
    EXPECT_EQ(send.callCount(), 3u) << "1000, 1500 and 2100";
    EXPECT_EQ(join.callCount(), 0u) << "the lobby is full";
    // An entry keeps its own time.
    send.Returns(1);
    tick.Returns(2200);
    HandleJoinRequest(w.context, buffer, kHostAddress);
    HandleJoinRequest(w.context, buffer, kHostAddress);
    EXPECT_EQ(send.callCount(), 4u);
}

TEST_F(SessionMessageTest, AThirdConsoleIsRefusedAndARepeatedJoinMakesNoSecondEntry) {
    OnlineWorld w = PlaceOnlineWorld(1, true);
    GuestPtr<OnlineContext> c(w.context);
    c->state = 5;
    FakeRoutine send(&SendSessionMessage);
    send.Returns(1);
    FakeRoutine join(&xapi::XSessionJoinRemote);
    Build(w, kMessageJoinRequest);
    std::memset(HostPtr(buffer + 24), 'n', 16);  // a name without its zero
    Store64(buffer + 40, 0x0009000000000777ull);
    HandleJoinRequest(w.context, buffer, kStranger);
    GuestPtr<SessionRecord> r(w.record);
    ASSERT_EQ(PeerCount(*r), 2u);
    EXPECT_EQ(join.callCount(), 1u);
    GuestPtr<PeerEntry> added = PeerAt(*r, 1);
    EXPECT_EQ(added->address, kStranger);
    EXPECT_EQ(added->name[15], 0) << "the claimed name ends inside its 16 bytes";
    // The same console again, later: answered, no second entry, no second join.
    FakeRoutine<uint32_t()> tick(GUEST_ADDRESS_OF(xapi::GetTickCount));
    tick.Returns(100000);
    HandleJoinRequest(w.context, buffer, kStranger);
    EXPECT_EQ(PeerCount(*r), 2u);
    EXPECT_EQ(join.callCount(), 1u);
    EXPECT_EQ(send.callCount(), 2u);
    EXPECT_EQ(Load16(std::get<1>(send.calls()[1]) + 80), 1u) << "accepted again";
    // A third console gets a refusal and no platform join.
    HandleJoinRequest(w.context, buffer, kStranger + 1);
    EXPECT_EQ(send.callCount(), 3u);
    EXPECT_EQ(Load16(std::get<1>(send.calls()[2]) + 80), 0u);
    EXPECT_EQ(join.callCount(), 1u);
}

TEST_F(SessionMessageTest, DroppingTheHostClearsTheRecordsHostAndTellsTheListeners) {
    OnlineWorld w = PlaceOnlineWorld(2, false);
    FakeRoutine lost(&BroadcastPeerLost);
    FakeRoutine unregister(&UnregisterRemoteTalker);
    GuestPtr<OnlineContext>(w.context)->voice = Alloc(sizeof(VoiceChat));
    GuestAddress word = Alloc(4);
    Store32(word, kHostAddress);
    DropPeer(w.context, word);
    GuestPtr<SessionRecord> r(w.record);
    EXPECT_EQ(PeerCount(*r), 1u);
    EXPECT_EQ(r->host, 0u) << "no pointer to the freed entry";
    EXPECT_EQ(lost.callCount(), 1u);
    EXPECT_EQ(unregister.callCount(), 1u);
    EXPECT_EQ(IsLocalSessionHost(w.manager), 0u);
    DropPeer(w.context, word);  // already gone: nothing
    EXPECT_EQ(lost.callCount(), 1u);
}

TEST_F(SessionMessageTest, VoiceIsTakenOnlyFromTheEntryItNames) {
    OnlineWorld w = PlaceOnlineWorld(2, true);
    GuestPtr<OnlineContext>(w.context)->voice = Alloc(sizeof(VoiceChat));
    FakeRoutine submit(&SubmitVoiceData);
    Build(w, kMessageVoice);
    Store64(buffer + 16, GuestPtr<PeerEntry>(w.entries[1])->xuid);
    ASSERT_EQ(CheckSessionMessage(w.context, buffer, 30, kSessionPort, kStranger), kMessageVoice);
    HandleVoice(w.context, buffer, kStranger);
    EXPECT_EQ(submit.callCount(), 0u) << "another address claims the entry's user id";
    HandleVoice(w.context, buffer, kHostAddress);
    ASSERT_EQ(submit.callCount(), 1u);
    EXPECT_EQ(std::get<2>(submit.calls()[0]), 6u);
}

TEST_F(SessionMessageTest, ASendToNoAddressGoesToLoopbackAndAShortSendDropsThePeer) {
    OnlineWorld w = PlaceOnlineWorld(2, true);
    GuestPtr<OnlineContext> c(w.context);
    c->messageSocket = Alloc(88);
    c->sessionId[0] = 0x42;
    FakeRoutine sendTo(&platform::SendToNetSocket);
    uint32_t lastPort = 0;
    sendTo.Invokes([&](GuestPtr<platform::NetSocket>, GuestAddress, int32_t length, GuestAddress to, int32_t) {
        lastPort = Load16(to + 2);
        return Load32(to + 4) == 0x7F000001 ? length : length - 1;
    });
    FakeRoutine lost(&BroadcastPeerLost);
    Build(w, kMessageKeepAlive);
    EXPECT_EQ(SendSessionMessage(w.context, buffer, 0, 1), 1u);
    EXPECT_EQ(std::get<2>(sendTo.calls()[0]), 12);
    EXPECT_EQ(lastPort, kSessionPort);
    EXPECT_EQ(Load8(buffer + 4), 0x42u) << "the key is filled in";
    GuestAddress word = Alloc(4);
    Store32(word, kHostAddress);
    EXPECT_EQ(SendSessionMessage(w.context, buffer, word, 0), 0u);
    EXPECT_EQ(lost.callCount(), 0u);
    EXPECT_EQ(SendSessionMessage(w.context, buffer, word, 1), 0u);
    EXPECT_EQ(lost.callCount(), 1u);
    EXPECT_EQ(PeerCount(*GuestPtr<SessionRecord>(w.record)), 1u);
    // A voice count past the buffer sends nothing.
    Build(w, kMessageVoice);
    Store16(buffer + kVoiceCountOffset, 1241);
    EXPECT_EQ(SendSessionMessage(w.context, buffer, 0, 0), 0u);
    EXPECT_EQ(sendTo.callCount(), 3u);
}

TEST_F(SessionMessageTest, StartNetworkGivesUpWhenTheAddressNeverComes) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    GuestPtr<OnlineContext> c(w.context);
    c->state = 0;
    c->voice = Alloc(sizeof(VoiceChat));
    FakeRoutine address(&xapi::NetDll_XNetGetTitleXnAddr);
    FakeRoutine init(&InitVoiceChat);
    init.Returns(1);
    EXPECT_EQ(StartNetwork(w.context), 0u);
    EXPECT_EQ(c->state, 1u);
    EXPECT_EQ(init.callCount(), 0u);
    FakeRoutine machine(&xapi::NetDll_XNetXnAddrToMachineId);
    address.ReturnsInOrder({0, 0, 4});
    EXPECT_EQ(StartNetwork(w.context), 1u);
    EXPECT_EQ(machine.callCount(), 1u);
}

TEST_F(SessionMessageTest, LeavingAnUnstartedSessionTakesTwoFramesToStateThirteen) {
    OnlineWorld w = PlaceOnlineWorld(2, true);
    GuestPtr<OnlineContext> c(w.context);
    c->state = 12;
    c->joined = 1;
    FakeRoutine end(&xapi::XSessionEnd);
    FakeRoutine leave(&xapi::XSessionLeaveLocal);
    EXPECT_EQ(LeaveSession(w.context), 1u);
    EXPECT_EQ(c->phase, 1u);
    EXPECT_EQ(LeaveSession(w.context), 1u);
    EXPECT_EQ(c->state, 13u);
    EXPECT_EQ(c->joined, 0u);
    EXPECT_EQ(end.callCount(), 0u);
    EXPECT_EQ(leave.callCount(), 1u);
}

}  // namespace
}  // namespace game::online::message_testing

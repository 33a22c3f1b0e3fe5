// The context's state routines from the host lobby to the match and the
// deletion, on a virtual millisecond clock with the sends recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/online/session/session_states.h"
#include "game/online/session/voice_chat.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/frontend/hub/start_menu.h"
#include "standins/xapi/online.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/online_world.h"

namespace game::online::state_testing {
namespace {

using guest::testing::FakeRoutine;
using guest::testing::OnlineWorld;
using guest::testing::PlaceOnlineWorld;

struct Sent {
    uint32_t kind;
    uint32_t address;
};

class SessionStateTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        GuestTest::SetUp();
        xapi::ResetOnlineServices();
        OnlineStateTable();
        Store8(frontend::kStartMenuFinishedAddress, 1);
        tick_.emplace(GUEST_ADDRESS_OF(xapi::GetTickCount));
        send_.emplace(&SendSessionMessage);
        tick_->Invokes([this]() { return now_; });
        send_->Invokes([this](GuestAddress, GuestAddress message, GuestAddress word, uint32_t) -> uint32_t {
            sent_.push_back({Load16(message + 2), word != 0 ? Load32(word) : 0});
            return sendWorks_ ? 1 : 0;
        });
    }
    GuestPtr<OnlineContext> Context(const OnlineWorld& w) { return GuestPtr<OnlineContext>(w.context); }
    uint32_t Run(const OnlineWorld& w) { return DispatchOnlineState(w.context); }
    std::vector<uint32_t> Events(const OnlineWorld& w) { return guest::testing::RingedOnlineEvents(w.manager); }
    std::vector<Sent> SentOf(uint32_t kind) {
        std::vector<Sent> out;
        for (const Sent& s : sent_)
            if (s.kind == kind) out.push_back(s);
        return out;
    }

    uint32_t now_ = 100000;
    bool sendWorks_ = true;
    std::vector<Sent> sent_;
    std::optional<FakeRoutine<uint32_t()>> tick_;
    std::optional<FakeRoutine<decltype(SendSessionMessage)>> send_;
};

TEST_F(SessionStateTest, TheHostLobbyMovesOnOnceASecondPlayerIsThere) {
    struct Case {
        uint32_t entries;
        uint32_t ranked;
        bool sendWorks;
        uint32_t kind;   // sent to the remote entries, 0 none
        uint32_t state;  // afterwards
        bool failed;     // event 16 posted
    };
    for (Case t : {Case{1, 0, true, 0, 5, false}, Case{2, 0, true, kMessageStart, 7, false},
                   Case{3, 1, true, kMessageHandshake, 8, false}, Case{2, 0, false, kMessageStart, 1, true}}) {
        SCOPED_TRACE(::testing::Message() << t.entries << " entries, ranked " << t.ranked);
        sent_.clear();
        sendWorks_ = t.sendWorks;
        OnlineWorld w = PlaceOnlineWorld(t.entries, true);
        GuestPtr<OnlineContext> c = Context(w);
        c->state = 5;
        c->hostRanked = t.ranked;
        for (uint32_t i = 1; i < t.entries; ++i) GuestPtr<PeerEntry>(w.entries[i])->confirmed = 1;
        EXPECT_EQ(Run(w), 1u);
        EXPECT_EQ(c->state, t.state);
        EXPECT_EQ(SentOf(t.kind).size(), t.kind != 0 ? t.entries - 1 : 0u);
        EXPECT_EQ(Events(w) == std::vector<uint32_t>{kEventSessionFailed}, t.failed);
        if (t.state == 8) {
            EXPECT_EQ(c->handshakeStart, now_);
            EXPECT_EQ(GuestPtr<PeerEntry>(w.entries[1])->confirmed, 0) << "every peer answers anew";
        }
        if (t.state == 7 || t.state == 8) {
            EXPECT_EQ(c->lastResend, now_);
        }
    }
}

TEST_F(SessionStateTest, AJoinerResendsEverySecondAndGivesUpAfterTenSeconds) {
    OnlineWorld w = PlaceOnlineWorld(2, false);
    GuestPtr<OnlineContext> c = Context(w);
    c->state = 6;
    c->joinSent = now_;
    c->lastResend = now_;
    const uint32_t start = now_;
    for (uint32_t step = 0; step < 9; ++step) {
        now_ += 1001;
        ASSERT_EQ(Run(w), 1u);
        ASSERT_EQ(c->state, 6u) << "step " << step;
    }
    now_ = start + 10000;
    Run(w);
    EXPECT_EQ(c->state, 6u) << "10 s exactly";
    std::vector<Sent> requests = SentOf(kMessageJoinRequest);
    ASSERT_EQ(requests.size(), 9u) << "only after more than 1000 ms";
    EXPECT_EQ(requests[0].address, GuestPtr<PeerEntry>(w.entries[1])->address);
    now_ += 1;
    Run(w);
    EXPECT_EQ(c->state, 1u) << "more than 10 s since the first request";
    EXPECT_EQ(Events(w), std::vector<uint32_t>{kEventSessionFailed});
}

TEST_F(SessionStateTest, TheStartWaitsForThePlatformThenEntersTheMatch) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing start" : "start");
        OnlineWorld w = PlaceOnlineWorld(2, true);
        GuestPtr<OnlineContext> c = Context(w);
        c->state = 7;
        c->kind = 2;
        c->handle = 5;
        GuestPtr<SessionRecord>(w.record)->voice = 1;
        c->voice = guest::testing::ZeroedGuestBlock(sizeof(VoiceChat));
        FakeRoutine start(&xapi::XSessionStart);
        start.Invokes([](int32_t, uint32_t, GuestAddress block) -> uint32_t {
            Store32(block, 997);
            return 997;
        });
        FakeRoutine result(&xapi::XGetOverlappedResult);
        result.Returns(fails ? 0x80004005u : 0u);
        FakeRoutine talkers(&RegisterSessionTalkers);
        EXPECT_EQ(Run(w), 1u);
        ASSERT_EQ(start.callCount(), 1u);
        EXPECT_EQ(std::get<0>(start.calls()[0]), 5);
        EXPECT_EQ(c->phase, 1);
        EXPECT_EQ(Run(w), 1u) << "pending";
        EXPECT_EQ(result.callCount(), 0u);
        c->asyncStatus = 0;
        EXPECT_EQ(Run(w), fails ? 0u : 1u);
        EXPECT_EQ(c->state, fails ? 1u : 11u);
        EXPECT_EQ(c->started, fails ? 0 : 1);
        EXPECT_EQ(c->phase, 0);
        EXPECT_EQ(talkers.callCount(), fails ? 0u : 1u);
        if (!fails) {
            EXPECT_EQ(c->kind, 0u);
        }
    }
}

TEST_F(SessionStateTest, TheHandshakeResendsToSilentPeersAndTimesOut) {
    OnlineWorld w = PlaceOnlineWorld(3, true);
    GuestPtr<OnlineContext> c = Context(w);
    c->state = 8;
    c->hostRanked = 1;
    c->handshakeStart = now_;
    c->lastResend = now_;
    const uint32_t start = now_;
    GuestPtr<PeerEntry>(w.entries[1])->confirmed = 1;
    for (uint32_t step = 0; step < 10; ++step) {
        now_ = step < 9 ? now_ + 1001 : start + 10000;
        GuestPtr<PeerEntry>(w.entries[1])->lastHeard = now_;
        GuestPtr<PeerEntry>(w.entries[2])->lastHeard = now_;
        Run(w);
    }
    std::vector<Sent> handshakes = SentOf(kMessageHandshake);
    ASSERT_EQ(handshakes.size(), 9u) << "only after more than 1000 ms, only to the silent peer";
    for (const Sent& s : handshakes) EXPECT_EQ(s.address, GuestPtr<PeerEntry>(w.entries[2])->address);
    EXPECT_EQ(SentOf(kMessageKeepAlive).size(), 2u * 9u) << "keep-alives to both peers every second";
    EXPECT_EQ(c->state, 8u);
    now_ += 1;
    Run(w);
    EXPECT_EQ(c->state, 1u);
    EXPECT_EQ(Events(w), std::vector<uint32_t>{kEventSessionFailed});
}

TEST_F(SessionStateTest, KeepAliveDropsAPeerSilentForFiveSeconds) {
    OnlineWorld w = PlaceOnlineWorld(3, true);
    GuestPtr<OnlineContext> c = Context(w);
    GuestPtr<PeerEntry>(w.entries[1])->lastHeard = now_ - 5001;
    GuestPtr<PeerEntry>(w.entries[2])->lastHeard = now_ - 5001;
    KeepAlive(w.context);
    EXPECT_EQ(c->lastKeepAlive, now_);
    EXPECT_EQ(SentOf(kMessageKeepAlive).size(), 1u) << "the walk stops at the first time-out";
    EXPECT_EQ(PeerCount(*GuestPtr<SessionRecord>(w.record)), 2u);
    now_ += 999;
    KeepAlive(w.context);
    EXPECT_EQ(SentOf(kMessageKeepAlive).size(), 1u) << "less than a second later";
    now_ += 1;
    KeepAlive(w.context);
    EXPECT_EQ(PeerCount(*GuestPtr<SessionRecord>(w.record)), 1u);
}

class RegistrationTest : public SessionStateTest {
protected:
    void SetUp() override {
        SessionStateTest::SetUp();
        register_.emplace(&xapi::XSessionArbitrationRegister);
        result_.emplace(&xapi::XGetOverlappedResult);
    }
    // Runs the registration of a host whose remote entries have machine ids
    // 11, 12, 13; the service lists `listed`.
    OnlineWorld Register(std::vector<uint64_t> listed, bool listOutside = false) {
        OnlineWorld w = PlaceOnlineWorld(4, true);
        GuestPtr<OnlineContext> c = Context(w);
        c->state = 9;
        c->handle = 3;
        c->nonce = 0x1122334455667788ull;
        c->lastKeepAlive = now_;
        for (uint32_t i = 1; i < 4; ++i) {
            GuestPtr<PeerEntry>(w.entries[i])->machineId = 10 + i;
            GuestPtr<PeerEntry>(w.entries[i])->lastHeard = now_;
        }
        const uint32_t bytes = 8 + 24 * 4;
        register_->Invokes([=](int32_t, uint32_t, uint64_t nonce, GuestAddress size, GuestAddress buffer,
                               GuestAddress block) -> uint32_t {
            EXPECT_EQ(nonce, 0x1122334455667788ull);
            if (buffer == 0) {
                Store32(size, bytes);
                return 122;
            }
            Store32(buffer, static_cast<uint32_t>(listed.size()));
            Store32(buffer + 4, listOutside ? buffer + bytes - 24 : buffer + 8);
            for (size_t k = 0; k < listed.size(); ++k) Store64(buffer + 8 + 24 * k, listed[k]);
            Store32(block, 997);
            return 997;
        });
        EXPECT_EQ(Run(w), 1u);
        c->asyncStatus = 0;
        lastResult_ = Run(w);
        return w;
    }
    std::optional<FakeRoutine<decltype(xapi::XSessionArbitrationRegister)>> register_;
    std::optional<FakeRoutine<decltype(xapi::XGetOverlappedResult)>> result_;
    uint32_t lastResult_ = 0;
};

TEST_F(RegistrationTest, EveryListedPeerRegisteredMovesTheHostOn) {
    OnlineWorld w = Register({13, 11, 12});
    EXPECT_EQ(lastResult_, 1u);
    EXPECT_EQ(Context(w)->state, 10u);
    EXPECT_EQ(PeerCount(*GuestPtr<SessionRecord>(w.record)), 4u);
}

TEST_F(RegistrationTest, UnlistedNeighboursAreAllDropped) {
    // Entries 12 and 13 sit next to each other: dropping the first must not skip the second.
    OnlineWorld w = Register({11});
    EXPECT_EQ(Context(w)->state, 1u);
    GuestPtr<SessionRecord> record(w.record);
    ASSERT_EQ(PeerCount(*record), 2u);
    EXPECT_EQ(PeerAt(*record, 1)->machineId, 11u);
}

TEST_F(RegistrationTest, AListOutsideItsBufferIsRefused) {
    OnlineWorld w = Register({11, 12, 13}, true);
    EXPECT_EQ(lastResult_, 0u);
    EXPECT_EQ(Context(w)->state, 1u);
    EXPECT_EQ(PeerCount(*GuestPtr<SessionRecord>(w.record)), 4u) << "nobody dropped on a refused result";
}

TEST_F(RegistrationTest, AnAnswerOtherThanBufferTooSmallFails) {
    OnlineWorld w = PlaceOnlineWorld(2, true);
    GuestPtr<OnlineContext> c = Context(w);
    c->state = 9;
    register_->Returns(0);
    EXPECT_EQ(Run(w), 0u);
    EXPECT_EQ(c->state, 1u);
    EXPECT_EQ(c->registration, 0u);
}

TEST_F(SessionStateTest, AJoinerSendsReadyAfterRegisteringAndRepeatsIt) {
    OnlineWorld w = PlaceOnlineWorld(2, false);
    GuestPtr<OnlineContext> c = Context(w);
    c->state = 10;
    c->lastResend = now_;
    c->lastKeepAlive = now_;
    GuestPtr<PeerEntry>(w.entries[1])->lastHeard = now_;
    c->registration = game::platform::OperatorNew(16);
    Run(w);
    EXPECT_EQ(c->registration, 0u) << "the registration buffer is freed";
    EXPECT_TRUE(SentOf(kMessageReady).empty());
    now_ += 1001;
    Run(w);
    ASSERT_EQ(SentOf(kMessageReady).size(), 1u);
    EXPECT_EQ(SentOf(kMessageReady)[0].address, GuestPtr<PeerEntry>(w.entries[1])->address);
    EXPECT_EQ(c->state, 10u);
}

TEST_F(SessionStateTest, ARegisteredHostStartsEveryPeerOrFailsAlone) {
    for (uint32_t entries : {1u, 3u}) {
        sent_.clear();
        OnlineWorld w = PlaceOnlineWorld(entries, true);
        GuestPtr<OnlineContext> c = Context(w);
        c->state = 10;
        c->lastKeepAlive = now_;
        EXPECT_EQ(Run(w), entries > 1 ? 1u : 0u);
        EXPECT_EQ(c->state, entries > 1 ? 7u : 1u);
        EXPECT_EQ(SentOf(kMessageStart).size(), entries - 1);
    }
}

TEST_F(SessionStateTest, TheMatchResendsTheStartToPeersThatDidNotAcknowledge) {
    OnlineWorld w = PlaceOnlineWorld(3, true);
    GuestPtr<OnlineContext> c = Context(w);
    c->state = 11;
    c->lastResend = now_;
    c->lastKeepAlive = now_;
    GuestPtr<PeerEntry>(w.entries[1])->lastHeard = now_;
    GuestPtr<PeerEntry>(w.entries[2])->lastHeard = now_;
    GuestPtr<PeerEntry>(w.entries[1])->startAcknowledged = 1;
    Run(w);
    EXPECT_TRUE(SentOf(kMessageStart).empty());
    now_ += 1001;
    Run(w);
    ASSERT_EQ(SentOf(kMessageStart).size(), 1u);
    EXPECT_EQ(SentOf(kMessageStart)[0].address, GuestPtr<PeerEntry>(w.entries[2])->address);
    EXPECT_EQ(c->state, 11u) << "the match never ends by itself";
}

TEST_F(SessionStateTest, TheMatchSendsVoiceWhenTheVoiceObjectAsks) {
    OnlineWorld w = PlaceOnlineWorld(2, false);
    GuestPtr<OnlineContext> c = Context(w);
    c->state = 11;
    c->lastKeepAlive = now_;
    c->voice = guest::testing::ZeroedGuestBlock(sizeof(VoiceChat));
    FakeRoutine voiceState(&RunVoiceState);
    FakeRoutine take(&TakeVoiceData);
    voiceState.Invokes([](GuestAddress voice) -> uint32_t {
        GuestPtr<VoiceChat>(voice)->sendFlag = 1;
        return 1;
    });
    Run(w);
    EXPECT_EQ(voiceState.callCount(), 1u);
    EXPECT_EQ(SentOf(kMessageVoice).size(), 1u);
}

TEST_F(SessionStateTest, TheDeleteStateEndsIdleWhateverThePlatformAnswers) {
    OnlineWorld w = PlaceOnlineWorld(2, true);
    GuestPtr<OnlineContext> c = Context(w);
    GuestAddress slots = game::platform::OperatorNew(8);
    Store32(slots, w.record);
    c->recordsBegin = slots;
    c->recordsEnd = slots + 4;
    c->recordsCapacity = slots + 8;
    c->state = 13;
    c->handle = 7;
    c->qosListening = 1;
    GuestPtr<OnlineManager>(w.manager)->overrideUser = 2;
    FakeRoutine qos(&xapi::NetDll_XNetQosListen);
    FakeRoutine remove(&xapi::XSessionDelete);
    remove.Invokes([](int32_t, GuestAddress block) -> uint32_t {
        Store32(block, 997);
        return 997;
    });
    FakeRoutine result(&xapi::XGetOverlappedResult);
    result.Returns(0x80004005u);
    EXPECT_EQ(Run(w), 1u);
    ASSERT_EQ(qos.callCount(), 1u);
    EXPECT_EQ(std::get<5>(qos.calls()[0]), 16u) << "the listener stops";
    EXPECT_EQ(c->qosListening, 0);
    EXPECT_EQ(std::get<0>(remove.calls()[0]), 7);
    Run(w);
    EXPECT_EQ(c->state, 13u) << "pending";
    c->asyncStatus = 0x80004005u;
    EXPECT_EQ(Run(w), 1u);
    EXPECT_EQ(c->state, 1u);
    EXPECT_EQ(c->handle, -1);
    EXPECT_EQ(c->current, 0u);
    EXPECT_EQ(c->recordsEnd, c->recordsBegin) << "the record is removed";
    EXPECT_EQ(GuestPtr<OnlineManager>(w.manager)->overrideUser, kNoOverrideUser);
}

TEST_F(SessionStateTest, RecordsAreFoundRemovedAndCleared) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    GuestPtr<OnlineContext> c = Context(w);
    GuestAddress slots = game::platform::OperatorNew(16);
    GuestAddress records[3];
    for (uint32_t i = 0; i < 3; ++i) {
        records[i] = game::platform::OperatorNew(sizeof(SessionRecord));
        InitSessionRecord(GuestPtr<SessionRecord>(records[i]), w.context, 0);
        Store64(records[i] + offsetof(SessionRecord, sessionId), 0xA0 + i);
        Store32(slots + 4 * i, records[i]);
    }
    c->recordsBegin = slots;
    c->recordsEnd = slots + 12;
    c->recordsCapacity = slots + 16;
    c->current = records[1];
    GuestAddress id = Alloc(8);
    Store64(id, 0xA1);
    EXPECT_EQ(FindSessionRecord(w.context, id), records[1]);
    RemoveSessionRecord(w.context, records[1]);
    EXPECT_EQ(FindSessionRecord(w.context, id), 0u);
    EXPECT_EQ(c->current, 0u) << "the current record is not left dangling";
    ASSERT_EQ(c->recordsEnd, slots + 8);
    EXPECT_EQ(Load32(slots + 4), records[2]) << "the tail moves down";
    RemoveSessionRecord(w.context, 0x82F00000);  // not in the vector: nothing
    EXPECT_EQ(c->recordsEnd, slots + 8);
    ClearSessionRecords(w.context);
    EXPECT_EQ(c->recordsEnd, c->recordsBegin);
}

TEST_F(SessionStateTest, ConstructionLeavesTheContextWaitingForTheNetwork) {
    FakeRoutine voiceCtor(&ConstructVoiceChat);
    voiceCtor.Invokes([](GuestAddress voice, GuestAddress) { return voice; });
    GuestAddress manager = 0x82F40000;
    GuestAddress context = Alloc(sizeof(OnlineContext));
    std::memset(HostPtr(context), 0xCD, sizeof(OnlineContext));
    Store32(image::kOnlineStateTable + 4 * 5, 0);
    EXPECT_EQ(ConstructOnlineContext(context, manager), context);
    GuestPtr<OnlineContext> c(context);
    EXPECT_EQ(c->manager, manager);
    EXPECT_EQ(c->state, 0u);
    EXPECT_EQ(c->handle, -1);
    EXPECT_EQ(c->current, 0u);
    EXPECT_EQ(c->recordsBegin, 0u);
    EXPECT_EQ(c->registration, 0u);
    EXPECT_EQ(c->searchBuffer, 0u);
    EXPECT_EQ(c->phase, 0);
    EXPECT_EQ(c->qosResult, context + offsetof(OnlineContext, qosZero));
    EXPECT_EQ(Load32(c->qosResult + 4), 0u) << "no pending QoS targets";
    EXPECT_NE(c->messageSocket, 0u);
    EXPECT_NE(c->dataSocket, 0u);
    EXPECT_EQ(Load32(c->messageSocket + 8), 0xFFFFFFFFu) << "sockets closed until the session opens them";
    EXPECT_NE(c->voice, 0u);
    EXPECT_NE(c->event, 0u);
    EXPECT_EQ(Load32(image::kOnlineStateTable + 4 * 5), GUEST_ADDRESS_OF(RunHostLobbyState)) << "the table is written";
    EXPECT_EQ(Load32(image::kOnlineStateTable + 4 * 13), GUEST_ADDRESS_OF(RunDeleteState));
}

}  // namespace
}  // namespace game::online::state_testing

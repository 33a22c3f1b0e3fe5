// The voice chat object against the voice engine stand-in, on a virtual
// millisecond clock: talkers, privileges, mute, local data taken and sent, and
// the walk over received chunks.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "game/online/session/online_context.h"
#include "game/online/session/session_record.h"
#include "game/online/session/voice_chat.h"
#include "game/records/image_constants.h"
#include "standins/xapi/online.h"
#include "standins/xapi/voice.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/online_world.h"

namespace game::online::voice_testing {
namespace {

using guest::testing::FakeRoutine;
using guest::testing::OnlineWorld;
using guest::testing::PlaceOnlineWorld;

constexpr uint32_t kMode = 7;
constexpr uint64_t kRemote = 0x0009000000000101ull;

class VoiceChatTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        GuestTest::SetUp();
        xapi::ResetOnlineServices();
        xapi::ResetVoiceServices();
        xapi::SetVoiceHeadsets(1);  // user 0 (the acting user) wears a headset
        tick_.emplace(GUEST_ADDRESS_OF(xapi::GetTickCount));
        tick_->Invokes([this]() { return now_; });
        Store32(image::kVoiceProcessingMode, kMode);
        w_ = PlaceOnlineWorld(2, true);
        voice_ = guest::testing::ZeroedGuestBlock(sizeof(VoiceChat));
        GuestPtr<OnlineContext>(w_.context)->voice = ConstructVoiceChat(voice_, w_.context);
    }
    void TearDown() override {
        xapi::ResetVoiceServices();
        GuestTest::TearDown();
    }
    GuestPtr<VoiceChat> V() { return GuestPtr<VoiceChat>(voice_); }
    void Start() {
        ASSERT_EQ(InitVoiceChat(voice_), 1u);
        RegisterSessionTalkers(voice_, w_.record);
    }
    void Wait(uint32_t bytes) { V()->waitingBytes = static_cast<uint16_t>(bytes); }

    uint32_t now_ = 50000;
    OnlineWorld w_;
    GuestAddress voice_ = 0;
    std::optional<FakeRoutine<uint32_t()>> tick_;
};

TEST_F(VoiceChatTest, ConstructionAndEngineCreation) {
    EXPECT_EQ(V()->context, w_.context);
    EXPECT_EQ(V()->state, 0u);
    EXPECT_EQ(V()->allowed, 1);
    EXPECT_EQ(IsVoiceActive(voice_), 0u);
    EXPECT_EQ(RunVoiceState(voice_), 1u) << "the empty routine of state 0";
    ASSERT_EQ(InitVoiceChat(voice_), 1u);
    EXPECT_NE(V()->engine, 0u);
    EXPECT_EQ(InitVoiceChat(voice_), 1u);
    EXPECT_EQ(xapi::GetVoiceEngineRecord().created, 1u) << "created once";
    V()->state = 9;
    EXPECT_EQ(RunVoiceState(voice_), 0u) << "a state outside the table runs nothing";

    GuestAddress other = guest::testing::ZeroedGuestBlock(sizeof(VoiceChat));
    ConstructVoiceChat(other, w_.context);
    xapi::SetVoiceEngineFailing(true);
    EXPECT_EQ(InitVoiceChat(other), 0u);
}

TEST_F(VoiceChatTest, TalkersFollowThePrivileges) {
    struct Case {
        const char* name;
        bool communications, friendsOnly, failing;
        bool localRegistered;
    } cases[] = {
        {"communications", true, false, false, true},
        {"friends only", false, true, false, true},
        {"none", false, false, false, false},
        {"failing call", true, true, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        xapi::ResetVoiceServices();
        xapi::SetVoiceHeadsets(1);
        V()->engine = 0;
        V()->state = 0;
        xapi::SetVoicePrivileges(k.communications, k.friendsOnly, k.failing);
        Start();
        xapi::VoiceEngineRecord r = xapi::GetVoiceEngineRecord();
        EXPECT_EQ(r.localMask, k.localRegistered ? 1u : 0u);
        EXPECT_EQ(r.remotes, std::vector<uint64_t>{kRemote}) << "the remote player always";
        EXPECT_EQ(r.modeCalls, k.localRegistered ? 2u : 1u);
        EXPECT_EQ(r.lastMode, kMode);
        EXPECT_EQ(IsVoiceActive(voice_), 1u);
        EXPECT_EQ(V()->lastTake, now_);

        UnregisterSessionTalkers(voice_);
        r = xapi::GetVoiceEngineRecord();
        EXPECT_EQ(r.localMask, 0u);
        EXPECT_TRUE(r.remotes.empty());
        EXPECT_EQ(V()->state, 3u);
    }
}

// The user query asks slot 13 of the voice engine about one user and answers
// 1 for any non-zero reply.
TEST_F(VoiceChatTest, TheUserQueryAsksTheEnginesThirteenthSlot) {
    const GuestAddress table = guest::testing::ZeroedGuestBlock(4 * 14);
    Store32(table + 4 * 13, 0x82300300);
    const GuestAddress engine = guest::testing::ZeroedGuestBlock(16);
    Store32(engine, table);
    V()->engine = engine;
    guest::testing::FakeRoutine<uint32_t(GuestAddress, uint32_t)> query(0x82300300);
    query.ReturnsInOrder({0, 9, 1});
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(QueryVoiceUser), voice_, 2u), 0u);
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(QueryVoiceUser), voice_, 3u), 1u);
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(QueryVoiceUser), voice_, 0u), 1u);
    ASSERT_EQ(query.callCount(), 3u);
    EXPECT_EQ(query.calls()[1], std::make_tuple(engine, 3u));
    V()->engine = 0;
}

TEST_F(VoiceChatTest, ARemoteTalkerIsUnregisteredOnlyWhileActive) {
    ASSERT_EQ(InitVoiceChat(voice_), 1u);
    RegisterSessionTalkers(voice_, w_.record);
    V()->state = 3;
    UnregisterRemoteTalker(voice_, kRemote);
    EXPECT_EQ(xapi::GetVoiceEngineRecord().remotes.size(), 1u);
    V()->state = kVoiceActive;
    UnregisterRemoteTalker(voice_, kRemote);
    EXPECT_TRUE(xapi::GetVoiceEngineRecord().remotes.empty());
}

TEST_F(VoiceChatTest, AMutedSessionStopsBothDirections) {
    xapi::SetVoiceMuteList({kRemote});
    Start();
    EXPECT_EQ(V()->muted, 1);
    xapi::ScriptLocalChat(0, std::vector<uint8_t>(100, 0x5A));
    EXPECT_EQ(QueryLocalTalker(voice_, 0), 0u);
    RunVoiceState(voice_);
    EXPECT_EQ(V()->waitingBytes, 0u) << "nothing taken while muted";
    std::vector<uint8_t> chunk = {0, 0, 2, 0xAA, 0xBB};
    GuestAddress data = guest::testing::ZeroedGuestBlock(8);
    std::memcpy(HostPtr(data), chunk.data(), chunk.size());
    SubmitVoiceData(voice_, data, 5, w_.entries[1]);
    EXPECT_TRUE(xapi::SubmittedVoice(kRemote).empty());

    xapi::SetVoiceMuteList({});
    UpdateVoiceMute(voice_, w_.record);
    EXPECT_EQ(V()->muted, 0);
    EXPECT_EQ(QueryLocalTalker(voice_, 0), 1u);
    SubmitVoiceData(voice_, data, 5, w_.entries[1]);
    EXPECT_EQ(xapi::SubmittedVoice(kRemote), (std::vector<uint8_t>{0xAA, 0xBB}));
    EXPECT_EQ(QueryRemoteTalker(voice_, kRemote), 1u);
}

// The mute list changing in mid-session (the manager hears of it and updates
// the session's voice) mutes and unmutes the voice there and then.
TEST_F(VoiceChatTest, AMuteListChangeInMidSessionTakesEffectAtOnce) {
    Start();
    xapi::ScriptLocalChat(0, std::vector<uint8_t>(100, 0x5A));
    ASSERT_EQ(V()->muted, 0);
    xapi::SetVoiceMuteList({kRemote});
    UpdateVoiceIfSession(w_.context);
    EXPECT_EQ(V()->muted, 1);
    EXPECT_EQ(V()->waitingBytes, 0u) << "nothing taken once muted";
    EXPECT_EQ(QueryLocalTalker(voice_, 0), 0u);
    xapi::SetVoiceMuteList({});
    UpdateVoiceIfSession(w_.context);
    EXPECT_EQ(V()->muted, 0);
    EXPECT_EQ(V()->waitingBytes, 100u) << "taken again in the same frame";
}

TEST_F(VoiceChatTest, WithoutPrivilegesOrWithANonFriendNoVoiceIsTakenOrSent) {
    struct Case {
        const char* name;
        bool communications, friendsOnly;
        std::vector<uint64_t> friends;
        uint8_t allowed;
    } cases[] = {
        {"communications", true, false, {}, 1},
        {"friends only, a friend", false, true, {kRemote}, 1},
        {"friends only, not a friend", false, true, {}, 0},
        {"none", false, false, {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        xapi::ResetVoiceServices();
        xapi::SetVoiceHeadsets(1);
        V()->engine = 0;
        Start();
        xapi::SetVoicePrivileges(k.communications, k.friendsOnly);
        xapi::SetVoiceFriends(k.friends);
        xapi::ScriptLocalChat(0, std::vector<uint8_t>(350, 1));
        Wait(0);
        V()->sendFlag = 1;
        RunVoiceState(voice_);
        EXPECT_EQ(V()->allowed, k.allowed);
        EXPECT_EQ(V()->waitingBytes, k.allowed ? 350u : 0u);
        EXPECT_EQ(V()->sendFlag, k.allowed) << "350 waiting bytes go at once when allowed";
    }
}

TEST_F(VoiceChatTest, TheSendFlagRisesWhenTheBufferFillsOrAfter200Ms) {
    Start();
    xapi::ScriptLocalChat(0, std::vector<uint8_t>(500, 3));
    // 400 waiting: 20 free, less than 42: send now, take nothing more.
    Wait(400);
    RunVoiceState(voice_);
    EXPECT_EQ(V()->sendFlag, 1);
    EXPECT_EQ(V()->waitingBytes, 400u);

    // 100 waiting with nothing more ready: the flag waits for 200 ms after the last take.
    xapi::ResetVoiceServices();
    xapi::SetVoiceHeadsets(1);
    V()->engine = 0;
    Start();
    Wait(100);
    V()->lastTake = now_;
    for (uint32_t after : {0u, 200u}) {
        now_ = V()->lastTake + after;
        RunVoiceState(voice_);
        EXPECT_EQ(V()->sendFlag, 0) << after << " ms";
    }
    now_ = V()->lastTake + 201;
    RunVoiceState(voice_);
    EXPECT_EQ(V()->sendFlag, 1);

    // Taken data: 294 bytes wait, 295 go.
    for (uint32_t bytes : {294u, 295u}) {
        Wait(0);
        V()->lastTake = now_;
        xapi::ScriptLocalChat(0, std::vector<uint8_t>(bytes, 4));
        RunVoiceState(voice_);
        EXPECT_EQ(V()->waitingBytes, bytes);
        EXPECT_EQ(V()->sendFlag, bytes > 294 ? 1 : 0) << bytes;
    }
}

TEST_F(VoiceChatTest, TakingWritesOneChunkOrNothing) {
    Start();
    for (uint32_t i = 0; i < 60; ++i) V()->waiting[i] = static_cast<uint8_t>(i);
    Wait(60);
    GuestAddress out = guest::testing::ZeroedGuestBlock(80);
    V()->lastTake = 7;
    EXPECT_EQ(TakeVoiceData(voice_, out, 50), 0u);
    EXPECT_EQ(V()->waitingBytes, 60u) << "the bytes are kept";
    EXPECT_EQ(V()->lastTake, 7u) << "a room too small leaves the tick";
    EXPECT_EQ(TakeVoiceData(voice_, out, 62), 0u);
    EXPECT_EQ(TakeVoiceData(voice_, out, 63), 63u);
    EXPECT_EQ(Load8(out), 0u) << "the acting user";
    EXPECT_EQ(Load16(out + 1), 60u);
    EXPECT_EQ(Load8(out + 3 + 59), 59u);
    EXPECT_EQ(V()->waitingBytes, 0u);
    EXPECT_EQ(V()->lastTake, now_);
    now_ += 10;
    EXPECT_EQ(TakeVoiceData(voice_, out, 63), 0u) << "nothing waiting";
    EXPECT_EQ(V()->lastTake, now_);
}

// Received voice is outside input: the walk hands the engine only chunks whose
// header and bytes lie within the received length, whatever follows it.
TEST_F(VoiceChatTest, TheChunkWalkStaysWithinTheReceivedBytes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t length;
        std::vector<uint32_t> chunks;  // lengths handed to the engine
    } cases[] = {
        {"two chunks", {0, 0, 2, 1, 2, 0, 0, 1, 3}, 9, {2, 1}},
        {"a chunk longer than what is left", {0, 0, 2, 1, 2, 0, 0, 9, 3}, 9, {2}},
        {"exactly one chunk", {0, 0, 1, 1, 0, 0, 1, 5}, 4, {1}},
        {"one byte after a chunk", {0, 0, 1, 1, 0, 0, 1, 5}, 5, {1}},
        {"two bytes after a chunk", {0, 0, 1, 1, 0, 0, 1, 5}, 6, {1}},
        {"a header cut by the length", {0, 0, 0, 0, 1, 7}, 2, {}},
        {"an empty chunk", {0, 0, 0, 0, 0, 1, 9}, 7, {0, 1}},
        {"nothing", {0, 0, 1, 4}, 0, {}},
        {"a length word near 64 KiB", {0, 0xFF, 0xFF, 1}, 4, {}},
    };
    Start();
    std::vector<std::pair<GuestAddress, uint32_t>> handed;
    FakeRoutine<uint32_t(GuestAddress, uint64_t, GuestAddress, GuestAddress)> submit(
        Load32(Load32(V()->engine) + 4 * 22));
    submit.Invokes([&](GuestAddress, uint64_t xuid, GuestAddress at, GuestAddress size) -> uint32_t {
        EXPECT_EQ(xuid, kRemote);
        handed.push_back({at, Load32(size)});
        return 0;
    });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        handed.clear();
        GuestAddress data = guest::testing::ZeroedGuestBlock(static_cast<uint32_t>(k.bytes.size()) + 16);
        std::memcpy(HostPtr(data), k.bytes.data(), k.bytes.size());
        SubmitVoiceData(voice_, data, k.length, w_.entries[1]);
        std::vector<uint32_t> lengths;
        for (auto [at, n] : handed) {
            lengths.push_back(n);
            EXPECT_LE(at + n, data + k.length) << "inside the received bytes";
            EXPECT_GE(at, data + 3);
        }
        EXPECT_EQ(lengths, k.chunks);
    }
}

}  // namespace
}  // namespace game::online::voice_testing

// The voice engine stand-in as the game calls it, through the slots of the
// engine object it creates: a local user speaks only with a headset plugged
// in and as a registered talker; what a remote talker sends is kept for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "standins/xapi/online.h"
#include "standins/xapi/voice.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace voice_engine_testing {
namespace {

using namespace guest;

constexpr uint32_t kRegisterLocal = 8, kRegisterRemote = 10, kHeadset = 13, kLocalTalking = 14, kRemoteTalking = 15,
                   kDataReady = 18, kTakeLocal = 19, kSubmitRemote = 22;
constexpr uint64_t kRemote = 0x0009000000000202ull;

class VoiceEngineTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        GuestTest::SetUp();
        xapi::ResetVoiceServices();
        tick_.emplace(GUEST_ADDRESS_OF(xapi::GetTickCount));
        tick_->Invokes([this]() { return now_; });
        const GuestAddress params = Block(xapi::VoiceEngineParams::kBytes);
        const GuestAddress out = Block(8);
        ASSERT_EQ(xapi::CreateVoiceEngine(params, out, out + 4), 0);
        engine_ = Load32(out);
    }
    void TearDown() override {
        xapi::ResetVoiceServices();
        GuestTest::TearDown();
    }
    GuestAddress Block(uint32_t bytes) {
        const GuestAddress at = Alloc(bytes);
        std::memset(HostPtr(at), 0, bytes);
        return at;
    }
    GuestAddress Slot(uint32_t slot) { return Load32(Load32(engine_) + 4 * slot); }
    uint32_t Ask(uint32_t slot, uint32_t user) { return CallGuest<uint32_t>(Slot(slot), engine_, user); }
    // Takes up to `room` bytes of user 0's chat data; the bytes taken.
    std::vector<uint8_t> Take(uint32_t room) {
        const GuestAddress buffer = Block(room + 8);
        const GuestAddress size = Block(4);
        Store32(size, room);
        EXPECT_EQ(CallGuest<uint32_t>(Slot(kTakeLocal), engine_, 0u, buffer, size), 0u);
        const uint32_t n = Load32(size);
        EXPECT_LE(n, room);
        const uint8_t* from = HostPtr(buffer);
        return std::vector<uint8_t>(from, from + n);
    }

    GuestAddress engine_ = 0;
    uint32_t now_ = 70000;
    std::optional<guest::testing::FakeRoutine<uint32_t()>> tick_;
};

// A user's chat data is ready, talking and taken only while that user is a
// registered talker with a headset; the headset query answers the headset
// alone.
TEST_F(VoiceEngineTest, ALocalUserSpeaksOnlyWithAHeadsetAsARegisteredTalker) {
    struct Case {
        const char* name;
        uint32_t headsets;
        bool registered;
        uint32_t headset, talking, ready, taken;
    } cases[] = {
        {"a headset, registered", 1, true, 1, 1, 1, 5},
        {"a headset, not registered", 1, false, 1, 0, 0, 0},
        {"no headset, registered", 0, true, 0, 0, 0, 0},
        {"another user's headset", 2, true, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        xapi::ResetVoiceServices();
        xapi::SetVoiceHeadsets(k.headsets);
        if (k.registered) CallGuest<uint32_t>(Slot(kRegisterLocal), engine_, 0u);
        xapi::ScriptLocalChat(0, {1, 2, 3, 4, 5});
        EXPECT_EQ(Ask(kHeadset, 0), k.headset);
        EXPECT_EQ(Ask(kLocalTalking, 0), k.talking);
        EXPECT_EQ(CallGuest<uint32_t>(Slot(kDataReady), engine_), k.ready);
        EXPECT_EQ(Take(64).size(), k.taken);
        EXPECT_EQ(xapi::ScriptedLocalChatLeft(0), 5 - k.taken);
        EXPECT_EQ(xapi::GetVoiceEngineRecord().takenBytes, k.taken);
    }
    EXPECT_EQ(Ask(kHeadset, 9), 0u) << "a user index past the console's four";
}

// The script is handed out in order, never more than the room given, and a
// talker that has said everything is no longer talking.
TEST_F(VoiceEngineTest, ScriptedChatGoesOutInOrderWithinTheRoom) {
    xapi::SetVoiceHeadsets(1);
    CallGuest<uint32_t>(Slot(kRegisterLocal), engine_, 0u);
    std::vector<uint8_t> said(300);
    for (size_t i = 0; i < said.size(); ++i) said[i] = static_cast<uint8_t>(i * 7);
    xapi::ScriptLocalChat(0, said);
    std::vector<uint8_t> heard = Take(200);
    EXPECT_EQ(heard.size(), 200u);
    EXPECT_EQ(Ask(kLocalTalking, 0), 1u);
    const std::vector<uint8_t> rest = Take(200);
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_EQ(heard, said);
    EXPECT_EQ(Ask(kLocalTalking, 0), 0u);
    EXPECT_EQ(CallGuest<uint32_t>(Slot(kDataReady), engine_), 0u);
}

// What a registered remote talker sends is kept for it and makes it talking
// while it keeps coming; a stranger's is counted as dropped.
TEST_F(VoiceEngineTest, SubmittedChatIsKeptForARegisteredRemoteTalker) {
    const GuestAddress data = Block(8);
    const GuestAddress size = Block(4);
    Store8(data, 0xA1);
    Store8(data + 1, 0xB2);
    auto submit = [&](uint64_t xuid) {
        Store32(size, 2);
        return CallGuest<uint32_t>(Slot(kSubmitRemote), engine_, xuid, data, size);
    };
    EXPECT_EQ(submit(kRemote), 0u);
    EXPECT_EQ(xapi::GetVoiceEngineRecord().droppedBytes, 2u) << "not registered yet";
    CallGuest<uint32_t>(Slot(kRegisterRemote), engine_, kRemote, 0u);
    EXPECT_EQ(CallGuest<uint32_t>(Slot(kRemoteTalking), engine_, kRemote), 0u);
    EXPECT_EQ(submit(kRemote), 0u);
    EXPECT_EQ(xapi::SubmittedVoice(kRemote), (std::vector<uint8_t>{0xA1, 0xB2}));
    EXPECT_EQ(CallGuest<uint32_t>(Slot(kRemoteTalking), engine_, kRemote), 1u);
    EXPECT_EQ(xapi::GetVoiceEngineRecord().submitted, 2u);
    for (const auto& [after, talking] :
         {std::pair{xapi::kVoiceRemoteTalkingMs, 1u}, {xapi::kVoiceRemoteTalkingMs + 1, 0u}}) {
        now_ = 70000 + after;
        EXPECT_EQ(CallGuest<uint32_t>(Slot(kRemoteTalking), engine_, kRemote), talking) << after << " ms after";
    }
    EXPECT_EQ(submit(kRemote), 0u);
    EXPECT_EQ(CallGuest<uint32_t>(Slot(kRemoteTalking), engine_, kRemote), 1u) << "talking again";
    EXPECT_EQ(xapi::SubmittedVoice(kRemote).size(), 4u);
}

}  // namespace
}  // namespace voice_engine_testing

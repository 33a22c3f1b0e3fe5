#include "standins/xapi/voice.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <utility>

#include "guest/kit.h"
#include "standins/crt/heap.h"
#include "standins/xapi/online.h"

namespace xapi {

using namespace ::guest;

namespace {

constexpr uint32_t kFailed = 0x80004005;
constexpr uint32_t kEngineSlots = 23;
constexpr uint32_t kEngineBytes = 16;

struct Capture {
    uint64_t xuid = 0;
    std::vector<uint8_t> bytes;  // reserved to kVoiceCaptureBytes when the talker registers
    bool heard = false;          // chat data came from the talker
    uint32_t lastHeard = 0;      // the millisecond tick it last came
};

struct LocalScript {
    std::array<uint8_t, kVoiceScriptBytes> bytes{};
    uint32_t head = 0;
    uint32_t count = 0;
};

struct VoiceState {
    std::mutex lock;
    bool communications = true;
    bool friendsOnly = true;
    bool privilegesFailing = false;
    bool engineFailing = false;
    uint32_t headsets = 0;
    std::vector<uint64_t> friends;
    std::vector<uint64_t> muted;
    VoiceEngineRecord record;
    std::vector<Capture> captures;
    std::array<LocalScript, kVoiceLocalUsers> scripts{};
};

VoiceState& State() {
    static VoiceState state;
    return state;
}

bool Contains(const std::vector<uint64_t>& list, uint64_t xuid) {
    return std::find(list.begin(), list.end(), xuid) != list.end();
}

Capture* FindCapture(VoiceState& s, uint64_t xuid) {
    for (Capture& c : s.captures)
        if (c.xuid == xuid) return &c;
    return nullptr;
}

uint32_t Bit(uint32_t user) { return user < kVoiceLocalUsers ? 1u << user : 0u; }

// The local talkers that can speak: registered, with a headset plugged in.
uint32_t SpeakingMask(const VoiceState& s) { return s.record.localMask & s.headsets; }

}  // namespace

// ---- the engine's slots ----
namespace voice_engine {
uint32_t RecordMode(uint32_t count, GuestAddress modes) {
    std::lock_guard<std::mutex> guard(State().lock);
    ++State().record.modeCalls;
    if (count != 0 && modes != 0) State().record.lastMode = Load32(modes);
    return 0;
}

uint32_t SetLocalTalkerMode(GuestAddress, uint32_t, uint32_t count, GuestAddress modes) {
    return RecordMode(count, modes);
}
GUEST_ROUTINE(SetLocalTalkerMode);

uint32_t SetRemoteTalkerMode(GuestAddress, uint64_t, uint32_t count, GuestAddress modes) {
    return RecordMode(count, modes);
}
GUEST_ROUTINE(SetRemoteTalkerMode);

uint32_t RegisterLocalTalker(GuestAddress, uint32_t user) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().record.localMask |= Bit(user);
    return 0;
}
GUEST_ROUTINE(RegisterLocalTalker);

uint32_t UnregisterLocalTalker(GuestAddress, uint32_t user) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().record.localMask &= ~Bit(user);
    return 0;
}
GUEST_ROUTINE(UnregisterLocalTalker);

uint32_t RegisterRemoteTalker(GuestAddress, uint64_t xuid, GuestAddress) {
    std::lock_guard<std::mutex> guard(State().lock);
    VoiceState& s = State();
    if (!Contains(s.record.remotes, xuid)) s.record.remotes.push_back(xuid);
    if (!FindCapture(s, xuid)) {
        s.captures.push_back(Capture{xuid, {}});
        s.captures.back().bytes.reserve(kVoiceCaptureBytes);
    }
    return 0;
}
GUEST_ROUTINE(RegisterRemoteTalker);

uint32_t UnregisterRemoteTalkerSlot(GuestAddress, uint64_t xuid) {
    std::lock_guard<std::mutex> guard(State().lock);
    auto& remotes = State().record.remotes;
    remotes.erase(std::remove(remotes.begin(), remotes.end(), xuid), remotes.end());
    return 0;
}
GUEST_ROUTINE(UnregisterRemoteTalkerSlot);

uint32_t IsHeadsetPresent(GuestAddress, uint32_t user) {
    std::lock_guard<std::mutex> guard(State().lock);
    return (State().headsets & Bit(user)) != 0 ? 1 : 0;
}
GUEST_ROUTINE(IsHeadsetPresent);

uint32_t IsLocalTalking(GuestAddress, uint32_t user) {
    std::lock_guard<std::mutex> guard(State().lock);
    VoiceState& s = State();
    return (SpeakingMask(s) & Bit(user)) != 0 && s.scripts[user].count != 0 ? 1 : 0;
}
GUEST_ROUTINE(IsLocalTalking);

// A remote talker talks while its chat data keeps coming: for
// kVoiceRemoteTalkingMs after the last of it.
uint32_t IsRemoteTalking(GuestAddress, uint64_t xuid) {
    const uint32_t now = CallRegistered<&GetTickCount>();
    std::lock_guard<std::mutex> guard(State().lock);
    VoiceState& s = State();
    const Capture* c = FindCapture(s, xuid);
    return Contains(s.record.remotes, xuid) && c && c->heard && now - c->lastHeard <= kVoiceRemoteTalkingMs ? 1 : 0;
}
GUEST_ROUTINE(IsRemoteTalking);

uint32_t GetDataReadyFlags(GuestAddress) {
    std::lock_guard<std::mutex> guard(State().lock);
    VoiceState& s = State();
    uint32_t mask = 0;
    for (uint32_t user = 0; user < kVoiceLocalUsers; ++user)
        if (s.scripts[user].count != 0) mask |= Bit(user);
    return mask & SpeakingMask(s);
}
GUEST_ROUTINE(GetDataReadyFlags);

// (engine, user, buffer, in room / out bytes written) -> 0.
uint32_t GetLocalChatData(GuestAddress, uint32_t user, GuestAddress buffer, GuestAddress sizeWord) {
    std::lock_guard<std::mutex> guard(State().lock);
    VoiceState& s = State();
    if (sizeWord == 0) return kFailed;
    uint32_t room = Load32(sizeWord);
    uint32_t n = 0;
    if (user < kVoiceLocalUsers && (SpeakingMask(s) & Bit(user)) != 0) {
        LocalScript& script = s.scripts[user];
        n = std::min(room, script.count);
        for (uint32_t i = 0; i < n; ++i) Store8(buffer + i, script.bytes[(script.head + i) % kVoiceScriptBytes]);
        script.head = (script.head + n) % kVoiceScriptBytes;
        script.count -= n;
    }
    s.record.takenBytes += n;
    Store32(sizeWord, n);
    return 0;
}
GUEST_ROUTINE(GetLocalChatData);

// (engine, user id, data, in/out 32-bit byte count) -> 0.
uint32_t SubmitIncomingChatData(GuestAddress, uint64_t xuid, GuestAddress data, GuestAddress sizeWord) {
    const uint32_t now = CallRegistered<&GetTickCount>();
    std::lock_guard<std::mutex> guard(State().lock);
    VoiceState& s = State();
    if (sizeWord == 0) return kFailed;
    uint32_t n = Load32(sizeWord);
    ++s.record.submitted;
    Capture* c = Contains(s.record.remotes, xuid) ? FindCapture(s, xuid) : nullptr;
    uint32_t kept = 0;
    if (c) {
        kept = std::min<uint32_t>(n, kVoiceCaptureBytes - static_cast<uint32_t>(c->bytes.size()));
        const uint8_t* from = HostPtr(data);
        c->bytes.insert(c->bytes.end(), from, from + kept);
        if (n != 0) {
            c->heard = true;
            c->lastHeard = now;
        }
    }
    s.record.droppedBytes += n - kept;
    return 0;
}
GUEST_ROUTINE(SubmitIncomingChatData);

}  // namespace voice_engine

void ResetVoiceServices() {
    std::lock_guard<std::mutex> guard(State().lock);
    VoiceState& s = State();
    s.communications = true;
    s.friendsOnly = true;
    s.privilegesFailing = false;
    s.engineFailing = false;
    s.headsets = 0;
    s.friends.clear();
    s.muted.clear();
    s.record = VoiceEngineRecord{};
    s.captures.clear();
    for (LocalScript& script : s.scripts) script.head = script.count = 0;
}

void SetVoicePrivileges(bool communications, bool friendsOnly, bool failing) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().communications = communications;
    State().friendsOnly = friendsOnly;
    State().privilegesFailing = failing;
}

void SetVoiceFriends(std::vector<uint64_t> xuids) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().friends = std::move(xuids);
}

std::vector<uint64_t> VoiceFriends() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().friends;
}

void SetVoiceMuteList(std::vector<uint64_t> xuids) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().muted = std::move(xuids);
}

void SetVoiceEngineFailing(bool failing) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().engineFailing = failing;
}

void SetVoiceHeadsets(uint32_t mask) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().headsets = mask & ((1u << kVoiceLocalUsers) - 1u);
}

void ScriptLocalChat(uint32_t user, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> guard(State().lock);
    if (user >= kVoiceLocalUsers) return;
    LocalScript& script = State().scripts[user];
    for (uint8_t b : bytes) {
        if (script.count == kVoiceScriptBytes) break;
        script.bytes[(script.head + script.count) % kVoiceScriptBytes] = b;
        ++script.count;
    }
}

uint32_t ScriptedLocalChatLeft(uint32_t user) {
    std::lock_guard<std::mutex> guard(State().lock);
    return user < kVoiceLocalUsers ? State().scripts[user].count : 0;
}

VoiceEngineRecord GetVoiceEngineRecord() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().record;
}

std::vector<uint8_t> SubmittedVoice(uint64_t xuid) {
    std::lock_guard<std::mutex> guard(State().lock);
    const Capture* c = FindCapture(State(), xuid);
    return c ? c->bytes : std::vector<uint8_t>{};
}

uint32_t XamUserCheckPrivilege(uint32_t, uint32_t privilege, GuestAddress grantedOut) {
    std::lock_guard<std::mutex> guard(State().lock);
    VoiceState& s = State();
    if (s.privilegesFailing || grantedOut == 0) return kFailed;
    bool granted = privilege == kPrivilegeCommunications          ? s.communications
                   : privilege == kPrivilegeCommunicationsFriends ? s.communications || s.friendsOnly
                                                                  : true;
    Store32(grantedOut, granted ? 1 : 0);
    return 0;
}
GUEST_ROUTINE(XamUserCheckPrivilege);

uint32_t XamUserAreUsersFriends(uint32_t, GuestAddress xuids, uint32_t count, GuestAddress resultOut, GuestAddress) {
    std::lock_guard<std::mutex> guard(State().lock);
    if (resultOut == 0) return kFailed;
    bool all = true;
    for (uint32_t i = 0; i < count; ++i) all = all && Contains(State().friends, Load64(xuids + 8u * i));
    Store32(resultOut, all ? 1 : 0);
    return 0;
}
GUEST_ROUTINE(XamUserAreUsersFriends);

uint32_t IsUserMuted(uint32_t, uint64_t xuid, GuestAddress mutedOut) {
    std::lock_guard<std::mutex> guard(State().lock);
    if (mutedOut == 0) return kFailed;
    Store32(mutedOut, Contains(State().muted, xuid) ? 1 : 0);
    return 0;
}
GUEST_ROUTINE_AT(0x82234EE0, IsUserMuted);

int32_t CreateVoiceEngine(GuestAddress params, GuestAddress engineOut, GuestAddress handleOut) {
    {
        std::lock_guard<std::mutex> guard(State().lock);
        if (State().engineFailing || params == 0 || engineOut == 0) return static_cast<int32_t>(kFailed);
    }
    GuestAddress table = ::crt::HeapAlloc(4 * kEngineSlots);
    if (table == 0) return static_cast<int32_t>(kFailed);
    std::memset(HostPtr(table), 0, 4 * kEngineSlots);
    Store32(table + 4 * 3, GUEST_ADDRESS_OF(voice_engine::SetLocalTalkerMode));
    Store32(table + 4 * 5, GUEST_ADDRESS_OF(voice_engine::SetRemoteTalkerMode));
    Store32(table + 4 * 8, GUEST_ADDRESS_OF(voice_engine::RegisterLocalTalker));
    Store32(table + 4 * 9, GUEST_ADDRESS_OF(voice_engine::UnregisterLocalTalker));
    Store32(table + 4 * 10, GUEST_ADDRESS_OF(voice_engine::RegisterRemoteTalker));
    Store32(table + 4 * 11, GUEST_ADDRESS_OF(voice_engine::UnregisterRemoteTalkerSlot));
    Store32(table + 4 * 13, GUEST_ADDRESS_OF(voice_engine::IsHeadsetPresent));
    Store32(table + 4 * 14, GUEST_ADDRESS_OF(voice_engine::IsLocalTalking));
    Store32(table + 4 * 15, GUEST_ADDRESS_OF(voice_engine::IsRemoteTalking));
    Store32(table + 4 * 18, GUEST_ADDRESS_OF(voice_engine::GetDataReadyFlags));
    Store32(table + 4 * 19, GUEST_ADDRESS_OF(voice_engine::GetLocalChatData));
    Store32(table + 4 * 22, GUEST_ADDRESS_OF(voice_engine::SubmitIncomingChatData));
    GuestAddress engine = ::crt::HeapAllocObject(table, kEngineBytes);
    if (engine == 0) return static_cast<int32_t>(kFailed);
    Store32(engineOut, engine);
    if (handleOut != 0) Store32(handleOut, engine + 8);
    std::lock_guard<std::mutex> guard(State().lock);
    ++State().record.created;
    State().record.platformWord = Load32(params + VoiceEngineParams::kPlatformWord);
    return 0;
}
GUEST_ROUTINE_AT(0x82236E70, CreateVoiceEngine);

}  // namespace xapi

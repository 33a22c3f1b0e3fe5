// The voice chat object.
#include "game/online/session/voice_chat.h"

#include <cstring>

#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/records/image_constants.h"
#include "game/platform/platform_data.h"
#include "game/platform/sound/audio_device.h"
#include "standins/xapi/online.h"
#include "standins/xapi/voice.h"

namespace game::online {

namespace {

// Engine slots.
constexpr uint32_t kSetLocalMode = 3;
constexpr uint32_t kSetRemoteMode = 5;
constexpr uint32_t kRegisterLocal = 8;
constexpr uint32_t kUnregisterLocal = 9;
constexpr uint32_t kRegisterRemote = 10;
constexpr uint32_t kUnregisterRemote = 11;
constexpr uint32_t kQueryUser = 13;
constexpr uint32_t kQueryLocal = 14;
constexpr uint32_t kQueryRemote = 15;
constexpr uint32_t kDataReady = 18;
constexpr uint32_t kTakeLocal = 19;
constexpr uint32_t kSubmitRemote = 22;
constexpr uint32_t kUnregistered = 3;

GuestPtr<VoiceChat> Voice(GuestAddress voice) { return GuestPtr<VoiceChat>(voice); }
uint32_t VoiceNow() { return CallRegistered<&xapi::GetTickCount>(); }
uint32_t ActingUser(GuestPtr<VoiceChat> v) { return GetOnlineUserIndex(GuestPtr<OnlineContext>(v->context)->manager); }

// A privilege answer: 1 granted, 0 refused, -1 when the call failed.
int32_t Privilege(uint32_t user, uint32_t privilege) {
    GuestStackFrame frame(8);
    GuestAddress granted = frame.Take(4);
    Store32(granted, 0);
    if (CallRegistered<&xapi::XamUserCheckPrivilege>(user, privilege, granted) != 0) return -1;
    return Load32(granted) != 0 ? 1 : 0;
}

// Whether a local user may talk: communications, else communications with friends; a failing call is no.
bool LocalUserMayTalk(uint32_t user) {
    int32_t answer = Privilege(user, xapi::kPrivilegeCommunications);
    if (answer < 0) return false;
    if (answer == 0) answer = Privilege(user, xapi::kPrivilegeCommunicationsFriends);
    return answer == 1;
}

bool IsFriend(uint32_t user, uint64_t xuid) {
    GuestStackFrame frame(16);
    GuestAddress list = frame.Take(8);
    GuestAddress result = frame.Take(4);
    Store64(list, xuid);
    Store32(result, 0);
    if (CallRegistered<&xapi::XamUserAreUsersFriends>(user, list, 1u, result, 0u) != 0) return false;
    return Load32(result) != 0;
}

void Refuse(GuestPtr<VoiceChat> v) {
    v->allowed = 0;
    v->sendFlag = 0;
}

}  // namespace

GuestAddress ConstructVoiceChat(GuestAddress voice, GuestAddress context) {
    GuestPtr<VoiceChat> v = Voice(voice);
    v->context = context;
    v->state = 0;
    v->engine = 0;
    v->engineHandle = 0;
    std::memset(v->waiting, 0, sizeof(v->waiting));
    v->waitingBytes = 0;
    v->sendFlag = 0;
    v->lastTake = 0;
    v->allowed = 1;
    v->muted = 0;
    platform::WriteClassTable(
        image::kVoiceStateTable,
        {GUEST_ADDRESS_OF(EmptyVoiceState), GUEST_ADDRESS_OF(EmptyVoiceState), GUEST_ADDRESS_OF(EmptyVoiceState),
         GUEST_ADDRESS_OF(EmptyVoiceState), GUEST_ADDRESS_OF(ActiveVoiceState)});
    return voice;
}
GUEST_ROUTINE_AT(0x82189A18, ConstructVoiceChat);

uint32_t InitVoiceChat(GuestAddress voice) {
    GuestPtr<VoiceChat> v = Voice(voice);
    if (v->engine != 0) return 1;
    GuestStackFrame frame(xapi::VoiceEngineParams::kBytes);
    GuestAddress params = frame.Take(xapi::VoiceEngineParams::kBytes);
    GuestAddress platformObject = CallRegistered<&platform::GetAudioDevice>();
    Store32(params + xapi::VoiceEngineParams::kMaxLocalTalkers, 1);
    Store32(params + xapi::VoiceEngineParams::kMaxRemoteTalkers, 1);
    Store32(params + xapi::VoiceEngineParams::kLocalMode, Load32(image::kVoiceProcessingMode));
    Store32(params + xapi::VoiceEngineParams::kRemoteMode, Load32(image::kVoiceProcessingMode));
    Store32(params + xapi::VoiceEngineParams::kPlatformWord, platformObject != 0 ? Load32(platformObject) : 0);
    int32_t result = CallRegistered<&xapi::CreateVoiceEngine>(params, voice + offsetof(VoiceChat, engine),
                                                              voice + offsetof(VoiceChat, engineHandle));
    return result >= 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82189A88, InitVoiceChat);

GuestAddress EmptyVoiceState(GuestAddress voice) { return voice; }
GUEST_ROUTINE_AT(0x82189B58, EmptyVoiceState);

uint32_t RunVoiceState(GuestAddress voice) {
    uint32_t state = Voice(voice)->state;
    // A state word outside the table runs nothing.
    if (state >= kVoiceStateCount) return 0;
    GuestAddress routine = Load32(image::kVoiceStateTable + 4u * state);
    return CallGuest<uint32_t>(routine, voice) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82189B60, RunVoiceState);

void UnregisterRemoteTalker(GuestAddress voice, uint64_t xuid) {
    GuestPtr<VoiceChat> v = Voice(voice);
    if (v->state != kVoiceActive) return;
    CallVirtual<uint32_t>(v->engine, kUnregisterRemote, xuid);
}
GUEST_ROUTINE_AT(0x82189B38, UnregisterRemoteTalker);

uint32_t TakeVoiceData(GuestAddress voice, GuestAddress out, uint32_t room) {
    GuestPtr<VoiceChat> v = Voice(voice);
    uint32_t n = v->waitingBytes;
    uint32_t written = 0;
    if (n != 0) {
        if (room < n + kVoiceChunkHeader) return 0;
        Store8(out, static_cast<uint8_t>(ActingUser(v)));
        Store16(out + 1, static_cast<uint16_t>(n));
        std::memmove(HostPtr(out + kVoiceChunkHeader), v->waiting, n);
        v->waitingBytes = 0;
        written = n + kVoiceChunkHeader;
    }
    v->lastTake = VoiceNow();
    return written;
}
GUEST_ROUTINE_AT(0x82189BA8, TakeVoiceData);

void SubmitVoiceData(GuestAddress voice, GuestAddress data, uint32_t length, GuestAddress from) {
    GuestPtr<VoiceChat> v = Voice(voice);
    if (v->allowed == 0 || v->muted == 1 || from == 0) return;
    uint64_t xuid = GuestPtr<PeerEntry>(from)->xuid;
    GuestStackFrame frame(8);
    GuestAddress sizeWord = frame.Take(4);
    // The data came from another console: a chunk's length is read only when its
    // 3-byte header lies within what arrived, and its bytes only when they do too.
    uint32_t remaining = length;
    GuestAddress chunk = data;
    while (remaining >= kVoiceChunkHeader) {
        uint32_t bytes = Load16(chunk + 1);
        if (bytes + kVoiceChunkHeader > remaining) break;
        Store32(sizeWord, bytes);
        CallVirtual<uint32_t>(v->engine, kSubmitRemote, xuid, chunk + kVoiceChunkHeader, sizeWord);
        chunk += bytes + kVoiceChunkHeader;
        remaining -= bytes + kVoiceChunkHeader;
    }
}
GUEST_ROUTINE_AT(0x82189C38, SubmitVoiceData);

uint32_t IsVoiceActive(GuestAddress voice) { return Voice(voice)->state == kVoiceActive ? 1 : 0; }
GUEST_ROUTINE_AT(0x82189CD0, IsVoiceActive);

uint32_t QueryVoiceUser(GuestAddress voice, uint32_t user) {
    return CallVirtual<uint32_t>(Voice(voice)->engine, kQueryUser, user) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82189CE8, QueryVoiceUser);

uint32_t QueryLocalTalker(GuestAddress voice, uint32_t user) {
    GuestPtr<VoiceChat> v = Voice(voice);
    if (v->allowed == 0 || v->muted != 0) return 0;
    return CallVirtual<uint32_t>(v->engine, kQueryLocal, user) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82189D20, QueryLocalTalker);

uint32_t QueryRemoteTalker(GuestAddress voice, uint64_t xuid) {
    GuestPtr<VoiceChat> v = Voice(voice);
    if (v->allowed == 0 || v->muted != 0) return 0;
    return CallVirtual<uint32_t>(v->engine, kQueryRemote, xuid) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82189D78, QueryRemoteTalker);

void UpdateVoiceMute(GuestAddress voice, GuestAddress record) {
    GuestPtr<VoiceChat> v = Voice(voice);
    v->muted = 0;
    if (record == 0) return;
    GuestPtr<SessionRecord> r(record);
    uint32_t user = ActingUser(v);
    GuestStackFrame frame(8);
    GuestAddress answer = frame.Take(4);
    for (uint32_t i = 0; i < PeerCount(*r); ++i) {
        GuestPtr<PeerEntry> entry = PeerAt(*r, i);
        if (entry->local != 0) continue;
        Store32(answer, 0);
        if (CallRegistered<&xapi::IsUserMuted>(user, static_cast<uint64_t>(entry->xuid), answer) == 0 &&
            Load32(answer) != 0)
            v->muted = 1;
    }
}
GUEST_ROUTINE_AT(0x82189DD0, UpdateVoiceMute);

GuestAddress ActiveVoiceState(GuestAddress voice) {
    GuestPtr<VoiceChat> v = Voice(voice);
    v->allowed = 1;
    if (Privilege(xapi::kAnyUser, xapi::kPrivilegeCommunications) != 1) {
        if (Privilege(xapi::kAnyUser, xapi::kPrivilegeCommunicationsFriends) != 1) {
            Refuse(v);
            return voice;
        }
        // Friends only: every remote player of the session must be a friend.
        GuestPtr<SessionRecord> record(GuestPtr<OnlineContext>(v->context)->current);
        uint32_t user = ActingUser(v);
        for (uint32_t i = 0; record && i < PeerCount(*record); ++i) {
            GuestPtr<PeerEntry> entry = PeerAt(*record, i);
            if (entry->local == 0 && !IsFriend(user, entry->xuid)) {
                Refuse(v);
                return voice;
            }
        }
    }
    bool mustGo = false;
    uint32_t user = ActingUser(v);
    if (v->muted == 0 && user < 32 && ((CallVirtual<uint32_t>(v->engine, kDataReady) >> user) & 1u) != 0) {
        uint32_t waiting = v->waitingBytes;
        uint32_t free = waiting < kVoiceWaitingUsed ? kVoiceWaitingUsed - waiting : 0;
        if (free < kVoiceFreeForTake) {
            mustGo = true;
        } else {
            GuestStackFrame frame(8);
            GuestAddress sizeWord = frame.Take(4);
            Store32(sizeWord, free);
            CallVirtual<uint32_t>(v->engine, kTakeLocal, user, voice + offsetof(VoiceChat, waiting) + waiting,
                                  sizeWord);
            uint32_t taken = Load32(sizeWord);
            // The engine never grows the buffer past its room.
            waiting += taken < free ? taken : free;
            v->waitingBytes = static_cast<uint16_t>(waiting);
            mustGo = waiting > kVoiceSendAbove;
        }
    }
    v->sendFlag = mustGo || (v->waitingBytes != 0 && VoiceNow() - v->lastTake > kVoiceSendAfterMs) ? 1 : 0;
    return voice;
}
GUEST_ROUTINE_AT(0x82189FA8, ActiveVoiceState);

void UnregisterSessionTalkers(GuestAddress voice) {
    GuestPtr<VoiceChat> v = Voice(voice);
    if (v->state != kVoiceActive) return;
    GuestPtr<SessionRecord> record(GuestPtr<OnlineContext>(v->context)->current);
    for (uint32_t i = 0; record && i < PeerCount(*record); ++i) {
        GuestPtr<PeerEntry> entry = PeerAt(*record, i);
        if (entry->local != 0) {
            uint32_t user = ActingUser(v);
            if (LocalUserMayTalk(user)) CallVirtual<uint32_t>(v->engine, kUnregisterLocal, user);
        } else {
            CallVirtual<uint32_t>(v->engine, kUnregisterRemote, static_cast<uint64_t>(entry->xuid));
        }
    }
    v->state = kUnregistered;
}
GUEST_ROUTINE_AT(0x82189E88, UnregisterSessionTalkers);

void RegisterSessionTalkers(GuestAddress voice, GuestAddress record) {
    GuestPtr<VoiceChat> v = Voice(voice);
    GuestPtr<SessionRecord> r(record);
    for (uint32_t i = 0; r && i < PeerCount(*r); ++i) {
        GuestPtr<PeerEntry> entry = PeerAt(*r, i);
        if (entry->local != 0) {
            uint32_t user = ActingUser(v);
            if (!LocalUserMayTalk(user)) continue;
            CallVirtual<uint32_t>(v->engine, kRegisterLocal, user);
            CallVirtual<uint32_t>(v->engine, kSetLocalMode, user, 1u, image::kVoiceProcessingMode);
        } else {
            uint64_t xuid = entry->xuid;
            CallVirtual<uint32_t>(v->engine, kRegisterRemote, xuid, 0u);
            CallVirtual<uint32_t>(v->engine, kSetRemoteMode, xuid, 1u, image::kVoiceProcessingMode);
        }
    }
    v->lastTake = VoiceNow();
    v->state = kVoiceActive;
    UpdateVoiceMute(voice, record);
}
GUEST_ROUTINE_AT(0x8218A198, RegisterSessionTalkers);

}  // namespace game::online

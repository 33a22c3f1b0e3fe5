// The voice chat object: connects the platform's voice engine to the session
// (talkers, local voice data waiting to be sent, received voice data).
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::online {

inline constexpr uint32_t kVoiceActive = 4;
inline constexpr uint32_t kVoiceBufferBytes = 840;

struct VoiceChat {
    be<uint32_t> context;                // +0x000
    be<uint32_t> state;                  // +0x004  4 active, 3 unregistered, 0 before
    be<uint32_t> engine;                 // +0x008  the platform voice engine (first word: its vtable)
    be<uint32_t> engineHandle;           // +0x00C
    uint8_t waiting[kVoiceBufferBytes];  // +0x010
    be<uint16_t> waitingBytes;           // +0x358
    uint8_t pad_35A[2];                  // +0x35A
    uint8_t sendFlag;                    // +0x35C
    uint8_t pad_35D[3];                  // +0x35D
    be<uint32_t> lastTake;               // +0x360
    uint8_t allowed;                     // +0x364
    uint8_t muted;                       // +0x365
    uint8_t pad_366[2];                  // +0x366
};
static_assert(offsetof(VoiceChat, engine) == 8 && offsetof(VoiceChat, waitingBytes) == 856);
static_assert(offsetof(VoiceChat, sendFlag) == 860 && offsetof(VoiceChat, lastTake) == 864);
static_assert(offsetof(VoiceChat, allowed) == 868 && sizeof(VoiceChat) == 872);

inline constexpr uint32_t kVoiceStateCount = 5;
inline constexpr uint32_t kVoiceWaitingUsed = 420;  // bytes of the buffer in use
inline constexpr uint32_t kVoiceFreeForTake = 42;   // less room than this: send now
inline constexpr uint32_t kVoiceSendAbove = 294;    // more waiting than this: send now
inline constexpr uint32_t kVoiceSendAfterMs = 200;  // waiting data goes out this long after the last take
inline constexpr uint32_t kVoiceChunkHeader = 3;    // chunk: user index, 16-bit length, the bytes

GuestAddress ConstructVoiceChat(GuestAddress voice, GuestAddress context);  // guest 0x82189A18
// 1 when the engine exists or was created.
uint32_t InitVoiceChat(GuestAddress voice);  // guest 0x82189A88
// Runs the routine of the voice state; 1 when it answered non-zero.
uint32_t RunVoiceState(GuestAddress voice);        // guest 0x82189B60
GuestAddress EmptyVoiceState(GuestAddress voice);  // guest 0x82189B58
// Every frame of a match: privileges, local data taken, the send flag.
GuestAddress ActiveVoiceState(GuestAddress voice);               // guest 0x82189FA8
void UnregisterRemoteTalker(GuestAddress voice, uint64_t xuid);  // guest 0x82189B38
// Writes one chunk of the waiting data at `out`; the bytes written, 0 when nothing fits.
uint32_t TakeVoiceData(GuestAddress voice, GuestAddress out, uint32_t room);  // guest 0x82189BA8
// Hands received chunks to the engine for the peer; never reads past `length` bytes.
void SubmitVoiceData(GuestAddress voice, GuestAddress data, uint32_t length, GuestAddress from);  // guest 0x82189C38
uint32_t IsVoiceActive(GuestAddress voice);                                                       // guest 0x82189CD0
uint32_t QueryVoiceUser(GuestAddress voice, uint32_t user);                                       // guest 0x82189CE8
uint32_t QueryLocalTalker(GuestAddress voice, uint32_t user);                                     // guest 0x82189D20
uint32_t QueryRemoteTalker(GuestAddress voice, uint64_t xuid);                                    // guest 0x82189D78
void UpdateVoiceMute(GuestAddress voice, GuestAddress record);                                    // guest 0x82189DD0
void UnregisterSessionTalkers(GuestAddress voice);                                                // guest 0x82189E88
void RegisterSessionTalkers(GuestAddress voice, GuestAddress record);                             // guest 0x8218A198

}  // namespace game::online

// The request dispatch of the sound manager: every banked sound enters
// through PlaySoundRequest or PlaySoundRequestAlt, which name the bank by pool
// and local index, play a class-0 bank at once and hold class-1 and class-2
// banks (and delayed requests) in 16 pending slots served by tasks; a request
// can start a fighter's voice line together with its sound.
#pragma once

#include <cstdint>

#include "game/sound/sound_manager.h"
#include "guest/kit.h"

namespace game::sound {

// Starts a line of the fighter's voice data with the sound.
struct VoiceLineAttachment {
    be<uint32_t> fighter;  // +0x00  a FighterRecord, 0 none
    be<int32_t> line;      // +0x04
    be<int32_t> variant;   // +0x08
    be<float> rate;        // +0x0C
};
static_assert(sizeof(VoiceLineAttachment) == 16);

struct SoundEffectRequest {
    be<int32_t> pool;                          // +0x00
    be<int32_t> index;                         // +0x04  local bank index in the pool
    be<int32_t> sound;                         // +0x08
    be<uint32_t> delay;                        // +0x0C  0: no wait; else its low 16 bits (signed) are frames
    be<float> volume;                          // +0x10
    be<float> frequencyRatio;                  // +0x14  carried, not used for playback
    be<int16_t> parameterA;                    // +0x18  carried
    be<int16_t> parameterB;                    // +0x1A  carried
    GuestPtr<VoiceLineAttachment> attachment;  // +0x1C
};
static_assert(offsetof(SoundEffectRequest, parameterA) == 0x18 && offsetof(SoundEffectRequest, attachment) == 0x1C);
static_assert(sizeof(SoundEffectRequest) == 32);

// The work area of a pending-request task.
struct PendingSoundRequest {
    SoundEffectRequest request;          // +0x00  its attachment points at `attachmentCopy` or is 0
    GuestPtr<SoundManager> manager;      // +0x20
    GuestPtr<VoiceRef> ref;              // +0x24  0: the scratch reference
    be<int16_t> globalBank;              // +0x28
    uint8_t pad_2A[2];                   // +0x2A
    be<int32_t> slot;                    // +0x2C
    be<int32_t> active;                  // +0x30  0 once cancelled
    be<int32_t> bankId;                  // +0x34  delayed requests
    be<int32_t> serial;                  // +0x38  queued class-1/2 requests
    VoiceLineAttachment attachmentCopy;  // +0x3C
};
static_assert(offsetof(PendingSoundRequest, manager) == 0x20 && offsetof(PendingSoundRequest, active) == 0x30);
static_assert(offsetof(PendingSoundRequest, attachmentCopy) == 0x3C);
static_assert(sizeof(PendingSoundRequest) == 0x4C);

// Results: -1 not played, 0 played or queued, 1 no pending slot free.
int32_t PlaySoundRequest(GuestPtr<SoundManager> manager, GuestPtr<SoundEffectRequest> request, GuestPtr<VoiceRef> ref);
int32_t PlaySoundRequestAlt(GuestPtr<SoundManager> manager, int32_t pool, int32_t index, int32_t sound, int32_t delay,
                            GuestPtr<VoiceRef> ref);
// Copies the request's fields into the caller's nine words (any may be 0).
void UnpackSoundRequest(GuestPtr<SoundEffectRequest> request, GuestAddress pool, GuestAddress index, GuestAddress sound,
                        GuestAddress delay, GuestAddress volume, GuestAddress ratio, GuestAddress parameterA,
                        GuestAddress parameterB, GuestAddress attachment);
int32_t QueueClassOneRequest(GuestPtr<SoundManager> manager, GuestPtr<SoundEffectRequest> request,
                             GuestPtr<VoiceRef> ref);
int32_t QueueClassTwoRequest(GuestPtr<SoundManager> manager, GuestPtr<SoundEffectRequest> request,
                             GuestPtr<VoiceRef> ref);
int32_t PlayRequestSound(GuestPtr<SoundManager> manager, GuestPtr<SoundEffectRequest> request, GuestPtr<VoiceRef> ref);
void RunPendingRequest(GuestPtr<framework::TaskNode> node);
void RunQueuedRequest(GuestPtr<framework::TaskNode> node);
void EndPendingRequest(GuestPtr<framework::TaskNode> node);
void CancelPendingSoundRequests();

}  // namespace game::sound

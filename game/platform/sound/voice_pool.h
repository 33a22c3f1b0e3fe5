// The sound engine's voices: per kind (0 bank sounds, 1 music streams) an
// array of voice slots that game handles name and an array of source voice
// records that own the voices; the category volumes and the engine step.
#pragma once

#include <cstdint>

#include "game/platform/critical_section.h"
#include "game/platform/sound/source_voice.h"
#include "guest/kit.h"

namespace game::platform {

inline constexpr uint32_t kSoundVoiceKind = 0;
inline constexpr uint32_t kStreamVoiceKind = 1;
inline constexpr uint32_t kSoundCategoryCount = 4;

struct VoicePool {
    be<uint32_t> voiceCount[2];                     // +0x00
    be<float> update3DInterval;                     // +0x08
    GuestPtr<VoiceSlot> slots[2];                   // +0x0C
    GuestPtr<SourceVoiceRecord> records[2];         // +0x14
    be<uint32_t> slotCursor;                        // +0x1C  one cursor for both kinds
    be<uint32_t> recordCursor;                      // +0x20  one cursor for both kinds
    CriticalSection lock;                           // +0x24
    be<float> timeStep;                             // +0x48
    be<float> categoryVolume[kSoundCategoryCount];  // +0x4C
};
static_assert(offsetof(VoicePool, slots) == 0x0C);
static_assert(offsetof(VoicePool, records) == 0x14);
static_assert(offsetof(VoicePool, slotCursor) == 0x1C);
static_assert(offsetof(VoicePool, lock) == 0x24);
static_assert(offsetof(VoicePool, timeStep) == 0x48);
static_assert(offsetof(VoicePool, categoryVolume) == 0x4C);
static_assert(sizeof(VoicePool) == 0x5C);

GuestAddress ConstructVoicePool(GuestPtr<VoicePool> pool);
uint32_t InitVoicePool(GuestPtr<VoicePool> pool, uint32_t soundCount, uint32_t streamCount);
int32_t AllocVoiceSlot(GuestPtr<VoicePool> pool, uint32_t kind);
GuestAddress GetVoiceSlot(GuestPtr<VoicePool> pool, uint32_t kind, uint32_t index);
uint32_t AllocSourceVoiceRecord(GuestPtr<VoicePool> pool, uint32_t kind);
GuestAddress GetSourceVoiceRecord(GuestPtr<VoicePool> pool, uint32_t kind, uint32_t index);
GuestAddress FindSourceVoiceRecord(GuestPtr<VoicePool> pool, uint32_t kind, uint32_t slotIndex);
uint32_t AreAllVoicesIdle(GuestPtr<VoicePool> pool);
void ReleaseVoicesOfBank(GuestPtr<VoicePool> pool, int32_t bankSlot);
void SetVoiceTimeStep(GuestPtr<VoicePool> pool, float seconds);
uint32_t SetCategoryVolume(GuestPtr<VoicePool> pool, uint32_t category, float volume);
float GetCategoryVolume(GuestPtr<VoicePool> pool, uint32_t category);
uint32_t ShutdownVoicePool(GuestPtr<VoicePool> pool);
void DestroyVoicePool(GuestPtr<VoicePool> pool);
GuestAddress DeleteVoiceSlotArray(GuestAddress address, uint32_t flags);
GuestAddress DeleteSourceVoiceArray(GuestAddress address, uint32_t flags);

// Image constants of the sound engine that no description gives: filled by the
// image loader or a test (host memory).
struct SoundImageData {
    float update3DInterval = 0.0f;      // seconds between two 3D recalculations
    GuestAddress soundHandleClass = 0;  // the class word of every SoundHandle
    // The play state the front-end sees for each voice state: 1 playing, 2 paused, 0 no sound.
    uint32_t playStates[8] = {0, 1, 0, 2, 1, 0, 0, 0};
};
inline SoundImageData g_soundImageData;

}  // namespace game::platform

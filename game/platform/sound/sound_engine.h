// The game's sound engine: the engine record that owns the managers and the
// engine thread, its settings, start-up and shutdown; the entry points through
// which the sound front-end plays and controls sounds and music streams; and
// the bank slots and the sound cue table handed to the engine.
#pragma once

#include <cstdint>

#include "game/platform/sound/shared_buffer.h"
#include "guest/kit.h"

namespace game::platform {

struct ReverbSettings;
struct SoundBankTable;
struct SoundEngineThread;
struct SoundRequestQueue;
struct SpatialAudio;
struct VoicePool;

inline constexpr uint32_t kEngineBankSlots = 32;

// Also called SoundDevice (576 bytes).
struct SoundEngine {
    GuestPtr<SoundEngineThread> thread;       // +0x000  0 before init and after shutdown
    GuestPtr<VoicePool> voicePool;            // +0x004
    GuestPtr<SoundBankTable> bankTable;       // +0x008
    GuestPtr<ReverbSettings> reverb;          // +0x00C
    GuestPtr<SpatialAudio> spatial;           // +0x010
    GuestPtr<SoundRequestQueue> requests;     // +0x014
    SharedBuffer bankData[kEngineBankSlots];  // +0x018  one reference per loaded bank slot
    SharedBuffer cueTable;                    // +0x218
    be<uint32_t> cueTableData;                // +0x228  first cue record; 0 when none
    be<uint32_t> cueCount;                    // +0x22C  32-byte records
    be<uint32_t> reserved[2];                 // +0x230  always 0
    uint8_t initialised;                      // +0x238
    uint8_t shuttingDown;                     // +0x239
    uint8_t pad_23A[6];                       // +0x23A
};
static_assert(offsetof(SoundEngine, bankData) == 0x18);
static_assert(offsetof(SoundEngine, cueTable) == 0x218);
static_assert(offsetof(SoundEngine, cueTableData) == 0x228);
static_assert(offsetof(SoundEngine, cueCount) == 0x22C);
static_assert(offsetof(SoundEngine, initialised) == 0x238);
static_assert(offsetof(SoundEngine, shuttingDown) == 0x239);
static_assert(sizeof(SoundEngine) == 576);

struct SoundEngineSettings {
    be<uint32_t> soundVoices;     // +0x00  default 128
    be<uint32_t> streamVoices;    // +0x04  default 16
    be<uint32_t> listeners;       // +0x08  default 1
    be<uint32_t> calculateFlags;  // +0x0C  default 0x00020021
    be<float> speedOfSound;       // +0x10
};
static_assert(sizeof(SoundEngineSettings) == 20);

// What the play entry points return (into storage the caller provides).
struct SoundHandle {
    be<uint32_t> classWord;       // +0x00
    GuestPtr<SoundEngine> owner;  // +0x04  0 when the play failed
    be<uint32_t> voiceId;         // +0x08  kNoVoice when the play failed; bit 31 = stream voice
};
static_assert(sizeof(SoundHandle) == 12);

inline constexpr uint32_t kNoVoice = 0xFFFFFFFF;
inline constexpr uint32_t kStreamVoiceId = 0x80000000;

GuestAddress ConstructSoundEngine(GuestPtr<SoundEngine> engine);
void FillDefaultSoundEngineSettings(GuestPtr<SoundEngineSettings> settings);
// Also called InitSoundDevice.
uint32_t InitSoundEngine(GuestPtr<SoundEngine> engine, GuestPtr<SoundEngineSettings> settings);
void ShutdownSoundEngine(GuestPtr<SoundEngine> engine);
void DestroySoundEngine(GuestPtr<SoundEngine> engine);

// The engine's own entry points (the sound front-end has routines of the same
// names in game::sound).

GuestAddress PlayBankSound(GuestPtr<SoundHandle> out, GuestPtr<SoundEngine> engine, uint8_t bank, uint32_t sound,
                           uint32_t category);
GuestAddress SoundServiceCall1(GuestPtr<SoundHandle> out, GuestPtr<SoundEngine> engine, GuestAddress name,
                               uint8_t loop);  // play a music stream
uint32_t SoundServiceCall2(GuestPtr<SoundEngine> engine, GuestPtr<SoundHandle> handle, float fadeTime);  // stop
uint32_t PauseSound(GuestPtr<SoundEngine> engine, GuestPtr<SoundHandle> handle);
uint32_t ResumeSound(GuestPtr<SoundEngine> engine, GuestPtr<SoundHandle> handle);
uint32_t SoundServiceCall4(GuestPtr<SoundEngine> engine, GuestPtr<SoundHandle> handle, float volume);  // voice volume
uint32_t SetSoundCategoryVolume(GuestPtr<SoundEngine> engine, uint32_t category, float volume);
uint32_t SetSoundMasterVolume(GuestPtr<SoundEngine> engine, float volume);
uint32_t SoundServiceCall3(GuestPtr<SoundEngine> engine, GuestPtr<SoundHandle> handle);  // play state

uint32_t IsBankSlotLoaded(GuestPtr<SoundEngine> engine, uint32_t slot);
uint32_t GetBankSoundCount(GuestPtr<SoundEngine> engine, uint32_t slot);
// Also called LoadDeviceBank. Always consumes `data`.
uint32_t LoadBankIntoSlot(GuestPtr<SoundEngine> engine, uint32_t slot, GuestPtr<SharedBuffer> data);
uint32_t UnloadBankSlot(GuestPtr<SoundEngine> engine, uint32_t slot);
// Always consumes `data`.
uint32_t SetSoundCueTable(GuestPtr<SoundEngine> engine, GuestPtr<SharedBuffer> data);
uint32_t ClearSoundCueTable(GuestPtr<SoundEngine> engine);

GuestAddress AssignSharedDataHandle(GuestPtr<SharedBuffer> destination, GuestPtr<SharedBuffer> source);

}  // namespace game::platform

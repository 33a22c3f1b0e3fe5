// The sound manager: the one object through which the game plays its sound
// banks. It owns the sound engine (the platform's sound device), knows where
// every registered bank's header lies, groups the banks into four pools of
// three classes, and keeps 32 channels of up to eight playing voices each,
// with a level per channel that is set at once or faded by a task.
#pragma once

#include <cstdint>

#include "game/platform/sound/sound_engine.h"
#include "game/records/data_pages.h"
#include "game/platform/sound/shared_buffer.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::sound {

// A reference to one playing voice: {type word, engine, voice id}; empty it
// is (type word, 0, -1). The engine's play entry points fill it.
using VoiceRef = platform::SoundHandle;

inline constexpr uint32_t kSoundChannelCount = 32;
inline constexpr uint32_t kVoicesPerChannel = 8;
inline constexpr uint32_t kPendingSlotCount = 16;
inline constexpr uint32_t kMaxSoundPools = 8;
inline constexpr uint32_t kSoundBankCount = platform::kEngineBankSlots;
inline constexpr uint32_t kSoundManagerMagic = 0x1234FEDC;
inline constexpr uint32_t kBankHeaderStride = 2048;

struct SoundChannel {
    VoiceRef voices[kVoicesPerChannel];  // +0x00
};
static_assert(sizeof(SoundChannel) == 96);

// One pool's bank counts by class (16 bytes, in the game image's data).
struct SoundPoolEntry {
    be<int32_t> classCount[3];     // +0x00  class-0, class-1 and class-2 banks
    be<int16_t> exclusiveChannel;  // +0x0C  stopped when a class-1 request of pool 1 or 2 is queued
    be<int16_t> idBase;            // +0x0E  16 x (pool + 1) after start-up
};
static_assert(offsetof(SoundPoolEntry, exclusiveChannel) == 0x0C && offsetof(SoundPoolEntry, idBase) == 0x0E);
static_assert(sizeof(SoundPoolEntry) == 16);

struct SoundManager {
    be<uint32_t> magic;                         // +0x000  kSoundManagerMagic once started
    be<uint32_t> bankHeaderBase;                // +0x004  header of global bank n at base + stride x n
    be<uint32_t> word08;                        // +0x008  stays 0
    be<int32_t> serial;                         // +0x00C  1000 after start-up
    be<int32_t> headerStride;                   // +0x010
    be<int32_t> poolCount;                      // +0x014
    be<uint32_t> globalData;                    // +0x018  kept, not read again
    be<int32_t> classOneLimit;                  // +0x01C
    be<int32_t> countWord;                      // +0x020
    be<int32_t> classBase[3][kMaxSoundPools];   // +0x024  banks of each class in the pools before k
    be<int32_t> bankBase[kMaxSoundPools];       // +0x084  global bank number of the pool's first bank
    GuestPtr<SoundPoolEntry> poolTable;         // +0x0A4
    GuestPtr<platform::SoundEngine> device;     // +0x0A8  0 when none
    SoundChannel channels[kSoundChannelCount];  // +0x0AC
    be<uint32_t> pending[kPendingSlotCount];    // +0xCAC  the task node of each pending request, 0 free
    be<uint32_t> bankMemory[kSoundBankCount];   // +0xCEC  the physical block of each bank's wave data
};
static_assert(offsetof(SoundManager, classBase) == 0x24 && offsetof(SoundManager, bankBase) == 0x84);
static_assert(offsetof(SoundManager, poolTable) == 0xA4 && offsetof(SoundManager, device) == 0xA8);
static_assert(offsetof(SoundManager, channels) == 0xAC && offsetof(SoundManager, pending) == 0xCAC);
static_assert(sizeof(SoundManager) == 0xD6C);

// A bank header as registered: the sound count at +4, the 32-byte entries from +16.
struct SoundEntry {
    be<uint32_t> word00;       // +0x00
    be<int32_t> volume;        // +0x04  127 in a default entry
    be<uint32_t> word08;       // +0x08
    be<uint32_t> word0C;       // +0x0C
    be<int32_t> levelChannel;  // +0x10  the channel level and engine category that apply
    be<int32_t> voiceChannel;  // +0x14  the channel whose list records the voice
    be<uint32_t> word18[2];    // +0x18
};
static_assert(offsetof(SoundEntry, levelChannel) == 0x10 && offsetof(SoundEntry, voiceChannel) == 0x14);
static_assert(sizeof(SoundEntry) == 32);

struct SoundBankHeader {
    be<uint32_t> word00;  // +0x00
    be<int32_t> count;    // +0x04
    be<uint32_t> word08;  // +0x08
    be<uint32_t> word0C;  // +0x0C
    // +0x10  SoundEntry[count]
};
static_assert(sizeof(SoundBankHeader) == 16);
inline constexpr uint32_t kSoundEntriesOffset = 16;
// The most entries a header of `bytes` bytes holds.
inline int32_t MaxSoundsInHeader(uint32_t bytes) {
    return bytes < kSoundEntriesOffset ? 0 : static_cast<int32_t>((bytes - kSoundEntriesOffset) / sizeof(SoundEntry));
}

// The storage of a shared buffer this front-end makes: the platform's record,
// the owns-data byte and, for the owning kind, the data it deletes.
struct OwnedBufferStorage {
    platform::SharedBufferStorage base;  // +0x00
    uint8_t ownsData;                    // +0x10
    uint8_t pad_11[3];                   // +0x11
    be<uint32_t> data;                   // +0x14  owning kind: freed with the last reference
};
static_assert(offsetof(OwnedBufferStorage, data) == 0x14);
static_assert(sizeof(OwnedBufferStorage) == 0x18);

// ---- the sound front-end's data page -------------------------------------------------
// Its words have no image address of their own; they live in this page.

inline constexpr GuestAddress kBankHeaderArea = kSoundDataPage + 0x10000;  // 32 headers of kBankHeaderStride

struct SoundManagerGlobals {
    SoundManager manager;                         // +0x000
    uint8_t pad_D6C[0x14];                        // +0xD6C
    be<float> channelLevels[kSoundChannelCount];  // +0xD80  1.0 after InitSoundManager
    be<uint32_t> fadeTasks[kSoundChannelCount];   // +0xE00  the channel's fade task, 0 none
    be<uint32_t> startedWord;                     // +0xE80  1 between InitSoundManager and ShutdownSoundManager
    VoiceRef scratchRef;                          // +0xE84  the voice of callers that keep none
    be<uint32_t> owningStorageClass[2];           // +0xE90  slot 0 frees the data, slot 1 destroys the storage
    be<uint32_t> plainStorageClass[2];            // +0xE98  slot 0 frees nothing
};
static_assert(offsetof(SoundManagerGlobals, channelLevels) == 0xD80);
static_assert(offsetof(SoundManagerGlobals, fadeTasks) == 0xE00 && offsetof(SoundManagerGlobals, startedWord) == 0xE80);
static_assert(offsetof(SoundManagerGlobals, scratchRef) == 0xE84);
static_assert(offsetof(SoundManagerGlobals, owningStorageClass) == 0xE90);
static_assert(sizeof(SoundManagerGlobals) == 0xEA0);

inline GuestPtr<SoundManagerGlobals> SoundGlobals() { return GuestPtr<SoundManagerGlobals>(kSoundDataPage); }
inline GuestPtr<SoundManager> TheSoundManager() { return GuestPtr<SoundManager>(kSoundDataPage); }

// The work area of a channel fade task.
struct ChannelFadeWork {
    be<float> target;     // +0x00
    be<float> step;       // +0x04
    be<int32_t> frames;   // +0x08
    be<uint32_t> mirror;  // +0x0C  a float that follows the level, 0 none
    int8_t channel;       // +0x10
    uint8_t pad_11[3];    // +0x11
};
static_assert(sizeof(ChannelFadeWork) == 0x14);

// ---- image constants (host memory, filled by the image loader or a test) ----

struct SoundManagerImageData {
    float entryVolumeScale = 0.0f;  // turns a sound entry's volume (0..127) into a factor
};
inline SoundManagerImageData g_soundManagerImageData;

// ---- routines --------------------------------------------------------------------------

// Writes the storage class tables into the data page (the image's tables).
void PlaceSoundStorageClasses();

GuestAddress InitSoundManager(uint32_t ignored, GuestAddress headerBase, int32_t stride, GuestPtr<SoundPoolEntry> pools,
                              int32_t poolCount, GuestAddress globalData, uint32_t globalBytes, uint32_t ignored2,
                              int32_t classOneLimit, int32_t countWord);
uint32_t StartSoundManager(GuestPtr<SoundManager> manager, GuestAddress headerBase, int32_t stride, uint32_t ignored,
                           GuestPtr<SoundPoolEntry> pools, int32_t poolCount, GuestAddress globalData,
                           int32_t classOneLimit, int32_t countWord, GuestAddress globalDataAgain,
                           uint32_t globalBytes);
void ShutdownSoundManager();
void ReleaseSoundDevice(GuestPtr<SoundManager> manager);

// A shared buffer over `bytes` at `data` with one reference; `owning`: the
// last reference deletes the data. The reference is written into `out`.
void MakeSharedBuffer(GuestPtr<platform::SharedBuffer> out, GuestAddress data, uint32_t bytes, uint32_t owning);
void FreeSharedBufferData(GuestPtr<OwnedBufferStorage> storage);
void KeepSharedBufferData(GuestPtr<OwnedBufferStorage> storage);
void DeleteSharedBufferStorage(GuestPtr<OwnedBufferStorage> storage, uint32_t flags);

void SetChannelFloat(int32_t channel, float level);
void SetChannel1Float(float level);
void StopSoundChannel(uint32_t channel);
void StopChannelVoices(GuestPtr<SoundManager> manager, uint32_t channel);
void StartChannelTask(int32_t channel, float from, float to, int32_t frames, GuestAddress mirror);
void RunChannelFade(GuestPtr<framework::TaskNode> node);
void EndChannelFade(GuestPtr<framework::TaskNode> node);
// Starts one voice of (pool, index, sound) and records it in its channel.
void PlayBankSound(GuestPtr<SoundManager> manager, int32_t pool, int32_t index, int32_t sound, float volume,
                   GuestPtr<VoiceRef> ref);
void SetEngineMasterLevel(float level);

// A task with the common descriptor (the spawn of the game's task owners); 0 when no node is free, or
// while no task manager runs (tools and tests that drive the sound routines without a task list).
GuestPtr<framework::TaskNode> SpawnSoundTask(GuestPtr<framework::TaskNode> parent, uint32_t flags, int32_t priority,
                                             uint32_t start, uint32_t update, uint32_t end);

// Pool arithmetic.
int32_t MakeBankId(GuestPtr<SoundManager> manager, int32_t pool, int32_t index);
int32_t GetBankClassSlot(GuestPtr<SoundManager> manager, int32_t pool, int32_t index);
int32_t GetGlobalBankNumber(GuestPtr<SoundManager> manager, int32_t pool, int32_t index);
// The header of global bank `bank`.
inline GuestPtr<SoundBankHeader> BankHeaderOf(GuestPtr<SoundManager> manager, int32_t bank) {
    return GuestPtr<SoundBankHeader>(manager->bankHeaderBase +
                                     static_cast<uint32_t>(manager->headerStride.get()) * static_cast<uint32_t>(bank));
}
inline GuestPtr<SoundEntry> SoundEntryOf(GuestPtr<SoundBankHeader> header, int32_t sound) {
    return GuestPtr<SoundEntry>(header.Address() + kSoundEntriesOffset + 32u * static_cast<uint32_t>(sound));
}
// Empties a reference: (type word, 0, -1).
void ClearVoiceRef(GuestPtr<VoiceRef> ref);
// Voice handle i (0..7) of a channel record.
GuestPtr<VoiceRef> ChannelVoice(GuestPtr<SoundManager> manager, uint32_t channel, uint32_t i);
// Copies engine and voice id (nothing when both are one object).
void AssignVoiceRef(GuestPtr<VoiceRef> to, GuestPtr<VoiceRef> from);

// 1 when the sound manager reports a value for the request handle: it always does.
int32_t IsSoundManagerReady(int32_t handle);  // 0x8212B8E8

// ---- reached by the game's main routine (written with the sound front-end) ----
// Stops the sound system when the frame loop ends.
void StopSoundSystem();

}  // namespace game::sound

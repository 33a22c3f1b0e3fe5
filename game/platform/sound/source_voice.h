// One source voice of the sound engine and what the engine keeps about it;
// and the voice slot that a game handle names.
#pragma once

#include <cstdint>

#include "game/platform/critical_section.h"
#include "guest/kit.h"
#include "standins/audio/xaudio2.h"

namespace game::platform {

struct StreamSlot;

struct VoiceSlot {
    be<int32_t> voiceIndex;  // +0x00  -1 free, -2 reserved, else the record index
    CriticalSection lock;    // +0x04
};
static_assert(offsetof(VoiceSlot, lock) == 4);
static_assert(sizeof(VoiceSlot) == 40);

inline constexpr int32_t kVoiceSlotFree = -1;
inline constexpr int32_t kVoiceSlotReserved = -2;

struct SourceVoiceRecord {
    be<uint32_t> sourceVoice;     // +0x00  0 = no voice
    GuestPtr<VoiceSlot> slot;     // +0x04
    GuestPtr<StreamSlot> stream;  // +0x08
    be<uint32_t> state;           // +0x0C  0 idle, 1 playing, 3 paused, 4 stopped or prepared
    be<int32_t> bankSlot;         // +0x10  -1 none
    be<int16_t> listener;         // +0x14  -1 not positioned
    be<uint16_t> channelCount;    // +0x16
    uint8_t category;             // +0x18
    uint8_t pad_19[3];            // +0x19
    be<uint32_t> voiceState[4];   // +0x1C  an XAUDIO2_VOICE_STATE, 4-aligned in the record
    be<float> volume;             // +0x2C
    CriticalSection lock;         // +0x30
    be<float> fadeFactor;         // +0x54
    be<float> fadeLevel;          // +0x58
    be<float> fadeTime;           // +0x5C
    uint8_t fadeActive;           // +0x60
    uint8_t pad_61[3];            // +0x61
    be<float> timer3D;            // +0x64
    be<float> outputVolume;       // +0x68
};
static_assert(offsetof(SourceVoiceRecord, state) == 0x0C);
static_assert(offsetof(SourceVoiceRecord, listener) == 0x14);
static_assert(offsetof(SourceVoiceRecord, category) == 0x18);
static_assert(offsetof(SourceVoiceRecord, voiceState) == 0x1C);
static_assert(offsetof(SourceVoiceRecord, volume) == 0x2C);
static_assert(offsetof(SourceVoiceRecord, lock) == 0x30);
static_assert(offsetof(SourceVoiceRecord, fadeFactor) == 0x54);
static_assert(offsetof(SourceVoiceRecord, fadeActive) == 0x60);
static_assert(offsetof(SourceVoiceRecord, timer3D) == 0x64);
static_assert(offsetof(SourceVoiceRecord, outputVolume) == 0x68);
static_assert(sizeof(SourceVoiceRecord) == 108);

GuestAddress ConstructSourceVoiceRecord(GuestPtr<SourceVoiceRecord> record);
uint32_t ReleaseSourceVoice(GuestPtr<SourceVoiceRecord> record);
void StopSourceVoice(GuestPtr<SourceVoiceRecord> record);
void SetVoiceVolume(GuestPtr<SourceVoiceRecord> record, float level);
uint32_t IsVoiceInUse(GuestPtr<SourceVoiceRecord> record);
uint32_t IsVoiceOfBank(GuestPtr<SourceVoiceRecord> record, int32_t bank);
void SetVoiceBankSlot(GuestPtr<SourceVoiceRecord> record, int32_t bank);
GuestAddress GetVoiceFadeBlock(GuestPtr<SourceVoiceRecord> record);
void SetVoiceSlot(GuestPtr<SourceVoiceRecord> record, GuestPtr<VoiceSlot> slot);
uint32_t GetVoiceState(GuestPtr<SourceVoiceRecord> record);
uint32_t HasVoiceStream(GuestPtr<SourceVoiceRecord> record);
void SetVoiceListener(GuestPtr<SourceVoiceRecord> record, int16_t listener);
int16_t GetVoiceListener(GuestPtr<SourceVoiceRecord> record);
void SetVoiceChannelCount(GuestPtr<SourceVoiceRecord> record, uint16_t count);
uint16_t GetVoiceChannelCount(GuestPtr<SourceVoiceRecord> record);
void SetVoiceCategory(GuestPtr<SourceVoiceRecord> record, uint8_t category);
uint8_t GetVoiceCategory(GuestPtr<SourceVoiceRecord> record);
void SetVoiceSlotIndex(GuestPtr<VoiceSlot> slot, int32_t value);
int32_t GetVoiceSlotIndex(GuestPtr<VoiceSlot> slot);

}  // namespace game::platform

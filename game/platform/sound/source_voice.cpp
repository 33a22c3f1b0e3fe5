#include "game/platform/sound/source_voice.h"

#include <cmath>
#include <cstring>

#include "game/platform/sound/stream_slot.h"

namespace game::platform {

namespace {

GuestAddress LockOf(GuestPtr<SourceVoiceRecord> record) { return record.Address() + offsetof(SourceVoiceRecord, lock); }

// Every field but voiceState and the lock back to its idle value.
void SetIdle(GuestPtr<SourceVoiceRecord> record) {
    record->sourceVoice = 0;
    record->slot = nullptr;
    record->stream = nullptr;
    record->state = 0;
    record->bankSlot = -1;
    record->listener = -1;
    record->channelCount = 0;
    record->category = 0;
    record->volume = 0.0f;
    record->fadeFactor = 0.0f;
    record->fadeLevel = 1.0f;
    record->fadeTime = 0.0f;
    record->fadeActive = 0;
    record->timer3D = 0.0f;
    record->outputVolume = 1.0f;
}

}  // namespace

GuestAddress ConstructSourceVoiceRecord(GuestPtr<SourceVoiceRecord> record) {
    SetIdle(record);
    std::memset(record->voiceState, 0, sizeof(record->voiceState));
    std::memset(record->pad_19, 0, sizeof(record->pad_19));
    std::memset(record->pad_61, 0, sizeof(record->pad_61));
    CriticalSectionInit(GuestPtr<CriticalSection>(LockOf(record)));
    return record.Address();
}
GUEST_ROUTINE(ConstructSourceVoiceRecord);

uint32_t ReleaseSourceVoice(GuestPtr<SourceVoiceRecord> record) {
    EnterLock(LockOf(record));
    uint32_t voice = record->sourceVoice;
    if (voice == 0) {
        LeaveLock(LockOf(record));
        return 0;
    }
    if (GuestPtr<VoiceSlot> slot = record->slot) {
        SetVoiceSlotIndex(slot, kVoiceSlotFree);
        record->slot = nullptr;
    }
    CallVirtual<void>(voice, xaudio::slot::kDestroyVoice);
    GuestPtr<StreamSlot> stream = record->stream;
    SetIdle(record);
    if (stream) ReleaseStreamSlot(stream);
    LeaveLock(LockOf(record));
    return 1;
}
GUEST_ROUTINE(ReleaseSourceVoice);

void StopSourceVoice(GuestPtr<SourceVoiceRecord> record) {
    EnterLock(LockOf(record));
    if (uint32_t voice = record->sourceVoice) {
        if (GuestPtr<StreamSlot> stream = record->stream) {
            SetStreamState(stream, kStreamEnding);
            stream->readPhase = 0;
        }
        CallVirtual<uint32_t>(voice, xaudio::slot::kStop, 0u, 0u);
        record->state = 4;
    }
    LeaveLock(LockOf(record));
}
GUEST_ROUTINE(StopSourceVoice);

void SetVoiceVolume(GuestPtr<SourceVoiceRecord> record, float level) {
    EnterLock(LockOf(record));
    if (level < 0.0f) level = 0.0f;
    else if (level > 1.0f) level = 1.0f;
    record->volume = level;  // a NaN passes both tests unchanged
    LeaveLock(LockOf(record));
}
GUEST_ROUTINE(SetVoiceVolume);

uint32_t IsVoiceInUse(GuestPtr<SourceVoiceRecord> record) {
    EnterLock(LockOf(record));
    uint32_t used = record->sourceVoice != 0 && record->state != 0 ? 1 : 0;
    LeaveLock(LockOf(record));
    return used;
}
GUEST_ROUTINE(IsVoiceInUse);

uint32_t IsVoiceOfBank(GuestPtr<SourceVoiceRecord> record, int32_t bank) {
    if (!IsVoiceInUse(record)) return 0;
    EnterLock(LockOf(record));
    uint32_t of = record->bankSlot == bank ? 1 : 0;
    LeaveLock(LockOf(record));
    return of;
}
GUEST_ROUTINE(IsVoiceOfBank);

void SetVoiceBankSlot(GuestPtr<SourceVoiceRecord> record, int32_t bank) {
    if (!IsVoiceInUse(record)) return;
    EnterLock(LockOf(record));
    record->bankSlot = bank;
    LeaveLock(LockOf(record));
}
GUEST_ROUTINE(SetVoiceBankSlot);

GuestAddress GetVoiceFadeBlock(GuestPtr<SourceVoiceRecord> record) {
    EnterLock(LockOf(record));
    LeaveLock(LockOf(record));
    return record.Address() + offsetof(SourceVoiceRecord, fadeFactor);
}
GUEST_ROUTINE(GetVoiceFadeBlock);

void SetVoiceSlot(GuestPtr<SourceVoiceRecord> record, GuestPtr<VoiceSlot> value) {
    EnterLock(LockOf(record));
    record->slot = value;
    LeaveLock(LockOf(record));
}
GUEST_ROUTINE(SetVoiceSlot);

uint32_t GetVoiceState(GuestPtr<SourceVoiceRecord> record) {
    EnterLock(LockOf(record));
    uint32_t value = record->state;
    LeaveLock(LockOf(record));
    return value;
}
GUEST_ROUTINE(GetVoiceState);

uint32_t HasVoiceStream(GuestPtr<SourceVoiceRecord> record) {
    EnterLock(LockOf(record));
    uint32_t value = record->stream ? 1u : 0u;
    LeaveLock(LockOf(record));
    return value;
}
GUEST_ROUTINE(HasVoiceStream);

void SetVoiceListener(GuestPtr<SourceVoiceRecord> record, int16_t value) {
    EnterLock(LockOf(record));
    record->listener = value;
    LeaveLock(LockOf(record));
}
GUEST_ROUTINE(SetVoiceListener);

int16_t GetVoiceListener(GuestPtr<SourceVoiceRecord> record) {
    EnterLock(LockOf(record));
    int16_t value = record->listener;
    LeaveLock(LockOf(record));
    return value;
}
GUEST_ROUTINE(GetVoiceListener);

void SetVoiceChannelCount(GuestPtr<SourceVoiceRecord> record, uint16_t value) {
    EnterLock(LockOf(record));
    record->channelCount = value;
    LeaveLock(LockOf(record));
}
GUEST_ROUTINE(SetVoiceChannelCount);

uint16_t GetVoiceChannelCount(GuestPtr<SourceVoiceRecord> record) {
    EnterLock(LockOf(record));
    uint16_t value = record->channelCount;
    LeaveLock(LockOf(record));
    return value;
}
GUEST_ROUTINE(GetVoiceChannelCount);

void SetVoiceCategory(GuestPtr<SourceVoiceRecord> record, uint8_t value) {
    EnterLock(LockOf(record));
    record->category = value;
    LeaveLock(LockOf(record));
}
GUEST_ROUTINE(SetVoiceCategory);

uint8_t GetVoiceCategory(GuestPtr<SourceVoiceRecord> record) {
    EnterLock(LockOf(record));
    uint8_t value = record->category;
    LeaveLock(LockOf(record));
    return value;
}
GUEST_ROUTINE(GetVoiceCategory);

void SetVoiceSlotIndex(GuestPtr<VoiceSlot> slot, int32_t value) {
    GuestAddress lock = slot.Address() + offsetof(VoiceSlot, lock);
    EnterLock(lock);
    slot->voiceIndex = value;
    LeaveLock(lock);
}
GUEST_ROUTINE(SetVoiceSlotIndex);

int32_t GetVoiceSlotIndex(GuestPtr<VoiceSlot> slot) {
    GuestAddress lock = slot.Address() + offsetof(VoiceSlot, lock);
    EnterLock(lock);
    int32_t value = slot->voiceIndex;
    LeaveLock(lock);
    return value;
}
GUEST_ROUTINE(GetVoiceSlotIndex);

}  // namespace game::platform

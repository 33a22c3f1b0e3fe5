#include "game/platform/sound/voice_pool.h"

#include "game/platform/memory.h"
#include "game/platform/sound/counted_array.h"

namespace game::platform {

namespace {

GuestAddress LockOf(GuestPtr<VoicePool> pool) { return pool.Address() + offsetof(VoicePool, lock); }

GuestPtr<VoiceSlot> SlotAt(GuestPtr<VoicePool> pool, uint32_t kind, uint32_t index) {
    return pool->slots[kind] + index;
}

GuestPtr<SourceVoiceRecord> RecordAt(GuestPtr<VoicePool> pool, uint32_t kind, uint32_t index) {
    return pool->records[kind] + index;
}

// Both kinds share one cursor, so it may lie past the shorter kind's end
// (after sound slot 40, the stream search starts at 41 of 16).
// Departure: the console then walked 0 .. cursor - 1, past the end of that
// kind's array; here such a search runs over the kind's own slots from 0. A
// deliberate difference.
uint32_t SearchStart(uint32_t cursor, uint32_t count) { return cursor < count ? cursor : 0; }

}  // namespace

GuestAddress ConstructVoicePool(GuestPtr<VoicePool> pool) {
    for (uint32_t kind = 0; kind < 2; ++kind) {
        pool->voiceCount[kind] = 0;
        pool->slots[kind] = nullptr;
        pool->records[kind] = nullptr;
    }
    pool->slotCursor = 0;
    pool->recordCursor = 0;
    pool->update3DInterval = g_soundImageData.update3DInterval;
    CriticalSectionInit(GuestPtr<CriticalSection>(LockOf(pool)));
    pool->timeStep = 0.0f;
    for (auto& volume : pool->categoryVolume) volume = 1.0f;
    return pool.Address();
}
GUEST_ROUTINE(ConstructVoicePool);

uint32_t InitVoicePool(GuestPtr<VoicePool> pool, uint32_t soundCount, uint32_t streamCount) {
    EnterLock(LockOf(pool));
    if (pool->records[0] || pool->records[1]) {
        LeaveLock(LockOf(pool));
        return 0;
    }
    pool->voiceCount[0] = soundCount;
    pool->voiceCount[1] = streamCount;
    for (uint32_t kind = 0; kind < 2; ++kind) {
        uint32_t count = pool->voiceCount[kind];
        GuestPtr<SourceVoiceRecord> records(NewCountedArray(count, sizeof(SourceVoiceRecord)));
        if (records)
            for (uint32_t i = 0; i < count; ++i) ConstructSourceVoiceRecord(records + i);
        pool->records[kind] = records;
        GuestPtr<VoiceSlot> slots(NewCountedArray(count, sizeof(VoiceSlot)));
        if (slots) {
            for (uint32_t i = 0; i < count; ++i) {
                slots[i].voiceIndex = kVoiceSlotFree;
                CriticalSectionInit(GuestPtr<CriticalSection>((slots + i).Address() + offsetof(VoiceSlot, lock)));
            }
        }
        pool->slots[kind] = slots;
    }
    LeaveLock(LockOf(pool));
    return 1;
}
GUEST_ROUTINE(InitVoicePool);

int32_t AllocVoiceSlot(GuestPtr<VoicePool> pool, uint32_t kind) {
    uint32_t count = pool->voiceCount[kind];
    uint32_t start = SearchStart(pool->slotCursor, count);
    for (uint32_t step = 0; step < count; ++step) {
        // From the cursor to the end, then from 0 up to the cursor.
        uint32_t i = start + step < count ? start + step : start + step - count;
        GuestPtr<VoiceSlot> slot = SlotAt(pool, kind, i);
        if (GetVoiceSlotIndex(slot) == kVoiceSlotFree) {
            SetVoiceSlotIndex(slot, kVoiceSlotReserved);
            pool->slotCursor = i + 1;
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}
GUEST_ROUTINE(AllocVoiceSlot);

GuestAddress GetVoiceSlot(GuestPtr<VoicePool> pool, uint32_t kind, uint32_t index) {
    if (index >= pool->voiceCount[kind]) return 0;
    return SlotAt(pool, kind, index).Address();
}
GUEST_ROUTINE(GetVoiceSlot);

uint32_t AllocSourceVoiceRecord(GuestPtr<VoicePool> pool, uint32_t kind) {
    uint32_t count = pool->voiceCount[kind];
    uint32_t start = SearchStart(pool->recordCursor, count);
    for (uint32_t step = 0; step < count; ++step) {
        uint32_t i = start + step < count ? start + step : start + step - count;
        if (!IsVoiceInUse(RecordAt(pool, kind, i))) {
            pool->recordCursor = i + 1;
            return i;
        }
    }
    return count;
}
GUEST_ROUTINE(AllocSourceVoiceRecord);

GuestAddress GetSourceVoiceRecord(GuestPtr<VoicePool> pool, uint32_t kind, uint32_t index) {
    if (index >= pool->voiceCount[kind]) return 0;
    EnterLock(LockOf(pool));
    GuestAddress record = RecordAt(pool, kind, index).Address();
    LeaveLock(LockOf(pool));
    return record;
}
GUEST_ROUTINE(GetSourceVoiceRecord);

GuestAddress FindSourceVoiceRecord(GuestPtr<VoicePool> pool, uint32_t kind, uint32_t slotIndex) {
    uint32_t count = pool->voiceCount[kind];
    if (slotIndex >= count) return 0;
    EnterLock(LockOf(pool));
    uint32_t index = static_cast<uint32_t>(GetVoiceSlotIndex(SlotAt(pool, kind, slotIndex)));
    GuestAddress record = index < count ? RecordAt(pool, kind, index).Address() : 0;
    LeaveLock(LockOf(pool));
    return record;
}
GUEST_ROUTINE(FindSourceVoiceRecord);

uint32_t AreAllVoicesIdle(GuestPtr<VoicePool> pool) {
    EnterLock(LockOf(pool));
    uint32_t idle = 1;
    // The engine loop asks after every step: the first voice in use answers.
    for (uint32_t kind = 0; kind < 2 && idle; ++kind)
        for (uint32_t i = 0; i < pool->voiceCount[kind] && idle; ++i)
            if (IsVoiceInUse(RecordAt(pool, kind, i))) idle = 0;
    LeaveLock(LockOf(pool));
    return idle;
}
GUEST_ROUTINE(AreAllVoicesIdle);

void ReleaseVoicesOfBank(GuestPtr<VoicePool> pool, int32_t bankSlot) {
    EnterLock(LockOf(pool));
    for (uint32_t i = 0; i < pool->voiceCount[kSoundVoiceKind]; ++i) {
        GuestPtr<SourceVoiceRecord> record = RecordAt(pool, kSoundVoiceKind, i);
        if (IsVoiceOfBank(record, bankSlot)) ReleaseSourceVoice(record);
    }
    LeaveLock(LockOf(pool));
}
GUEST_ROUTINE(ReleaseVoicesOfBank);

void SetVoiceTimeStep(GuestPtr<VoicePool> pool, float seconds) {
    EnterLock(LockOf(pool));
    pool->timeStep = seconds;
    LeaveLock(LockOf(pool));
}
GUEST_ROUTINE(SetVoiceTimeStep);

uint32_t SetCategoryVolume(GuestPtr<VoicePool> pool, uint32_t category, float volume) {
    uint8_t index = static_cast<uint8_t>(category);
    if (index >= kSoundCategoryCount) return 0;
    EnterLock(LockOf(pool));
    pool->categoryVolume[index] = volume;
    LeaveLock(LockOf(pool));
    return 1;
}
GUEST_ROUTINE(SetCategoryVolume);

float GetCategoryVolume(GuestPtr<VoicePool> pool, uint32_t category) {
    uint8_t index = static_cast<uint8_t>(category);
    if (index >= kSoundCategoryCount) return 1.0f;
    EnterLock(LockOf(pool));
    float volume = pool->categoryVolume[index];
    LeaveLock(LockOf(pool));
    return volume;
}
GUEST_ROUTINE(GetCategoryVolume);

uint32_t ShutdownVoicePool(GuestPtr<VoicePool> pool) {
    EnterLock(LockOf(pool));
    for (uint32_t kind = 0; kind < 2; ++kind) {
        if (pool->records[kind] && pool->voiceCount[kind] != 0)
            for (uint32_t i = 0; i < pool->voiceCount[kind]; ++i) ReleaseSourceVoice(RecordAt(pool, kind, i));
        if (pool->slots[kind]) {
            DeleteVoiceSlotArray(pool->slots[kind].Address(), 3);
            pool->slots[kind] = nullptr;
        }
        if (pool->records[kind]) {
            DeleteSourceVoiceArray(pool->records[kind].Address(), 3);
            pool->records[kind] = nullptr;
        }
    }
    LeaveLock(LockOf(pool));
    return 1;
}
GUEST_ROUTINE(ShutdownVoicePool);

void DestroyVoicePool(GuestPtr<VoicePool> pool) {
    ShutdownVoicePool(pool);
    CriticalSectionRelease(GuestPtr<CriticalSection>(LockOf(pool)));
}
GUEST_ROUTINE(DestroyVoicePool);

GuestAddress DeleteVoiceSlotArray(GuestAddress address, uint32_t flags) {
    return DeleteCountedArray<VoiceSlot>(address, flags, [](GuestPtr<VoiceSlot> slot) {
        slot->voiceIndex = kVoiceSlotFree;
        CriticalSectionRelease(GuestPtr<CriticalSection>(slot.Address() + offsetof(VoiceSlot, lock)));
    });
}
GUEST_ROUTINE(DeleteVoiceSlotArray);

GuestAddress DeleteSourceVoiceArray(GuestAddress address, uint32_t flags) {
    return DeleteCountedArray<SourceVoiceRecord>(address, flags, [](GuestPtr<SourceVoiceRecord> record) {
        ReleaseSourceVoice(record);
        CriticalSectionRelease(GuestPtr<CriticalSection>(record.Address() + offsetof(SourceVoiceRecord, lock)));
    });
}
GUEST_ROUTINE(DeleteSourceVoiceArray);

}  // namespace game::platform

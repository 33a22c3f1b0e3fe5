// The sound engine's store of sound data: 32 bank slots of wave records, 16
// stream slots and the ring of pending stream file names.
#pragma once

#include <cstdint>

#include "game/platform/critical_section.h"
#include "game/platform/sound/stream_slot.h"
#include "game/platform/sound/wave_data.h"
#include "guest/kit.h"

namespace game::platform {

struct SharedBuffer;

inline constexpr uint32_t kBankSlotCount = 32;
inline constexpr uint32_t kStreamSlotCount = 16;
inline constexpr uint32_t kStreamNameCount = 4;

struct BankSlot {
    GuestPtr<WaveData> waves;  // +0x00  first record of the array (a count word before it)
    be<uint32_t> waveCount;    // +0x04  written last: non-zero means a complete array
};
static_assert(sizeof(BankSlot) == 8);

// A standard character string: the text in place up to 15 characters, else on the heap.
struct GuestString {
    be<uint32_t> text;      // +0x00  address of the terminated text
    be<uint32_t> size;      // +0x04
    be<uint32_t> capacity;  // +0x08  15 while the text is in place
    char local[16];         // +0x0C
};
static_assert(sizeof(GuestString) == 28);

struct SoundBankTable {
    BankSlot bankSlots[kBankSlotCount];         // +0x0000
    StreamSlot streams[kStreamSlotCount];       // +0x0100
    GuestString streamNames[kStreamNameCount];  // +0x1180
    uint8_t nameWrite;                          // +0x11F0  ring index the next push writes (0..3)
    uint8_t nameRead;                           // +0x11F1  ring index the next pop reads (0..3)
    uint8_t namesPending;                       // +0x11F2  names pushed and not popped yet (0..4)
    uint8_t pad_11F3;                           // +0x11F3
    be<uint32_t> streamCursor;                  // +0x11F4
    CriticalSection lock;                       // +0x11F8
};
static_assert(offsetof(SoundBankTable, streams) == 0x100);
static_assert(offsetof(SoundBankTable, streamNames) == 0x1180);
static_assert(offsetof(SoundBankTable, nameWrite) == 0x11F0);
static_assert(offsetof(SoundBankTable, nameRead) == 0x11F1);
static_assert(offsetof(SoundBankTable, streamCursor) == 0x11F4);
static_assert(offsetof(SoundBankTable, lock) == 0x11F8);
static_assert(sizeof(SoundBankTable) == 0x121C);

GuestAddress ConstructSoundBankTable(GuestPtr<SoundBankTable> table);
uint32_t InitSoundBankTable(GuestPtr<SoundBankTable> table);
uint32_t IsBankLoaded(GuestPtr<SoundBankTable> table, uint32_t slot);
uint32_t GetBankSlotSoundCount(GuestPtr<SoundBankTable> table, uint32_t slot);
GuestAddress GetBankSound(GuestPtr<SoundBankTable> table, uint32_t slot, uint32_t sound);
// `data` is a shared data reference passed by value: its address; the routine drops it.
uint32_t RegisterBankData(GuestPtr<SoundBankTable> table, uint32_t slot, GuestPtr<SharedBuffer> data);
uint32_t LoadBankSlot(GuestPtr<BankSlot> bankSlot, GuestPtr<SharedBuffer> data);
uint32_t FreeBankSlot(GuestPtr<BankSlot> bankSlot);
GuestAddress DeleteWaveDataArray(GuestAddress address, uint32_t flags);
uint32_t ResetWaveData(GuestPtr<WaveData> wave);
uint32_t UnregisterBankData(GuestPtr<SoundBankTable> table, uint32_t slot);
uint32_t AcquireStreamSlot(GuestPtr<SoundBankTable> table);
GuestAddress GetStreamSlot(GuestPtr<SoundBankTable> table, uint32_t index);
GuestAddress PushStreamName(GuestPtr<SoundBankTable> table, GuestAddress name);
GuestAddress PopStreamName(GuestPtr<SoundBankTable> table);
uint32_t ResetSoundBankTable(GuestPtr<SoundBankTable> table);
void DestroySoundBankTable(GuestPtr<SoundBankTable> table);

}  // namespace game::platform

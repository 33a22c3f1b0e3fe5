// A bank sound ready to play: its wave format and a buffer record pointing
// into the loaded bank's bytes.
#pragma once

#include <cstdint>

#include "game/platform/critical_section.h"
#include "guest/kit.h"
#include "standins/audio/xaudio2.h"

namespace game::platform {

struct WaveData {
    be<uint32_t> dataAddress;                 // +0x00  0 = empty record
    be<uint32_t> audioData;                   // +0x04
    be<uint32_t> audioBytes;                  // +0x08
    xaudio::WAVEFORMATEXTENSIBLE format;      // +0x0C  the start of the sound's format
    xaudio::XMA2WAVEFORMATEX xma2Format;      // +0x34  XMA2 sounds only
    GuestPtr<xaudio::XAUDIO2_BUFFER> buffer;  // +0x68
    CriticalSection lock;                     // +0x6C
    uint8_t pad_90[4];                        // +0x90
};
static_assert(offsetof(WaveData, format) == 0x0C);
static_assert(offsetof(WaveData, xma2Format) == 0x34);
static_assert(offsetof(WaveData, buffer) == 0x68);
static_assert(offsetof(WaveData, lock) == 0x6C);
static_assert(sizeof(WaveData) == 148);

// The view a bank header check hands back: the data twice and its entries.
struct BankView {
    be<uint32_t> start;    // +0x00
    be<uint32_t> data;     // +0x04
    be<uint32_t> entries;  // +0x08  start + 32
};
static_assert(sizeof(BankView) == 12);

inline constexpr uint32_t kBankHeaderBytes = 32;
inline constexpr uint32_t kBankEntryBytes = 32;

GuestAddress ConstructWaveData(GuestPtr<WaveData> wave);
uint32_t SetWaveData(GuestPtr<WaveData> wave, GuestAddress formatAddress, GuestAddress dataAddress, uint32_t formatSize,
                     uint32_t dataSize);
uint16_t GetWaveFormatTag(GuestPtr<WaveData> wave);
GuestAddress GetWaveFormat(GuestPtr<WaveData> wave);
GuestAddress GetWaveBuffer(GuestPtr<WaveData> wave);
uint32_t CheckBankHeader(GuestPtr<BankView> view, GuestAddress data);

}  // namespace game::platform

#include "game/platform/sound/wave_data.h"

#include <cstring>

#include "game/platform/memory.h"
#include "game/platform/sound/audio_device.h"

namespace game::platform {

using xaudio::XAUDIO2_BUFFER;
using xaudio::XAUDIO2_DEVICE_DETAILS;

namespace {

GuestAddress LockOf(GuestPtr<WaveData> wave) { return wave.Address() + offsetof(WaveData, lock); }

constexpr uint32_t kMinimumFormatBytes = 14;
constexpr uint32_t kPcmFormatBytes = 16;
constexpr uint32_t kExtensibleFormatBytes = 40;
constexpr uint32_t kXma2FormatBytes = 52;

bool MultiChannelOutput() {
    if (GetAudioDevice() == 0) return false;
    GuestPtr<XAUDIO2_DEVICE_DETAILS> details(GetAudioDeviceDetails());
    return details && details->OutputFormat.nChannels >= 2;
}

// The play and loop region of an XMA2 sound, in the buffer record.
void SetXmaRegion(const xaudio::XMA2WAVEFORMATEX& format, XAUDIO2_BUFFER& buffer) {
    if (format.LoopBegin == 0 || format.LoopLength == 0) return;
    buffer.PlayBegin = format.PlayBegin.get();
    buffer.PlayLength = format.PlayLength & ~127u;
    buffer.LoopBegin = format.LoopBegin.get();
    buffer.LoopLength = format.LoopLength & ~127u;
    buffer.LoopCount = format.LoopCount == 0 ? xaudio::kLoopInfinite : format.LoopCount;
    uint32_t playEnd = buffer.PlayBegin + buffer.PlayLength;
    uint32_t loopEnd = buffer.LoopBegin + buffer.LoopLength;
    if (buffer.LoopBegin > playEnd) buffer.LoopBegin = buffer.PlayBegin.get();
    // Departure: a loop that ends before the play region starts has nothing to repeat
    // inside it: it becomes the whole play region (the console left it as it
    // was and the library then refused the buffer).
    if (buffer.PlayBegin > loopEnd) {
        buffer.LoopBegin = buffer.PlayBegin.get();
        buffer.LoopLength = buffer.PlayLength.get();
        loopEnd = playEnd;
    }
    if (playEnd < loopEnd) buffer.LoopLength = buffer.LoopLength - (loopEnd - playEnd);
    // Departure: regions whose ends pass 32 bits slip through the steps above: a loop
    // that still does not lie inside the play region becomes that region (a
    // deliberate check; the library refuses such a buffer).
    uint64_t begin = buffer.PlayBegin, end = begin + buffer.PlayLength;
    uint64_t loopStart = buffer.LoopBegin, loopStop = loopStart + buffer.LoopLength;
    if (buffer.PlayLength != 0 && (loopStart < begin || loopStop > end)) {
        buffer.LoopBegin = buffer.PlayBegin.get();
        buffer.LoopLength = buffer.PlayLength.get();
    }
}

}  // namespace

GuestAddress ConstructWaveData(GuestPtr<WaveData> wave) {
    wave->dataAddress = 0;
    wave->audioData = 0;
    wave->audioBytes = 0;
    wave->buffer = nullptr;
    CriticalSectionInit(GuestPtr<CriticalSection>(LockOf(wave)));
    EnterLock(LockOf(wave));
    std::memset(&wave->format, 0, sizeof(wave->format));
    std::memset(&wave->xma2Format, 0, sizeof(wave->xma2Format));
    LeaveLock(LockOf(wave));
    return wave.Address();
}
GUEST_ROUTINE(ConstructWaveData);

uint32_t SetWaveData(GuestPtr<WaveData> wave, GuestAddress formatAddress, GuestAddress dataAddress, uint32_t formatSize,
                     uint32_t dataSize) {
    if (wave->dataAddress != 0 || formatSize < kMinimumFormatBytes) return 0;
    EnterLock(LockOf(wave));
    std::memcpy(&wave->format, HostPtr(formatAddress),
                formatSize < kExtensibleFormatBytes ? formatSize : kExtensibleFormatBytes);
    wave->dataAddress = dataAddress;
    wave->audioData = dataAddress;
    wave->audioBytes = dataSize;
    GuestPtr<XAUDIO2_BUFFER> buffer(OperatorNew(sizeof(XAUDIO2_BUFFER)));
    std::memset(buffer.Get(), 0, sizeof(XAUDIO2_BUFFER));
    wave->buffer = buffer;
    bool multiChannel = MultiChannelOutput();
    uint32_t minimum = 0;
    switch (wave->format.wFormatTag) {
        case xaudio::kFormatPcm:
            minimum = kPcmFormatBytes;
            break;
        case xaudio::kFormatExtensible:
            minimum = kExtensibleFormatBytes;
            break;
        case xaudio::kFormatXma2:
            if (formatSize < kXma2FormatBytes) break;
            std::memcpy(&wave->xma2Format, HostPtr(formatAddress), kXma2FormatBytes);
            if (multiChannel && wave->xma2Format.nChannels == 1) wave->xma2Format.ChannelMask = 0;
            SetXmaRegion(wave->xma2Format, *buffer);
            minimum = kXma2FormatBytes;
            break;
        default:
            break;
    }
    if (minimum == 0 || formatSize < minimum) {
        LeaveLock(LockOf(wave));
        return 0;
    }
    if (wave->format.wFormatTag != xaudio::kFormatXma2) buffer->LoopBegin = 0;
    buffer->pAudioData = wave->audioData.get();
    buffer->AudioBytes = wave->audioBytes.get();
    buffer->Flags = xaudio::kEndOfStream;
    LeaveLock(LockOf(wave));
    return 1;
}
GUEST_ROUTINE(SetWaveData);

uint16_t GetWaveFormatTag(GuestPtr<WaveData> wave) {
    EnterLock(LockOf(wave));
    uint16_t tag = wave->dataAddress != 0 ? wave->format.wFormatTag.get() : 0;
    LeaveLock(LockOf(wave));
    return tag;
}
GUEST_ROUTINE(GetWaveFormatTag);

GuestAddress GetWaveFormat(GuestPtr<WaveData> wave) {
    uint16_t tag = GetWaveFormatTag(wave);
    EnterLock(LockOf(wave));
    GuestAddress format = 0;
    if (wave->dataAddress != 0)
        format =
            wave.Address() + (tag == xaudio::kFormatXma2 ? offsetof(WaveData, xma2Format) : offsetof(WaveData, format));
    LeaveLock(LockOf(wave));
    return format;
}
GUEST_ROUTINE(GetWaveFormat);

GuestAddress GetWaveBuffer(GuestPtr<WaveData> wave) {
    EnterLock(LockOf(wave));
    GuestAddress buffer = wave->dataAddress != 0 ? wave->buffer.Address() : 0;
    LeaveLock(LockOf(wave));
    return buffer;
}
GUEST_ROUTINE(GetWaveBuffer);

uint32_t CheckBankHeader(GuestPtr<BankView> view, GuestAddress data) {
    if (Load8(data) != 'P' || Load8(data + 1) != 'A' || Load8(data + 2) != 'S' || Load8(data + 3) != 'D') return 0;
    view->start = data;
    view->data = data;
    view->entries = data + kBankHeaderBytes;
    return 1;
}
GUEST_ROUTINE(CheckBankHeader);

}  // namespace game::platform

#include "game/platform/sound/stream_slot.h"

#include <cstring>

#include "game/platform/memory.h"
#include "standins/xapi/physical_memory.h"
#include "zuk/log.h"

namespace game::platform {

using xaudio::XAUDIO2_BUFFER;

namespace {

GuestAddress LockOf(GuestPtr<StreamSlot> stream) { return stream.Address() + offsetof(StreamSlot, lock); }

constexpr uint32_t kMagicPasx = 0x50415358;  // "PASX"
constexpr uint32_t kPhysicalAlignment = 2048;
constexpr uint32_t kReadWrite = 4;

GuestPtr<XAUDIO2_BUFFER> ChunkRecord(GuestPtr<StreamSlot> stream, uint32_t index) { return stream->buffers + index; }

// Bytes of one sample of one channel, or 0 for a format without bits.
uint32_t BytesPerSample(GuestAddress format) {
    return Load16(format + offsetof(xaudio::WAVEFORMATEXTENSIBLE, wBitsPerSample)) / 8u;
}

// Whether `size` bytes at `offset` lie inside the header sector.
bool InHeaderSector(uint32_t offset, uint32_t size) {
    return offset <= kStreamHeaderSector && size <= kStreamHeaderSector - offset;
}

}  // namespace

// ---- The record --------------------------------------------------------------------------

GuestAddress ConstructStreamSlot(GuestPtr<StreamSlot> stream) {
    stream->dataSize = 0;
    stream->dataStart = 0;
    stream->position = 0;
    stream->fileOffset = 0;
    stream->readSize = 0;
    stream->chunkBuffer = 0;
    stream->state = kStreamClosed;
    stream->loopsDone = 0;
    stream->buffers = nullptr;
    stream->chunkSize = kStreamChunkSize;
    stream->chunkCount = kStreamChunkCount;
    stream->chunkIndex = 0;
    stream->loopPending = 0;
    stream->readPhase = 0;
    stream->flags = 0;
    CriticalSectionInit(GuestPtr<CriticalSection>(LockOf(stream)));
    EnterLock(LockOf(stream));
    std::memset(&stream->header, 0, sizeof(stream->header));
    std::memset(&stream->loopBlock, 0, sizeof(stream->loopBlock));
    std::memset(&stream->xmaBlock, 0, sizeof(stream->xmaBlock));
    std::memset(&stream->format, 0, sizeof(stream->format));
    std::memset(&stream->xma2Format, 0, sizeof(stream->xma2Format));
    LeaveLock(LockOf(stream));
    GuestPtr<GuestPtr<SoundFile>> holder(OperatorNew(4));
    if (holder) CreateSoundFile(holder);
    stream->file = holder;
    return stream.Address();
}
GUEST_ROUTINE(ConstructStreamSlot);

uint32_t ReleaseStreamSlot(GuestPtr<StreamSlot> stream) {
    EnterLock(LockOf(stream));
    if (stream->file) CloseSoundFile(stream->file);
    stream->dataSize = 0;
    stream->dataStart = 0;
    stream->position = 0;
    stream->fileOffset = 0;
    stream->readSize = 0;
    stream->chunkIndex = 0;
    stream->state = kStreamClosed;
    stream->loopsDone = 0;
    stream->loopPending = 0;
    stream->readPhase = 0;
    stream->flags = 0;
    if (stream->chunkBuffer != 0) {
        xapi::FreePhysicalMemory(stream->chunkBuffer);
        stream->chunkBuffer = 0;
    }
    if (stream->buffers) {
        OperatorDelete(stream->buffers.Address());
        stream->buffers = nullptr;
    }
    LeaveLock(LockOf(stream));
    return 1;
}
GUEST_ROUTINE(ReleaseStreamSlot);

uint32_t GetStreamPosition(GuestPtr<StreamSlot> stream) {
    EnterLock(LockOf(stream));
    uint32_t value = stream->position;
    LeaveLock(LockOf(stream));
    return value;
}
GUEST_ROUTINE(GetStreamPosition);

uint16_t GetStreamFormatTag(GuestPtr<StreamSlot> stream) {
    EnterLock(LockOf(stream));
    uint16_t value = stream->format.wFormatTag;
    LeaveLock(LockOf(stream));
    return value;
}
GUEST_ROUTINE(GetStreamFormatTag);

uint32_t GetStreamState(GuestPtr<StreamSlot> stream) {
    EnterLock(LockOf(stream));
    uint32_t value = stream->state;
    LeaveLock(LockOf(stream));
    return value;
}
GUEST_ROUTINE(GetStreamState);

void SetStreamState(GuestPtr<StreamSlot> stream, uint32_t state) {
    EnterLock(LockOf(stream));
    stream->state = state;
    LeaveLock(LockOf(stream));
}
GUEST_ROUTINE(SetStreamState);

uint32_t TestStreamFlags(GuestPtr<StreamSlot> stream, uint8_t mask) {
    EnterLock(LockOf(stream));
    uint32_t set = (stream->flags & mask) != 0 ? 1 : 0;
    LeaveLock(LockOf(stream));
    return set;
}
GUEST_ROUTINE(TestStreamFlags);

void SetStreamFlags(GuestPtr<StreamSlot> stream, uint8_t mask) {
    EnterLock(LockOf(stream));
    stream->flags = stream->flags | mask;
    LeaveLock(LockOf(stream));
}
GUEST_ROUTINE(SetStreamFlags);

void AdvanceStreamChunk(GuestPtr<StreamSlot> stream) {
    EnterLock(LockOf(stream));
    stream->chunkIndex = static_cast<uint8_t>((stream->chunkIndex + 1) % stream->chunkCount);
    LeaveLock(LockOf(stream));
}
GUEST_ROUTINE(AdvanceStreamChunk);

uint32_t ReadStreamChunk(GuestPtr<StreamSlot> stream) {
    return ReadSoundFileAsync(stream->file, stream->chunkBuffer + stream->chunkIndex * stream->chunkSize,
                              stream->readSize, stream->fileOffset);
}
GUEST_ROUTINE(ReadStreamChunk);

uint32_t StepXmaStreamLoop(GuestPtr<StreamSlot> stream, uint32_t bytesRead) {
    GuestPtr<XAUDIO2_BUFFER> record = ChunkRecord(stream, stream->chunkIndex);
    const xaudio::XMA2WAVEFORMATEX& format = stream->xma2Format;
    const XmaLoopBlock& block = stream->xmaBlock;
    if (stream->loopPending == 1) {
        record->PlayBegin = format.LoopBegin - block.loopStartSample;
        stream->loopPending = 0;
    }
    if (stream->loopsDone >= format.LoopCount) return 0;
    stream->loopPending = 0;
    uint32_t chunkStart = stream->position - bytesRead;
    if (block.loopEndOffset < chunkStart) return 0;
    if (stream->position < block.loopEndOffset + format.BytesPerBlock) return 0;
    record->PlayLength = (format.LoopBegin + format.LoopLength - block.loopEndSample) & ~127u;
    stream->fileOffset = (block.loopStartOffset + stream->dataStart) & ~(kStreamHeaderSector - 1);
    stream->position = stream->fileOffset - stream->dataStart;
    if (format.LoopCount != xaudio::kLoopInfinite) stream->loopsDone = stream->loopsDone + 1;
    stream->loopPending = 1;
    return 1;
}
GUEST_ROUTINE(StepXmaStreamLoop);

// ---- Reading -------------------------------------------------------------------------------

uint32_t OpenStreamSlot(GuestPtr<StreamSlot> stream, GuestAddress name, uint8_t repeat, uint8_t startAllowed) {
    if (name == 0 || GetStreamState(stream) != kStreamClosed) return 0;
    ReleaseStreamSlot(stream);
    if (!OpenSoundFile(stream->file, name)) return 0;
    uint32_t bytes = stream->chunkCount * stream->chunkSize;
    stream->chunkBuffer = xapi::AllocPhysicalMemory(bytes, 0xFFFFFFFF, kPhysicalAlignment, kReadWrite);
    stream->buffers = GuestPtr<XAUDIO2_BUFFER>(OperatorNew(stream->chunkCount * sizeof(XAUDIO2_BUFFER)));
    if (stream->chunkBuffer == 0 || !stream->buffers) {
        ReleaseStreamSlot(stream);
        return 0;
    }
    std::memset(HostPtr(stream->chunkBuffer), 0, bytes);
    std::memset(stream->buffers.Get(), 0, stream->chunkCount * sizeof(XAUDIO2_BUFFER));
    if (repeat != 0) SetStreamFlags(stream, kStreamRepeat);
    if (startAllowed != 0) SetStreamFlags(stream, kStreamStartAllowed);
    stream->fileOffset = 0;
    stream->readSize = kStreamHeaderSector;
    stream->chunkIndex = 0;
    // Departure: the read fails only for a null buffer or a closed file, neither of which
    // can happen here; the console retried it in a loop.
    if (!ReadSoundFile(stream->file, stream->chunkBuffer, kStreamHeaderSector)) {
        ReleaseStreamSlot(stream);
        return 0;
    }
    ParseStreamHeader(stream);
    if (GetStreamState(stream) == kStreamBadFile)
        ZUK_LOG_WARN("sound", "The music stream {} is damaged",
                     std::string_view(reinterpret_cast<const char*>(HostPtr(name)), GuestStrLen(name, 1024)));
    return 1;
}
GUEST_ROUTINE(OpenStreamSlot);

void ParseStreamHeader(GuestPtr<StreamSlot> stream) {
    GuestAddress sector = stream->chunkBuffer;
    std::memcpy(&stream->header, HostPtr(sector), sizeof(StreamFileHeader));
    const StreamFileHeader& header = stream->header;
    if (header.magic != kMagicPasx) {
        SetStreamState(stream, kStreamBadFile);
        return;
    }
    stream->dataSize = header.dataSize.get();
    stream->dataStart = header.dataStart.get();
    uint32_t formatOffset = header.formatOffset, loopOffset = header.loopOffset;
    uint32_t formatSize = header.formatBlockSize;
    // Departure: checks the console did not make, each a deliberate difference: the
    // blocks must lie inside the header sector that was read, the format
    // must be one that plays, and the sample data must start on a sector
    // (reads elsewhere fail for ever). Any of them marks the file bad.
    bool bad = !InHeaderSector(formatOffset, sizeof(xaudio::WAVEFORMATEXTENSIBLE)) ||
               stream->dataStart % kStreamHeaderSector != 0;
    if (!bad) std::memcpy(&stream->format, HostPtr(sector + formatOffset), sizeof(xaudio::WAVEFORMATEXTENSIBLE));
    uint16_t tag = bad ? 0 : stream->format.wFormatTag.get();
    uint32_t minimum = 0;
    switch (tag) {
        case xaudio::kFormatPcm:
        case xaudio::kFormatExtensible:
            minimum = tag == xaudio::kFormatPcm ? 16 : 40;
            if (stream->format.nChannels == 0 || stream->format.wBitsPerSample / 8u == 0 ||
                !InHeaderSector(loopOffset, sizeof(PcmLoopBlock)))
                bad = true;
            else std::memcpy(&stream->loopBlock, HostPtr(sector + loopOffset), sizeof(PcmLoopBlock));
            break;
        case xaudio::kFormatXma2:
            minimum = 52;
            if (!InHeaderSector(formatOffset, sizeof(xaudio::XMA2WAVEFORMATEX)) ||
                !InHeaderSector(loopOffset, sizeof(XmaLoopBlock))) {
                bad = true;
            } else {
                std::memcpy(&stream->xma2Format, HostPtr(sector + formatOffset), sizeof(xaudio::XMA2WAVEFORMATEX));
                std::memcpy(&stream->xmaBlock, HostPtr(sector + loopOffset), sizeof(XmaLoopBlock));
            }
            break;
        default:
            bad = true;  // Departure: the console left the state at 0 and reported the open as a success
            break;
    }
    if (bad || formatSize < minimum) {
        SetStreamState(stream, kStreamBadFile);
        return;
    }
    stream->position = 0;
    stream->readSize = stream->chunkSize.get();
    stream->fileOffset = stream->dataStart.get();
    SetStreamState(stream, kStreamHeaderRead);
    stream->readPhase = 1;
}
GUEST_ROUTINE(ParseStreamHeader);

void ServiceStreamRead(GuestPtr<StreamSlot> stream) {
    uint32_t state = GetStreamState(stream);
    if (state == kStreamClosed) return;
    if (state == kStreamEnding) {
        if (IsSoundFileIdle(stream->file)) SetStreamState(stream, kStreamEnded);
        return;
    }
    if (stream->readPhase == 2 && IsSoundFileIdle(stream->file)) {
        GuestPtr<SoundFile> file = *stream->file;
        if (file->file.lastCount == 0) {
            SetStreamState(stream, kStreamEnding);
            stream->readPhase = 0;
            return;
        }
        bool ready = true;
        if (state == kStreamHeaderRead) SetStreamState(stream, kStreamFirstChunkReady);
        else if (state == kStreamReadingNext) SetStreamState(stream, kStreamNextChunkReady);
        else ready = false;
        if (ready) {
            stream->readPhase = 0;
            PrepareStreamChunk(stream);
        }
    }
    if (stream->readPhase == 1 && ReadStreamChunk(stream)) stream->readPhase = 2;
}
GUEST_ROUTINE(ServiceStreamRead);

void PrepareStreamChunk(GuestPtr<StreamSlot> stream) {
    if (GetStreamState(stream) == kStreamClosed) return;
    uint16_t tag = GetStreamFormatTag(stream);
    EnterLock(LockOf(stream));
    uint32_t size = stream->readSize;
    uint32_t remaining = stream->dataSize - stream->position;
    uint32_t k = stream->chunkIndex;
    stream->position = stream->position + size;
    stream->fileOffset = stream->fileOffset + size;
    GuestPtr<XAUDIO2_BUFFER> record = ChunkRecord(stream, k);
    std::memset(record.Get(), 0, sizeof(XAUDIO2_BUFFER));
    uint32_t bytes = size < remaining ? size : remaining;
    uint32_t wrapped = 0;
    uint8_t loopCount = 0;
    if (tag == xaudio::kFormatPcm || tag == xaudio::kFormatExtensible) {
        wrapped = StepStreamLoop(stream, size);
        loopCount = stream->loopBlock.loopCount;
    } else if (tag == xaudio::kFormatXma2) {
        wrapped = StepXmaStreamLoop(stream, size);
        loopCount = stream->xma2Format.LoopCount;
    } else {
        LeaveLock(LockOf(stream));
        return;
    }
    bool forEver = loopCount == xaudio::kLoopInfinite;
    record->pAudioData = stream->chunkBuffer + k * stream->chunkSize;
    record->AudioBytes = wrapped ? size : bytes;
    if (stream->position >= stream->dataSize && !forEver) {
        if (TestStreamFlags(stream, kStreamRepeat)) {
            stream->position = 0;
            stream->fileOffset = stream->dataStart.get();
        } else {
            record->Flags = xaudio::kEndOfStream;
        }
    }
    LeaveLock(LockOf(stream));
}
GUEST_ROUTINE(PrepareStreamChunk);

uint32_t StepStreamLoop(GuestPtr<StreamSlot> stream, uint32_t chunkBytes) {
    GuestPtr<XAUDIO2_BUFFER> record = ChunkRecord(stream, stream->chunkIndex);
    const PcmLoopBlock& block = stream->loopBlock;
    uint32_t first = StreamBytesToSamples(stream, stream->position - chunkBytes);
    if (stream->loopPending) {
        record->PlayBegin = block.loopStart - first;
        stream->loopPending = 0;
    }
    if (stream->loopsDone < block.loopCount) {
        uint32_t loopEnd = block.loopStart + block.loopLength;
        // Departure: a loop whose end wraps past 32 bits is no loop (a deliberate check).
        if (loopEnd >= block.loopStart && first < loopEnd &&
            StreamBytesToSamples(stream, stream->position) >= loopEnd) {
            // Departure: the play region runs from PlayBegin: a loop that starts and ends
            // in this chunk stops at its end (the console counted the length
            // from the chunk's first sample and played past the loop end).
            record->PlayLength = loopEnd - first - record->PlayBegin;
            stream->fileOffset =
                (stream->dataStart + StreamSamplesToBytes(stream, block.loopStart)) & ~(kStreamHeaderSector - 1);
            stream->position = stream->fileOffset - stream->dataStart;
            if (block.loopCount != xaudio::kLoopInfinite) stream->loopsDone = stream->loopsDone + 1;
            stream->loopPending = 1;
            return 1;
        }
    }
    return 0;
}
GUEST_ROUTINE(StepStreamLoop);

// Departure: bytes of a sample are bits / 8 for every width (the console counted 8- and
// 24-bit samples as 8 and 24 bytes); a format without channels or bits gives 0.
uint32_t StreamSamplesToBytes(GuestPtr<StreamSlot> stream, uint32_t samples) {
    GuestAddress format = GetStreamFormat(stream);
    if (format == 0) return 0;
    uint32_t channels = Load16(format + 2);
    return samples * channels * BytesPerSample(format);
}
GUEST_ROUTINE(StreamSamplesToBytes);

uint32_t StreamBytesToSamples(GuestPtr<StreamSlot> stream, uint32_t bytes) {
    GuestAddress format = GetStreamFormat(stream);
    if (format == 0) return 0;
    uint32_t channels = Load16(format + 2);
    uint32_t width = BytesPerSample(format);
    if (channels == 0 || width == 0) return 0;
    return bytes / width / channels;
}
GUEST_ROUTINE(StreamBytesToSamples);

GuestAddress GetStreamFormat(GuestPtr<StreamSlot> stream) {
    if (GetStreamState(stream) == kStreamClosed) return 0;
    bool xma = GetStreamFormatTag(stream) == xaudio::kFormatXma2;
    return stream.Address() + (xma ? offsetof(StreamSlot, xma2Format) : offsetof(StreamSlot, format));
}
GUEST_ROUTINE(GetStreamFormat);

GuestAddress GetStreamChunkBuffer(GuestPtr<StreamSlot> stream) {
    EnterLock(LockOf(stream));
    GuestAddress record = stream->state != kStreamClosed ? ChunkRecord(stream, stream->chunkIndex).Address() : 0;
    LeaveLock(LockOf(stream));
    return record;
}
GUEST_ROUTINE(GetStreamChunkBuffer);

void DestroyStreamSlot(GuestPtr<StreamSlot> stream) {
    ReleaseStreamSlot(stream);
    if (GuestPtr<GuestPtr<SoundFile>> holder = stream->file) {
        ReleaseSoundFile(holder);
        OperatorDelete(holder.Address());
        stream->file = nullptr;
    }
    CriticalSectionRelease(GuestPtr<CriticalSection>(LockOf(stream)));
}
GUEST_ROUTINE(DestroyStreamSlot);

}  // namespace game::platform

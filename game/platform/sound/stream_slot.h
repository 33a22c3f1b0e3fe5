// The reading state of one music stream: the file, a ring of chunk buffers,
// one buffer record per chunk, copies of the stream file's header, format and
// loop blocks, and the counters that move through the file; and the reading
// itself, step by step on the engine thread.
#pragma once

#include <cstdint>

#include "game/platform/critical_section.h"
#include "game/platform/sound/sound_file.h"
#include "guest/kit.h"
#include "standins/audio/xaudio2.h"

namespace game::platform {

// The first 32 bytes of a stream file.
struct StreamFileHeader {
    be<uint32_t> magic;            // +0x00  the letters PASX
    be<uint32_t> word04;           // +0x04
    be<uint32_t> formatBlockSize;  // +0x08
    be<uint32_t> dataSize;         // +0x0C
    be<uint32_t> formatOffset;     // +0x10
    be<uint32_t> loopOffset;       // +0x14
    be<uint32_t> dataStart;        // +0x18
    be<uint32_t> word1C;           // +0x1C
};
static_assert(sizeof(StreamFileHeader) == 32);

struct PcmLoopBlock {
    be<uint32_t> loopStart;   // +0x00  first sample of the loop
    be<uint32_t> loopLength;  // +0x04  samples
    be<uint32_t> word08;      // +0x08
    uint8_t loopCount;        // +0x0C  255: for ever
    uint8_t pad_0D[3];        // +0x0D
};
static_assert(offsetof(PcmLoopBlock, loopCount) == 0x0C);
static_assert(sizeof(PcmLoopBlock) == 16);

struct XmaLoopBlock {
    be<uint32_t> loopStartOffset;  // +0x00  data offset of the block holding the loop start
    be<uint32_t> loopStartSample;  // +0x04  sample position of that block's first sample
    be<uint32_t> word08;           // +0x08
    be<uint32_t> loopEndOffset;    // +0x0C  data offset of the block holding the loop end
    be<uint32_t> loopEndSample;    // +0x10  first sample of the chunk that ends the loop
    be<uint32_t> word14[3];        // +0x14
};
static_assert(offsetof(XmaLoopBlock, loopEndOffset) == 0x0C);
static_assert(sizeof(XmaLoopBlock) == 32);

enum StreamState : uint32_t {
    kStreamClosed = 0,
    kStreamHeaderRead = 3,
    kStreamFirstChunkReady = 4,
    kStreamWaitingToStart = 5,
    kStreamPlaying = 6,
    kStreamReadingNext = 7,
    kStreamNextChunkReady = 8,
    kStreamEnding = 9,
    kStreamEnded = 10,
    kStreamBadFile = 11,
};

inline constexpr uint8_t kStreamRepeat = 1;
inline constexpr uint8_t kStreamStartAllowed = 2;
inline constexpr uint32_t kStreamChunkSize = 131072;
inline constexpr uint8_t kStreamChunkCount = 3;
inline constexpr uint32_t kStreamHeaderSector = 2048;

struct StreamSlot {
    be<uint32_t> dataSize;                     // +0x00
    be<uint32_t> dataStart;                    // +0x04
    be<uint32_t> position;                     // +0x08
    be<uint32_t> fileOffset;                   // +0x0C
    be<uint32_t> readSize;                     // +0x10
    be<uint32_t> chunkBuffer;                  // +0x14
    be<uint32_t> chunkSize;                    // +0x18
    uint8_t chunkCount;                        // +0x1C
    uint8_t chunkIndex;                        // +0x1D
    uint8_t pad_1E[2];                         // +0x1E
    be<uint32_t> state;                        // +0x20
    be<uint32_t> loopsDone;                    // +0x24
    uint8_t loopPending;                       // +0x28
    uint8_t pad_29[3];                         // +0x29
    StreamFileHeader header;                   // +0x2C
    PcmLoopBlock loopBlock;                    // +0x4C
    XmaLoopBlock xmaBlock;                     // +0x5C
    xaudio::WAVEFORMATEXTENSIBLE format;       // +0x7C
    xaudio::XMA2WAVEFORMATEX xma2Format;       // +0xA4
    GuestPtr<xaudio::XAUDIO2_BUFFER> buffers;  // +0xD8
    CriticalSection lock;                      // +0xDC
    uint8_t readPhase;                         // +0x100  0 none, 1 wanted, 2 in flight
    uint8_t flags;                             // +0x101
    uint8_t pad_102[2];                        // +0x102
    GuestPtr<GuestPtr<SoundFile>> file;        // +0x104  the SoundFile holder word
};
static_assert(offsetof(StreamSlot, chunkCount) == 0x1C);
static_assert(offsetof(StreamSlot, state) == 0x20);
static_assert(offsetof(StreamSlot, header) == 0x2C);
static_assert(offsetof(StreamSlot, loopBlock) == 0x4C);
static_assert(offsetof(StreamSlot, xmaBlock) == 0x5C);
static_assert(offsetof(StreamSlot, format) == 0x7C);
static_assert(offsetof(StreamSlot, xma2Format) == 0xA4);
static_assert(offsetof(StreamSlot, buffers) == 0xD8);
static_assert(offsetof(StreamSlot, lock) == 0xDC);
static_assert(offsetof(StreamSlot, readPhase) == 0x100);
static_assert(offsetof(StreamSlot, file) == 0x104);
static_assert(sizeof(StreamSlot) == 0x108);

// The record.
GuestAddress ConstructStreamSlot(GuestPtr<StreamSlot> stream);
uint32_t ReleaseStreamSlot(GuestPtr<StreamSlot> stream);
uint32_t GetStreamPosition(GuestPtr<StreamSlot> stream);
uint16_t GetStreamFormatTag(GuestPtr<StreamSlot> stream);
uint32_t GetStreamState(GuestPtr<StreamSlot> stream);
void SetStreamState(GuestPtr<StreamSlot> stream, uint32_t state);
uint32_t TestStreamFlags(GuestPtr<StreamSlot> stream, uint8_t mask);
void SetStreamFlags(GuestPtr<StreamSlot> stream, uint8_t mask);
void AdvanceStreamChunk(GuestPtr<StreamSlot> stream);
uint32_t ReadStreamChunk(GuestPtr<StreamSlot> stream);
uint32_t StepXmaStreamLoop(GuestPtr<StreamSlot> stream, uint32_t bytesRead);

// The reading.
uint32_t OpenStreamSlot(GuestPtr<StreamSlot> stream, GuestAddress name, uint8_t repeat, uint8_t startAllowed);
void ParseStreamHeader(GuestPtr<StreamSlot> stream);
void ServiceStreamRead(GuestPtr<StreamSlot> stream);
void PrepareStreamChunk(GuestPtr<StreamSlot> stream);
uint32_t StepStreamLoop(GuestPtr<StreamSlot> stream, uint32_t chunkBytes);
uint32_t StreamSamplesToBytes(GuestPtr<StreamSlot> stream, uint32_t samples);
uint32_t StreamBytesToSamples(GuestPtr<StreamSlot> stream, uint32_t bytes);
GuestAddress GetStreamFormat(GuestPtr<StreamSlot> stream);
GuestAddress GetStreamChunkBuffer(GuestPtr<StreamSlot> stream);
void DestroyStreamSlot(GuestPtr<StreamSlot> stream);

}  // namespace game::platform

// The console's audio library as the game's code sees it: an engine object,
// a mastering voice and source voices that live in guest memory and are
// driven through virtual tables of registered routines, plus the published
// records they take. Behind them a host mixer sums the started source voices
// into the runtime's sound output (runtime/audio/audio.h), or into frames
// rendered on demand for tests and captures (standins/audio/control.h).
#pragma once

#include <cstdint>
#include "guest/kit.h"

namespace xaudio {

using guest::be;
using guest::GuestAddress;

// ---- Published records (guest layout) ------------------------------------------------

struct XAUDIO2_BUFFER {
    be<uint32_t> Flags;       // +0x00  kEndOfStream
    be<uint32_t> AudioBytes;  // +0x04
    be<uint32_t> pAudioData;  // +0x08
    be<uint32_t> PlayBegin;   // +0x0C  samples
    be<uint32_t> PlayLength;  // +0x10  0: to the end
    be<uint32_t> LoopBegin;   // +0x14
    be<uint32_t> LoopLength;  // +0x18  0: to the play region's end
    be<uint32_t> LoopCount;   // +0x1C  0: no loop; kLoopInfinite: for ever
    be<uint32_t> pContext;    // +0x20
};
static_assert(offsetof(XAUDIO2_BUFFER, PlayBegin) == 0x0C);
static_assert(offsetof(XAUDIO2_BUFFER, LoopCount) == 0x1C);
static_assert(sizeof(XAUDIO2_BUFFER) == 36);

inline constexpr uint32_t kEndOfStream = 0x40;
inline constexpr uint32_t kLoopInfinite = 255;

struct XAUDIO2_VOICE_STATE {
    be<uint32_t> pCurrentBufferContext;  // +0x00
    be<uint32_t> BuffersQueued;          // +0x04
    be<uint64_t> SamplesPlayed;          // +0x08
};
static_assert(offsetof(XAUDIO2_VOICE_STATE, SamplesPlayed) == 8);
static_assert(sizeof(XAUDIO2_VOICE_STATE) == 16);

// The wave format records, flattened (every field falls on its natural alignment).
struct WAVEFORMATEXTENSIBLE {
    be<uint16_t> wFormatTag;           // +0x00
    be<uint16_t> nChannels;            // +0x02
    be<uint32_t> nSamplesPerSec;       // +0x04
    be<uint32_t> nAvgBytesPerSec;      // +0x08
    be<uint16_t> nBlockAlign;          // +0x0C
    be<uint16_t> wBitsPerSample;       // +0x0E
    be<uint16_t> cbSize;               // +0x10
    be<uint16_t> wValidBitsPerSample;  // +0x12
    be<uint32_t> dwChannelMask;        // +0x14
    be<uint32_t> SubFormat[4];         // +0x18  first word: 1 integer PCM, 3 float
};
static_assert(offsetof(WAVEFORMATEXTENSIBLE, wBitsPerSample) == 0x0E);
static_assert(offsetof(WAVEFORMATEXTENSIBLE, dwChannelMask) == 0x14);
static_assert(offsetof(WAVEFORMATEXTENSIBLE, SubFormat) == 0x18);
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);

struct XMA2WAVEFORMATEX {
    be<uint16_t> wFormatTag;       // +0x00
    be<uint16_t> nChannels;        // +0x02
    be<uint32_t> nSamplesPerSec;   // +0x04
    be<uint32_t> nAvgBytesPerSec;  // +0x08
    be<uint16_t> nBlockAlign;      // +0x0C
    be<uint16_t> wBitsPerSample;   // +0x0E
    be<uint16_t> cbSize;           // +0x10
    be<uint16_t> NumStreams;       // +0x12
    be<uint32_t> ChannelMask;      // +0x14
    be<uint32_t> SamplesEncoded;   // +0x18
    be<uint32_t> BytesPerBlock;    // +0x1C
    be<uint32_t> PlayBegin;        // +0x20
    be<uint32_t> PlayLength;       // +0x24
    be<uint32_t> LoopBegin;        // +0x28
    be<uint32_t> LoopLength;       // +0x2C
    uint8_t LoopCount;             // +0x30
    uint8_t EncoderVersion;        // +0x31
    be<uint16_t> BlockCount;       // +0x32
};
static_assert(offsetof(XMA2WAVEFORMATEX, ChannelMask) == 0x14);
static_assert(offsetof(XMA2WAVEFORMATEX, PlayBegin) == 0x20);
static_assert(offsetof(XMA2WAVEFORMATEX, LoopCount) == 0x30);
static_assert(sizeof(XMA2WAVEFORMATEX) == 52);

inline constexpr uint16_t kFormatPcm = 0x0001;
inline constexpr uint16_t kFormatXma2 = 0x0166;
inline constexpr uint16_t kFormatExtensible = 0xFFFE;

struct XAUDIO2_DEVICE_DETAILS {
    be<uint16_t> DeviceID[256];         // +0x000
    be<uint16_t> DisplayName[256];      // +0x200
    be<uint32_t> Role;                  // +0x400
    WAVEFORMATEXTENSIBLE OutputFormat;  // +0x404
};
static_assert(offsetof(XAUDIO2_DEVICE_DETAILS, Role) == 0x400);
static_assert(offsetof(XAUDIO2_DEVICE_DETAILS, OutputFormat) == 0x404);
static_assert(sizeof(XAUDIO2_DEVICE_DETAILS) == 1068);

// The reverb effect's parameters.
struct XAUDIO2FX_REVERB_PARAMETERS {
    be<float> WetDryMix;            // +0x00
    be<uint32_t> ReflectionsDelay;  // +0x04
    uint8_t ReverbDelay;            // +0x08
    uint8_t RearDelay;              // +0x09
    uint8_t PositionLeft;           // +0x0A
    uint8_t PositionRight;          // +0x0B
    uint8_t PositionMatrixLeft;     // +0x0C
    uint8_t PositionMatrixRight;    // +0x0D
    uint8_t EarlyDiffusion;         // +0x0E
    uint8_t LateDiffusion;          // +0x0F
    uint8_t LowEQGain;              // +0x10
    uint8_t LowEQCutoff;            // +0x11
    uint8_t HighEQGain;             // +0x12
    uint8_t HighEQCutoff;           // +0x13
    be<float> RoomFilterFreq;       // +0x14
    be<float> RoomFilterMain;       // +0x18
    be<float> RoomFilterHF;         // +0x1C
    be<float> ReflectionsGain;      // +0x20
    be<float> ReverbGain;           // +0x24
    be<float> DecayTime;            // +0x28
    be<float> Density;              // +0x2C
    be<float> RoomSize;             // +0x30
};
static_assert(offsetof(XAUDIO2FX_REVERB_PARAMETERS, ReverbDelay) == 8);
static_assert(offsetof(XAUDIO2FX_REVERB_PARAMETERS, RoomFilterFreq) == 0x14);
static_assert(sizeof(XAUDIO2FX_REVERB_PARAMETERS) == 52);

struct XAUDIO2_EFFECT_DESCRIPTOR {
    be<uint32_t> pEffect;         // +0x00
    be<uint32_t> InitialState;    // +0x04
    be<uint32_t> OutputChannels;  // +0x08
};
static_assert(sizeof(XAUDIO2_EFFECT_DESCRIPTOR) == 12);

struct XAUDIO2_EFFECT_CHAIN {
    be<uint32_t> EffectCount;         // +0x00
    be<uint32_t> pEffectDescriptors;  // +0x04
};
static_assert(sizeof(XAUDIO2_EFFECT_CHAIN) == 8);

// ---- Virtual slots, in the platform's published order ----------------------------------

namespace slot {
// Engine.
inline constexpr uint32_t kQueryInterface = 0, kAddRef = 1, kRelease = 2, kGetDeviceCount = 3, kGetDeviceDetails = 4,
                          kInitialize = 5, kRegisterForCallbacks = 6, kUnregisterForCallbacks = 7,
                          kCreateSourceVoice = 8, kCreateSubmixVoice = 9, kCreateMasteringVoice = 10, kStartEngine = 11,
                          kStopEngine = 12, kCommitChanges = 13, kGetPerformanceData = 14, kSetDebugConfiguration = 15,
                          kEngineSlotCount = 16;
// Every voice.
inline constexpr uint32_t kGetVoiceDetails = 0, kSetOutputVoices = 1, kSetEffectChain = 2, kEnableEffect = 3,
                          kDisableEffect = 4, kGetEffectState = 5, kSetEffectParameters = 6, kGetEffectParameters = 7,
                          kSetFilterParameters = 8, kGetFilterParameters = 9, kSetOutputFilterParameters = 10,
                          kGetOutputFilterParameters = 11, kSetVolume = 12, kGetVolume = 13, kSetChannelVolumes = 14,
                          kGetChannelVolumes = 15, kSetOutputMatrix = 16, kGetOutputMatrix = 17, kDestroyVoice = 18,
                          kVoiceSlotCount = 19;
// Source voices, after the voice slots.
inline constexpr uint32_t kStart = 19, kStop = 20, kSubmitSourceBuffer = 21, kFlushSourceBuffers = 22,
                          kDiscontinuity = 23, kExitLoop = 24, kGetState = 25, kSetFrequencyRatio = 26,
                          kGetFrequencyRatio = 27, kSourceSlotCount = 28;
// Effect objects.
inline constexpr uint32_t kEffectQueryInterface = 0, kEffectAddRef = 1, kEffectRelease = 2, kEffectSlotCount = 3;
}  // namespace slot

// ---- Status codes -----------------------------------------------------------------------

inline constexpr uint32_t kOk = 0;
inline constexpr uint32_t kInvalidCall = 0x88960001;
inline constexpr uint32_t kInvalidArgument = 0x80070057;
inline constexpr uint32_t kOutOfMemory = 0x8007000E;
inline constexpr uint32_t kUnsupportedFormat = 0x88890008;
inline constexpr uint32_t kDeviceInvalidated = 0x88960004;

// The library's entry: a new engine object into *out (flags 0, processor mask).
uint32_t XAudio2Create(GuestAddress out, uint32_t flags, uint32_t processor);

// The reverb factory: a new effect object (one reference) into *out; 0 on success.
// Effects are accepted and recorded, never rendered.
uint32_t XAudio2CreateReverb(GuestAddress out);

// The rate every engine mixes at.
inline constexpr uint32_t kOutputRate = 48000;

}  // namespace xaudio

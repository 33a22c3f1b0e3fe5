// Host controls of the audio library stand-in: the device list, scripted
// failures, live output or rendering on demand, and what is alive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standins/audio/xaudio2.h"

namespace xaudio {

// The output devices the engine enumerates, first to last; by default one
// device reporting the runtime's output channels.
struct DeviceEntry {
    std::u16string name;
    uint16_t channels = 2;
    uint32_t channelMask = 0x3;
};
void SetDevices(std::vector<DeviceEntry> devices);
void ResetDevices();

// Calls that tests make fail with a status, for the next `count` calls.
enum class Operation { kCreate, kCreateMasteringVoice, kCreateSourceVoice, kSubmitSourceBuffer, kCreateReverb };
void FailNext(Operation operation, uint32_t status, uint32_t count = 1);
void ClearFailures();

// Whether engines register with the runtime's sound output (the default) or
// are only rendered on demand (captures and tests).
void SetLiveOutput(bool live);
// Whether the source voices' objects come from a block the library takes
// with its first engine and their host records are kept for the next voices
// (the headless fight: playing sounds then takes nothing of the game's heap,
// nor host memory once the first voices were made; no effect calls are
// logged) or each is made anew from the guest heap (the default).
void SetPooledSourceVoices(bool pooled);

// Mixes `frames` frames of the engine's voices into `out` (interleaved, the
// mastering voice's channels, overwritten) and advances every started voice.
// False for an engine that does not exist or has no mastering voice.
bool RenderEngine(GuestAddress engine, float* out, uint32_t frames);
// The output channel count of the engine's mastering voice (0 without one).
uint32_t MasterChannels(GuestAddress engine);
// Live engines and voices (tests use them to find leaks).
uint32_t LiveEngineCount();
uint32_t LiveVoiceCount();

// What voices were asked about effects, in call order: effect chains (the
// descriptors' effects, initial states and output channels) and parameter
// sets (effect index, parameter address and size).
struct EffectCall {
    GuestAddress voice = 0;
    bool chain = false;
    std::vector<GuestAddress> effects;
    std::vector<uint32_t> initialStates;
    std::vector<uint32_t> outputChannels;
    uint32_t index = 0;
    GuestAddress parameters = 0;
    uint32_t bytes = 0;
};
std::vector<EffectCall> EffectCalls();
// Effect objects still referenced.
uint32_t LiveEffectCount();

// Releases every engine and voice and restores the default devices, live
// output and no failures (tests start from here).
void ResetLibrary();

// Whether this build can decode XMA2.
bool HasXma2Decoder();

}  // namespace xaudio

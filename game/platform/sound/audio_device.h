// The sound engine's process-wide audio device: the audio library's engine,
// its mastering voice, the chosen output device's details and the
// music-player watcher.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "standins/audio/xaudio2.h"

namespace game::platform {

struct MusicPlayerWatcher;

struct AudioDevice {
    be<uint32_t> engine;                     // +0x000  0 when closed
    be<uint32_t> masteringVoice;             // +0x004  0 when closed
    xaudio::XAUDIO2_DEVICE_DETAILS details;  // +0x008  the device chosen at open
    GuestPtr<MusicPlayerWatcher> watcher;    // +0x434  0 when closed
    uint8_t open;                            // +0x438  1 while engine and mastering voice exist
    uint8_t pad_439[3];                      // +0x439
};
static_assert(offsetof(AudioDevice, details) == 8);
static_assert(offsetof(AudioDevice, watcher) == 0x434);
static_assert(offsetof(AudioDevice, open) == 0x438);
static_assert(sizeof(AudioDevice) == 0x43C);

// The global word holding the singleton's address (0 when none).
inline constexpr GuestAddress kAudioDeviceInstance = 0x825D7C3C;

void CreateAudioDevice();
uint32_t OpenAudioDevice(GuestPtr<AudioDevice> device);
uint32_t CloseAudioDevice(GuestPtr<AudioDevice> device);
void DestroyAudioDevice();
// Also called GetPlatformObjectWord.
GuestAddress GetAudioDevice();  // guest 0x822CD6F0
// The four getters read through the singleton without testing it.
// Also called GetPlatformObjectFirstWord.
GuestAddress GetAudioEngine();  // guest 0x822CD798
GuestAddress GetMasteringVoice();
GuestAddress GetAudioDeviceDetails();
GuestAddress GetMusicPlayerWatcher();

}  // namespace game::platform

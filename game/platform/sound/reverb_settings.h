// The sound engine's voice effects: the reverb parameters an attached reverb
// receives, the two effect slots and the enable word; and the attachment of
// the effect chain to a new source voice.
#pragma once

#include <cstdint>

#include "game/platform/critical_section.h"
#include "guest/kit.h"
#include "standins/audio/xaudio2.h"

namespace game::platform {

inline constexpr int32_t kNoEffect = -1;
inline constexpr int32_t kReverbEffect = 0;
inline constexpr uint32_t kReverbParameterBytes = 56;

struct ReverbSettings {
    be<int32_t> effectKinds[2];                            // +0x00  kNoEffect = none
    xaudio::XAUDIO2FX_REVERB_PARAMETERS reverbParameters;  // +0x08
    be<uint32_t> parametersTail;                           // +0x3C  0: the parameters go out as 56 bytes
    be<uint32_t> enabled;                                  // +0x40
    CriticalSection lock;                                  // +0x44  guards effectKinds
    uint8_t initialised;                                   // +0x68
    uint8_t shutDown;                                      // +0x69
    uint8_t pad_6A[2];                                     // +0x6A
};
static_assert(offsetof(ReverbSettings, reverbParameters) == 8);
static_assert(offsetof(ReverbSettings, enabled) == 0x40);
static_assert(offsetof(ReverbSettings, lock) == 0x44);
static_assert(offsetof(ReverbSettings, initialised) == 0x68);
static_assert(sizeof(ReverbSettings) == 0x6C);

GuestAddress ConstructReverbSettings(GuestPtr<ReverbSettings> reverb);
uint32_t InitReverbSettings(GuestPtr<ReverbSettings> reverb);
void WriteReverbDefaults(GuestPtr<ReverbSettings> reverb);
void ShutdownReverbSettings(GuestPtr<ReverbSettings> reverb);
void DestroyReverbSettings(GuestPtr<ReverbSettings> reverb);
int32_t FindEffectSlot(GuestPtr<ReverbSettings> reverb, int32_t kind);
void AttachVoiceEffects(GuestPtr<ReverbSettings> reverb, GuestAddress voice, uint32_t channelCount, uint32_t category);

// The float members of the reverb defaults, constants of the game image
// (host memory): the library's published defaults until the loader fills them.
struct ReverbImageData {
    float wetDryMix = 100.0f;
    float roomFilterFreq = 5000.0f;
    float roomFilterMain = 0.0f;
    float roomFilterHF = 0.0f;
    float reflectionsGain = 0.0f;
    float reverbGain = 0.0f;
    float decayTime = 1.0f;
    float density = 100.0f;
    float roomSize = 100.0f;
};
inline ReverbImageData g_reverbImageData;

}  // namespace game::platform

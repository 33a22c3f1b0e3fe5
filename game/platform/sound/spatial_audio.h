// The sound engine's 3D-audio manager: the 3D-audio instance, listeners, one
// emitter per sound voice, the settings record each calculation fills and the
// defaults every emitter starts from.
#pragma once

#include <cstdint>

#include "game/platform/critical_section.h"
#include "guest/kit.h"
#include "standins/audio/x3daudio.h"

namespace game::platform {

struct SpatialAudio {
    xaudio::X3DAUDIO_HANDLE instance;               // +0x00  zero while not initialised
    xaudio::X3DAUDIO_DSP_SETTINGS dspSettings;      // +0x14
    xaudio::X3DAUDIO_CONE listenerCone;             // +0x44
    xaudio::X3DAUDIO_DISTANCE_CURVE lfeCurve;       // +0x64
    xaudio::X3DAUDIO_DISTANCE_CURVE reverbCurve;    // +0x6C
    GuestPtr<xaudio::X3DAUDIO_LISTENER> listeners;  // +0x74
    GuestPtr<xaudio::X3DAUDIO_EMITTER> emitters;    // +0x78
    xaudio::X3DAUDIO_VECTOR emitterTop;             // +0x7C
    be<uint32_t> azimuths;                          // +0x88  8 floats
    be<uint32_t> matrix;                            // +0x8C  outputChannels x 8 floats
    be<float> curveDistanceScaler;                  // +0x90
    be<float> dopplerScaler;                        // +0x94
    be<float> innerRadius;                          // +0x98
    be<float> innerRadiusAngle;                     // +0x9C
    be<float> channelRadius;                        // +0xA0
    be<uint32_t> calculateFlags;                    // +0xA4
    be<uint16_t> listenerCount;                     // +0xA8
    uint8_t pad_AA[2];                              // +0xAA
    be<uint32_t> emitterCount;                      // +0xAC
    be<uint32_t> matrixCount;                       // +0xB0
    be<float> speedOfSound;                         // +0xB4
    CriticalSection lock;                           // +0xB8
    uint8_t initialised;                            // +0xDC
    uint8_t shutDown;                               // +0xDD
    uint8_t pad_DE[2];                              // +0xDE
};
static_assert(offsetof(SpatialAudio, dspSettings) == 0x14);
static_assert(offsetof(SpatialAudio, listenerCone) == 0x44);
static_assert(offsetof(SpatialAudio, listeners) == 0x74);
static_assert(offsetof(SpatialAudio, emitterTop) == 0x7C);
static_assert(offsetof(SpatialAudio, curveDistanceScaler) == 0x90);
static_assert(offsetof(SpatialAudio, listenerCount) == 0xA8);
static_assert(offsetof(SpatialAudio, speedOfSound) == 0xB4);
static_assert(offsetof(SpatialAudio, lock) == 0xB8);
static_assert(offsetof(SpatialAudio, initialised) == 0xDC);
static_assert(sizeof(SpatialAudio) == 0xE0);

inline constexpr uint32_t kSpatialSpeakerMask = 0x3F;
inline constexpr uint32_t kMaxEmitterChannels = 8;

GuestAddress ConstructSpatialAudio(GuestPtr<SpatialAudio> spatial);
uint32_t InitSpatialAudio(GuestPtr<SpatialAudio> spatial, uint16_t listenerCount, uint32_t emitterCount,
                          float speedOfSound, uint32_t calculateFlags);
void ApplySpatialDefaults(GuestPtr<SpatialAudio> spatial);
uint32_t SetEmitterPosition(GuestPtr<SpatialAudio> spatial, uint32_t emitterIndex, GuestAddress position);
// The address of the filled settings record, or 0 for an emitter or listener
// index out of range or more source channels than the matrix holds.
GuestAddress CalculateEmitter3D(GuestPtr<SpatialAudio> spatial, uint32_t listenerIndex, uint32_t emitterIndex,
                                uint32_t channelCount);
void ReleaseSpatialAudio(GuestPtr<SpatialAudio> spatial);
void DestroySpatialAudio(GuestPtr<SpatialAudio> spatial);

// Image constants of the 3D-audio defaults (host memory): filled by the image
// loader or a test.
struct SpatialImageData {
    float speedOfSound = 0.0f;  // the constructor's default
    float coneInnerAngle = 0.0f, coneOuterAngle = 0.0f, coneOuterVolume = 0.0f, coneOuterLpf = 0.0f,
          coneInnerReverb = 0.0f;
    float curveDistanceScaler = 0.0f;
    float innerRadius = 0.0f;
    float innerRadiusAngle = 0.0f;
    float zAxisFactor = 0.0f;
    GuestAddress curvePoints = 0;  // the default distance curve
    uint32_t curvePointCount = 0;
};
inline SpatialImageData g_spatialImageData;

}  // namespace game::platform

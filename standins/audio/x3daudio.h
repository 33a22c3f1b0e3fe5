// The console's 3D-audio library as the game's code sees it: the published
// records, big-endian in guest memory.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace xaudio {

using guest::be;
using guest::GuestAddress;

struct X3DAUDIO_VECTOR {
    be<float> x, y, z;  // +0x00
};
static_assert(sizeof(X3DAUDIO_VECTOR) == 12);

// The instance handle: the speaker mask and speed of sound it was made for.
struct X3DAUDIO_HANDLE {
    be<uint32_t> speakerMask;  // +0x00
    be<float> speedOfSound;    // +0x04
    be<uint32_t> marker;       // +0x08  kInstanceMarker once initialised
    be<uint32_t> word0C[2];    // +0x0C
};
static_assert(sizeof(X3DAUDIO_HANDLE) == 20);

struct X3DAUDIO_CONE {
    be<float> InnerAngle;   // +0x00
    be<float> OuterAngle;   // +0x04
    be<float> InnerVolume;  // +0x08
    be<float> OuterVolume;  // +0x0C
    be<float> InnerLPF;     // +0x10
    be<float> OuterLPF;     // +0x14
    be<float> InnerReverb;  // +0x18
    be<float> OuterReverb;  // +0x1C
};
static_assert(sizeof(X3DAUDIO_CONE) == 32);

struct X3DAUDIO_DISTANCE_CURVE_POINT {
    be<float> Distance;    // +0x00  normalised by CurveDistanceScaler
    be<float> DSPSetting;  // +0x04
};
static_assert(sizeof(X3DAUDIO_DISTANCE_CURVE_POINT) == 8);

struct X3DAUDIO_DISTANCE_CURVE {
    be<uint32_t> pPoints;     // +0x00
    be<uint32_t> PointCount;  // +0x04
};
static_assert(sizeof(X3DAUDIO_DISTANCE_CURVE) == 8);

struct X3DAUDIO_LISTENER {
    X3DAUDIO_VECTOR OrientFront;  // +0x00
    X3DAUDIO_VECTOR OrientTop;    // +0x0C
    X3DAUDIO_VECTOR Position;     // +0x18
    X3DAUDIO_VECTOR Velocity;     // +0x24
    be<uint32_t> pCone;           // +0x30
};
static_assert(offsetof(X3DAUDIO_LISTENER, pCone) == 0x30);
static_assert(sizeof(X3DAUDIO_LISTENER) == 52);

struct X3DAUDIO_EMITTER {
    be<uint32_t> pCone;             // +0x00
    X3DAUDIO_VECTOR OrientFront;    // +0x04
    X3DAUDIO_VECTOR OrientTop;      // +0x10
    X3DAUDIO_VECTOR Position;       // +0x1C
    X3DAUDIO_VECTOR Velocity;       // +0x28
    be<float> InnerRadius;          // +0x34
    be<float> InnerRadiusAngle;     // +0x38
    be<uint32_t> ChannelCount;      // +0x3C
    be<float> ChannelRadius;        // +0x40
    be<uint32_t> pChannelAzimuths;  // +0x44
    be<uint32_t> pVolumeCurve;      // +0x48
    be<uint32_t> pLFECurve;         // +0x4C
    be<uint32_t> pLPFDirectCurve;   // +0x50
    be<uint32_t> pLPFReverbCurve;   // +0x54
    be<uint32_t> pReverbCurve;      // +0x58
    be<float> CurveDistanceScaler;  // +0x5C
    be<float> DopplerScaler;        // +0x60
};
static_assert(offsetof(X3DAUDIO_EMITTER, Position) == 0x1C);
static_assert(offsetof(X3DAUDIO_EMITTER, ChannelCount) == 0x3C);
static_assert(offsetof(X3DAUDIO_EMITTER, pVolumeCurve) == 0x48);
static_assert(offsetof(X3DAUDIO_EMITTER, CurveDistanceScaler) == 0x5C);
static_assert(sizeof(X3DAUDIO_EMITTER) == 100);

// What one calculation writes: the source x destination matrix at
// pMatrixCoefficients, the Doppler factor and the emitter's distance.
struct X3DAUDIO_DSP_SETTINGS {
    be<uint32_t> pMatrixCoefficients;     // +0x00
    be<uint32_t> pDelayTimes;             // +0x04
    be<uint32_t> SrcChannelCount;         // +0x08
    be<uint32_t> DstChannelCount;         // +0x0C
    be<float> LPFDirectCoefficient;       // +0x10
    be<float> LPFReverbCoefficient;       // +0x14
    be<float> ReverbLevel;                // +0x18
    be<float> DopplerFactor;              // +0x1C
    be<float> EmitterToListenerAngle;     // +0x20
    be<float> EmitterToListenerDistance;  // +0x24
    be<float> EmitterVelocityComponent;   // +0x28
    be<float> ListenerVelocityComponent;  // +0x2C
};
static_assert(offsetof(X3DAUDIO_DSP_SETTINGS, DopplerFactor) == 0x1C);
static_assert(offsetof(X3DAUDIO_DSP_SETTINGS, EmitterToListenerDistance) == 0x24);
static_assert(sizeof(X3DAUDIO_DSP_SETTINGS) == 48);

inline constexpr uint32_t kInstanceMarker = 0x58334441;  // "X3DA"

inline constexpr uint32_t kCalculateMatrix = 0x1;
inline constexpr uint32_t kCalculateDoppler = 0x20;
inline constexpr uint32_t kCalculateRedirectToLfe = 0x20000;

inline constexpr uint32_t kSpeakerFrontLeft = 0x1, kSpeakerFrontRight = 0x2, kSpeakerFrontCenter = 0x4,
                          kSpeakerLowFrequency = 0x8, kSpeakerBackLeft = 0x10, kSpeakerBackRight = 0x20;

// Our own small calculation over the published records. Speakers are the set
// bits of the mask, in bit order, at their usual angles; a sound pans between
// the two speakers beside its direction (constant power), the volume follows
// the emitter's curve (or 1/distance past CurveDistanceScaler without one),
// the low-frequency speaker gets the volume only with kCalculateRedirectToLfe,
// and the Doppler factor comes from both velocities along the line between
// them. A listener whose orientation vectors are zero faces +z with +y up.
uint32_t X3DAudioInitialize(uint32_t speakerMask, float speedOfSound, GuestAddress instance);
// Writes SrcChannelCount x DstChannelCount coefficients (destination-major),
// DopplerFactor, EmitterToListenerDistance and the velocity components.
void X3DAudioCalculate(GuestAddress instance, GuestAddress listener, GuestAddress emitter, uint32_t flags,
                       GuestAddress settings);

}  // namespace xaudio

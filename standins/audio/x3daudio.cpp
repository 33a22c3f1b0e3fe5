#include "standins/audio/x3daudio.h"

#include <cmath>

namespace xaudio {

using guest::GuestPtr;

namespace {

struct Vec {
    float x, y, z;
};
Vec Load(const X3DAUDIO_VECTOR& v) { return {v.x, v.y, v.z}; }
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(Vec a) { return std::sqrt(Dot(a, a)); }

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kMaxChannels = 64;

// The usual angle of each speaker bit, clockwise from the front; -1000 for none.
float SpeakerAngle(uint32_t bit) {
    switch (bit) {
        case kSpeakerFrontLeft:
            return -kPi / 6;
        case kSpeakerFrontRight:
            return kPi / 6;
        case kSpeakerFrontCenter:
            return 0.0f;
        case kSpeakerBackLeft:
            return -kPi * 11 / 18;
        case kSpeakerBackRight:
            return kPi * 11 / 18;
        case 0x40:
            return -kPi / 12;  // front left of centre
        case 0x80:
            return kPi / 12;
        case 0x100:
            return kPi;  // back centre
        case 0x200:
            return -kPi / 2;
        case 0x400:
            return kPi / 2;
        default:
            return -1000.0f;
    }
}

// The curve's value at a normalised distance (piecewise linear, held past its ends).
float CurveAt(uint32_t curveAddress, float distance, float fallback) {
    if (curveAddress == 0) return fallback;
    GuestPtr<X3DAUDIO_DISTANCE_CURVE> curve(curveAddress);
    uint32_t count = curve->PointCount;
    GuestPtr<X3DAUDIO_DISTANCE_CURVE_POINT> points(curve->pPoints);
    if (count == 0 || !points) return fallback;
    if (distance <= points[0].Distance) return points[0].DSPSetting;
    for (uint32_t i = 1; i < count; ++i) {
        float d0 = points[i - 1].Distance, d1 = points[i].Distance;
        if (distance <= d1) {
            float v0 = points[i - 1].DSPSetting, v1 = points[i].DSPSetting;
            return d1 > d0 ? v0 + (v1 - v0) * (distance - d0) / (d1 - d0) : v1;
        }
    }
    return points[count - 1].DSPSetting;
}

float WrapAngle(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

}  // namespace

uint32_t X3DAudioInitialize(uint32_t speakerMask, float speedOfSound, GuestAddress instance) {
    if (instance == 0) return 0x80070057;  // invalid argument
    GuestPtr<X3DAUDIO_HANDLE> handle(instance);
    *handle = X3DAUDIO_HANDLE{};
    handle->speakerMask = speakerMask;
    handle->speedOfSound = speedOfSound;
    handle->marker = kInstanceMarker;
    return 0;
}
GUEST_ROUTINE(X3DAudioInitialize);

void X3DAudioCalculate(GuestAddress instance, GuestAddress listenerAddress, GuestAddress emitterAddress, uint32_t flags,
                       GuestAddress settings) {
    if (!instance || !listenerAddress || !emitterAddress || !settings) return;
    GuestPtr<X3DAUDIO_HANDLE> handle(instance);
    if (handle->marker != kInstanceMarker) return;
    GuestPtr<X3DAUDIO_LISTENER> listener(listenerAddress);
    GuestPtr<X3DAUDIO_EMITTER> emitter(emitterAddress);
    GuestPtr<X3DAUDIO_DSP_SETTINGS> dsp(settings);

    Vec front = Load(listener->OrientFront), top = Load(listener->OrientTop);
    if (Length(front) == 0.0f) front = {0, 0, 1};
    if (Length(top) == 0.0f) top = {0, 1, 0};
    Vec right = Cross(top, front);
    Vec toEmitter = Sub(Load(emitter->Position), Load(listener->Position));
    float distance = Length(toEmitter);
    float scaler = emitter->CurveDistanceScaler;
    float normalised = scaler > 0.0f ? distance / scaler : distance;
    float fallback = normalised <= 1.0f ? 1.0f : 1.0f / normalised;
    float volume = CurveAt(emitter->pVolumeCurve, normalised, fallback);
    float azimuth = std::atan2(Dot(toEmitter, right), Dot(toEmitter, front));
    dsp->EmitterToListenerDistance = distance;
    dsp->EmitterToListenerAngle = distance > 0.0f ? std::fabs(azimuth) : 0.0f;

    if ((flags & kCalculateMatrix) && dsp->pMatrixCoefficients != 0) {
        uint32_t sources = dsp->SrcChannelCount, destinations = dsp->DstChannelCount;
        if (sources > kMaxChannels) sources = kMaxChannels;
        if (destinations > kMaxChannels) destinations = kMaxChannels;
        // The speakers in channel order, and which of them pan.
        float gains[kMaxChannels] = {};
        uint32_t panning[kMaxChannels];
        uint32_t panCount = 0;
        int32_t lfe = -1;
        uint32_t channel = 0;
        for (uint32_t bit = 1; bit != 0 && channel < destinations; bit <<= 1) {
            if (!(handle->speakerMask & bit)) continue;
            if (bit == kSpeakerLowFrequency) lfe = static_cast<int32_t>(channel);
            else if (SpeakerAngle(bit) > -999.0f) panning[panCount++] = channel;
            ++channel;
        }
        auto angleOf = [&](uint32_t index) {
            uint32_t seen = 0;
            for (uint32_t bit = 1; bit != 0; bit <<= 1)
                if (handle->speakerMask & bit) {
                    if (seen == index) return SpeakerAngle(bit);
                    ++seen;
                }
            return 0.0f;
        };
        if (panCount == 1 || (panCount > 0 && distance == 0.0f)) {
            for (uint32_t i = 0; i < panCount; ++i) gains[panning[i]] = volume / std::sqrt(float(panCount));
        } else if (panCount > 1) {
            // The nearest speaker on each side of the direction.
            int32_t left = -1, rightSpeaker = -1;
            float leftGap = 10.0f, rightGap = 10.0f;
            for (uint32_t i = 0; i < panCount; ++i) {
                float gap = WrapAngle(angleOf(panning[i]) - azimuth);
                if (gap <= 0.0f && -gap < leftGap) leftGap = -gap, left = static_cast<int32_t>(i);
                if (gap >= 0.0f && gap < rightGap) rightGap = gap, rightSpeaker = static_cast<int32_t>(i);
            }
            // Past the outermost speaker on one side: all on that speaker.
            if (left < 0) left = rightSpeaker, leftGap = 0.0f;
            if (rightSpeaker < 0) rightSpeaker = left, rightGap = 0.0f;
            if (left < 0 || rightSpeaker < 0) left = rightSpeaker = 0;  // no direction (NaN positions)
            float span = leftGap + rightGap;
            if (left == rightSpeaker || !(span > 0.0f)) {
                gains[panning[left]] = volume;
            } else {
                float t = leftGap / span;  // 0 on the left speaker, 1 on the right one
                gains[panning[left]] = volume * std::cos(t * kPi / 2);
                gains[panning[rightSpeaker]] = volume * std::sin(t * kPi / 2);
            }
        }
        if (lfe >= 0 && (flags & kCalculateRedirectToLfe)) gains[lfe] = CurveAt(emitter->pLFECurve, normalised, volume);
        for (uint32_t d = 0; d < destinations; ++d)
            for (uint32_t s = 0; s < sources; ++s)
                guest::StoreFloat(dsp->pMatrixCoefficients + 4 * (d * sources + s), gains[d]);
    }

    float factor = 1.0f;
    float emitterSpeed = 0.0f, listenerSpeed = 0.0f;
    if (distance > 0.0f) {
        Vec unit = {toEmitter.x / distance, toEmitter.y / distance, toEmitter.z / distance};
        float scale = emitter->DopplerScaler;
        emitterSpeed = Dot(Load(emitter->Velocity), unit) * scale;    // away from the listener
        listenerSpeed = Dot(Load(listener->Velocity), unit) * scale;  // towards the emitter
        float c = handle->speedOfSound;
        if ((flags & kCalculateDoppler) && c > 0.0f) {
            // Neither side may reach the speed of sound: the factor stays finite.
            float limit = c * 0.99f;
            float ve = std::fmax(-limit, std::fmin(limit, emitterSpeed));
            float vl = std::fmax(-limit, std::fmin(limit, listenerSpeed));
            factor = (c + vl) / (c + ve);
        }
    }
    dsp->EmitterVelocityComponent = emitterSpeed;
    dsp->ListenerVelocityComponent = listenerSpeed;
    dsp->DopplerFactor = factor;
}
GUEST_ROUTINE(X3DAudioCalculate);

}  // namespace xaudio

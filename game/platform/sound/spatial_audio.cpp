#include "game/platform/sound/spatial_audio.h"

#include <cstring>

#include "game/platform/memory.h"
#include "game/platform/sound/audio_device.h"

namespace game::platform {

namespace {

GuestAddress LockOf(GuestPtr<SpatialAudio> spatial) { return spatial.Address() + offsetof(SpatialAudio, lock); }

uint32_t OutputChannels() {
    return GuestPtr<xaudio::XAUDIO2_DEVICE_DETAILS>(GetAudioDeviceDetails())->OutputFormat.nChannels;
}

void Clear(GuestAddress address, uint32_t bytes) {
    if (address) std::memset(HostPtr(address), 0, bytes);
}

}  // namespace

GuestAddress ConstructSpatialAudio(GuestPtr<SpatialAudio> spatial) {
    std::memset(HostPtr(spatial.Address()), 0, sizeof(SpatialAudio));
    spatial->speedOfSound = g_spatialImageData.speedOfSound;
    spatial->listenerCount = 1;
    spatial->emitterCount = 128;
    CriticalSectionInit(GuestPtr<CriticalSection>(LockOf(spatial)));
    return spatial.Address();
}
GUEST_ROUTINE(ConstructSpatialAudio);

uint32_t InitSpatialAudio(GuestPtr<SpatialAudio> spatial, uint16_t listenerCount, uint32_t emitterCount,
                          float speedOfSound, uint32_t calculateFlags) {
    if (spatial->initialised == 1) return 0;
    spatial->speedOfSound = speedOfSound;
    spatial->listenerCount = listenerCount;
    spatial->emitterCount = emitterCount;
    spatial->calculateFlags = calculateFlags;
    xaudio::X3DAudioInitialize(kSpatialSpeakerMask, speedOfSound, spatial.Address() + offsetof(SpatialAudio, instance));
    uint32_t outputChannels = OutputChannels();
    uint32_t listenerBytes = listenerCount * uint32_t{sizeof(xaudio::X3DAUDIO_LISTENER)};
    // Departure: a count whose size would wrap asks for everything, so that the allocation fails.
    uint32_t emitterBytes =
        emitterCount > 42949672u ? 0xFFFFFFFFu : emitterCount * uint32_t{sizeof(xaudio::X3DAUDIO_EMITTER)};
    spatial->listeners = GuestPtr<xaudio::X3DAUDIO_LISTENER>(OperatorNew(listenerBytes));
    spatial->emitters = GuestPtr<xaudio::X3DAUDIO_EMITTER>(OperatorNew(emitterBytes));
    Clear(spatial->listeners.Address(), listenerBytes);
    Clear(spatial->emitters.Address(), emitterBytes);
    spatial->azimuths = OperatorNew(kMaxEmitterChannels * 4);
    spatial->matrix = OperatorNew(outputChannels * kMaxEmitterChannels * 4);
    spatial->matrixCount = outputChannels * kMaxEmitterChannels;
    Clear(spatial->azimuths, kMaxEmitterChannels * 4);
    Clear(spatial->matrix, outputChannels * kMaxEmitterChannels * 4);
    ApplySpatialDefaults(spatial);
    GuestPtr<xaudio::XAUDIO2_DEVICE_DETAILS> details(GetAudioDeviceDetails());
    if (!(details->OutputFormat.dwChannelMask & xaudio::kSpeakerLowFrequency))
        spatial->calculateFlags = spatial->calculateFlags & ~xaudio::kCalculateRedirectToLfe;
    spatial->initialised = 1;
    return 1;
}
GUEST_ROUTINE(InitSpatialAudio);

void ApplySpatialDefaults(GuestPtr<SpatialAudio> spatial) {
    const SpatialImageData& image = g_spatialImageData;
    xaudio::X3DAUDIO_CONE& cone = spatial->listenerCone;
    cone.InnerAngle = image.coneInnerAngle;
    cone.OuterAngle = image.coneOuterAngle;
    cone.InnerVolume = 1.0f;
    cone.OuterVolume = image.coneOuterVolume;
    cone.InnerLPF = 0.0f;
    cone.OuterLPF = image.coneOuterLpf;
    cone.InnerReverb = image.coneInnerReverb;
    cone.OuterReverb = 1.0f;
    spatial->lfeCurve.pPoints = image.curvePoints;
    spatial->lfeCurve.PointCount = image.curvePointCount;
    spatial->reverbCurve = spatial->lfeCurve;
    spatial->curveDistanceScaler = image.curveDistanceScaler;
    spatial->dopplerScaler = 1.0f;
    spatial->innerRadius = image.innerRadius;
    spatial->innerRadiusAngle = image.innerRadiusAngle;
    spatial->channelRadius = 1.0f;
    spatial->emitterTop = {0.0f, 1.0f, 0.0f};
    GuestAddress coneAddress = spatial.Address() + offsetof(SpatialAudio, listenerCone);
    for (uint32_t i = 0; i < spatial->listenerCount; ++i) spatial->listeners[i].pCone = coneAddress;
    for (uint32_t i = 0; i < spatial->emitterCount; ++i) {
        xaudio::X3DAUDIO_EMITTER& e = spatial->emitters[i];
        e.pCone = 0;
        e.OrientFront = {0.0f, 0.0f, 1.0f};
        e.ChannelCount = 1;
        e.ChannelRadius = spatial->channelRadius;
        e.CurveDistanceScaler = spatial->curveDistanceScaler;
        e.InnerRadius = spatial->innerRadius;
        e.InnerRadiusAngle = spatial->innerRadiusAngle;
        e.pVolumeCurve = 0;
        e.pLFECurve = spatial.Address() + offsetof(SpatialAudio, lfeCurve);
        e.pLPFDirectCurve = 0;
        e.pLPFReverbCurve = 0;
        e.pReverbCurve = spatial.Address() + offsetof(SpatialAudio, reverbCurve);
        e.DopplerScaler = spatial->dopplerScaler;
        e.pChannelAzimuths = spatial->azimuths;
    }
    spatial->dspSettings.SrcChannelCount = 1;
    spatial->dspSettings.DstChannelCount = OutputChannels();
    spatial->dspSettings.pMatrixCoefficients = spatial->matrix;
}
GUEST_ROUTINE(ApplySpatialDefaults);

uint32_t SetEmitterPosition(GuestPtr<SpatialAudio> spatial, uint32_t emitterIndex, GuestAddress position) {
    if (emitterIndex >= spatial->emitterCount) return 0;
    EnterLock(LockOf(spatial));
    xaudio::X3DAUDIO_EMITTER& e = spatial->emitters[emitterIndex];
    e.CurveDistanceScaler = spatial->curveDistanceScaler;
    e.DopplerScaler = spatial->dopplerScaler;
    e.InnerRadius = spatial->innerRadius;
    e.InnerRadiusAngle = spatial->innerRadiusAngle;
    e.ChannelRadius = spatial->channelRadius;
    e.Position = {LoadFloat(position), LoadFloat(position + 4),
                  LoadFloat(position + 8) * g_spatialImageData.zAxisFactor};
    e.OrientTop = spatial->emitterTop;
    LeaveLock(LockOf(spatial));
    return 1;
}
GUEST_ROUTINE(SetEmitterPosition);

GuestAddress CalculateEmitter3D(GuestPtr<SpatialAudio> spatial, uint32_t listenerIndex, uint32_t emitterIndex,
                                uint32_t channelCount) {
    if (emitterIndex >= spatial->emitterCount) return 0;
    if (listenerIndex >= spatial->listenerCount) return 0;
    uint16_t channels = static_cast<uint16_t>(channelCount);
    // Departure: the matrix holds 8 source
    // channels per output channel; a voice with more would be written past it.
    if (channels > kMaxEmitterChannels) return 0;
    EnterLock(LockOf(spatial));
    xaudio::X3DAUDIO_EMITTER& e = spatial->emitters[emitterIndex];
    e.ChannelCount = channels;
    spatial->dspSettings.SrcChannelCount = channels;
    xaudio::X3DAudioCalculate(spatial.Address() + offsetof(SpatialAudio, instance),
                              (spatial->listeners + listenerIndex).Address(),
                              (spatial->emitters + emitterIndex).Address(), spatial->calculateFlags,
                              spatial.Address() + offsetof(SpatialAudio, dspSettings));
    // Beyond the distance limit (without a volume curve of its own) the sound is silent.
    float scaler = e.CurveDistanceScaler;
    if (e.pVolumeCurve == 0 && spatial->dspSettings.EmitterToListenerDistance > scaler * scaler)
        for (uint32_t i = 0; i < spatial->matrixCount; ++i) StoreFloat(spatial->matrix + 4 * i, 0.0f);
    LeaveLock(LockOf(spatial));
    return spatial.Address() + offsetof(SpatialAudio, dspSettings);
}
GUEST_ROUTINE(CalculateEmitter3D);

void ReleaseSpatialAudio(GuestPtr<SpatialAudio> spatial) {
    if (spatial->initialised != 1) return;
    spatial->dspSettings = xaudio::X3DAUDIO_DSP_SETTINGS{};
    auto drop = [](GuestAddress address) {
        if (address) OperatorDelete(address);
    };
    drop(spatial->azimuths);
    spatial->azimuths = 0;
    drop(spatial->matrix);
    spatial->matrix = 0;
    drop(spatial->emitters.Address());
    spatial->emitters = nullptr;
    drop(spatial->listeners.Address());
    spatial->listeners = nullptr;
    spatial->instance = xaudio::X3DAUDIO_HANDLE{};
    spatial->shutDown = 1;
    spatial->initialised = 0;
}
GUEST_ROUTINE(ReleaseSpatialAudio);

void DestroySpatialAudio(GuestPtr<SpatialAudio> spatial) {
    ReleaseSpatialAudio(spatial);
    CriticalSectionRelease(GuestPtr<CriticalSection>(LockOf(spatial)));
}
GUEST_ROUTINE(DestroySpatialAudio);

}  // namespace game::platform

#include "game/platform/sound/reverb_settings.h"

#include <cstring>

namespace game::platform {

namespace {

GuestAddress LockOf(GuestPtr<ReverbSettings> reverb) { return reverb.Address() + offsetof(ReverbSettings, lock); }

struct EffectPlan {
    xaudio::XAUDIO2_EFFECT_DESCRIPTOR descriptors[2];
    uint32_t withoutParameters[2];
};

}  // namespace

GuestAddress ConstructReverbSettings(GuestPtr<ReverbSettings> reverb) {
    reverb->effectKinds[0] = kNoEffect;
    reverb->effectKinds[1] = kNoEffect;
    std::memset(&reverb->reverbParameters, 0, sizeof(reverb->reverbParameters));
    reverb->parametersTail = 0;
    reverb->enabled = 0;
    CriticalSectionInit(GuestPtr<CriticalSection>(LockOf(reverb)));
    reverb->initialised = 0;
    reverb->shutDown = 0;
    return reverb.Address();
}
GUEST_ROUTINE(ConstructReverbSettings);

uint32_t InitReverbSettings(GuestPtr<ReverbSettings> reverb) {
    if (reverb->initialised) return 0;
    WriteReverbDefaults(reverb);
    reverb->initialised = 1;
    return 1;
}
GUEST_ROUTINE(InitReverbSettings);

void WriteReverbDefaults(GuestPtr<ReverbSettings> reverb) {
    const ReverbImageData& image = g_reverbImageData;
    xaudio::XAUDIO2FX_REVERB_PARAMETERS& p = reverb->reverbParameters;
    p.WetDryMix = image.wetDryMix;
    p.ReflectionsDelay = 5;
    p.ReverbDelay = 5;
    p.RearDelay = 5;
    p.PositionLeft = 6;
    p.PositionRight = 6;
    p.PositionMatrixLeft = 27;
    p.PositionMatrixRight = 27;
    p.EarlyDiffusion = 8;
    p.LateDiffusion = 8;
    p.LowEQGain = 8;
    p.LowEQCutoff = 4;
    p.HighEQGain = 8;
    p.HighEQCutoff = 4;
    p.RoomFilterFreq = image.roomFilterFreq;
    p.RoomFilterMain = image.roomFilterMain;
    p.RoomFilterHF = image.roomFilterHF;
    p.ReflectionsGain = image.reflectionsGain;
    p.ReverbGain = image.reverbGain;
    p.DecayTime = image.decayTime;
    p.Density = image.density;
    p.RoomSize = image.roomSize;
    reverb->parametersTail = 0;
}
GUEST_ROUTINE(WriteReverbDefaults);

void ShutdownReverbSettings(GuestPtr<ReverbSettings> reverb) {
    if (!reverb->initialised) return;
    reverb->shutDown = 1;
    reverb->initialised = 0;
}
GUEST_ROUTINE(ShutdownReverbSettings);

void DestroyReverbSettings(GuestPtr<ReverbSettings> reverb) {
    ShutdownReverbSettings(reverb);
    CriticalSectionRelease(GuestPtr<CriticalSection>(LockOf(reverb)));
}
GUEST_ROUTINE(DestroyReverbSettings);

int32_t FindEffectSlot(GuestPtr<ReverbSettings> reverb, int32_t kind) {
    EnterLock(LockOf(reverb));
    int32_t slot = reverb->effectKinds[0] == kind ? 0 : reverb->effectKinds[1] == kind ? 1 : -1;
    LeaveLock(LockOf(reverb));
    return slot;
}
GUEST_ROUTINE(FindEffectSlot);

void AttachVoiceEffects(GuestPtr<ReverbSettings> reverb, GuestAddress voice, uint32_t channelCount, uint32_t category) {
    if (reverb->enabled == 0u || category != 3) return;
    GuestStackFrame frame(sizeof(EffectPlan) + sizeof(xaudio::XAUDIO2_EFFECT_CHAIN) + 4);
    GuestPtr<xaudio::XAUDIO2_EFFECT_DESCRIPTOR> descriptors(frame.Take(2 * sizeof(xaudio::XAUDIO2_EFFECT_DESCRIPTOR)));
    GuestPtr<xaudio::XAUDIO2_EFFECT_CHAIN> chain(frame.Take(sizeof(xaudio::XAUDIO2_EFFECT_CHAIN)));
    GuestAddress effectOut = frame.Take(4);
    uint32_t withoutParameters[2] = {0, 0};
    uint32_t count = 0;
    uint32_t channels = channelCount & 0xFFFF;
    if (FindEffectSlot(reverb, kReverbEffect) != -1) {
        // A failing factory leaves the effect word 0: the descriptor goes in with no effect.
        Store32(effectOut, 0);
        xaudio::XAudio2CreateReverb(effectOut);
        descriptors[count].pEffect = Load32(effectOut);
        descriptors[count].InitialState = 1;
        descriptors[count].OutputChannels = channels;
        withoutParameters[count++] = 0;
    }
    if (FindEffectSlot(reverb, 1) != -1) {
        // No routine creates the effect of kind 1: its descriptor names none.
        descriptors[count].pEffect = 0;
        descriptors[count].InitialState = 1;
        descriptors[count].OutputChannels = channels;
        withoutParameters[count++] = 1;
    }
    chain->EffectCount = count;
    chain->pEffectDescriptors = descriptors.Address();
    CallVirtual<uint32_t>(voice, xaudio::slot::kSetEffectChain, chain.Address());
    for (uint32_t i = 0; i < count; ++i) {
        if (withoutParameters[i]) CallVirtual<uint32_t>(voice, xaudio::slot::kSetEffectParameters, i, 0u, 0u, 0u);
        else
            CallVirtual<uint32_t>(voice, xaudio::slot::kSetEffectParameters, i,
                                  reverb.Address() + static_cast<uint32_t>(offsetof(ReverbSettings, reverbParameters)),
                                  kReverbParameterBytes, 0u);
        if (uint32_t effect = descriptors[i].pEffect) CallVirtual<uint32_t>(effect, xaudio::slot::kEffectRelease);
    }
}
GUEST_ROUTINE(AttachVoiceEffects);

}  // namespace game::platform

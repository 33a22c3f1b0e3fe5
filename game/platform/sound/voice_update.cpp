#include "game/platform/sound/voice_update.h"

#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/source_voice.h"
#include "game/platform/sound/spatial_audio.h"
#include "game/platform/sound/stream_slot.h"
#include "game/platform/sound/voice_pool.h"
#include "standins/audio/x3daudio.h"

namespace game::platform {

namespace {

GuestAddress VoiceLockOf(GuestPtr<SourceVoiceRecord> record) {
    return record.Address() + offsetof(SourceVoiceRecord, lock);
}

uint32_t Submit(GuestPtr<SourceVoiceRecord> record, GuestPtr<StreamSlot> stream) {
    return CallVirtual<uint32_t>(record->sourceVoice, xaudio::slot::kSubmitSourceBuffer, GetStreamChunkBuffer(stream),
                                 0u);
}

}  // namespace

void UpdateSourceVoices(GuestPtr<VoicePool> pool, uint32_t stop, GuestPtr<SpatialAudio> spatial) {
    GuestPtr<xaudio::XAUDIO2_DEVICE_DETAILS> details(GetAudioDeviceDetails());
    uint32_t outputChannels = details->OutputFormat.nChannels;
    GuestAddress master = GetMasteringVoice();
    GuestAddress poolLock = pool.Address() + offsetof(VoicePool, lock);
    EnterLock(poolLock);
    for (uint32_t kind = kSoundVoiceKind; kind <= kStreamVoiceKind; ++kind) {
        for (uint32_t i = 0; i < pool->voiceCount[kind]; ++i) {
            GuestPtr<SourceVoiceRecord> record = pool->records[kind] + i;
            // A record not in use has nothing to update (the update and the 3D
            // test would both find that out again); the idle engine then costs
            // one look per record.
            if (!IsVoiceInUse(record)) continue;
            float categoryVolume = GetCategoryVolume(pool, GetVoiceCategory(record));
            UpdateSourceVoice(record, stop, pool->timeStep, categoryVolume);
            if (!IsVoice3DUpdateDue(record, pool->update3DInterval)) continue;
            uint32_t channels = GetVoiceChannelCount(record);
            GuestPtr<xaudio::X3DAUDIO_DSP_SETTINGS> dsp(CalculateEmitter3D(
                spatial, static_cast<uint32_t>(static_cast<int32_t>(GetVoiceListener(record))), i, channels));
            if (!dsp) continue;
            CallVirtual<uint32_t>(record->sourceVoice, xaudio::slot::kSetOutputMatrix, master, channels, outputChannels,
                                  static_cast<uint32_t>(dsp->pMatrixCoefficients), 0u);
            CallVirtual<uint32_t>(record->sourceVoice, xaudio::slot::kSetFrequencyRatio,
                                  static_cast<float>(dsp->DopplerFactor), 0u);
        }
    }
    LeaveLock(poolLock);
}
GUEST_ROUTINE(UpdateSourceVoices);

void UpdateSourceVoice(GuestPtr<SourceVoiceRecord> record, uint32_t stop, float dt, float categoryVolume) {
    if (!IsVoiceInUse(record)) return;
    int32_t queued = GetQueuedBufferCount(record);
    if (queued != 0 && !StepVoiceFade(record, dt)) return;
    if (record->listener != -1) record->timer3D = record->timer3D + dt;
    if (!HasVoiceStream(record)) {
        if (stop) ReleaseSourceVoice(record);
        if (queued < 1) ReleaseSourceVoice(record);
        return;
    }
    GuestPtr<StreamSlot> stream = record->stream;
    if (stop) SetStreamState(stream, kStreamEnding);
    ServiceStreamRead(stream);
    switch (GetStreamState(stream)) {
        case kStreamClosed:
            if (queued < 1) ReleaseSourceVoice(record);
            break;
        case kStreamFirstChunkReady:
            if (Submit(record, stream) == 0) {
                AdvanceStreamChunk(stream);
                SetStreamState(stream, kStreamWaitingToStart);
                SetVoiceState(record, 3);
                CallVirtual<uint32_t>(record->sourceVoice, xaudio::slot::kSetVolume,
                                      GetVoiceOutputVolume(record) * categoryVolume, 0u);
            }
            break;
        case kStreamWaitingToStart:
            if (TestStreamFlags(stream, kStreamStartAllowed) &&
                CallVirtual<uint32_t>(record->sourceVoice, xaudio::slot::kStart, 0u, 0u) == 0) {
                SetVoiceState(record, 1);
                SetStreamState(stream, kStreamPlaying);
            }
            break;
        case kStreamPlaying:
            if (queued < 1) SetStreamState(stream, kStreamEnding);
            if (GetStreamPosition(stream) < stream->dataSize && queued < static_cast<int32_t>(stream->chunkCount)) {
                SetStreamState(stream, kStreamReadingNext);
                stream->readPhase = 1;
            }
            break;
        case kStreamNextChunkReady:
            if (Submit(record, stream) == 0) {
                AdvanceStreamChunk(stream);
                SetStreamState(stream, kStreamPlaying);
            }
            break;
        case kStreamEnded:
            ReleaseSourceVoice(record);
            break;
        default:  // header read, reading the next chunk, ending, bad file: the read step moves them on
            break;
    }
}
GUEST_ROUTINE(UpdateSourceVoice);

uint32_t StepVoiceFade(GuestPtr<SourceVoiceRecord> record, float dt) {
    if (!record->fadeActive) return 1;
    float step = dt / record->fadeTime;
    float level = record->fadeLevel;
    float factor = record->fadeFactor;
    float scale;
    if (level == 0.0f) {
        factor += step;
        scale = 1.0f;
    } else {
        factor -= step;
        scale = level;
    }
    if (factor < 0.0f) factor = 0.0f;
    else if (factor > 1.0f) factor = 1.0f;
    record->fadeFactor = factor;
    float volume = factor * scale;
    if (volume > 1.0f) volume = 1.0f;
    if (volume > 0.0f) {
        // The category volume is not applied to a fading voice.
        CallVirtual<uint32_t>(record->sourceVoice, xaudio::slot::kSetVolume, volume, 0u);
        SetVoiceOutputVolume(record, volume);
        return 1;
    }
    if (!HasVoiceStream(record)) {
        ReleaseSourceVoice(record);
        return 0;
    }
    // The stream update ends the stream and then releases the voice.
    SetStreamState(record->stream, kStreamEnding);
    record->fadeActive = 0;
    return 1;
}
GUEST_ROUTINE(StepVoiceFade);

uint32_t IsVoice3DUpdateDue(GuestPtr<SourceVoiceRecord> record, float interval) {
    if (!IsVoiceInUse(record) || record->listener == -1) return 0;
    if (record->timer3D < interval) return 0;  // an unordered compare counts as due
    record->timer3D = 0.0f;
    return 1;
}
GUEST_ROUTINE(IsVoice3DUpdateDue);

int32_t GetQueuedBufferCount(GuestPtr<SourceVoiceRecord> record) {
    if (!IsVoiceInUse(record)) return -1;
    EnterLock(VoiceLockOf(record));
    CallVirtual<void>(record->sourceVoice, xaudio::slot::kGetState,
                      record.Address() + offsetof(SourceVoiceRecord, voiceState), 0u);
    LeaveLock(VoiceLockOf(record));
    // voiceState is an XAUDIO2_VOICE_STATE kept 4-aligned: its second word is the buffers queued.
    return static_cast<int32_t>(static_cast<uint32_t>(record->voiceState[1]));
}
GUEST_ROUTINE(GetQueuedBufferCount);

void SetVoiceOutputVolume(GuestPtr<SourceVoiceRecord> record, float volume) {
    EnterLock(VoiceLockOf(record));
    record->outputVolume = volume;
    LeaveLock(VoiceLockOf(record));
}
GUEST_ROUTINE(SetVoiceOutputVolume);

float GetVoiceOutputVolume(GuestPtr<SourceVoiceRecord> record) {
    EnterLock(VoiceLockOf(record));
    float volume = record->outputVolume;
    LeaveLock(VoiceLockOf(record));
    return volume;
}
GUEST_ROUTINE(GetVoiceOutputVolume);

void SetVoiceState(GuestPtr<SourceVoiceRecord> record, uint32_t state) {
    EnterLock(VoiceLockOf(record));
    record->state = state;
    if (state == 1 && record->stream) SetStreamState(record->stream, kStreamPlaying);
    LeaveLock(VoiceLockOf(record));
}
GUEST_ROUTINE(SetVoiceState);

void SetVoiceStream(GuestPtr<SourceVoiceRecord> record, GuestPtr<StreamSlot> stream) {
    if (!stream || record->stream) return;
    EnterLock(VoiceLockOf(record));
    record->stream = stream;
    LeaveLock(VoiceLockOf(record));
}
GUEST_ROUTINE(SetVoiceStream);

}  // namespace game::platform

#include "game/platform/sound/voice_requests.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/bank_table.h"
#include "game/platform/sound/engine_thread.h"
#include "game/platform/sound/request_queue.h"
#include "game/platform/sound/reverb_settings.h"
#include "game/platform/sound/source_voice.h"
#include "game/platform/sound/spatial_audio.h"
#include "game/platform/sound/voice_pool.h"
#include "game/platform/sound/voice_update.h"
#include "standins/audio/x3daudio.h"
#include "zuk/log.h"

namespace game::platform {

namespace {

constexpr uint32_t kStreamVoiceBit = 0x80000000;
constexpr uint32_t kMusicVoiceFlag = 0x10;
constexpr uint32_t kCueRecordBytes = 32;

GuestAddress LockOf(GuestPtr<SoundEngineThread> thread) { return thread.Address() + offsetof(SoundEngineThread, lock); }

uint8_t CueByte(GuestPtr<SoundEngineThread> thread, int16_t cue, uint32_t offset) {
    EnterLock(LockOf(thread));
    uint32_t table = thread->cueTable;
    // Departure: the console read any cue number, past the table's end too; a number
    // outside the table gives 255 here (a deliberate difference).
    uint8_t value = 255;
    if (table != 0 && cue >= 0 && static_cast<uint32_t>(cue) < thread->cueCount)
        value = Load8(table + static_cast<uint32_t>(cue) * kCueRecordBytes + offset);
    LeaveLock(LockOf(thread));
    return value;
}

// A start request that cannot be served gives its reserved slot back.
// Departure: the console left it reserved for ever, reported as playing, until
// every slot was taken and the game fell silent (a deliberate difference).
void GiveUpSlot(GuestPtr<VoiceSlot> slot) {
    if (slot) SetVoiceSlotIndex(slot, kVoiceSlotFree);
}

uint32_t CreateSourceVoice(GuestPtr<SoundEngineThread> thread, GuestPtr<SourceVoiceRecord> record, GuestAddress format,
                           uint32_t flags) {
    return CallVirtual<uint32_t>(thread->audioEngine, xaudio::slot::kCreateSourceVoice,
                                 record.Address() + static_cast<uint32_t>(offsetof(SourceVoiceRecord, sourceVoice)),
                                 format, flags, kMaxFrequencyRatio, 0u, 0u, 0u);
}

std::string_view GuestText(GuestAddress text) {
    if (text == 0) return {};
    return {reinterpret_cast<const char*>(HostPtr(text)), GuestStrLen(text, 1024)};
}

// The voice record a control request names; null for a free, reserved or out-of-range slot.
GuestPtr<SourceVoiceRecord> RecordOf(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request) {
    uint32_t voice = request->voice;
    uint32_t kind = voice & kStreamVoiceBit ? kStreamVoiceKind : kSoundVoiceKind;
    uint32_t index = kind == kStreamVoiceKind ? voice & ~kStreamVoiceBit : voice;
    return GuestPtr<SourceVoiceRecord>(FindSourceVoiceRecord(thread->voicePool, kind, index));
}

void Post(GuestPtr<SoundEngineThread> thread, uint8_t kind, uint32_t voice, float valueA, float valueB) {
    GuestStackFrame frame(sizeof(SoundRequest));
    GuestPtr<SoundRequest> request(frame.Take(sizeof(SoundRequest)));
    request->kind = kind;
    request->arg = 0;
    request->sound = 0xFFFF;
    request->voice = voice;
    request->valueA = std::bit_cast<uint32_t>(valueA);
    request->valueB = valueB;
    PostSoundRequest(thread->requests, request);
}

// Starts a bank sound on the request's reserved sound slot: kinds 4, 1 and 2.
void StartSound(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request, uint32_t bank, uint32_t sound,
                uint32_t category, bool positioned) {
    GuestPtr<VoicePool> pool = thread->voicePool;
    GuestPtr<SoundBankTable> table = thread->bankTable;
    GuestPtr<VoiceSlot> slot(GetVoiceSlot(pool, kSoundVoiceKind, request->voice));
    GuestStackFrame frame(16);
    GuestAddress position = frame.Take(16);
    if (positioned) {
        // The record behind a positioned request is its position.
        // Departure: it is taken on every path: the console took it only when
        // the sound could start, and otherwise ran the position as a request (a
        // deliberate difference).
        std::memcpy(HostPtr(position), HostPtr(PopSoundRequest(thread->requests)), 16);
    }
    if (!IsBankLoaded(table, bank)) {
        GiveUpSlot(slot);
        return;
    }
    uint32_t index = AllocSourceVoiceRecord(pool, kSoundVoiceKind);
    GuestPtr<SourceVoiceRecord> record(GetSourceVoiceRecord(pool, kSoundVoiceKind, index));
    GuestPtr<WaveData> wave(GetBankSound(table, bank, sound));
    float volume = GetCategoryVolume(pool, category & 0xFF);
    if (!wave || !record || !slot) {
        GiveUpSlot(slot);
        return;
    }
    GuestPtr<xaudio::WAVEFORMATEXTENSIBLE> format(GetWaveFormat(wave));
    uint32_t channels = format->nChannels;
    if (CreateSourceVoice(thread, record, format.Address(), 0) != 0) {
        record->sourceVoice = 0;
        GiveUpSlot(slot);
        return;
    }
    uint32_t voice = record->sourceVoice;
    AttachVoiceEffects(thread->reverb, voice, channels, category);
    GuestPtr<xaudio::X3DAUDIO_DSP_SETTINGS> dsp;
    if (positioned) {
        SetEmitterPosition(thread->spatial, index, position);
        dsp =
            GuestPtr<xaudio::X3DAUDIO_DSP_SETTINGS>(CalculateEmitter3D(thread->spatial, request->arg, index, channels));
    }
    if (CallVirtual<uint32_t>(voice, xaudio::slot::kSubmitSourceBuffer, GetWaveBuffer(wave), 0u) != 0 ||
        CallVirtual<uint32_t>(voice, xaudio::slot::kStart, 0u, 0u) != 0) {
        CallVirtual<void>(voice, xaudio::slot::kDestroyVoice);
        record->sourceVoice = 0;
        GiveUpSlot(slot);
        return;
    }
    CallVirtual<uint32_t>(voice, xaudio::slot::kSetVolume, volume, 0u);
    if (dsp) {
        GuestPtr<xaudio::XAUDIO2_DEVICE_DETAILS> details(GetAudioDeviceDetails());
        uint32_t destinations = details->OutputFormat.nChannels;
        CallVirtual<uint32_t>(voice, xaudio::slot::kSetOutputMatrix, thread->masteringVoice.get(), channels,
                              destinations, static_cast<uint32_t>(dsp->pMatrixCoefficients), 0u);
        CallVirtual<uint32_t>(voice, xaudio::slot::kSetFrequencyRatio, static_cast<float>(dsp->DopplerFactor), 0u);
    }
    SetVoiceListener(record, dsp ? static_cast<int16_t>(request->arg) : int16_t{-1});
    SetVoiceSlotIndex(slot, static_cast<int32_t>(index));
    SetVoiceChannelCount(record, static_cast<uint16_t>(channels));
    SetVoiceVolume(record, 0.0f);
    SetVoiceSlot(record, slot);
    SetVoiceState(record, 1);
    SetVoiceBankSlot(record, static_cast<int32_t>(bank));
    SetVoiceCategory(record, static_cast<uint8_t>(category));
}

}  // namespace

// ---- Start requests ---------------------------------------------------------------------

void HandlePlayCue(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request) {
    int16_t cue = static_cast<int16_t>(request->sound.get());
    StartSound(thread, request, GetCueBankSlot(thread, cue), GetCueSoundIndex(thread, cue), GetCueCategory(thread, cue),
               request->kind == kRequestPlayCue3D);
}
GUEST_ROUTINE(HandlePlayCue);

void HandlePrepareStream(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request) {
    GuestPtr<VoicePool> pool = thread->voicePool;
    GuestPtr<SoundBankTable> table = thread->bankTable;
    // Departure: every stream request takes its name, whatever happens next: the console
    // left it in the ring when it returned early, and the next request then
    // played this older file (a deliberate difference).
    GuestAddress name = PopStreamName(table);
    uint32_t index = AllocSourceVoiceRecord(pool, kStreamVoiceKind);
    GuestPtr<SourceVoiceRecord> record(GetSourceVoiceRecord(pool, kStreamVoiceKind, index));
    GuestPtr<VoiceSlot> slot(GetVoiceSlot(pool, kStreamVoiceKind, request->voice));
    GuestPtr<StreamSlot> stream(GetStreamSlot(table, AcquireStreamSlot(table)));
    if (!record || !slot || !stream) {
        GiveUpSlot(slot);
        return;
    }
    uint8_t flags = request->arg;
    uint32_t opened = OpenStreamSlot(stream, name, flags & 1, (flags >> 1) & 1);
    if (opened != 1 || GetStreamState(stream) == kStreamBadFile) {
        // Departure: the console kept a damaged stream open in its slot for ever, and its
        // voice slot reserved (a deliberate difference).
        ZUK_LOG_WARN("sound", "The music stream {} is not played", GuestText(name));
        ReleaseStreamSlot(stream);
        GiveUpSlot(slot);
        return;
    }
    uint32_t voiceFlags = flags & 4 ? kMusicVoiceFlag : 0;
    if (CreateSourceVoice(thread, record, GetStreamFormat(stream), voiceFlags) != 0) {
        // Departure: the console kept the stream open without a voice (a deliberate difference).
        record->sourceVoice = 0;
        ReleaseStreamSlot(stream);
        GiveUpSlot(slot);
        return;
    }
    SetVoiceStream(record, stream);
    SetVoiceSlotIndex(slot, static_cast<int32_t>(index));
    SetVoiceVolume(record, 0.0f);
    SetVoiceSlot(record, slot);
    SetVoiceState(record, 4);
    SetVoiceCategory(record, 1);
    SetVoiceOutputVolume(record, std::bit_cast<float>(request->valueA.get()));
}
GUEST_ROUTINE(HandlePrepareStream);

void HandlePlayBankSound(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request) {
    // Departure: the whole 16-bit sound index: the console kept only its low 8 bits, and
    // sound 256 of a bank played sound 0 (a deliberate difference).
    StartSound(thread, request, request->arg, request->sound, request->valueA, false);
}
GUEST_ROUTINE(HandlePlayBankSound);

// ---- Control requests -------------------------------------------------------------------

void HandleStop(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request) {
    GuestPtr<SourceVoiceRecord> record = RecordOf(thread, request);
    if (!record) return;
    if (GetVoiceState(record) == 1) {
        GuestStackFrame frame(4);
        GuestAddress volumeOut = frame.Take(4);
        CallVirtual<void>(record->sourceVoice, xaudio::slot::kGetVolume, volumeOut);
        float volume = LoadFloat(volumeOut);
        float fade = request->valueB;
        if (fade != 0.0f && volume != 0.0f) {
            SetVoiceVolume(record, 1.0f);
            Post(thread, kRequestFade, request->voice, volume, fade);
        } else {
            StopSourceVoice(record);
            Post(thread, kRequestRelease, request->voice, 1.0f, 0.0f);
        }
    }
    if (GetVoiceState(record) == 3) ReleaseSourceVoice(record);
}
GUEST_ROUTINE(HandleStop);

void HandlePause(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request) {
    GuestPtr<SourceVoiceRecord> record = RecordOf(thread, request);
    if (!record || GetVoiceState(record) != 1) return;
    CallVirtual<uint32_t>(record->sourceVoice, xaudio::slot::kStop, 0u, 0u);
    SetVoiceState(record, 3);
}
GUEST_ROUTINE(HandlePause);

void HandleResume(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request) {
    GuestPtr<SourceVoiceRecord> record = RecordOf(thread, request);
    if (!record || GetVoiceState(record) != 3) return;
    CallVirtual<uint32_t>(record->sourceVoice, xaudio::slot::kStart, 0u, 0u);
    SetVoiceState(record, 1);
}
GUEST_ROUTINE(HandleResume);

void HandleVoiceVolume(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request) {
    GuestPtr<SourceVoiceRecord> record = RecordOf(thread, request);
    if (!record || GetVoiceState(record) == 0) return;
    float volume = std::bit_cast<float>(request->valueA.get());
    float factor = GetCategoryVolume(thread->voicePool, GetVoiceCategory(record));
    CallVirtual<uint32_t>(record->sourceVoice, xaudio::slot::kSetVolume, volume * factor, 0u);
    SetVoiceOutputVolume(record, volume);
}
GUEST_ROUTINE(HandleVoiceVolume);

void HandleFrequencyRatio(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request) {
    GuestPtr<SourceVoiceRecord> record = RecordOf(thread, request);
    if (!record || GetVoiceState(record) == 0) return;
    CallVirtual<uint32_t>(record->sourceVoice, xaudio::slot::kSetFrequencyRatio,
                          std::bit_cast<float>(request->valueA.get()), 0u);
}
GUEST_ROUTINE(HandleFrequencyRatio);

void HandleFade(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request) {
    GuestPtr<SourceVoiceRecord> record = RecordOf(thread, request);
    if (!record) return;
    // The block: fadeFactor, fadeLevel, fadeTime, fadeActive.
    GuestAddress block = GetVoiceFadeBlock(record);
    float level = std::bit_cast<float>(request->valueA.get());
    StoreFloat(block + 8, request->valueB.get());
    StoreFloat(block, level != 0.0f ? 1.0f : 0.0f);
    StoreFloat(block + 4, level);
    Store8(block + 12, 1);
}
GUEST_ROUTINE(HandleFade);

void HandleCategoryVolume(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request) {
    GuestPtr<VoicePool> pool = thread->voicePool;
    uint8_t category = static_cast<uint8_t>(request->sound.get());
    float volume = std::bit_cast<float>(request->valueA.get());
    SetCategoryVolume(pool, category, volume);
    for (uint32_t kind = kSoundVoiceKind; kind <= kStreamVoiceKind; ++kind) {
        for (uint32_t i = 0; i < pool->voiceCount[kind]; ++i) {
            GuestPtr<SourceVoiceRecord> record(FindSourceVoiceRecord(pool, kind, i));
            if (!record || GetVoiceState(record) == 0 || GetVoiceCategory(record) != category) continue;
            CallVirtual<uint32_t>(record->sourceVoice, xaudio::slot::kSetVolume, volume * GetVoiceOutputVolume(record),
                                  0u);
        }
    }
}
GUEST_ROUTINE(HandleCategoryVolume);

void HandleMasterVolume(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request) {
    CallVirtual<uint32_t>(thread->masteringVoice, xaudio::slot::kSetVolume, std::bit_cast<float>(request->valueA.get()),
                          0u);
}
GUEST_ROUTINE(HandleMasterVolume);

void HandleRelease(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request) {
    GuestPtr<SourceVoiceRecord> record = RecordOf(thread, request);
    if (record) UpdateSourceVoice(record, 1, 0.0f, 0.0f);
}
GUEST_ROUTINE(HandleRelease);

// ---- Cue look-ups -------------------------------------------------------------------------

uint8_t GetCueBankSlot(GuestPtr<SoundEngineThread> thread, int16_t cue) { return CueByte(thread, cue, 0); }
GUEST_ROUTINE(GetCueBankSlot);

uint8_t GetCueSoundIndex(GuestPtr<SoundEngineThread> thread, int16_t cue) { return CueByte(thread, cue, 1); }
GUEST_ROUTINE(GetCueSoundIndex);

uint8_t GetCueCategory(GuestPtr<SoundEngineThread> thread, int16_t cue) { return CueByte(thread, cue, 3); }
GUEST_ROUTINE(GetCueCategory);

}  // namespace game::platform

#include "game/platform/sound/sound_engine.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "game/platform/memory.h"
#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/bank_table.h"
#include "game/platform/sound/engine_thread.h"
#include "game/platform/sound/request_queue.h"
#include "game/platform/sound/reverb_settings.h"
#include "game/platform/sound/source_voice.h"
#include "game/platform/sound/spatial_audio.h"
#include "game/platform/sound/voice_pool.h"

namespace game::platform {

namespace {

GuestPtr<SharedBuffer> BankDataOf(GuestPtr<SoundEngine> engine, uint32_t slot) {
    return GuestPtr<SharedBuffer>(engine.Address() + offsetof(SoundEngine, bankData) +
                                  (slot & (kEngineBankSlots - 1)) * sizeof(SharedBuffer));
}

GuestPtr<SharedBuffer> CueTableOf(GuestPtr<SoundEngine> engine) {
    return GuestPtr<SharedBuffer>(engine.Address() + offsetof(SoundEngine, cueTable));
}

template <class T>
GuestPtr<T> New() {
    return GuestPtr<T>(OperatorNew(sizeof(T)));
}

// Volumes go out within 0.0 .. 1.0: above 1.0 or NaN is 1.0, 0.0 or below is 0.0.
float ClampVolume(float volume) {
    if (!(volume <= 1.0f)) return 1.0f;
    if (volume <= 0.0f) return 0.0f;
    return volume;
}

GuestAddress WriteHandle(GuestPtr<SoundHandle> out, GuestPtr<SoundEngine> engine, uint32_t voiceId) {
    out->classWord = g_soundImageData.soundHandleClass;
    out->owner = voiceId == kNoVoice ? GuestPtr<SoundEngine>() : engine;
    out->voiceId = voiceId;
    return out.Address();
}

void Post(GuestPtr<SoundEngine> engine, uint8_t kind, uint8_t arg, uint16_t sound, uint32_t voice, uint32_t valueA,
          float valueB) {
    GuestStackFrame frame(sizeof(SoundRequest));
    GuestPtr<SoundRequest> request(frame.Take(sizeof(SoundRequest)));
    request->kind = kind;
    request->arg = arg;
    request->sound = sound;
    request->voice = voice;
    request->valueA = valueA;
    request->valueB = valueB;
    PostSoundRequest(engine->requests, request);
}

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// The voice slot a handle names: (kind, slot) or null when out of range.
GuestPtr<VoiceSlot> SlotOf(GuestPtr<SoundEngine> engine, uint32_t voiceId) {
    uint32_t kind = voiceId & kStreamVoiceId ? kStreamVoiceKind : kSoundVoiceKind;
    uint32_t index = kind == kStreamVoiceKind ? voiceId & ~kStreamVoiceId : voiceId;
    return GuestPtr<VoiceSlot>(GetVoiceSlot(engine->voicePool, kind, index));
}

}  // namespace

// ---- Life cycle ----------------------------------------------------------------------------

GuestAddress ConstructSoundEngine(GuestPtr<SoundEngine> engine) {
    std::memset(HostPtr(engine.Address()), 0, sizeof(SoundEngine));
    return engine.Address();
}
GUEST_ROUTINE(ConstructSoundEngine);

void FillDefaultSoundEngineSettings(GuestPtr<SoundEngineSettings> settings) {
    settings->soundVoices = 128;
    settings->streamVoices = 16;
    settings->listeners = 1;
    settings->calculateFlags = 0x00020021;
    settings->speedOfSound = g_spatialImageData.speedOfSound;
}
GUEST_ROUTINE(FillDefaultSoundEngineSettings);

uint32_t InitSoundEngine(GuestPtr<SoundEngine> engine, GuestPtr<SoundEngineSettings> settings) {
    if (engine->initialised) return 0;
    CreateAudioDevice();
    // A device that does not open leaves the engine words 0: the engine thread then ends at once.
    OpenAudioDevice(GuestPtr<AudioDevice>(GetAudioDevice()));
    GuestPtr<SoundEngineThread> thread = New<SoundEngineThread>();
    ConstructSoundEngineThread(thread);
    engine->thread = thread;
    GuestPtr<SoundRequestQueue> requests = New<SoundRequestQueue>();
    ConstructSoundRequestQueue(requests);
    engine->requests = requests;
    GuestPtr<VoicePool> pool = New<VoicePool>();
    ConstructVoicePool(pool);
    engine->voicePool = pool;
    GuestPtr<SoundBankTable> table = New<SoundBankTable>();
    ConstructSoundBankTable(table);
    engine->bankTable = table;
    GuestPtr<ReverbSettings> reverb = New<ReverbSettings>();
    ConstructReverbSettings(reverb);
    engine->reverb = reverb;
    GuestPtr<SpatialAudio> spatial = New<SpatialAudio>();
    ConstructSpatialAudio(spatial);
    engine->spatial = spatial;

    InitVoicePool(pool, settings->soundVoices, settings->streamVoices);
    InitSoundBankTable(table);
    InitReverbSettings(reverb);
    InitSpatialAudio(spatial, static_cast<uint16_t>(settings->listeners.get()), settings->soundVoices,
                     settings->speedOfSound, settings->calculateFlags);

    GuestPtr<AudioDevice> device(GetAudioDevice());
    AttachAudioEngine(thread, device->engine);
    AttachMasteringVoice(thread, device->masteringVoice);
    AttachBankTable(thread, table.Address());
    AttachVoicePool(thread, pool.Address());
    AttachReverbSettings(thread, reverb.Address());
    AttachSpatialAudio(thread, spatial.Address());
    AttachMusicPlayerWatcher(thread, device->watcher.Address());
    AttachRequestQueue(thread, requests.Address());

    GuestPtr<ThreadObject> base(thread.Address());
    MarkEngineThreadStarting(thread, true);
    StartThreadObject(base);
    if (!HasThreadHandle(base)) MarkEngineThreadStarting(thread, false);  // not created, or already ended
    engine->initialised = 1;
    return 1;
}
GUEST_ROUTINE(InitSoundEngine);

void ShutdownSoundEngine(GuestPtr<SoundEngine> engine) {
    if (!engine->initialised) return;
    engine->shuttingDown = 1;
    if (GuestPtr<SoundEngineThread> thread = engine->thread) {
        RequestEngineThreadStop(thread);
        WaitForThreadObject(GuestPtr<ThreadObject>(thread.Address()));
        CallVirtual<GuestAddress>(thread.Address(), kThreadObjectDestroySlot, 1u);
        engine->thread = nullptr;
    }
    if (GuestPtr<SpatialAudio> spatial = engine->spatial) {
        ReleaseSpatialAudio(spatial);
        DestroySpatialAudio(spatial);
        OperatorDelete(spatial.Address());
        engine->spatial = nullptr;
    }
    if (GuestPtr<ReverbSettings> reverb = engine->reverb) {
        ShutdownReverbSettings(reverb);
        DestroyReverbSettings(reverb);
        OperatorDelete(reverb.Address());
        engine->reverb = nullptr;
    }
    if (GuestPtr<VoicePool> pool = engine->voicePool) {
        ShutdownVoicePool(pool);
        DestroyVoicePool(pool);
        OperatorDelete(pool.Address());
        engine->voicePool = nullptr;
    }
    if (GuestAddress device = GetAudioDevice()) CloseAudioDevice(GuestPtr<AudioDevice>(device));
    DestroyAudioDevice();
    if (GuestPtr<SoundBankTable> table = engine->bankTable) {
        ResetSoundBankTable(table);
        DestroySoundBankTable(table);
        OperatorDelete(table.Address());
        engine->bankTable = nullptr;
    }
    if (GuestPtr<SoundRequestQueue> requests = engine->requests) {
        DestroySoundRequestQueue(requests);
        OperatorDelete(requests.Address());
        engine->requests = nullptr;
    }
    ClearSoundCueTable(engine);
    ReleaseRefCountedA(CueTableOf(engine));
    for (uint32_t i = 0; i < kEngineBankSlots; ++i) ReleaseRefCountedA(BankDataOf(engine, i));
    engine->initialised = 0;
}
GUEST_ROUTINE(ShutdownSoundEngine);

void DestroySoundEngine(GuestPtr<SoundEngine> engine) {
    ShutdownSoundEngine(engine);
    ReleaseRefCountedA(CueTableOf(engine));
    for (uint32_t i = kEngineBankSlots; i-- > 0;) ReleaseRefCountedA(BankDataOf(engine, i));
}
GUEST_ROUTINE(DestroySoundEngine);

GuestAddress AssignSharedDataHandle(GuestPtr<SharedBuffer> destination, GuestPtr<SharedBuffer> source) {
    if (destination != source) {
        ReleaseRefCountedA(destination);
        CopyArrayHeader(destination, source);
    }
    ReleaseRefCountedA(source);
    return destination.Address();
}
GUEST_ROUTINE(AssignSharedDataHandle);

// ---- Playing and controlling ---------------------------------------------------------------

GuestAddress PlayBankSound(GuestPtr<SoundHandle> out, GuestPtr<SoundEngine> engine, uint8_t bank, uint32_t sound,
                           uint32_t category) {
    if (!IsBankLoaded(engine->bankTable, bank) || sound >= GetBankSoundCount(engine, bank))
        return WriteHandle(out, engine, kNoVoice);
    int32_t slot = AllocVoiceSlot(engine->voicePool, kSoundVoiceKind);
    if (slot == -1) return WriteHandle(out, engine, kNoVoice);
    Post(engine, kRequestPlayBankSound, bank, static_cast<uint16_t>(sound), static_cast<uint32_t>(slot), category,
         0.0f);
    return WriteHandle(out, engine, static_cast<uint32_t>(slot));
}
GUEST_ROUTINE(PlayBankSound);

GuestAddress SoundServiceCall1(GuestPtr<SoundHandle> out, GuestPtr<SoundEngine> engine, GuestAddress name,
                               uint8_t loop) {
    if (name == 0) return WriteHandle(out, engine, kNoVoice);
    int32_t slot = AllocVoiceSlot(engine->voicePool, kStreamVoiceKind);
    if (slot == -1) return WriteHandle(out, engine, kNoVoice);
    if (PushStreamName(engine->bankTable, name) == 0) {
        // The name ring is full: the slot goes back and the play fails.
        SetVoiceSlotIndex(GuestPtr<VoiceSlot>(GetVoiceSlot(engine->voicePool, kStreamVoiceKind, slot)), kVoiceSlotFree);
        return WriteHandle(out, engine, kNoVoice);
    }
    Post(engine, kRequestPrepareStream, loop ? 5 : 4, 0xFFFF, static_cast<uint32_t>(slot), Bits(1.0f), 0.0f);
    return WriteHandle(out, engine, static_cast<uint32_t>(slot) | kStreamVoiceId);
}
GUEST_ROUTINE(SoundServiceCall1);

uint32_t SoundServiceCall2(GuestPtr<SoundEngine> engine, GuestPtr<SoundHandle> handle, float fadeTime) {
    uint32_t voiceId = handle->voiceId;
    if (voiceId == kNoVoice) return 0;
    GuestPtr<VoiceSlot> slot = SlotOf(engine, voiceId);
    if (!slot || GetVoiceSlotIndex(slot) == kVoiceSlotFree) return 0;
    Post(engine, kRequestStop, 0, 0xFFFF, voiceId, Bits(1.0f), fadeTime > 0.0f ? fadeTime : 0.0f);
    return 1;
}
GUEST_ROUTINE(SoundServiceCall2);

uint32_t PauseSound(GuestPtr<SoundEngine> engine, GuestPtr<SoundHandle> handle) {
    uint32_t voiceId = handle->voiceId;
    if (voiceId == kNoVoice) return 0;
    Post(engine, kRequestPause, 0, 0xFFFF, voiceId, Bits(1.0f), 0.0f);
    return 1;
}
GUEST_ROUTINE(PauseSound);

uint32_t ResumeSound(GuestPtr<SoundEngine> engine, GuestPtr<SoundHandle> handle) {
    uint32_t voiceId = handle->voiceId;
    if (voiceId == kNoVoice) return 0;
    Post(engine, kRequestResume, 0, 0xFFFF, voiceId, Bits(1.0f), 0.0f);
    return 1;
}
GUEST_ROUTINE(ResumeSound);

uint32_t SoundServiceCall4(GuestPtr<SoundEngine> engine, GuestPtr<SoundHandle> handle, float volume) {
    uint32_t voiceId = handle->voiceId;
    if (voiceId == kNoVoice) return 0;
    Post(engine, kRequestVoiceVolume, 0, 0xFFFF, voiceId, Bits(ClampVolume(volume)), 0.0f);
    return 1;
}
GUEST_ROUTINE(SoundServiceCall4);

uint32_t SetSoundCategoryVolume(GuestPtr<SoundEngine> engine, uint32_t category, float volume) {
    uint8_t index = static_cast<uint8_t>(category);
    if (index >= kSoundCategoryCount) return 0;
    Post(engine, kRequestCategoryVolume, 0, index, 1, Bits(ClampVolume(volume)), 0.0f);
    return 1;
}
GUEST_ROUTINE(SetSoundCategoryVolume);

uint32_t SetSoundMasterVolume(GuestPtr<SoundEngine> engine, float volume) {
    Post(engine, kRequestMasterVolume, 0, 0xFFFF, 1, Bits(ClampVolume(volume)), 0.0f);
    return 1;
}
GUEST_ROUTINE(SetSoundMasterVolume);

uint32_t SoundServiceCall3(GuestPtr<SoundEngine> engine, GuestPtr<SoundHandle> handle) {
    uint32_t voiceId = handle->voiceId;
    if (voiceId == kNoVoice) return 0;
    GuestPtr<VoiceSlot> slot = SlotOf(engine, voiceId);
    if (!slot) return 0;
    int32_t index = GetVoiceSlotIndex(slot);
    if (index == kVoiceSlotFree) return 0;
    if (index == kVoiceSlotReserved) return 1;
    uint32_t kind = voiceId & kStreamVoiceId ? kStreamVoiceKind : kSoundVoiceKind;
    GuestPtr<SourceVoiceRecord> record(GetSourceVoiceRecord(engine->voicePool, kind, static_cast<uint32_t>(index)));
    if (!record) return 0;
    uint32_t state = GetVoiceState(record);
    return state < std::size(g_soundImageData.playStates) ? g_soundImageData.playStates[state] : 0;
}
GUEST_ROUTINE(SoundServiceCall3);

// ---- Banks and the cue table ---------------------------------------------------------------

uint32_t IsBankSlotLoaded(GuestPtr<SoundEngine> engine, uint32_t slot) {
    if (slot >= kEngineBankSlots) return 0;
    return IsBankLoaded(engine->bankTable, slot) ? 1 : 0;
}
GUEST_ROUTINE(IsBankSlotLoaded);

uint32_t GetBankSoundCount(GuestPtr<SoundEngine> engine, uint32_t slot) {
    if (slot >= kEngineBankSlots || !IsBankLoaded(engine->bankTable, slot)) return 0;
    return GetBankSlotSoundCount(engine->bankTable, slot);
}
GUEST_ROUTINE(GetBankSoundCount);

uint32_t LoadBankIntoSlot(GuestPtr<SoundEngine> engine, uint32_t slot, GuestPtr<SharedBuffer> data) {
    if (data->data == 0u || slot >= kEngineBankSlots) {
        ReleaseRefCountedA(data);
        return 0;
    }
    GuestStackFrame frame(2 * sizeof(SharedBuffer));
    GuestPtr<SharedBuffer> registered(frame.Take(sizeof(SharedBuffer)));
    CopyArrayHeader(registered, data);
    uint32_t loaded = RegisterBankData(engine->bankTable, slot, registered);
    if (loaded) {
        GuestPtr<SharedBuffer> kept(frame.Take(sizeof(SharedBuffer)));
        CopyArrayHeader(kept, data);
        AssignSharedDataHandle(BankDataOf(engine, slot), kept);
    }
    ReleaseRefCountedA(data);
    return loaded ? 1 : 0;
}
GUEST_ROUTINE(LoadBankIntoSlot);

uint32_t UnloadBankSlot(GuestPtr<SoundEngine> engine, uint32_t slot) {
    if (slot >= kEngineBankSlots) return 0;
    // Departure: the console destroyed the bank's voices here, on the game's thread,
    // while the engine thread could be using them, and then freed their data.
    // The engine thread releases them now and the unload waits for it; only
    // while no engine loop runs are they released here (a deliberate
    // difference). When the engine thread does not answer in time the bank
    // stays loaded.
    if (GuestPtr<SoundEngineThread> thread = engine->thread) {
        if (!ReleaseBankVoicesOnEngineThread(thread, engine->voicePool, static_cast<int32_t>(slot))) return 0;
    } else {
        ReleaseVoicesOfBank(engine->voicePool, static_cast<int32_t>(slot));
    }
    if (!UnregisterBankData(engine->bankTable, slot)) return 0;
    ReleaseRefCountedA(BankDataOf(engine, slot));
    return 1;
}
GUEST_ROUTINE(UnloadBankSlot);

uint32_t SetSoundCueTable(GuestPtr<SoundEngine> engine, GuestPtr<SharedBuffer> data) {
    if (engine->cueCount != 0u) {
        ReleaseRefCountedA(data);
        return 0;
    }
    engine->cueTableData = data->data;
    GuestStackFrame frame(sizeof(SharedBuffer));
    GuestPtr<SharedBuffer> kept(frame.Take(sizeof(SharedBuffer)));
    CopyArrayHeader(kept, data);
    AssignSharedDataHandle(CueTableOf(engine), kept);
    uint32_t count = data->storage ? data->storage->elementCount / 32u : 0;
    engine->cueCount = count;
    if (GuestPtr<SoundEngineThread> thread = engine->thread) {
        GuestAddress lock = thread.Address() + offsetof(SoundEngineThread, lock);
        // Under the thread's lock: the engine thread may be reading cues already.
        EnterLock(lock);
        thread->cueCount = count;
        AttachSoundCueTable(thread, engine->cueTableData);
        LeaveLock(lock);
    }
    ReleaseRefCountedA(data);
    return 1;
}
GUEST_ROUTINE(SetSoundCueTable);

uint32_t ClearSoundCueTable(GuestPtr<SoundEngine> engine) {
    if (engine->cueCount == 0u) return 0;
    ReleaseRefCountedA(CueTableOf(engine));
    engine->cueCount = 0;
    engine->cueTableData = 0;
    return 1;
}
GUEST_ROUTINE(ClearSoundCueTable);

}  // namespace game::platform

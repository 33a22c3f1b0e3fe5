#include "game/platform/sound/engine_thread.h"

#include <cstring>

#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "game/platform/sound/music_player_watcher.h"
#include "game/platform/sound/request_queue.h"
#include "game/platform/sound/voice_pool.h"
#include "game/platform/sound/voice_requests.h"
#include "game/platform/sound/voice_update.h"
#include "game/platform/timer.h"
#include "standins/xapi/kernel.h"
#include "zuk/log.h"

namespace game::platform {

namespace {

GuestAddress LockOf(GuestPtr<SoundEngineThread> thread) { return thread.Address() + offsetof(SoundEngineThread, lock); }

GuestAddress ClassTable() { return ClassTableAddress(PlatformClass::kSoundEngineThread); }

uint32_t Attach(GuestPtr<SoundEngineThread> thread, size_t offset, GuestAddress value) {
    if (value == 0) return 0;
    Store32(thread.Address() + static_cast<uint32_t>(offset), value);
    return 1;
}

// bankRelease: a bank slot while an unload waits, kBankReleasing while the
// loop releases its voices, kNoBankRelease otherwise.
constexpr int32_t kNoBankRelease = -1;
constexpr int32_t kBankReleasing = -2;

// Hands every queued request to the handler of its kind; other kinds are dropped.
void DrainRequests(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> local) {
    GuestPtr<SoundRequestQueue> requests = thread->requests;
    while (!IsSoundRequestQueueEmpty(requests)) {
        *local = *GuestPtr<SoundRequest>(PopSoundRequest(requests));
        uint8_t kind = local->kind;
        if (kind >= 1 && kind < kSoundRequestKindCount)
            CallGuest<void>(thread->handlers[kind], thread.Address(), local.Address());
    }
}

// Whether the music-player watcher takes notifications, which only the loop's poll reads.
bool IsWatcherListening(GuestPtr<SoundEngineThread> thread) {
    GuestPtr<MusicPlayerWatcher> watcher = thread->musicWatcher;
    return watcher && watcher->listenerOpen;
}

// Releases the voices of a bank an unload asked for and tells the waiting
// unload. The requests posted before the unload are served first, so no sound
// of the bank starts after its voices were released.
void ServeBankRelease(GuestPtr<SoundEngineThread> thread, GuestPtr<VoicePool> pool, GuestPtr<SoundRequest> local) {
    EnterLock(LockOf(thread));
    int32_t bank = thread->bankRelease;
    if (bank >= 0) thread->bankRelease = kBankReleasing;
    LeaveLock(LockOf(thread));
    if (bank < 0) return;
    DrainRequests(thread, local);
    ReleaseVoicesOfBank(pool, bank);
    EnterLock(LockOf(thread));
    thread->bankRelease = kNoBankRelease;
    xapi::SetEvent(thread->bankReleaseDone);
    LeaveLock(LockOf(thread));
}

}  // namespace

GuestAddress ConstructSoundEngineThread(GuestPtr<SoundEngineThread> thread) {
    ConstructThreadObject(GuestPtr<ThreadObject>(thread.Address()));
    WriteClassTable(ClassTable(), {GUEST_ADDRESS_OF(DeleteSoundEngineThread), GUEST_ADDRESS_OF(RunSoundEngineThread)});
    thread->base.classWord = ClassTable();
    thread->audioEngine = 0;
    thread->masteringVoice = 0;
    thread->voicePool = nullptr;
    thread->bankTable = nullptr;
    thread->reverb = nullptr;
    thread->spatial = nullptr;
    thread->musicWatcher = nullptr;
    thread->requests = nullptr;
    thread->cueTable = 0;
    CriticalSectionInit(GuestPtr<CriticalSection>(LockOf(thread)));
    thread->stopRequested = 0;
    thread->handlers[kRequestPlayCue] = GUEST_ADDRESS_OF(HandlePlayCue);
    thread->handlers[kRequestPlayCue3D] = GUEST_ADDRESS_OF(HandlePlayCue);
    thread->handlers[kRequestPrepareStream] = GUEST_ADDRESS_OF(HandlePrepareStream);
    thread->handlers[kRequestPlayBankSound] = GUEST_ADDRESS_OF(HandlePlayBankSound);
    thread->handlers[kRequestStop] = GUEST_ADDRESS_OF(HandleStop);
    thread->handlers[kRequestPause] = GUEST_ADDRESS_OF(HandlePause);
    thread->handlers[kRequestResume] = GUEST_ADDRESS_OF(HandleResume);
    thread->handlers[kRequestVoiceVolume] = GUEST_ADDRESS_OF(HandleVoiceVolume);
    thread->handlers[kRequestFrequencyRatio] = GUEST_ADDRESS_OF(HandleFrequencyRatio);
    thread->handlers[kRequestFade] = GUEST_ADDRESS_OF(HandleFade);
    thread->handlers[kRequestCategoryVolume] = GUEST_ADDRESS_OF(HandleCategoryVolume);
    thread->handlers[kRequestMasterVolume] = GUEST_ADDRESS_OF(HandleMasterVolume);
    thread->handlers[kRequestRelease] = GUEST_ADDRESS_OF(HandleRelease);
    thread->running = 0;
    thread->bankRelease = kNoBankRelease;
    thread->bankReleaseDone = xapi::CreateEvent(0, false, false, 0);
    thread->cueCount = 0;
    return thread.Address();
}
GUEST_ROUTINE(ConstructSoundEngineThread);

void ClearEngineThreadWiring(GuestPtr<SoundEngineThread> thread) {
    EnterLock(LockOf(thread));
    thread->cueTable = 0;
    thread->cueCount = 0;
    thread->voicePool = nullptr;
    thread->bankTable = nullptr;
    thread->reverb = nullptr;
    thread->spatial = nullptr;
    thread->musicWatcher = nullptr;
    thread->requests = nullptr;
    thread->masteringVoice = 0;
    thread->audioEngine = 0;
    thread->stopRequested = 0;
    LeaveLock(LockOf(thread));
}
GUEST_ROUTINE(ClearEngineThreadWiring);

void DestroySoundEngineThread(GuestPtr<SoundEngineThread> thread) {
    thread->base.classWord = ClassTable();
    ClearEngineThreadWiring(thread);
    CriticalSectionRelease(GuestPtr<CriticalSection>(LockOf(thread)));
    if (uint32_t event = thread->bankReleaseDone) xapi::CloseHandle(event);
    thread->bankReleaseDone = 0;
    thread->base.classWord = ClassTableAddress(PlatformClass::kThreadObject);
    CloseThreadObject(thread.Address());
}
GUEST_ROUTINE(DestroySoundEngineThread);

GuestAddress DeleteSoundEngineThread(GuestPtr<SoundEngineThread> thread, uint32_t flags) {
    DestroySoundEngineThread(thread);
    if (flags & 1) OperatorDelete(thread.Address());
    return thread.Address();
}
GUEST_ROUTINE(DeleteSoundEngineThread);

void RunSoundEngineThread(GuestPtr<SoundEngineThread> thread) {
    if (thread->audioEngine == 0u || thread->masteringVoice == 0u || !thread->voicePool || !thread->bankTable ||
        !thread->reverb || !thread->spatial || !thread->requests) {
        // No loop: no voice ever plays, so an unload waiting here has nothing to wait for.
        EnterLock(LockOf(thread));
        thread->running = 0;
        if (thread->bankRelease >= 0) {
            thread->bankRelease = kNoBankRelease;
            xapi::SetEvent(thread->bankReleaseDone);
        }
        LeaveLock(LockOf(thread));
        return;
    }
    GuestPtr<VoicePool> pool = thread->voicePool;
    GuestPtr<SoundRequestQueue> requests = thread->requests;
    InitHighResTimer();
    thread->counterPrevious = LoadTimerStamp();
    EnterLock(LockOf(thread));
    thread->running = 1;
    LeaveLock(LockOf(thread));
    // The handlers get a private copy of each request on the guest stack.
    GuestStackFrame frame(sizeof(SoundRequest));
    GuestPtr<SoundRequest> local(frame.Take(sizeof(SoundRequest)));
    for (;;) {
        uint32_t stop = IsEngineThreadStopRequested(thread);
        if (stop == 1 && AreAllVoicesIdle(pool)) break;
        DrainRequests(thread, local);
        ServeBankRelease(thread, pool, local);
        uint64_t now = ReadTimerTicks();
        int64_t delta = static_cast<int64_t>(now - thread->counterPrevious);
        thread->counterPrevious = now;
        float dt = static_cast<float>(static_cast<double>(delta) / GetTimerFrequency());
        SetVoiceTimeStep(pool, dt);
        UpdateSourceVoices(pool, stop, thread->spatial);
        if (thread->musicWatcher) PollMusicPlayerWatcher(thread->musicWatcher);
        // Departure: the console yielded (Sleep 0) and spun on its own hardware thread; a
        // PC core is not spent that way. While a voice is in use (or a stop
        // waits for the voices) the step waits for a request at most
        // kEngineStepWaitMs, short enough for fades, streams and 3D to keep
        // their rate (see the constant). With
        // no voice in use a step changes nothing: the loop sleeps until a
        // request, a stop or a bank release wakes it (at most
        // kEngineIdleWaitMs while the music-player watcher listens). Only the
        // engine thread starts voices, so none played during that sleep: its
        // length is no step's time, and the next step measures from the wake.
        bool idle = stop == 0 && AreAllVoicesIdle(pool);
        WaitForSoundRequest(requests, !idle                        ? kEngineStepWaitMs
                                      : IsWatcherListening(thread) ? kEngineIdleWaitMs
                                                                   : xapi::kInfinite);
        if (idle) thread->counterPrevious = ReadTimerTicks();
    }
    EnterLock(LockOf(thread));
    thread->running = 0;
    LeaveLock(LockOf(thread));
    ServeBankRelease(thread, pool, local);
    ClearEngineThreadWiring(thread);
}
GUEST_ROUTINE(RunSoundEngineThread);

uint32_t IsEngineThreadStopRequested(GuestPtr<SoundEngineThread> thread) {
    EnterLock(LockOf(thread));
    uint32_t stop = thread->stopRequested;
    LeaveLock(LockOf(thread));
    return stop;
}
GUEST_ROUTINE(IsEngineThreadStopRequested);

void RequestEngineThreadStop(GuestPtr<SoundEngineThread> thread) {
    EnterLock(LockOf(thread));
    thread->stopRequested = 1;
    GuestPtr<SoundRequestQueue> requests = thread->requests;
    LeaveLock(LockOf(thread));
    // An idle loop sleeps until it is woken.
    if (requests) WakeSoundRequestWaiter(requests);
}
GUEST_ROUTINE(RequestEngineThreadStop);

uint32_t AttachAudioEngine(GuestPtr<SoundEngineThread> thread, GuestAddress value) {
    return Attach(thread, offsetof(SoundEngineThread, audioEngine), value);
}
GUEST_ROUTINE(AttachAudioEngine);

uint32_t AttachMasteringVoice(GuestPtr<SoundEngineThread> thread, GuestAddress value) {
    return Attach(thread, offsetof(SoundEngineThread, masteringVoice), value);
}
GUEST_ROUTINE(AttachMasteringVoice);

uint32_t AttachVoicePool(GuestPtr<SoundEngineThread> thread, GuestAddress value) {
    return Attach(thread, offsetof(SoundEngineThread, voicePool), value);
}
GUEST_ROUTINE(AttachVoicePool);

uint32_t AttachBankTable(GuestPtr<SoundEngineThread> thread, GuestAddress value) {
    return Attach(thread, offsetof(SoundEngineThread, bankTable), value);
}
GUEST_ROUTINE(AttachBankTable);

uint32_t AttachReverbSettings(GuestPtr<SoundEngineThread> thread, GuestAddress value) {
    return Attach(thread, offsetof(SoundEngineThread, reverb), value);
}
GUEST_ROUTINE(AttachReverbSettings);

uint32_t AttachSpatialAudio(GuestPtr<SoundEngineThread> thread, GuestAddress value) {
    return Attach(thread, offsetof(SoundEngineThread, spatial), value);
}
GUEST_ROUTINE(AttachSpatialAudio);

uint32_t AttachMusicPlayerWatcher(GuestPtr<SoundEngineThread> thread, GuestAddress value) {
    return Attach(thread, offsetof(SoundEngineThread, musicWatcher), value);
}
GUEST_ROUTINE(AttachMusicPlayerWatcher);

uint32_t AttachRequestQueue(GuestPtr<SoundEngineThread> thread, GuestAddress value) {
    return Attach(thread, offsetof(SoundEngineThread, requests), value);
}
GUEST_ROUTINE(AttachRequestQueue);

uint32_t AttachSoundCueTable(GuestPtr<SoundEngineThread> thread, GuestAddress value) {
    return Attach(thread, offsetof(SoundEngineThread, cueTable), value);
}
GUEST_ROUTINE(AttachSoundCueTable);

void MarkEngineThreadStarting(GuestPtr<SoundEngineThread> thread, bool starting) {
    EnterLock(LockOf(thread));
    thread->running = starting ? 1 : 0;
    LeaveLock(LockOf(thread));
}

uint32_t ReleaseBankVoicesOnEngineThread(GuestPtr<SoundEngineThread> thread, GuestPtr<VoicePool> pool,
                                         int32_t bankSlot) {
    EnterLock(LockOf(thread));
    if (!thread->running) {
        LeaveLock(LockOf(thread));
        ReleaseVoicesOfBank(pool, bankSlot);
        return 1;
    }
    thread->bankRelease = bankSlot;
    GuestPtr<SoundRequestQueue> requests = thread->requests;
    LeaveLock(LockOf(thread));
    if (requests) WakeSoundRequestWaiter(requests);
    if (xapi::WaitForSingleObject(thread->bankReleaseDone, kBankReleaseWaitMs) == xapi::kWaitObject0) return 1;
    // Not taken in time: withdrawn, unless the loop is releasing right now.
    EnterLock(LockOf(thread));
    int32_t state = thread->bankRelease;
    if (state == bankSlot) thread->bankRelease = kNoBankRelease;
    LeaveLock(LockOf(thread));
    if (state != bankSlot) {
        xapi::WaitForSingleObject(thread->bankReleaseDone, xapi::kInfinite);
        return 1;
    }
    ZUK_LOG_WARN("sound", "The engine thread did not release the voices of bank slot {} in time", bankSlot);
    return 0;
}
GUEST_ROUTINE(ReleaseBankVoicesOnEngineThread);

}  // namespace game::platform

// The sound engine's own thread: the wiring to the engine's managers, the
// request handlers by kind and the engine loop that drains the request queue,
// advances the voices and follows the music player.
#pragma once

#include <cstdint>

#include "game/platform/critical_section.h"
#include "game/platform/thread_object.h"
#include "guest/kit.h"

namespace game::platform {

struct MusicPlayerWatcher;
struct SoundBankTable;
struct SoundRequest;
struct SoundRequestQueue;
struct SpatialAudio;
struct VoicePool;
struct ReverbSettings;

inline constexpr uint32_t kSoundRequestKindCount = 14;

// Request kinds (the kind byte of a SoundRequest).
enum SoundRequestKind : uint8_t {
    kRequestPlayCue = 1,
    kRequestPlayCue3D = 2,
    kRequestPrepareStream = 3,
    kRequestPlayBankSound = 4,
    kRequestStop = 5,
    kRequestPause = 6,
    kRequestResume = 7,
    kRequestVoiceVolume = 8,
    kRequestFrequencyRatio = 9,
    kRequestFade = 10,
    kRequestCategoryVolume = 11,
    kRequestMasterVolume = 12,
    kRequestRelease = 13,
};

struct SoundEngineThread {
    ThreadObject base;                              // +0x00  slots: deleting destructor, run
    be<uint32_t> audioEngine;                       // +0x1C
    be<uint32_t> masteringVoice;                    // +0x20
    GuestPtr<VoicePool> voicePool;                  // +0x24
    GuestPtr<SoundBankTable> bankTable;             // +0x28
    GuestPtr<ReverbSettings> reverb;                // +0x2C
    GuestPtr<SpatialAudio> spatial;                 // +0x30
    GuestPtr<MusicPlayerWatcher> musicWatcher;      // +0x34  may stay 0
    GuestPtr<SoundRequestQueue> requests;           // +0x38
    be<uint32_t> cueTable;                          // +0x3C  first 32-byte cue record; 0 when none
    be<uint32_t> handlers[kSoundRequestKindCount];  // +0x40  word k serves kind k; word 0 never written
    CriticalSection lock;                           // +0x78
    uint8_t pad_9C[4];                              // +0x9C
    be<uint64_t> counterPrevious;                   // +0xA0
    uint8_t stopRequested;                          // +0xA8
    // What the PC edition adds: whether the loop serves requests, a bank whose
    // voices the loop is asked to release, the event that says it did, and
    // the cue table's record count.
    uint8_t running;               // +0xA9  from the thread's start to the loop's end
    uint8_t pad_AA[2];             // +0xAA
    be<int32_t> bankRelease;       // +0xAC  -1 none
    be<uint32_t> bankReleaseDone;  // +0xB0  auto-reset event
    be<uint32_t> cueCount;         // +0xB4
};
static_assert(offsetof(SoundEngineThread, audioEngine) == 0x1C);
static_assert(offsetof(SoundEngineThread, cueTable) == 0x3C);
static_assert(offsetof(SoundEngineThread, handlers) == 0x40);
static_assert(offsetof(SoundEngineThread, lock) == 0x78);
static_assert(offsetof(SoundEngineThread, counterPrevious) == 0xA0);
static_assert(offsetof(SoundEngineThread, stopRequested) == 0xA8);
static_assert(offsetof(SoundEngineThread, bankRelease) == 0xAC);
static_assert(sizeof(SoundEngineThread) == 0xB8);

// Virtual slots of the thread object's class.
inline constexpr uint32_t kThreadObjectDestroySlot = 0;
inline constexpr uint32_t kThreadObjectRunSlot = 1;

// How long the engine step waits for a request before it steps anyway while
// a voice is in use or a stop is under way (ms); a request, a stop or a bank
// release wakes it at once. A step advances fades and the 3D timers by the
// time it measured, so a longer wait loses none of their rate, only makes
// each step larger; the mixer takes a voice's volume, matrix and ratio once a
// block of 1024 frames (21 ms at 48 kHz), so what it takes is at most one
// wait behind, and each block still finds a new step. A music stream keeps three chunks of 128 KiB queued
// (0.68 s of 16-bit stereo at 48 kHz each, more for XMA) and asks for the next
// one as soon as a chunk ends: the few steps its read takes are far inside the
// two chunks still playing. A finished voice is released at most one wait
// after it ended, well within the game's frame.
inline constexpr uint32_t kEngineStepWaitMs = 5;
// How long an idle engine (no voice in use) waits for a request, a stop or a
// bank release while the music-player watcher listens, so its notifications
// are still taken (ms); without a listening watcher it waits for them alone.
inline constexpr uint32_t kEngineIdleWaitMs = 100;
// How long a bank unload waits for the engine thread to let go of the bank's voices (ms).
inline constexpr uint32_t kBankReleaseWaitMs = 2000;

GuestAddress ConstructSoundEngineThread(GuestPtr<SoundEngineThread> thread);
void ClearEngineThreadWiring(GuestPtr<SoundEngineThread> thread);
void DestroySoundEngineThread(GuestPtr<SoundEngineThread> thread);
GuestAddress DeleteSoundEngineThread(GuestPtr<SoundEngineThread> thread, uint32_t flags);  // virtual slot 0
void RunSoundEngineThread(GuestPtr<SoundEngineThread> thread);                             // virtual slot 1
uint32_t IsEngineThreadStopRequested(GuestPtr<SoundEngineThread> thread);
void RequestEngineThreadStop(GuestPtr<SoundEngineThread> thread);

// The wiring setters: 0 is refused (result 0, field unchanged), else stored (1).
uint32_t AttachAudioEngine(GuestPtr<SoundEngineThread> thread, GuestAddress value);
uint32_t AttachMasteringVoice(GuestPtr<SoundEngineThread> thread, GuestAddress value);
uint32_t AttachVoicePool(GuestPtr<SoundEngineThread> thread, GuestAddress value);
uint32_t AttachBankTable(GuestPtr<SoundEngineThread> thread, GuestAddress value);
uint32_t AttachReverbSettings(GuestPtr<SoundEngineThread> thread, GuestAddress value);
uint32_t AttachSpatialAudio(GuestPtr<SoundEngineThread> thread, GuestAddress value);
uint32_t AttachMusicPlayerWatcher(GuestPtr<SoundEngineThread> thread, GuestAddress value);
uint32_t AttachRequestQueue(GuestPtr<SoundEngineThread> thread, GuestAddress value);
uint32_t AttachSoundCueTable(GuestPtr<SoundEngineThread> thread, GuestAddress value);

// Marks the loop as serving from before its thread starts (`starting`), so a
// bank unload hands its release to the thread that is about to run; or as not
// serving, when the thread did not start.
void MarkEngineThreadStarting(GuestPtr<SoundEngineThread> thread, bool starting);

// Has the engine thread release every sound voice of `bankSlot` from `pool`
// and waits for it (at most kBankReleaseWaitMs); releases them here while no
// engine loop runs. 1 when the voices are released, 0 when the wait ran out.
uint32_t ReleaseBankVoicesOnEngineThread(GuestPtr<SoundEngineThread> thread, GuestPtr<VoicePool> pool,
                                         int32_t bankSlot);

}  // namespace game::platform

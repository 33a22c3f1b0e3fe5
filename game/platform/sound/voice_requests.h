// The engine thread's request handlers: starting bank sounds, cues and music
// streams on reserved voice slots, and the control requests on live voices
// (stop, pause, resume, volumes, fades, release); and the cue table look-ups.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

struct SoundEngineThread;
struct SoundRequest;

// Every handler takes (thread object, address of a private copy of the request).
void HandlePlayCue(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request);  // kinds 1 and 2
void HandlePrepareStream(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request);
void HandlePlayBankSound(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request);
void HandleStop(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request);
void HandlePause(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request);
void HandleResume(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request);
void HandleVoiceVolume(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request);
void HandleFrequencyRatio(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request);
void HandleFade(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request);
void HandleCategoryVolume(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request);
void HandleMasterVolume(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request);
void HandleRelease(GuestPtr<SoundEngineThread> thread, GuestPtr<SoundRequest> request);

// One byte of cue record `cue` (bank slot, sound index, category); 255 with
// no cue table, and for a cue number outside the table.
uint8_t GetCueBankSlot(GuestPtr<SoundEngineThread> thread, int16_t cue);
uint8_t GetCueSoundIndex(GuestPtr<SoundEngineThread> thread, int16_t cue);
uint8_t GetCueCategory(GuestPtr<SoundEngineThread> thread, int16_t cue);

// The largest frequency ratio a source voice is created for (Doppler and pitch stay below it).
inline constexpr float kMaxFrequencyRatio = 4.0f;

}  // namespace game::platform

// Music: one streamed file at a time, opened by track number; the current
// track, the music level and its fade, the jingles and the pause.
#pragma once

#include <cstdint>

#include "game/sound/sound_manager.h"
#include "guest/kit.h"
#include "game/sound/sound_requests.h"

namespace game::sound {

struct MusicLevelState {
    be<float> level;           // +0x00
    be<float> target;          // +0x04
    be<float> ramp;            // +0x08  change per frame step, 0 when no fade runs
    be<int32_t> stopWhenDone;  // +0x0C
};
static_assert(sizeof(MusicLevelState) == 16);

struct MusicGlobals {
    VoiceRef stream;           // +0x00  MusicStream
    be<int32_t> currentTrack;  // +0x0C  CurrentMusicTrack, -1 none
    MusicLevelState levels;    // +0x10
};
static_assert(offsetof(MusicGlobals, currentTrack) == 0x0C && offsetof(MusicGlobals, levels) == 0x10);
static_assert(sizeof(MusicGlobals) == 0x20);

inline constexpr GuestAddress kMusicGlobalsAddress = kSoundDataPage + 0x3000;
inline GuestPtr<MusicGlobals> Music() { return GuestPtr<MusicGlobals>(kMusicGlobalsAddress); }
inline GuestPtr<VoiceRef> MusicStreamRef() { return GuestPtr<VoiceRef>(kMusicGlobalsAddress); }

// ---- image constants (host memory, filled by the image loader or a test) ----

struct MusicImageData {
    GuestAddress trackNames = 0;  // MusicTrackNames: one string address per track 0..68
    GuestAddress pathFormat = 0;  // MusicPathFormat
    GuestAddress pathPart = 0;    // MusicPathPart
    float fadeThreshold = 0.0f;
    float levelBound = 1.0f;
    float volumeSettingScale = 0.0f;      // VolumeSettingScale
    GuestAddress modeFlagByte = 0;        // the game-state byte tested beside IsModeOneSubSeven (0: none)
    GuestAddress musicVolumeSetting = 0;  // MusicVolumeSetting of the options record (0: none)
};
inline MusicImageData g_musicImageData;

inline constexpr int32_t kMusicTrackCount = 69;

// The variant 0..4 of a music code (a stage id: its low byte the stage kind, bits 8..11 its variant) that picks a
// track of the short lists of stage kinds 15 and 16: in game mode 14 from the map cursor (4 for kind 15's variant 6),
// else 0. The bout opening names the variant's track under the stage's caption. Also called GetStageTrack.
int32_t PickMusicVariant(int32_t code);  // guest 0x8212C208
int32_t PlayJingle(int32_t jingle);
void SetMusicLevelForKind(int32_t kind, float level);
void StepMusicFade();
void ToggleMusicPause();  // guest 0x8212C7C8
uint32_t SetStreamVolumeIfPlaying(float volume, GuestPtr<VoiceRef> ref);
void ApplyMusicVolumeSetting();
// Empties the stream reference (the static initialiser's work).
void ResetMusicStream();

void StopMusic();  // guest 0x8212C6A0
// Also called SetMusicLevel.
void SetEffectLevelClamped(float level);                                           // guest 0x8212C708
void PlayMusicForMode(int32_t choice, int32_t first, int32_t second);              // guest 0x8212E800
void PlayMusicTrack(int32_t track, int32_t first, int32_t second, int32_t third);  // guest 0x8212EB40
void SetMusicVolume(float start, float target, int32_t frames, int32_t flag);      // guest 0x8212F220

}  // namespace game::sound

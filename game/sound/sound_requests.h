// Requests of the sound and music front-end that other areas make.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::sound {

uint32_t IsSoundQueueBusy();                                                       // guest 0x8212B000
void PlaySoundEffect(int32_t sound, float parameter);                              // guest 0x8212BC38
void StopAllPlayerSounds(int32_t flag);                                            // guest 0x8212BE90
void RestartCategory3Sound51();                                                    // guest 0x8212BFB8
void ResetSoundChannels();                                                         // guest 0x8212C010
void StopMusic();                                                                  // guest 0x8212C6A0
void SetEffectLevelClamped(float level);                                           // guest 0x8212C708
void StartCharacterSceneSound();                                                   // guest 0x8212E308
void LoadSoundBank(GuestAddress fighter, int32_t variant, GuestAddress buffer);    // guest 0x8212E440
// Plays the sound number at the object's position (a fighter record) with the level.
uint32_t PlayPositionalSound(GuestAddress object, int32_t sound, int32_t third, int32_t fourth,
                             float level);  // guest 0x8212D7C8
// The fighter's ground-contact sound for a contact slot and surface kind.
void PlayGroundContactSound(GuestAddress fighter, int32_t slot, int32_t kind, int32_t channel);  // address unknown
// Moves a channel's level from `start` to `target` over `frames` frames.
void FadeSoundChannel(int32_t channel, int32_t frames, float start, float target);  // address unknown
void PlayMusicForMode(int32_t choice, int32_t first, int32_t second);              // guest 0x8212E800
void PlayMusicTrack(int32_t track, int32_t first, int32_t second, int32_t third);  // guest 0x8212EB40
void SetMusicVolume(float start, float target, int32_t frames, int32_t flag);      // guest 0x8212F220

}  // namespace game::sound

// Requests of the sound and music front-end that other areas make.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/sound/fighter_sounds.h"

namespace game::sound {

// 1 while the sound system is ready (the initial sound data is registered). Also called IsSoundReady.
uint32_t IsSoundQueueBusy();  // guest 0x8212B000
// The boot's sound set-up (the start-up screen's first step), with the base
// of the sound arena (arena 11: 0, no memory layout gives it memory) and the
// base of the mode's main arena: starts the sound front-end with the size of
// the initial sound data. Written with the sound front-end.
void SetupSoundBuffers(GuestAddress soundArena, GuestAddress mainArena);  // guest 0x8212F4E0
// Sets the byte parameter of sound channels 0 and 1 (at the title's end).
void SetChannelByteParams();  // guest 0x8212C018
// Effect 0..34 of pool 0 (33: pool 3 once special set A is registered): the request's result, -1 refused.
int32_t PlaySoundEffect(int32_t sound, float parameter);  // guest 0x8212BC38
// Announcer clips 11..99 as two clips; -1 outside 0..99.
int32_t PlayNumberSound(int32_t number, int32_t delay);
// Sound of pool 0 index 6 + the player byte at `player`.
int32_t PlayPlayerCategorySound(GuestAddress player, int32_t sound);  // guest 0x8212C2D8
// Object sound kind 0..4.
int32_t PlayObjectSound(int32_t kind);
// Sound `sound` of special set B (pool 3 index 0) with the parameter; -1 while set B is not registered. The audio
// options screen plays its samples with it. Also called PlaySoundSample.
int32_t PlaySpecialBankSound(int32_t sound, float parameter);  // guest 0x8212C310
// The manager's voice query: always 0.
int32_t IsPlayerVoicePlaying(GuestAddress player);
// 32 while no character load of the player is pending, 31 while one is.
int32_t GetSoundFlagBitIndex(GuestAddress player);  // guest 0x8212C1E0
// Channel 1's level for the stage word `stage`: the stage's level (the menu grid's attribute added in game
// mode 14 for two stage kinds).
void SetSoundChannelParams(int32_t stage);  // guest 0x8212B388
void SetChannel1Level();                    // guest 0x8212B430
// Stops both players' channels and channel 31; `flag` non-zero keeps the voice slots.
void StopAllPlayerSounds(int32_t flag);  // guest 0x8212BE90
void StopChannel31();                    // guest 0x8212BBF0
void StopChannel29();
void StopChannels0And1();
void RestartCategory3Sound51();   // guest 0x8212BFB8
void ResetSoundChannels();        // guest 0x8212C010
void StartCharacterSceneSound();  // guest 0x8212E308
// Hands a sound request (sound, second word) to the sound manager.
void PlaySimpleSound(int32_t sound, int32_t second);  // guest 0x8212BB40
// Moves channel `channel` (0..31; others do nothing) from level `start` to level `end` over `frames` frames; a
// negative level is the channel's base level, and the base level follows the fade. Also called
// FadeSoundChannel.
void FadeChannelWithDefaults(int32_t channel, float start, float end, int32_t frames);  // address unknown

// ---- reached by the change into scene kind 6 (not built yet) ----
// The sound front-end's step a scene change without the progress music takes
// (arguments 0 or 1, 0, 0).
void SoundServiceStepA(int32_t first, int32_t second, int32_t third);  // guest 0x8212EF78

// Requests announcer clip `id` (0..51) with a delay unless muted: -1 out of range, 0 muted.
int32_t PlayCategory3Sound(int32_t id, int32_t delay);  // guest 0x8212BD08
// Stops the channels of player slot `player` and resets its voice slot unless `keep`.
void StopPlayerSounds(int32_t player, int32_t second, int32_t keep);  // guest 0x8212BF38

}  // namespace game::sound

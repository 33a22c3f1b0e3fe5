// The sound front-end's state words: readiness, the special-set gates, the
// channel base levels, the resident packs and the per-player words.
#pragma once

#include <cstdint>

#include "game/sound/sound_manager.h"
#include "guest/kit.h"

namespace game::sound {

// The per-player pending-load words (guest 0x8256A628): 1 while a character load is pending.
inline constexpr GuestAddress kPendingLoadWordsAddress = 0x8256A628;
inline GuestPtr<be<uint32_t>> PendingLoadWord(uint32_t player) {
    return GuestPtr<be<uint32_t>>(kPendingLoadWordsAddress + 4 * (player & 1));
}

struct SoundFrontEndState {
    be<uint32_t> soundReadyPointer;         // +0x00  the manager's started word, 0 before start-up
    be<uint32_t> specialSetAReady;          // +0x04
    be<uint32_t> specialSetBReady;          // +0x08
    be<float> channelOneLevel;              // +0x0C
    be<float> musicBaseLevel;               // +0x10  directly in front of the base levels
    be<float> channelBaseLevels[32];        // +0x14
    be<int32_t> registeredCharacter[2][2];  // +0x94  per (player, flag): the character registered in pool p + 1
    be<uint32_t> packAddress[2];            // +0xA4  the pack resident for the player's character sounds
    be<int32_t> setKey[2];                  // +0xAC  character id x 256 + set, -1 none
    be<int32_t> packSignature[2];           // +0xB4
    be<int32_t> stageSoundId;               // +0xBC  -1 none
    be<int32_t> voiceCountdown[2];          // +0xC0  frames, set to 30 after a bank-3 fighter sound
    be<int32_t> voiceRetryCountdown;        // +0xC8
    be<int32_t> ambienceCount;              // +0xCC
    be<uint32_t> ambienceStarted[4];        // +0xD0
    uint8_t code77Gate;                     // +0xE0  1 after start-up: sound 77 plays nothing
    uint8_t missingSoundCue;                // +0xE1  a refused fighter sound plays effect 8
    uint8_t pad_E2[2];                      // +0xE2
    VoiceRef playerVoiceRefs[2];            // +0xE4
    VoiceRef stageAmbienceRefs[4];          // +0xFC
    be<uint32_t> groundSoundFrame[2];       // +0x12C  the frame counter at the player's last ground sound
};
static_assert(offsetof(SoundFrontEndState, channelBaseLevels) == 0x14);
static_assert(offsetof(SoundFrontEndState, registeredCharacter) == 0x94);
static_assert(offsetof(SoundFrontEndState, code77Gate) == 0xE0);
static_assert(offsetof(SoundFrontEndState, playerVoiceRefs) == 0xE4);
static_assert(offsetof(SoundFrontEndState, stageAmbienceRefs) == 0xFC);
static_assert(sizeof(SoundFrontEndState) == 0x134);

inline constexpr GuestAddress kSoundFrontEndStateAddress = kSoundDataPage + 0x2000;
inline GuestPtr<SoundFrontEndState> SoundState() { return GuestPtr<SoundFrontEndState>(kSoundFrontEndStateAddress); }

// ---- image constants (host memory, filled by the image loader or a test) ----

struct SoundRequestImageData {
    float soundEffectScale = 0.0f;    // the caller's float parameter into parameter A
    int32_t tensClipLength[10] = {};  // announcer tens clips 2..9, in frame-time units
    float defaultStageLevel = 0.0f;
    GuestAddress stageLevels = 0;  // one float per flat stage index
    uint32_t stageLevelCount = 0;  // entries of that table
    float gridLevelFactor = 0.0f;  // scales the menu grid's attribute into channel 1's level
};
inline SoundRequestImageData g_soundRequestImageData;

}  // namespace game::sound

// The fighters' sounds and voices that the motion commands request, and the
// sound choices kept per fighter for a recorded fight.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct Float4;
}

namespace game::sound {

struct VoiceSlot;

// The choice of the last fighter sound per fighter index: while a fight is
// recorded PlayFighterSound stores it here, and a replay takes it from here.
// Also called FighterReplaySound: the bank (selector), the sound (variant) and the pitch (level).
struct RecordedSoundChoices {
    be<float> level[2];       // +0x00  RecordedSoundLevel
    be<int32_t> variant[2];   // +0x08  RecordedSoundVariant
    be<int32_t> selector[2];  // +0x10  RecordedSoundSelector
};
static_assert(offsetof(RecordedSoundChoices, variant) == 8 && offsetof(RecordedSoundChoices, selector) == 16);
static_assert(sizeof(RecordedSoundChoices) == 24);

inline constexpr GuestAddress kRecordedSoundChoicesAddress = 0x8256A658;
inline GuestPtr<RecordedSoundChoices> RecordedSounds() {
    return GuestPtr<RecordedSoundChoices>(kRecordedSoundChoicesAddress);
}

// ---- image constants (host memory, filled by the image loader or a test) ----

struct FighterSoundImageData {
    float levelEncodeScale = 0.0f;  // SoundLevelEncodeScale: level to its 16-bit record value
    float levelDecodeScale = 0.0f;  // SoundLevelDecodeScale: the record value back to a level
    GuestAddress soundTable = 0;    // FighterSoundTable: per character id, 16 slots of 50 bytes
    GuestAddress remapTable = 0;    // FighterSoundRemap: per character id, (selection, slot, offset) triples
    GuestAddress auxTable = 0;      // per character id two 16-bit values: auxiliary mode and level
    float rateScale = 0.0f;         // FighterSoundRateScale
    float rateLimit = 0.0f;         // FighterSoundRateLimit
    float mouthOpenThreshold = 0.0f;
    float overrideLevelLimit = 0.0f;
    float auxStepScale = 0.0f;        // FighterAuxStepScale
    float panScreenWidth = 0.0f;      // PanScreenWidth
    float panCentre = 0.0f;           // PanCentre
    float panUnit = 0.0f;             // PanUnit
    float panScale = 0.0f;            // PanScale
    GuestAddress overrideShort = 0;   // the game-state short that enables the override rule (0: none)
    GuestAddress stageFlagWords = 0;  // the stage record's per-fighter flag words that id 0x100A sets (0: none)
};
inline FighterSoundImageData g_fighterSoundImageData;

// Plays fighter sound `id` with selection `parameter`: 0 nothing or muted, 1 selection out of range,
// -1 refused, else the request's result.
int32_t PlayFighterSound(GuestAddress fighter, int32_t id, int32_t parameter, int32_t extra);        // guest 0x8212DD18
int32_t PlayFighterSoundMode15(GuestAddress fighter, int32_t id, int32_t parameter, int32_t extra);  // guest 0x8212CF78
// The fighter's pan from its point 43 on the screen.
int16_t GetFighterScreenPan(GuestAddress fighter);
// The pan of a world point by its place on the screen (the centre when it cannot be projected).
int16_t ScreenPanOfPoint(GuestPtr<framework::Float4> point);
int32_t GetBankSoundCount(int32_t pool, int32_t bank);
// `variant` -1: rotating. Also called QueueFighterVoiceLine.
int32_t QueueFighterVoice(GuestAddress fighter, int32_t voice, int32_t variant, int32_t zero);
// Drops the cues still waiting in the fighter's voice slot when the slot is active.
void CancelFighterVoice(GuestAddress fighter, int32_t unused);
// The end routine of the voice-line records of the mode-15 path: the auxiliary mode and level of the fighter's
// character.
void StartFighterAuxForKind(GuestAddress fighter);
// Runs one frame of a voice slot's schedule.
void RunVoiceSlot(GuestPtr<VoiceSlot> slot);

}  // namespace game::sound

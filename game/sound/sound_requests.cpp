// Sound and music requests.
#include "game/sound/sound_requests.h"

#include <cmath>

#include "game/doors/effects.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_banks.h"
#include "game/sound/sound_dispatch.h"
#include "game/sound/sound_state.h"
#include "game/sound/voice_slots.h"
#include "game/doors/frontend.h"

namespace game::sound {

namespace {

bool Muted() { return flow::GetGameState()->restartWord != 0; }

// The float parameter as the request's 16-bit parameter A.
int16_t ParameterOf(float f) {
    float v =
        static_cast<float>(static_cast<double>(g_soundRequestImageData.soundEffectScale) * static_cast<double>(f));
    int32_t i = ConvertToS32Saturating(v);
    int16_t w = static_cast<int16_t>(i & 0xFFFF);
    if (w < -127) w = static_cast<int16_t>(w + 256);
    return w;
}

int32_t RequestPoolSound(int32_t pool, int32_t sound, float parameter) {
    GuestStackFrame frame(sizeof(SoundEffectRequest));
    GuestPtr<SoundEffectRequest> request(frame.Take(sizeof(SoundEffectRequest)));
    request->pool = pool;
    request->index = 0;
    request->sound = sound;
    request->delay = 0;
    request->volume = 1.0f;
    request->frequencyRatio = 1.0f;
    request->parameterA = ParameterOf(parameter);
    request->parameterB = 0;
    request->attachment = nullptr;
    return PlaySoundRequest(TheSoundManager(), request, nullptr);
}

int32_t Clip(int32_t clip, int32_t delay) { return PlaySoundRequestAlt(TheSoundManager(), 0, 3, clip, delay, nullptr); }

}  // namespace

// ---- 0x8212B000 ----------------------------------------------------------------------------

uint32_t IsSoundQueueBusy() {
    GuestAddress pointer = SoundState()->soundReadyPointer;
    return pointer != 0u && Load32(pointer) != 0u ? 1u : 0u;
}
GUEST_ROUTINE_AT(0x8212B000, IsSoundQueueBusy);

int32_t PlaySoundEffect(int32_t sound, float parameter) {
    if (sound < 0 || sound > 34) return -1;
    if (sound == 33) {
        if (SoundState()->specialSetAReady == 0u) return -1;
        return RequestPoolSound(3, 0, parameter);
    }
    return RequestPoolSound(0, sound, parameter);
}
GUEST_ROUTINE_AT(0x8212BC38, PlaySoundEffect);

int32_t PlayCategory3Sound(int32_t id, int32_t delay) {
    if (id < 0 || id > 51) return -1;
    if (Muted()) return 0;
    return Clip(id, delay);
}
GUEST_ROUTINE_AT(0x8212BD08, PlayCategory3Sound);

int32_t PlayNumberSound(int32_t number, int32_t delay) {
    if (number < 0 || number > 99) return -1;
    if (number <= 10) return Clip(number + 1, delay);
    if (number <= 20) return Clip(number + 18, delay);
    int32_t tens = number / 10, units = number % 10;
    int32_t result = Clip(36 + tens, delay);
    if (units == 0) return result;
    float frames =
        (1.0f / input::PadTime()->frameStep) * static_cast<float>(g_soundRequestImageData.tensClipLength[tens]);
    return result | Clip(units + 1, delay + ConvertToS32Saturating(frames));
}
GUEST_ROUTINE(PlayNumberSound);

int32_t PlayPlayerCategorySound(GuestAddress player, int32_t sound) {
    uint8_t p = Load8(player);
    uint32_t index = 6 + (p <= 1 ? p : (p & 1u));
    return PlaySoundRequestAlt(TheSoundManager(), 0, static_cast<int32_t>(index), sound, 0, nullptr);
}
GUEST_ROUTINE_AT(0x8212C2D8, PlayPlayerCategorySound);

int32_t PlaySpecialBankSound(int32_t sound, float parameter) {
    if (SoundState()->specialSetBReady == 0u) return -1;
    return RequestPoolSound(3, sound, parameter);
}
GUEST_ROUTINE_AT(0x8212C310, PlaySpecialBankSound);

int32_t PlayObjectSound(int32_t kind) {
    static constexpr int32_t kTable[5][2] = {{0, 17}, {2, 10}, {2, 5}, {0, 2}, {2, 11}};
    if (kind < 0 || kind > 4) return -1;
    return PlaySoundRequestAlt(TheSoundManager(), 0, kTable[kind][0], kTable[kind][1], 0, nullptr);
}
GUEST_ROUTINE(PlayObjectSound);

void RestartCategory3Sound51() {
    StopSoundChannel(30);
    if (!Muted()) Clip(51, 0);
}
GUEST_ROUTINE_AT(0x8212BFB8, RestartCategory3Sound51);

int32_t IsPlayerVoicePlaying(GuestAddress) { return 0; }
GUEST_ROUTINE(IsPlayerVoicePlaying);

int32_t GetSoundFlagBitIndex(GuestAddress player) {
    uint32_t word = *PendingLoadWord(Load8(player));
    return word == 0 ? 32 : __builtin_clz(word);
}
GUEST_ROUTINE_AT(0x8212C1E0, GetSoundFlagBitIndex);

void SetSoundChannelParams(int32_t stage) {
    const SoundRequestImageData& d = g_soundRequestImageData;
    int32_t kind = stage & 31;
    float level = d.defaultStageLevel;
    if (kind < 17) {
        int32_t x = CallRegistered<&effects::GetStageTableIndex>();
        // Departure: an index past the level table keeps the default level (the console read past the table).
        if (d.stageLevels && x >= 0 && static_cast<uint32_t>(x) < d.stageLevelCount)
            level = LoadFloat(d.stageLevels + 4u * static_cast<uint32_t>(x));
    }
    GuestPtr<SoundFrontEndState> state = SoundState();
    state->channelOneLevel = level;
    if (flow::GetGameState()->gameMode == flow::kGameModeMap && (kind == 15 || kind == 16)) {
        level = std::fmaf(frontend::ReadGridEntryAttribute(), d.gridLevelFactor, state->channelOneLevel);
        state->channelOneLevel = level;
    }
    SetChannel1Float(level);
}
GUEST_ROUTINE_AT(0x8212B388, SetSoundChannelParams);

void SetChannel1Level() {
    if (!IsSoundQueueBusy()) return;
    SoundState()->channelOneLevel = g_soundRequestImageData.defaultStageLevel;
    SetChannel1Float(g_soundRequestImageData.defaultStageLevel);
}
GUEST_ROUTINE_AT(0x8212B430, SetChannel1Level);

void FadeChannelWithDefaults(int32_t channel, float start, float end, int32_t frames) {
    if (channel < 0 || channel > 31) return;
    GuestPtr<SoundFrontEndState> state = SoundState();
    float base = state->channelBaseLevels[channel];
    if (start < 0.0f) start = base;
    if (end < 0.0f) end = base;
    StartChannelTask(
        channel, start, end, frames,
        state.Address() + offsetof(SoundFrontEndState, channelBaseLevels) + 4u * static_cast<uint32_t>(channel));
}
GUEST_ROUTINE(FadeChannelWithDefaults);

// ---- player channels --------------------------------------------------------------------------

void StopPlayerSounds(int32_t player, int32_t, int32_t keep) {
    uint32_t p = static_cast<uint32_t>(player);
    StopSoundChannel(p + 1);
    StopSoundChannel(p + 3);
    StopSoundChannel(p + 5);
    if (keep == 0) ResetVoiceSlotByIndex(player);
    StopFighterVoiceLines(player);
    CancelPendingSoundRequests();
}
GUEST_ROUTINE_AT(0x8212BF38, StopPlayerSounds);

void StopAllPlayerSounds(int32_t keep) {
    for (uint32_t c = 1; c <= 6; ++c) StopSoundChannel(c);
    StopSoundChannel(31);
    GuestPtr<SoundFrontEndState> state = SoundState();
    for (uint32_t i = 0; i < 4; ++i) state->ambienceStarted[i] = 0;
    if (keep == 0) {
        ResetVoiceSlotByIndex(0);
        ResetVoiceSlotByIndex(1);
    }
    CancelPendingSoundRequests();
}
GUEST_ROUTINE_AT(0x8212BE90, StopAllPlayerSounds);

void StopChannel31() {
    StopSoundChannel(31);
    GuestPtr<SoundFrontEndState> state = SoundState();
    state->ambienceCount = 0;
    for (uint32_t i = 0; i < 4; ++i) state->ambienceStarted[i] = 0;
}
GUEST_ROUTINE_AT(0x8212BBF0, StopChannel31);

void StopChannel29() { StopSoundChannel(29); }
GUEST_ROUTINE(StopChannel29);

void StopChannels0And1() {
    StopSoundChannel(0);
    StopSoundChannel(1);
}
GUEST_ROUTINE(StopChannels0And1);

GUEST_PENDING_AT(0x8212BB40, PlaySimpleSound, (int32_t sound, int32_t second), sound, second);
GUEST_PENDING_AT(0x8212C010, ResetSoundChannels, ());
GUEST_PENDING_AT(0x8212E308, StartCharacterSceneSound, ());

// ---- reached by the title's end ----
GUEST_PENDING_AT(0x8212C018, SetChannelByteParams, ());

// ---- reached by the change into scene kind 6 ----
GUEST_PENDING_AT(0x8212EF78, SoundServiceStepA, (int32_t first, int32_t second, int32_t third), first, second, third);

}  // namespace game::sound

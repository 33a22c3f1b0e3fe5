// Damage application, the damage rumble and the life units of the motion
// commands.
#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/pad_input.h"
#include "game/fight/records/fighter_damage.h"

#include "game/flow/practice/practice_marker.h"
#include "game/frontend/menus/screens.h"
#include "game/input/rumble.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

namespace game::fight {

namespace {

constexpr GuestAddress kPercentToFraction = image::kAt82000958;
constexpr GuestAddress kLifeFloor = image::kAt82000950;  // also the opponent's share of a rumble
constexpr GuestAddress kFixedDamage = image::kAt8200A3CC;
constexpr GuestAddress kLeastRumbleDamage = image::kTwo;
constexpr GuestAddress kRumbleDamageCap = image::kAt82004D54;
constexpr GuestAddress kRumbleDamageOffset = image::kAt82003F3C;
constexpr GuestAddress kRumbleStrengthFactor = image::kAt82000938;
constexpr GuestAddress kRumbleOffsetA = image::kAt82004110;
constexpr GuestAddress kRumbleOffsetB = image::kAt82003F84;
constexpr GuestAddress kCharacter19Step = image::kAt82007034;    // the health step per count of character 19
constexpr GuestAddress kEffectScaleFactor = image::kAt820126A4;  // the health's effect scale

constexpr int32_t kFixedDamageMode = 9;  // the game state's word +0x24
constexpr int32_t kFixedDamageUnits = -480;
constexpr uint32_t kDamageOptionMaskOffset = 76;  // of the fighter's option entry

// The option test with mask word `offset` of the fighter's entry.
bool OptionTest(const FighterRecord& f, uint32_t offset, uint32_t& mask) {
    const int32_t i = f.fighterIndex;
    mask = Load32(kPlayerSetupTableAddress + sizeof(PlayerSetupEntry) * static_cast<uint32_t>(i) + offset);
    return (PlayerSetupMask(i) & mask) != 0;
}

}  // namespace

float GetCharacter19EffectScale(GuestAddress fighter) {
    flow::GameState& game = *flow::GetGameState();
    float base = LoadFloat(fighter + offsetof(FighterRecord, health));
    if (game.short100 != 0 && static_cast<int16_t>(Load16(fighter + offsetof(FighterRecord, characterId))) == 19) {
        float k = LoadFloat(kCharacter19Step);
        return (base - LoadFloat(fighter + offsetof(FighterRecord, character19Offset))) /
               (k / static_cast<float>(game.short104));
    }
    return base * LoadFloat(kEffectScaleFactor);
}
GUEST_ROUTINE_AT(0x821B16A0, GetCharacter19EffectScale);

void RumbleForDamage(GuestPtr<FighterRecord> fighter, int32_t kind, float amount) {
    auto state = flow::GetGameState();
    const int16_t mode = state->gameMode;
    if (state->attractFlag != 0 || mode == flow::kGameModeShowcase || mode == flow::kGameModeWatch ||
        mode == flow::kGameModeViewer)
        return;
    FighterRecord& f = *fighter;
    float strength = amount;
    if (kind == 1) {
        if (amount < LoadFloat(kLeastRumbleDamage)) return;
        float a = amount;
        if (a > LoadFloat(kRumbleDamageCap)) a = LoadFloat(kRumbleDamageCap);
        if (a < LoadFloat(kRumbleDamageOffset)) a = LoadFloat(kRumbleDamageOffset);
        strength = a * LoadFloat(kRumbleStrengthFactor);
        RumbleForDamage(f.opponent, 2, strength * LoadFloat(kLifeFloor));
    } else if (kind == 3) {
        float t = amount - LoadFloat(kRumbleDamageOffset);
        if (t > LoadFloat(kRumbleDamageCap)) t = LoadFloat(kRumbleDamageCap);
        strength = LoadFloat(kRumbleStrengthFactor) * t;
        if (!(strength > 0.0f)) return;
        RumbleForDamage(f.opponent, 0, strength);
    }
    if (!(strength > 0.0f) || f.controlKind == 0) return;
    if (CallRegistered<&frontend::GetPadVibration>(Load32(kPlayerPadObjectAddress), f.padNumber) == 0) return;
    auto params = GuestPtr<input::RumbleParams>(kDamageRumbleParamsAddress);
    const float one = LoadFloat(kOneAddress);
    params->leftAmplitude = one;
    params->leftDuration = strength * LoadFloat(image::kRumbleSlopeA) + LoadFloat(kRumbleOffsetA);
    params->leftNoise = (one - strength) * LoadFloat(image::kRumbleSlopeB) + LoadFloat(kRumbleOffsetB);
    params->rightAmplitude = one;
    params->rightDuration = strength * LoadFloat(image::kRumbleSlopeC) + LoadFloat(kRumbleOffsetA);
    params->rightNoise = (one - strength) * LoadFloat(image::kRumbleSlopeD) + LoadFloat(kRumbleOffsetB);
    input::PadRumblePulse(static_cast<uint32_t>(static_cast<int32_t>(f.padNumber)), params);
}
GUEST_ROUTINE_AT(0x821C8F80, RumbleForDamage);

void ApplyPendingDamage(GuestPtr<FighterRecord> fighter, int32_t percent, int32_t rumble) {
    FighterRecord& f = *fighter;
    auto state = flow::GetGameState();
    const float frac = static_cast<float>(percent) * LoadFloat(kPercentToFraction);
    const float share = f.hitDamage * frac;
    const float pending = f.pendingDamage;
    float amount = pending < share ? pending : share;
    if (state->roundResult != flow::kRoundResultNone || amount == 0.0f) return;  // the damage lock
    if (state->word24 == kFixedDamageMode) amount = LoadFloat(kFixedDamage);
    f.damageApplied = f.damageApplied + amount;
    f.pendingDamage = f.pendingDamage - amount;
    f.health = f.health - amount;
    const float fraction = f.damageFraction + frac;
    const float one = LoadFloat(kOneAddress);
    f.damageFraction = fraction < one ? fraction : one;
    if (state->gameMode == flow::kGameModePractice) {
        if (f.fighterIndex != state->soloFighter)
            CallRegistered<&flow::RecordPracticeDamage>(flow::kPracticeModeStateAddress, amount,
                                                        float(f.matchRecordFactor));
        f.word4098 = 0;
        if (f.health < LoadFloat(kLifeFloor)) f.health = LoadFloat(kLifeFloor);
    }
    uint32_t level = 0;
    if (state->short0A != 0 && OptionTest(f, kDamageOptionMaskOffset, level)) {
        const float factor = PlayerOptionValue(f.fighterIndex, level);
        GuestPtr<FighterSharedState> shared = FighterShared();
        shared->optionScore = shared->optionScore + ConvertToS32Saturating(static_cast<double>(amount * factor));
    }
    AddDamageToMatchStats(fighter, amount);
    if (rumble != 0) RumbleForDamage(fighter, 1, amount);
}
GUEST_ROUTINE_AT(0x821CA9D0, ApplyPendingDamage);

void AddFighterHealth(GuestPtr<FighterRecord> fighter, int32_t units) {
    FighterRecord& f = *fighter;
    auto state = flow::GetGameState();
    if (state->word24 == kFixedDamageMode && units < 0) {
        RumbleForDamage(fighter, 1, static_cast<float>(-units));
        units = kFixedDamageUnits;
    }
    f.health = f.health + f.damageUnit * static_cast<float>(units);
    if (state->gameMode == flow::kGameModePractice) {
        if (f.fighterIndex != state->soloFighter)
            CallRegistered<&flow::RecordPracticeDamage>(flow::kPracticeModeStateAddress, static_cast<float>(-units),
                                                        LoadFloat(kOneAddress));
        if (f.health < LoadFloat(kLifeFloor)) f.health = LoadFloat(kLifeFloor);
    }
}
GUEST_ROUTINE_AT(0x821CABA8, AddFighterHealth);

void AddDamageToMatchStats(GuestPtr<FighterRecord> fighter, float amount) {
    if (flow::GetGameState()->sceneState != flow::kSceneStateFight) return;
    fighter->statDamageB = fighter->statDamageB + amount;
    fighter->statDamageA = fighter->statDamageA + amount;
}
GUEST_ROUTINE_AT(0x821D8DB8, AddDamageToMatchStats);

}  // namespace game::fight

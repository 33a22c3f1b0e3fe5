#include "game/fight/collision/throw_reaction.h"

#include <cmath>

#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/motion/hit_chain.h"
#include "game/fight/motion/motion_slot.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

namespace game::fight {

namespace {

// Game-image constants.
constexpr GuestAddress kModeDamageScaleAddress = image::kAt82003F64;      // applies while game-state word +0x21C is set
constexpr GuestAddress kHealthReferenceAddress = image::kAt82007034;      // the health the health option measures from
constexpr GuestAddress kHealthOptionFactorAddress = image::kAt820126A4;   // per unit of health below the reference
constexpr GuestAddress kStandingOptionScaleAddress = image::kAt82000958;  // the damage option on a standing fighter

constexpr int32_t kReactionSlot = 1;
constexpr int kReactionStateShort = 9;
constexpr int16_t kReactionState = 13;
constexpr int kAfterThrowSubFloats = 8;
constexpr int16_t kLimitedCharacter = 19;
constexpr int kDownVariableA = 32;
constexpr int kDownVariableB = 4;

// The option word at `offset` of player `player`'s set-up entry, and-ed
// with that player's option mask. The word is only read for a player with an
// option mask (fighter index 0 or 1); any other index sees no option.
uint32_t OptionOn(int32_t player, uint32_t offset, uint32_t* word) {
    const uint32_t mask = PlayerSetupMask(player);
    if (mask == 0) return 0;
    *word = Load32(kPlayerSetupTableAddress + sizeof(PlayerSetupEntry) * static_cast<uint32_t>(player) + offset);
    return *word & mask;
}

}  // namespace

void StartPendingThrowReaction() {
    GuestPtr<FighterRecord> r = MotionSwitch()->throwAttacker;
    if (!r) return;
    GuestPtr<FighterRecord> d = r->opponent;
    MotionSwitch()->throwAttacker = nullptr;
    ResetMotionSlot(d, kReactionSlot, PendingThrow()->motion, 0, PendingThrow()->clip, -1, 1, 0, 0.0f);
    AddMatchStat4(r);
    d->shortVariables[kReactionStateShort] = kReactionState;

    GuestPtr<flow::GameState> state = flow::GetGameState();
    float v = 0.0f;
    if (r->actionEntry != 0) {
        v = static_cast<float>(static_cast<int16_t>(Load16(r->actionEntry)));
        v = v * d->damageUnit;
        v = v * d->params->defenceScale;
        v = v * r->params->attackScale;
        if (state->short0A != 0) v = v * GetPlayerSetupScale(d);
    }
    if (state->word21C != 0) v = v * LoadFloat(kModeDamageScaleAddress);
    v = LimitCharacter19Value(d, v);
    d->pendingDamage = v;
    d->hitDamage = v;
    d->baseDamage = v;
    d->damageApplied = 0.0f;
    d->damageFraction = 0.0f;

    ClearFighterFloatFields(r);
    ClearFighterFloatFields(d);
    SetFighterSubFloats(r, kAfterThrowSubFloats);
}
GUEST_ROUTINE_AT(0x821C1F08, StartPendingThrowReaction);

float GetPlayerSetupScale(GuestPtr<FighterRecord> f) {
    const int32_t p = f->fighterIndex;
    GuestPtr<FighterRecord> o = f->opponent;
    const int32_t q = o->fighterIndex;
    uint32_t word = 0;
    float scale = 1.0f;
    if (OptionOn(p, offsetof(PlayerSetupEntry, taken), &word)) scale = PlayerOptionValue(p, word);
    if (OptionOn(q, offsetof(PlayerSetupEntry, dealt), &word)) scale = scale * PlayerOptionValue(q, word);
    if (OptionOn(q, offsetof(PlayerSetupEntry, byHealth), &word)) {
        const float g = PlayerOptionValue(q, word);
        const float below = LoadFloat(kHealthReferenceAddress) - o->health;
        scale = scale * std::fmaf(-below, LoadFloat(kHealthOptionFactorAddress), 1.0f) * g;
    }
    if (OptionOn(p, offsetof(PlayerSetupEntry, whileDown), &word)) {
        if (f->byteVariables[kDownVariableA] == 0 && f->byteVariables[kDownVariableB] == 0)
            scale = LoadFloat(kStandingOptionScaleAddress);
        else scale = scale * PlayerOptionValue(p, word);
    }
    return scale;
}
GUEST_ROUTINE_AT(0x821C2B60, GetPlayerSetupScale);

float LimitCharacter19Value(GuestPtr<FighterRecord> f, float value) {
    GuestPtr<flow::GameState> state = flow::GetGameState();
    if (state->short100 == 0 || f->characterId != kLimitedCharacter) return value;
    if (state->sceneState == flow::kSceneStateOpponentWait || !(value > 0.0f)) return 0.0f;
    const float limit = f->health - f->character19Offset;
    float limited = value < limit ? value : limit;
    if (limited < 1.0f) limited = 1.0f;
    return limited;
}
GUEST_ROUTINE_AT(0x821BDEB8, LimitCharacter19Value);

}  // namespace game::fight

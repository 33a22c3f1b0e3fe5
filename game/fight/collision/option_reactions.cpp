// The reactions the player options start on a fighter by themselves, in
// scene state 2, at the start of its contact decision.
#include "game/fight/collision/option_reactions.h"

#include "game/fight/records/fighter_constants.h"
#include "game/doors/effects.h"
#include "game/fight/ground/ground_contact.h"
#include "game/fight/records/fighter_damage.h"
#include "game/records/fighter_record.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/pair_step.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

namespace game::fight {

namespace {

constexpr GuestAddress kReactionTwoAmount = image::kAt8200A3CC;
constexpr GuestAddress kGaugeFill = image::kAt82000938;
constexpr GuestAddress kGaugeDrain = image::kAt82000950;
// The countdown of game mode 14: its phase (2: a reaction is due) and the
// frames since its last cue.
constexpr GuestAddress kCountdownPhaseAddress =
    kFighterSharedStateAddress + offsetof(FighterSharedState, cameraHoldShort);
constexpr GuestAddress kCountdownFramesAddress =
    kFighterSharedStateAddress + offsetof(FighterSharedState, framesSinceCue);

constexpr uint32_t kCueOptionMask = 204;
constexpr uint32_t kHurtOptionMask = 104;
constexpr uint32_t kGaugeOptionMask = 40;
constexpr int32_t kIdleGroundState = 10;
constexpr int32_t kReactionResult = 15;

uint32_t EntryMask(int32_t entry, uint32_t offset) {
    return Load32(kPlayerSetupTableAddress + sizeof(PlayerSetupEntry) * static_cast<uint32_t>(entry) + offset);
}

bool OptionTest(const FighterRecord& f, uint32_t offset) {
    const int32_t i = f.fighterIndex;
    return (PlayerSetupMask(i) & EntryMask(i, offset)) != 0;
}

}  // namespace

void StartFighterReaction(GuestPtr<FighterRecord> fighter, int32_t reaction, float amount) {
    SetFighterShortVariable(fighter, 30, reaction, 4);
    fighter->slots[0].mark = 0;
    fighter->slots[1].mark = 8192;
    if (amount > 0.0f) {
        fighter->hitDamage = amount;
        fighter->pendingDamage = amount;
        ApplyPendingDamage(fighter, 100, 1);
    }
}
GUEST_ROUTINE_AT(0x821CB410, StartFighterReaction);

int32_t RunOptionReactions(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    const FighterRecord& o = *f.opponent;
    const int32_t scene = flow::GetGameState()->sceneState;
    if (scene != flow::kSceneStateFight || f.knockOutState != 0 || o.knockOutState != 0) return 0;
    const uint8_t* v = f.byteVariables;
    int32_t result = 0;

    const uint32_t halves = GetPlayerSetupTable()->entries[0].mask;
    const bool cue =
        (halves & EntryMask(0, kCueOptionMask)) != 0 || ((halves >> 16) & EntryMask(1, kCueOptionMask)) != 0;
    if (cue && static_cast<int16_t>(Load16(kCountdownPhaseAddress)) == 2 &&
        static_cast<int16_t>(Load16(kCountdownFramesAddress)) == 0 && v[3] == 0 && v[18] == 0 && v[28] == 0 &&
        v[20] == 0 && v[32] == 0 && v[4] == 0 && !(v[2] != 0 && v[1] != 0)) {
        StartFighterReaction(fighter, 1, 0.0f);
        result = kReactionResult;
    }

    if (OptionTest(f, kHurtOptionMask) && f.health > 0.0f && v[3] != 0)
        StartFighterReaction(fighter, 2, LoadFloat(kReactionTwoAmount));

    if (!OptionTest(f, kGaugeOptionMask)) return result;
    const bool idle = f.shortVariables[10] == 0 && v[32] == 0 && v[4] == 0 && v[3] == 0 && v[28] == 0 &&
                      o.byteVariables[28] == 0 && !(v[14] != 0 && v[15] == 0) && scene == flow::kSceneStateFight &&
                      effects::GetPlayerGroundState(GroundContacts(), fighter) == kIdleGroundState;
    if (idle) {
        f.optionReactionGauge = f.optionReactionGauge + LoadFloat(kGaugeFill);
        if (f.optionReactionGauge >= LoadFloat(kOneAddress)) {
            const int32_t i = f.fighterIndex;
            StartFighterReaction(fighter, 3, PlayerOptionValue(i, EntryMask(i, kGaugeOptionMask)));
            f.optionReactionGauge = 0.0f;
            result = kReactionResult;
        }
    } else {
        float gauge = f.optionReactionGauge - LoadFloat(kGaugeDrain);
        if (gauge < 0.0f) gauge = 0.0f;
        f.optionReactionGauge = gauge;
    }
    return result;
}
GUEST_ROUTINE_AT(0x821CB490, RunOptionReactions);

}  // namespace game::fight

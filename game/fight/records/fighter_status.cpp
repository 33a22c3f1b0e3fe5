// Small per-frame state steps of the fighter update task: the timed status
// effect, the part level channel and the match progress variable.
#include "game/fight/records/fighter_status.h"

#include "game/fight/records/fighter_constants.h"
#include "game/fight/collision/collision_parts.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_variables.h"
#include "game/framework/math/math_native.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::fight {

namespace {

// Timed status.
constexpr GuestAddress kRegenerationRate = image::kAt82003F90;
constexpr GuestAddress kDrainRate = image::kAt82003FB4;
constexpr int kStatusShort = 19;
constexpr uint32_t kRegenerateFlag = 0x80;
constexpr uint32_t kDrainFlag = 0x100;

// Part level channel.
constexpr GuestAddress kLevelRateStep = image::kAt82000954;
constexpr GuestAddress kHighestLevelRate = image::kAt82003F84;
constexpr int kLevelVariable = 9;
constexpr int kLevelRateVariable = 10;
constexpr int kLevelChannel = 1;
constexpr int32_t kLevelPartFlag = 20;
constexpr uint16_t kLevelBits = 0xFFFD;
constexpr int32_t kPartDataReady = 5;

// Match progress (the game state's words past its declared fields).
constexpr GuestAddress kCountdownAddress = flow::kGameStateAddress + offsetof(flow::GameState, timerSeconds);  // s32
constexpr GuestAddress kCountdownSwitchAddress =
    flow::kGameStateAddress + offsetof(flow::GameState, timerSetting);                                       // s32
constexpr GuestAddress kStageCountAddress = flow::kGameStateAddress + offsetof(flow::GameState, boutCount);  // s32
constexpr GuestAddress kPartialWeight = image::kAt82000930;
constexpr GuestAddress kProgressScale = image::kAt82003FF4;
constexpr GuestAddress kGapCap = image::kAt8200DED4;
constexpr GuestAddress kLifeGapCap = image::kAt82007034;
constexpr GuestAddress kLifeGapScale = image::kAt8201301C;
constexpr GuestAddress kCountdownScale = image::kAt820040CC;
constexpr int kProgressVariable = 6;

// Departure: a quotient over 0 counts as 0.0: the console divided unguarded and a NaN
// passed the 1.0 cap of the progress value.
float Quotient(float numerator, float denominator) { return denominator == 0.0f ? 0.0f : numerator / denominator; }

}  // namespace

void UpdateTimedStatusEffect(GuestAddress address) {
    GuestPtr<FighterRecord> fighter(address);
    FighterRecord& f = *fighter;
    if (f.float33C > 0.0f) {
        f.float33C = f.float33C - LoadFloat(kFrameStepAddress);
        if (!(f.float33C > 0.0f)) {
            f.word15C4 = 0;
            f.word15C8 = 1;
            f.attackBonus = 0;
            f.attackContactValue = LoadFloat(kOneAddress);
            SetFighterShortVariable(fighter, kStatusShort, 0, 4);
            UpdateFighterMotionValue(fighter);
        }
    }
    // Departure: the console stored time left over the whole time even after a reset
    // left the whole time at 0.0 (an infinity or a NaN that the readers of the
    // fraction took in); a whole time that is not above 0.0 gives 0.0.
    const float total = f.chainTimeTotal;
    f.speedModifier = total > 0.0f ? f.float33C / total : 0.0f;
    const int16_t status = f.shortVariables[kStatusShort];
    if (status >= 1 && status <= 3) {
        const uint32_t flags = Load32(f.params.Address() + 4);
        if (flags & kRegenerateFlag) f.health = f.health + f.damageUnit * LoadFloat(kRegenerationRate);
        if (flags & kDrainFlag) f.health = f.health - f.damageUnit * LoadFloat(kDrainRate);
    }
}
GUEST_ROUTINE_AT(0x821CB288, UpdateTimedStatusEffect);

void UpdatePartLevelChannel(GuestAddress address) {
    GuestPtr<FighterRecord> fighter(address);
    FighterRecord& f = *fighter;
    if (flow::GetGameState()->matchRunning == 0 || f.holdFlag != 0 || f.loadState2 != kPartDataReady) return;
    const GuestAddress part = address + offsetof(FighterRecord, partBlock);
    if (f.byteVariables[27] == 0 && f.byteVariables[61] != 0) {
        const uint16_t bits = static_cast<uint16_t>(static_cast<uint64_t>(f.partBlock.contactMasks[20]) & 0xFFFF);
        float rate = f.floatCurrent[kLevelRateVariable];
        if ((bits & kLevelBits) != 0) {
            rate = rate + LoadFloat(kLevelRateStep);
            if (rate > LoadFloat(kHighestLevelRate)) rate = LoadFloat(kHighestLevelRate);
        } else {
            rate = rate - LoadFloat(kLevelRateStep);
            if (rate < LoadFloat(image::kLowestLevelRate)) rate = LoadFloat(image::kLowestLevelRate);
        }
        f.floatCurrent[kLevelRateVariable] = rate;
        float level = f.floatCurrent[kLevelVariable] + rate;
        if (level < 0.0f) level = 0.0f;
        if (level > LoadFloat(kOneAddress)) level = LoadFloat(kOneAddress);
        f.floatCurrent[kLevelVariable] = level;
        MotionTrack& channel = f.tracks[kLevelChannel];
        channel.blend = level;
        channel.rampFrames = 1;
        channel.weightRow = 12;
        SetPartFlagById(part, kLevelPartFlag, 1);
    } else {
        SetPartFlagById(part, kLevelPartFlag, 0);
        SetFighterFloatPair(fighter, kLevelVariable, 0.0f, 4, LoadFloat(kNoValueFloatAddress));
        SetFighterFloatPair(fighter, kLevelRateVariable, 0.0f, 4, LoadFloat(kNoValueFloatAddress));
    }
}
GUEST_ROUTINE_AT(0x821C8DF0, UpdatePartLevelChannel);

float ComputeModeProgress(GuestPtr<FighterRecord> fighter, float weight) {
    const FighterRecord& f = *fighter;
    const FighterRecord& o = *f.opponent;
    const int16_t m = flow::GetGameState()->gameMode;
    float p = 0.0f;
    if (m == flow::kGameModeArcade || m == flow::kGameModeTimeAttack || m == flow::kGameModeVersus ||
        m == flow::kGameModeChallenger)
        p = Quotient(static_cast<float>(flow::GetGameState()->short22.get()) * LoadFloat(kProgressScale),
                     static_cast<float>(flow::GetGameState()->matchCountSum.get()));
    else if (m == flow::kGameModeTeam || m == flow::kGameModeTeamVersus)
        p = Quotient(static_cast<float>(o.progressIndex.get()) * LoadFloat(kProgressScale),
                     static_cast<float>(f.progressTotal.get()));
    float value;
    if (flow::GetGameState()->byte12 == 0) {
        const int32_t t = flow::GetGameState()->boutNumber;
        const int32_t n = Load<int32_t>(kStageCountAddress);
        auto stages = [&](int32_t first) {
            const int32_t passed = t - first > 0 ? t - first : 0;
            return Quotient(static_cast<float>(passed), static_cast<float>(n - first));
        };
        if (m == flow::kGameModeTeam) value = p + LoadFloat(image::kStageScale) * stages(2);
        else if (m == flow::kGameModeSurvival) value = p + 0.5f * stages(2);
        else if (m == flow::kGameModePractice || m == flow::kGameModeMap) value = 0.0f;
        else value = p + LoadFloat(image::kStageScale) * stages(5);
    } else {
        const int32_t d = o.listB.pushCount - f.listB.pushCount;
        float g = static_cast<float>(d > 0 ? d : 0);
        if (g > LoadFloat(kGapCap)) g = LoadFloat(kGapCap);
        value = framework::native::Fmadd(g, LoadFloat(image::kGapScale), p);
    }
    return value * weight;
}
GUEST_ROUTINE_AT(0x821C8158, ComputeModeProgress);

float ComputeGapAndTimeTerm(GuestPtr<FighterRecord> fighter, float weight) {
    const FighterRecord& f = *fighter;
    float d = f.opponent->health - f.health;
    if (LoadFloat(kLifeGapCap) <= d) d = LoadFloat(kLifeGapCap);
    if (d <= 0.0f) d = 0.0f;
    float r = LoadFloat(kLifeGapScale) * d;
    if (Load<int32_t>(kCountdownSwitchAddress) > 0) {
        const int32_t left = 20 - Load<int32_t>(kCountdownAddress);
        r = framework::native::Fmadd(static_cast<float>(left > 0 ? left : 0), LoadFloat(kCountdownScale), r);
    }
    return r * weight;
}
GUEST_ROUTINE_AT(0x821C83B8, ComputeGapAndTimeTerm);

void UpdateMatchProgressVariable(GuestAddress address) {
    GuestPtr<FighterRecord> fighter(address);
    auto state = flow::GetGameState();
    float v = 0.0f;
    if (state->attractFlag == 0 && state->matchPhase == 1) {
        float w;
        switch (state->sceneState) {
            case flow::kSceneStateRoundDecision:
            case flow::kSceneStateFighterEntrance:
            case flow::kSceneStateCountdown:
            case flow::kSceneStateGameEnd:
            case flow::kSceneStateCharacterScene:
            case flow::kSceneStateFighterChange:
            case flow::kSceneStateSpecialBout:
            case flow::kSceneState14:
                w = LoadFloat(kPartialWeight);
                break;
            case flow::kSceneStateFight:
            case flow::kSceneStateRoundResult:
            case flow::kSceneStateTransition:
            case flow::kSceneStateOpponentWait:
                w = 1.0f;
                break;
            default:
                w = 0.0f;
                break;
        }
        v = ComputeModeProgress(fighter, w) + ComputeGapAndTimeTerm(fighter, w);
        if (1.0f < v) v = 1.0f;
    }
    SetFighterFloatPair(fighter, kProgressVariable, v, 4, LoadFloat(kNoValueFloatAddress));
}
GUEST_ROUTINE_AT(0x821C8460, UpdateMatchProgressVariable);

}  // namespace game::fight

// The hit-chain state and its words, the level float, the contact effect,
// the latched byte variable 53 and the match statistics.
#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/hit_chain.h"

#include "game/doors/effects.h"
#include "game/records/effect_words.h"
#include "game/fight/motion/hit_launch.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::fight {

namespace {

// Hit chain.
constexpr int kChainVariable = 19;
constexpr int kChainFloatPair = 8;
constexpr GuestAddress kChainClockOffset = image::kAt82007E18;
constexpr GuestAddress kChainTimer = image::kAt82004200;
constexpr GuestAddress kChainScaleA = image::kAt82003F4C;       // state 4
constexpr GuestAddress kChainScaleB = image::kAt82000930;       // state 5, of float pair 8
constexpr GuestAddress kResistanceScaleA = image::kAt82003F90;  // attribute bit 11
constexpr GuestAddress kResistanceScaleB = image::kAt82000934;  // attribute bit 12
constexpr uint32_t kResistanceBits = 0x7800;                    // bits 11..14
constexpr uint32_t kResistanceBitA = 0x0800;
constexpr uint32_t kResistanceBitB = 0x1000;

// Level float.
constexpr uint32_t kLevelEntryStride = 8;
constexpr int kReactionKindVariable = 10;

// Contact effect.
constexpr GuestAddress kEffectAngleTable = 0x8252D1B0;  // 16 rows of (angle, yaw offset)
constexpr GuestAddress kEffectSizeOffset = image::kAt82000928;
constexpr GuestAddress kEffectSizeCap = image::kAt8200DECC;
constexpr GuestAddress kEffectSizeScale = image::kAt82008A60;
constexpr GuestAddress kEffectSecondSize = image::kAt82003F88;
constexpr int32_t kGustEffectKind = 2;
constexpr int32_t kStrikeAttackClass = 2;

// Statistics slots.
constexpr int kStatAnyHit = 0;
constexpr int kStatRow = 1;
constexpr int kStatResultOne = 2;
constexpr int kStatContact = 3;
constexpr int kStatThrow = 4;
constexpr int kStatResultEleven = 5;
constexpr int kStatMotionEvent = 6;
constexpr int kStatFrame = 7;
constexpr int kStatReacting = 8;
constexpr int kStatReactionLight = 9;
constexpr int kStatReactionHeavy = 10;
constexpr int kStatReactionFour = 11;
constexpr int kStatReactionFive = 12;

// Adds one to slot k of both statistics blocks while the fight runs; the
// counters wrap as 32-bit integers.
void CountStat(FighterRecord& f, int k) {
    f.matchStatsA[k] = static_cast<int32_t>(static_cast<uint32_t>(f.matchStatsA[k].get()) + 1u);
    f.matchStatsB[k] = static_cast<int32_t>(static_cast<uint32_t>(f.matchStatsB[k].get()) + 1u);
}

bool FightRuns() { return flow::GetGameState()->sceneState == flow::kSceneStateFight; }

// The bone a contact effect shows at, by the hit's contact flags.
int32_t ContactBone(uint32_t m) {
    if (m & 0x06000000u) return 1;
    if (m & 0x01500000u) return (m & 0x00400000u) ? 24 : 23;
    if ((m & 0x0006F0C0u) == 0) return (m & 0x510u) ? 9 : 13;
    return (m & 0x25040u) ? 17 : 21;
}

}  // namespace

void StepFighterLevelFloat(GuestPtr<FighterRecord> fighter, int32_t /*slotIndex*/) {
    FighterRecord& f = *fighter;
    if (!FightRuns()) {
        f.timeScale = LoadFloat(kOneAddress);
        f.blendAmount = LoadFloat(kZeroAddress);
        return;
    }
    const int32_t w = f.shortVariables[kReactionKindVariable];
    const GuestAddress entry = flow::GetGameState()->levelWindowTable + kLevelEntryStride * static_cast<uint32_t>(w);
    const uint8_t* bv = f.byteVariables;
    float level = LoadFloat(kZeroAddress);
    if (bv[27] == 0 && bv[14] == 0 && bv[28] == 0) {
        level = f.blendAmount + LoadFloat(entry);
        if (level > LoadFloat(kOneAddress)) level = LoadFloat(kOneAddress);
        if (level < LoadFloat(kZeroAddress)) level = LoadFloat(kZeroAddress);
    }
    f.blendAmount = level;
    f.timeScale =
        f.shortVariables[0] == 5 ? LoadFloat(kOneAddress) - LoadFloat(entry + 4) * level : LoadFloat(kOneAddress);
}
GUEST_ROUTINE_AT(0x821C7958, StepFighterLevelFloat);

void SpawnContactEffect(GuestPtr<FighterRecord> fighter, GuestAddress record) {
    if (flow::GetGameState()->word12C == 0) return;
    const FighterRecord& f = *fighter;
    const HitDataRecord& h = *GuestPtr<HitDataRecord>(record);
    float t = static_cast<float>(h.vectors[0].speed.get());
    const float t1 = static_cast<float>(h.vectors[1].speed.get());
    const float t5 = static_cast<float>(h.vectors[5].speed.get());
    if (t1 > t) t = t1;
    if (t5 > t) t = t5;
    float e = t + LoadFloat(kEffectSizeOffset);
    if (e > LoadFloat(kEffectSizeCap)) e = LoadFloat(kEffectSizeCap);
    const float size = e * LoadFloat(kEffectSizeScale);
    const float size2 = size * LoadFloat(kEffectSecondSize);

    const Matrix44& bone = *FighterBone(fighter, ContactBone(h.contactFlags));
    GuestStackFrame frame(sizeof(framework::Float4));
    GuestPtr<framework::Float4> point = frame.Alloc<framework::Float4>();
    point->x = bone.m[3][0];
    point->y = bone.m[3][1];
    point->z = bone.m[3][2];
    point->w = LoadFloat(kOneAddress);

    GuestPtr<effects::ForceFieldNode> node =
        effects::SpawnLinkedEffectTask(effects::CurrentForceFieldManager(), kGustEffectKind);
    // Departure: no node was free: nothing is placed (the console wrote through 0).
    if (!node) return;
    const GuestAddress row = kEffectAngleTable + 8u * (static_cast<uint16_t>(h.flags.get()) & 15u);
    const float a = LoadFloat(row);
    const float b = LoadFloat(row + 4);
    const float yaw = f.yaw;
    GuestPtr<effects::GustForceNode> gust(node.Address());
    if (f.actionClass == kStrikeAttackClass)
        effects::StartGustForceA(gust, size, a, yaw + b, point, size2, LoadFloat(kZeroAddress), yaw);
    else effects::StartGustForceB(gust, size, a, yaw + b, point, size2, LoadFloat(kZeroAddress), yaw);
}
GUEST_ROUTINE_AT(0x821C87E8, SpawnContactEffect);

void ComputeHitChainWords(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    int32_t extra = 0, kind = 1, level = 0, limit = 0;
    float scale = LoadFloat(kOneAddress);
    const int32_t bits = f.attackFlag;
    switch (f.shortVariables[kChainVariable]) {
        case 4:
            extra = bits;
            scale = LoadFloat(kChainScaleA);
            kind = 7;
            limit = 3;
            level = 2;
            break;
        case 5:
            scale = f.floatCurrent[kChainFloatPair] * LoadFloat(kChainScaleB) + LoadFloat(kOneAddress);
            kind = 2;
            limit = 2;
            level = 2;
            break;
        case 6:
            level = 1;
            limit = 1;
            break;
        default:
            break;
    }
    const FighterParamRecord& attributes = *f.params;
    if (bits != 0) {
        const int32_t b = attributes.chainLimit;
        if (b >= 1 && limit >= b) extra |= bits;
    }
    const uint32_t flags = attributes.flags;
    if (flags & kResistanceBits) {
        // The resistance is kept finite (0.0 after a reset), so the scale is.
        if (flags & kResistanceBitA) scale = f.speedModifier * LoadFloat(kResistanceScaleA) + LoadFloat(kOneAddress);
        if (flags & kResistanceBitB) scale = f.speedModifier * LoadFloat(kResistanceScaleB) + LoadFloat(kOneAddress);
    }
    f.attackContactValue = scale;
    f.word15C4 = extra;
    f.word15C8 = kind;
    f.attackBonus = level;
}
GUEST_ROUTINE_AT(0x821C8BE0, ComputeHitChainWords);

void AdvanceHitChainState(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    f.speedModifier = LoadFloat(kOneAddress);
    int32_t next, timer;
    float value;
    switch (f.shortVariables[kChainVariable]) {
        case 1:
            next = 4, timer = 180, value = LoadFloat(kOneAddress);
            break;
        case 2: {
            const float clock = f.currentSlot->clock;
            const float n = (clock - LoadFloat(kChainClockOffset)) * LoadFloat(image::kChainClockScale);
            timer = ConvertToS32Saturating(static_cast<double>(LoadFloat(kChainTimer) * (LoadFloat(kOneAddress) + n)));
            next = 5, value = n;
            break;
        }
        case 3:
            next = 6, timer = 90, value = LoadFloat(kOneAddress);
            break;
        default:
            f.attackContactValue = LoadFloat(kOneAddress);
            f.word15C4 = 0;
            f.attackBonus = 0;
            f.word15C8 = 1;
            SetFighterShortVariable(fighter, kChainVariable, 0, 4);
            UpdateFighterMotionValue(fighter);
            f.speedModifier = LoadFloat(kZeroAddress);
            next = 0, timer = -1, value = LoadFloat(kZeroAddress);
            break;
    }
    SetFighterShortVariable(fighter, kChainVariable, next, 3);
    SetFighterFloatPair(fighter, kChainFloatPair, value, 4, LoadFloat(kNoValueFloatAddress));
    const float time = static_cast<float>(timer);
    f.chainTimeTotal = time;
    f.float33C = time;
}
GUEST_ROUTINE_AT(0x821CB150, AdvanceHitChainState);

void SetLatchedVariable53(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    const uint8_t* bv = f.byteVariables;
    if (bv[60] != 0) return;
    SetFighterByteVariable(fighter, 60, 1, 4);
    const bool a = (f.directionMaskB & 0x4004u) != 0;
    const uint32_t h = static_cast<uint16_t>(f.short15A4.get());
    const bool d = (f.buttonsA & 8u) != 0;
    const bool ok = (h & 4u) != 0 || f.count15B8 <= 3;
    int32_t v;
    if ((h & 8u) == 0 && bv[15] != 0) {
        v = a ? 1 : 0;
    } else {
        v = bv[2];
        if (d && ok) {
            if (h & 1u) v = a ? v : 0;
            if ((h & 2u) && a) v = 1;
        }
    }
    SetFighterByteVariable(fighter, 53, v, 4);
    if (h & 3u) {
        const uint32_t m = h & (bv[53] != 0 ? 2u : 1u);
        if (m == 0) return;
        if (d && ok) {
            // Byte +344 (variableBytesB[42]) silences the sound.
            if (f.variableBytesB[42] == 0) effects::PlayPositionalSound23(fighter, 2);
            SetFighterByteVariable(fighter, 54, 1, 4);
        }
    }
    SetFighterByteVariable(fighter, 1, 0, 4);
}
GUEST_ROUTINE_AT(0x821C7698, SetLatchedVariable53);

// ---- the match statistics ----------------------------------------------------------------------

void AddMatchStat1(GuestPtr<FighterRecord> fighter) {
    if (!FightRuns()) return;
    CountStat(*fighter, kStatRow);
    CountStat(*fighter, kStatAnyHit);
}
GUEST_ROUTINE_AT(0x821D8B60, AddMatchStat1);

void AddMatchStat2(GuestPtr<FighterRecord> fighter) {
    if (!FightRuns()) return;
    CountStat(*fighter, kStatResultOne);
    CountStat(*fighter, kStatAnyHit);
}
GUEST_ROUTINE_AT(0x821D8BA8, AddMatchStat2);

void AddMatchStat3(GuestPtr<FighterRecord> fighter) {
    if (!FightRuns()) return;
    CountStat(*fighter, kStatContact);
    CountStat(*fighter, kStatAnyHit);
}
GUEST_ROUTINE_AT(0x821D8BF0, AddMatchStat3);

void AddMatchStat4(GuestPtr<FighterRecord> fighter) {
    if (FightRuns()) CountStat(*fighter, kStatThrow);
}
GUEST_ROUTINE_AT(0x821D8C38, AddMatchStat4);

void AddMatchStat5(GuestPtr<FighterRecord> fighter) {
    if (FightRuns()) CountStat(*fighter, kStatResultEleven);
}
GUEST_ROUTINE_AT(0x821D8C68, AddMatchStat5);

void AddMatchStat6(GuestPtr<FighterRecord> fighter) {
    if (FightRuns()) CountStat(*fighter, kStatMotionEvent);
}
GUEST_ROUTINE_AT(0x821D8C98, AddMatchStat6);

void AddReactionKindStats(GuestPtr<FighterRecord> fighter) {
    if (!FightRuns()) return;
    FighterRecord& f = *fighter;
    CountStat(f, kStatFrame);
    const uint16_t v = static_cast<uint16_t>(f.shortVariables[kReactionKindVariable].get());
    if (v == 0) return;
    CountStat(f, kStatReacting);
    if (v >= 1 && v <= 3) CountStat(f, kStatReactionLight);
    else if (v == 4) CountStat(f, kStatReactionFour);
    else if (v == 5) CountStat(f, kStatReactionFive);
    else if (v >= 6 && v <= 8) CountStat(f, kStatReactionHeavy);
}
GUEST_ROUTINE_AT(0x821D8CC8, AddReactionKindStats);

}  // namespace game::fight

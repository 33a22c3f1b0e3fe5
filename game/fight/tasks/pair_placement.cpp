// The pair task's placement routines: a fighter's position shift, its root
// delta, the pair distance limit and the push share factor.
#include "game/fight/tasks/pair_placement.h"

#include <cmath>

#include "game/fight/records/fighter_constants.h"
#include "game/fight/ground/ground_contact.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/pair_step.h"
#include "game/flow/scenes/character_scene.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::fight {

namespace {

constexpr GuestAddress kPairDistanceLimit = 0x8252CF4C;
constexpr GuestAddress kCharacter19PairLimit = image::kAt82003F88;
constexpr GuestAddress kLeastRootMotion = image::kAt820040EC;
constexpr GuestAddress kStanceLow = image::kAt82003F4C;
constexpr GuestAddress kStanceDown = image::kAt820007DC;
constexpr GuestAddress kStanceBraced = image::kAt82004318;
constexpr GuestAddress kFloat1Rate = image::kMinusOne;

float LengthXZ(float x, float z) { return std::sqrt(framework::native::Fmadd(z, z, x * x)); }

// A fighter's body position and root delta as the vectors the math routines read
// in place (their w lanes are other fields, which the XZ measures ignore).
GuestPtr<Float4> BodyPosition(GuestPtr<FighterRecord> f) {
    return GuestPtr<Float4>(f.Address() + offsetof(FighterRecord, bodyX));
}
GuestPtr<Float4> RootDelta(GuestPtr<FighterRecord> f) {
    return GuestPtr<Float4>(f.Address() + offsetof(FighterRecord, rootDelta));
}

}  // namespace

GuestPtr<Matrix44> BoneOne(GuestAddress buffer) { return GuestPtr<Matrix44>(buffer + 64); }

void ShiftFighterPosition(GuestPtr<FighterRecord> fighter, float x, float y, float z) {
    if (std::isnan(x)) x = 0.0f;
    if (std::isnan(y)) y = 0.0f;
    if (std::isnan(z)) z = 0.0f;
    FighterRecord& f = *fighter;
    f.followLead[0] = x;
    f.followLead[1] = z;
    f.bodyX = f.bodyX - x;
    f.rootHeight = f.rootHeight - y;
    f.bodyZ = f.bodyZ - z;
    f.impactAmount = f.impactAmount + LengthXZ(x, z);
    UpdateGroundForFighter(GroundContacts(), fighter);
}
GUEST_ROUTINE_AT(0x821C7250, ShiftFighterPosition);

void UpdateFighterRootDelta(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    const Matrix44& now = *BoneOne(f.boneMatrices);
    const Matrix44& before = *BoneOne(f.previousBoneMatrices);
    const float half = LoadFloat(kHalfAddress);
    be<float>* smooth[3] = {&f.directionX, &f.directionY, &f.directionZ};
    for (int a = 0; a < 3; ++a) {
        const float d = now.m[3][a] - before.m[3][a];
        f.rootDelta[a] = d;
        const float s = *smooth[a];
        *smooth[a] = s + (d - s) * half;
    }
    if (FighterShared()->stepFlagWords[static_cast<uint32_t>(f.fighterIndex) & 1] == 0) {
        f.drift[0] = f.directionX;
        f.drift[2] = f.directionZ;
    }
}
GUEST_ROUTINE_AT(0x821C7300, UpdateFighterRootDelta);

void LimitPairSeparation(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    FighterRecord& o = *f.opponent;
    const float dist = framework::Vec3DistanceXZ(BodyPosition(fighter), BodyPosition(f.opponent));
    float limit = LoadFloat(kPairDistanceLimit);
    if (flow::IsCharacter19Active() != 0 && flow::GetGameState()->sceneState == flow::kSceneStateFight)
        limit = LoadFloat(kCharacter19PairLimit);
    if (f.byteVariables[50] != 0 || o.byteVariables[50] != 0 || !(dist > limit)) return;
    const float least = LoadFloat(kLeastRootMotion);
    float a = framework::Vec3LengthXZ(RootDelta(fighter));
    float b = framework::Vec3LengthXZ(RootDelta(f.opponent));
    if (a < least) a = least;
    if (b < least) b = least;
    // Departure: with a least root-motion length of 0.0 two fighters that
    // both stand still would divide 0 by 0 and put NaN into the position;
    // they share the pull evenly instead, as two still fighters do with the
    // floor above 0.
    const float both = a * a + b * b;
    const float share = both > 0.0f ? (a * a) / both : LoadFloat(kHalfAddress);
    const float angle = framework::AngleAtan2(f.bodyX - o.bodyX, f.bodyZ - o.bodyZ);
    float s, c;
    framework::native::AngleSinCos(angle, s, c);
    const float pull = (dist - limit) * share;
    f.bodyX = f.bodyX - s * pull;
    f.bodyZ = f.bodyZ - c * pull;
}
GUEST_ROUTINE_AT(0x821C73A8, LimitPairSeparation);

float SetFloatVariable1FromOpponent(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    const FighterRecord& o = *f.opponent;
    const uint8_t* v = f.byteVariables;
    if (v[28] != 0 || o.byteVariables[28] != 0) return 0.0f;
    float factor;
    switch (static_cast<int16_t>(f.shortVariables[0])) {
        case 2:
            factor = LoadFloat(image::kStanceCrouch);
            break;
        case 5:
            factor = LoadFloat(kStanceLow);
            break;
        case 6:
        case 7:
            factor = LoadFloat(kStanceDown);
            break;
        default:
            if (v[32] != 0 || v[4] != 0) factor = v[18] != 0 ? LoadFloat(image::kStanceDownHit) : LoadFloat(kStanceLow);
            else if (v[19] != 0) factor = LoadFloat(kStanceDown);
            else if (v[2] != 0) factor = LoadFloat(image::kStanceCrouch);
            else factor = LoadFloat(kOneAddress);
    }
    if (v[27] != 0) factor = factor * LoadFloat(kStanceBraced);
    const float value = o.floatCurrent[7] * factor;
    SetFighterFloatPair(fighter, 1, value, 4, LoadFloat(kFloat1Rate));
    return value;
}
GUEST_ROUTINE_AT(0x821C74D8, SetFloatVariable1FromOpponent);

}  // namespace game::fight

// Incoming-attack prediction: the attacker's parts, extrapolated a few frames
// ahead, against a circle around the defender's predicted position.
#include "game/fight/collision/attack_prediction.h"

#include <cmath>

#include "game/doors/effects.h"
#include "game/fight/collision/collision_shapes.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_vector.h"
#include "game/records/image_constants.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"

namespace game::fight {

namespace native = framework::native;
using native::Fmadd;
using native::Mat44;
using native::Vec4;

namespace {

constexpr GuestAddress kExtrapolation = image::kTwo;     // also the length of a bone-23 shape
constexpr GuestAddress kReachBase = image::kAt820007DC;  // also the angle factor
constexpr GuestAddress kRiseFloor = image::kAt82000958;
constexpr GuestAddress kLookAhead = image::kAt82003F2C;
constexpr GuestAddress kLargestRadius = image::kAt82003F48;
constexpr GuestAddress kEarlyFactor = image::kAt82003F4C;  // also the default weapon scale
constexpr GuestAddress kWeaponScaleBase = image::kAt82003FD0;
constexpr GuestAddress kFixedAngleLimit = image::kAt82003FF4;
constexpr GuestAddress kFacingLimit = image::kAt820069F4;
constexpr GuestAddress kRiseDecay = image::kAt82006F1C;
constexpr GuestAddress kSmallestReset = image::kAt82006F24;

// Bone of each part number, -1 for a shape part.
constexpr int8_t kPartBones[27] = {5,  2,  3,  14, 9,  13, 17, 21, 7,  11, 8,  12, 15, 19,
                                   16, 20, -1, -1, -1, 0,  -1, -1, -1, -1, -1, -1, -1};

Vec4 Add(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Vec4 Sub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
Vec4 Scale(const Vec4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
Vec4 Flat(Vec4 v) {
    v.y = 0.0f;
    return v;
}
float Length(const Vec4& v) { return std::sqrt(native::LengthSq3(v)); }

float Clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

Vec4 Translation(GuestAddress bones, int b) {
    const Matrix44& m = *GuestPtr<Matrix44>(bones + 64u * static_cast<uint32_t>(b));
    return {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
}

Mat44 RotationY(float angle) {
    Mat44 m{};
    native::SetAxisRotation(m, native::Axis::Y, angle);
    return m;
}

void Reset(IncomingAttackState& s) {
    s.clock = 0;
    s.predicted = 0;
    s.smallestDistance = LoadFloat(kSmallestReset);
}

int32_t Truncate(float v) { return ConvertToS32Saturating(static_cast<double>(v)); }

uint32_t SpecialMask(int16_t kind) {
    switch (kind) {
        case 3:
        case 4:
        case 5:
        case 6:
        case 11:
        case 15:
        case 20:
        case 22:
        case 23:
            return 0x005000F1u;
        case 25:
            return 0x007000F1u;
        case 27:
            return 0x017000F1u;
        default:
            return 0x003000F1u;
    }
}

bool HasShape(const PartListOwner& block, int32_t id) {
    for (GuestPtr<CollisionShape> s = block.contactFirst; s; s = s->next)
        if (s->partId == static_cast<uint8_t>(id)) return true;
    return false;
}

}  // namespace

float PredictIncomingAttack(GuestPtr<FighterRecord> defender) {
    const FighterRecord& d = *defender;
    const GuestPtr<FighterRecord> attacker = d.opponent;
    const FighterRecord& a = *attacker;
    IncomingAttackState& state = *IncomingAttack(static_cast<uint8_t>(a.fighterIndex));
    const GuestAddress action = a.action.Address();
    const int32_t clock = Truncate(a.slots[1].latchedClock);
    const int32_t t41 = effects::GetScriptVariable(attacker, 41);
    const int32_t t42 = effects::GetScriptVariable(attacker, 42);
    const uint8_t* av = a.byteVariables;
    const uint8_t* dv = d.byteVariables;

    // The attack.
    uint32_t mask, posture;
    int32_t first, last, source = 1;
    if (action != 0) {
        mask = Load32(action + 4);
        posture = Load16(action + 50);
        first = static_cast<int16_t>(Load16(action + 54));
        last = static_cast<int16_t>(Load16(action + 56));
    } else {
        const int16_t s3 = a.shortVariables[3], s19 = a.shortVariables[19], s22 = a.shortVariables[22];
        if (s3 == 1 || (s3 == 8 && s22 == 9)) {
            source = 1;
        } else if (s3 == 0 && s19 != 1 && s19 != 2 && s19 != 3 && av[14] == 0 && av[0] == 1 &&
                   static_cast<uint32_t>(t42) >= 3 && static_cast<uint32_t>(t41) > 4) {
            source = 2;
        } else {
            Reset(state);
            return 0.0f;
        }
        posture = 7;
        first = 0;
        last = Truncate(a.tracks[1].clipFrames);  // the special state's last active frame
        mask = SpecialMask(a.colourA);
    }
    // The window.
    if (clock > last || (clock < first / 4 && clock < first - 5)) {
        Reset(state);
        return 0.0f;
    }
    // The posture it can hit.
    uint32_t p;
    if (dv[2] != 0 || dv[53] != 0) p = 2;
    else if (dv[3] != 0) p = 4;
    else if (dv[4] == 0) p = 1;
    else p = 0x40;
    if ((p & posture) == 0) {
        Reset(state);
        return 0.0f;
    }
    // The defender's body.
    const GuestAddress dBones = d.boneMatrices;
    const Vec4 dPos{d.position[0], d.position[1], d.position[2], d.position[3]};
    float maxd = 0.0f;
    const bool wide = a.shortVariables[22] == 8 || (posture & 0x06u) != 0;
    for (int b : {5, 9, 13, 18, 22}) {
        if ((b == 18 || b == 22) && !wide) continue;
        const Vec4 t = Translation(dBones, b);
        const float dist = Length({t.x - dPos.x, 0.0f, t.z - dPos.z, 1.0f});
        if (dist > maxd) maxd = dist;
    }
    if (a.shortVariables[22] == 8) maxd = maxd * LoadFloat(image::kBodyFactorState8);
    const float bodyR = maxd + LoadFloat(image::kBodyMargin);
    // Distance bookkeeping.
    float rise = state.rise * LoadFloat(kRiseDecay);
    if (rise < LoadFloat(kRiseFloor)) rise = 0.0f;
    state.rise = rise;
    const float dist = a.fighterDistance;
    float slack;
    if (state.smallestDistance > dist) {
        state.smallestDistance = dist;
        slack = state.rise;
    } else {
        slack = dist - state.smallestDistance;
        if (slack > state.rise) state.rise = slack;
    }
    // Look-ahead.
    const float look = LoadFloat(kLookAhead);
    const Vec4 mvA = Scale({a.directionX, a.directionY, a.directionZ, 0.0f}, look);
    const Vec4 mvD = Scale({d.directionX, d.directionY, d.directionZ, 0.0f}, look);
    const float ext = slack + LoadFloat(kReachBase);
    Vec4 fwdA = native::TransformNormal(RotationY(a.yaw), {0.0f, 0.0f, ext, 0.0f});
    const Vec4 fwdD = native::TransformNormal(RotationY(d.yaw), {0.0f, 0.0f, ext, 0.0f});
    const float facingDot = native::Dot3(fwdA, fwdD);
    fwdA = Add(fwdA, mvA);
    const Vec4 aNext = Add({a.position[0], a.position[1], a.position[2], a.position[3]}, mvA);
    const Vec4 dNext = Flat(Add(dPos, mvD));
    // Segment mode.
    int mode = 0;
    if (source != 2 && a.attackValues[0] <= a.attackValues[1]) {
        if (clock > t41 && dv[58] != 0 && std::fabs(facingDot) > LoadFloat(kFacingLimit)) return 0.0f;
        mode = (action != 0 && (Load16(action + 52) & 0x0010u)) ? 2 : 1;
    }
    // The parts, from the highest mask bit down.
    const GuestAddress aBones = a.boneMatrices;
    const GuestAddress aPrevious = Load32(attacker.Address() + kFighterPreviousBoneSetOffset);
    const float one = LoadFloat(image::kOne);
    bool threat = false;
    for (int i = 26; i >= 0 && !threat; --i) {
        if (!((mask >> i) & 1u)) continue;
        Vec4 points[3];
        int n = 1;
        const int bone = kPartBones[i];
        if (bone >= 0) {
            const Vec4 cur = Translation(aBones, bone);
            Vec4 step = Sub(cur, Translation(aPrevious, bone));
            if (clock < first) step = Scale(step, LoadFloat(kEarlyFactor));
            points[0] = Flat(Add(Add(cur, step), fwdA));
        } else {
            Vec4 base, tip, prevBase, prevTip;
            if (source == 1 && a.colourB == 11 && i >= 20 && i <= 23) {
                const int tipBone = i == 21 ? 27 : 31;
                base = Translation(aBones, 23);
                tip = Translation(aBones, tipBone);
                prevBase = Translation(aPrevious, 23);
                prevTip = Translation(aPrevious, tipBone);
            } else if (source == 1) {
                // Departure: a part no shape
                // carries is skipped (the console tested stale stack values).
                if (!HasShape(a.partBlock, i)) continue;
                GuestStackFrame frame(64);
                GuestPtr<Float4> out(frame.Take(64, 16));
                GetShapeEndPoints(GuestPtr<PartListOwner>(attacker.Address() + offsetof(FighterRecord, partBlock)), i,
                                  out);
                base = native::Load(out[0]);
                tip = native::Load(out[1]);
                prevBase = native::Load(out[2]);
                prevTip = native::Load(out[3]);
            } else if (i >= 20 && i <= 23) {
                const int holder = i <= 21 ? 23 : 24;
                const Vec4 along{(i == 20 || i == 22) ? LoadFloat(kExtrapolation) : one, 0.0f, 0.0f, 1.0f};
                const Mat44 cur = native::Load(*GuestPtr<Matrix44>(aBones + 64u * holder));
                const Mat44 prev = native::Load(*GuestPtr<Matrix44>(aPrevious + 64u * holder));
                base = Translation(aBones, holder);
                tip = native::TransformPoint(cur, along);
                prevBase = Translation(aPrevious, holder);
                prevTip = native::TransformPoint(prev, along);
            } else {
                continue;  // no points are set up for it: skipped (see above)
            }
            float scale = LoadFloat(kWeaponScaleBase);
            if (a.colourA == 11) {
                scale = action == 0 ? LoadFloat(kEarlyFactor)
                                    : Fmadd(static_cast<float>(static_cast<int16_t>(Load16(action + 58)) - 10),
                                            LoadFloat(image::kWeaponScaleSlope), LoadFloat(kWeaponScaleBase));
            }
            const float radius = Clamp(scale * Length(Sub(tip, base)), one, LoadFloat(kLargestRadius));
            base = Flat(base), tip = Flat(tip), prevBase = Flat(prevBase), prevTip = Flat(prevTip);
            if (radius + ext + bodyR > dist) {
                float ang = std::fabs(static_cast<float>(a.angle1668));
                if (clock <= t41) ang = ang * LoadFloat(kReachBase);
                const float limit =
                    mode == 0
                        ? LoadFloat(kFixedAngleLimit)
                        : Clamp(LoadFloat(image::kAngleLimitIntercept) - dist * LoadFloat(image::kAngleLimitSlope),
                                LoadFloat(image::kAngleLimitLow), LoadFloat(image::kAngleLimitHigh));
                if (ang < limit) {
                    threat = true;
                    break;
                }
            }
            n = 3;
            if (mode == 0) {
                const Vec4 u = native::Normalize3(Sub(tip, base));
                const Vec4 w = native::Normalize3(Sub(prevTip, base));
                const float au = framework::AngleAtan2(u.z, u.x);
                const float aw = framework::AngleAtan2(w.z, w.x);
                const Mat44 r = RotationY(aw - au);
                const Vec4 d1 = native::TransformNormal(r, Scale(u, radius));
                const Vec4 d0 = native::TransformNormal(r, d1);
                const Vec4 moved = Add(base, fwdA);
                points[0] = Add(moved, d0);
                points[1] = Add(moved, d1);
                points[2] = tip;
            } else {
                const float k = LoadFloat(kExtrapolation);
                Vec4 base2 = Add(base, Scale(Sub(base, prevBase), k));
                Vec4 tip2 = Add(tip, Scale(Sub(tip, prevTip), k));
                if (mode == 1) {
                    const float cap = radius + one;
                    for (Vec4* v : {&base2, &tip2}) {
                        const Vec4 off = Sub(*v, aNext);
                        const float len = Length(off);
                        if (len > cap) *v = Add(aNext, Scale(off, cap / len));
                    }
                }
                const Vec4 span = Sub(tip2, base2);
                const float len = Length(span);
                if (len > radius) tip2 = Add(base2, Scale(span, radius / len));
                points[0] = tip2;
                points[1] = base2;
                points[2] = tip;
            }
        }
        for (int k = 0; k < n && !threat; ++k)
            if (Length(Sub(dNext, points[k])) < bodyR) threat = true;
        if (!threat && n == 3) {
            for (int k = 1; k <= 2 && !threat; ++k) {
                const Vec4 e = native::Normalize3(Sub(points[k], points[k - 1]));
                const float t = native::Dot3(e, Sub(dNext, points[k - 1]));
                if (t > 0.0f && t <= one) {
                    const Vec4 q = Add(points[k - 1], Scale(e, t));
                    if (Length(Sub(q, dNext)) < bodyR) threat = true;
                }
            }
        }
    }
    if (threat) {
        state.clock = clock;
        state.predicted = 1;
    } else if (state.clock < clock && state.predicted != 0) {
        threat = true;
    }
    if (!threat) return 0.0f;
    const int32_t limit = source == 1 ? first - 5 : last - 4;
    return clock >= limit ? 1.0f : static_cast<float>(clock) / static_cast<float>(limit);
}
GUEST_ROUTINE_AT(0x8210CD88, PredictIncomingAttack);

}  // namespace game::fight

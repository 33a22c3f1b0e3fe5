// The fighters' ground contact record, surface level, ground heights,
// impacts and landings.
#include "game/fight/ground/ground_contact.h"

#include <cmath>

#include "game/doors/effects.h"
#include "game/fight/ground/ground.h"
#include "game/fight/ground/stage_contacts.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_native.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/sound/stage_ambience.h"

namespace game::fight {

namespace {

using framework::native::Load;
using framework::native::Store;
using framework::native::Vec4;

inline Vec4 PointOf(GuestPtr<FighterRecord> f, int32_t id) { return effects::FighterPointPosition(f, id); }

inline Vec4 BoneTranslation(GuestPtr<FighterRecord> f, uint32_t bone) {
    return Load(*GuestPtr<Float4>(effects::FighterBankMatrix(f, bone) + 48u));
}

inline Vec4 Sub4(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

inline uint32_t FrameCounter() { return input::PadTime()->frameCounter; }

// The lift and touch heights of the fighter's body.
// Departure: a body number outside the table (which the console read unchecked)
// has none.
bool ContactThresholds(GuestPtr<FighterRecord> f, float& lift, float& touch) {
    const int32_t body = f->bodyNumber;
    constexpr int32_t entries =
        sizeof(g_groundImageData.contactThresholds) / sizeof(g_groundImageData.contactThresholds[0]);
    if (body < 0 || body >= entries) return false;
    lift = g_groundImageData.contactThresholds[body][0];
    touch = g_groundImageData.contactThresholds[body][1];
    return true;
}

}  // namespace

// ---- routines in guest-address order ------------------------------------------------

GUEST_PENDING_AT(0x821247D0, UpdateGroundForFighter,
                 (GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter), record, fighter);

void InitGroundContactRecord(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter0,
                             GuestPtr<FighterRecord> fighter1) {
    GroundContactRecord& r = *record;
    const GuestPtr<FighterRecord> fighters[2] = {fighter0, fighter1};
    for (int i = 0; i < 2; ++i) {
        const GuestPtr<FighterRecord> f = fighters[i];
        r.contactState[i][0] = 1;
        r.contactState[i][1] = 1;
        r.impactBoneWord[i] = 8;
        r.bodyValues[i].b = f->poseState.lowerBodyScale;
        r.bodyValues[i].a = f->poseState.upperBodyScale;
        r.surfaceLevel[i] = 1.0f;
        r.var4Copy[i] = 0;
        r.surfaceLevelDone[i] = 0;
        r.surfaceLevelPhase[i] = 0;
        r.previousLowMarker[i] = 0;
        r.contactFlag[i] = 0;
        r.spare158[i] = 0;
        r.var18Copy[i] = 0;
        r.point37Lower[i] = 0;
        r.spare170[i] = 0;
        r.spare178[i] = 0;
        r.previousMiddleMarker[i] = -1;
    }
    for (int i = 0; i < 2; ++i) {
        Store(r.previousPoints[i].pointA, PointOf(fighters[i], kContactPointA));
        Store(r.previousPoints[i].pointB, PointOf(fighters[i], kContactPointB));
    }
    for (int i = 0; i < 2; ++i) {
        r.zoneMiddleMarker[i] = 0;
        r.zoneHighMarker[i] = 3;
        r.zoneLowMarker[i] = 0;
        r.zoneExtraMarker[i] = 0;
    }
}
GUEST_ROUTINE_AT(0x82125C68, InitGroundContactRecord);

void MeasureFighterGroundHeights(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter) {
    GroundContactRecord& r = *record;
    const int32_t i = fighter->fighterIndex;
    const float w = g_groundImageData.contactHeightBias * r.bodyValues[i].b;
    const float root = fighter->rootHeight;
    r.contactHeight[i][0] = BoneTranslation(fighter, 21).y - root - w;
    r.contactHeight[i][1] = BoneTranslation(fighter, 17).y - root - w;
    const Vec4 b2 = BoneTranslation(fighter, 2);
    const float g = GetGroundPlane(b2.x, b2.z, GuestPtr<Float4>(GuestAddress{0}), 0, 0);
    r.bone2GroundHeight[i] = b2.y - g;
    const Vec4 p = PointOf(fighter, kContactPointA);
    Store(r.pointDeltas[i].pointA, Sub4(p, Load(r.previousPoints[i].pointA)));
    Store(r.previousPoints[i].pointA, p);
    const Vec4 q = PointOf(fighter, kContactPointB);
    Store(r.pointDeltas[i].pointB, Sub4(q, Load(r.previousPoints[i].pointB)));
    Store(r.previousPoints[i].pointB, q);
}
GUEST_ROUTINE_AT(0x82125E10, MeasureFighterGroundHeights);

void TrackFighterPointsOnGround(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter) {
    const GroundImageData& k = g_groundImageData;
    GroundContactRecord& r = *record;
    const Vec4 p21 = PointOf(fighter, kContactPointA);
    const Vec4 p17 = PointOf(fighter, kContactPointB);
    const Vec4 p5 = PointOf(fighter, 5);
    const Vec4 p2 = PointOf(fighter, 2);
    const Vec4 p37 = PointOf(fighter, 37);
    const Vec4 p38 = PointOf(fighter, 38);
    const int32_t i = fighter->fighterIndex;
    r.var4Copy[i] = fighter->byteVariables[4];
    r.contactFlag[i] = 0;
    r.point37Lower[i] = p37.y < p38.y ? 1 : 0;
    const GuestPtr<Float4> noPlane(GuestAddress{0});
    const float heights[2] = {GetGroundUnderFighterPoint(fighter, kContactPointA, noPlane),
                              GetGroundUnderFighterPoint(fighter, kContactPointB, noPlane)};
    const int32_t slotPoints[2] = {kContactPointA, kContactPointB};
    const float near = LoadFloat(kKind13DeepDepthAddress);  // `ContactNearHeight`
    const GuestPtr<Float4> scratch = GroundProbePoints();
    if (fighter->byteVariables[22] != 0 && fighter->byteVariables[19] == 0 && p37.y - heights[0] > near &&
        p37.y - heights[1] > near) {
        for (int s = 0; s < 2; ++s) {
            const int32_t kind = r.contactSurfaceKind[i][s];
            if (ClassifyPointContact(record, fighter, s) != 2) continue;
            sound::PlayGroundContactSound(fighter.Address(), s, kind, 30);
            Vec4 p = PointOf(fighter, slotPoints[s]);
            Store(*scratch, p);
            if (p.y - heights[s] < near) {
                float lift = 0.0f, touch = 0.0f;
                ContactThresholds(fighter, lift, touch);
                p.y = p.y - lift;
                Store(*scratch, p);
                if (kind == 5 && (FrameCounter() & 1u))
                    CallRegistered<&effects::EmitFreeSlotParticles>(scratch, int32_t{1});
                if (Stage()->groundEffectSuppressed[i] == 0)
                    CallRegistered<&effects::EmitTrackedPointDust>(fighter, slotPoints[s], kind);
            }
        }
    }
    Store(r.points[i].pointA, p21);
    Store(r.points[i].pointB, p17);
    Store(r.point5[i], p5);
    Store(r.point2[i], p2);
    r.var18Copy[i] = fighter->byteVariables[18];
    const GuestPtr<flow::StageSelection> stage = flow::CurrentStage();
    if (stage->stageKind != 15 || stage->stageVariant < 8) return;
    const uint32_t frame = FrameCounter();
    if (frame & 1u) {
        for (int s = 0; s < 2; ++s) {
            if (r.contactSurfaceKind[i][s] != 10) continue;
            const Vec4 p = PointOf(fighter, slotPoints[s]);
            Store(*scratch, p);
            if (p.y - heights[s] < near)
                CallRegistered<&effects::EmitTrackedPointDust>(fighter, slotPoints[s], int32_t{10});
        }
        return;
    }
    const uint32_t pair = (frame / 2u) % 5u;
    GuestStackFrame locals(16);
    const GuestPtr<be<uint32_t>> kind(locals.Alloc<be<uint32_t>>().Address());
    for (int j = 0; j < 2; ++j) {
        const int32_t id = k.groundEffectPointPairs[2 * pair + j];
        const Vec4 p = PointOf(fighter, id);
        Store(*scratch, p);
        if (!(p.y < k.splashTestHeight)) continue;
        *kind = 0xFFFFFFFFu;  // no kind reported
        GetGroundPlane(p.x, p.z, noPlane, 0, kind.Address());
        if (*kind == 10u) CallRegistered<&effects::EmitTrackedPointDust>(fighter, id, int32_t{10});
    }
}
GUEST_ROUTINE_AT(0x82125F50, TrackFighterPointsOnGround);

void UpdateFighterSurfaceLevel(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter) {
    const GroundImageData& k = g_groundImageData;
    GroundContactRecord& r = *record;
    const int32_t i = fighter->fighterIndex;
    const float* t = k.surfaceLevelTable[flow::CurrentStage()->stageKind & 31];
    const float rest = t[0], low = t[1], high = t[2], exit1 = t[3], hold1 = t[4], exit2 = t[5], hold2 = t[6];
    const float legDivisor = t[7], holdDivisor = t[8];
    const int32_t m = r.zoneLowMarker[i];
    const float level = r.surfaceLevel[i];
    // One leg: glide toward the target (the candidate is stored), then clamp.
    auto leg = [&](float target, float divisor, float lo, float hi) {
        const float x = level + (target - level) / divisor;
        r.surfaceLevel[i] = x;
        const float result = x < lo ? lo : (x > hi ? hi : x);
        r.surfaceLevel[i] = result;
        return result;
    };
    auto done = [&](float result, float target) {
        if (std::fabs(result - target) < k.surfaceLevelEpsilon) r.surfaceLevelDone[i] = 1;
    };
    if (m == 1 || m == 2) {
        if (r.previousLowMarker[i] != m) r.surfaceLevelDone[i] = 0;
        const float entry = m == 1 ? low : high;
        if (r.surfaceLevelDone[i] == 0) done(leg(entry, legDivisor, low, high), entry);
        else if (m == 1) leg(hold1, holdDivisor, low, hold1);
        else leg(hold2, holdDivisor, hold2, high);
        r.surfaceLevelPhase[i] = m;
    } else {
        if (r.previousLowMarker[i] != 0) r.surfaceLevelDone[i] = 0;
        const int32_t phase = r.surfaceLevelPhase[i];
        if (phase == 1 || phase == 2) {
            const float exit = phase == 1 ? exit1 : exit2;
            if (r.surfaceLevelDone[i] == 0) done(leg(exit, legDivisor, low, high), exit);
            else leg(rest, holdDivisor, phase == 1 ? rest : exit2, high);
        }
    }
    render::SetFloatSlots268(render::LightEnvironmentPointer(), static_cast<uint32_t>(i + 1), r.surfaceLevel[i]);
    r.previousLowMarker[i] = m;
}
GUEST_ROUTINE_AT(0x82126498, UpdateFighterSurfaceLevel);

void UpdateStageForFighters(GuestPtr<FighterRecord> fighter0, GuestPtr<FighterRecord> fighter1) {
    const GuestPtr<GroundContactRecord> record = GroundContacts();
    GroundContactRecord& r = *record;
    const bool a0 = fighter0->active != 0u;
    const bool a1 = fighter1->active != 0u;
    if (a0) UpdateFighterSurfaceLevel(record, fighter0);
    if (a1) UpdateFighterSurfaceLevel(record, fighter1);
    const int32_t id = flow::CurrentStage()->stageId;
    const bool high = id == kHighMarkerCueStageA || id == kHighMarkerCueStageB;
    const bool active = Stage()->groundActiveFlag != 0;
    int32_t marker[2], previous[2];
    for (int i = 0; i < 2; ++i) {
        marker[i] = !active ? 0 : (high ? int32_t{r.zoneHighMarker[i]} : int32_t{r.zoneMiddleMarker[i]});
        previous[i] = high ? r.previousHighMarker[i] : r.previousMiddleMarker[i];
    }
    if ((marker[0] != previous[0] && a0) || (marker[1] != previous[1] && a1)) {
        const int32_t v0 = a0 ? (high ? 3 - marker[0] : marker[0]) : 0;
        const int32_t v1 = a1 ? (high ? 3 - marker[1] : marker[1]) : 0;
        int32_t n = v0 > v1 ? v0 : v1;
        // Departure: 3 minus a high marker above 3 is negative, which read before the
        // console's level table; the index is kept inside the table.
        constexpr int32_t levels = sizeof(g_groundImageData.surfaceCueLevels) / sizeof(float);
        if (n < 0) n = 0;
        if (n >= levels) n = levels - 1;
        sound::FadeChannelWithDefaults(kSurfaceCueChannel, g_groundImageData.surfaceCueStartLevel,
                                       g_groundImageData.surfaceCueLevels[n], kSurfaceCueFrames);
    }
    for (int i = 0; i < 2; ++i) {
        r.previousHighMarker[i] = r.zoneHighMarker[i];
        r.previousMiddleMarker[i] = r.zoneMiddleMarker[i];
    }
}
GUEST_ROUTINE_AT(0x82126988, UpdateStageForFighters);

// ---- routines without a known address -------------------------------------------------

void EmitGroundImpactEffects(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter) {
    const GroundImageData& k = g_groundImageData;
    const int32_t i = fighter->fighterIndex;
    StageRecord& stage = *Stage();
    if (stage.groundImpactAccumulator[i] > k.impactThreshold && fighter->byteVariables[52] == 0) {
        const GuestPtr<be<int32_t>> bones = ImpactBoneList();
        bones[2] = record->impactBoneWord[i] == 7 ? 5 : -1;
        const GuestPtr<Float4> probe = GroundProbePoints() + 1;
        GuestStackFrame locals(16);
        const GuestPtr<be<uint32_t>> face(locals.Alloc<be<uint32_t>>().Address());
        // The list is image data: a list without its end mark stops after
        // as many entries as a skeleton has bones.
        for (int e = 0; e < kSkeletonBoneCount; ++e) {
            const int32_t b = bones[e];
            if (b == -1) break;
            Vec4 p = BoneTranslation(fighter, static_cast<uint32_t>(b));
            p.w = 1.0f;
            Store(*probe, p);
            probe->y = LookUpGroundFace(StageGroundGrid(), p.x, p.z, face, 0);
            CallRegistered<&effects::EmitSurfaceParticles>(probe, int32_t{record->contactSurfaceKind[i][b & 1]},
                                                           int32_t{1}, 1.0f);
        }
        if (stage.groundEffectSuppressed[i] == 0) {
            sound::PlayPositionalSound(fighter.Address(), 39, 1, 0, k.impactSoundLevel);
            stage.groundEffectSuppressed[i] = 1;
        }
        stage.groundImpactAccumulator[i] = 0.0f;
    }
    if (fighter->impactAmount < k.impactRearmLevel && stage.groundEffectSuppressed[i] != 0) {
        stage.groundImpactAccumulator[i] = 0.0f;
        stage.groundEffectSuppressed[i] = 0;
    }
    stage.groundImpactAccumulator[i] = stage.groundImpactAccumulator[i] + fighter->impactAmount;
    fighter->impactAmount = 0.0f;
}
GUEST_ROUTINE(EmitGroundImpactEffects);

int32_t ClassifyPointContact(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter, int32_t slot) {
    GroundContactRecord& r = *record;
    const int32_t i = fighter->fighterIndex;
    float lift, touch;
    if (!ContactThresholds(fighter, lift, touch)) return 0;
    const float h = r.contactHeight[i][slot];
    const int32_t st = r.contactState[i][slot];
    if (h > lift) {
        r.contactState[i][slot] = 4;
        return st == 1 ? 3 : 0;
    }
    if (h < touch) {
        r.contactState[i][slot] = 1;
        return st == 4 ? 2 : 0;
    }
    return 0;
}
GUEST_ROUTINE(ClassifyPointContact);

}  // namespace game::fight

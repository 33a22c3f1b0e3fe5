// Fighters held against the stage: point lists, extent points, wall state,
// the wall pass, the ground under a fighter, edge probes and the per-frame
// stage update.
#include "game/fight/ground/stage_contacts.h"

#include <cmath>

#include "game/doors/effects.h"
#include "game/records/root_frame_points.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/facing.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/player_setup.h"
#include "game/render/collision/collision_geometry.h"

namespace game::fight {

namespace {

using framework::native::Dot3;
using framework::native::Load;
using framework::native::Store;
using framework::native::Vec4;

inline Vec4 PointOf(GuestPtr<FighterRecord> f, int32_t id) { return effects::FighterPointPosition(f, id); }

inline GuestAddress BoneMatrixAddress(GuestPtr<FighterRecord> f, uint32_t bone) {
    return effects::FighterBankMatrix(f, bone);
}
inline Vec4 BoneTranslation(GuestPtr<FighterRecord> f, uint32_t bone) {
    return Load(*GuestPtr<Float4>(BoneMatrixAddress(f, bone) + 48));
}

// Moves the fighter by (vx, vz): x and z of the translation of each of its
// 32 bone matrices; y never changes.
void MoveFighter(GuestPtr<FighterRecord> f, float vx, float vz) {
    for (uint32_t b = 0; b < kSkeletonBoneCount; ++b) {
        const GuestPtr<Float4> t(BoneMatrixAddress(f, b) + 48);
        t->x = t->x + vx;
        t->z = t->z + vz;
    }
}

inline uint32_t FrameCounter() { return input::PadTime()->frameCounter; }
inline bool Byte(GuestPtr<FighterRecord> f, int n) { return f->byteVariables[n] != 0; }
inline int16_t Short(GuestPtr<FighterRecord> f, int n) { return f->shortVariables[n]; }
inline float ProbeDistance() { return LoadFloat(kProbeDistanceAddress); }
inline uint32_t FaceWordAt(GuestAddress face) { return Load32(face + 12); }
inline GuestAddress FaceAddress(int32_t index) {
    return StageGroundGrid()->faces.Address() + static_cast<GuestAddress>(index) * 64;
}
inline Vec4 Sub4(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Vec4 Add4(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Vec4 Scale4(const Vec4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }

// x, y, z normalised when they have a length; false (nothing changed) for a
// zero or non-finite vector.
bool NormalizeGuarded(Vec4& v) {
    const float lengthSq = framework::native::LengthSq3(v);
    if (!(lengthSq > 0.0f) || !std::isfinite(lengthSq)) return false;
    v = framework::native::Normalize3(v);
    return true;
}

// The turn between consecutive edge probes: the rotation of the quaternion
// of Euler angles (0, `ProbeTurnAngle`, 0).
framework::native::Mat44 ProbeTurn() {
    GuestStackFrame locals(16 + 64);
    const GuestPtr<framework::Quaternion> q = locals.Alloc<framework::Quaternion>();
    const GuestPtr<framework::Matrix44> m = locals.Alloc<framework::Matrix44>();
    framework::QuatFromEulerXYZ(q, 0.0f, g_groundImageData.probeTurnAngle, 0.0f);
    framework::QuatToMat44(m, q);
    return Load(*m);
}

// One edge probe: passes over a kind-12 face (mode 2); `height` is what the
// lookup answered.
bool Kind12Under(const Vec4& q, float& height) {
    GuestStackFrame locals(16);
    const GuestPtr<be<uint32_t>> face = locals.Alloc<be<uint32_t>>();
    height = LookUpGroundFace(StageGroundGrid(), q.x, q.z, face, 2);
    const GuestAddress f = *face;
    return f != 0 && GroundSurfaceKind(FaceWordAt(f)) == 12;
}

// The three probes around p with the scaled direction d, asked in order;
// `d` ends turned twice. `failHeight` is the lookup's height at the first
// probe that fails.
bool ProbeSet(const Vec4& p, Vec4& d, float& failHeight) {
    const framework::native::Mat44 turn = ProbeTurn();
    for (int n = 0; n < 3; ++n) {
        if (n > 0) d = framework::native::TransformNormal(turn, d);
        if (!Kind12Under(Add4(p, d), failHeight)) return false;
    }
    return true;
}

void SetByte(GuestPtr<FighterRecord> f, int32_t n, int32_t value) { SetFighterByteVariable(f, n, value, kSourcePair); }

}  // namespace

// ---- routines in guest-address order ------------------------------------------------

void ResetStagePointData(GuestPtr<StageRecord> record) {
    StageRecord& r = *record;
    for (int i = 0; i < 2; ++i) {
        r.stageUpdateCounter[i] = 0;
        for (int p = 0; p < 49; ++p) {
            Store(r.pointPositions[i][p], Vec4{});
            r.pointPassResults[i][p] = 0;
            r.pointEdgeFlags[i][p] = 0;
        }
    }
}
GUEST_ROUTINE_AT(0x821241E8, ResetStagePointData);

void HookUpStageForMatch(GuestPtr<FighterRecord> fighter0, GuestPtr<FighterRecord> fighter1) {
    ResetStagePointData(Stage());
    InitGroundContactRecord(GroundContacts(), fighter0, fighter1);
    for (const GuestPtr<FighterRecord> f : {fighter0, fighter1}) {
        SetFighterByteVariable(f, 51, 0, 0);
        SetFighterByteVariable(f, 52, 0, 0);
        SetFighterByteVariable(f, 50, 0, 0);
    }
    FighterStageWord()[0] = 0;
    FighterStageWord()[1] = 0;
}
GUEST_ROUTINE_AT(0x82126CB0, HookUpStageForMatch);

int32_t UpdateFighterStageContacts(GuestPtr<FighterRecord> fighter, int32_t link, int32_t) {
    const GroundImageData& k = g_groundImageData;
    const int32_t i = fighter->fighterIndex;
    StageRecord& st = *Stage();
    if (static_cast<uint32_t>(i) > 1u || st.groundContactFlag == 0 || st.groundActiveFlag == 0) return 0;
    const GuestPtr<FighterRecord> o = fighter->opponent;
    const bool g = Byte(fighter, 28) || Byte(o, 28);
    UpdateFighterExtentPoints(Stage(), fighter);
    // The count is guest data: never more than the list holds.
    int32_t n = st.trackedPointCount;
    if (n < 0) n = 0;
    if (n > 49) n = 49;
    int32_t d = link;
    if (Byte(fighter, 49) || Byte(o, 49)) {
        if (Byte(o, 50) || (Byte(o, 49) && (Byte(o, 32) || Byte(o, 4)))) d = 0;
    } else if (Byte(o, 50) && !g) {
        d = 0;
    }
    if (Short(fighter, 0) == 12) ResetFighterExtentPoints(i);
    const int32_t c = st.stageUpdateCounter[i];
    st.stageUpdateCounter[i] = c + 1;
    int32_t r = 0;
    if (c > 0) {
        const uint16_t s0 = static_cast<uint16_t>(Short(fighter, 0));
        const uint16_t s2 = static_cast<uint16_t>(Short(fighter, 2));
        const uint16_t upper720 =
            static_cast<uint16_t>(Load32(fighter.Address() + offsetof(FighterRecord, floatRate) + 20) >> 16);
        const bool quiet = (upper720 == 0 || Short(fighter, 18) != 0) && s2 <= 2 && (s0 == 0 || s0 > 4);
        if (!quiet) CollideFighterPointWithWalls(fighter, 1, kSegmentPass, d);
        for (int32_t kk = 0; kk < n; ++kk) {
            const int32_t p = static_cast<int32_t>(uint32_t{st.trackedPointIds[kk]});
            if (p == 2 && Byte(fighter, 3)) CollideFighterPointWithWalls(fighter, 0, kSegmentPass, d);
            if (Byte(fighter, 39) && p >= 33 && p <= 36) continue;
            if (p >= 45) {
                if (Byte(fighter, 3) || Byte(fighter, 63) || Byte(fighter, 4) || Byte(fighter, 32)) continue;
                const int16_t s10 = Short(fighter, 10);
                if (d == 0 && ((p == 48 && s10 == 8) || (p == 46 && s10 == 5) || (p == 47 && s10 == 4))) continue;
            }
            const int32_t res = CollideFighterPointWithWalls(fighter, kk, kPointPass, d);
            if (r == 0) r = res;
        }
    }
    {
        GuestStackFrame locals(16);
        const GuestPtr<Float4> pos = locals.Alloc<Float4>();
        const GuestPtr<Float4> front(Stage().Address() + offsetof(StageRecord, fighterFrontDirection) + 16u * i);
        for (int32_t kk = 0; kk < n; ++kk) {
            const uint32_t p = st.trackedPointIds[kk];
            // Departure: point ids past 48 have no slot in the record (the console wrote
            // into the fields behind it).
            if (p > 48) continue;
            const Vec4 v = PointOf(fighter, static_cast<int32_t>(p));
            Store(*pos, v);
            Store(st.pointPositions[i][p], v);
            st.pointEdgeFlags[i][p] = IsPointSurroundedByKind12(pos, front, ProbeDistance());
        }
    }
    st.point2GroundHeight[i] = GetGroundUnderFighterPoint(fighter, 2, GuestPtr<Float4>(GuestAddress{0}));
    const int16_t s9 = Short(fighter, 9);
    const bool tilting = s9 == 17 || s9 == 18;
    if (tilting) {
        const Vec4 v = Load(st.wallSlamPlane[i]);
        SetFighterParamFloats(fighter.Address(), framework::AngleAtan2(v.x, v.z) - fighter->yaw);
        if (st.wallReaction[i] == kSlamFacingWall) SetFighterParamFloats(fighter.Address(), k.halfTurn);
        const float scale = st.wallReaction[i] == kSlamBackToWall ? k.backTiltFactor : 1.0f;
        const GuestPtr<framework::Matrix44> tilt(fighter.Address() + offsetof(FighterRecord, bodyTiltMatrix));
        framework::Mat44RotationX(tilt, scale * framework::AngleAtan2(v.y, std::sqrt(1.0f - v.y * v.y)));
    }
    int32_t t = st.tiltRamp[i];
    if (t == 0) {
        if (tilting) t = 1;
    } else if (t > 0) {
        if (!tilting) t = -1;
    } else if (t - 1 < -32) {
        t = 0;
    }
    st.tiltRamp[i] = t;
    if (t != 0) {
        float w;
        if (t > 0) {
            w = static_cast<float>(t) * k.tiltRampUpStep;
            st.tiltRamp[i] = t + 1;
        } else {
            w = static_cast<float>(t) * k.tiltRampDownStep + 1.0f;
            st.tiltRamp[i] = t - 1;
        }
        if (Byte(fighter, 18)) w = 0.0f;
        else w = w < 0.0f ? 0.0f : (w > k.tiltWeightMax ? k.tiltWeightMax : w);
        const int32_t face = st.wallSlamFace[i];
        if (face >= 0 && face < StageGroundGrid()->header->faceCount) {
            const int32_t reaction = st.wallReaction[i];
            if (reaction != kSlamBackToWall && reaction != kSlamFacingWall) return r;
            GuestStackFrame locals(16);
            const GuestPtr<Float4> pos = locals.Alloc<Float4>();
            Store(*pos, PointOf(fighter, reaction == kSlamBackToWall ? 38 : 37));
            const GuestAddress fa = FaceAddress(face);
            const float dist = CallRegistered<&effects::PointPlaneDistance>(fa, pos);
            const Vec4 nrm = Load(*GuestPtr<Float4>(fa + 48));
            const float m = -(w * dist);
            MoveFighter(fighter, m * nrm.x, m * nrm.z);
            if (d != 0) MoveFighter(o, m * nrm.x, m * nrm.z);
        }
    }
    const int32_t h = UpdateFighterGroundHeight(fighter);
    if (g) return r;
    const bool e1 = Byte(fighter, 59) && Byte(fighter, 50) && !Byte(fighter, 3);
    const bool e2 = h != 0 && Byte(fighter, 3) && !(*StageFloorLevel() > fighter->rootHeight && !Byte(fighter, 32));
    if (!e1 && !e2) return r;
    const float factor = st.lastContactKind[i] == 13 ? k.kind13PushFactor : k.edgePushFactor;
    const Vec4 plane = Load(st.lastContactPlane[i]);
    MoveFighter(fighter, plane.x * factor, plane.z * factor);
    return r;
}
GUEST_ROUTINE_AT(0x82127D30, UpdateFighterStageContacts);

void UpdatePairStageContacts(GuestPtr<FighterRecord> fighterA, GuestPtr<FighterRecord> fighterB, int32_t link,
                             GuestPtr<be<int32_t>> outA, GuestPtr<be<int32_t>> outB) {
    auto anyEdge = [](int32_t index) {
        for (int p = 0; p < 49; ++p)
            if (Stage()->pointEdgeFlags[index][p] != 0) return true;
        return false;
    };
    if (!(Byte(fighterA, 28) || Byte(fighterB, 28) || link == 0)) {
        if (Byte(fighterB, 3) && anyEdge(1)) {
            *outB = UpdateFighterStageContacts(fighterB, link, 0);
            *outA = UpdateFighterStageContacts(fighterA, 0, 1);
            return;
        }
        if (Byte(fighterA, 3) && anyEdge(0)) {
            *outA = UpdateFighterStageContacts(fighterA, link, 0);
            *outB = UpdateFighterStageContacts(fighterB, 0, 1);
            return;
        }
    }
    *outA = UpdateFighterStageContacts(fighterA, link, 0);
    *outB = UpdateFighterStageContacts(fighterB, link, 1);
}
GUEST_ROUTINE_AT(0x82128448, UpdatePairStageContacts);

// ---- routines without a known address: point lists -----------------------------------

void ResetStageRecord(GuestPtr<StageRecord> record) {
    StageRecord& r = *record;
    r.trackedPointCount = 0;
    for (int i = 0; i < 2; ++i) {
        r.pointSegmentCounts[i] = 0;
        r.fighterGroundValueA[i] = 0.0f;
        r.clearedB90[i] = 0.0f;
        r.wallReaction[i] = 0;
        r.wallSlamFace[i] = 0;
        Store(r.fighterFrontDirection[i], Vec4{0.0f, 0.0f, 1.0f, 0.0f});
        for (int j = 0; j < 8; ++j) r.cleared6E0[i][j] = 0.0f;
        r.clearedBC0[i][0] = 0.0f;
        r.clearedBC0[i][1] = 0.0f;
        r.clearedBD0[i][0] = 0;
    }
    r.kind12PushThreshold = LoadFloat(kProbeDistanceAddress);
    r.otherPushThreshold = LoadFloat(kKind13DeepDepthAddress);
    ResetStagePointData(record);
}
GUEST_ROUTINE(ResetStageRecord);

void AddTrackedPoints(GuestPtr<StageRecord> record, int32_t first) {
    // A variadic routine: the ids after `first` are spilled into their
    // argument save slots so that they form one list.
    GuestContext& context = CurrentContext();
    const GuestAddress sp = static_cast<GuestAddress>(context.r1);
    for (uint32_t slot = 2; slot < kArgumentRegisterCount; ++slot)
        Store64(ArgumentSlot(sp, slot), context.r(static_cast<int>(3 + slot)));
    if (first < 1 || first > 49) return;
    StageRecord& r = *record;
    auto append = [&](int32_t id) {
        // Departure: the list holds 49 ids; the console did not check (nor did it need
        // to with its own list), here a longer list is cut there.
        const int32_t count = r.trackedPointCount;
        if (count < 0 || count >= 49) return false;
        r.trackedPointIds[count] = static_cast<uint32_t>(id);
        r.trackedPointCount = count + 1;
        return true;
    };
    if (!append(first)) return;
    for (uint32_t slot = 2;; ++slot) {
        const int32_t id = static_cast<int32_t>(Load32(ArgumentSlot(sp, slot) + 4));
        if (id < 0 || id > 49) return;
        if (!append(id)) return;
    }
}
GUEST_ROUTINE(AddTrackedPoints);

void AddPointSegment(GuestPtr<StageRecord> record, int32_t index, int32_t first, int32_t second) {
    StageRecord& r = *record;
    const int32_t n = r.pointSegmentCounts[index];
    if (n > 7) return;
    r.pointSegments[index][n][0] = static_cast<uint32_t>(first);
    r.pointSegments[index][n][1] = static_cast<uint32_t>(second);
    r.pointSegmentCounts[index] = n + 1;
}
GUEST_ROUTINE(AddPointSegment);

void SetUpStagePointLists() {
    ResetStageRecord(Stage());
    CallGuest<void>(GUEST_ADDRESS_OF(AddTrackedPoints), Stage(), 32, 3, 38, 37, 20, 16, 35, 36, 33, 34, 45, 48, 47, 46,
                    2, -1);
    for (int32_t i = 0; i < 2; ++i) {
        AddPointSegment(Stage(), i, 44, effects::kContactMidpoint);
        AddPointSegment(Stage(), i, kContactPointA, kContactPointB);
        AddPointSegment(Stage(), i, 3, 15);
    }
}
GUEST_ROUTINE(SetUpStagePointLists);

// ---- extent points ---------------------------------------------------------------------

int32_t UpdateFighterExtentPoints(GuestPtr<StageRecord>, GuestPtr<FighterRecord> fighter) {
    const GroundImageData& k = g_groundImageData;
    const int32_t i = fighter->fighterIndex;
    StageRecord& st = *Stage();
    const float yaw = fighter->yaw;
    const bool turned = std::fabs(st.previousFighterYaw[i] - yaw) > k.turnResetAngle;
    st.previousFighterYaw[i] = yaw;
    const framework::native::Mat44 toLocal =
        framework::native::InverseRigid(Load(*GuestPtr<framework::Matrix44>(BoneMatrixAddress(fighter, 0))));
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    for (const int32_t id : k.extentSourcePoints) {
        if (id == -1) break;
        const Vec4 q = framework::native::TransformPoint(toLocal, PointOf(fighter, id));
        minX = q.x < minX ? q.x : minX;
        maxX = q.x > maxX ? q.x : maxX;
        minZ = q.z < minZ ? q.z : minZ;
        maxZ = q.z > maxZ ? q.z : maxZ;
    }
    // Extent e: 0 minimum z (point 45), 1 maximum x (46), 2 minimum x (47), 3 maximum z (48).
    const int side = i == 0 ? 0 : 1;
    be<float>* stored[4] = {
        &effects::RootFramePointFor(45)->fighter[side].z, &effects::RootFramePointFor(46)->fighter[side].x,
        &effects::RootFramePointFor(47)->fighter[side].x, &effects::RootFramePointFor(48)->fighter[side].z};
    const float measured[4] = {minZ, maxX, minX, maxZ};
    if (turned) {
        for (int e = 0; e < 4; ++e) *stored[e] = measured[e];
        return 1;
    }
    for (int e = 0; e < 4; ++e) {
        const bool minimum = e == 0 || e == 2;
        const float s = *stored[e];
        const GuestPtr<be<int32_t>> counter = ExtentShrinkCounter(e, i);
        if (minimum ? measured[e] < s : measured[e] > s) {
            *stored[e] = measured[e];
            *counter = 0;
        } else {
            const int32_t before = *counter;
            *counter = before + 1;
            if (before > 40) {
                const float def = minimum ? k.extentMinimumDefault : k.extentMaximumDefault;
                *stored[e] = s + (def - s) * k.extentRelaxRate;
            }
        }
    }
    return 0;
}
GUEST_ROUTINE(UpdateFighterExtentPoints);

void ResetFighterExtentPoints(int32_t index) {
    const int side = index == 0 ? 0 : 1;
    for (int32_t id = 45; id <= 48; ++id) {
        const GuestPtr<effects::RootFramePointBlock> b = effects::RootFramePointFor(id);
        b->fighter[side] = b->spare;
    }
    for (int e = 0; e < 4; ++e) *ExtentShrinkCounter(e, index) = 0;
}
GUEST_ROUTINE(ResetFighterExtentPoints);

// ---- wall contact state ------------------------------------------------------------------

void RecordWallContact(GuestPtr<StageRecord> record, GuestPtr<FighterRecord> fighter, GuestPtr<Float4> plane,
                       int32_t face, int32_t kind) {
    StageRecord& r = *record;
    const int32_t i = fighter->fighterIndex;
    const Vec4 p2 = PointOf(fighter, 2);
    const Vec4 n = Load(*plane);
    Store(r.lastContactPlane[i], n);
    Store(r.point2ContactPlane[i], Vec4{n.x, n.y, n.z, -Dot3(n, p2)});
    r.fighterGroundFace[i] = face;
    r.lastContactKind[i] = kind;
}
GUEST_ROUTINE(RecordWallContact);

void UpdateFighterFrontDirection(GuestPtr<StageRecord> record, GuestPtr<FighterRecord> fighter) {
    const int32_t i = fighter->fighterIndex;
    Vec4 d = Sub4(PointOf(fighter, 37), PointOf(fighter, 2));
    // Departure: points 37 and 2 at one place give no direction: the previous one is
    // kept (the console normalised the zero vector and kept NaN).
    if (!NormalizeGuarded(d)) return;
    Store(record->fighterFrontDirection[i], d);
}
GUEST_ROUTINE(UpdateFighterFrontDirection);

void UpdateWallRelativeYaw(GuestPtr<StageRecord> record, GuestPtr<FighterRecord> fighter, GuestPtr<Float4> plane) {
    const GroundImageData& k = g_groundImageData;
    const int32_t i = fighter->fighterIndex;
    const float d = (framework::AngleAtan2(plane->x, plane->z) - fighter->yaw) * k.fullCircle;
    record->fighterGroundValueB[i] = d;
    if (d > k.halfCircle) record->fighterGroundValueB[i] = d - k.fullCircle;
    else if (d < k.negativeHalfCircle) record->fighterGroundValueB[i] = d + k.fullCircle;
}
GUEST_ROUTINE(UpdateWallRelativeYaw);

int32_t OrientFighterToWall(GuestPtr<FighterRecord> fighter) {
    const GroundImageData& k = g_groundImageData;
    const int32_t i = fighter->fighterIndex;
    StageRecord& st = *Stage();
    const Vec4 n = Load(st.lastContactPlane[i]);
    const Vec4 d = Load(st.fighterFrontDirection[i]);
    SetFighterParamFloats(fighter.Address(), framework::AngleAtan2(n.x, n.z) - fighter->yaw);
    float t;
    int32_t reaction;
    if (Dot3(d, n) < 0.0f) {
        SetFighterParamFloats(fighter.Address(), k.halfTurn);
        t = 1.0f;
        reaction = kSlamFacingWall;
    } else {
        t = k.backTiltFactor;
        reaction = kSlamBackToWall;
    }
    const float pitch = framework::AngleAtan2(n.y, std::sqrt(1.0f - n.y * n.y));
    framework::Mat44RotationX(
        GuestPtr<framework::Matrix44>(fighter.Address() + offsetof(FighterRecord, bodyTiltMatrix)), t * pitch);
    fighter->wallPoseWord = 1;
    st.wallReaction[i] = reaction;
    return reaction;
}
GUEST_ROUTINE(OrientFighterToWall);

float WallPushBlendWeight(float deviation, float threshold) {
    const GroundImageData& k = g_groundImageData;
    const float probe = ProbeDistance();
    float a = std::fabs(deviation) * k.blendDeviationScale;
    a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    const float t = threshold;
    if (a < t) return a * (probe / t);
    if (a < t + probe) return a + (probe - t);
    if (a < t + k.blendBreakB) return (a - t - k.blendOffsetB) * k.blendSlopeB;
    if (a < t + k.blendBreakC) return a + (k.blendOffsetC - t);
    return (a * probe + k.blendOffsetC - t) / (k.blendEnd - t);
}
GUEST_ROUTINE(WallPushBlendWeight);

// ---- the wall pass -----------------------------------------------------------------------

int32_t CollideFighterPointWithWalls(GuestPtr<FighterRecord> fighter, int32_t k, int32_t mode, int32_t link) {
    const GroundImageData& c = g_groundImageData;
    const int32_t i = fighter->fighterIndex;
    StageRecord& st = *Stage();
    const int32_t p = static_cast<int32_t>(uint32_t{st.trackedPointIds[k]});
    int32_t u = 0;
    auto finish = [&]() {
        st.pointPassResults[i][k] = u;
        return u;
    };
    if (mode >= 3 || mode < 0) return finish();
    int32_t skip = 15;
    const GuestPtr<PlayerSetupTable> setup = GetPlayerSetupTable();
    if ((PlayerSetupMask(i) & setup->entries[i].stageMask) != 0 && !Byte(fighter, 28) && !Byte(fighter, 20)) skip = 12;
    const GuestPtr<FighterRecord> opponent = fighter->opponent;
    const float groundLevel = fighter->groundLevel;
    GuestStackFrame locals(16 * 3 + 64 + 16);
    const GuestPtr<Float4> lineA = locals.Alloc<Float4>();
    const GuestPtr<Float4> lineB = locals.Alloc<Float4>();
    const GuestPtr<Float4> target = locals.Alloc<Float4>();
    const GuestPtr<GroundFace> faceCopy = locals.Alloc<GroundFace>();
    const GuestPtr<be<uint32_t>> word = locals.Alloc<be<uint32_t>>();
    for (int pass = 0; pass < 2; ++pass) {
        Vec4 p0, p1;
        if (mode == kSegmentPass) {
            p0 = PointOf(fighter, static_cast<int32_t>(uint32_t{st.pointSegments[i][k][0]}));
            p1 = PointOf(fighter, static_cast<int32_t>(uint32_t{st.pointSegments[i][k][1]}));
            if (k == 0) skip = 12;
        } else {
            if (k == 0 && Byte(fighter, 49)) skip = 12;
            p1 = PointOf(fighter, p);
            p0 = Load(st.pointPositions[i][p]);
        }
        p0.y += c.wallMargin;
        p1.y += c.wallMargin;
        float best;
        const int32_t face = CastAcrossGroundCells(p0, p1, 0, skip, best);
        if (p == 2) UpdateFighterFrontDirection(Stage(), fighter);
        if (face < 0) return finish();
        const Vec4 hit = framework::native::Lerp4(p0, p1, best);
        const GuestAddress fa = FaceAddress(face);
        const GuestPtr<Float4> planePtr(fa + 48);
        const Vec4 n = Load(*planePtr);
        const int32_t kind =
            face < StageGroundGrid()->header->faceCount ? static_cast<int32_t>(GroundSurfaceKind(FaceWordAt(fa))) : 0;
        const uint32_t frame = FrameCounter();
        if (st.wallYawFrame[i] < frame) {
            st.wallYawFrame[i] = frame;
            UpdateWallRelativeYaw(Stage(), fighter, planePtr);
        }
        if (kind == 12) {
            if ((mode == kSegmentPass && k == 0) || Byte(fighter, 49) || Byte(fighter, 50) || Byte(fighter, 51))
                return finish();
        } else if (kind == 13) {
            const float depth = groundLevel - p1.y;
            const bool goOn = Byte(fighter, 51) || depth > LoadFloat(kKind13DeepDepthAddress) ||
                              (depth > ProbeDistance() && Byte(fighter, 18)) || Byte(fighter, 50);
            if (!goOn) return finish();
        } else if (mode == kSegmentPass) {
            const Vec4 q = Add4(hit, n);
            *word = 0;
            GetGroundPlane(q.x, q.z, GuestPtr<Float4>(GuestAddress{0}), 2, word.Address());
            if (*word == 12u) return finish();
        }
        RecordWallContact(Stage(), fighter, planePtr, face, kind);
        if (mode == kPointPass) {
            if (kind == 12) {
                enum { kHeight, kLowPoint, kApproach } test = kHeight;
                if (p == 2 || p == 3 || p == 16 || p == 20) {
                    test = kLowPoint;
                } else if (p == 33 || p == 35) {
                    if (!Byte(fighter, 3) &&
                        !CallRegistered<&effects::IsPointOffSurfaceKind12>(fighter, p == 33 ? 35 : 33))
                        test = kApproach;
                }
                const float above = p1.y - groundLevel;
                if (test == kHeight) {
                    if (Short(fighter, 0) != 12 && above > c.kind12ContactHeight) return finish();
                } else if (test == kLowPoint) {
                    if (Byte(fighter, 27) && above > c.kind12ContactHeight) return finish();
                    if (!(Byte(fighter, 32) && Byte(fighter, 9) && !Byte(fighter, 4))) {
                        *word = 0;
                        LookUpGroundFace(StageGroundGrid(), p1.x, p1.z, word, 2);
                        const GuestAddress under = *word;
                        if (under != 0 && GroundSurfaceKind(FaceWordAt(under)) == 12) {
                            if (above > 0.0f) {
                                const float push = c.kind12PushScale * (1.0f - (above < 1.0f ? above : 1.0f));
                                MoveFighter(fighter, push * n.x, push * n.z);
                            } else if (above < c.kind12ExitDepth) {
                                return finish();
                            }
                        }
                    }
                }
            }
            if (st.approachFrame[i] < frame) {
                st.approachFrame[i] = frame;
                const Vec4 m = Sub4(PointOf(fighter, 2), Load(st.pointPositions[i][2]));
                st.fighterGroundValueA[i] =
                    std::fabs(framework::AngleAtan2(m.x, m.z) - framework::AngleAtan2(n.x, n.z)) * c.fullCircle -
                    c.halfCircle;
            }
        }
        u = kWallContact;
        if (mode == kPointPass && Byte(fighter, 39) && kind < 12 && k < 6) {
            const float h2 = PointOf(fighter, 2).y - groundLevel;
            if (std::fabs(st.fighterGroundValueA[i]) < c.slamApproachLimit && c.slamMaxHeight > h2 && h2 > c.halfTurn) {
                if (FrameCounter() - st.wallSlamFrame[i] > 60u)
                    CallRegistered<&effects::SpawnScriptEffect>(fighter, int32_t{0x110A}, int32_t{0xF064}, int32_t{50},
                                                                int32_t{223}, int32_t{0}, int32_t{1});
                const uint32_t now = FrameCounter();
                if (now - st.wallSlamFrame[i] > 60u) {
                    st.wallSlamFrame[i] = now;
                    st.wallSlamFace[i] = face;
                    Store(st.wallSlamPlane[i], n);
                }
                st.wallReaction[i] = 1;
                u = OrientFighterToWall(fighter);
            }
        }
        const float s = Dot3(Sub4(p1, p0), n);
        if (mode == kPointPass && s >= 0.0f) return finish();
        if (mode == kSegmentPass && s >= 0.0f) {
            const Vec4 swap = p0;
            p0 = p1;
            p1 = swap;
            p0.w = 1.0f;
            p1.w = 1.0f;
        }
        Vec4 a, b;
        if (std::fabs(n.y) < c.planeEpsilon) {
            a = {p0.x, p1.y, p0.z, p0.w};
            b = p1;
        } else {
            a = {hit.x, p1.y, hit.z, hit.w};
            b = Add4(p1, Scale4(Vec4{n.x, 0.0f, n.z, n.w}, c.probeTopHeight));
        }
        Store(*lineA, a);
        Store(*lineB, b);
        if (!IntersectLinePlane(planePtr, lineA, lineB, target)) return finish();
        Vec4 correction = Sub4(Load(*target), p1);
        float length = std::sqrt(framework::native::LengthSq3(correction));
        if (length < c.planeEpsilon) length = c.wallMargin;
        correction = Scale4(correction, (length + c.wallMargin) / length);
        if (mode == kPointPass && pass == 0) {
            Store(*lineA, p1);  // the point, for the distance
            Vec4 v;
            float dist;
            if (n.y < c.planeEpsilon) {
                dist = CallRegistered<&effects::PointPlaneDistance>(fa, lineA);
                v = n;
            } else {
                *faceCopy = *GuestPtr<GroundFace>(fa);
                Vec4 flat{n.x, 0.0f, n.z, n.w};
                flat = framework::native::Normalize3(flat);
                Store(faceCopy->plane, flat);
                Store(faceCopy->vertex0, hit);
                dist = CallRegistered<&effects::PointPlaneDistance>(faceCopy.Address(), lineA);
                v = flat;
            }
            v = Scale4(v, c.wallMargin - dist);
            if (std::sqrt(framework::native::LengthSq3(v)) < c.halfTurn) {
                const float f = Byte(fighter, 65) ? 1.0f
                                                  : WallPushBlendWeight(st.fighterGroundValueA[i],
                                                                        kind == 12 ? float{st.kind12PushThreshold}
                                                                                   : float{st.otherPushThreshold});
                correction = framework::native::Lerp4(correction, v, f);
            }
        } else if (mode == kSegmentPass) {
            const float scale = k == 0 ? c.tiltRampUpStep : (k == 1 ? c.segmentPushScale1 : 1.0f);
            correction = Scale4(correction, scale);
        }
        MoveFighter(fighter, correction.x, correction.z);
        if (link != 0) MoveFighter(opponent, correction.x, correction.z);
    }
    return finish();
}
GUEST_ROUTINE(CollideFighterPointWithWalls);

// ---- ground under a fighter ------------------------------------------------------------

float LookUpFighterRootGround(GuestPtr<GroundGrid> grid, GuestPtr<FighterRecord> fighter,
                              GuestPtr<be<uint32_t>> faceOut) {
    const GroundImageData& k = g_groundImageData;
    *faceOut = 0;
    const Vec4 root = BoneTranslation(fighter, 1);
    WriteProbe(root.x, root.z);
    float result = k.noGroundHeight;
    // A grid no stage ever set up has no header: nothing under the root.
    if (!grid->header) return result;
    const GroundGridHeader& h = *grid->header;
    if (root.x < h.minimumX || root.x > h.maximumX) {
        grid->word10 = 0;
        grid->word14 = 0;
        return result;
    }
    const int32_t i = fighter->fighterIndex;
    const bool kind4WasSet = Byte(fighter, 52);
    bool kind12Under = false, kind4Above = false;
    const int32_t cell = ConvertToS32Saturating((root.x - h.minimumX) / h.cellSize);
    const GuestAddress row = cell < h.cellCount ? FindGroundRow(grid, cell, root.z) : 0;
    if (row != 0) {
        const GroundRow& r = *GuestPtr<GroundRow>(row);
        for (int s = 0; s < kGroundRowSlots; ++s) {
            const uint16_t index = r.faces[s];
            if (index == kGroundFaceListEnd) break;
            const GuestAddress fa = grid->faces.Address() + index * 64u;
            if (!IsPointInFaceXZ(grid, GroundProbePoints(), GuestPtr<GroundFace>(fa))) continue;
            UpdateFighterFaceAttributes(GroundContacts(), i, fa);
            const uint32_t w = FaceWordAt(fa);
            if (GroundFaceClass(w) == kMarkerFaceClass) continue;
            const float height = GroundFaceHeight(fa);
            const uint32_t kind = GroundSurfaceKind(w);
            if (kind == 12) {
                if (height > root.y) SetByte(fighter, 51, 1);
                kind12Under = true;
                continue;
            }
            if (kind == 4) {
                if (height > root.y) {
                    kind4Above = true;
                    if (!kind4WasSet && FighterStageWord()[i] == 0) {
                        CallRegistered<&effects::SpawnGroundImpactEffects>(fighter);
                        FighterStageWord()[i] = 1;
                    }
                }
                continue;
            }
            *faceOut = fa;
            result = height;
            break;
        }
    }
    grid->word10 = 0;
    grid->word14 = 0;
    SetByte(fighter, 50, kind12Under ? 1 : 0);
    SetByte(fighter, 52, kind4Above ? 1 : 0);
    return result;
}
GUEST_ROUTINE(LookUpFighterRootGround);

void UpdateFighterFaceAttributes(GuestPtr<GroundContactRecord> record, int32_t index, GuestAddress face) {
    if (face == 0) return;
    GroundContactRecord& r = *record;
    const uint32_t w = FaceWordAt(face);
    const uint32_t frame = FrameCounter();
    struct Marker {
        uint32_t value;
        be<int32_t>* field;
        be<uint32_t>* stamp;
    };
    const Marker markers[4] = {{(w >> 24) & 0xF, &r.zoneMiddleMarker[index], &r.middleMarkerFrame[index]},
                               {(w >> 28) & 0xF, &r.zoneHighMarker[index], &r.highMarkerFrame[index]},
                               {(w >> 12) & 0xF, &r.zoneLowMarker[index], &r.lowMarkerFrame[index]},
                               {(w >> 16) & 0xF, &r.zoneExtraMarker[index], &r.extraMarkerFrame[index]}};
    for (const Marker& m : markers) {
        if (*m.stamp != frame && m.value != kNoMarker) {
            *m.field = static_cast<int32_t>(m.value);
            *m.stamp = frame;
        }
    }
}
GUEST_ROUTINE(UpdateFighterFaceAttributes);

namespace {

// The surface kind under the root and the last safe position of point 2,
// after a root lookup that accepted `face`.
void RecordRootFace(GuestPtr<FighterRecord> fighter, GuestAddress face) {
    const int32_t i = fighter->fighterIndex;
    const Vec4 p2 = PointOf(fighter, 2);
    if (face == 0) return;
    const uint32_t kind = GroundSurfaceKind(FaceWordAt(face));
    GroundContacts()->rootSurfaceKind[i] = static_cast<int32_t>(kind);
    if (kind != 12) Store(Stage()->lastSafePoint2[i], p2);
}

}  // namespace

void RecordFighterGroundKind(GuestPtr<FighterRecord> fighter) {
    if (Stage()->groundActiveFlag == 0) return;
    GuestStackFrame locals(16);
    const GuestPtr<be<uint32_t>> face = locals.Alloc<be<uint32_t>>();
    LookUpFighterRootGround(StageGroundGrid(), fighter, face);
    RecordRootFace(fighter, *face);
}
GUEST_ROUTINE_AT(0x82124BB8, RecordFighterGroundKind);

float GetGroundUnderFighterPoint(GuestPtr<FighterRecord> fighter, int32_t point, GuestPtr<Float4> planeOut) {
    const GroundImageData& k = g_groundImageData;
    if (Stage()->groundLoadedFlag != 0 && Stage()->groundActiveFlag != 0) {
        const Vec4 p = PointOf(fighter, point);
        GuestStackFrame locals(16);
        const GuestPtr<be<uint32_t>> face = locals.Alloc<be<uint32_t>>();
        *face = 0;
        const float h = LookUpGroundFace(StageGroundGrid(), p.x, p.z, face, 0);
        if (h <= k.lowestGroundHeight) return k.noGroundHeight;
        const GuestAddress f = *face;
        if (f != 0) {
            const int32_t kind = static_cast<int32_t>(GroundSurfaceKind(FaceWordAt(f)));
            GroundContactRecord& r = *GroundContacts();
            const int32_t i = fighter->fighterIndex;
            if (point == 1) r.rootSurfaceKind[i] = kind;
            else if (point == kContactPointB) r.contactSurfaceKind[i][1] = kind;
            else if (point == kContactPointA) r.contactSurfaceKind[i][0] = kind;
            if (planeOut) *planeOut = GuestPtr<GroundFace>(f)->plane;
        }
        return h;
    }
    if (planeOut) Store(*planeOut, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    const Vec4 b = BoneTranslation(fighter, static_cast<uint32_t>(point));
    if (b.x < k.flatGroundMinimum || b.x > k.flatGroundMaximum || b.z < k.flatGroundMinimum ||
        b.z > k.flatGroundMaximum)
        return k.noGroundHeight;
    return 0.0f;
}
GUEST_ROUTINE(GetGroundUnderFighterPoint);

// ---- edge probes ---------------------------------------------------------------------------

int32_t UpdateFighterGroundHeight(GuestPtr<FighterRecord> fighter) {
    const GroundImageData& k = g_groundImageData;
    if (Stage()->groundActiveFlag == 0) return 0;
    GuestStackFrame locals(16);
    const GuestPtr<be<uint32_t>> face = locals.Alloc<be<uint32_t>>();
    const float g = LookUpFighterRootGround(StageGroundGrid(), fighter, face);
    const Vec4 p2 = PointOf(fighter, 2);
    RecordRootFace(fighter, *face);
    int32_t result = 0;
    bool all12 = false;
    float e = k.noGroundHeight;
    if (Byte(fighter, 50)) {
        result = 1;
        Vec4 d = Sub4(PointOf(fighter, 37), p2);
        d.y = 0.0f;
        // Departure: point 37 straight above point 2 gives no direction to probe along
        // (the console normalised the zero vector): no probe passes.
        if (NormalizeGuarded(d)) {
            d = Vec4{d.x * ProbeDistance(), d.y * ProbeDistance(), d.z * ProbeDistance(), d.w};
            float fail = k.noGroundHeight;
            all12 = ProbeSet(p2, d, fail);
            if (!all12) e = fail;
        }
    }
    float h = g > e ? g : e;
    h = h > k.noGroundHeight ? h : k.noGroundHeight;
    fighter->groundProbeHeight = h;
    if (!all12) fighter->groundLevel = h;
    SetByte(fighter, 50, all12 ? 1 : 0);
    return result;
}
GUEST_ROUTINE(UpdateFighterGroundHeight);

int32_t IsPointSurroundedByKind12(GuestPtr<Float4> point, GuestPtr<Float4> direction, float distance) {
    Vec4 d = Load(*direction);
    d.y = 0.0f;
    // Departure: a direction without a horizontal part is left as it was and no probe
    // passes (the console wrote NaN into it, and it stayed there).
    if (!NormalizeGuarded(d)) return 0;
    d = Scale4(d, distance);
    Store(*direction, d);
    const Vec4 p = Load(*point);
    const framework::native::Mat44 turn = ProbeTurn();
    float height;
    bool pass = true;
    for (int n = 0; n < 3; ++n) {
        if (n > 0) {
            d = framework::native::TransformNormal(turn, d);
            Store(*direction, d);
        }
        if (pass && !Kind12Under(Add4(p, d), height)) pass = false;
    }
    return pass ? 1 : 0;
}
GUEST_ROUTINE(IsPointSurroundedByKind12);

}  // namespace game::fight

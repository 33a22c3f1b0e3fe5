// The fighters' contact with the ground between frames: contact points,
// heights, the surface kinds under them, the stage's zone markers and the
// surface level; the ground heights and impacts of a fighter and the tracking
// of its landings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

struct FighterRecord;
using framework::Float4;

// The two contact points of a fighter, slot 0 and slot 1.
inline constexpr int32_t kContactPointA = 21;
inline constexpr int32_t kContactPointB = 17;

struct ContactPointPair {
    Float4 pointA;  // +0x00  point 21
    Float4 pointB;  // +0x10  point 17
};
static_assert(sizeof(ContactPointPair) == 32);

struct BodyValuePair {
    be<float> a;  // +0x00  the fighter's upper body scale
    be<float> b;  // +0x04  its lower body scale
};
static_assert(sizeof(BodyValuePair) == 8);

// Each field is an array by fighter index (and by contact slot where it has
// two).
struct GroundContactRecord {
    ContactPointPair previousPoints[2];    // +0x000  `PreviousPointA`, `PreviousPointB`
    ContactPointPair pointDeltas[2];       // +0x040  `PointADelta`, `PointBDelta`
    ContactPointPair points[2];            // +0x080  `PointA`, `PointB`
    Float4 point2[2];                      // +0x0C0
    Float4 point5[2];                      // +0x0E0
    be<float> contactHeight[2][2];         // +0x100
    be<int32_t> contactState[2][2];        // +0x110  1 on the ground, 4 off it
    be<int32_t> contactSurfaceKind[2][2];  // +0x120
    be<float> bone2GroundHeight[2];        // +0x130
    be<int32_t> impactBoneWord[2];         // +0x138  7: bone 5 joins the impact bones
    be<int32_t> rootSurfaceKind[2];        // +0x140
    be<int32_t> var4Copy[2];               // +0x148
    be<int32_t> contactFlag[2];            // +0x150
    be<int32_t> spare158[2];               // +0x158
    be<int32_t> var18Copy[2];              // +0x160
    be<int32_t> point37Lower[2];           // +0x168
    be<int32_t> spare170[2];               // +0x170
    be<int32_t> spare178[2];               // +0x178
    BodyValuePair bodyValues[2];           // +0x180  `BodyValueA`, `BodyValueB`
    be<float> surfaceLevel[2];             // +0x190
    be<int32_t> surfaceLevelDone[2];       // +0x198
    be<int32_t> surfaceLevelPhase[2];      // +0x1A0
    be<int32_t> zoneMiddleMarker[2];       // +0x1A8
    be<int32_t> zoneHighMarker[2];         // +0x1B0
    be<int32_t> zoneLowMarker[2];          // +0x1B8
    be<int32_t> zoneExtraMarker[2];        // +0x1C0
    be<uint32_t> middleMarkerFrame[2];     // +0x1C8
    be<uint32_t> highMarkerFrame[2];       // +0x1D0
    be<uint32_t> lowMarkerFrame[2];        // +0x1D8
    be<uint32_t> extraMarkerFrame[2];      // +0x1E0
    be<int32_t> previousMiddleMarker[2];   // +0x1E8
    be<int32_t> previousLowMarker[2];      // +0x1F0
    be<int32_t> previousHighMarker[2];     // +0x1F8
};
static_assert(offsetof(GroundContactRecord, pointDeltas) == 64 && offsetof(GroundContactRecord, points) == 128);
static_assert(offsetof(GroundContactRecord, point2) == 192 && offsetof(GroundContactRecord, point5) == 224);
static_assert(offsetof(GroundContactRecord, contactHeight) == 256 &&
              offsetof(GroundContactRecord, contactState) == 272);
static_assert(offsetof(GroundContactRecord, contactSurfaceKind) == 288);
static_assert(offsetof(GroundContactRecord, bone2GroundHeight) == 304);
static_assert(offsetof(GroundContactRecord, impactBoneWord) == 312);
static_assert(offsetof(GroundContactRecord, rootSurfaceKind) == 320 && offsetof(GroundContactRecord, var4Copy) == 328);
static_assert(offsetof(GroundContactRecord, contactFlag) == 336 && offsetof(GroundContactRecord, var18Copy) == 352);
static_assert(offsetof(GroundContactRecord, point37Lower) == 360 && offsetof(GroundContactRecord, bodyValues) == 384);
static_assert(offsetof(GroundContactRecord, surfaceLevel) == 400);
static_assert(offsetof(GroundContactRecord, surfaceLevelDone) == 408);
static_assert(offsetof(GroundContactRecord, surfaceLevelPhase) == 416);
static_assert(offsetof(GroundContactRecord, zoneMiddleMarker) == 424);
static_assert(offsetof(GroundContactRecord, zoneHighMarker) == 432);
static_assert(offsetof(GroundContactRecord, zoneLowMarker) == 440);
static_assert(offsetof(GroundContactRecord, zoneExtraMarker) == 448);
static_assert(offsetof(GroundContactRecord, middleMarkerFrame) == 456);
static_assert(offsetof(GroundContactRecord, extraMarkerFrame) == 480);
static_assert(offsetof(GroundContactRecord, previousMiddleMarker) == 488);
static_assert(offsetof(GroundContactRecord, previousLowMarker) == 496);
static_assert(offsetof(GroundContactRecord, previousHighMarker) == 504);
static_assert(sizeof(GroundContactRecord) == 512);

inline constexpr GuestAddress kGroundContactRecordAddress = 0x82569400;
inline GuestPtr<GroundContactRecord> GroundContacts() {
    return GuestPtr<GroundContactRecord>(kGroundContactRecordAddress);
}

// The stages whose zone cue follows the high marker.
inline constexpr int32_t kHighMarkerCueStageA = 269;
inline constexpr int32_t kHighMarkerCueStageB = 782;
inline constexpr int32_t kSurfaceCueChannel = 24;
inline constexpr int32_t kSurfaceCueFrames = 70;

// ---- contact record and surface level --------------------------------------------------

// The ground's step for a fighter whose position the pair placement has just
// moved (not built yet).
void UpdateGroundForFighter(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter);  // 0x821247D0

// Match start: both fighters on the ground, surface level 1.0, their contact
// points taken, the zone markers at their start values.
void InitGroundContactRecord(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter0,
                             GuestPtr<FighterRecord> fighter1);  // 0x82125C68
// One fighter's surface level step, handed on to the environment block.
// Also called UpdateStageForFighter.
void UpdateFighterSurfaceLevel(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter);  // 0x82126498
// The surface levels of the active fighters and the zone cue of channel 24.
void UpdateStageForFighters(GuestPtr<FighterRecord> fighter0, GuestPtr<FighterRecord> fighter1);  // 0x82126988

// ---- ground heights and impacts ------------------------------------------------------------

// The contact points' heights, their movement since the last call and bone
// 2's height above the ground.
void MeasureFighterGroundHeights(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter);  // 0x82125E10
// Dust under the impact bones and the impact sound once the summed impact
// passes the threshold.
void EmitGroundImpactEffects(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter);

// ---- ground tracking ---------------------------------------------------------------------

// 2 when the slot's contact point just landed, 3 when it just left the
// ground, else 0; keeps the slot's contact state.
int32_t ClassifyPointContact(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter, int32_t slot);
// Landings with their sound and dust, the positions of points 21, 17, 5 and
// 2, and the surface-kind-10 effects of the stages that have them.
void TrackFighterPointsOnGround(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter);  // 0x82125F50

}  // namespace game::fight

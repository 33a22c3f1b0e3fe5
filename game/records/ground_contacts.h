// The fighters' contact with the ground, which the fight keeps between frames
// and the cameras, the sounds and the effects read: each fighter's contact
// points and heights, the surface kinds under them, the stage's zone markers
// and the surface level. The routines that keep it are the fight's
// (game/fight/ground/ground_contact.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/vectors.h"
#include "guest/kit.h"

namespace game::fight {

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

}  // namespace game::fight

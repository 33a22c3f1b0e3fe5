// The shadow-map set-up record: every setting, resource and result of the
// shadow-map computation, with its growable point lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/vectors.h"
#include "guest/kit.h"

namespace game::render {

using framework::Float4;
using framework::Matrix44;

// One point of a list: x, y, z and four bytes that are neither written nor
// copied.
struct ShadowPoint {
    be<float> x;          // +0x00
    be<float> y;          // +0x04
    be<float> z;          // +0x08
    be<uint32_t> unused;  // +0x0C
};
static_assert(sizeof(ShadowPoint) == 16);

// A growable array: first, last (one past the last element), end of the
// storage. Elements are 16 bytes. A list that never allocated is all 0.
struct ShadowPointList {
    GuestPtr<ShadowPoint> first;  // +0x00
    GuestPtr<ShadowPoint> last;   // +0x04
    GuestPtr<ShadowPoint> end;    // +0x08
    be<uint32_t> word0C;          // +0x0C
};
static_assert(sizeof(ShadowPointList) == 16);
static_assert(offsetof(ShadowPointList, end) == 8);

// The same layout whose elements are point lists.
struct ShadowPolygonList {
    GuestPtr<ShadowPointList> first;  // +0x00
    GuestPtr<ShadowPointList> last;   // +0x04
    GuestPtr<ShadowPointList> end;    // +0x08
    be<uint32_t> word0C;              // +0x0C
};
static_assert(sizeof(ShadowPolygonList) == 16);

struct ShadowMapSetup {
    be<uint32_t> lightKind;          // +0x000  0 directional, else local
    be<uint32_t> shadowMode;         // +0x004  0..4; 5 and above computes nothing
    be<int32_t> lightIndex;          // +0x008  negative keeps lightDirection
    be<uint32_t> word00C;            // +0x00C
    be<float> float010[3];           // +0x010
    be<float> float01C;              // +0x01C
    be<float> texelScale;            // +0x020
    be<float> nearDistance;          // +0x024
    be<float> depthBias;             // +0x028  sent while the shadow map is drawn
    be<float> slopeScaleBias;        // +0x02C  sent while the shadow map is drawn
    uint8_t useAverageDirection;     // +0x030
    uint8_t pad_031[3];              // +0x031
    be<float> elevationLimit;        // +0x034
    uint8_t pad_038[8];              // +0x038
    be<float> boxMin[3];             // +0x040  scene box, negative corner
    be<uint32_t> word04C;            // +0x04C
    be<float> boxMax[3];             // +0x050  scene box, positive corner
    be<uint32_t> word05C;            // +0x05C
    be<GuestAddress> shadowMap;      // +0x060  render target object
    be<GuestAddress> jitterTexture;  // +0x064
    uint8_t pad_068[8];              // +0x068
    be<float> float070[3];           // +0x070
    be<uint32_t> word07C;            // +0x07C
    Matrix44 lightView;              // +0x080
    Matrix44 lightProjection;        // +0x0C0
    Matrix44 lightViewProjection;    // +0x100
    Matrix44 shadowTextureMatrix;    // +0x140
    be<float> cameraEye[4];          // +0x180
    be<float> cameraDirection[4];    // +0x190
    be<float> lightDirection[4];     // +0x1A0
    ShadowPointList points;          // +0x1B0
    ShadowPointList savedPoints;     // +0x1C0
    ShadowPolygonList faces;         // +0x1D0
    be<uint32_t> savedViewport[4];   // +0x1E0  x, y, width, height, kept by BeginShadowPass
    uint8_t pad_1F0[8];              // +0x1F0
    be<float> savedSlopeScaleBias;   // +0x1F8  the wrapper's depth-bias pair, kept by BeginShadowPass
    be<float> savedDepthBias;        // +0x1FC
    uint8_t savedDepthBiasOn;        // +0x200  the wrapper's byte state 14, kept by BeginShadowPass
    uint8_t pad_201[3];              // +0x201
    be<float> shadowDistance;        // +0x204
    be<float> focusFraction;         // +0x208
    be<uint32_t> word20C;            // +0x20C
    be<float> depthNear;             // +0x210
    be<float> depthFar;              // +0x214
    uint8_t pad_218[8];              // +0x218
    Float4 frustumCorners[8];        // +0x220
    uint8_t keepSavedPoints;         // +0x2A0
    uint8_t pad_2A1[3];              // +0x2A1
    be<float> perspectiveNear;       // +0x2A4
    uint8_t snapToTexels;            // +0x2A8
    uint8_t pad_2A9[7];              // +0x2A9
};
static_assert(offsetof(ShadowMapSetup, lightIndex) == 8);
static_assert(offsetof(ShadowMapSetup, float010) == 16);
static_assert(offsetof(ShadowMapSetup, texelScale) == 32);
static_assert(offsetof(ShadowMapSetup, nearDistance) == 36);
static_assert(offsetof(ShadowMapSetup, useAverageDirection) == 48);
static_assert(offsetof(ShadowMapSetup, elevationLimit) == 52);
static_assert(offsetof(ShadowMapSetup, boxMin) == 64);
static_assert(offsetof(ShadowMapSetup, boxMax) == 80);
static_assert(offsetof(ShadowMapSetup, shadowMap) == 96);
static_assert(offsetof(ShadowMapSetup, jitterTexture) == 100);
static_assert(offsetof(ShadowMapSetup, float070) == 112);
static_assert(offsetof(ShadowMapSetup, lightView) == 128);
static_assert(offsetof(ShadowMapSetup, lightProjection) == 192);
static_assert(offsetof(ShadowMapSetup, lightViewProjection) == 256);
static_assert(offsetof(ShadowMapSetup, shadowTextureMatrix) == 320);
static_assert(offsetof(ShadowMapSetup, cameraEye) == 384);
static_assert(offsetof(ShadowMapSetup, cameraDirection) == 400);
static_assert(offsetof(ShadowMapSetup, lightDirection) == 416);
static_assert(offsetof(ShadowMapSetup, points) == 432);
static_assert(offsetof(ShadowMapSetup, savedPoints) == 448);
static_assert(offsetof(ShadowMapSetup, faces) == 464);
static_assert(offsetof(ShadowMapSetup, depthBias) == 40);
static_assert(offsetof(ShadowMapSetup, slopeScaleBias) == 44);
static_assert(offsetof(ShadowMapSetup, savedViewport) == 480);
static_assert(offsetof(ShadowMapSetup, savedSlopeScaleBias) == 504);
static_assert(offsetof(ShadowMapSetup, savedDepthBiasOn) == 512);
static_assert(offsetof(ShadowMapSetup, shadowDistance) == 516);
static_assert(offsetof(ShadowMapSetup, focusFraction) == 520);
static_assert(offsetof(ShadowMapSetup, depthNear) == 528);
static_assert(offsetof(ShadowMapSetup, depthFar) == 532);
static_assert(offsetof(ShadowMapSetup, frustumCorners) == 544);
static_assert(offsetof(ShadowMapSetup, keepSavedPoints) == 672);
static_assert(offsetof(ShadowMapSetup, perspectiveNear) == 676);
static_assert(offsetof(ShadowMapSetup, snapToTexels) == 680);
static_assert(sizeof(ShadowMapSetup) == 688);

// Image constants of the record's initial values.
inline constexpr GuestAddress kShadowFloat010Address = image::kAt82003F90;
inline constexpr GuestAddress kShadowFloat01CAddress = image::kAt820040EC;
inline constexpr GuestAddress kShadowTexelScaleAddress = image::kAt82003F4C;
inline constexpr GuestAddress kShadowNearDistanceAddress = image::kAt82003F3C;
inline constexpr GuestAddress kShadowElevationLimitAddress = image::kAt82004238;
inline constexpr GuestAddress kShadowBoxMinYAddress = image::kAt8200ED90;
inline constexpr GuestAddress kShadowBoxMaxXZAddress = image::kAt82009E8C;
inline constexpr GuestAddress kShadowBoxMaxYAddress = image::kAt82000928;
inline constexpr GuestAddress kShadowFloat070XAddress = image::kAt82007534;
inline constexpr GuestAddress kShadowFloat070YAddress = image::kAt82009F78;
inline constexpr GuestAddress kShadowFloat070ZAddress = image::kAt82000928;
inline constexpr GuestAddress kShadowDistanceAddress = image::kAt82009E8C;
inline constexpr GuestAddress kShadowDepthNearAddress = image::kAt8200EDE8;
inline constexpr GuestAddress kShadowDepthFarAddress = image::kAt82004D54;

// Capacities the constructor reserves.
inline constexpr uint32_t kShadowPointCapacity = 128;
inline constexpr uint32_t kShadowFaceCount = 6;
inline constexpr uint32_t kShadowFacePointCapacity = 10;
// The largest element count a list may ask for; more throws std::length_error.
inline constexpr uint32_t kShadowListMaxElements = 0x0FFFFFFF;

void ConstructShadowMapSetup(GuestPtr<ShadowMapSetup> record);
void DestroyShadowMapSetup(GuestPtr<ShadowMapSetup> record);
// Deletes the shadow map and the jitter texture (class slot 1, flag 1) when
// set and clears their words; returns 1.
uint32_t ReleaseShadowMapResources(GuestPtr<ShadowMapSetup> record);

// ---- point lists ----------------------------------------------------------------------

uint32_t ShadowPointCount(GuestPtr<ShadowPointList> list);
// Makes room for `count` points (nothing when there is room already).
void ShadowPointListReserve(GuestPtr<ShadowPointList> list, uint32_t count);
// Appends the point at `point` (x, y, z); the point may be one of the list's own.
void ShadowPointListAppend(GuestPtr<ShadowPointList> list, GuestPtr<ShadowPoint> point);
// Inserts the points [from, to) before `at` (an element of the list or its last).
void ShadowPointListInsert(GuestPtr<ShadowPointList> list, GuestPtr<ShadowPoint> at, GuestPtr<ShadowPoint> from,
                           GuestPtr<ShadowPoint> to);
// Empties the list, keeping its storage.
void ShadowPointListClear(GuestPtr<ShadowPointList> list);
// Gives the storage back; the list is all 0 afterwards.
void ShadowPointListRelease(GuestPtr<ShadowPointList> list);
// Moves `from`'s storage into `to` (releasing `to`'s first); `from` is left all 0.
void ShadowPointListMove(GuestPtr<ShadowPointList> to, GuestPtr<ShadowPointList> from);

// ---- the shadow map and its pass ------------------------------------------------------

// Image constants of the jitter texture: the stratum width, the scale of
// rand(), the jitter scale, the angle scale and the byte scale.
inline constexpr GuestAddress kJitterStratumWidthAddress = image::kAt82003FF4;
inline constexpr GuestAddress kJitterScaleAddress = image::kAt82003FA0;
// The jitter texture: 16 x 16 texels in 32 slices of four signed bytes.
inline constexpr uint32_t kJitterSize = 16;
inline constexpr uint32_t kJitterSlices = 32;
inline constexpr uint32_t kJitterBytes = kJitterSize * kJitterSize * kJitterSlices * 4;
// The device wrapper's byte state that turns shadows on.
inline constexpr uint32_t kStateShadows = 11;

// The jitter offsets of every texel into `buffer` (kJitterBytes), texel
// (x, y, k) at 4x + 64y + 1024k: x outer, y, then slice k inner, four rand()
// calls per texel; bytes y0, x1, y1, x0.
void FillShadowJitterTexels(GuestAddress buffer);
// Creates whichever of the shadow map (a depth target of width x height) and
// the jitter texture the record lacks; 1 when it created one, 0 when both
// were there. (Departure: the console re-created both, dropping the one that existed.)
uint32_t CreateShadowMapResources(GuestPtr<ShadowMapSetup> setup, uint32_t width, uint32_t height);
// +32 over the shadow map's width; 0.0 while there is no map with a width.
// Also called GetAuxTexelValue.
float GetShadowTexelScale(GuestPtr<ShadowMapSetup> setup);  // 0x822A5240
// Opens the shadow-map pass: 1, or 0 (nothing done) while shadows are off or
// the record has no valid shadow map. Also called BeginAuxiliaryTarget.
uint32_t BeginShadowPass(GuestPtr<ShadowMapSetup> setup, uint32_t preserveMode);
// Closes a pass that BeginShadowPass opened: resolves the map and puts the
// viewport, scissor and depth bias back. Also called EndAuxiliaryTarget.
void EndShadowPass(GuestPtr<ShadowMapSetup> setup);

}  // namespace game::render

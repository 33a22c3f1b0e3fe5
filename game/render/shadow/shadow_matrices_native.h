// The arithmetic of the shadow-map matrices on host values: the guest
// routines load their inputs, run these and store the results, so the work
// itself is the same whether the points live in a guest list or a host array.
#pragma once

#include <cstdint>

#include "game/render/render_math_native.h"
#include "game/render/shadow/shadow_setup.h"

namespace game::render::native {

inline constexpr uint32_t kShadowFaces = 6;
inline constexpr uint32_t kShadowFacePoints = 10;
inline constexpr uint32_t kLightVolumeCapacity = 128;

// Points read from a host array or from a guest list's storage.
struct PointView {
    const Vec4* host = nullptr;
    const ShadowPoint* guest = nullptr;
    uint32_t count = 0;
    Vec4 operator[](uint32_t i) const {
        if (host != nullptr) return host[i];
        const ShadowPoint& p = guest[i];
        return {p.x, p.y, p.z, 0.0f};
    }
};

// The frustum corners and, outside modes 2 and 3, the clipped faces and the
// covered points: `unextended` of them before the extension toward the light.
struct LightVolume {
    Vec4 corners[8];
    Vec4 faces[kShadowFaces][kShadowFacePoints];
    uint32_t faceCount[kShadowFaces];
    Vec4 points[kLightVolumeCapacity];
    uint32_t count;
    uint32_t unextended;
    bool fitted;  // false: the corners only (modes 2 and 3)
};

struct LightVolumeInputs {
    Mat44 view, projection;  // the camera's
    uint32_t mode;
    float shadowDistance;  // +516
    float boxMin[3], boxMax[3];
    Vec4 light;  // +416
    uint8_t faceTable[24];
};

void BuildLightVolume(const LightVolumeInputs& in, LightVolume& out);
// Its steps, for a caller that clips and extends through the lists: the
// corners (and whether the mode fits the covered points at all), the faces'
// corners before clipping, and the merge of the clipped faces into the
// points (or the box's corners when the frustum misses the box: false then,
// and the points are not extended).
void LightVolumeCorners(const LightVolumeInputs& in, LightVolume& out);
void LightVolumeFaces(const LightVolumeInputs& in, LightVolume& out);
bool MergeLightVolumeFaces(const LightVolumeInputs& in, LightVolume& out);
// Six box planes from the scene box (absolute values: the box holds the origin).
void BoxPlanes(const float boxMin[3], const float boxMax[3], Vec4 planes[6]);
// Clips points[0..count) in place; `capacity` bounds what it may hold.
void ClipPolygon(Vec4* points, uint32_t& count, uint32_t capacity, const Vec4 planes[6]);
// Appends to points (up to `capacity`) the exit of a ray from each of the
// first `count` points along `direction`; returns the new count.
uint32_t ExtendTowardLight(Vec4* points, uint32_t count, uint32_t capacity, const Vec4 planes[6],
                           const Vec4& direction);

struct ProjectionInputs {
    Vec4 eye, viewDirection, light;  // +384, +400, +416
    float nearDistance;              // +36
    bool averageDirection;           // +48
    bool computedNear;               // +672
    Mat44 cameraView;                // for the perspective distance
};

Vec4 AverageDirection(const Vec4& eye, PointView points);
void UniformMatrices(const ProjectionInputs& in, PointView points, Mat44& projection, Mat44& view);
// The perspective distance of the body points, or `previous` when they give
// none (no points, or a result that is not finite).
float PerspectiveDistance(const ProjectionInputs& in, PointView body, float previous);
// Its steps: the light view (into lightView) and the light space with its
// axes swapped; the distance from the direction v of the view in the light
// plane and the body point p with the largest view-space z.
Mat44 PerspectiveLightSpace(const ProjectionInputs& in, Mat44& lightView);
float PerspectiveDistanceFrom(const ProjectionInputs& in, PointView body, float previous, const Mat44& lightView,
                              const Vec4& v, const Vec4& p);
// A light almost parallel or opposite to the view direction: the uniform
// matrices instead of the perspective ones.
bool PerspectiveFallsBackToUniform(const ProjectionInputs& in);
// `perspectiveNear` is +676: read, and rewritten when computedNear is set.
void PerspectiveMatrices(const ProjectionInputs& in, PointView points, PointView body, Mat44& projection, Mat44& view,
                         float& perspectiveNear);
// The orthographic fit around the frustum corners (FitShadowOrthoProjection).
void FitOrtho(const Vec4* corners, Mat44& projection, Mat44& view);
// The trapezoid warp appended to view (BuildTrapezoidShadowWarp); false,
// view untouched, when the corners give no trapezoid. endA: the top edge's
// right end as the warp leaves it (x, y, z, w), when not null.
bool TrapezoidWarp(const Vec4* corners, float shadowDistance, float focusFraction, const Mat44& cameraView,
                   float cameraNear, Mat44& view, Vec4* endA);
// vp x the texture bias (x and y from -1..1 to 0..1, y scaled).
Mat44 ShadowTextureMatrix(const Mat44& viewProjection);

}  // namespace game::render::native

// The shadow-map matrices: the light's view and projection, their product
// and the shadow texture matrix of the ShadowMapSetup record, by the method
// its mode selects, with the light-volume points they are fitted to.
#pragma once

#include <cstdint>

#include "game/records/image_constants.h"
#include "game/render/device/device_constants.h"
#include "game/render/render_math.h"
#include "game/render/shadow/shadow_setup.h"
#include "guest/kit.h"

namespace game::render {

// ---- image data ------------------------------------------------------------------------

// Six faces of four frustum-corner indices (bytes 0..7).
// The factor applied to a sum of four corners (a quarter).
inline constexpr GuestAddress kCornerAverageFactorAddress = image::kAt820007DC;
// Box seeds: a large positive and a large negative float.
inline constexpr GuestAddress kBoxMinSeedAddress = image::kAt820205AC;
inline constexpr GuestAddress kBoxMaxSeedAddress = image::kAt82021C5C;
// Two covered points closer than this are one.
inline constexpr GuestAddress kPointMergeDistanceAddress = image::kAt82000954;
// Limits of cos(gamma) outside which the perspective warp gives way.
inline constexpr GuestAddress kPerspectiveCosUpperAddress = image::kAt82007E60;
// The warp factor of the perspective projection (the float the orthographic
// builder's depth scale is).
inline constexpr GuestAddress kPerspectiveWarpFactorAddress = image::kOrthoDepthScale;
// The texture matrix's y scale, also the trapezoid's centring factor.
inline constexpr GuestAddress kShadowTextureYScaleAddress = image::kAt82003E48;
// Seeds of the trapezoid's left and right side slopes.
// The unit factor of the elevation limit (+52).
// The vertical-light angle (a game setting) and its unit factor.
inline constexpr GuestAddress kVerticalLightAngleAddress = 0x8253E8BC;
inline constexpr GuestAddress kVerticalLightAngleUnitAddress = image::kAt82009EB8;

// Capacity of the covered points that the record reserves; the light volume
// never holds more (six clipped faces of at most ten points, each extended
// once).
inline constexpr uint32_t kFacePointLimit = 10;

// ---- the matrices ----------------------------------------------------------------------

// Fills +128..+319 by the record's mode (0 uniform, 1 perspective warp, 2
// trapezoid warp, 3 fitted orthographic, 4 scene box; 5 and above keep the
// previous matrices), then +320 = +256 x the texture bias. Also called
// ProcessAuxiliaryObject.
void ComputeShadowMatrices(GuestPtr<ShadowMapSetup> setup);

// ---- the light volume ------------------------------------------------------------------

// The camera frustum's world corners into +544; outside modes 2 and 3 also
// the covered points +432 (and their copy +448) and the clipped faces +464.
void BuildLightVolumePoints(GuestPtr<ShadowMapSetup> setup);
// Clips the convex polygon in place by six planes (nx, ny, nz, d); a point
// is inside when n . p - d <= 0.
// Departure: a polygon of more than ten points is left as it is (the console's
// local copy holds eleven).
void ClipPolygonByPlanes(GuestPtr<ShadowMapSetup> setup, GuestPtr<ShadowPointList> polygon, GuestAddress planes);
// Appends, for each point, where a ray from it along `direction` leaves the
// planes' box.
void ExtendPointsTowardLight(GuestPtr<ShadowMapSetup> setup, GuestPtr<ShadowPointList> points, GuestAddress planes,
                             Vec3Ptr direction);

// ---- projections -----------------------------------------------------------------------

// The light looking along +416 from the eye, the points' box mapped onto -1..1.
void BuildUniformShadowMatrices(GuestPtr<ShadowMapSetup> setup, GuestPtr<Matrix44> projection, GuestPtr<Matrix44> view,
                                GuestPtr<ShadowPointList> points);
// The light-space perspective warp of the points; the uniform matrices when
// the light is almost parallel to the view direction.
void BuildPerspectiveShadowMatrices(GuestPtr<ShadowMapSetup> setup, GuestPtr<Matrix44> projection,
                                    GuestPtr<Matrix44> view, GuestPtr<ShadowPointList> points);
// out = the normalised sum of (p - eye) over the points; returns out.
Vec3Ptr AverageDirectionToPoints(Vec3Ptr out, GuestPtr<ShadowMapSetup> setup, GuestPtr<ShadowPointList> points);
// Re-centres and turns the light view in place and writes the orthographic
// projection around the frustum corners. When the far edge's middle lies on
// the far centre the view is re-centred but not turned.
void FitShadowOrthoProjection(GuestPtr<ShadowMapSetup> setup, GuestPtr<Matrix44> projection, GuestPtr<Matrix44> view);
// Appends the trapezoid warp to the light view: 1. When the frustum gives no
// trapezoid (a division by 0 or a result that is not finite on the way) the
// view is left as it was and the result is 0, so the caller fits instead.
// `unused` is neither read nor written.
uint32_t BuildTrapezoidShadowWarp(GuestPtr<ShadowMapSetup> setup, GuestAddress unused, GuestPtr<Matrix44> view);

// ---- the perspective distance ----------------------------------------------------------

// Stores at +676 the distance of the perspective centre from the body of
// +448's points and returns its address. An empty list, or a body that gives
// no finite distance, leaves +676 as it was.
Vec3Ptr ComputePerspectiveShadowDistance(GuestPtr<ShadowMapSetup> setup);
// The point of +448 with the largest view-space z above 0 (else the first);
// its x, y, z into out (w kept); an empty list writes nothing. Returns out.
Vec3Ptr FindLargestViewZPoint(Vec3Ptr out, GuestPtr<ShadowMapSetup> setup);
// The view direction at that point carried by m, with y = 0; returns out.
Vec3Ptr ViewDirectionInLightPlane(Vec3Ptr out, GuestPtr<ShadowMapSetup> setup, GuestPtr<Matrix44> m);

}  // namespace game::render

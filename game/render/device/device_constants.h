// Constants of the game image that the graphics device layer reads at run
// time, by guest address. Their values are the image's; tests place them.
#pragma once

#include "game/records/fighter_record.h"
#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::render {

// The shared pool of small constants (values fixed: 1.0, 0.0, 0.5, 2.0, -1.0).
inline constexpr GuestAddress kOneAddress = image::kOne;
inline constexpr GuestAddress kZeroAddress = image::kZero;
inline constexpr GuestAddress kHalfAddress = image::kHalf;

// Render-state cache and wrapper defaults.
inline constexpr GuestAddress kScreenRectRightAddress = image::kAt82003EA4;
inline constexpr GuestAddress kScreenRectBottomAddress = image::kAt82003EA0;
inline constexpr GuestAddress kTransformValue1088Address = image::kAt82000928;
inline constexpr GuestAddress kDetailThreshold0Address = image::kAt82003F38;
inline constexpr GuestAddress kDetailThreshold1Address = image::kAt82009E8C;

// Matrix builders: the orthographic depth scale, the field-of-view factor of
// the perspective, and the ratio scale and unit of AngleFromRatio.
inline constexpr GuestAddress kAngleRatioScaleAddress = image::kAt8200DED4;
inline constexpr GuestAddress kAngleFromRatioUnitAddress = 0x8253E900;
// Yaw offset of the facing matrices.
inline constexpr GuestAddress kFacingYawOffsetAddress = 0x8253E8E8;
// Degrees to radians of the frustum and the light cones.
inline constexpr GuestAddress kDegreesToRadiansAddress = 0x8253E8FC;
// Axis-length epsilon of the render quaternion and the contact tolerance of
// the sphere-against-box test.
// Length threshold of the guarded normalisation.
// The threshold of Vec3NormalizeGuarded.
// Class word of the material parameter block's base.

// Device set-up: the scaler's ratio limit and its base factors, the
// built-in camera, the first directional light's x position, the local
// lights' cone. Set-up also reads constants named elsewhere: the scaled
// output height factor is the screen rectangle's bottom; the light's y and z
// positions are the second detail threshold and the value at +1088; the
// camera height (also the fog end), near plane and fog start are the shadow
// record's kShadowFloat070YAddress, kShadowNearDistanceAddress and
// kShadowDepthFarAddress; the far plane is kFarDepthLimitAddress.
inline constexpr GuestAddress kScalerRatioLimitAddress = image::kAt820042A8;
inline constexpr GuestAddress kScalerBaseByWidthAddress = image::kAt8201301C;
inline constexpr GuestAddress kScalerWidthFactorAddress = image::kAt8200A288;
inline constexpr GuestAddress kCameraFovAddress = image::kAt82004194;
inline constexpr GuestAddress kDirLightPositionXAddress = image::kAt82008A80;
inline constexpr GuestAddress kLocalLightConeAddress = image::kAt82003D0C;

// The frame-copy shader set: its data, name index word and name.

}  // namespace game::render

// Constants of the game image that the graphics device layer reads at run
// time, by guest address. Their values are the image's; tests place them.
#pragma once

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::render {

// The shared pool of small constants (values fixed: 1.0, 0.0, 0.5, 2.0, -1.0).
inline constexpr GuestAddress kOneAddress = 0x820007C8;
inline constexpr GuestAddress kZeroAddress = 0x820007CC;
inline constexpr GuestAddress kHalfAddress = 0x820007D0;
inline constexpr GuestAddress kTwoAddress = 0x820007D8;
inline constexpr GuestAddress kMinusOneAddress = 0x820007E8;

// Render-state cache and wrapper defaults.
inline constexpr GuestAddress kRenderStateIdTableAddress = 0x82025918;  // 22 words: a Direct3D state id or -1
inline constexpr GuestAddress kDeviceWrapperClassAddress = 0x8202597C;
inline constexpr GuestAddress kDepthBiasScaleAddress = 0x820041A8;
inline constexpr GuestAddress kScreenRectRightAddress = 0x82003EA4;
inline constexpr GuestAddress kScreenRectBottomAddress = 0x82003EA0;
inline constexpr GuestAddress kTransformValue1088Address = 0x82000928;
inline constexpr GuestAddress kDetailThreshold0Address = 0x82003F38;
inline constexpr GuestAddress kDetailThreshold1Address = 0x82009E8C;

// Matrix builders: the orthographic depth scale, the field-of-view factor of
// the perspective, and the ratio scale and unit of AngleFromRatio.
inline constexpr GuestAddress kOrthoDepthScaleAddress = 0x82000944;
inline constexpr GuestAddress kFovToHalfAngleAddress = 0x82026520;
inline constexpr GuestAddress kAngleRatioScaleAddress = 0x8200DED4;
inline constexpr GuestAddress kAngleFromRatioUnitAddress = 0x8253E900;
// Yaw offset of the facing matrices.
inline constexpr GuestAddress kFacingYawOffsetAddress = 0x8253E8E8;
// Degrees to radians of the frustum and the light cones.
inline constexpr GuestAddress kDegreesToRadiansAddress = 0x8253E8FC;
// Axis-length epsilon of the render quaternion and the contact tolerance of
// the sphere-against-box test.
inline constexpr GuestAddress kAxisEpsilonAddress = 0x820259E8;
inline constexpr GuestAddress kContactToleranceAddress = 0x82025A04;
// Length threshold of the guarded normalisation.
inline constexpr GuestAddress kNormalizeThresholdAddress = 0x82014848;
// The threshold of Vec3NormalizeGuarded.
inline constexpr GuestAddress kNormalizeGuardThresholdAddress = 0x820147C8;
// Class word of the material parameter block's base.
inline constexpr GuestAddress kMaterialBaseClassAddress = 0x82025A64;

// Device set-up: the scaler's ratio limit and its base factors, the
// built-in camera, the first directional light's x position, the local
// lights' cone. Set-up also reads constants named elsewhere: the scaled
// output height factor is the screen rectangle's bottom; the light's y and z
// positions are the second detail threshold and the value at +1088; the
// camera height (also the fog end), near plane and fog start are the shadow
// record's kShadowFloat070YAddress, kShadowNearDistanceAddress and
// kShadowDepthFarAddress; the far plane is kFarDepthLimitAddress.
inline constexpr GuestAddress kScalerRatioLimitAddress = 0x820042A8;
inline constexpr GuestAddress kScalerBaseByHeightAddress = 0x82025984;
inline constexpr GuestAddress kScalerBaseByWidthAddress = 0x8201301C;
inline constexpr GuestAddress kScalerWidthFactorAddress = 0x8200A288;
inline constexpr GuestAddress kCameraFovAddress = 0x82004194;
inline constexpr GuestAddress kDirLightPositionXAddress = 0x82008A80;
inline constexpr GuestAddress kLocalLightConeAddress = 0x82003D0C;

// The frame-copy shader set: its data, name index word and name.
inline constexpr GuestAddress kFrameCopyShaderDataAddress = 0x82025C78;
inline constexpr GuestAddress kFrameCopyShaderNameIndexAddress = 0x82025C70;
inline constexpr GuestAddress kFrameCopyShaderNameAddress = 0x82025970;

inline float ImageFloat(GuestAddress address) { return LoadFloat(address); }

}  // namespace game::render

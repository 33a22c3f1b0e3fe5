// Data of the frame renderer's recorders: the game-image constants they read
// (by guest address where the image's layout is known), the renderer's guest
// globals whose place in the image is not known (one reserved page of
// runtime-owned guest memory, laid out here so its users cannot overlap), and
// the image constants named only by role, which the image loader or a test
// fills.
#pragma once

#include <cstdint>

#include "game/records/data_pages.h"
#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::render {

// ---- game-image constants with known addresses ---------------------------------

// The near depth limit: the smallest view depth (clip w) that counts as in
// front of the camera, and the floor of several depth keys.
inline constexpr GuestAddress kNearDepthLimitAddress = image::kAt8200420C;
// The far depth limit of the views (the viewport block's far value).
inline constexpr GuestAddress kFarDepthLimitAddress = image::kAt82003D08;
// The pool constant 2.0: the bucket spread factor of the split mapping.
inline constexpr GuestAddress kBucketSpreadFactorAddress = image::kTwo;
// The triangle key factor (applied to the sum of three depths).
inline constexpr GuestAddress kTriangleDepthFactorAddress = image::kAt820086B0;
// Scales of depth maps 1 to 4 (maps 2 and 4 share one constant).
inline constexpr GuestAddress kSplitMapScaleAddress = image::kAt82003F64;
inline constexpr GuestAddress kSlotMapScaleAddress = image::kAt82003F2C;

inline float NearDepthLimit() { return LoadFloat(kNearDepthLimitAddress); }
inline float FarDepthLimit() { return LoadFloat(kFarDepthLimitAddress); }
inline float BucketSpreadFactor() { return LoadFloat(kBucketSpreadFactorAddress); }
inline float TriangleDepthFactor() { return LoadFloat(kTriangleDepthFactorAddress); }

// ---- guest globals without a known address ----------------------------------------

// SharedIdentityMatrix: a Matrix44 that world-triangle and view-space strip
// commands point at. InitCommandList writes the identity there at start-up,
// before anything is recorded.
inline constexpr GuestAddress kSharedIdentityMatrixAddress = kFrameRenderDataPage;
// DepthParamDistance, DepthParamProjected, FlooredParam: floats.
inline constexpr GuestAddress kDepthParamDistanceAddress = kFrameRenderDataPage + 0x40;
inline constexpr GuestAddress kDepthParamProjectedAddress = kFrameRenderDataPage + 0x44;
inline constexpr GuestAddress kFlooredParamAddress = kFrameRenderDataPage + 0x48;
// The two view-state words ResetDebugTextState sets to -1 before every pass.
inline constexpr GuestAddress kViewStateWordAAddress = kFrameRenderDataPage + 0x50;
inline constexpr GuestAddress kViewStateWordBAddress = kFrameRenderDataPage + 0x54;
// FrameRateA and FrameRateB: floats the frame step computes from the
// frame-time ring.
inline constexpr GuestAddress kFrameRateAAddress = kFrameRenderDataPage + 0x58;
inline constexpr GuestAddress kFrameRateBAddress = kFrameRenderDataPage + 0x5C;
// The render float pair of the frame set-up record (SetRenderFloatPair).
inline constexpr GuestAddress kRenderFloatPairAddress = kFrameRenderDataPage + 0x60;
struct RenderFloatPairRecord {
    be<float> first;   // +0x00
    be<float> second;  // +0x04
};
static_assert(sizeof(RenderFloatPairRecord) == 8);
inline GuestPtr<RenderFloatPairRecord> RenderFloatPair() {
    return GuestPtr<RenderFloatPairRecord>(kRenderFloatPairAddress);
}

// ---- host-side: image constants named only by role ----------------------------------
// Host memory, not guest memory. Read-only data of the game image whose
// addresses are not known; the image loader or a test fills them (zero until
// then).
struct FrameRenderImageData {
    // Subtracted from a gradient panel's depth for its border rectangles.
    float panelBorderLift = 0.0f;
    // What SetDepthParam and SetFloatParamWithFloor store for a negative value.
    float depthParamDefault = 0.0f;
    float flooredParamDefault = 0.0f;
    // The detail value of textured world strips.
    float stripDetailFactor = 0.0f;
    float stripDetailScale = 0.0f;
    float stripDetailBias = 0.0f;
    // Six 8-byte entries; GetStyleTableWord answers their second words.
    uint32_t styleTable[6][2] = {};
};
inline FrameRenderImageData g_frameRenderImageData;

}  // namespace game::render

// View set-up.
#include "game/render/frame/view_setup.h"

#include "game/doors/camera.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/render/render_math.h"
#include "game/render/frame/frame_driver.h"
#include "game/render/frame_globals.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/frame/render_pass.h"
#include "guest/machine.h"

namespace game::render {

namespace {

int32_t Clamp(int32_t v, int32_t high) { return v < 0 ? 0 : (v > high ? high : v); }

}  // namespace

void SetDefaultViewMapping(GuestPtr<ViewRecord> view) {
    const ViewImageData& image = g_viewImageData;
    view->scaleX = 1.0f;
    view->scaleY = 1.0f;
    view->width = image.screenWidth;
    view->unitWidth = image.screenWidth;
    view->height = image.screenHeight;
    view->unitHeight = image.screenHeight;
    view->halfWidth = image.screenHalfWidth;
    view->halfUnitWidth = image.screenHalfWidth;
    view->halfHeight = image.screenHalfHeight;
    view->halfUnitHeight = image.screenHalfHeight;
    view->centreX = image.screenHalfWidth;
    view->centreY = image.screenHalfHeight;
    view->left = 0.0f;
    view->top = 0.0f;
    view->depthRangeNear = 0.0f;
    view->depthRangeFar = 1.0f;
    view->nearDistance = NearDepthLimit();
    view->farDistance = FarDepthLimit();
    view->intensity = 1.0f;
    view->scaledIntensity = image.alphaScale;
    view->alpha = 128;
}
GUEST_ROUTINE(SetDefaultViewMapping);

void SetIntensityAndAlpha(GuestPtr<ViewRecord> view, float intensity) {
    view->intensity = intensity;
    const float scaled = intensity * g_viewImageData.alphaScale;
    view->scaledIntensity = scaled;
    int32_t alpha = ConvertToS32Saturating(scaled);
    view->alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
}
GUEST_ROUTINE(SetIntensityAndAlpha);

void SetViewportMapping(GuestPtr<ViewRecord> view, float scaleX, float scaleY, float width, float height, float centreX,
                        float centreY, uint32_t firstFlag, uint32_t secondFlag, uint32_t byte1, uint32_t byte2) {
    view->scaleX = scaleX;
    view->scaleY = scaleY;
    view->width = width;
    view->height = height;
    const float halfWidth = width * 0.5f;
    const float halfHeight = height * 0.5f;
    view->halfWidth = halfWidth;
    view->halfHeight = halfHeight;
    const float unitWidth = width / scaleX;
    const float unitHeight = height / scaleY;
    view->unitWidth = unitWidth;
    view->unitHeight = unitHeight;
    view->halfUnitWidth = unitWidth * 0.5f;
    view->halfUnitHeight = unitHeight * 0.5f;
    view->centreX = centreX;
    view->centreY = centreY;
    view->left = centreX - halfWidth;
    view->top = centreY - halfHeight;
    // The four flags become the view's pending flags (enable, switch, colour
    // clear, depth clear) at the next FinishView.
    view->pendingFlags[0] = firstFlag != 0 ? 1 : 0;
    view->pendingFlags[1] = secondFlag != 0 ? 1 : 0;
    view->pendingFlags[2] = static_cast<uint8_t>(byte1);
    view->pendingFlags[3] = static_cast<uint8_t>(byte2);
}
GUEST_ROUTINE_AT(0x821EB750, SetViewportMapping);

void SetupView(GuestPtr<ViewRecord> view, uint32_t) {
    if (!view->viewMatrix || !view->screenProjection || !view->projectionMatrix || !view->cameraMatrix ||
        !view->screenViewProjection || !view->depthOnly || !view->pixelToClip || !view->worldViewA)
        UpdateViewCamera(view);
    const float left = view->left;
    const float top = view->top;
    const int32_t x0 = Clamp(ConvertToS32Saturating(left), 1279);
    const int32_t y0 = Clamp(ConvertToS32Saturating(top), 719);
    const int32_t x1 = Clamp(ConvertToS32Saturating(left + static_cast<float>(view->width)), 1280);
    const int32_t y1 = Clamp(ConvertToS32Saturating(top + static_cast<float>(view->height)), 720);
    if (input::PadTime()->drawSuppressFlag != 0) return;
    GuestPtr<RenderGlobals> globals = RenderGlobalsBlock();
    // The frame viewport of the pass is the scissor rectangle of its edges.
    SetScissorFromFloats(globals.Address(), static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                         static_cast<float>(y1));
    uint32_t clear = 0;
    if (view->clearColourFlag != 0) clear = view->clearDepthFlag != 0 ? 0x3F : 0x2F;
    else if (view->clearDepthFlag != 0) clear = 0x30;
    if (clear != 0)
        ClearFrameTarget(globals, clear, GuestPtr<be<float>>(view.Address() + offsetof(ViewRecord, clearColour)));
}
GUEST_ROUTINE(SetupView);

namespace {

// The refresh flag into the task's first work word (top byte); the flag.
bool StoreRefreshFlag(GuestPtr<framework::TaskNode> task) {
    const uint8_t flag = input::PadTime()->frameFlagLatch;
    Store32(task.Address() + framework::kTaskWorkOffset, static_cast<uint32_t>(flag) << 24);
    return flag != 0;
}

}  // namespace

void RefreshCurrentViewCamera(GuestPtr<framework::TaskNode> task) {
    if (StoreRefreshFlag(task)) PrepareViewPass(CurrentViewRecord());
    else UpdateViewCamera(CurrentViewRecord());
}
GUEST_ROUTINE_AT(0x821EC1D8, RefreshCurrentViewCamera);

void RefreshCurrentViewCameraIfFlagged(GuestPtr<framework::TaskNode> task) {
    if (StoreRefreshFlag(task)) PrepareViewPass(CurrentViewRecord());
}
GUEST_ROUTINE_AT(0x821EC298, RefreshCurrentViewCameraIfFlagged);

namespace {

// The perspective projection of a view: depth 1.0 at the near distance and
// 0.0 at the far one (the depth range is reversed).
void Projection(GuestPtr<framework::Matrix44> out, float focal, float scaleX, float scaleY, float shiftX, float shiftY,
                float nearDistance, float farDistance) {
    framework::Mat44Perspective(out, focal, scaleX, scaleY, shiftX, shiftY, 0.0f, 1.0f, nearDistance, farDistance);
}

}  // namespace

void UpdateViewCamera(GuestPtr<ViewRecord> view) {
    using framework::Matrix44;
    const ViewImageData& image = g_viewImageData;
    // Departure: the matrix block is the record's own first 768 bytes; a record whose
    // block word was never set up uses them too rather than the null page
    // (a deliberate difference from the console).
    const GuestAddress base = view->base != 0u ? static_cast<GuestAddress>(view->base) : view.Address();
    auto block = [&](uint32_t i) { return GuestPtr<Matrix44>(base + 64 * i); };
    view->viewMatrix = block(0);
    view->cameraMatrix = block(1);
    view->projectionMatrix = block(4);
    view->worldViewA = block(2);
    view->worldViewB = block(3);
    view->worldMatrix = block(5);
    view->screenProjection = block(7);
    view->screenViewProjection = block(6);
    view->centredProjection = block(9);
    view->centredViewProjection = block(8);
    view->pixelToClip = block(11);
    view->depthOnly = block(10);
    camera::BlendSetPtr camera(view.Address() + offsetof(ViewRecord, camera));
    camera::EvaluateViewCamera(camera, block(0));
    camera::EvaluateViewCameraSecondary(camera, block(1));
    const float lens = camera->fovScale;
    view->screenScale = lens;
    Store32(kViewUpdateFlagsAddress, Load32(kViewUpdateFlagsAddress) | 3u);
    const float centreX = view->centreX;
    const float centreY = view->centreY;
    StoreFloat(kViewCentreXAddress, centreX);
    StoreFloat(kViewCentreYAddress, centreY);
    const float scaleX = view->scaleX;
    view->accumulatedScale = static_cast<float>(view->accumulatedScale) * scaleX;
    view->screenScale = lens * scaleX;
    const float xScale = scaleX * image.lensAspectX;
    const float yScale = image.lensAspectY * static_cast<float>(view->scaleY);
    view->viewport.scaledScaleX = xScale;
    view->viewport.scaledScaleY = yScale;
    const float focal = lens * image.lensScale;
    const float nearD = NearDepthLimit();
    const float farD = FarDepthLimit();
    const float sx = image.shiftScaleX * (centreX - image.screenHalfWidth);
    const float sy = image.shiftScaleY * (image.screenHalfHeight - centreY);
    GuestStackFrame frame(3 * sizeof(Matrix44));
    GuestPtr<Matrix44> p(frame.Take(sizeof(Matrix44), 16));
    Projection(p, focal, xScale, yScale, sx, sy, nearD, farD);
    Mat44Copy(block(4), p);
    block(4)->m[1][1] = -static_cast<float>(block(4)->m[1][1]);
    auto scaleColumns = [](GuestPtr<Matrix44> m, uint32_t rows, float cx, float cy) {
        for (uint32_t r = 0; r < rows; ++r) {
            m->m[r][0] = static_cast<float>(m->m[r][0]) * cx;
            m->m[r][1] = static_cast<float>(m->m[r][1]) * cy;
        }
    };
    // P2: the projection to screen pixels. The view-projections take the
    // view first and the projection after it (Mat44Multiply(out, a, b) is
    // b then a).
    Projection(p, focal, xScale, yScale, 1.0f + sx, 1.0f - sy, nearD, farD);
    framework::Mat44Multiply(block(6), p, block(0));
    scaleColumns(block(6), 4, image.screenHalfWidth, image.screenHalfHeight);
    Mat44Copy(block(7), p);
    scaleColumns(block(7), 3, image.screenHalfWidth, image.screenHalfHeight);
    // P3: the projection centred on the frame.
    GuestPtr<RenderGlobals> globals = RenderGlobalsBlock();
    const float halfW = static_cast<float>(static_cast<uint16_t>(globals->frameWidth)) * 0.5f;
    const float halfH = static_cast<float>(static_cast<uint16_t>(globals->frameHeight)) * 0.5f;
    const float cx = LoadFloat(kViewCentreXAddress);
    const float cy = LoadFloat(kViewCentreYAddress);
    Projection(p, focal, xScale, yScale, 1.0f - (cx - halfW) / halfW, 1.0f - (cy - halfH) / halfH, nearD, farD);
    Mat44Copy(block(9), p);
    scaleColumns(block(9), 3, halfW, halfH);
    framework::Mat44Multiply(block(8), p, block(0));
    scaleColumns(block(8), 4, halfW, halfH);
    framework::Mat44Identity(block(5));
    framework::Mat44Multiply(block(2), block(5), block(0));
    framework::Mat44Multiply(block(3), block(5), block(0));
    framework::Mat44Identity(block(11));
    const float w = halfW * 2.0f;
    const float h = halfH * 2.0f;
    block(11)->m[0][0] = w != 0.0f ? image.clipScaleX / w : 0.0f;
    block(11)->m[1][1] = h != 0.0f ? image.clipScaleY / h : 0.0f;
    block(11)->m[2][2] = image.clipOffset;
    block(11)->m[3][0] = image.clipOffset;
    block(11)->m[3][1] = 1.0f;
    framework::Mat44Identity(block(10));
    block(10)->m[2][2] = block(7)->m[2][2];
    block(10)->m[3][2] = block(7)->m[3][2];
}
GUEST_ROUTINE(UpdateViewCamera);

// One rule for every caller (the object control's reset, the stage set-up):
// the value and 1.0 + the value.
void SetRenderFloatPair(float value) {
    RenderFloatPair()->first = value;
    RenderFloatPair()->second = 1.0f + value;
}
GUEST_ROUTINE(SetRenderFloatPair);

}  // namespace game::render

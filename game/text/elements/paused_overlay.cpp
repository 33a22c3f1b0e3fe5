// The paused overlay and its entry point.
#include "game/text/elements/paused_overlay.h"

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/render/draw/immediate_draw.h"

namespace game::text {

using framework::Float4;
using framework::TaskNode;

namespace {

constexpr int kVertexCount = 16;
constexpr int kTriangleCount = 16;
// The band's triangles, in drawing order.
constexpr uint8_t kTriangles[kTriangleCount][3] = {
    {0, 2, 3},  {0, 1, 3},  {4, 2, 3},  {4, 5, 3},   {0, 6, 8},  {8, 10, 6}, {8, 10, 2},  {4, 7, 9},
    {9, 11, 7}, {9, 11, 2}, {0, 8, 14}, {12, 14, 0}, {8, 14, 2}, {4, 9, 15}, {15, 13, 4}, {9, 15, 2},
};
// The alpha of each triangle's three vertices (all black).
constexpr uint8_t kAlphas[kTriangleCount][3] = {
    {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 0, 208}, {208, 0, 0},
    {208, 0, 0},     {255, 0, 208},   {208, 0, 0},     {208, 0, 0},     {255, 208, 0}, {0, 0, 255},
    {208, 0, 0},     {255, 208, 0},   {0, 0, 255},     {208, 0, 0},
};

void DrawBand(const PausedOverlayImageData& k) {
    GuestStackFrame frame(kVertexCount * 16 + 8 * 16 + 16);
    const GuestAddress v = frame.Take(kVertexCount * 16, 16);
    const float xs[kVertexCount] = {0.0f, 0.0f, k.xm, k.xm, k.xr, k.xr, 0.0f, k.xr,
                                    k.xa, k.xb, k.xa, k.xb, 0.0f, k.xr, k.xa, k.xb};
    const int ys[kVertexCount] = {0, 1, 2, 1, 0, 1, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
    for (int i = 0; i < kVertexCount; ++i) *GuestPtr<Float4>(v + 16 * i) = Float4{xs[i], k.y[ys[i]], k.z, 1.0f};
    CallRegistered<&render::SetCommandListMode>(int32_t{0});
    for (int t = 0; t < kTriangleCount; ++t) {
        if (t == 4) CallRegistered<&render::SetCommandListMode>(int32_t{1});
        const uint32_t mode = t < 4 ? 2u : 1u;
        CallRegistered<&render::DrawTriangle>(GuestPtr<Float4>(v + 16 * kTriangles[t][0]),
                                              GuestPtr<Float4>(v + 16 * kTriangles[t][1]),
                                              GuestPtr<Float4>(v + 16 * kTriangles[t][2]), uint32_t{kAlphas[t][0]},
                                              uint32_t{kAlphas[t][1]}, uint32_t{kAlphas[t][2]}, mode, 1.0f);
    }
    const GuestAddress quad = frame.Take(4 * 16, 16);
    const GuestAddress colours = frame.Take(16, 16);
    const uint32_t tint[4] = {kOverlayTintOpaque, kOverlayTintOpaque, kOverlayTintClear, kOverlayTintClear};
    for (int i = 0; i < 4; ++i) Store32(colours + 4 * i, tint[i]);
    for (const float side : {0.0f, k.xr}) {
        const Float4 corners[4] = {{side, k.quadY1, k.quadZ, 1.0f},
                                   {side, k.quadY2, k.quadZ, 1.0f},
                                   {k.xm, k.quadY1, k.quadZ, 1.0f},
                                   {k.xm, k.quadY2, k.quadZ, 1.0f}};
        for (int i = 0; i < 4; ++i) *GuestPtr<Float4>(quad + 16 * i) = corners[i];
        CallRegistered<&render::DrawPolygonPackedColours>(int32_t{4}, GuestPtr<Float4>(quad),
                                                          GuestPtr<be<uint32_t>>(colours), uint32_t{1}, 1.0f);
    }
}

}  // namespace

// ---- reached by placeholder ----

void UpdatePausedOverlay(GuestPtr<TaskNode> node) {
    const PausedOverlayImageData& k = g_pausedOverlayImageData;
    node->word44 = node->word44 + 1u;
    if (node->counter != 0) {
        // The scheduler moves the counter one step toward 0 after the run:
        // adding 1 keeps the variant.
        node->counter = static_cast<int16_t>(node->counter + 1);
    } else {
        DrawBand(k);
    }
    const float phase = framework::WrapFloat(node->float48 + k.pulseStep, 1.0f);
    node->float48 = phase;
    const float level = framework::AngleSin(phase) * k.pulseScale + k.pulseBase;
    GuestStackFrame frame(16);
    GuestPtr<Float4> colour(frame.Take(16, 16));
    *colour = Float4{level, level, level, 1.0f};
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    if (k.captionFormat != 0)
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), k.captionX, k.captionY, k.captionFormat,
                        colour.Address());
    CallRegistered<&render::DrawScreenRectAt>(0.0f, k.quadY1, k.barZ, k.xr, k.barHeight, uint32_t{255}, uint32_t{1});
}
GUEST_ROUTINE(UpdatePausedOverlay);

void SpawnPausedOverlay(GuestPtr<TaskNode> parent, int32_t captionOnly) {
    GuestPtr<TaskNode> node =
        framework::SpawnTask(parent, kPausedOverlayFlags, 0, 0, 0, GUEST_ADDRESS_OF(UpdatePausedOverlay),
                             GUEST_ADDRESS_OF(framework::TaskEmptyRoutine0));
    if (node) node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    if (captionOnly != 0) {
        if (node) node->counter = kCaptionOnlyCounter;
        return;
    }
    GuestPtr<TaskNode> companion = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
    if (companion)
        companion->descriptor = GuestPtr<framework::TaskDescriptor>(g_pausedOverlayImageData.companionDescriptor);
}
GUEST_ROUTINE(SpawnPausedOverlay);

}  // namespace game::text

// Passes into render targets: begin and end.
#include "game/render/device/render_target_pass.h"

#include "game/render/device/device_frame.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/primitives.h"
#include "game/render/device/render_target.h"
#include "game/render/materials/shader_param_state.h"
#include "standins/graphics/d3d.h"

namespace game::render {

namespace {

GuestPtr<RenderDeviceWrapper> Wrapper() { return GraphicsRootRecord()->wrapper; }

bool IsDepthTarget(GuestPtr<RenderTargetObject> target) {
    return GetTextureFormatCode(target.Address()) == kFormatCodeDepth;
}

GuestAddress ClearColourOf(GuestPtr<RenderDeviceWrapper> w) {
    return w.Address() + static_cast<uint32_t>(offsetof(RenderDeviceWrapper, clearColour));
}

// Sends the cached viewport again: binding surfaces resets the device's.
void ResendViewport(GuestPtr<RenderDeviceWrapper> w) {
    GuestStackFrame frame(16);
    GuestAddress rect = frame.Take(16, 8);
    GetViewportRect(w, rect);
    SetViewportRect(w, Load32(rect), Load32(rect + 4), Load32(rect + 8), Load32(rect + 12), 1);
}

// Resolves frame memory into `destination`, band by band when there is a
// plan, each band to its own top-left corner.
void ResolveBands(GuestPtr<RenderDeviceWrapper> w, GuestPtr<TargetTilePlan> plan, uint32_t flags,
                  GuestAddress destination, uint32_t face) {
    GuestAddress device = w->device;
    if (!plan) {
        d3d::D3DResolve(device, flags, 0, destination, 0, 0, face, ClearColourOf(w), w->clearDepth, 0, 0);
        return;
    }
    GuestStackFrame frame(16);
    GuestAddress point = frame.Take(8, 8);
    uint32_t count = plan->tileCount;
    if (count > kMaxTargetTiles) count = kMaxTargetTiles;  // a plan never holds more
    for (uint32_t i = 0; i < count; ++i) {
        GuestAddress rect = GuestAddressOf(&plan->rects[i][0]);
        Store32(point, plan->rects[i][0]);
        Store32(point + 4, plan->rects[i][1]);
        d3d::D3DResolve(device, flags, rect, destination, point, 0, face, ClearColourOf(w), w->clearDepth, 0, 0);
    }
}

}  // namespace

uint32_t BeginRenderTarget(GuestPtr<RenderTargetObject> target, uint8_t face, uint32_t preserveMode,
                           uint32_t copyMode) {
    RenderTargetObject& t = *target;
    t.face = face;
    t.preserveMode = preserveMode;
    GuestPtr<RenderDeviceWrapper> w = Wrapper();
    GuestAddress device = w->device;
    t.savedColour = d3d::D3DGetRenderTarget(device, 0);
    t.savedDepth = d3d::D3DGetDepthStencilSurface(device);
    if (preserveMode != 0u) CopyFrameToTextures(w, preserveMode);
    bool depthTarget = IsDepthTarget(target);
    if (t.surface != 0u) {
        d3d::D3DSetRenderTarget(device, 0, 0);
        if (depthTarget) d3d::D3DSetDepthStencilSurface(device, t.surface);
        else d3d::D3DSetRenderTarget(device, 0, t.surface);
    }
    if (t.depthSurface != 0u) d3d::D3DSetDepthStencilSurface(device, t.depthSurface);
    if (GuestPtr<TextureResource>(t.base.resource) &&
        GuestPtr<TextureResource>(t.base.resource)->formatCode == kFormatCodeDepth)
        SetColourWriteMask(w, 0, 0, 0, 0);
    if (GuestPtr<TargetTilePlan> plan = t.tilePlan) {
        GuestAddress rects = GuestAddressOf(&plan->rects[0][0]);
        d3d::D3DBeginTiling(device, plan->flags, plan->tileCount, rects, depthTarget ? 0u : ClearColourOf(w),
                            w->clearDepth, 0);
        if (depthTarget) d3d::D3DSetTilePredication(device, 0x15555555);
        d3d::D3DTilingStepA(device, 0);
        d3d::D3DTilingStepB(device);
    }
    w->currentRenderTarget = target.Address();
    ResendViewport(w);
    t.passOpen = 1;

    GuestPtr<PrimitiveObject> quad(w->screenQuad);
    // Departure: before the device set-up has made its screen quad there is nothing to
    // copy the saved frame in with (the console would write through a null
    // quad): the target is bound and the copy-in is left out.
    if (!quad) return 1;
    if ((copyMode & kCopyInColour) != 0u) {
        SetPrimitiveTexture(quad, target.Address());
        DrawPrimitiveObject(quad, 0, 1);
    }
    if ((copyMode & kCopyInDepth) != 0u) {
        SetPrimitiveTexture(quad, t.depthCopy);
        quad->byte065 = 1;
        quad->word068 = 7;
        for (uint8_t& c : quad->colourWrite) c = 0;
        quad->byte066 = 1;
        GuestPtr<ShaderParamState> shaders = ShaderParams();
        GuestAddress material = quad.Address() + kPrimitiveMaterialOffset;
        SetShaderByKey(shaders, FindVertexShaderEntry(shaders, kDepthCopyInVertexShaderId), 0, material);
        SetShaderByKey(shaders, GuestAddressOf(&w->frameCopyShaderKey[0]), 0, material);
        DrawPrimitiveObject(quad, 0, 0);
        for (uint8_t& c : quad->colourWrite) c = 1;
        quad->byte065 = 0;
        quad->byte066 = 0;
        quad->word068 = 4;
    }
    return 1;
}
GUEST_ROUTINE(BeginRenderTarget);

uint32_t EndRenderTarget(GuestPtr<RenderTargetObject> target) {
    RenderTargetObject& t = *target;
    GuestPtr<RenderDeviceWrapper> w = Wrapper();
    GuestAddress device = w->device;
    GuestPtr<TargetTilePlan> plan = t.tilePlan;
    bool depthTarget = IsDepthTarget(target);
    if (plan && depthTarget) d3d::D3DSetTilePredication(device, 0);
    if (t.depthCopy != 0u) {
        uint32_t flags = 4u | (t.multisample != 0u ? 16u : 0u);
        ResolveBands(w, plan, flags, GetTextureBaseResource(t.depthCopy), 0);
    }
    if (t.surface != 0u) {
        uint32_t flags = depthTarget ? (4u | (plan ? 16u : 0u)) : 0u;
        uint32_t face = GetTextureKind(target.Address()) == kTextureKind2D ? 0u : t.face;
        ResolveBands(w, plan, flags, GetTextureBaseResource(target.Address()), face);
    }
    if (plan) {
        d3d::D3DEndTiling(device, 0, 0, 0, 0, 1.0f, 0, 0);
        if (t.multisample == 1u && plan->tileCount <= 2u) d3d::D3DTiledMultisampleStep(device, 2);
    }
    RestoreFrameSurfaces(w, t.savedColour, t.savedDepth, t.preserveMode);
    w->currentRenderTarget = 0;
    ResendViewport(w);
    t.passOpen = 0;
    return 1;
}
GUEST_ROUTINE(EndRenderTarget);

}  // namespace game::render

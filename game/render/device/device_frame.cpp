// Device set-up, frame begin, clear, resolve and present.
#include "game/records/image_constants.h"
#include "game/render/device/device_frame.h"

#include <cstring>

#include "game/framework/math/math_routines.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/primitives.h"
#include "game/render/device/textures.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/frame_globals.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/render_math.h"
#include "game/render/shadow/shadow_setup.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/xgraphics.h"
#include "standins/xapi/video_mode.h"

namespace game::render {

namespace {

// Present-parameter fields, from the record's start (wrapper +20).
constexpr uint32_t kPpWidth = 0;
constexpr uint32_t kPpHeight = 4;
constexpr uint32_t kPpFormat = 8;
constexpr uint32_t kPpBufferCount = 12;
constexpr uint32_t kPpSwapEffect = 24;
constexpr uint32_t kPpAutoDepthStencil = 36;
constexpr uint32_t kPpDepthStencilFormat = 40;
constexpr uint32_t kPpFlags = 44;
constexpr uint32_t kPpInterval = 52;
constexpr uint32_t kPpNoAutoBackBuffer = 56;
constexpr uint32_t kPpNoAutoFrontBuffer = 60;
constexpr uint32_t kPpFrontBufferFormat = 64;
constexpr uint32_t kPpScalerSource = 96;
constexpr uint32_t kPpScaledWidth = 112;
constexpr uint32_t kPpScaledHeight = 116;
constexpr uint32_t kPpScalerFilter = 120;

GuestAddress PresentParameters(GuestPtr<RenderDeviceWrapper> wrapper) {
    return wrapper.Address() + offsetof(RenderDeviceWrapper, presentParameters);
}

void StorePp(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t field, uint32_t value) {
    Store32(PresentParameters(wrapper) + field, value);
}

void StoreScaler(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom,
                 uint32_t width, uint32_t height) {
    StorePp(wrapper, kPpFlags, 1);
    StorePp(wrapper, kPpScalerSource, left);
    StorePp(wrapper, kPpScalerSource + 4, top);
    StorePp(wrapper, kPpScalerSource + 8, right);
    StorePp(wrapper, kPpScalerSource + 12, bottom);
    StorePp(wrapper, kPpScaledWidth, width);
    StorePp(wrapper, kPpScaledHeight, height);
    StorePp(wrapper, kPpScalerFilter, 1);
}

// Scaler set-up for a display that is not widescreen.
void SetupScaler(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t displayMode) {
    uint32_t width = wrapper->displayWidth;
    uint32_t height = wrapper->displayHeight;
    if (displayMode == 2) {
        // The centre 960 x 720 of the back buffer, fitted to the display.
        float w = static_cast<float>(width);
        float h = static_cast<float>(height);
        float base = h / w > LoadFloat(kScalerRatioLimitAddress) ? h * LoadFloat(image::kScalerBaseByHeight)
                                                                 : w * LoadFloat(kScalerBaseByWidthAddress);
        uint32_t outWidth = static_cast<uint32_t>(TruncateToInt64(base * LoadFloat(kScalerWidthFactorAddress)));
        uint32_t outHeight = static_cast<uint32_t>(TruncateToInt64(base * LoadFloat(kScreenRectBottomAddress)));
        StoreScaler(wrapper, 160, 0, 1120, 720, outWidth, outHeight);
    } else if (displayMode == 0) {
        StoreScaler(wrapper, 0, 0, kBackBufferWidth, kBackBufferHeight, width, height);
    }
}

GuestAddress Vec3(GuestStackFrame& frame, float x, float y, float z) {
    GuestAddress v = frame.Take(16, 16);
    StoreFloat(v, x);
    StoreFloat(v + 4, y);
    StoreFloat(v + 8, z);
    return v;
}

void SetupCamera(GuestPtr<RenderDeviceWrapper> wrapper, float width, float height) {
    TransformState& t = wrapper->transform;
    SetTransformIdentity(wrapper, 0, 1);
    BuildOrthoOffCenter2D(GuestPtr<Matrix44>(GuestAddressOf(&t.slots[3])), 0.0f, width, height, 0.0f);
    float cameraHeight = LoadFloat(kShadowFloat070YAddress);
    const float eye[4] = {0.0f, cameraHeight, cameraHeight, 0.0f};
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        t.eye[i] = eye[i];
        t.target[i] = 0.0f;
        t.up[i] = up[i];
    }
    t.fov = LoadFloat(kCameraFovAddress);
    t.aspect = static_cast<float>(static_cast<uint16_t>(wrapper->backBufferWidth)) /
               static_cast<float>(static_cast<uint16_t>(wrapper->backBufferHeight));
    t.nearZ = LoadFloat(kShadowNearDistanceAddress);
    t.farZ = LoadFloat(kFarDepthLimitAddress);
    RebuildCameraTransforms(wrapper);
}

void SetupLightsAndFog(GuestPtr<RenderDeviceWrapper> wrapper) {
    TransformState& t = wrapper->transform;
    GuestStackFrame frame(64);
    std::memset(static_cast<void*>(&t.lights[0]), 0, kDirLightCount * sizeof(DeviceLight));
    SetDirLightEnabled(wrapper, 0, 1);
    SetDirLightPosition(wrapper, 0,
                        Vec3(frame, LoadFloat(kDirLightPositionXAddress), LoadFloat(kDetailThreshold1Address),
                             LoadFloat(kTransformValue1088Address)));
    float d = LoadFloat(image::kMinusOne);
    SetDirLightDirection(wrapper, 0, Vec3(frame, 1.0f, d, d));
    GuestAddress white = Vec3(frame, 1.0f, 1.0f, 1.0f);
    SetDirLightColour(wrapper, 0, white);

    std::memset(static_cast<void*>(&t.lights[kDirLightCount]), 0,
                (kLightRecordCount - kDirLightCount) * sizeof(DeviceLight));
    float cone = LoadFloat(kLocalLightConeAddress);
    for (uint32_t k = 0; k < kLightRecordCount - kDirLightCount; ++k) {
        SetLocalLightFalloff(wrapper, k, 1.0f);
        SetLocalLightColour(wrapper, k, white);
        SetLocalLightRange(wrapper, k, 1.0f);
        SetLocalLightCone(wrapper, k, cone);
    }

    std::memset(static_cast<void*>(&t.fogColour[0]), 0, 48);
    for (auto& c : t.fogColour) c = 1.0f;
    t.fogStart = LoadFloat(kShadowDepthFarAddress);
    t.fogEnd = LoadFloat(kShadowFloat070YAddress);
    t.float2920 = 0.0f;
    t.float2924 = 1.0f;
    UpdateFogVector(wrapper);
}

GuestAddress CurrentFrontBuffer(GuestPtr<RenderDeviceWrapper> wrapper) {
    return wrapper->frontBuffers[wrapper->frontBufferIndex & 1];
}

void CreateFrontBuffers(GuestPtr<RenderDeviceWrapper> wrapper) {
    uint32_t width = wrapper->viewport[2];
    uint32_t height = wrapper->viewport[3];
    for (auto& slot : wrapper->frontBuffers) {
        GuestAddress object = platform::OperatorNew(kTextureObjectSize);
        TextureConstruct(object);
        slot = object;
        CallVirtual<void>(object, kTextureSlotCreate, kTextureKind2D, width, height, kFrontBufferFormatCode, 1u);
    }
}

}  // namespace

// ---- set-up ------------------------------------------------------------------------------

uint32_t SetupGraphicsDevice(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t /*unused1*/, uint32_t /*unused2*/,
                             uint32_t displayMode, uint32_t commandBufferSize) {
    {
        GuestStackFrame frame(xapi::kVideoModeRecordSize);
        GuestAddress mode = frame.Take(xapi::kVideoModeRecordSize, 8);
        xapi::XGetVideoMode(mode);
        wrapper->widescreen = Load32(mode + 12) != 0 ? 1 : 0;
        wrapper->displayWidth = Load32(mode);
        wrapper->displayHeight = Load32(mode + 4);
    }

    StorePp(wrapper, kPpWidth, kBackBufferWidth);
    StorePp(wrapper, kPpHeight, kBackBufferHeight);
    StorePp(wrapper, kPpFormat, kBackBufferFormat);
    StorePp(wrapper, kPpBufferCount, 1);
    StorePp(wrapper, kPpSwapEffect, 1);
    StorePp(wrapper, kPpAutoDepthStencil, 1);
    StorePp(wrapper, kPpDepthStencilFormat, kDepthStencilFormat);
    StorePp(wrapper, kPpFlags, 0);
    StorePp(wrapper, kPpInterval, wrapper->presentInterval);
    StorePp(wrapper, kPpNoAutoBackBuffer, 0);
    StorePp(wrapper, kPpNoAutoFrontBuffer, 1);
    StorePp(wrapper, kPpFrontBufferFormat, kFrontBufferFormat);
    if (wrapper->widescreen == 0) SetupScaler(wrapper, displayMode);

    GuestAddress deviceWord = wrapper.Address() + offsetof(RenderDeviceWrapper, device);
    if (d3d::D3DCreateDevice(0, 1, 0, 1, PresentParameters(wrapper), deviceWord) < 0) return 0;

    uint32_t size = (commandBufferSize + 31) & ~31u;
    uint32_t attributes =
        size <= kCommandBufferSmallLimit ? kCommandBufferSmallAttributes : kCommandBufferLargeAttributes;
    wrapper->commandBufferAttributes = attributes;
    GuestAddress block = AllocatorAllocThunk(GraphicsRootRecord().Address(), size, attributes);
    wrapper->commandBuffer = block;
    // Departure: the console hands a failed allocation (block 0) to the device all the
    // same; here the set-up fails instead.
    if (block == 0) return 0;
    {
        GuestStackFrame frame(24);
        GuestAddress parameters = frame.Take(24, 8);
        Store32(parameters + 12, size);
        Store32(parameters + 16, block);
        if (d3d::D3DSetRingBufferParameters(wrapper->device, parameters) < 0) return 0;
    }

    uint16_t width = static_cast<uint16_t>(Load32(PresentParameters(wrapper) + kPpWidth));
    uint16_t height = static_cast<uint16_t>(Load32(PresentParameters(wrapper) + kPpHeight));
    wrapper->backBufferWidth = width;
    wrapper->backBufferHeight = height;
    const uint32_t rect[4] = {0, 0, width, height};
    for (int i = 0; i < 4; ++i) {
        wrapper->viewport[i] = rect[i];
        wrapper->scissor[i] = rect[i];
    }
    wrapper->screenRect[0] = 0.0f;
    wrapper->screenRect[1] = static_cast<float>(width);
    wrapper->screenRect[2] = static_cast<float>(height);
    wrapper->screenRect[3] = 0.0f;

    SetupCamera(wrapper, static_cast<float>(width), static_cast<float>(height));
    SetupLightsAndFog(wrapper);

    d3d::D3DSetCallbackA(wrapper->device, 0, kEmptyDeviceCallbackAddress);
    d3d::D3DSetCallbackB(wrapper->device, kForwardDeviceCallbackAddress);
    return 1;
}
GUEST_ROUTINE(SetupGraphicsDevice);

// Runs on the display event's thread, from the moment the device is set up:
// the start-up publishes the wrapper and its routine (see frame_globals.h).
uint32_t ForwardDeviceCallback(GuestAddress record) {
    GuestPtr<GraphicsRoot> root = GraphicsRootRecord();
    if (!root) return 0;
    GuestPtr<RenderDeviceWrapper> wrapper = LoadShared(root->wrapper, std::memory_order_acquire);
    if (!wrapper) return 0;
    GuestAddress routine = LoadShared(wrapper->deviceCallback, std::memory_order_acquire);
    if (routine == 0) return 0;
    return CallGuest<uint32_t>(routine, record);
}
GUEST_ROUTINE_AT(0x822A29B0, ForwardDeviceCallback);

// ---- the frame ---------------------------------------------------------------------------

void BeginDeviceFrame(GuestPtr<RenderDeviceWrapper> wrapper) {
    RenderDeviceWrapper& w = *wrapper;
    w.active = 1;
    FlushHeaderReleases(Load32(kTextureResourceManagerWordAddress));
    if (w.frameColourCopy == 0) {
        CreateFrameCopyResources(wrapper);
        CreateFrontBuffers(wrapper);
    }
    GuestAddress device = w.device;
    d3d::D3DSetPresentInterval(device, w.presentInterval);

    // Byte state 0 is not sent; a state the id table maps to none is skipped.
    for (uint32_t i = 1; i < kByteStateCount; ++i)
        if (Load32(image::kRenderStateIdTable + 4 * i) != 0xFFFFFFFF) SendByteState(wrapper, i);
    d3d::D3DSetPrimitiveResetEnable(device, w.flagsB[kFlagBPrimitiveReset]);
    ShaderParams()->fogChanged = 1;

    GuestStackFrame frame(48);
    if (w.byteStates[kStateScissor] != 0) {
        GuestAddress rect = frame.Take(16, 4);
        std::memcpy(HostPtr(rect), w.scissor, 16);
        d3d::D3DSetScissorRect(device, rect);
    }
    GuestAddress viewport = frame.Take(24, 4);
    std::memcpy(HostPtr(viewport), w.viewport, 16);
    StoreFloat(viewport + 16, LoadFloat(kOneAddress));  // near maps to 1.0: depth is reversed
    StoreFloat(viewport + 20, LoadFloat(kZeroAddress));
    d3d::D3DSetViewport(device, viewport);

    d3d::D3DSetCullMode(device, CullValue(wrapper));
    d3d::D3DSetColorWriteMask(device, ColourMask(wrapper));
    d3d::D3DSetZWriteEnable(device, w.depthWrite);
    d3d::D3DSetStencilWriteMask(device, w.stencilWriteMask);
    d3d::D3DSetSeparateAlphaBlendEnable(device, 1);

    d3d::D3DSetSrcBlend(device, w.blendFactors[0]);
    d3d::D3DSetDestBlend(device, w.blendFactors[1]);
    d3d::D3DSetSrcBlendAlpha(device, w.blendFactors[2]);
    d3d::D3DSetDestBlendAlpha(device, w.blendFactors[3]);
    d3d::D3DSetBlendOp(device, w.blendOp);
    d3d::D3DSetBlendOpAlpha(device, w.blendOpAlpha);

    d3d::D3DSetAlphaFunc(device, w.alphaFunc);
    d3d::D3DSetAlphaRef(device, ColourChannelByte(w.alphaRef));
    d3d::D3DSetZFunc(device, w.depthFunc);

    d3d::D3DSetStencilFunc(device, w.stencilFunc);
    d3d::D3DSetStencilRef(device, w.stencilRef);
    d3d::D3DSetStencilMask(device, w.stencilMask);
    d3d::D3DSetStencilFail(device, w.stencilOps[0]);
    d3d::D3DSetStencilZFail(device, w.stencilOps[1]);
    d3d::D3DSetStencilPass(device, w.stencilOps[2]);

    d3d::D3DSetFillMode(device, w.fillMode);
    d3d::D3DSetPrimitiveResetIndex(device, w.primitiveResetIndex);
    d3d::D3DSetRasterModeBit(device, 1);

    BuildOrthoOffCenter2D(GuestPtr<Matrix44>(GuestAddressOf(&w.transform.slots[3])), w.screenRect[0], w.screenRect[1],
                          w.screenRect[2], w.screenRect[3]);
}
GUEST_ROUTINE(BeginDeviceFrame);

void ClearRenderTarget(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t flags) {
    RenderDeviceWrapper& w = *wrapper;
    if (w.active == 0 || flags == 0) return;
    uint32_t clear = 0;
    if (flags & kClearDepth) {
        clear += kClearDepth;
        if (w.depthWrite != 1) {
            w.depthWrite = 1;
            d3d::D3DSetZWriteEnable(w.device, 1);
        }
    }
    if (flags & kClearColourBits) {
        SetColourWriteMask(wrapper, 1, 1, 1, 1);
        clear += kClearColourBits;
    }
    if (flags & kClearStencil) clear += kClearStencil;
    uint32_t colour = ColourChannelByte(w.clearColour[3]) << 24 | ColourChannelByte(w.clearColour[0]) << 16 |
                      ColourChannelByte(w.clearColour[1]) << 8 | ColourChannelByte(w.clearColour[2]);
    d3d::D3DClear(w.device, 0, 0, clear, colour, w.clearDepth, w.clearStencil, 0);
}
GUEST_ROUTINE(ClearRenderTarget);

void ResolveFrameToFrontBuffer(GuestPtr<RenderDeviceWrapper> wrapper) {
    RenderDeviceWrapper& w = *wrapper;
    w.transform.changeWord = w.transform.changeWord & ~kLocalLightChanged;
    w.active = 0;
    GuestAddress front = CurrentFrontBuffer(wrapper);
    // Departure: beyond the console's checks: before the first frame there is no front
    // buffer to resolve into.
    if (front == 0) return;
    d3d::D3DResolve(w.device, 0, 0, GetTextureBaseResource(front), 0, 0, 0, 0, w.clearDepth, 0, 0);
}
GUEST_ROUTINE(ResolveFrameToFrontBuffer);

void PresentFrame(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t mode) {
    RenderDeviceWrapper& w = *wrapper;
    SetPresentInterval(wrapper, mode == 2 ? 2u : 1u);
    d3d::D3DFrameEnd(w.device);
    GuestAddress front = CurrentFrontBuffer(wrapper);
    d3d::D3DSwap(w.device, front != 0 ? GetTextureBaseResource(front) : 0, 0);
    w.frontBufferIndex = w.frontBufferIndex ^ 1;
    GuestPtr<ShaderParamState> shaders = ShaderParams();
    ClearCurrentShaders(shaders);
    EndFrameShaders(shaders);
}
GUEST_ROUTINE(PresentFrame);

// ---- frame-buffer save and restore -------------------------------------------------------

namespace {

GuestAddress MakeFrameTexture(be<GuestAddress>& field, uint32_t width, uint32_t height, uint32_t code) {
    GuestAddress object = platform::OperatorNew(kTextureObjectSize);
    TextureConstruct(object);
    field = object;
    CallVirtual<void>(object, kTextureSlotCreate, kTextureKind2D, width, height, code, 1u);
    return object;
}

// Point filtering, address mode 4 on every axis, level field 0.
void SetCopySampling(GuestAddress object) {
    GuestPtr<TextureObject> t(object);
    t->minFilter = 1;
    t->magFilter = 1;
    for (auto& mode : t->addressMode) mode = 4;
    SetTextureLevelField(object, 0);
}

GuestPtr<PrimitiveObject> MakeScreenPrimitive(be<GuestAddress>& field, uint32_t vertexCount, uint32_t type) {
    GuestPtr<PrimitiveObject> p(platform::OperatorNew(sizeof(PrimitiveObject)));
    PrimitiveObjectConstruct(p);
    field = p.Address();
    SetupPrimitiveVertices(p, vertexCount, kVertexFormatScreenTextured, 1);
    p->primitiveType = type;
    p->byte065 = 0;
    p->byte066 = 0;
    return p;
}

void MakeDepthView(GuestPtr<RenderDeviceWrapper> wrapper) {
    RenderDeviceWrapper& w = *wrapper;
    GuestAddress view = GetTextureBaseResource(w.frameDepthView);
    xg::XGInitTextureHeader2DEx(static_cast<uint16_t>(w.backBufferWidth), static_cast<uint16_t>(w.backBufferHeight), 1,
                                0, kDepthViewFormat, 0, 1, 0, 0xFFFFFFFF, 0, view);
    GuestAddress depth = GetTextureBaseResource(w.frameDepthCopy);
    GuestStackFrame frame(8);
    GuestAddress locked = frame.Take(8, 4);
    d3d::D3DLockTextureRect(depth, 0, locked, 0, 16);
    xg::XGOffsetResourceAddress(view, Load32(locked + 4));
    d3d::D3DMapResourceRange(depth, 0);
}

void FillScreenQuad(GuestPtr<PrimitiveObject> quad, float width, float height) {
    const float corners[4][4] = {
        {0.0f, 0.0f, 0.0f, 0.0f}, {width, 0.0f, 1.0f, 0.0f}, {0.0f, height, 0.0f, 1.0f}, {width, height, 1.0f, 1.0f}};
    for (uint32_t i = 0; i < 4; ++i) {
        SetPrimitiveVertexPosition(quad, i, corners[i][0], corners[i][1], 0.0f, 1.0f);
        SetPrimitiveVertexTexCoord(quad, i, corners[i][2], corners[i][3]);
    }
}

// Quads of equal width over the screen, each showing its neighbour's strip
// of the texture: quad i shows strip i + 1 when i is even, i - 1 when odd.
void FillScreenStrips(GuestPtr<PrimitiveObject> strips, uint32_t quads, float width, float height) {
    if (quads == 0) return;
    float quadWidth = width / static_cast<float>(quads);
    float count = static_cast<float>(quads);
    for (uint32_t i = 0; i < quads; ++i) {
        float x0 = static_cast<float>(i) * quadWidth;
        float x1 = static_cast<float>(i + 1) * quadWidth;
        uint32_t j = (i & 1) == 0 ? i + 1 : i - 1;
        float u0 = static_cast<float>(j) / count;
        float u1 = static_cast<float>(j + 1) / count;
        uint32_t v = 4 * i;
        SetPrimitiveVertexPosition(strips, v, x0, 0.0f, 0.0f, 1.0f);
        SetPrimitiveVertexPosition(strips, v + 1, x1, 0.0f, 0.0f, 1.0f);
        SetPrimitiveVertexPosition(strips, v + 2, x1, height, 0.0f, 1.0f);
        SetPrimitiveVertexPosition(strips, v + 3, x0, height, 0.0f, 1.0f);
        SetPrimitiveVertexTexCoord(strips, v, u0, 0.0f);
        SetPrimitiveVertexTexCoord(strips, v + 1, u1, 0.0f);
        SetPrimitiveVertexTexCoord(strips, v + 2, u1, 1.0f);
        SetPrimitiveVertexTexCoord(strips, v + 3, u0, 1.0f);
    }
}

void MakeDepthSurface(GuestPtr<RenderDeviceWrapper> wrapper) {
    RenderDeviceWrapper& w = *wrapper;
    GuestAddress depth = d3d::D3DGetDepthStencilSurface(w.device);
    GuestStackFrame frame(12);
    GuestAddress parameters = frame.Take(12, 4);
    // Departure: beyond the console's checks: without a depth surface the base is 0.
    Store32(parameters, depth != 0 ? Load32(depth + d3d::kSurfaceBase) & 0xFFF : 0);
    w.frameCopySurface =
        d3d::D3DCreateSurface(static_cast<uint16_t>(w.backBufferWidth), static_cast<uint16_t>(w.backBufferHeight),
                              kBackBufferFormat, 0, parameters);
}

void DrawScreenPrimitive(GuestAddress primitive, GuestAddress texture) {
    GuestPtr<PrimitiveObject> p(primitive);
    if (!p) return;
    SetPrimitiveTexture(p, texture);
    DrawPrimitiveObject(p, 0, 1);
}

}  // namespace

void CreateFrameCopyResources(GuestPtr<RenderDeviceWrapper> wrapper) {
    RenderDeviceWrapper& w = *wrapper;
    uint32_t width, height;
    {
        GuestStackFrame frame(16);
        GuestAddress rect = frame.Take(16, 4);
        GetViewportRect(wrapper, rect);
        width = Load32(rect + 8);
        height = Load32(rect + 12);
    }
    SetCopySampling(MakeFrameTexture(w.frameColourCopy, width, height, kColourCopyFormatCode));
    MakeFrameTexture(w.frameDepthCopy, width, height, kDepthCopyFormatCode);
    SetCopySampling(MakeFrameTexture(w.frameDepthView, width, height, kDepthViewFormatCode));
    MakeDepthView(wrapper);

    float fw = static_cast<float>(width);
    float fh = static_cast<float>(height);
    GuestPtr<PrimitiveObject> quad = MakeScreenPrimitive(w.screenQuad, 4, kPrimitiveTriangleStrip);
    quad->word034 = 0;
    FillScreenQuad(quad, fw, fh);
    // width / 80 as the console computes it.
    uint32_t stripCount = static_cast<uint32_t>((static_cast<uint64_t>(width) * 0xCCCD) >> 22);
    GuestPtr<PrimitiveObject> strips = MakeScreenPrimitive(w.screenStrips, stripCount * 8, kPrimitiveQuadList);
    FillScreenStrips(strips, 2 * stripCount, fw, fh);

    MakeDepthSurface(wrapper);

    GuestAddress key = AddShaderByName(ShaderParams(), 1, image::kFrameCopyShaderData,
                                       Load32(image::kFrameCopyShaderNameIndex), image::kFrameCopyShaderName);
    if (key != 0) std::memmove(w.frameCopyShaderKey, HostPtr(key), 16);
}
GUEST_ROUTINE(CreateFrameCopyResources);

void CopyFrameToTextures(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t mode) {
    RenderDeviceWrapper& w = *wrapper;
    if ((mode == kCopyColour || mode == kCopyBoth) && w.frameColourCopy != 0)
        d3d::D3DResolve(w.device, 0, 0, GetTextureBaseResource(w.frameColourCopy), 0, 0, 0, 0, 0.0f, 0, 0);
    if ((mode == kCopyDepth || mode == kCopyBoth) && w.frameDepthCopy != 0)
        d3d::D3DResolve(w.device, 4, 0, GetTextureBaseResource(w.frameDepthCopy), 0, 0, 0, 0, w.clearDepth, 0, 0);
}
GUEST_ROUTINE(CopyFrameToTextures);

void RestoreFrameSurfaces(GuestPtr<RenderDeviceWrapper> wrapper, GuestAddress colourSurface, GuestAddress depthSurface,
                          uint32_t mode) {
    RenderDeviceWrapper& w = *wrapper;
    GuestAddress device = w.device;
    d3d::D3DSetRenderTarget(device, 0, colourSurface);
    d3d::D3DSetDepthStencilSurface(device, depthSurface);
    GuestStackFrame frame(16);
    GuestAddress saved = frame.Take(16, 4);
    GetViewportRect(wrapper, saved);

    if (mode != 0) {
        SetViewportRect(wrapper, 0, 0, static_cast<uint16_t>(w.backBufferWidth),
                        static_cast<uint16_t>(w.backBufferHeight), 0);
        ClearRenderTarget(wrapper, 0x1F);
        uint32_t renderMode = w.renderMode;
        w.renderMode = 0;
        float slopeScale = w.slopeScaleBias;
        float bias = w.depthBias;
        SetDepthBiasScaled(wrapper, 0.0f, 0.0f);

        if (mode == kCopyColour || mode == kCopyBoth) {
            d3d::D3DSetRenderTarget(device, 0, colourSurface);
            d3d::D3DSetDepthStencilSurface(device, 0);
            DrawScreenPrimitive(w.screenQuad, w.frameColourCopy);
            if (mode == kCopyColour) d3d::D3DSetDepthStencilSurface(device, depthSurface);
        }
        if (mode == kCopyDepth || mode == kCopyBoth) {
            d3d::D3DSetRenderTarget(device, 0, w.frameCopySurface);
            d3d::D3DSetDepthStencilSurface(device, 0);
            DrawScreenPrimitive(w.screenStrips, w.frameDepthView);
            d3d::D3DSetRenderTarget(device, 0, colourSurface);
            d3d::D3DSetDepthStencilSurface(device, depthSurface);
            GuestPtr<PrimitiveObject> quad(w.screenQuad);
            if (quad) {
                uint32_t word = quad->word068;
                quad->word068 = 0;
                quad->byte065 = 1;
                DrawScreenPrimitive(quad.Address(), w.frameColourCopy);
                quad->word068 = word;
                quad->byte065 = 0;
            }
        }

        // Departure: the console puts the saved pair back through SetDepthBiasScaled,
        // which scales it and swaps its halves; the pair holds what the
        // device was last sent, so it goes back unchanged.
        SetDepthBias(wrapper, slopeScale, bias);
        w.renderMode = renderMode;
    }
    SetViewportRect(wrapper, Load32(saved), Load32(saved + 4), Load32(saved + 8), Load32(saved + 12), 0);
}
GUEST_ROUTINE(RestoreFrameSurfaces);

}  // namespace game::render

#include "game/records/image_constants.h"
#include "game/render/device/device_wrapper.h"

#include <cmath>
#include <cstring>

#include "game/framework/math/math_routines.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/device/device_constants.h"
#include "game/render/materials/shader_param_state.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/xmem_alloc.h"

namespace game::render {

namespace {

// Floats count as changed unless they compare equal: a NaN always changes,
// 0.0 and -0.0 do not.
bool Same(float cached, float value) { return cached == value; }

bool Active(GuestPtr<RenderDeviceWrapper> wrapper) { return wrapper->active != 0; }

uint32_t RenderStateId(uint32_t index) { return Load32(image::kRenderStateIdTable + 4 * index); }

constexpr uint32_t kNoRenderState = 0xFFFFFFFF;

void SendDepthBiasState(GuestPtr<RenderDeviceWrapper> wrapper) {
    GuestAddress device = wrapper->device;
    if (wrapper->byteStates[kStateDepthBias] != 0) {
        d3d::D3DSetSlopeScaleDepthBias(device, wrapper->slopeScaleBias);
        d3d::D3DSetDepthBias(device, wrapper->depthBias);
    } else {
        d3d::D3DSetSlopeScaleDepthBias(device, 0.0f);
        d3d::D3DSetDepthBias(device, 0.0f);
    }
}

}  // namespace

uint32_t CullValue(GuestPtr<RenderDeviceWrapper> wrapper) {
    return wrapper->byteStates[kStateCulling] != 0 ? static_cast<uint32_t>(wrapper->cullMode) : 0u;
}

uint32_t ColourMask(GuestPtr<RenderDeviceWrapper> wrapper) {
    const uint8_t* c = wrapper->colourWrite;
    return (c[0] ? 1u : 0u) | (c[1] ? 2u : 0u) | (c[2] ? 4u : 0u) | (c[3] ? 8u : 0u);
}

// Culling and the depth test have their own device calls; the other byte
// states go through the render-state id table.
void SendByteState(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t index) {
    GuestAddress device = wrapper->device;
    if (index == kStateCulling) {
        d3d::D3DSetCullMode(device, CullValue(wrapper));
    } else if (index == kStateDepthTest) {
        d3d::D3DSetZEnable(device, wrapper->byteStates[kStateDepthTest] != 0 ? 1 : 0);
    } else {
        uint32_t id = RenderStateId(index);
        if (id != kNoRenderState) d3d::D3DSetRenderState(device, id, wrapper->byteStates[index]);
    }
}

int64_t TruncateToInt64(float value) {
    if (std::isnan(value)) return INT64_MIN;
    if (value >= 9.2233720368547758e18f) return INT64_MAX;
    if (value <= -9.2233720368547758e18f) return INT64_MIN;
    return static_cast<int64_t>(value);
}

uint32_t ColourChannelByte(float value) {
    return static_cast<uint32_t>(TruncateToInt64(value * framework::ColourFullScale())) & 0xFF;
}

// ---- render-state cache ----------------------------------------------------------------

void SetCachedRenderState(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t index, uint8_t value) {
    // Departure: beyond the console's checks: an index past the byte states is refused
    // instead of written over the fields that follow.
    if (index >= kByteStateCount) return;
    if (wrapper->byteStates[index] == value) return;
    wrapper->byteStates[index] = value;
    if (!Active(wrapper)) return;
    if (index == kStateDepthBias) SendDepthBiasState(wrapper);
    else SendByteState(wrapper, index);
}
GUEST_ROUTINE_AT(0x822A1098, SetCachedRenderState);

void SetCachedStateByteB(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t index, uint8_t value) {
    if (index >= kFlagBCount) return;  // Departure: refused, as in SetCachedRenderState
    if (wrapper->flagsB[index] == value) return;
    wrapper->flagsB[index] = value;
    if (Active(wrapper) && index == kFlagBPrimitiveReset) d3d::D3DSetPrimitiveResetEnable(wrapper->device, value);
}
GUEST_ROUTINE_AT(0x822A11A8, SetCachedStateByteB);

void SetCullMode(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t mode) {
    if (wrapper->cullMode == mode) return;
    wrapper->cullMode = mode;
    if (Active(wrapper)) d3d::D3DSetCullMode(wrapper->device, CullValue(wrapper));
}
GUEST_ROUTINE_AT(0x822A1290, SetCullMode);

void SetColourWriteMask(GuestPtr<RenderDeviceWrapper> wrapper, uint8_t red, uint8_t green, uint8_t blue,
                        uint8_t alpha) {
    uint8_t* c = wrapper->colourWrite;
    if (c[0] == red && c[1] == green && c[2] == blue && c[3] == alpha) return;
    c[0] = red;
    c[1] = green;
    c[2] = blue;
    c[3] = alpha;
    if (Active(wrapper)) d3d::D3DSetColorWriteMask(wrapper->device, ColourMask(wrapper));
}
GUEST_ROUTINE_AT(0x822A12D0, SetColourWriteMask);

void SetDepthWriteEnable(GuestPtr<RenderDeviceWrapper> wrapper, uint8_t enable) {
    if (wrapper->depthWrite == enable) return;
    wrapper->depthWrite = enable;
    if (Active(wrapper)) d3d::D3DSetZWriteEnable(wrapper->device, enable);
}
GUEST_ROUTINE_AT(0x822A1370, SetDepthWriteEnable);

void SetBlendFactors(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t source, uint32_t destination, uint32_t sourceAlpha,
                     uint32_t destinationAlpha) {
    be<uint32_t>* f = wrapper->blendFactors;
    if (f[0] == source && f[1] == destination && f[2] == sourceAlpha && f[3] == destinationAlpha) return;
    f[0] = source;
    f[1] = destination;
    f[2] = sourceAlpha;
    f[3] = destinationAlpha;
    if (!Active(wrapper)) return;
    GuestAddress device = wrapper->device;
    d3d::D3DSetSrcBlend(device, source);
    d3d::D3DSetDestBlend(device, destination);
    d3d::D3DSetSrcBlendAlpha(device, sourceAlpha);
    d3d::D3DSetDestBlendAlpha(device, destinationAlpha);
}
GUEST_ROUTINE_AT(0x822A13A0, SetBlendFactors);

void SetBlendOps(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t colourOp, uint32_t alphaOp) {
    if (wrapper->blendOp == colourOp && wrapper->blendOpAlpha == alphaOp) return;
    wrapper->blendOp = colourOp;
    wrapper->blendOpAlpha = alphaOp;
    if (!Active(wrapper)) return;
    d3d::D3DSetBlendOp(wrapper->device, colourOp);
    d3d::D3DSetBlendOpAlpha(wrapper->device, alphaOp);
}
GUEST_ROUTINE_AT(0x822A1440, SetBlendOps);

void SetAlphaFuncAndRef(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t function, float reference) {
    if (wrapper->alphaFunc == function && Same(wrapper->alphaRef, reference)) return;
    wrapper->alphaFunc = function;
    wrapper->alphaRef = reference;
    if (!Active(wrapper)) return;
    d3d::D3DSetAlphaFunc(wrapper->device, function);
    d3d::D3DSetAlphaRef(wrapper->device, ColourChannelByte(reference));
}
GUEST_ROUTINE_AT(0x822A14A8, SetAlphaFuncAndRef);

void SetDepthFunc(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t function) {
    if (wrapper->depthFunc == function) return;
    wrapper->depthFunc = function;
    if (Active(wrapper)) d3d::D3DSetZFunc(wrapper->device, function);
}
GUEST_ROUTINE_AT(0x822A1528, SetDepthFunc);

void SetPrimitiveResetIndex(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t index) {
    if (wrapper->primitiveResetIndex == index) return;
    wrapper->primitiveResetIndex = index;
    if (Active(wrapper)) d3d::D3DSetPrimitiveResetIndex(wrapper->device, index);
}
GUEST_ROUTINE(SetPrimitiveResetIndex);

void SetPresentInterval(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t interval) {
    if (wrapper->presentInterval == interval) return;
    wrapper->presentInterval = interval;
    if (Active(wrapper)) d3d::D3DSetPresentInterval(wrapper->device, interval);
}
GUEST_ROUTINE(SetPresentInterval);

void SetScissorRect(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t left, uint32_t top, uint32_t right,
                    uint32_t bottom) {
    be<uint32_t>* s = wrapper->scissor;
    if (s[0] == left && s[1] == top && s[2] == right && s[3] == bottom) return;
    s[0] = left;
    s[1] = top;
    s[2] = right;
    s[3] = bottom;
    if (!Active(wrapper)) return;
    GuestStackFrame frame(16);
    GuestAddress rect = frame.Take(16, 4);
    std::memcpy(HostPtr(rect), s, 16);
    d3d::D3DSetScissorRect(wrapper->device, rect);
}
GUEST_ROUTINE(SetScissorRect);

void SetViewportRect(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                     uint8_t force) {
    be<uint32_t>* v = wrapper->viewport;
    bool same = v[0] == x && v[1] == y && v[2] == width && v[3] == height;
    if (same && force == 0) return;
    v[0] = x;
    v[1] = y;
    v[2] = width;
    v[3] = height;
    if (!Active(wrapper)) return;
    GuestStackFrame frame(32);
    GuestAddress record = frame.Take(24, 4);
    std::memcpy(HostPtr(record), v, 16);
    StoreFloat(record + 16, LoadFloat(kOneAddress));  // near maps to 1.0: depth is reversed
    StoreFloat(record + 20, LoadFloat(kZeroAddress));
    d3d::D3DSetViewport(wrapper->device, record);
}
GUEST_ROUTINE(SetViewportRect);

void SetClearColour(GuestPtr<RenderDeviceWrapper> wrapper, float red, float green, float blue, float alpha) {
    be<float>* c = wrapper->clearColour;
    if (Same(c[0], red) && Same(c[1], green) && Same(c[2], blue) && Same(c[3], alpha)) return;
    c[0] = red;
    c[1] = green;
    c[2] = blue;
    c[3] = alpha;
}
GUEST_ROUTINE(SetClearColour);

void SetClearDepth(GuestPtr<RenderDeviceWrapper> wrapper, float depth) {
    if (Same(wrapper->clearDepth, depth)) return;
    wrapper->clearDepth = depth;
}
GUEST_ROUTINE(SetClearDepth);

// The pair +456/+460 always holds what the device was last sent: slope
// scale, then bias. A saved pair goes back through SetDepthBias.
void SetDepthBias(GuestPtr<RenderDeviceWrapper> wrapper, float slopeScale, float bias) {
    if (Same(wrapper->slopeScaleBias, slopeScale) && Same(wrapper->depthBias, bias)) return;
    wrapper->slopeScaleBias = slopeScale;
    wrapper->depthBias = bias;
    if (!Active(wrapper)) return;
    d3d::D3DSetSlopeScaleDepthBias(wrapper->device, slopeScale);
    d3d::D3DSetDepthBias(wrapper->device, bias);
}
GUEST_ROUTINE(SetDepthBias);

// Departure: deliberately unlike the console, which cached the pair unscaled and in
// argument order, so that a depth-bias toggle re-sent it unscaled and
// swapped and a save and restore left the scene's bias scaled and swapped:
// here the cache keeps the scaled values the device was sent, in the
// (slope scale, bias) order of SetDepthBias.
void SetDepthBiasScaled(GuestPtr<RenderDeviceWrapper> wrapper, float first, float second) {
    float scale = LoadFloat(image::kDepthBiasScale);
    float bias = first * scale;
    float slopeScale = second * scale;
    if (Same(wrapper->slopeScaleBias, slopeScale) && Same(wrapper->depthBias, bias)) return;
    wrapper->slopeScaleBias = slopeScale;
    wrapper->depthBias = bias;
    if (!Active(wrapper)) return;
    d3d::D3DSetDepthBias(wrapper->device, bias);
    d3d::D3DSetSlopeScaleDepthBias(wrapper->device, slopeScale);
}
GUEST_ROUTINE(SetDepthBiasScaled);

void ApplyCachedStates(GuestPtr<RenderDeviceWrapper> wrapper) {
    GuestAddress device = wrapper->device;
    for (uint32_t i = 0; i < kByteStateCount; ++i) {
        if (RenderStateId(i) == kNoRenderState) continue;
        SendByteState(wrapper, i);
    }
    d3d::D3DSetFillMode(device, wrapper->fillMode);
    d3d::D3DSetSrcBlend(device, wrapper->blendFactors[0]);
    d3d::D3DSetDestBlend(device, wrapper->blendFactors[1]);
    d3d::D3DSetSrcBlendAlpha(device, wrapper->blendFactors[2]);
    d3d::D3DSetDestBlendAlpha(device, wrapper->blendFactors[3]);
    d3d::D3DSetBlendOp(device, wrapper->blendOp);
    d3d::D3DSetBlendOpAlpha(device, wrapper->blendOpAlpha);
    d3d::D3DSetColorWriteMask(device, ColourMask(wrapper));
}
GUEST_ROUTINE(ApplyCachedStates);

// ---- construction and destruction ------------------------------------------------------

namespace {

// Byte render state defaults, index 0..21.
constexpr uint8_t kByteStateDefaults[kByteStateCount] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1,
                                                         1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0};

void DeleteObject(be<GuestAddress>& field) {
    GuestAddress object = field;
    if (object == 0) return;
    CallVirtual<void>(object, 1, 1u);
    field = 0;
}

}  // namespace

GuestPtr<RenderDeviceWrapper> ConstructDeviceWrapper(GuestPtr<RenderDeviceWrapper> wrapper) {
    RenderDeviceWrapper& w = *wrapper;
    w.classWord = image::kDeviceWrapperClass;
    GuestAddress setup = platform::OperatorNew(sizeof(ShadowMapSetup));
    ConstructShadowMapSetup(GuestPtr<ShadowMapSetup>(setup));
    w.shadowSetup = setup;
    w.word0B90 = 0;

    w.device = 0;
    std::memset(w.presentParameters, 0, sizeof(w.presentParameters));
    w.frameColourCopy = 0;
    w.frameDepthCopy = 0;
    w.frameDepthView = 0;
    w.screenQuad = 0;
    w.screenStrips = 0;
    w.frameCopySurface = 0;
    for (auto& k : w.frameCopyShaderKey) k = 0;
    for (auto& k : w.frameCopyShaderRest) k = 0;
    w.currentRenderTarget = 0;
    w.frontBufferIndex = 0;
    w.frontBuffers[0] = 0;
    w.frontBuffers[1] = 0;
    w.widescreen = 1;
    w.displayWidth = 0;
    w.displayHeight = 0;
    w.commandBufferAttributes = 0;
    w.commandBuffer = 0;
    w.presentInterval = 1;
    w.deviceCallback = 0;
    w.active = 0;
    w.word0E8 = 1;
    w.backBufferWidth = 0;
    w.backBufferHeight = 0;
    w.word0F0 = 0;
    std::memcpy(w.byteStates, kByteStateDefaults, sizeof(kByteStateDefaults));
    std::memset(w.flagsB, 0, sizeof(w.flagsB));

    float zero = LoadFloat(kZeroAddress);
    float one = LoadFloat(kOneAddress);
    w.clearColour[0] = zero;
    w.clearColour[1] = zero;
    w.clearColour[2] = zero;
    w.clearColour[3] = one;
    w.clearDepth = zero;
    w.clearStencil = 0;
    for (auto& v : w.viewport) v = 0;
    for (auto& s : w.scissor) s = 0;
    w.screenRect[0] = zero;
    w.screenRect[1] = LoadFloat(kScreenRectRightAddress);
    w.screenRect[2] = LoadFloat(kScreenRectBottomAddress);
    w.screenRect[3] = zero;
    w.cullMode = 6;
    std::memset(w.colourWrite, 1, sizeof(w.colourWrite));
    w.depthWrite = 1;
    w.stencilWriteMask = 1;
    w.blendOp = 0;
    w.blendOpAlpha = 0;
    w.blendFactors[0] = 6;  // source alpha
    w.blendFactors[1] = 7;  // inverse source alpha
    w.blendFactors[2] = 1;
    w.blendFactors[3] = 1;
    w.alphaFunc = 7;  // always
    w.alphaRef = zero;
    w.depthFunc = 4;  // greater: the depth range is reversed
    w.stencilFunc = 7;
    w.stencilRef = 0;
    w.stencilMask = 0;
    for (auto& op : w.stencilOps) op = 0;
    w.primitiveResetIndex = 0;
    w.fillMode = 0;
    w.renderMode = 0;
    w.slopeScaleBias = zero;
    w.depthBias = zero;
    for (auto& f : w.float1D0) f = zero;
    for (auto& f : w.float1E0) f = zero;

    TransformState& t = w.transform;
    // Departure: the console leaves slots 4 to 6 and the identity flags as the
    // allocation left them; here they start at 0.
    std::memset(&t.slots[4], 0, 3 * sizeof(Matrix44));
    std::memset(t.identity, 0, sizeof(t.identity));
    t.value1088 = LoadFloat(kTransformValue1088Address);
    t.lightFacingOffset = LoadFloat(image::kTwo);
    t.changeWord = 0xFFFFFFFF;
    for (auto& a : t.ambient) a = zero;
    t.detailThreshold0 = LoadFloat(kDetailThreshold0Address);
    t.detailThreshold1 = LoadFloat(kDetailThreshold1Address);
    t.float2952 = zero;
    return wrapper;
}
GUEST_ROUTINE(ConstructDeviceWrapper);

void DestroyDeviceWrapper(GuestPtr<RenderDeviceWrapper> wrapper) {
    RenderDeviceWrapper& w = *wrapper;
    if (w.shadowSetup) {
        GuestPtr<ShadowMapSetup> setup = w.shadowSetup;
        DestroyShadowMapSetup(setup);
        platform::OperatorDelete(setup.Address());
        w.shadowSetup = nullptr;
    }
    DeleteObject(w.frameColourCopy);
    DeleteObject(w.screenQuad);
    DeleteObject(w.frameDepthCopy);
    DeleteObject(w.screenStrips);
    ReleaseShaderByKey(ShaderParams(), GuestAddressOf(w.frameCopyShaderKey));
    for (auto& k : w.frameCopyShaderKey) k = 0;
    if (w.frameCopySurface != 0) {
        d3d::D3DResourceRelease(w.frameCopySurface);
        w.frameCopySurface = 0;
    }
    if (w.device != 0) {
        d3d::D3DBlockUntilIdle(w.device);
        d3d::D3DReleaseDevice(w.device);
        w.device = 0;
    }
    if (w.commandBuffer != 0) {
        AllocatorFreeThunk(GraphicsRootRecord().Address(), w.commandBuffer, w.commandBufferAttributes);
        w.commandBuffer = 0;
    }
    w.currentRenderTarget = 0;
    DeleteObject(w.frontBuffers[0]);
    DeleteObject(w.frontBuffers[1]);
}
GUEST_ROUTINE(DestroyDeviceWrapper);

GuestPtr<RenderDeviceWrapper> DeleteDeviceWrapper(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t flags) {
    wrapper->classWord = image::kDeviceWrapperClass;
    DestroyDeviceWrapper(wrapper);
    if (flags & 1) platform::OperatorDelete(wrapper.Address());
    return wrapper;
}
GUEST_ROUTINE_AT(0x822A29E0, DeleteDeviceWrapper);

// ---- small routines --------------------------------------------------------------------

void ClearThreeWords(GuestAddress record) {
    Store32(record, 0);
    Store32(record + 4, 0);
    Store32(record + 8, 0);
}
GUEST_ROUTINE(ClearThreeWords);

GuestAddress AllocatorAllocThunk(GuestAddress, uint32_t size, uint32_t attributes) {
    return xmem::XMemAlloc(size, attributes);
}
GUEST_ROUTINE_AT(0x822A98E0, AllocatorAllocThunk);

void AllocatorFreeThunk(GuestAddress, GuestAddress address, uint32_t attributes) {
    xmem::XMemFree(address, attributes);
}
GUEST_ROUTINE(AllocatorFreeThunk);

void GetViewportRect(GuestPtr<RenderDeviceWrapper> wrapper, GuestAddress out) {
    std::memmove(HostPtr(out), wrapper->viewport, 16);
}
GUEST_ROUTINE(GetViewportRect);

void GetBackBufferSizeF(GuestAddress out, GuestPtr<RenderDeviceWrapper> wrapper) {
    StoreFloat(out, static_cast<float>(static_cast<double>(static_cast<int64_t>(wrapper->backBufferWidth))));
    StoreFloat(out + 4, static_cast<float>(static_cast<double>(static_cast<int64_t>(wrapper->backBufferHeight))));
}
GUEST_ROUTINE(GetBackBufferSizeF);

uint32_t GetRenderModeClass(GuestPtr<RenderDeviceWrapper> wrapper) {
    static constexpr uint32_t kClasses[4] = {0, 1, 2, 0};
    uint32_t mode = wrapper->renderMode;
    // Departure: the console reads past its four-entry table for a mode above 3; such a
    // mode answers 0 here.
    return mode < 4 ? kClasses[mode] : 0;
}
GUEST_ROUTINE_AT(0x822A99C0, GetRenderModeClass);

void SetBlendFactorsAlphaOne(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t source, uint32_t destination) {
    SetBlendFactors(wrapper, source, destination, 1, 1);
}
GUEST_ROUTINE_AT(0x822AA060, SetBlendFactorsAlphaOne);

void ForwardWithZeroArg(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t colourOp) { SetBlendOps(wrapper, colourOp, 0); }
GUEST_ROUTINE_AT(0x822AA070, ForwardWithZeroArg);

namespace {

// The material parameter block: its class word and the block it owns.
constexpr uint32_t kParamBlockOwnedOffset = 260;

}  // namespace

void MaterialDestructBase(GuestAddress block) {
    Store32(block, image::kMaterialBaseClass);
    GuestAddress owned = Load32(block + kParamBlockOwnedOffset);
    if (owned != 0) {
        platform::OperatorDelete(owned);
        Store32(block + kParamBlockOwnedOffset, 0);
    }
}
GUEST_ROUTINE_AT(0x822AAC40, MaterialDestructBase);

void SetViewportFloats(float a, float b, float c, float d) {
    GuestPtr<ViewportMappingFloats> mapping = ViewportMapping();
    mapping->value[0] = a;
    mapping->value[1] = b;
    mapping->value[2] = c;
    mapping->value[3] = d;
}
GUEST_ROUTINE(SetViewportFloats);

}  // namespace game::render

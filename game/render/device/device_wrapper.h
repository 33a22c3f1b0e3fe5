// The device wrapper: the one record through which the game reaches the
// graphics device, with its render-state cache. Every state setter compares
// the new value with the cached one, stores it, and calls the device only
// when the value changed and the wrapper is active; the frame start re-sends
// the whole cache. Also the graphics root record, the wrapper's construction
// and destruction and the small routines around it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/data_pages.h"
#include "game/render/shadow/shadow_setup.h"
#include "game/render/device/transform_state.h"
#include "guest/kit.h"

namespace game::render {

inline constexpr uint32_t kByteStateCount = 22;
inline constexpr uint32_t kFlagBCount = 17;

struct RenderDeviceWrapper {
    be<GuestAddress> classWord;            // +0x000  0x8202597C; slot 1 is DeleteDeviceWrapper
    be<uint32_t> word004[3];               // +0x004
    be<GuestAddress> device;               // +0x010
    uint8_t presentParameters[124];        // +0x014
    be<GuestAddress> frameColourCopy;      // +0x090  texture object
    be<GuestAddress> frameDepthCopy;       // +0x094  texture object
    be<GuestAddress> frameDepthView;       // +0x098  texture object
    be<GuestAddress> screenQuad;           // +0x09C  primitive object
    be<GuestAddress> screenStrips;         // +0x0A0  primitive object
    be<GuestAddress> frameCopySurface;     // +0x0A4  device surface
    be<uint32_t> frameCopyShaderKey[2];    // +0x0A8
    be<uint32_t> frameCopyShaderRest[2];   // +0x0B0
    be<GuestAddress> currentRenderTarget;  // +0x0B8
    uint8_t frontBufferIndex;              // +0x0BC
    uint8_t pad_0BD[3];                    // +0x0BD
    be<GuestAddress> frontBuffers[2];      // +0x0C0  texture objects
    uint8_t widescreen;                    // +0x0C8
    uint8_t pad_0C9[3];                    // +0x0C9
    be<uint32_t> displayWidth;             // +0x0CC
    be<uint32_t> displayHeight;            // +0x0D0
    be<uint32_t> commandBufferAttributes;  // +0x0D4
    be<GuestAddress> commandBuffer;        // +0x0D8
    be<uint32_t> presentInterval;          // +0x0DC
    be<GuestAddress> deviceCallback;       // +0x0E0
    uint8_t active;                        // +0x0E4  setters forward to the device
    uint8_t pad_0E5[3];                    // +0x0E5
    be<uint32_t> word0E8;                  // +0x0E8
    be<uint16_t> backBufferWidth;          // +0x0EC
    be<uint16_t> backBufferHeight;         // +0x0EE
    be<uint32_t> word0F0;                  // +0x0F0
    uint8_t byteStates[kByteStateCount];   // +0x0F4
    uint8_t flagsB[kFlagBCount];           // +0x10A
    uint8_t pad_11B[5];                    // +0x11B
    be<float> clearColour[4];              // +0x120  red, green, blue, alpha
    be<float> clearDepth;                  // +0x130
    be<uint32_t> clearStencil;             // +0x134
    be<uint32_t> viewport[4];              // +0x138  x, y, width, height
    be<uint32_t> scissor[4];               // +0x148  left, top, right, bottom
    uint8_t pad_158[8];                    // +0x158
    be<float> screenRect[4];               // +0x160  left, right, bottom, top
    be<uint32_t> cullMode;                 // +0x170
    uint8_t colourWrite[4];                // +0x174  red, green, blue, alpha
    uint8_t depthWrite;                    // +0x178
    uint8_t pad_179[3];                    // +0x179
    be<uint32_t> stencilWriteMask;         // +0x17C
    be<uint32_t> blendOp;                  // +0x180
    be<uint32_t> blendOpAlpha;             // +0x184
    be<uint32_t> blendFactors[4];          // +0x188  source, destination, source alpha, destination alpha
    be<uint32_t> alphaFunc;                // +0x198
    be<float> alphaRef;                    // +0x19C  0.0 .. 1.0
    be<uint32_t> depthFunc;                // +0x1A0
    be<uint32_t> stencilFunc;              // +0x1A4
    be<uint32_t> stencilRef;               // +0x1A8
    be<uint32_t> stencilMask;              // +0x1AC
    be<uint32_t> stencilOps[3];            // +0x1B0  fail, depth-fail, pass
    be<uint32_t> primitiveResetIndex;      // +0x1BC
    be<uint32_t> fillMode;                 // +0x1C0
    be<uint32_t> renderMode;               // +0x1C4  1 is the shadow-map pass
    be<float> slopeScaleBias;              // +0x1C8
    be<float> depthBias;                   // +0x1CC
    be<float> float1D0[3];                 // +0x1D0
    be<uint32_t> word1DC;                  // +0x1DC  never written
    be<float> float1E0[3];                 // +0x1E0
    be<uint32_t> word1EC;                  // +0x1EC
    TransformState transform;              // +0x1F0
    GuestPtr<ShadowMapSetup> shadowSetup;  // +0xB8C
    be<uint32_t> word0B90;                 // +0xB90
    uint8_t pad_B94[0xBF0 - 0xB94];        // +0xB94
};
static_assert(offsetof(RenderDeviceWrapper, device) == 16);
static_assert(offsetof(RenderDeviceWrapper, presentParameters) == 20);
static_assert(offsetof(RenderDeviceWrapper, frameColourCopy) == 144);
static_assert(offsetof(RenderDeviceWrapper, frameCopySurface) == 164);
static_assert(offsetof(RenderDeviceWrapper, frameCopyShaderKey) == 168);
static_assert(offsetof(RenderDeviceWrapper, currentRenderTarget) == 184);
static_assert(offsetof(RenderDeviceWrapper, frontBufferIndex) == 188);
static_assert(offsetof(RenderDeviceWrapper, frontBuffers) == 192);
static_assert(offsetof(RenderDeviceWrapper, widescreen) == 200);
static_assert(offsetof(RenderDeviceWrapper, commandBufferAttributes) == 212);
static_assert(offsetof(RenderDeviceWrapper, commandBuffer) == 216);
static_assert(offsetof(RenderDeviceWrapper, presentInterval) == 220);
static_assert(offsetof(RenderDeviceWrapper, deviceCallback) == 224);
static_assert(offsetof(RenderDeviceWrapper, active) == 228);
static_assert(offsetof(RenderDeviceWrapper, backBufferWidth) == 236);
static_assert(offsetof(RenderDeviceWrapper, backBufferHeight) == 238);
static_assert(offsetof(RenderDeviceWrapper, byteStates) == 244);
static_assert(offsetof(RenderDeviceWrapper, flagsB) == 266);
static_assert(offsetof(RenderDeviceWrapper, clearColour) == 288);
static_assert(offsetof(RenderDeviceWrapper, clearDepth) == 304);
static_assert(offsetof(RenderDeviceWrapper, clearStencil) == 308);
static_assert(offsetof(RenderDeviceWrapper, viewport) == 312);
static_assert(offsetof(RenderDeviceWrapper, scissor) == 328);
static_assert(offsetof(RenderDeviceWrapper, screenRect) == 352);
static_assert(offsetof(RenderDeviceWrapper, cullMode) == 368);
static_assert(offsetof(RenderDeviceWrapper, colourWrite) == 372);
static_assert(offsetof(RenderDeviceWrapper, depthWrite) == 376);
static_assert(offsetof(RenderDeviceWrapper, stencilWriteMask) == 380);
static_assert(offsetof(RenderDeviceWrapper, blendOp) == 384);
static_assert(offsetof(RenderDeviceWrapper, blendFactors) == 392);
static_assert(offsetof(RenderDeviceWrapper, blendFactors) + 4 == 396);  // the destination factor
static_assert(offsetof(RenderDeviceWrapper, alphaFunc) == 408);
static_assert(offsetof(RenderDeviceWrapper, alphaRef) == 412);
static_assert(offsetof(RenderDeviceWrapper, depthFunc) == 416);
static_assert(offsetof(RenderDeviceWrapper, stencilFunc) == 420);
static_assert(offsetof(RenderDeviceWrapper, stencilOps) == 432);
static_assert(offsetof(RenderDeviceWrapper, primitiveResetIndex) == 444);
static_assert(offsetof(RenderDeviceWrapper, fillMode) == 448);
static_assert(offsetof(RenderDeviceWrapper, renderMode) == 452);
static_assert(offsetof(RenderDeviceWrapper, slopeScaleBias) == 456);
static_assert(offsetof(RenderDeviceWrapper, depthBias) == 460);
static_assert(offsetof(RenderDeviceWrapper, float1D0) == 464);
static_assert(offsetof(RenderDeviceWrapper, float1E0) == 480);
static_assert(offsetof(RenderDeviceWrapper, transform) == 496);
static_assert(offsetof(RenderDeviceWrapper, transform.identity) == 944);
static_assert(offsetof(RenderDeviceWrapper, transform.frustumSides) == 960);
static_assert(offsetof(RenderDeviceWrapper, transform.frustumDepth) == 1024);
static_assert(offsetof(RenderDeviceWrapper, transform.value1088) == 1088);
static_assert(offsetof(RenderDeviceWrapper, transform.eye) == 1104);
static_assert(offsetof(RenderDeviceWrapper, transform.target) == 1120);
static_assert(offsetof(RenderDeviceWrapper, transform.up) == 1136);
static_assert(offsetof(RenderDeviceWrapper, transform.fov) == 1152);
static_assert(offsetof(RenderDeviceWrapper, transform.nearZ) == 1160);
static_assert(offsetof(RenderDeviceWrapper, transform.cameraFacing) == 1168);
static_assert(offsetof(RenderDeviceWrapper, transform.cameraYaw) == 1232);
static_assert(offsetof(RenderDeviceWrapper, transform.lightFacing) == 1296);
static_assert(offsetof(RenderDeviceWrapper, transform.lightYaw) == 1360);
static_assert(offsetof(RenderDeviceWrapper, transform.lightFacingOffset) == 1424);
static_assert(offsetof(RenderDeviceWrapper, transform.changeWord) == 1428);
static_assert(offsetof(RenderDeviceWrapper, transform.lights) == 1440);
static_assert(offsetof(RenderDeviceWrapper, transform.ambient) == 2880);
static_assert(offsetof(RenderDeviceWrapper, transform.fogColour) == 2896);
static_assert(offsetof(RenderDeviceWrapper, transform.fogStart) == 2912);
static_assert(offsetof(RenderDeviceWrapper, transform.fogEnd) == 2916);
static_assert(offsetof(RenderDeviceWrapper, transform.float2920) == 2920);
static_assert(offsetof(RenderDeviceWrapper, transform.fogVector) == 2928);
static_assert(offsetof(RenderDeviceWrapper, transform.detailThreshold0) == 2944);
static_assert(offsetof(RenderDeviceWrapper, transform.float2952) == 2952);
static_assert(offsetof(RenderDeviceWrapper, shadowSetup) == 2956);
static_assert(offsetof(RenderDeviceWrapper, word0B90) == 2960);
static_assert(sizeof(RenderDeviceWrapper) == 3056);

// The 12-byte graphics root; +8 is the device wrapper.
struct GraphicsRoot {
    be<uint32_t> word00;                    // +0x00
    be<uint32_t> word04;                    // +0x04
    GuestPtr<RenderDeviceWrapper> wrapper;  // +0x08
};
static_assert(offsetof(GraphicsRoot, wrapper) == 8);
static_assert(sizeof(GraphicsRoot) == 12);

// The word that holds the graphics root's address.
inline constexpr GuestAddress kGraphicsRootWordAddress = 0x825D7B04;
inline GuestPtr<GraphicsRoot> GraphicsRootRecord() { return GuestPtr<GraphicsRoot>(Load32(kGraphicsRootWordAddress)); }

// Byte render states with their own device calls.
inline constexpr uint32_t kStateCulling = 1;
inline constexpr uint32_t kStateDepthTest = 2;
inline constexpr uint32_t kStateScissor = 4;
inline constexpr uint32_t kStateVisibilityTest = 12;
inline constexpr uint32_t kStateDepthBias = 14;
inline constexpr uint32_t kStateDetailLevels = 20;
inline constexpr uint32_t kFlagBPrimitiveReset = 16;

// ---- render-state cache ----------------------------------------------------------------

void SetCachedRenderState(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t index, uint8_t value);  // 0x822A1098
void SetCachedStateByteB(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t index, uint8_t value);   // 0x822A11A8
// Also called SetCachedStateWordA.
void SetCullMode(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t mode);  // 0x822A1290
void SetColourWriteMask(GuestPtr<RenderDeviceWrapper> wrapper, uint8_t red, uint8_t green, uint8_t blue,
                        uint8_t alpha);  // 0x822A12D0
// Also called SetCachedStateFlag.
void SetDepthWriteEnable(GuestPtr<RenderDeviceWrapper> wrapper, uint8_t enable);  // 0x822A1370
void SetBlendFactors(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t source, uint32_t destination, uint32_t sourceAlpha,
                     uint32_t destinationAlpha);                                               // 0x822A13A0
void SetBlendOps(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t colourOp, uint32_t alphaOp);  // 0x822A1440
// Also called SetCompareFuncAndRef.
void SetAlphaFuncAndRef(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t function, float reference);  // 0x822A14A8
// Also called SetCachedStateWordB.
void SetDepthFunc(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t function);  // 0x822A1528
void SetPrimitiveResetIndex(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t index);
// Also called SetCachedPresentInterval.
void SetPresentInterval(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t interval);
void SetScissorRect(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t left, uint32_t top, uint32_t right,
                    uint32_t bottom);
void SetViewportRect(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                     uint8_t force);
void SetClearColour(GuestPtr<RenderDeviceWrapper> wrapper, float red, float green, float blue, float alpha);
void SetClearDepth(GuestPtr<RenderDeviceWrapper> wrapper, float depth);
// Sends (slope scale, bias) unchanged.
void SetDepthBias(GuestPtr<RenderDeviceWrapper> wrapper, float slopeScale, float bias);
// Sends (first, second) times the depth-bias scale, as bias and slope scale.
void SetDepthBiasScaled(GuestPtr<RenderDeviceWrapper> wrapper, float first, float second);
void ApplyCachedStates(GuestPtr<RenderDeviceWrapper> wrapper);
// Sends byte state `index` as cached (culling and the depth test through
// their own calls, the others through the render-state id table).
void SendByteState(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t index);
// The cull mode the device gets (0 while culling is off) and the cached
// colour write mask as device bits.
uint32_t CullValue(GuestPtr<RenderDeviceWrapper> wrapper);
uint32_t ColourMask(GuestPtr<RenderDeviceWrapper> wrapper);

// The alpha reference and clear colour conversion: value times the colour
// scale, truncated to a 64-bit integer (saturating), low 8 bits.
uint32_t ColourChannelByte(float value);
// A float truncated toward zero to a 64-bit integer, saturating (NaN gives
// the smallest value), as the console converts.
int64_t TruncateToInt64(float value);

// ---- construction and destruction ------------------------------------------------------

GuestPtr<RenderDeviceWrapper> ConstructDeviceWrapper(GuestPtr<RenderDeviceWrapper> wrapper);
GuestPtr<RenderDeviceWrapper> DeleteDeviceWrapper(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t flags);  // 0x822A29E0
void DestroyDeviceWrapper(GuestPtr<RenderDeviceWrapper> wrapper);

// ---- small routines --------------------------------------------------------------------

void ClearThreeWords(GuestAddress record);
GuestAddress AllocatorAllocThunk(GuestAddress object, uint32_t size, uint32_t attributes);  // 0x822A98E0
void AllocatorFreeThunk(GuestAddress object, GuestAddress address, uint32_t attributes);
void GetViewportRect(GuestPtr<RenderDeviceWrapper> wrapper, GuestAddress out);
// Also called GetDisplaySizeF.
void GetBackBufferSizeF(GuestAddress out, GuestPtr<RenderDeviceWrapper> wrapper);
uint32_t GetRenderModeClass(GuestPtr<RenderDeviceWrapper> wrapper);  // 0x822A99C0
void SetBlendFactorsAlphaOne(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t source,
                             uint32_t destination);                                 // 0x822AA060
void ForwardWithZeroArg(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t colourOp);  // 0x822AA070
void MaterialDestructBase(GuestAddress block);                                      // 0x822AAC40

// ---- the viewport mapping floats ------------------------------------------------------
// The four floats of the wrapper's viewport mapping. Their place inside the
// wrapper is not known, so they are a guest record of their own in the frame
// render data page; nothing in the game reads them back.
struct ViewportMappingFloats {
    be<float> value[4];  // +0x00
};
static_assert(sizeof(ViewportMappingFloats) == 16);
inline constexpr GuestAddress kViewportMappingFloatsAddress = kFrameRenderDataPage + 0x90;
inline GuestPtr<ViewportMappingFloats> ViewportMapping() {
    return GuestPtr<ViewportMappingFloats>(kViewportMappingFloatsAddress);
}
// Stores the four floats of the wrapper's viewport mapping, in order; the
// text renderer sets (1.0, 1.0, 1.0, 0.0) before it draws into a target.
void SetViewportFloats(float a, float b, float c, float d);

}  // namespace game::render

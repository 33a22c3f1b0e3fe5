// Device set-up and the frame on the device side: the device is created over
// a fixed 1280 x 720 back buffer; each frame begins by re-sending the whole
// render-state cache, is cleared through the cache, and ends by resolving
// into one of two front-buffer textures that are presented in turn.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {

struct RenderDeviceWrapper;

// Back buffer and front buffers of the device.
inline constexpr uint32_t kBackBufferWidth = 1280;
inline constexpr uint32_t kBackBufferHeight = 720;
inline constexpr uint32_t kBackBufferFormat = 0x18280186;
inline constexpr uint32_t kDepthStencilFormat = 0x1A220197;
inline constexpr uint32_t kFrontBufferFormat = 0x18280106;
inline constexpr uint32_t kFrontBufferFormatCode = 18;
// Command-buffer attributes: small buffers and large ones.
inline constexpr uint32_t kCommandBufferSmallLimit = 0x80000;
inline constexpr uint32_t kCommandBufferSmallAttributes = 0xB5000002;
inline constexpr uint32_t kCommandBufferLargeAttributes = 0x85000002;
// Routines handed to the device as its callbacks.
inline constexpr GuestAddress kEmptyDeviceCallbackAddress = 0x8229A710;
inline constexpr GuestAddress kForwardDeviceCallbackAddress = 0x822A29B0;

// Clear bits of ClearRenderTarget.
inline constexpr uint32_t kClearColourBits = 0x0F;
inline constexpr uint32_t kClearDepth = 0x10;
inline constexpr uint32_t kClearStencil = 0x20;

// Creates the device and its command buffer and sets the caches, the camera,
// the lights and the fog to their start values; 1, or 0 when the device, the
// command buffer or its installation failed. Sends no state: the first frame
// begin does. `unused1` and `unused2` are not read.
uint32_t SetupGraphicsDevice(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t unused1, uint32_t unused2,
                             uint32_t displayMode, uint32_t commandBufferSize);
// The routine the device calls back: forwards `record` to the wrapper's
// routine at +224 when there is one; 0 otherwise.
uint32_t ForwardDeviceCallback(GuestAddress record);  // 0x822A29B0

// Activates the wrapper, creates the frame buffers on the first frame and
// sends the whole cache.
void BeginDeviceFrame(GuestPtr<RenderDeviceWrapper> wrapper);
// Clears the colour (bits 0..3), depth (0x10) and stencil (0x20) targets.
void ClearRenderTarget(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t flags);
// Deactivates the wrapper and resolves the frame into the current front
// buffer.
void ResolveFrameToFrontBuffer(GuestPtr<RenderDeviceWrapper> wrapper);
// Presents the current front buffer and switches to the other; mode 2 asks
// for a presentation interval of 2, anything else for 1.
void PresentFrame(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t mode);

// ---- frame-buffer save and restore around render targets ---------------------------------

// Copy modes of a render target.
inline constexpr uint32_t kCopyColour = 1;
inline constexpr uint32_t kCopyDepth = 2;
inline constexpr uint32_t kCopyBoth = 3;
// Format codes of the frame copies and the depth view's header format.
inline constexpr uint32_t kColourCopyFormatCode = 17;
inline constexpr uint32_t kDepthCopyFormatCode = 5;
inline constexpr uint32_t kDepthViewFormatCode = 3;
inline constexpr uint32_t kDepthViewFormat = 0x1A200186;
// Width of the frame memory's tiles: the depth strips are that wide.
inline constexpr uint32_t kDepthStripWidth = 80;

// Makes the frame-copy textures, the depth view over the depth copy, the
// screen quad and strips, the surface over the depth memory and the copy
// shader (first frame).
void CreateFrameCopyResources(GuestPtr<RenderDeviceWrapper> wrapper);
// Saves the frame buffer's colour (modes 1 and 3) and depth (2 and 3).
void CopyFrameToTextures(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t mode);
// Rebinds the frame surfaces and draws the saved copies back by the mode.
void RestoreFrameSurfaces(GuestPtr<RenderDeviceWrapper> wrapper, GuestAddress colourSurface, GuestAddress depthSurface,
                          uint32_t mode);

}  // namespace game::render

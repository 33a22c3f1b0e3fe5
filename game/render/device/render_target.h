// Render targets: texture objects the game draws into through frame-memory
// surfaces, split into horizontal bands when they do not fit at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/image_constants.h"
#include "game/render/device/textures.h"
#include "guest/kit.h"

namespace game::render {

inline constexpr uint32_t kMaxTargetTiles = 15;

// The band plan of a target drawn with predicated tiling.
struct TargetTilePlan {
    be<uint32_t> tileWidth;                  // +0x00  the target width
    be<uint32_t> tileHeight;                 // +0x04  a multiple of 32
    be<uint32_t> flags;                      // +0x08  of the tiled begin (0)
    be<uint32_t> word0C;                     // +0x0C  2
    be<uint32_t> tileCount;                  // +0x10
    be<uint32_t> rects[kMaxTargetTiles][4];  // +0x14  x1, y1, x2, y2
};
static_assert(offsetof(TargetTilePlan, tileCount) == 16);
static_assert(offsetof(TargetTilePlan, rects) == 20);
static_assert(sizeof(TargetTilePlan) == 260);

struct RenderTargetObject {
    TextureObject base;                 // +0x00
    uint8_t depthCopyRequest;           // +0x90
    uint8_t face;                       // +0x91  of the last begin
    uint8_t pad_92[2];                  // +0x92
    be<GuestAddress> savedColour;       // +0x94  bound when the pass began
    be<GuestAddress> savedDepth;        // +0x98
    be<GuestAddress> surface;           // +0x9C  colour, or depth-stencil for a depth target
    be<GuestAddress> depthSurface;      // +0xA0  of a colour target
    be<uint32_t> multisample;           // +0xA4  0 none, 1 two samples, 2 four samples
    GuestPtr<TargetTilePlan> tilePlan;  // +0xA8  0 when drawn in one piece
    be<GuestAddress> depthCopy;         // +0xAC  texture object, 0 when none
    uint8_t passOpen;                   // +0xB0
    uint8_t pad_B1[3];                  // +0xB1
    be<uint32_t> preserveMode;          // +0xB4
    uint8_t pad_B8[8];                  // +0xB8
};
static_assert(offsetof(RenderTargetObject, depthCopyRequest) == 144);
static_assert(offsetof(RenderTargetObject, face) == 145);
static_assert(offsetof(RenderTargetObject, savedColour) == 148);
static_assert(offsetof(RenderTargetObject, savedDepth) == 152);
static_assert(offsetof(RenderTargetObject, surface) == 156);
static_assert(offsetof(RenderTargetObject, depthSurface) == 160);
static_assert(offsetof(RenderTargetObject, multisample) == 164);
static_assert(offsetof(RenderTargetObject, tilePlan) == 168);
static_assert(offsetof(RenderTargetObject, depthCopy) == 172);
static_assert(offsetof(RenderTargetObject, passOpen) == 176);
static_assert(offsetof(RenderTargetObject, preserveMode) == 180);
static_assert(sizeof(RenderTargetObject) == 192);

// The start estimate of a plan's band count per byte of frame memory.
// Frame memory: a target larger than this is drawn in bands.
inline constexpr uint32_t kFrameMemoryBytes = 0xA00000;
// Targets whose hierarchical-depth area exceeds this get none.
inline constexpr uint32_t kHierarchicalDepthLimit = 1843200;
inline constexpr uint32_t kRenderTargetSlotDelete = 1;
inline constexpr uint32_t kRenderTargetSlotRelease = 3;

GuestPtr<RenderTargetObject> RenderTargetConstruct(GuestPtr<RenderTargetObject> target);
// Gives the target its texture, frame-memory surfaces, band plan and depth
// copy; 1, or 0 when the target was refused (below).
uint32_t CreateRenderTarget(GuestPtr<RenderTargetObject> target, uint32_t width, uint32_t height, uint32_t formatCode,
                            uint8_t withDepthCopy, uint32_t kind, uint32_t multisample);
// Fills the band plan of a target needing `bytes` of frame memory.
void PlanTargetTiles(GuestPtr<RenderTargetObject> target, uint32_t bytes, GuestPtr<TargetTilePlan> plan);
void CreateDepthCopyTexture(GuestPtr<RenderTargetObject> target);
void ReleaseRenderTargetSurfaces(GuestPtr<RenderTargetObject> target);
void RenderTargetDestructBase(GuestPtr<RenderTargetObject> target);
GuestPtr<RenderTargetObject> DeleteRenderTarget(GuestPtr<RenderTargetObject> target, uint32_t flags);  // 0x822A3908

// ---- passes --------------------------------------------------------------------------------

// Copy modes of BeginRenderTarget: the target's colour and/or depth copy
// drawn back into frame memory.
inline constexpr uint32_t kCopyInColour = 1;
inline constexpr uint32_t kCopyInDepth = 2;
// The vertex shader id of the depth copy-in.
inline constexpr uint32_t kDepthCopyInVertexShaderId = 0x2200;

}  // namespace game::render

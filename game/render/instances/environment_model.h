// Environment model preparation: what each listed model does before its
// meshes are collected (node matrices, window factors, node scripts, texture
// animations, the model's own update).
#pragma once

#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/vectors.h"
#include "game/render/frame/render_setup_list.h"
#include "guest/kit.h"

namespace game::render {

struct ModelInstance;

// The window block of an instance description (12 bytes at its +60).
struct WindowBlock {
    be<uint16_t> word0;        // +0
    be<uint16_t> count;        // +2  window elements
    be<uint32_t> matrices;     // +4  offset from the block's first byte: one Matrix44 per element
    be<GuestAddress> factors;  // +8  one float per element, written each frame
};
static_assert(sizeof(WindowBlock) == 12);
inline constexpr uint32_t kWindowBlockOffset = 60;
// Descriptions of this version and later have a window block and node scripts.
inline constexpr uint32_t kWindowBlockVersion = 4;

// A texture animation record (36 bytes) of the instance description.
struct TextureAnimRecord {
    be<uint16_t> kind;    // +0   read through TextureAnimKind
    uint8_t pad_02[2];    // +2
    be<float> stepU;      // +4   the scroll or cell step across
    be<float> stepV;      // +8   the step down
    be<uint32_t> param;   // +12  cells per row (cell) or the amplitude's bits (sway)
    be<uint32_t> word10;  // +16
    be<float> a;          // +20  time across, cell number or angle
    be<float> b;          // +24  time down, or the cell period
    be<float> rateA;      // +28
    be<float> rateB;      // +32
};
static_assert(sizeof(TextureAnimRecord) == 36);
inline constexpr uint32_t kTextureAnimScroll = 2;  // wrapped scroll
inline constexpr uint32_t kTextureAnimCell = 3;    // cells of a sheet, cycling
inline constexpr uint32_t kTextureAnimSway = 4;    // positive scroll, swaying offset
// The kind of a texture animation record: its first byte, 2, 3 or 4, with a
// zero second byte (the halfword 0x0200, 0x0300 or 0x0400); 0 for any other.
// The advance and the material update both read the kind through this.
uint32_t TextureAnimKind(GuestPtr<TextureAnimRecord> record);

// ---- host memory: values of the game image ---------------------------------------------

struct EnvironmentModelImageData {
    // The window factors: the value of an unlit element, the height below
    // which a lit element goes dark, and the fade's slope.
    float thresholdA = 0.0f, thresholdB = 0.0f, slope = 0.0f;
};
// Filled by the image loader or a test.
inline EnvironmentModelImageData g_environmentModelImageData;

void PrepareEnvironmentModel(GuestPtr<ModelInstance> model, GuestPtr<EnvironmentContext> context);
// One factor per window element of `window`: lit (1.0, faded by the camera's
// height below it) when the camera is below the element and sees one of the
// context's points through it, else threshold A.
void UpdateWindowFactors(GuestPtr<ModelInstance> model, GuestPtr<EnvironmentContext> context,
                         GuestPtr<WindowBlock> window);
// 1 when the line from `origin` along `direction` crosses the unit square
// (|x|, |z| <= 0.5 of the plane y = 0) as the window test reads it.
uint32_t RayHitsUnitSquare(GuestPtr<framework::Float4> origin, GuestPtr<framework::Float4> direction);
// Advances the model's texture animation records by the context's time step.
void AdvanceTextureAnimations(GuestPtr<ModelInstance> model, GuestPtr<EnvironmentContext> context);

}  // namespace game::render

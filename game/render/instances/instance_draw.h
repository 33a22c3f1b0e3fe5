// The per-frame work of a model instance: its light set into the device's
// lights, its texture animations into the materials, its node links driven
// by their scripts, and its CPU-skinned meshes drawn through a primitive batch.
#pragma once

#include <cstdint>

#include "game/render/lights/light_records.h"
#include "game/records/image_constants.h"
#include "game/render/frame_globals.h"
#include "guest/kit.h"

namespace game::render {

struct ModelInstance;
struct InstanceMesh;
struct EnvironmentContext;

// Image constants of the light set: the direction scale, the local lights'
// distance and their range.
inline constexpr GuestAddress kLightDirectionScaleAddress = image::kMinusOne;

// Loads a light set (two directional and two local lights, their colours and
// the ambient colour) into the device's lights. Also called
// ApplyRenderStateBlock (the block a render set-up list keeps).
void ApplyLightSet(GuestPtr<RenderGlobals> globals, GuestPtr<LightOutputBlock> set);
// The texture offsets of the instance's animated textures (scroll, cell, sway).
// Also called ApplyTextureAnimations.
void UpdateInstanceUvAnimation(GuestPtr<ModelInstance> instance);
// Each node link's script gives its nodes a matrix and a weight: hidden at 0,
// shown with the weight as their materials' alpha above 0, shown opaque where
// a material is unblended below 0. Also called RunNodeAnimations.
void UpdateInstanceLinks(GuestPtr<ModelInstance> instance, GuestPtr<EnvironmentContext> options);
// Draws one instance mesh: through its model mesh without a CPU skin copy,
// else the copy's triangles in their order as one unlit triangle batch that
// writes no depth. Also called DrawDeferredInstanceMesh.
uint32_t DrawPartSlot(GuestPtr<InstanceMesh> part);

}  // namespace game::render

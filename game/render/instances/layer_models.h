// Scene models drawn through the draw layers: a node names a model, its
// world matrix and a layer; the routines hand the current view's render
// object a fade, an intensity from the layer's values, the layer's light
// block and the layer view at the model's position, then draw.
#pragma once

#include <cstdint>

#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/render/view_records.h"
#include "guest/kit.h"

namespace game::render {

struct LayerModelNode {
    uint8_t pad_00[80];       // +0x00
    be<GuestAddress> model;   // +0x50  the scene object to draw
    be<uint32_t> word54;      // +0x54
    be<float> ownFade;        // +0x58
    be<GuestAddress> matrix;  // +0x5C  its world matrix; the last row holds the position
    uint8_t pad_60[7];        // +0x60
    uint8_t drawn;            // +0x67  non-zero: the node is drawn
    be<uint32_t> flags;       // +0x68  kLayerModelOwnFade; passed to the draw
    be<uint32_t> layer;       // +0x6C  a layer number or a mask with bit 31 set
    uint8_t secondDraw;       // +0x70  the pulsed draw draws again
    uint8_t pad_71[3];        // +0x71
};
static_assert(offsetof(LayerModelNode, model) == 80 && offsetof(LayerModelNode, ownFade) == 88);
static_assert(offsetof(LayerModelNode, matrix) == 92 && offsetof(LayerModelNode, drawn) == 103);
static_assert(offsetof(LayerModelNode, flags) == 104 && offsetof(LayerModelNode, layer) == 108);
static_assert(offsetof(LayerModelNode, secondDraw) == 112);
inline constexpr uint32_t kLayerModelOwnFade = 0x20;

// Globals: the fade value and its scaled form, and the two scales.
inline constexpr GuestAddress kDepthFadeValueAddress = 0x8252FEF0;
inline constexpr GuestAddress kDepthFadeScaledAddress = 0x8252FEF4;
inline constexpr GuestAddress kDepthFadeScaleAddress =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, frameStep);
inline constexpr GuestAddress kOwnFadeScaleAddress =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, frameStepFactor);
// Image constants: the phase factor and one half.
inline constexpr GuestAddress kLayerPhaseFactorAddress = image::kAt820007DC;
inline constexpr GuestAddress kLayerHalfAddress = image::kHalf;

// Slots of the view's render object these draws call.
inline constexpr uint32_t kRenderObjectDrawSlot = 4;
inline constexpr uint32_t kRenderObjectSecondDrawSlot = 6;
inline constexpr uint32_t kRenderObjectLightBlockSlot = 11;
inline constexpr uint32_t kRenderObjectIntensitySlot = 12;
inline constexpr uint32_t kRenderObjectFadeSlot = 19;

void DrawLayerModel(GuestPtr<LayerModelNode> node);        // 0x821EECB0
void DrawLayerModelPulsed(GuestPtr<LayerModelNode> node);  // 0x821EEE58
// The fade value the draws use by default; returns its scaled form.
float SetDepthFadeValues(float value);

}  // namespace game::render

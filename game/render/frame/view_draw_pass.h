// The view's draw-list pass: what the render set-up list draws after its walk
// prepared the models. The kind-1 models into the shadow map when the walk
// found any, two ordered walks over the entries (state entries in list order,
// each kind-0 model's first draw operation, then its second), then the
// depth-sorted meshes with their own light blocks.
#pragma once

#include <cstdint>

#include "game/render/frame_globals.h"
#include "game/render/frame/render_setup_list.h"
#include "guest/kit.h"

namespace game::render {

struct ModelInstance;

// Slots of a model object's class table: its two draw operations.
inline constexpr uint32_t kModelFirstDrawSlot = 3;
inline constexpr uint32_t kModelSecondDrawSlot = 4;
// The cached byte render state the kind-5 entries switch.
inline constexpr uint32_t kStateRangeB = 16;

// ---- host memory: values of the game image ---------------------------------------------

struct ViewDrawImageData {
    // Added to the layer's shade colour for the layer vector; the fixed vector's value.
    float layerOffset = 0.0f, fixedValue = 0.0f;
};
// Filled by the image loader or a test.
inline ViewDrawImageData g_viewDrawImageData;

// The list's virtual operation of slot 14.
void DrawRenderSetupList(GuestPtr<RenderSetupList> list);
// Ends the main target's pass and opens the shadow-map pass; 1 when the
// shadow map's pass opened (shadows on and a valid map).
uint32_t BeginAuxiliaryDrawPass(GuestPtr<RenderGlobals> globals);  // 0x821F2330
// Closes the shadow-map pass when one could open and opens the main target
// again with its contents copied back in (copy mode 3).
void EndAuxiliaryDrawPass(GuestPtr<RenderGlobals> globals);  // 0x821F2370
void DrawInstanceFirstPass(GuestPtr<ModelInstance> instance);
void DrawInstanceSecondPass(GuestPtr<ModelInstance> instance);
// Render state 16 := on; with it on, the range pair (start, end).
void SetFrameRangeStateB(GuestPtr<RenderGlobals> globals, uint8_t on, float start, float end);
void SetFrameRangeColour(GuestPtr<RenderGlobals> globals, GuestAddress colour);

}  // namespace game::render

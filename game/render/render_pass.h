// The render globals' small pass operations that the command handlers use:
// the two matrix slots of the device's transform state and the primitive
// batches drawn through the renderer's primitive objects.
#pragma once

#include <cstdint>

#include "game/framework/math_routines.h"
#include "game/render/frame_globals.h"
#include "guest/kit.h"

namespace game::render {

// Matrix slot 1 (2) of the device's transform state: the matrix, or the
// identity for 0.
void SetInstanceMatrixSlot1(GuestPtr<RenderGlobals> globals, GuestPtr<framework::Matrix44> matrix);
void SetInstanceMatrixSlot2(GuestPtr<RenderGlobals> globals, GuestPtr<framework::Matrix44> matrix);
// Starts a batch of `count` vertices on primitive object `index`; where the
// first vertex goes (0: no room, the caller draws nothing). Also called
// SelectInstanceRecord.
GuestAddress BeginPrimitiveBatch(GuestPtr<RenderGlobals> globals, int32_t index, int32_t count);
// Draws the batch begun last as primitives of `type` (13: quad list). Also
// called UpdateInstanceRecord.
void DrawPrimitiveBatch(GuestPtr<RenderGlobals> globals, uint32_t type, uint32_t blendMode,
                        GuestPtr<framework::Matrix44> matrix, GuestAddress texture, uint32_t depthTest,
                        uint32_t materialPass);

// ---- leaving and resuming the frame's target (declared for the text renderer) ----
// Ends the main target's pass, whatever its state.
void EndPassTarget(GuestPtr<RenderGlobals> globals);
// Begins the main target again with its copy-in and blit (mode 3), so the
// frame goes on where it was. Its owner is the frame driver.
void ResumeMainTargetPass(GuestPtr<RenderGlobals> globals);  // 0x821F1F98

}  // namespace game::render

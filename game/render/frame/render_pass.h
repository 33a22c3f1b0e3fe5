// The render globals' small pass operations: the two matrix slots of the
// device's transform state, the primitive batches drawn through the frame's
// primitive objects, the end of the main target's pass, the scissor from
// floats, the held-frame resolve, the occlusion-queried quad at the frame's
// end, the flag switches and the spare task manager.
#pragma once

#include <cstdint>

#include "game/render/frame_globals.h"
#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::render {

// The spare task manager's block and manager words.
inline constexpr GuestAddress kRenderTaskBlockWordAddress = 0x825A82C8;
inline constexpr GuestAddress kRenderTaskManagerWordAddress = 0x825A82C0;
inline constexpr uint32_t kRenderTaskBlockBytes = 2080;

// Matrix slot 1 (2) of the device's transform state: the matrix, or the
// identity for 0.
void SetInstanceMatrixSlot1(GuestPtr<RenderGlobals> globals, GuestPtr<framework::Matrix44> matrix);
void SetInstanceMatrixSlot2(GuestPtr<RenderGlobals> globals, GuestPtr<framework::Matrix44> matrix);
// Starts a batch of `count` vertices on primitive object `index` of the
// current buffer set; where the first vertex goes (0: no room, the caller
// draws nothing). Also called SelectInstanceRecord.
GuestAddress BeginPrimitiveBatch(GuestPtr<RenderGlobals> globals, int32_t index, int32_t count);
// Draws the batch begun last as primitives of `type` (13: quad list). Also
// called UpdateInstanceRecord.
void DrawPrimitiveBatch(GuestPtr<RenderGlobals> globals, uint32_t type, uint32_t blendMode,
                        GuestPtr<framework::Matrix44> matrix, GuestAddress texture, uint32_t depthTest,
                        uint32_t materialPass);
// Ends the main target's pass when it was begun; marks it ended. Also called
// SuspendRenderPass.
void EnsureRenderPassEnded(GuestPtr<RenderGlobals> globals);  // guest 0x821F1EE8
// Ends the main target's pass, whatever its state.
void EndPassTarget(GuestPtr<RenderGlobals> globals);
// The scissor rectangle from floats; the full screen switches the test off.
void SetScissorFromFloats(GuestAddress wrapperWord, float left, float top, float right, float bottom);
// Resolves the frame rectangle into the frame-copy texture.
void ResolveFrameIntoHeldTexture(GuestPtr<RenderGlobals> globals, uint32_t width, uint32_t height);
// Draws the requested visibility quad inside an occlusion query and
// alternates the query pair. Also called IssueVisibilityTest.
void QueryQuadAtFrameEnd(GuestPtr<ScreenEffectState> request);
// Six flag bits of the word at +0 to 1.0 / 0.0 floats.
void ApplyFlagSwitches(GuestAddress record);
// The spare task manager of four nodes. Also called InitRenderState.
void InitRenderTaskManager();
// The visibility test (the screen probe's): its square's size, the square
// drawn with colour and alpha 0.0 at z = -depth, and the pixel count of the
// current query (one test behind the one issued last; 0 when that query was
// never issued). Also called SetVisibilityTestSize and GetVisibilityTestResult.
void SetVisibilityProbeSize(GuestPtr<ScreenEffectState> record, uint32_t width, uint32_t height);  // guest 0x821F0370
// Also called DrawQueryQuad.
void DrawVisibilityTestQuad(float x, float y, float depth, float width, float height);  // guest 0x821F03A0
uint32_t ReadVisibilityProbeCount(GuestPtr<ScreenEffectState> record);                  // guest 0x821F0388
// Does nothing; reached by address.
void RenderPassNoOp();  // guest 0x821F1FC8

}  // namespace game::render

// The render globals' pass operations.
#include "game/render/render_pass.h"

namespace game::render {

GUEST_PENDING(SetInstanceMatrixSlot1, (GuestPtr<RenderGlobals> globals, GuestPtr<framework::Matrix44> matrix), globals,
              matrix);
GUEST_PENDING(SetInstanceMatrixSlot2, (GuestPtr<RenderGlobals> globals, GuestPtr<framework::Matrix44> matrix), globals,
              matrix);
GUEST_PENDING(BeginPrimitiveBatch, (GuestPtr<RenderGlobals> globals, int32_t index, int32_t count), globals, index,
              count);
GUEST_PENDING(DrawPrimitiveBatch,
              (GuestPtr<RenderGlobals> globals, uint32_t type, uint32_t blendMode, GuestPtr<framework::Matrix44> matrix,
               GuestAddress texture, uint32_t depthTest, uint32_t materialPass),
              globals, type, blendMode, matrix, texture, depthTest, materialPass);

// Leaving and resuming the frame's target, declared for the text renderer.
GUEST_PENDING(EndPassTarget, (GuestPtr<RenderGlobals> globals), globals);
GUEST_PENDING_AT(0x821F1F98, ResumeMainTargetPass, (GuestPtr<RenderGlobals> globals), globals);

}  // namespace game::render

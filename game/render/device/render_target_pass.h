// Passes into render targets: begin and end.
#pragma once

#include "game/render/device/render_target.h"
#include "guest/kit.h"

namespace game::render {

// Remembers the bound surfaces, saves the frame as `preserveMode` asks,
// binds the target's surfaces (opening tiling for a banded target) and draws
// its previous contents back as `copyMode` asks; 1.
uint32_t BeginRenderTarget(GuestPtr<RenderTargetObject> target, uint8_t face, uint32_t preserveMode, uint32_t copyMode);
// Resolves the pass into the target's texture and depth copy, closes tiling
// and puts the remembered surfaces (and the saved frame) back; 1.
uint32_t EndRenderTarget(GuestPtr<RenderTargetObject> target);

}  // namespace game::render

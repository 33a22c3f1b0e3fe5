// Screen glyph batches: the outline copies of a print's glyphs, the kind-17
// command that carries a batch, and its handler.
#pragma once

#include "game/render/debugtext/screen_text.h"
#include "guest/kit.h"

namespace game::render {

// Eight shifted copies of the n glyphs, black with their alpha, as eight
// blocks of n in dst: blocks 0..3 the diagonal neighbours, 4..7 the axis ones.
void BuildTextOutline(GuestPtr<ScreenGlyph> dst, GuestPtr<ScreenGlyph> src, int32_t n, float fx, float fy);
// One kind-17 command of the n glyphs, page 0 first; nothing when n < 1.
void RecordTextQuadCommand(GuestPtr<ScreenGlyph> glyphs, int32_t n, uint32_t modeIndex);
// The kind-17 handler: one quad list per font page that has glyphs.
void ExecuteTextQuadCommand(GuestAddress payload);

}  // namespace game::render

// The debug text layer's state: glyph tables, shifted characters, defaults.
#pragma once

#include "game/render/debugtext/debug_text.h"
#include "guest/kit.h"

namespace game::render {

void InitDebugText();
// Loads the font textures' set from the `size` loaded bytes at `source` and
// keeps it in DebugFontTextureSet. Also called BuildStartupTextureSetA.
void LoadDebugFontTextures(GuestAddress source, uint32_t size);  // guest 0x821E9CF8
void BuildGlyphTable(GuestPtr<DebugFontSlot> slot, GuestAddress table, uint32_t clear);
float GetDebugTextDepth();

}  // namespace game::render

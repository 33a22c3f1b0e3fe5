// The debug item list: icons placed by text while it is laid out, recorded as
// kind-18 draw commands when the print flushes them.
#pragma once

#include "game/render/debugtext/debug_text.h"
#include "guest/kit.h"

namespace game::render {

// Appends an icon item (codes 12, 13 and 14 become 4, 5 and 2; other codes of
// 12 or more add nothing). Also called MapCodeTwelveUp.
void AddDebugItem(GuestAddress list, uint32_t icon, float x, float y, float width, float height, uint32_t colour,
                  uint64_t style);
void SetDebugItemDepth(float depth);  // guest 0x821FE068; also called SetSharedFloat, SetTextDepth
void DebugItemsFlush(GuestAddress list);
void DebugItemsFlushOffset(GuestAddress list, float dx, float dy);
void DrawDebugItem(uint32_t icon, uint32_t colour, uint64_t style, float x, float y, float width, float height);
void RecordDebugIconCommand(uint32_t icon, GuestPtr<framework::Float4> colour, uint64_t style, float x, float y,
                            float width, float height);
void BuildDebugIconTable();
// The kind-18 handler: one icon quad.
void ExecuteDebugIconCommand(GuestAddress payload);
// Loads the icon textures' set from the `size` loaded bytes at `data` into
// the list and builds the icon table. Also called BuildStartupTextureSetB.
void LoadDebugIconTextures(GuestAddress data, uint32_t size);  // guest 0x821FE708

}  // namespace game::render

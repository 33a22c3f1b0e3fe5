// The character name box and the screen icon task of the result screens.
#pragma once

#include "game/frontend/results/result_screens.h"
#include "guest/kit.h"

namespace game::frontend {

// Also called DrawResultEntryRow. One frame of a framed name box at the
// position (two floats, the frame's top-left corner). Horizontal mode 0
// centres the name on the frame's right part (the second line ends there); 1
// (and any other value) starts both lines at the left inset. Vertical mode 1
// places the first line at a fixed offset and adds the localized name below
// it, except for character 24; any other value centres the one line. An id
// that no entry has draws the frame and an empty name.
void DrawCharacterNameBox(int32_t character, int32_t variant, int32_t costume, GuestAddress position,
                          uint32_t horizontalMode, int32_t verticalMode);  // guest 0x821AAD08
// The name of the first of the table's first `records` entries with this id
// (the byte after the id), or 0 when none has it.
GuestAddress FindCharacterName(int32_t character, uint32_t records);

// Also called SpawnCharacterDisplay. A routine-less child of the running task
// carrying one icon of the texture set; the new node, or 0 when the pool has
// none (nothing written). Arguments 2 and 3 are not read.
GuestAddress SpawnScreenIconTask(GuestPtr<framework::Float4> position, uint32_t unused2, uint32_t unused3,
                                 GuestAddress textureSet, uint32_t element, uint32_t kind, uint32_t display,
                                 int32_t blend, float halfWidth, float halfHeight,
                                 float extent);  // guest 0x821AB148

}  // namespace game::frontend

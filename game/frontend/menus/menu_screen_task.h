// Screen elements, the screen task, opening screens, the menu frame with its row
// actions, and the sprite-row writer.
#pragma once

#include "game/frontend/menus/menu_screens.h"
#include "guest/kit.h"

namespace game::frontend {

// The new screen's id; -1 when 32 are open or the task pool gave no node.
int32_t OpenScreen(GuestPtr<ScreenDescriptor> page, uint32_t title, uint32_t argument,
                   GuestAddress block);                                                // guest 0x82104C60
int32_t OpenScreenForPad(GuestAddress padRecord);                                      // guest 0x82106460
int32_t OpenScreenWithSound(GuestPtr<ScreenDescriptor> page, GuestAddress padRecord);  // guest 0x82106540

void UpdateScreenElement(GuestPtr<framework::TaskNode> node);  // guest 0x821042F0
// The element's work area; 0 when the task pool gave no node. The last four
// arguments travel in memory after the seven floats.
GuestAddress SpawnScreenElementTask(GuestPtr<framework::TaskNode> parent, float x, float y, float z, float width,
                                    float height, float openFrames, float closeFrames, GuestAddress topColour,
                                    GuestAddress bottomColour, GuestAddress status,
                                    uint32_t drawMode);  // guest 0x82104548

// Also called GetScreenTableFloat and SetSpriteEntryFull.
void WriteSpriteRow(GuestAddress object, int32_t row, float x, float y, float z, float f4, float f5, uint32_t colour,
                    uint32_t byte1, uint32_t word16, float f6, float f7, float f8,
                    uint32_t byte2);  // guest 0x821065B0

void UpdateScreenTask(GuestPtr<framework::TaskNode> node);  // guest 0x82104A28
// Also called UpdateScreenMenu. 0, or the screen's next state word.
uint32_t UpdateMenuScreen(GuestPtr<ScreenWork> screen);  // guest 0x82104F38

}  // namespace game::frontend

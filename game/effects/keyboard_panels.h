// The on-screen keyboard's two panels: the keyboard (47 keys, the cursor and
// the captions) and the text field (the text, a caret and the length
// markers). Both are children of a text entry and read its fields; their
// work areas begin with their state word (0 created, 1 fading in, 2 open,
// 3 active, 4 fading out, 5 closed).
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::effects {

using guest::GuestAddress;

// The panel's work area, or 0 when a task could not be made. (Not built yet.)
GuestAddress CreateKeyboardPanel(GuestAddress parent, int32_t priority, GuestAddress ownerSlot, float x, float y,
                                 float z);
void SetKeyboardState(GuestAddress panel, uint32_t state);  // (not built yet)
// Clears the highlight of the key at the controller's previousCursor. (Not built yet.)
void ClearKeyHighlight(GuestAddress panel);
GuestAddress CreateTextFieldPanel(GuestAddress parent, int32_t priority, GuestAddress ownerSlot, float x, float y,
                                  float z);                  // (not built yet)
void SetTextFieldState(GuestAddress panel, uint32_t state);  // (not built yet)

}  // namespace game::effects

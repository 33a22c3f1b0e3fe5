// The keyboard and text field panels.
#include "game/effects/keyboard_panels.h"

namespace game::effects {

using namespace guest;

GUEST_PENDING(CreateKeyboardPanel, (GuestAddress parent, int32_t priority, GuestAddress ownerSlot, float x, float y, float z),
              parent, priority, ownerSlot, x, y, z);
GUEST_PENDING(SetKeyboardState, (GuestAddress panel, uint32_t state), panel, state);
GUEST_PENDING(ClearKeyHighlight, (GuestAddress panel), panel);
GUEST_PENDING(CreateTextFieldPanel, (GuestAddress parent, int32_t priority, GuestAddress ownerSlot, float x, float y, float z),
              parent, priority, ownerSlot, x, y, z);
GUEST_PENDING(SetTextFieldState, (GuestAddress panel, uint32_t state), panel, state);

}  // namespace game::effects

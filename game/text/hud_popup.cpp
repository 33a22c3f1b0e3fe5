// The HUD pop-up element.
#include "game/text/hud_popup.h"

namespace game::text {

GUEST_PENDING_AT(0x821159C8, GetCurrentHudObjectState, ());
GUEST_PENDING_AT(0x82115EF8, CloseHudObject, (GuestAddress popup, GuestAddress doneWord), popup, doneWord);
GUEST_PENDING_AT(0x82115F88, ResetHudText, (GuestAddress doneWord), doneWord);

}  // namespace game::text

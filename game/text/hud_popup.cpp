// The HUD pop-up element.
#include "game/text/hud_popup.h"

namespace game::text {

GUEST_PENDING_AT(0x821159C8, GetCurrentHudObjectState, ());
GUEST_PENDING_AT(0x82115EF8, CloseHudObject, (GuestAddress popup, GuestAddress doneWord), popup, doneWord);
GUEST_PENDING_AT(0x82115F88, ResetHudText, (GuestAddress doneWord), doneWord);

// ---- reached by the front end's mode tasks ----
GUEST_PENDING_AT(0x82113660, GetScreenFlagByteA, ());
GUEST_PENDING_AT(0x82113650, GetScreenFlagByteB, ());
GUEST_PENDING_AT(0x82113350, BeginPresentationOne, ());
GUEST_PENDING_AT(0x82113F10, RunPresentationOne, ());
GUEST_PENDING_AT(0x82113FD0, EndPresentationOne, ());

}  // namespace game::text

// The HUD pop-up element: the on-screen pop-up that the match flow opens and
// closes.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::text {

// 0 when no pop-up element is open, 1 while one is open without its child
// yet, 2 while it shows its child.
int32_t GetCurrentHudObjectState();  // guest 0x821159C8
// Closes the active pop-up element of `popup` and stores -1 in the word at
// `doneWord` once it has closed.
void CloseHudObject(GuestAddress popup, GuestAddress doneWord);  // guest 0x82115EF8
// The text step of a game session reset.
void ResetHudText(GuestAddress doneWord);  // guest 0x82115F88

}  // namespace game::text

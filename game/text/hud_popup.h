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

// ---- reached by the front end's mode tasks ----
// The on-screen element module's flag bytes 0x82565D94 and 0x82565D95.
uint32_t GetScreenFlagByteA();  // guest 0x82113660
uint32_t GetScreenFlagByteB();  // guest 0x82113650
// The module's display start, update and end.
void BeginPresentationOne();  // guest 0x82113350
void RunPresentationOne();    // guest 0x82113F10
void EndPresentationOne();    // guest 0x82113FD0

}  // namespace game::text

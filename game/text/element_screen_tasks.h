// The on-screen element tasks the scene flow's element screens spawn (the
// screen is the element), and the done bytes they set when finished. Not
// written yet: reached through their pending lines.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::text {

// Screen A's element is the picture gallery (galleries/picture_gallery.h).
// Screen B's element; its done byte 0x82565D90.
void StartElementScreenBElement(GuestPtr<framework::TaskNode> node);   // guest 0x82110EF8
void UpdateElementScreenBElement(GuestPtr<framework::TaskNode> node);  // guest 0x821121B8
void EndElementScreenBElement(GuestPtr<framework::TaskNode> node);     // guest 0x82110F68
uint8_t IsElementScreenBDone();                                        // guest 0x82110FA8
// Screen E's element (its end is EndCharacterPresentation).
// Screen D's element: the closing sequence.

}  // namespace game::text

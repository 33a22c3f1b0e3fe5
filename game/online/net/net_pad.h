// A pad device whose state is set from a 32-bit pad word once per frame:
// offline it delays its own words, online the net match has delayed them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/input/controller.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::online {

struct NetMatch;

GuestAddress InitNetPad(GuestPtr<input::NetPad> pad);  // guest 0x821821A8; also called ConstructLinkObject
void ReleaseNetPad(GuestPtr<input::NetPad> pad);       // guest 0x82182208; also called DestroyLinkObject
// Slot 0 of the class, the deleting destructor: releases the pad, or with
// bit 1 of flags the array of pads whose count word is 8 bytes before it
// (last to first); frees the block (the pad, or the array's block from its
// count word) when bit 0 is set. Answers the block.
GuestAddress DeleteNetPad(GuestPtr<input::NetPad> pad, uint32_t flags);
// Releases the four pads of the array block whose first pad is at `pads`
// (its count word 8 bytes before; a larger count is not walked past the four
// the block holds), last to first, and frees the block. 0 does nothing.
void ReleaseNetPadArray(GuestAddress pads);
void SetNetPadMatch(GuestPtr<input::NetPad> pad,
                    GuestPtr<NetMatch> match);                      // guest 0x82182218; also called SetLinkWord408
void ApplyNetPadInput(GuestPtr<input::NetPad> pad, uint32_t word);  // guest 0x82182220; also called PushLinkInput

}  // namespace game::online

// The selection screens' resident block: the objects inside it, the request of
// its file, and two callbacks of the screen.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// Builds the side panels and the stage list of the block at `base` (from
// +5624 on); answers the block's address. Also called InitSelectionRecords.
GuestAddress ConstructSelectResidentBlock(GuestAddress base);  // guest 0x821523E0
// Lays out memory mode 2 and requests the selection screens' resident file
// into a marked block once. Also called PreloadSelectResidentFile.
void PrepareSelectResidentData();  // guest 0x82152178

// Callbacks: asks the running screen to give up; whether the online session
// still knows a peer (outside the online mode: the object itself).
void RequestSelectionAbort();
GuestAddress CheckSelectionPeer(GuestAddress object, GuestAddress peer);

}  // namespace game::frontend

// The records screen that the scene flow starts as its picture panel: it
// shows one record kind (or, for the attract run, one picture of the two
// holders it is given) and reports through bit 0 of the block's word +8240
// when it is done.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::frontend {

// The block's status word: bit 0 done, bit 0x80 the close request.
inline constexpr uint32_t kRecordsStatusOffset = 8240;

// Spawns the screen under `parent`; its node, or 0. Also called ShowPanelPicture.
GuestPtr<framework::TaskNode> SpawnRecordsScreen(GuestAddress block, GuestAddress textureSet, GuestAddress word,
                                                 GuestPtr<framework::TaskNode> parent,
                                                 int32_t kind);  // guest 0x82174668
// Asks the screen to close. Also called ClosePanelPicture.
void SetRecordsBlockFlag(GuestAddress block);  // guest 0x821746D8
// Bit 0 of the block's status word. Also called IsPanelPictureDone.
uint32_t IsRecordsScreenDone(GuestAddress block);  // guest 0x821746E8

}  // namespace game::frontend

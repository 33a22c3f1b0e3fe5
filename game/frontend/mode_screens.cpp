// The mode screens' routine words not written yet.
#include "game/frontend/mode_screens.h"

namespace game::frontend {

GUEST_PENDING_AT(0x821ABB90, CharacterCountScreenUpdateEntry, (GuestPtr<framework::TaskNode> task), task);
GUEST_PENDING_AT(0x821AC860, TwoListScreenStartEntry, (GuestPtr<framework::TaskNode> task), task);
GUEST_PENDING_AT(0x821AC868, TwoListScreenUpdateEntry, (GuestPtr<framework::TaskNode> task), task);

}  // namespace game::frontend

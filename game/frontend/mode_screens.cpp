// The mode screens' routine words not written yet.
#include "game/frontend/mode_screens.h"

namespace game::frontend {

GUEST_PENDING_AT(0x821AC870, ItemListScreenStartEntry, (GuestPtr<framework::TaskNode> task), task);
GUEST_PENDING_AT(0x821AC878, ItemListScreenUpdateEntry, (GuestPtr<framework::TaskNode> task), task);
GUEST_PENDING_AT(0x821AC9E8, IsModeFourScreenReady, ());
GUEST_PENDING_AT(0x821AE2A0, SingleIconScreenStartEntry, (GuestPtr<framework::TaskNode> task), task);
GUEST_PENDING_AT(0x821AE2A8, SingleIconScreenUpdateEntry, (GuestPtr<framework::TaskNode> task), task);

}  // namespace game::frontend

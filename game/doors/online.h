// The online door: the routines of game/online/ that lower rooms call up. Each is
// declared here alone; the header of its source includes this door.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::online {

// ---- game/online/session/listener_list.h --------------------------------------------------------

void RemoveValueFromList(GuestAddress owner, uint32_t value);  // guest 0x82187FF8

// Removes the first occurrence of the value, or appends it when absent.
void ToggleValueInList(GuestAddress owner, uint32_t value);  // guest 0x82188070

// ---- game/online/session/online_manager.h -------------------------------------------------------

// The online manager object, or 0 when there is none.
GuestAddress GetOnlineManager();  // guest 0x82187B58

// Also called GetSessionUserIndex.
uint32_t GetOnlineUserIndex(GuestAddress manager);  // guest 0x82188300

}  // namespace game::online

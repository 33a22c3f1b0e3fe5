// The system hub's word that the online session and the system jobs read:
// the byte the start menu sets once it finished through its start entry. The
// hub itself is the front end's (game/frontend/hub/).
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// 1 once the start menu finished through its start entry (StartMenuFinished).
inline constexpr GuestAddress kStartMenuFinishedAddress = 0x825A0EF1;

}  // namespace game::frontend

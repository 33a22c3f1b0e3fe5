// The online selection exchange: state 7, which trades the confirmed sides with
// the peer, and the screen's listener of the peer's messages and link events.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

void RunOnlineExchangeState(GuestPtr<SelectionScreenTask> task);

// A peer's message to the listener at the start of the screen's work area.
void HandleSelectionMessage(GuestAddress listener, GuestAddress source, GuestAddress message, uint32_t length);
void NotifyLinkLost(GuestAddress listener);
void NotifySessionEnded(GuestAddress listener);
// Leaves the online selection (game mode 17 only): the outcome -1.
void AbortOnlineSelection(GuestAddress listener, int32_t player);

}  // namespace game::frontend

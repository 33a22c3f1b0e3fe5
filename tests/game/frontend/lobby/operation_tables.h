// The operation tasks' class tables as the image holds them: a kind table
// (descriptor slots 0..3, then the begin, per-frame and complete routines)
// and the operation listener's table, in the order the online manager calls its slots.
#pragma once

#include <cstring>

#include "game/frontend/lobby/online_operation.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::frontend::lobby_testing {

inline void PlaceKindTable(GuestAddress at, GuestAddress update, GuestAddress end, GuestAddress begin,
                           GuestAddress frame, GuestAddress complete, GuestAddress start = 0) {
    std::memset(HostPtr(at), 0, 32);
    Store32(at + 0, start);
    Store32(at + 4, update);
    Store32(at + 8, end);
    Store32(at + 20, begin);
    Store32(at + 24, frame);
    Store32(at + 28, complete);
}

inline void PlaceListenerTable() {
    const GuestAddress t = image::kOperationListenerVtable;
    std::memset(HostPtr(t), 0, 40);
    Store32(t + 0, GUEST_ADDRESS_OF(DeleteOnlineOperationFromListener));
    Store32(t + 4, GUEST_ADDRESS_OF(OnOperationEvent));
    Store32(t + 12, GUEST_ADDRESS_OF(BeginMatchSetup));
    Store32(t + 16, GUEST_ADDRESS_OF(OnOperationStarted));
    Store32(t + 20, GUEST_ADDRESS_OF(OnResultsReady));
    Store32(t + 24, GUEST_ADDRESS_OF(OnOperationStarted));
    Store32(t + 28, GUEST_ADDRESS_OF(frontend::OnOperationPeerLost));
    Store32(t + 36, GUEST_ADDRESS_OF(OnMatchSetupMessage));
}

}  // namespace game::frontend::lobby_testing

// Taking the datagrams waiting on one of the session's sockets, shared by the
// message and the game-data receivers.
#pragma once

#include <cstdint>

#include "game/online/session/online_context.h"
#include "game/platform/net_socket.h"
#include "guest/routine.h"

namespace game::online {

// Takes at most kDatagramsPerFrame datagrams from the socket at `socket` into
// a guest stack buffer of `bytes`, handing each on as (buffer, length,
// source); the source is the 16-byte address record (port at +2, address at
// +4). Stops at the first frame the socket has nothing.
template <class Handle>
void DrainNetSocket(GuestAddress socket, uint32_t bytes, Handle handle) {
    GuestPtr<platform::NetSocket> s(socket);
    guest::GuestStackFrame frame(bytes + 24);
    const GuestAddress buffer = frame.Take(bytes);
    const GuestAddress source = frame.Take(16);
    const GuestAddress sourceLength = frame.Take(4);
    for (uint32_t i = 0; i < kDatagramsPerFrame; ++i) {
        if (platform::WaitNetSocketReadable(s, 0) == 0) break;
        guest::Store32(sourceLength, 16);
        const int32_t n = platform::RecvFromNetSocket(s, buffer, static_cast<int32_t>(bytes), source, sourceLength);
        handle(buffer, n, source);
    }
}

}  // namespace game::online

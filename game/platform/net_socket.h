// The socket layer: a thin object over the console's socket exports, used by
// the online transport for its two datagram sockets. The first socket object
// starts the console network stack; the last one destroyed cleans it up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::platform {

inline constexpr GuestAddress kNetStartCount = 0x825D7C2C;  // sockets that started the stack
inline constexpr int32_t kNetSocketClosed = -1;
inline constexpr uint32_t kNetCallerTitle = 1;

// The socket object; the owner allocates 88 bytes and may keep fields of its
// own after the three the layer uses.
struct NetSocket {
    be<uint32_t> classWord;  // +0x00
    uint8_t streamFlag;      // +0x04  a connected stream socket, shut down gracefully
    uint8_t pad_05[3];       // +0x05
    be<int32_t> handle;      // +0x08  -1 while closed
    uint8_t ownerArea[76];   // +0x0C
};
static_assert(offsetof(NetSocket, streamFlag) == 4);
static_assert(offsetof(NetSocket, handle) == 8);
static_assert(sizeof(NetSocket) == 88);

// Writes the class table (image::kNetSocketClass) and returns it.
GuestAddress NetSocketClass();

// Also called CreateUdpSocket.
void ConstructNetSocket(GuestPtr<NetSocket> socket);  // guest 0x822CB7D0
void DestructNetSocket(GuestPtr<NetSocket> socket);
GuestAddress DeleteNetSocket(GuestPtr<NetSocket> socket, uint32_t flags);
// Also called UdpSocketClose.
uint32_t CloseNetSocket(GuestPtr<NetSocket> socket);  // guest 0x822CB8A0
// Also called UdpSocketSendTo: the length, -1 on a socket error, -2 when a send moved nothing.
int32_t SendToNetSocket(GuestPtr<NetSocket> socket, GuestAddress buffer, int32_t length, GuestAddress destination,
                        int32_t addressLength);  // guest 0x822CB948
// Also called UdpSocketRecvFrom: bytes received, 0 when the receive failed.
int32_t RecvFromNetSocket(GuestPtr<NetSocket> socket, GuestAddress buffer, int32_t length, GuestAddress source,
                          GuestAddress addressLength);  // guest 0x822CB9C8
// Also called UdpSocketBind.
uint32_t BindNetSocket(GuestPtr<NetSocket> socket, GuestAddress address, int32_t length);  // guest 0x822CBA08
// Also called UdpSocketPoll: 1 when a datagram can be read.
uint32_t WaitNetSocketReadable(GuestPtr<NetSocket> socket, uint32_t milliseconds);  // guest 0x822CBA38
// Also called UdpSocketOpen.
uint32_t OpenNetSocket(GuestPtr<NetSocket> socket, int32_t family, int32_t type, int32_t protocol);  // 0x822CBAC8
// Also called UdpSocketControl.
uint32_t IoctlNetSocket(GuestPtr<NetSocket> socket, uint32_t command, GuestAddress argument);  // guest 0x822CBB18

}  // namespace game::platform

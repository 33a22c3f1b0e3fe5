#include "game/records/image_constants.h"
#include "game/platform/net_socket.h"

#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "standins/xapi/net.h"

namespace game::platform {

namespace {

constexpr uint32_t kWinsockVersion = 2;
constexpr uint32_t kStartupDataBytes = 400;
constexpr uint32_t kDrainBytes = 1024;
constexpr int32_t kShutdownSend = 1;
constexpr int32_t kShutdownBoth = 2;

}  // namespace

GuestAddress NetSocketClass() { return WriteClassTable(image::kNetSocketClass, {GUEST_ADDRESS_OF(DeleteNetSocket)}); }

void ConstructNetSocket(GuestPtr<NetSocket> socket) {
    socket->classWord = NetSocketClass();
    socket->streamFlag = 0;
    socket->handle = kNetSocketClosed;
    int32_t count = static_cast<int32_t>(Load32(kNetStartCount));
    if (count != 0) {
        Store32(kNetStartCount, static_cast<uint32_t>(count + 1));
        return;
    }
    GuestStackFrame frame(kStartupDataBytes);
    GuestAddress data = frame.Take(kStartupDataBytes);
    // A failed start leaves the count at 0: the next construction tries again.
    if (CallRegistered<&xapi::NetDll_WSAStartup>(kNetCallerTitle, kWinsockVersion, data) == 0)
        Store32(kNetStartCount, 1);
}
GUEST_ROUTINE_AT(0x822CB7D0, ConstructNetSocket);

void DestructNetSocket(GuestPtr<NetSocket> socket) {
    socket->classWord = NetSocketClass();
    int32_t count = static_cast<int32_t>(Load32(kNetStartCount)) - 1;
    Store32(kNetStartCount, static_cast<uint32_t>(count));
    if (count <= 0) {
        CallRegistered<&xapi::NetDll_WSACleanup>(kNetCallerTitle);
        Store32(kNetStartCount, 0);
    }
}
GUEST_ROUTINE(DestructNetSocket);

GuestAddress DeleteNetSocket(GuestPtr<NetSocket> socket, uint32_t flags) {
    DestructNetSocket(socket);
    if (flags & 1) OperatorDelete(socket.Address());
    return socket.Address();
}
GUEST_ROUTINE(DeleteNetSocket);

uint32_t CloseNetSocket(GuestPtr<NetSocket> socket) {
    uint32_t handle = static_cast<uint32_t>(static_cast<int32_t>(socket->handle));
    if (socket->streamFlag != 0) {
        CallRegistered<&xapi::NetDll_shutdown>(kNetCallerTitle, handle, kShutdownSend);
        GuestStackFrame frame(kDrainBytes);
        GuestAddress drain = frame.Take(kDrainBytes);
        while (CallRegistered<&xapi::NetDll_recv>(kNetCallerTitle, handle, drain, kDrainBytes, 0) > 0) {}
        CallRegistered<&xapi::NetDll_shutdown>(kNetCallerTitle, handle, kShutdownBoth);
        if (CallRegistered<&xapi::NetDll_closesocket>(kNetCallerTitle, handle) == 0) socket->handle = kNetSocketClosed;
        socket->streamFlag = 0;
    } else if (socket->handle != kNetSocketClosed) {
        CallRegistered<&xapi::NetDll_closesocket>(kNetCallerTitle, handle);
        socket->handle = kNetSocketClosed;
    }
    return 1;
}
GUEST_ROUTINE_AT(0x822CB8A0, CloseNetSocket);

int32_t SendToNetSocket(GuestPtr<NetSocket> socket, GuestAddress buffer, int32_t length, GuestAddress destination,
                        int32_t addressLength) {
    uint32_t handle = static_cast<uint32_t>(static_cast<int32_t>(socket->handle));
    int32_t remaining = length;
    GuestAddress at = buffer;
    while (remaining != 0) {
        int32_t n =
            CallRegistered<&xapi::NetDll_sendto>(kNetCallerTitle, handle, at, remaining, 0, destination, addressLength);
        if (n == -1) return -1;
        if (n == 0) return -2;
        at += static_cast<uint32_t>(n);
        remaining -= n;
    }
    return length - remaining;
}
GUEST_ROUTINE_AT(0x822CB948, SendToNetSocket);

int32_t RecvFromNetSocket(GuestPtr<NetSocket> socket, GuestAddress buffer, int32_t length, GuestAddress source,
                          GuestAddress addressLength) {
    int32_t n = CallRegistered<&xapi::NetDll_recvfrom>(kNetCallerTitle,
                                                       static_cast<uint32_t>(static_cast<int32_t>(socket->handle)),
                                                       buffer, length, 0, source, addressLength);
    return n == -1 ? 0 : n;
}
GUEST_ROUTINE_AT(0x822CB9C8, RecvFromNetSocket);

uint32_t BindNetSocket(GuestPtr<NetSocket> socket, GuestAddress address, int32_t length) {
    return CallRegistered<&xapi::NetDll_bind>(
               kNetCallerTitle, static_cast<uint32_t>(static_cast<int32_t>(socket->handle)), address, length) == 0
               ? 1
               : 0;
}
GUEST_ROUTINE_AT(0x822CBA08, BindNetSocket);

uint32_t WaitNetSocketReadable(GuestPtr<NetSocket> socket, uint32_t milliseconds) {
    GuestStackFrame frame(sizeof(xapi::GuestFdSet) + 8);
    GuestPtr<xapi::GuestFdSet> set = frame.Alloc<xapi::GuestFdSet>();
    GuestAddress time = frame.Take(8);
    uint32_t handle = static_cast<uint32_t>(static_cast<int32_t>(socket->handle));
    set->count = 1;
    set->handles[0] = handle;
    uint32_t seconds = milliseconds / 1000u;
    Store32(time, seconds);
    Store32(time + 4, (milliseconds - seconds * 1000u) * 1000u);
    int32_t result = CallRegistered<&xapi::NetDll_select>(kNetCallerTitle, static_cast<int32_t>(handle + 1),
                                                          set.Address(), 0, 0, time);
    if (result == 0) return 0;
    // A failed select leaves an empty set, so the membership test answers "not readable".
    return CallRegistered<&xapi::NetDll___WSAFDIsSet>(handle, set.Address()) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x822CBA38, WaitNetSocketReadable);

uint32_t OpenNetSocket(GuestPtr<NetSocket> socket, int32_t family, int32_t type, int32_t protocol) {
    CloseNetSocket(socket);
    socket->handle =
        static_cast<int32_t>(CallRegistered<&xapi::NetDll_socket>(kNetCallerTitle, family, type, protocol));
    return socket->handle != kNetSocketClosed ? 1 : 0;
}
GUEST_ROUTINE_AT(0x822CBAC8, OpenNetSocket);

uint32_t IoctlNetSocket(GuestPtr<NetSocket> socket, uint32_t command, GuestAddress argument) {
    return CallRegistered<&xapi::NetDll_ioctlsocket>(
               kNetCallerTitle, static_cast<uint32_t>(static_cast<int32_t>(socket->handle)), command, argument) == 0
               ? 1
               : 0;
}
GUEST_ROUTINE_AT(0x822CBB18, IoctlNetSocket);

}  // namespace game::platform

// The console's socket exports as the title calls them: the wrappers take the
// caller kind (1 for titles) ahead of the usual arguments, and the address
// records, descriptor sets and time values are the console's big-endian ones.
// Underneath are the runtime's host UDP sockets on loopback: this instance
// binds its own address in 127/8, the title's ports 1000 and 1001 map to
// the port base + 0 and + 1 on every instance (so source ports map back),
// protocols 17 and 254 are both UDP. Every datagram goes through a session
// seal keyed per port from the session's 32-byte key (host side 0, joiner
// side 1); the key comes from the online service when this console creates
// or joins a session, never over the title's sockets. Without a key, from a
// foreign port or from outside 127/8 a datagram is dropped and counted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/memory.h"

namespace xapi {

using guest::GuestAddress;

inline constexpr uint32_t kInvalidSocket = 0xFFFFFFFF;
inline constexpr int32_t kSocketError = -1;
inline constexpr uint32_t kWsaWouldBlock = 10035;
inline constexpr uint32_t kWsaNotSocket = 10038;
inline constexpr uint32_t kWsaInvalidArgument = 10022;
inline constexpr uint32_t kFionbio = 0x8004667E;
inline constexpr uint16_t kSessionMessagePort = 1000;
inline constexpr uint16_t kGameDataPort = 1001;
inline constexpr uint32_t kFdSetSize = 64;
inline constexpr size_t kNetSessionKeyBytes = 32;

// The console's fd_set: a count and up to 64 handles, big-endian.
struct GuestFdSet {
    guest::be<uint32_t> count;
    guest::be<uint32_t> handles[kFdSetSize];
};
static_assert(sizeof(GuestFdSet) == 260);

// ---- the exports (guest-shaped; placeholder addresses) ----
int32_t NetDll_WSAStartup(uint32_t caller, uint32_t version, GuestAddress data);
int32_t NetDll_WSACleanup(uint32_t caller);
uint32_t NetDll_socket(uint32_t caller, int32_t family, int32_t type, int32_t protocol);
int32_t NetDll_bind(uint32_t caller, uint32_t socket, GuestAddress address, int32_t length);
int32_t NetDll_ioctlsocket(uint32_t caller, uint32_t socket, uint32_t command, GuestAddress argument);
// A handle of the read set that is not an open socket fails the call with -1
// and empties every set given, so that no membership test finds it.
int32_t NetDll_select(uint32_t caller, int32_t count, GuestAddress readSet, GuestAddress writeSet,
                      GuestAddress exceptSet, GuestAddress timeout);
int32_t NetDll___WSAFDIsSet(uint32_t socket, GuestAddress set);
int32_t NetDll_recv(uint32_t caller, uint32_t socket, GuestAddress buffer, int32_t length, int32_t flags);
int32_t NetDll_recvfrom(uint32_t caller, uint32_t socket, GuestAddress buffer, int32_t length, int32_t flags,
                        GuestAddress from, GuestAddress fromLength);
int32_t NetDll_sendto(uint32_t caller, uint32_t socket, GuestAddress buffer, int32_t length, int32_t flags,
                      GuestAddress to, int32_t toLength);
int32_t NetDll_shutdown(uint32_t caller, uint32_t socket, int32_t how);
int32_t NetDll_closesocket(uint32_t caller, uint32_t socket);
int32_t NetDll_WSAGetLastError();

// ---- secure network (standins/xapi/online_session.cpp) ----
// The status word of a known title address (non-zero: the address is there).
inline constexpr uint32_t kTitleAddressKnown = 0x64;
// Writes the console's 36-byte title address (+0 and +4 this instance's
// loopback address, +8 port 1000, +10 a hardware address made from it);
// answers kTitleAddressKnown, 0 without a place to write.
uint32_t NetDll_XNetGetTitleXnAddr(uint32_t caller, GuestAddress address);
// The 64-bit machine id of a title address (0xFA00000000000000 | its address word); 0 on success.
int32_t NetDll_XNetXnAddrToMachineId(uint32_t caller, GuestAddress address, GuestAddress machineId);

// ---- the host side ----
// This instance's loopback address (host order, in 127/8) and the host port
// that the title's port 1000 maps to (1001 maps to base + 1).
void SetOnlineNetwork(uint32_t localAddress, uint16_t portBase);
uint32_t OnlineLocalAddress();
uint16_t OnlinePortBase();
// Keys every socket of this instance for the session (side 0 host, 1 joiner);
// sockets opened later are keyed too. The key is copied, wiped on clear.
void SetSessionNetworkKey(const uint8_t key[kNetSessionKeyBytes], uint8_t side);
void ClearSessionNetworkKey();
bool HasSessionNetworkKey();

struct NetDropCounters {
    uint64_t noKey = 0;          // arrived while the instance holds no session key
    uint64_t foreignSource = 0;  // from an address outside 127/8
    uint64_t foreignPort = 0;    // from a port that is not one of the session's two
    uint64_t sealRefused = 0;    // the seal refused it (forged, replayed, reflected, too old, malformed)
    uint64_t Total() const { return noKey + foreignSource + foreignPort + sealRefused; }
};
NetDropCounters GetNetDropCounters();
// Start-ups and clean-ups of the network stack, and sockets open now.
struct NetStackRecord {
    uint32_t startups = 0;
    uint32_t cleanups = 0;
    uint32_t openSockets = 0;
};
NetStackRecord GetNetStackRecord();
// A seeded impairment of what this instance sends, for runs of two
// processes: each datagram is lost with `lossPercent` and sent twice with
// `duplicatePercent` (0, 0: none, after a reset).
void SetNetImpairment(uint32_t seed, uint32_t lossPercent, uint32_t duplicatePercent);
// A seeded delay of what this instance sends, for runs in lock step whose
// runner passes the frames (PassNetFrame): each datagram the loss leaves (and
// its duplicate) is held back a number of frames drawn from 0..maxFrames. One
// held back d frames goes out at the end of the d-th frame after the one it
// was sent in (0: at once), those due together in the order they were sent,
// so datagrams may overtake each other as on a network; it counts as sent
// (GetNetPeerTally) when it goes out, and one whose socket has closed by then
// is lost. At most kMostHeldDatagrams are held: a send past them goes out at
// once. 0: no delay (after a reset too).
inline constexpr uint32_t kMostHeldDatagrams = 256;
void SetNetDelay(uint32_t seed, uint32_t maxFrames);
// A frame of the delay has passed: what it makes due goes out.
void PassNetFrame();
struct NetImpairmentRecord {
    uint64_t lost = 0;
    uint64_t duplicated = 0;
    uint64_t delayed = 0;         // held back one frame or more
    uint64_t lostWithSocket = 0;  // held back while their socket closed
};
NetImpairmentRecord GetNetImpairmentRecord();
// What every sealed datagram this instance sends looks like as it leaves,
// for a run's third party that listens on the loopback net (and may send the
// bytes again): called with the destination address and port (the host's),
// the bytes and their length, under the stand-in's lock (it must not call
// back into it). None: nobody listens.
using NetWireTap = void (*)(void* context, uint32_t address, uint16_t hostPort, const uint8_t* bytes, size_t length);
void SetNetWireTap(NetWireTap tap, void* context);
// What this instance and one peer address exchanged, for runs of two
// processes in lock step: the datagrams sent there (duplicates included,
// lost ones not) and the datagrams taken from there off the host sockets
// (whatever the filters and the seal then made of them), a count per channel
// (0: port 1000, 1: port 1001), and which channels this instance has a
// socket bound on now.
struct NetPeerTally {
    uint64_t sent[2] = {0, 0};
    uint64_t taken[2] = {0, 0};
    bool bound[2] = {false, false};
};
NetPeerTally GetNetPeerTally(uint32_t peerAddress);
// The instance's network cable, plugged in after a reset. With it out
// nothing this instance sends leaves it (a send is taken and lost, as on a
// dead wire: the title cannot tell), and whatever reaches its sockets is
// taken off them and lost: a run of two processes in lock step still takes
// off the host sockets what the other side sent. The console's own report of
// its link (GetEthernetLinkStatus, the link-state notification) is the
// online stand-in's and the notification queue's.
void SetNetCableConnected(bool connected);
bool IsNetCableConnected();
struct NetCableRecord {
    uint64_t sendsLost = 0;     // sends taken while the cable was out
    uint64_t arrivalsLost = 0;  // datagrams that reached a socket while it was out
};
NetCableRecord GetNetCableRecord();
// Takes every datagram waiting at the host sockets (up to 128 a socket)
// ahead of the title, counting them; the title's receives and `select` take
// those first, in the order they came.
void TakeArrivedDatagrams();
// Tests: the next `count` WSAStartup calls fail.
void FailNetStartup(uint32_t count);
// Closes every socket, forgets the key and the counters.
void ResetNetServices();

}  // namespace xapi

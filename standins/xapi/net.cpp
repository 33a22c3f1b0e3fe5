#include "standins/xapi/net.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "guest/kit.h"
#include "runtime/net/datagram_socket.h"
#include "runtime/net/session_seal.h"
#include "zuk/log.h"

namespace xapi {

using namespace ::guest;

namespace {

static_assert(kNetSessionKeyBytes == zuk::net::kSessionKeyBytes);
constexpr uint32_t kFirstHandle = 0x100;
constexpr size_t kDatagramRoom = 2048 + zuk::net::kSealOverhead;
constexpr uint32_t kLoopbackNet = 0x7F000000;
// The most datagrams a socket holds taken ahead of the title (twice what the
// session's receive loops take in a frame).
constexpr size_t kMostTakenAhead = 128;

bool InLoopbackNet(uint32_t address) { return (address & 0xFF000000u) == kLoopbackNet; }

// A datagram taken from the host socket ahead of the title's receive
// (TakeArrivedDatagrams), kept as it came.
struct Arrived {
    uint32_t source = 0;
    uint16_t sourcePort = 0;
    size_t length = 0;
    std::array<uint8_t, kDatagramRoom> bytes;
};

// The datagrams a socket holds taken ahead of the title, oldest first: room
// made once, at the first take, so that taking allocates nothing after.
struct ArrivedRing {
    std::unique_ptr<std::array<Arrived, kMostTakenAhead>> slots;
    size_t head = 0;
    size_t count = 0;
    bool empty() const { return count == 0; }
    bool full() const { return count == kMostTakenAhead; }
    Arrived& front() { return (*slots)[head]; }
    void pop_front() {
        head = (head + 1) % kMostTakenAhead;
        --count;
    }
    Arrived& push_back() {
        if (!slots) slots = std::make_unique<std::array<Arrived, kMostTakenAhead>>();
        return (*slots)[(head + count++) % kMostTakenAhead];
    }
};

struct Socket {
    int32_t protocol = 17;
    uint16_t guestPort = 0;  // 0 until bound
    zuk::net::DatagramSocket host;
    zuk::net::SessionSeal seal;
    std::array<uint8_t, kDatagramRoom> buffer{};
    // What TakeArrivedDatagrams took from the host socket and the title has
    // not received yet, oldest first.
    ArrivedRing arrived;
};

// A sealed datagram held back by the seeded delay until its frame is due.
struct Held {
    uint32_t handle = 0;
    uint32_t address = 0;
    uint16_t hostPort = 0;
    int channel = 0;
    uint32_t copies = 1;  // 2 when the impairment duplicated it
    uint64_t due = 0;     // the frame count at which it goes out
    size_t length = 0;
    std::array<uint8_t, kDatagramRoom> bytes;
};

// The held datagrams: room made once, when a delay is set, so that holding
// and sending allocate nothing after; `order` lists the used slots in the
// order they were held, `free` the others.
struct HeldDatagrams {
    std::unique_ptr<std::array<Held, kMostHeldDatagrams>> slots;
    std::array<uint16_t, kMostHeldDatagrams> order{};
    std::array<uint16_t, kMostHeldDatagrams> free{};
    size_t count = 0;
    size_t freeCount = 0;
    void Make() {
        if (slots) return;
        slots = std::make_unique<std::array<Held, kMostHeldDatagrams>>();
        Clear();
    }
    void Clear() {
        count = 0;
        freeCount = kMostHeldDatagrams;
        for (size_t i = 0; i < kMostHeldDatagrams; ++i) free[i] = static_cast<uint16_t>(kMostHeldDatagrams - 1 - i);
    }
    bool full() const { return !slots || freeCount == 0; }
    Held& Hold() {
        const uint16_t slot = free[--freeCount];
        order[count++] = slot;
        return (*slots)[slot];
    }
};

// The datagrams one peer address sent and this instance took, a count per
// channel (0: port 1000, 1: port 1001).
struct PeerCounts {
    uint64_t sent[2] = {0, 0};
    uint64_t taken[2] = {0, 0};
};

struct NetState {
    std::mutex lock;
    std::map<uint32_t, std::unique_ptr<Socket>> sockets;
    uint32_t nextHandle = kFirstHandle;
    uint32_t localAddress = 0x7F000002;  // 127.0.0.2
    uint16_t portBase = 41000;
    bool keyed = false;
    uint8_t key[zuk::net::kSessionKeyBytes] = {};
    uint8_t side = 0;
    NetDropCounters drops;
    NetStackRecord stack;
    uint32_t failStartups = 0;
    uint32_t lastError = 0;
    uint32_t lossPercent = 0;
    uint32_t duplicatePercent = 0;
    std::mt19937 impairment{1};
    NetImpairmentRecord impaired;
    uint32_t delayFrames = 0;
    std::mt19937 delayDraw{1};
    uint64_t frames = 0;  // frames passed (PassNetFrame)
    HeldDatagrams held;
    NetWireTap tap = nullptr;
    void* tapContext = nullptr;
    std::map<uint32_t, PeerCounts> peers;  // by the peer's loopback address
    bool cableOut = false;
    NetCableRecord cable;
};

NetState& State() {
    static NetState state;
    return state;
}

// The channel of a title port: 0 for 1000, 1 for 1001, -1 for any other.
int ChannelOf(uint16_t guestPort) {
    if (guestPort == kSessionMessagePort) return 0;
    if (guestPort == kGameDataPort) return 1;
    return -1;
}

void KeySocket(NetState& s, Socket& socket) {
    socket.seal.Close();
    int channel = ChannelOf(socket.guestPort);
    if (!s.keyed || channel < 0) return;
    uint8_t channelKey[zuk::net::kSessionKeyBytes];
    if (zuk::net::DeriveChannelKey(s.key, static_cast<uint32_t>(channel), channelKey))
        socket.seal.Open(channelKey, s.side);
    std::memset(channelKey, 0, sizeof(channelKey));
}

Socket* Find(NetState& s, uint32_t handle) {
    auto it = s.sockets.find(handle);
    return it == s.sockets.end() ? nullptr : it->second.get();
}

// Reads a 16-byte IPv4 address record: family, port and address word.
bool ReadAddress(GuestAddress record, int32_t length, uint16_t* port, uint32_t* address) {
    if (record == 0 || length < 16 || Load16(record) != 2) return false;
    *port = Load16(record + 2);
    *address = Load32(record + 4);
    return true;
}

int32_t Fail(NetState& s, uint32_t error) {
    s.lastError = error;
    return kSocketError;
}

// Puts a sealed datagram on the host's network, `copies` times, counting
// each one that went out: whether the first did.
bool PutOnTheWire(NetState& s, Socket& socket, uint32_t address, uint16_t hostPort, int channel, const uint8_t* bytes,
                  size_t length, uint32_t copies) {
    for (uint32_t c = 0; c < copies; ++c) {
        if (!socket.host.SendTo(address, hostPort, bytes, length)) return c != 0;
        ++s.peers[address].sent[channel];
        if (s.tap) s.tap(s.tapContext, address, hostPort, bytes, length);
    }
    return true;
}

// Takes one datagram from the host socket into `socket.buffer`, counting it
// by its source: its length, or -1 when none is waiting.
long TakeFromHost(NetState& s, Socket& socket, uint32_t* source, uint16_t* sourcePort) {
    const long got = socket.host.Receive(socket.buffer.data(), socket.buffer.size(), source, sourcePort);
    const int channel = ChannelOf(socket.guestPort);
    if (got >= 0 && channel >= 0) ++s.peers[*source].taken[channel];
    return got;
}

// Takes the next datagram the seal opens into the guest buffer: those taken
// ahead of the title first, in order, then the host socket's; -1 when none is
// waiting.
int32_t ReceiveOne(NetState& s, Socket& socket, GuestAddress buffer, int32_t length, uint32_t* fromAddress,
                   uint16_t* fromPort) {
    for (;;) {
        uint32_t source = 0;
        uint16_t sourcePort = 0;
        long got = -1;
        if (!socket.arrived.empty()) {
            Arrived& next = socket.arrived.front();
            source = next.source;
            sourcePort = next.sourcePort;
            got = static_cast<long>(next.length);
            std::memcpy(socket.buffer.data(), next.bytes.data(), next.length);
            socket.arrived.pop_front();
        } else {
            got = TakeFromHost(s, socket, &source, &sourcePort);
        }
        if (got < 0) return Fail(s, kWsaWouldBlock);
        if (s.cableOut) {
            ++s.cable.arrivalsLost;
            continue;
        }
        if (!InLoopbackNet(source)) {
            ++s.drops.foreignSource;
            continue;
        }
        if (sourcePort != s.portBase && sourcePort != s.portBase + 1) {
            ++s.drops.foreignPort;
            continue;
        }
        if (!socket.seal.IsOpen()) {
            ++s.drops.noKey;
            continue;
        }
        const uint8_t* payload = nullptr;
        size_t payloadLength = 0;
        if (socket.seal.Unseal(socket.buffer.data(), static_cast<size_t>(got), &payload, &payloadLength) !=
            zuk::net::SealVerdict::kOpened) {
            ++s.drops.sealRefused;
            continue;
        }
        size_t copy = payloadLength < static_cast<size_t>(length) ? payloadLength : static_cast<size_t>(length);
        if (copy != 0) std::memcpy(HostPtr(buffer), payload, copy);
        *fromAddress = source;
        *fromPort = sourcePort == s.portBase ? kSessionMessagePort : kGameDataPort;
        return static_cast<int32_t>(copy);
    }
}

}  // namespace

int32_t NetDll_WSAStartup(uint32_t, uint32_t, GuestAddress data) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.failStartups != 0) {
        --s.failStartups;
        return 10091;  // the network subsystem is not ready
    }
    if (data != 0) Store16(data, 0x0202);
    ++s.stack.startups;
    return 0;
}
GUEST_ROUTINE(NetDll_WSAStartup);

int32_t NetDll_WSACleanup(uint32_t) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    ++s.stack.cleanups;
    return 0;
}
GUEST_ROUTINE(NetDll_WSACleanup);

uint32_t NetDll_socket(uint32_t, int32_t family, int32_t type, int32_t protocol) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (family != 2 || type != 2 || (protocol != 17 && protocol != 254 && protocol != 0)) {
        s.lastError = kWsaInvalidArgument;
        return kInvalidSocket;
    }
    auto socket = std::make_unique<Socket>();
    socket->protocol = protocol;
    uint32_t handle = s.nextHandle++;
    s.sockets.emplace(handle, std::move(socket));
    s.stack.openSockets = static_cast<uint32_t>(s.sockets.size());
    return handle;
}
GUEST_ROUTINE(NetDll_socket);

int32_t NetDll_bind(uint32_t, uint32_t handle, GuestAddress address, int32_t length) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Socket* socket = Find(s, handle);
    if (!socket) return Fail(s, kWsaNotSocket);
    uint16_t port = 0;
    uint32_t word = 0;
    if (!ReadAddress(address, length, &port, &word) || ChannelOf(port) < 0) return Fail(s, kWsaInvalidArgument);
    uint16_t hostPort = static_cast<uint16_t>(s.portBase + ChannelOf(port));
    if (!socket->host.Bind(s.localAddress, hostPort)) return Fail(s, 10048);  // address in use
    socket->guestPort = port;
    KeySocket(s, *socket);
    return 0;
}
GUEST_ROUTINE(NetDll_bind);

int32_t NetDll_ioctlsocket(uint32_t, uint32_t handle, uint32_t command, GuestAddress argument) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!Find(s, handle)) return Fail(s, kWsaNotSocket);
    // The host sockets never block; only the non-blocking request is known.
    if (command != kFionbio || argument == 0) return Fail(s, kWsaInvalidArgument);
    return 0;
}
GUEST_ROUTINE(NetDll_ioctlsocket);

int32_t NetDll_select(uint32_t, int32_t, GuestAddress readSet, GuestAddress writeSet, GuestAddress exceptSet,
                      GuestAddress timeout) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto clear = [](GuestAddress set) {
        if (set != 0) Store32(set, 0);
    };
    int waitMs = 0;
    if (timeout != 0) {
        uint32_t seconds = Load32(timeout);
        uint32_t micro = Load32(timeout + 4);
        uint64_t ms = uint64_t{seconds} * 1000u + micro / 1000u;
        waitMs = ms > 5000 ? 5000 : static_cast<int>(ms);  // a stand-in never sleeps long
    }
    if (readSet == 0) {
        clear(writeSet);
        clear(exceptSet);
        return 0;
    }
    GuestPtr<GuestFdSet> set(readSet);
    uint32_t count = set->count;
    if (count > kFdSetSize) {
        clear(readSet);
        clear(writeSet);
        clear(exceptSet);
        return Fail(s, kWsaInvalidArgument);
    }
    uint32_t ready = 0;
    for (uint32_t i = 0; i < count; ++i) {
        Socket* socket = Find(s, set->handles[i]);
        if (!socket || !socket->host.IsOpen()) {
            clear(readSet);
            clear(writeSet);
            clear(exceptSet);
            return Fail(s, kWsaNotSocket);
        }
        if (!socket->arrived.empty() || socket->host.WaitReadable(count == 1 ? waitMs : 0))
            set->handles[ready++] = set->handles[i];
    }
    set->count = ready;
    clear(writeSet);
    clear(exceptSet);
    return static_cast<int32_t>(ready);
}
GUEST_ROUTINE(NetDll_select);

int32_t NetDll___WSAFDIsSet(uint32_t handle, GuestAddress set) {
    if (set == 0) return 0;
    GuestPtr<GuestFdSet> s(set);
    uint32_t count = s->count;
    if (count > kFdSetSize) count = kFdSetSize;
    for (uint32_t i = 0; i < count; ++i)
        if (s->handles[i] == handle) return 1;
    return 0;
}
GUEST_ROUTINE(NetDll___WSAFDIsSet);

int32_t NetDll_recv(uint32_t, uint32_t handle, GuestAddress buffer, int32_t length, int32_t) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Socket* socket = Find(s, handle);
    if (!socket) return Fail(s, kWsaNotSocket);
    if (length < 0 || (length > 0 && buffer == 0)) return Fail(s, kWsaInvalidArgument);
    uint32_t from = 0;
    uint16_t port = 0;
    return ReceiveOne(s, *socket, buffer, length, &from, &port);
}
GUEST_ROUTINE(NetDll_recv);

int32_t NetDll_recvfrom(uint32_t, uint32_t handle, GuestAddress buffer, int32_t length, int32_t, GuestAddress from,
                        GuestAddress fromLength) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Socket* socket = Find(s, handle);
    if (!socket) return Fail(s, kWsaNotSocket);
    if (length < 0 || (length > 0 && buffer == 0)) return Fail(s, kWsaInvalidArgument);
    uint32_t source = 0;
    uint16_t port = 0;
    int32_t got = ReceiveOne(s, *socket, buffer, length, &source, &port);
    if (got < 0) return got;
    if (from != 0 && (fromLength == 0 || static_cast<int32_t>(Load32(fromLength)) >= 16)) {
        std::memset(HostPtr(from), 0, 16);
        Store16(from, 2);
        Store16(from + 2, port);
        Store32(from + 4, source);
        if (fromLength != 0) Store32(fromLength, 16);
    }
    return got;
}
GUEST_ROUTINE(NetDll_recvfrom);

int32_t NetDll_sendto(uint32_t, uint32_t handle, GuestAddress buffer, int32_t length, int32_t, GuestAddress to,
                      int32_t toLength) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Socket* socket = Find(s, handle);
    if (!socket || !socket->host.IsOpen()) return Fail(s, kWsaNotSocket);
    uint16_t port = 0;
    uint32_t address = 0;
    if (!ReadAddress(to, toLength, &port, &address) || length < 0 || (length > 0 && buffer == 0))
        return Fail(s, kWsaInvalidArgument);
    if (static_cast<size_t>(length) + zuk::net::kSealOverhead > socket->buffer.size()) return Fail(s, 10040);
    int channel = ChannelOf(port);
    if (s.cableOut) {
        ++s.cable.sendsLost;
        return length;
    }
    // Nothing leaves this instance unsealed, and nothing leaves the loopback
    // net: such a datagram is taken and lost, as on a network.
    if (!socket->seal.IsOpen() || channel < 0 || !InLoopbackNet(address)) return length;
    size_t sealed = socket->seal.Seal(length ? HostPtr(buffer) : nullptr, static_cast<size_t>(length),
                                      socket->buffer.data(), socket->buffer.size());
    if (sealed == 0) return Fail(s, 10040);
    // A lost datagram is taken all the same, as on a network.
    if (s.lossPercent != 0 && s.impairment() % 100u < s.lossPercent) {
        ++s.impaired.lost;
        return length;
    }
    const uint16_t hostPort = static_cast<uint16_t>(s.portBase + channel);
    const uint32_t delay = s.delayFrames != 0 ? s.delayDraw() % (s.delayFrames + 1) : 0;
    if (delay != 0 && !s.held.full()) {
        // Held back: it goes out (and its duplicate with it) when its frame is due.
        Held& held = s.held.Hold();
        held.handle = handle;
        held.address = address;
        held.hostPort = hostPort;
        held.channel = channel;
        held.copies = 1;
        held.due = s.frames + 1 + delay;
        held.length = sealed;
        std::memcpy(held.bytes.data(), socket->buffer.data(), sealed);
        ++s.impaired.delayed;
        if (s.duplicatePercent != 0 && s.impairment() % 100u < s.duplicatePercent) {
            ++s.impaired.duplicated;
            held.copies = 2;
        }
        return length;
    }
    if (!PutOnTheWire(s, *socket, address, hostPort, channel, socket->buffer.data(), sealed, 1))
        return Fail(s, 10055);  // no buffer space
    if (s.duplicatePercent != 0 && s.impairment() % 100u < s.duplicatePercent) {
        ++s.impaired.duplicated;
        PutOnTheWire(s, *socket, address, hostPort, channel, socket->buffer.data(), sealed, 1);
    }
    return length;
}
GUEST_ROUTINE(NetDll_sendto);

int32_t NetDll_shutdown(uint32_t, uint32_t handle, int32_t) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return Find(s, handle) ? 0 : Fail(s, kWsaNotSocket);
}
GUEST_ROUTINE(NetDll_shutdown);

int32_t NetDll_closesocket(uint32_t, uint32_t handle) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.sockets.find(handle);
    if (it == s.sockets.end()) return Fail(s, kWsaNotSocket);
    s.sockets.erase(it);
    s.stack.openSockets = static_cast<uint32_t>(s.sockets.size());
    return 0;
}
GUEST_ROUTINE(NetDll_closesocket);

int32_t NetDll_WSAGetLastError() {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return static_cast<int32_t>(s.lastError);
}
GUEST_ROUTINE(NetDll_WSAGetLastError);

void SetOnlineNetwork(uint32_t localAddress, uint16_t portBase) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!InLoopbackNet(localAddress) || portBase == 0 || portBase == 0xFFFF) {
        ZUK_LOG_WARN("net", "online address {:08X} port {} refused: loopback addresses and ports below 65535 only",
                     localAddress, portBase);
        return;
    }
    s.localAddress = localAddress;
    s.portBase = portBase;
}

uint32_t OnlineLocalAddress() {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.localAddress;
}

uint16_t OnlinePortBase() {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.portBase;
}

void SetSessionNetworkKey(const uint8_t key[kNetSessionKeyBytes], uint8_t side) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    std::memcpy(s.key, key, sizeof(s.key));
    s.side = side & 1;
    s.keyed = true;
    for (auto& [handle, socket] : s.sockets) KeySocket(s, *socket);
}

void ClearSessionNetworkKey() {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    std::memset(s.key, 0, sizeof(s.key));
    s.keyed = false;
    for (auto& [handle, socket] : s.sockets) socket->seal.Close();
}

bool HasSessionNetworkKey() {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.keyed;
}

NetDropCounters GetNetDropCounters() {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.drops;
}

NetStackRecord GetNetStackRecord() {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.stack;
}

void SetNetImpairment(uint32_t seed, uint32_t lossPercent, uint32_t duplicatePercent) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.impairment.seed(seed);
    s.lossPercent = lossPercent > 100 ? 100 : lossPercent;
    s.duplicatePercent = duplicatePercent > 100 ? 100 : duplicatePercent;
}

void SetNetDelay(uint32_t seed, uint32_t maxFrames) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.delayDraw.seed(seed);
    s.delayFrames = maxFrames;
    if (maxFrames != 0) s.held.Make();
}

void PassNetFrame() {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    ++s.frames;
    if (s.held.count == 0) return;
    // Those due go out in the order they were held; the others keep theirs.
    size_t kept = 0;
    for (size_t i = 0; i < s.held.count; ++i) {
        const uint16_t slot = s.held.order[i];
        Held& held = (*s.held.slots)[slot];
        if (held.due > s.frames) {
            s.held.order[kept++] = slot;
            continue;
        }
        Socket* socket = Find(s, held.handle);
        if (socket && socket->host.IsOpen())
            PutOnTheWire(s, *socket, held.address, held.hostPort, held.channel, held.bytes.data(), held.length,
                         held.copies);
        else ++s.impaired.lostWithSocket;
        s.held.free[s.held.freeCount++] = slot;
    }
    s.held.count = kept;
}

void SetNetWireTap(NetWireTap tap, void* context) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.tap = tap;
    s.tapContext = context;
}

NetImpairmentRecord GetNetImpairmentRecord() {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.impaired;
}

NetPeerTally GetNetPeerTally(uint32_t peerAddress) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    NetPeerTally tally;
    if (auto it = s.peers.find(peerAddress); it != s.peers.end())
        for (int c = 0; c < 2; ++c) {
            tally.sent[c] = it->second.sent[c];
            tally.taken[c] = it->second.taken[c];
        }
    for (const auto& [handle, socket] : s.sockets) {
        const int channel = ChannelOf(socket->guestPort);
        if (channel >= 0 && socket->host.IsOpen()) tally.bound[channel] = true;
    }
    return tally;
}

void TakeArrivedDatagrams() {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    for (auto& [handle, socket] : s.sockets) {
        if (!socket->host.IsOpen()) continue;
        // What does not fit stays in the host's buffer, uncounted.
        while (!socket->arrived.full()) {
            uint32_t source = 0;
            uint16_t sourcePort = 0;
            const long got = TakeFromHost(s, *socket, &source, &sourcePort);
            if (got < 0) break;
            Arrived& arrived = socket->arrived.push_back();
            arrived.source = source;
            arrived.sourcePort = sourcePort;
            arrived.length = static_cast<size_t>(got);
            std::memcpy(arrived.bytes.data(), socket->buffer.data(), arrived.length);
        }
    }
}

void SetNetCableConnected(bool connected) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.cableOut = !connected;
}

bool IsNetCableConnected() {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return !s.cableOut;
}

NetCableRecord GetNetCableRecord() {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.cable;
}

void FailNetStartup(uint32_t count) {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.failStartups = count;
}

void ResetNetServices() {
    NetState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.sockets.clear();
    s.nextHandle = kFirstHandle;
    std::memset(s.key, 0, sizeof(s.key));
    s.keyed = false;
    s.drops = {};
    s.stack = {};
    s.failStartups = 0;
    s.lastError = 0;
    s.lossPercent = 0;
    s.duplicatePercent = 0;
    s.impaired = {};
    s.delayFrames = 0;
    s.frames = 0;
    if (s.held.slots) s.held.Clear();
    s.tap = nullptr;
    s.tapContext = nullptr;
    s.peers.clear();
    s.cableOut = false;
    s.cable = {};
}

}  // namespace xapi

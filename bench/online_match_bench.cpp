// A frame of the online match state with 16 game-data datagrams waiting: the
// context's state routine (session messages, the data socket polled through
// the socket exports and the seal, each datagram handed to the listeners and
// queued by the game-data endpoint), the online service's pump and the
// queue taken out, against host code that receives, opens and queues the
// same 16 sealed datagrams. Both sides include sending them.
#include <unistd.h>

#include <cstring>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "game/online/net/receive_queue.h"
#include "game/online/session/game_data.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/online/session/session_states.h"
#include "game/platform/memory.h"
#include "game/platform/net_socket.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "runtime/net/datagram_socket.h"
#include "runtime/net/session_seal.h"
#include "standins/xapi/net.h"
#include "standins/xapi/online.h"

namespace online_match_bench {
using namespace guest;
using namespace game::online;

constexpr uint32_t kConsole = 0x7F000002;
constexpr uint32_t kPeer = 0x7F000003;
constexpr uint32_t kHostReceiver = 0x7F000004;
constexpr int kDatagrams = 16;
constexpr size_t kPayload = 64;

GuestAddress Zeroed(uint32_t bytes) {
    GuestAddress at = game::platform::OperatorNew(bytes);
    std::memset(HostPtr(at), 0, bytes);
    return at;
}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    uint16_t portBase = static_cast<uint16_t>(40000 + (getpid() % 1024) * 16);
    uint8_t key[32] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
    zuk::net::DatagramSocket peer, hostReceiver;
    zuk::net::SessionSeal peerSeal, hostSeal;
    GuestAddress manager = 0, online = 0, endpoint = 0, out = 0, remote = 0;
    uint8_t datagram[4 + kPayload] = {0x0A, 'k', 't', '4'};
    uint8_t sealed[4 + kPayload + zuk::net::kSealOverhead] = {};
    uint8_t received[2048] = {};
    struct HostMessage {
        uint8_t data[512];
        size_t length;
    } ring[32] = {};
    bool ready = false;

    World() {
        context.r1 = 0x2FFF0000;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        xapi::ResetNetServices();
        xapi::SetOnlineNetwork(kConsole, portBase);
        xapi::SetSessionNetworkKey(key, 0);
        uint8_t channelKey[32];
        zuk::net::DeriveChannelKey(key, 1, channelKey);
        peerSeal.Open(channelKey, 1);
        hostSeal.Open(channelKey, 0);
        if (!peer.Bind(kPeer, static_cast<uint16_t>(portBase + 1)) ||
            !hostReceiver.Bind(kHostReceiver, static_cast<uint16_t>(portBase + 1)))
            return;
        for (size_t i = 0; i < kPayload; ++i) datagram[4 + i] = static_cast<uint8_t>(i * 13);

        manager = Zeroed(sizeof(OnlineManager));
        online = Zeroed(sizeof(OnlineContext));
        GuestPtr<OnlineManager> m(manager);
        m->status = 1;
        m->ringMask = kEventRingMask;
        m->overrideUser = kNoOverrideUser;
        m->context = online;
        Store32(kOnlineManagerWord, manager);
        OnlineStateTable();
        GuestPtr<OnlineContext> c(online);
        c->manager = manager;
        c->state = 11;
        c->handle = -1;
        GuestAddress record = Zeroed(sizeof(SessionRecord));
        GuestPtr<SessionRecord> r(record);
        r->context = online;
        GuestAddress slots = Zeroed(16);
        r->entriesBegin = slots;
        r->entriesEnd = slots + 8;
        r->entriesCapacity = slots + 16;
        for (uint32_t i = 0; i < 2; ++i) {
            GuestPtr<PeerEntry> e(Zeroed(sizeof(PeerEntry)));
            e->record = record;
            e->local = i == 0 ? 1 : 0;
            e->address = i == 0 ? kConsole : kPeer;
            Store32(slots + 4 * i, e.Address());
        }
        r->host = Load32(slots + 4);
        remote = Load32(slots + 4);
        c->current = record;
        auto newSocket = [] {
            GuestAddress s = Zeroed(sizeof(game::platform::NetSocket));
            game::platform::ConstructNetSocket(GuestPtr<game::platform::NetSocket>(s));
            return s;
        };
        c->messageSocket = newSocket();
        c->dataSocket = newSocket();
        if (OpenSessionSockets(online) == 0) return;
        endpoint = Zeroed(sizeof(GameDataEndpoint));
        ConstructGameDataEndpoint(GuestPtr<GameDataEndpoint>(endpoint));
        out = Zeroed(sizeof(ReceivedMessage));
        ready = true;
    }

    void SendAll(uint32_t to) {
        for (int i = 0; i < kDatagrams; ++i) {
            datagram[4] = static_cast<uint8_t>(i);
            size_t n = peerSeal.Seal(datagram, sizeof(datagram), sealed, sizeof(sealed));
            peer.SendTo(to, static_cast<uint16_t>(portBase + 1), sealed, n);
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_HostReceiveOpenQueue(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ready) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    size_t taken = 0;
    for (auto _ : state) {
        w.SendAll(kHostReceiver);
        int queued = 0;
        uint32_t from = 0;
        uint16_t port = 0;
        for (int i = 0; i < 64; ++i) {
            long n = w.hostReceiver.Receive(w.received, sizeof(w.received), &from, &port);
            if (n < 0) break;
            const uint8_t* payload = nullptr;
            size_t length = 0;
            if (w.hostSeal.Unseal(w.received, static_cast<size_t>(n), &payload, &length) !=
                zuk::net::SealVerdict::kOpened)
                continue;
            if (length < 4 || length - 4 > 512 || std::memcmp(payload, w.datagram, 4) != 0) continue;
            World::HostMessage& m = w.ring[queued++ & 31];
            std::memcpy(m.data, payload + 4, length - 4);
            m.length = length - 4;
        }
        for (int i = 0; i < queued; ++i) taken += w.ring[i & 31].length;
        benchmark::DoNotOptimize(taken);
    }
    state.counters["datagrams per frame"] = static_cast<double>(taken) / kPayload / state.iterations();
}
BENCHMARK(BM_HostReceiveOpenQueue);

void BM_OnlineMatchFrame(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ready) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    size_t taken = 0;
    zuk::bench::AllocationCounter allocations;
    GuestPtr<ReceiveQueue> queue(w.endpoint);
    GuestPtr<ReceivedMessage> out(w.out);
    GuestPtr<PeerEntry> remote(w.remote);
    for (auto _ : state) {
        // The peer's keep-alives, as they would arrive: it is never dropped.
        remote->lastHeard = xapi::GetTickCount();
        w.SendAll(kConsole);
        RunMatchState(w.online);
        xapi::PumpOnlineService();
        while (TakeReceived(queue, out) != 0) taken += static_cast<uint32_t>(static_cast<int32_t>(out->length));
        benchmark::DoNotOptimize(taken);
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
    state.counters["datagrams per frame"] = static_cast<double>(taken) / kPayload / state.iterations();
}
BENCHMARK(BM_OnlineMatchFrame);

ZUK_BENCH_RATIO(BM_OnlineMatchFrame, BM_HostReceiveOpenQueue, 2.0);
ZUK_BENCH_COUNT(BM_OnlineMatchFrame, "allocations per frame", 0);

}  // namespace online_match_bench

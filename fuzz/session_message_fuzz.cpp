// libFuzzer options: -max_len=1400
// A session-message datagram may say anything: whatever its kind, size field,
// length, key and sender, the receiver's checks take it or refuse it, and the
// handlers read and write only inside the receive buffer and the session's
// records, on a host and on a joiner, in the states that receive messages.
// Then the state's own step runs twice over what the message left (with the
// session's socket closed: its sends fail and nothing more is received), and
// a keep-alive round: the record stays consistent.
#include <cstring>

#include "fuzz/guest_world.h"
#include "runtime/function_table.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_messages.h"
#include "game/online/session/session_record.h"
#include "game/online/session/session_states.h"
#include "game/platform/memory.h"

namespace {

using namespace game::online;
using namespace guest;

constexpr GuestAddress kBuffer = 0x21000000;  // the receive buffer, then guard bytes
constexpr uint32_t kGuardBytes = 256;
constexpr GuestAddress kWorld = 0x21100000;  // manager, context, record, entry slots
constexpr uint32_t kHost = 0x7F000003;
constexpr uint32_t kStranger = 0x7F000063;
constexpr uint32_t kSlots = 8;

struct World {
    GuestAddress manager = kWorld;
    GuestAddress context = kWorld + 0x100;
    GuestAddress record = kWorld + 0x400;
    GuestAddress slots = kWorld + 0x500;

    // Two entries (local, then the remote one at kHost); `localHost` picks the host.
    void Reset(bool localHost, uint32_t state) {
        std::memset(HostPtr(kWorld), 0, 0x600);
        GuestPtr<OnlineManager> m(manager);
        m->status = 1;
        m->ringMask = kEventRingMask;
        m->overrideUser = kNoOverrideUser;
        m->context = context;
        GuestPtr<OnlineContext> c(context);
        c->manager = manager;
        c->state = state;
        c->handle = -1;
        c->current = record;
        c->hostAddressWord = kHost;
        for (uint32_t i = 0; i < 8; ++i) c->sessionId[i] = static_cast<uint8_t>(0x30 + i);
        GuestPtr<SessionRecord> r(record);
        r->context = context;
        r->entriesBegin = slots;
        r->entriesCapacity = slots + 4 * kSlots;
        for (uint32_t i = 0; i < 2; ++i) {
            GuestAddress at = game::platform::OperatorNew(sizeof(PeerEntry));
            std::memset(HostPtr(at), 0, sizeof(PeerEntry));
            GuestPtr<PeerEntry> e(at);
            e->record = record;
            e->local = i == 0 ? 1 : 0;
            e->xuid = 0x0009000000000100ull + i;
            e->address = i == 0 ? 0x7F000002u : kHost;
            Store32(slots + 4 * i, at);
        }
        r->entriesEnd = slots + 8;
        r->host = Load32(slots + (localHost ? 0 : 4));
    }
    void Release() {
        GuestPtr<SessionRecord> r(record);
        for (uint32_t i = 0; i < PeerCount(*r); ++i) game::platform::OperatorDelete(PeerAt(*r, i).Address());
        r->entriesEnd = slots;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld guestWorld;
    static World world;
    static bool quiet = false;
    if (!quiet) {
        quiet = true;
        fuzz::SilenceLogCategory("online");
        fuzz::SilenceLogCategory("guest");
        fuzz::SilenceLogCategory("cpu");
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        OnlineStateTable();
    }
    // Input: a control byte (bit 0: this console hosts; bits 1-3: the state,
    // 5 + n % 7; bit 4: sent from the host's address; bit 5: the datagram
    // carries the session's key; bit 6: the source port is not 1000), then
    // the datagram.
    if (size < 1 || size > 1 + kMessageReceiveBytes + 100) return 0;
    uint8_t control = data[0];
    const uint8_t* datagram = data + 1;
    uint32_t length = static_cast<uint32_t>(size - 1);
    uint32_t received = length < kMessageReceiveBytes ? length : kMessageReceiveBytes;  // the socket cuts
    world.Reset((control & 1) != 0, 5 + ((control >> 1) & 7) % 7);
    std::memset(HostPtr(kBuffer), 0, kMessageReceiveBytes);
    std::memcpy(HostPtr(kBuffer), datagram, received);
    std::memset(HostPtr(kBuffer + kMessageReceiveBytes), 0xA5, kGuardBytes);
    if ((control & 0x20) && received >= 12)
        std::memcpy(HostPtr(kBuffer + 4), HostPtr(world.context + offsetof(OnlineContext, sessionId)), 8);
    uint32_t source = (control & 0x10) ? kHost : kStranger;
    uint32_t port = (control & 0x40) ? kGameDataPort : kSessionPort;
    uint32_t kind = CheckSessionMessage(world.context, kBuffer, static_cast<int32_t>(received), port, source);
    if (kind > 8) __builtin_trap();
    if (kind == kMessageVoice && Load16(kBuffer + kVoiceCountOffset) + kVoiceMessageMin != received) __builtin_trap();
    if (kind != 0 && kind != kMessageVoice && received != SessionMessageSize(kind) + 2) __builtin_trap();
    if (kind != 0) HandleSessionMessage(world.context, kBuffer, kind, source);
    // The state's step over what the message left, then a keep-alive round.
    for (int step = 0; step < 2; ++step) DispatchOnlineState(world.context);
    KeepAlive(world.context);
    for (uint32_t i = 0; i < kGuardBytes; ++i)
        if (Load8(kBuffer + kMessageReceiveBytes + i) != 0xA5) __builtin_trap();
    GuestPtr<SessionRecord> r(world.record);
    if (r->entriesEnd < r->entriesBegin || PeerCount(*r) > kSlots) __builtin_trap();
    if (r->host != 0) {
        bool listed = false;
        for (uint32_t i = 0; i < PeerCount(*r); ++i) listed = listed || PeerAt(*r, i).Address() == r->host;
        if (!listed) __builtin_trap();  // the record names an entry it does not hold
    }
    world.Release();
    return 0;
}

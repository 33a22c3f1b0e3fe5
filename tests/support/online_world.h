// A small online world in guest memory for callers of the online manager's
// entries: a manager (published at its word), its context and a current
// session record with `entries` peer entries, the first local; the host
// entry is the local one when `localHost`, else the second.
#pragma once

#include <cstring>
#include <vector>

#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/platform/memory.h"
#include "guest/kit.h"

namespace guest::testing {

struct OnlineWorld {
    GuestAddress manager = 0;
    GuestAddress context = 0;
    GuestAddress record = 0;
    GuestAddress entries[4] = {};
};

inline GuestAddress ZeroedGuestBlock(uint32_t bytes) {
    GuestAddress at = game::platform::OperatorNew(bytes);
    std::memset(HostPtr(at), 0, bytes);
    return at;
}

// Builds the world; `entries` 0 leaves the context without a current record.
inline OnlineWorld PlaceOnlineWorld(uint32_t entries, bool localHost) {
    using namespace game::online;
    OnlineWorld w;
    w.manager = ZeroedGuestBlock(sizeof(OnlineManager));
    w.context = ZeroedGuestBlock(sizeof(OnlineContext));
    GuestPtr<OnlineManager> m(w.manager);
    m->status = 1;
    m->ringMask = kEventRingMask;
    m->overrideUser = kNoOverrideUser;
    m->context = w.context;
    GuestPtr<OnlineContext> c(w.context);
    c->manager = w.manager;
    c->state = 1;
    c->handle = -1;
    if (entries != 0) {
        w.record = ZeroedGuestBlock(sizeof(SessionRecord));
        GuestPtr<SessionRecord> r(w.record);
        r->context = w.context;
        GuestAddress slots = ZeroedGuestBlock(16);
        r->entriesBegin = slots;
        r->entriesCapacity = slots + 16;
        for (uint32_t i = 0; i < entries && i < 4; ++i) {
            w.entries[i] = ZeroedGuestBlock(sizeof(PeerEntry));
            GuestPtr<PeerEntry> e(w.entries[i]);
            e->record = w.record;
            e->local = i == 0 ? 1 : 0;
            e->xuid = 0x0009000000000100ull + i;
            e->address = 0x7F000002u + i;
            Store32(slots + 4 * i, w.entries[i]);
        }
        r->entriesEnd = slots + 4 * (entries < 4 ? entries : 4);
        r->host = localHost ? w.entries[0] : (entries > 1 ? w.entries[1] : 0);
        c->current = w.record;
    }
    Store32(kOnlineManagerWord, w.manager);
    return w;
}

// The event codes waiting in the manager's ring, oldest first.
inline std::vector<uint32_t> RingedOnlineEvents(GuestAddress manager) {
    using namespace game::online;
    GuestPtr<OnlineManager> m(manager);
    std::vector<uint32_t> out;
    for (uint32_t i = m->ringRead; i != m->ringWrite; i = (i + 1) & kEventRingMask) out.push_back(m->ring[i]);
    return out;
}

}  // namespace guest::testing

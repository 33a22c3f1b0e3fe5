// The online manager tests' world: the online services reset, no manager,
// the state table installed, and a listener whose event and start slots are
// recording fakes.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "standins/xapi/online.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::online::manager_testing {

class ManagerTest : public guest::testing::GuestTest {
protected:
    ManagerTest() {
        xapi::ResetOnlineServices();
        Store32(kOnlineManagerWord, 0);
        OnlineStateTable();
    }
    ~ManagerTest() override { xapi::ResetOnlineServices(); }

    // A listener whose slot 1 (events) and slot 2 (started) are recording fakes.
    GuestAddress PlaceListener() {
        GuestAddress vtable = Alloc(40);
        GuestAddress listener = Alloc(8);
        Store32(listener, vtable);
        Store32(vtable + 4, events.address());
        Store32(vtable + 8, started.address());
        return listener;
    }
    void Listen(GuestAddress manager, GuestAddress listener) {
        GuestAddress slots = Alloc(16);
        Store32(slots, listener);
        GuestPtr<OnlineManager> m(manager);
        m->listenersBegin = slots;
        m->listenersEnd = slots + 4;
        m->listenersCapacity = slots + 16;
    }
    std::vector<uint32_t> Events() const {
        std::vector<uint32_t> out;
        for (auto& call : events.calls()) out.push_back(std::get<1>(call));
        return out;
    }
    void SignedIn(uint32_t user, uint32_t state) { Store32(progress::kUserSigninStatesAddress + 4 * user, state); }

    guest::testing::FakeRoutine<void(GuestAddress, uint32_t)> events{GuestAddress{0x80F00010}};
    guest::testing::FakeRoutine<void(GuestAddress)> started{GuestAddress{0x80F00020}};
};

}  // namespace game::online::manager_testing

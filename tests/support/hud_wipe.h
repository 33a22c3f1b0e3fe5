// A real screen wipe held in a chosen caller state (0..4) for the tests of
// the wipe's callers: the wipe's own routines drive a node the test owns,
// with the sound of its start faked.
#pragma once

#include <cstring>

#include "game/framework/task.h"
#include "game/sound/sound_requests.h"
#include "game/text/hud_popup.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace guest::testing {

class HeldHudWipe {
public:
    // `node` and `watched`: guest memory of the test for the wipe's node and
    // its watched int.
    HeldHudWipe(GuestAddress node, GuestAddress watched) : node_(node), watched_(watched) {}
    ~HeldHudWipe() { Set(0); }

    // Starts the wipe again and steps it to `state`.
    void Set(int32_t state) {
        using namespace game::text;
        if (HudElements()->activeHudObject.Address() == node_.Address()) EndHudObject(node_);
        if (state <= 0) return;
        FakeRoutine sound(&game::sound::PlaySoundEffect);
        std::memset(HostPtr(node_.Address()), 0, sizeof(game::framework::TaskNode));
        Store32(watched_, 0);
        InitHudObject(node_, 0, watched_);
        BeginHudObject(node_);
        const HudObjectImageData saved = g_hudObjectImageData;
        if (state >= 2) {
            g_hudObjectImageData.limit = -1.0e30f;  // one step covers the screen
            HudObjectCoverStep(node_);
        }
        g_hudObjectImageData.limit = 1.0e30f;  // the strips never leave it
        if (state >= 3) {
            Store32(watched_, 5);
            HudObjectMainStep(node_);
        }
        if (state >= 4) {
            node_->counter = int16_t{0};
            HudObjectMainStep(node_);
        }
        g_hudObjectImageData = saved;
        EXPECT_EQ(GetCurrentHudObjectState(), state);
    }

private:
    GuestPtr<game::framework::TaskNode> node_;
    GuestAddress watched_;
};

}  // namespace guest::testing

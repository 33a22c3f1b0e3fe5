// The guest world of the transport tests: image constants at their test
// values, the frozen clock, and a recording fake in place of the sleep.
#pragma once

#include <cstdint>

#include "game/online/net/input_delay.h"
#include "game/online/net/net_match.h"
#include "game/online/net/peer_link.h"
#include "game/online/net/receive_queue.h"
#include "game/platform/threads.h"
#include "game/platform/timer.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/net_pair.h"

namespace game::online_testing {

using namespace game::online;

class NetTest : public guest::testing::GuestTest {
protected:
    NetTest() { guest::testing::PlaceNetImageConstants(); }
    // Moves the frozen clock on.
    static void Advance(double seconds) { guest::testing::AdvanceNetClock(seconds); }
    guest::testing::FakeRoutine<uint32_t(uint32_t)> sleep_{GUEST_ADDRESS_OF(game::platform::SleepMilliseconds)};
};

// A pad word that differs from frame to frame and between the sides.
inline uint32_t TestWord(int side, int32_t frame) {
    uint32_t x = static_cast<uint32_t>(frame) * 2654435761u + static_cast<uint32_t>(side) * 0x9E3779B9u;
    x ^= x >> 15;
    // Many frames repeat their predecessor, as held buttons do.
    return (frame % 3 == 0) ? x : x & 0xFFFF0000u;
}

}  // namespace game::online_testing

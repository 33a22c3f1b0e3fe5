// Empty frames of the frame step allocate nothing: neither through the game's
// allocation hook nor on the host. Only the set-up answers texture creation;
// during the frames no fake stands in the way (a fake records its calls).
#include <atomic>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "frame_fakes.h"
#include "frame_world.h"
#include "game/framework/game_main.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/render/frame_driver.h"
#include "support/host_allocations.inc"
#include "texture_fixture.h"

namespace game::render::device_testing {

namespace frame_allocation_testing {
std::atomic<bool> g_countGuestAllocations{false};
std::atomic<long> g_guestAllocations{0};
std::function<GuestAddress(uint32_t, uint32_t)>* g_alloc = nullptr;

// The game's allocation hook in this test: counts while asked to and serves
// the set-up from the fixture's heap.
GuestAddress CountingFrameAllocation(uint32_t size, uint32_t alignment) {
    if (g_countGuestAllocations.load()) g_guestAllocations.fetch_add(1);
    return (*g_alloc)(size, alignment);
}
GUEST_ROUTINE(CountingFrameAllocation);
}  // namespace frame_allocation_testing

namespace {

using namespace frame_allocation_testing;

class FrameAllocationTest : public TextureTest {
protected:
    FrameAllocationTest() {
        g_alloc = &alloc_;
        Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(CountingFrameAllocation));
        FrameFakes fakes{[this](uint32_t size) { return Alloc(size); }, w()};
        PlaceFrameWorld(alloc_, w(), PlaceVtable({0, 0, GUEST_ADDRESS_OF(NoOpRenderCallback)}),
                        fakes.MakePrimitive(4, kVertexFormatScreenTextured, 1).Address());
    }
    ~FrameAllocationTest() override {
        Store32(platform::kAllocationHook, 0);
        g_alloc = nullptr;
    }
    // One frame; the recording device's records are emptied (their memory
    // kept) and its present counted.
    void Frame() {
        ASSERT_EQ(framework::RunFrameStep(), 1u);
        for (const d3d::Call& call : d3d::Log())
            if (std::strcmp(call.name, "D3DSwap") == 0) ++presents_;
        d3d::ClearRecords();
    }

    std::function<GuestAddress(uint32_t, uint32_t)> alloc_ = [this](uint32_t size, uint32_t alignment) {
        return Alloc(size, alignment < 16 ? 16 : alignment);
    };
    uint32_t presents_ = 0;
};

TEST_F(FrameAllocationTest, SixHundredEmptyFramesAllocateNothing) {
    // The first frames make what lives for the run (the front buffers, the
    // one-time reports of routines not built yet).
    for (int n = 0; n < 4; ++n) Frame();
    g_guestAllocations = 0;
    g_countGuestAllocations = true;
    presents_ = 0;
    guest::testing::StartCountingHostAllocations();
    for (int n = 0; n < 600; ++n) Frame();
    const long host = guest::testing::StopCountingHostAllocations();
    g_countGuestAllocations = false;
    EXPECT_EQ(host, 0);
    EXPECT_EQ(g_guestAllocations.load(), 0);
    // They were frames: each ran its pass and presented.
    EXPECT_EQ(presents_, 600u);
    EXPECT_EQ(RenderGlobalsBlock()->frameCounterA, 604u);
    // The counters see what they should: one host and one guest allocation.
    g_countGuestAllocations = true;
    guest::testing::StartCountingHostAllocations();
    delete new int(1);
    EXPECT_NE(platform::OperatorNew(16), 0u);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 1);
    g_countGuestAllocations = false;
    EXPECT_EQ(g_guestAllocations.load(), 1);
}

}  // namespace
}  // namespace game::render::device_testing

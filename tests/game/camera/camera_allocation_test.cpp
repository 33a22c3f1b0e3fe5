// The camera pass with a director work and then an orbit shot allocates
// nothing: neither through the game's allocation hook nor on the host.
#include <atomic>

#include "direction_fixture.h"
#include "game/camera/camera_pass.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "runtime/function_table.h"
#include "support/host_allocations.inc"
#include "game/opponent/cpu_session.h"

namespace {
std::atomic<long> g_cameraGuestAllocations{0};
}  // namespace

namespace camera_allocation_testing {

// Installed as the game's allocation hook: counts, and hands out nothing.
guest::GuestAddress CountingCameraAllocationHook(uint32_t, uint32_t) {
    g_cameraGuestAllocations.fetch_add(1);
    return 0;
}
GUEST_ROUTINE(CountingCameraAllocationHook);

// Neighbours answered without recording (a fake's record of calls grows).
void AnswerZero(guest::GuestContext& context, uint8_t*) {
    context.r3 = 0;
    context.f[1] = 0.0;
}
void AnswerLastChoice(guest::GuestContext& context, uint8_t*) {
    const int32_t n = static_cast<int32_t>(context.r3);
    context.r3 = static_cast<uint64_t>(n > 0 ? n - 1 : 0);
}

}  // namespace camera_allocation_testing

namespace game::camera::testing {
namespace {

class CameraAllocationTest : public DirectionTest {
protected:
    void PassFrame() {
        // The intro phases 3, 4 and 5 for a few frames each, then the end.
        const int n = passes_++;
        SetIntroPhase(n < 8 ? 3 : n < 14 ? 4 : n < 20 ? 5 : -1);
        input::PadTime()->frameCounter = input::PadTime()->frameCounter + 1;
        UpdateBlendSet(controller_->blendSet);
        RunCameraWorkPass();
    }
    int passes_ = 0;
};

TEST_F(CameraAllocationTest, DirectorAndOrbitShotFramesAllocateNothing) {
    MatchLayout();
    input::PadTime()->frameStepFactor = 1.0f;
    input::PadTime()->passIndex = 0;
    f0_->byteVariables[28] = 1;
    f0_->slots[1].endFrame = 200.0f;
    FightCameraPtr(CameraGetChild(controller_, 0).Address())->fighterA = f0_;
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(camera_allocation_testing::CountingCameraAllocationHook));
    using namespace camera_allocation_testing;
    struct Swap {
        guest::GuestAddress at;
        guest::GuestRoutine previous;
    } swaps[] = {
        {GUEST_ADDRESS_OF(opponent::RandomIntRoundRobin),
         zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(opponent::RandomIntRoundRobin), &AnswerLastChoice)},
        {kFrameUpdateAddress, zuk::runtime::ReplaceRoutine(kFrameUpdateAddress, &AnswerZero)},
        {kPreBlendAddress, zuk::runtime::ReplaceRoutine(kPreBlendAddress, &AnswerZero)},
    };
    RunCameraCommand(f0_.Address(), 7, 0, 0, 0);
    PassFrame();  // neighbours not built yet are reported on the first call
    g_cameraGuestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int frame = 0; frame < 60; ++frame) PassFrame();
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(g_cameraGuestAllocations.load(), 0);
    EXPECT_EQ(Table()->kinds[3], 6);

    RunCameraCommand(f0_.Address(), 11, 0, 0, 0);
    RunCameraCommand(f0_.Address(), 5, 0, 0x40000000 | 0x10000000 | 0x200000 | 0x10000 | 0x400 | 0x2000 | 0x40 | 0x4,
                     0);
    ASSERT_EQ(ShotCameraWorkBody()->shotMode, 0);
    guest::testing::StartCountingHostAllocations();
    for (int frame = 0; frame < 60; ++frame) PassFrame();
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(g_cameraGuestAllocations.load(), 0);
    EXPECT_EQ(ShotCameraWorkBody()->shotState, 1);  // the shot took the camera
    Store32(platform::kAllocationHook, 0);
    for (const Swap& swap : swaps) zuk::runtime::ReplaceRoutine(swap.at, swap.previous);
}

}  // namespace
}  // namespace game::camera::testing

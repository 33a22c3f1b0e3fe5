#include <string>
#include <vector>

#include "game/main/game_main.h"
#include "standins/crt/startup.h"
#include "game/platform/memory.h"
#include "standins/graphics/d3d.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"
#include "support/guest_fixture.h"

using guest::testing::GuestTest;
using namespace guest;

namespace startup_testing {

std::vector<std::string>* g_order = nullptr;
void FirstInitialiser() { g_order->push_back("first"); }
GUEST_ROUTINE(FirstInitialiser);
void SecondInitialiser() { g_order->push_back("second"); }
GUEST_ROUTINE(SecondInitialiser);

}  // namespace startup_testing

namespace {

using namespace startup_testing;

class ConsoleStartupTest : public GuestTest {
protected:
    ConsoleStartupTest() {
        g_order = &order_;
        crt::ClearStaticInitialisersForTesting();
    }
    ~ConsoleStartupTest() override {
        crt::ClearStaticInitialisersForTesting();
        g_order = nullptr;
    }
    std::vector<std::string> order_;
};

// The game's main routine is the real one: with a graphics device that cannot
// be created it says so and returns 0 at once, which ends the start-up.
TEST_F(ConsoleStartupTest, RunsTheInitialisersInListOrderThenMain) {
    constexpr GuestAddress kAllocHook = 0x82110010;
    guest::testing::FakeRoutine<GuestAddress(uint32_t, uint32_t)> alloc(kAllocHook);
    alloc.Invokes([this](uint32_t size, uint32_t align) { return Alloc(size + 64, align < 16 ? 16 : align); });
    Store32(game::platform::kAllocationHook, kAllocHook);
    guest::testing::LogCapture gpu("gpu", spdlog::level::err);
    d3d::Reset();
    crt::AddStaticInitialiser(GUEST_ADDRESS_OF(SecondInitialiser));
    crt::AddStaticInitialiser(GUEST_ADDRESS_OF(FirstInitialiser));
    d3d::FailNextCreateDevice();
    EXPECT_EQ(crt::RunConsoleStartup(), 0);
    EXPECT_EQ(order_, (std::vector<std::string>{"second", "first"}));
    ASSERT_EQ(gpu.CategoryLines().size(), 1u);  // the main routine ran after them
    // In the translated shape, as the image's entry point runs it.
    order_.clear();
    ctx().r3 = 99;
    d3d::FailNextCreateDevice();
    crt::ConsoleStartupRoutine()(ctx(), g_memoryBase);
    EXPECT_EQ(static_cast<int32_t>(ctx().r3), 0);
    EXPECT_EQ(order_.size(), 2u);
    EXPECT_EQ(gpu.CategoryLines().size(), 2u);
    d3d::Reset();
}

// The game names its main routine to the start-up; a program that names none gets
// its initialisers run, an error and 0.
TEST_F(ConsoleStartupTest, CallsTheMainRoutineTheGameNames) {
    EXPECT_EQ(crt::GetMainRoutine(), &game::main::GameMain);
    const crt::MainRoutine named = crt::GetMainRoutine();
    crt::SetMainRoutine(nullptr);
    guest::testing::LogCapture cpu("cpu", spdlog::level::err);
    crt::AddStaticInitialiser(GUEST_ADDRESS_OF(FirstInitialiser));
    EXPECT_EQ(crt::RunConsoleStartup(), 0);
    EXPECT_EQ(order_, (std::vector<std::string>{"first"}));
    EXPECT_EQ(cpu.CategoryLines().size(), 1u);
    crt::SetMainRoutine(named);
}

}  // namespace

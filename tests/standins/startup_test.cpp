#include <string>
#include <vector>

#include "game/framework/game_main.h"
#include "standins/crt/startup.h"
#include "support/fake_routine.h"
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

TEST_F(ConsoleStartupTest, RunsTheInitialisersInListOrderThenMain) {
    guest::testing::FakeRoutine gameMain(&game::framework::GameMain);
    gameMain.Invokes([this]() -> int32_t {
        order_.push_back("main");
        return 7;
    });
    crt::AddStaticInitialiser(GUEST_ADDRESS_OF(SecondInitialiser));
    crt::AddStaticInitialiser(GUEST_ADDRESS_OF(FirstInitialiser));
    EXPECT_EQ(crt::RunConsoleStartup(), 7);
    EXPECT_EQ(order_, (std::vector<std::string>{"second", "first", "main"}));
    // In the translated shape, as the image's entry point runs it.
    order_.clear();
    crt::ConsoleStartupRoutine()(ctx(), g_memoryBase);
    EXPECT_EQ(static_cast<int32_t>(ctx().r3), 7);
    EXPECT_EQ(order_.size(), 3u);
}

}  // namespace

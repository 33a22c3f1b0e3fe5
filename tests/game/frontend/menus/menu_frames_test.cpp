// A page with every row kind run for many frames: the cursor travels the
// page, the values change, and the frames allocate nothing, neither through
// the game's allocation hook nor on the host.
#include "game/framework/task_runner.h"
#include "game/render/draw/command_list.h"
#include "menu_fixture.h"
#include "support/host_allocations.h"

namespace game::frontend::testing {

namespace menu_frames_testing {
// The command handlers of this test: they draw nothing and record nothing
// (a recording fake would allocate).
void IgnoreCommand(GuestAddress) {}
GUEST_ROUTINE(IgnoreCommand);
}  // namespace menu_frames_testing

namespace {

class MenuFramesTest : public MenuTest {
protected:
    MenuFramesTest() {
        for (uint32_t k = 0; k < render::kCommandKindCount; ++k)
            Store32(render::kRenderCommandHandlersAddress + 4 * k,
                    GUEST_ADDRESS_OF(menu_frames_testing::IgnoreCommand));
    }
    // One frame with `pressed`, straight through the task list.
    void RawFrame(uint32_t pressed, uint32_t held = 0) {
        Store32(pad_, held);
        Store32(pad_ + 4, pressed);
        Store32(pad_ + 12, pressed);
        render::ResetCommandList(render::CommandList());
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
    }
};

TEST_F(MenuFramesTest, AHundredAndTwentyFramesOfAFullPageAllocateNothing) {
    GuestPtr<ScreenDescriptor> page = FullPage();
    ASSERT_EQ(Open(page), 0);
    // The first frames make what lives for the run (one-time reports of
    // routines not built yet among them).
    const uint32_t presses[] = {kMenuNext, kMenuIncrease, kMenuDecrease, 0, kMenuNext, kMenuIncrease};
    for (int n = 0; n < 40; ++n) RawFrame(presses[n % 6]);
    const size_t guest = alloc_.callCount();
    std::vector<int32_t> cursors;
    cursors.reserve(200);
    guest::testing::StartCountingHostAllocations();
    for (int n = 0; n < 120; ++n) {
        RawFrame(presses[n % 6], n % 12 == 0 ? kMenuTimesTen : 0);
        cursors.push_back(WorkOfId(0)->cursor);
    }
    const long host = guest::testing::StopCountingHostAllocations();
    EXPECT_EQ(host, 0);
    EXPECT_EQ(alloc_.callCount(), guest);
    // They were menu frames: the page stayed active and the cursor travelled.
    EXPECT_EQ(StateOf(page), kScreenActive);
    EXPECT_EQ(WorkOfId(0)->frameCounter, 160u);
    std::vector<int32_t> visited = cursors;
    std::sort(visited.begin(), visited.end());
    visited.erase(std::unique(visited.begin(), visited.end()), visited.end());
    EXPECT_GE(visited.size(), 10u);
    for (int32_t row : visited) {
        uint32_t kind = GuestPtr<MenuEntry>(page->entries + 32 * static_cast<uint32_t>(row))->kind;
        EXPECT_TRUE(kind != kRowHeading && kind != kRowScreenText && kind != kRowHeading2 && kind != kRowSpacer) << row;
    }
}

}  // namespace
}  // namespace game::frontend::testing

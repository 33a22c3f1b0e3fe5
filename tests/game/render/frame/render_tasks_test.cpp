// The render side task: started once under its parent, ended by its end routine.
#include <gtest/gtest.h>

#include <vector>

#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/render/frame/render_tasks.h"
#include "support/fight_hud_world.h"
#include "support/guest_fixture.h"

namespace game::render::testing {
namespace {

using framework::TaskNode;

constexpr uint32_t kNodes = 4;

class RenderSideTaskTest : public guest::testing::GuestTest {
protected:
    RenderSideTaskTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        root_ = guest::testing::StartHudTaskWorld(block, kNodes);
    }

    static GuestPtr<TaskNode> SideTask() { return GuestPtr<TaskNode>(Load32(kRenderSideTaskWordAddress)); }
    static uint8_t DoneByte() { return input::PadTime()->frameFlags[2]; }

    GuestPtr<TaskNode> root_;
};

// The view task's end routine clears the word that names the view pass task,
// and nothing else.
TEST_F(RenderSideTaskTest, TheViewTasksEndClearsItsWord) {
    GuestPtr<TaskNode> node(Alloc(sizeof(TaskNode)));
    for (uint32_t i = 0; i < sizeof(TaskNode); ++i) Store8(node.Address() + i, static_cast<uint8_t>(i + 1));
    Store32(kViewPassTaskWordAddress, node.Address());
    Store32(kViewPassTaskWordAddress + 4, 0x5A5A5A5A);
    std::vector<uint8_t> before(HostPtr(node.Address()), HostPtr(node.Address()) + sizeof(TaskNode));
    CallGuest<void>(GUEST_ADDRESS_OF(EndViewPassTask), node);
    EXPECT_EQ(Load32(kViewPassTaskWordAddress), 0u);
    EXPECT_EQ(Load32(kViewPassTaskWordAddress + 4), 0x5A5A5A5Au);
    EXPECT_EQ(std::vector<uint8_t>(HostPtr(node.Address()), HostPtr(node.Address()) + sizeof(TaskNode)), before);
}

TEST_F(RenderSideTaskTest, StartsOnceUnderItsParentAndItsEndMarksItDone) {
    input::PadTime()->frameFlags[2] = 1;
    // Reached at its address, as the round start and the match session reach it.
    CallGuest<void>(0x821EC2E0, root_, 400);
    GuestPtr<TaskNode> node = SideTask();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->parent.Address(), root_.Address());
    EXPECT_EQ(node->priority, 400);
    EXPECT_EQ(node->flags, 0xC000u);
    EXPECT_EQ(node->wordC, 1u);
    EXPECT_EQ(node->descriptor.Address(), image::kRenderSideDescriptor);
    EXPECT_EQ(DoneByte(), 0);

    // A second start while it runs changes nothing, not even the done byte.
    input::PadTime()->frameFlags[2] = 7;
    StartRenderSideTask(root_, 12);
    EXPECT_EQ(SideTask().Address(), node.Address());
    EXPECT_EQ(DoneByte(), 7);

    EndRenderSideTask(node);
    EXPECT_FALSE(SideTask());
    EXPECT_EQ(DoneByte(), 1);
}

TEST_F(RenderSideTaskTest, AnExhaustedPoolClearsTheDoneByteAndLeavesNoTask) {
    while (framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0)) {}
    input::PadTime()->frameFlags[2] = 1;
    StartRenderSideTask(root_, 400);
    EXPECT_FALSE(SideTask());
    EXPECT_EQ(DoneByte(), 0);
}

}  // namespace
}  // namespace game::render::testing

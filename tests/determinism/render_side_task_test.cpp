// The render tasks the fixture image describes: the view pass task refreshes
// the view from its camera in every pass, and the side task a round start
// spawns ends its run on its first visit, so the "side task done" byte the
// frame step latches comes back to 1 and the bout's camera goes on following
// the fighters.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/pad_time.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/frame/view_setup.h"
#include "determinism/default_bout.h"
#include "programs/matchrun/match_world.h"
#include "support/child_run.h"

namespace {

struct DescriptorWords {
    bool started = false;
    uint32_t view[4] = {};
    uint32_t side[4] = {};
};

TEST(RenderSideTask, TheImagesRenderTaskDescriptorsNameTheRenderTasksRoutines) {
    const DescriptorWords d = guest::testing::RunInChildProcess<DescriptorWords>([] {
        DescriptorWords r;
        matchrun::MatchWorld world(matchrun::WorldOptions{});
        if (!world.ok()) return r;
        r.started = true;
        for (uint32_t s = 0; s < 4; ++s) {
            r.view[s] = guest::Load32(game::image::kViewPassDescriptor + 4 * s);
            r.side[s] = guest::Load32(game::image::kRenderSideDescriptor + 4 * s);
        }
        return r;
    });
    ASSERT_TRUE(d.started);
    using namespace game::render;
    const struct {
        const char* slot;
        uint32_t view, side;
    } expected[] = {
        {"start", GUEST_ADDRESS_OF(RenderSideTaskNoOp), GUEST_ADDRESS_OF(EndRenderSideTask)},
        {"update", GUEST_ADDRESS_OF(RefreshCurrentViewCamera), GUEST_ADDRESS_OF(RenderSideTaskNoOp)},
        {"end", GUEST_ADDRESS_OF(EndViewPassTask), GUEST_ADDRESS_OF(EndRenderSideTask)},
        {"hook", 0, 0},
    };
    for (uint32_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(expected[s].slot);
        EXPECT_EQ(d.view[s], expected[s].view);
        EXPECT_EQ(d.side[s], expected[s].side);
    }
}

// The side task over the first frames of the default bout (default_bout.h).
TEST(RenderSideTask, TheBoutsSideTaskEndsAndItsCameraFollowsTheFighters) {
    const default_bout::BoutSeen& bout = default_bout::DefaultBout();
    const default_bout::SideTaskRun& s = bout.side;
    ASSERT_TRUE(bout.ran);
    EXPECT_GT(s.frames, 100u);
    // The round start spawned the side task and cleared the done byte; the
    // task set it again in the same frame's task run, so no frame step
    // latched it cleared (without the task's routines it stayed 0 for good,
    // and the view's camera stood still).
    EXPECT_GE(s.sideNodesMost, 1u);
    EXPECT_EQ(s.clearedFrames, 0u);
    EXPECT_EQ(s.longestCleared, 0u);
    EXPECT_EQ(s.sideNode, 0u);
    EXPECT_GT(s.lookAtTravel, 0.0f);
}

}  // namespace

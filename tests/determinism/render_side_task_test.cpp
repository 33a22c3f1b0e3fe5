// The render tasks the fixture image describes: the view pass task refreshes
// the view from its camera in every pass, and the side task a round start
// spawns ends its run on its first visit, so the "side task done" byte the
// frame step latches comes back to 1 and the bout's camera goes on following
// the fighters.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/framework/task.h"
#include "game/platform/image_constants.h"
#include "game/records/pad_time.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/frame/view_setup.h"
#include "programs/matchrun/bout_run.h"
#include "programs/matchrun/fight_summary.h"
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

struct SideTaskRun {
    bool ran = false;
    uint32_t frames = 0;
    // Frames whose step latched a cleared "side task done" byte, and the
    // longest run of them.
    uint32_t clearedFrames = 0;
    uint32_t longestCleared = 0;
    // The side task's node word after the last frame (0: none running), and
    // the most nodes of the side task's descriptor live after a frame.
    uint32_t sideNode = 1;
    uint32_t sideNodesMost = 0;
    float lookAtTravel = 0.0f;
};

TEST(RenderSideTask, TheBoutsSideTaskEndsAndItsCameraFollowsTheFighters) {
    const SideTaskRun s = guest::testing::RunInChildProcess<SideTaskRun>([] {
        SideTaskRun out;
        matchrun::RunOptions run;
        run.seed = 1;
        run.frames = 900;
        matchrun::FightSummary summary;
        uint32_t cleared = 0;
        const matchrun::BoutResult r = matchrun::RunBout(run, {}, [&](uint32_t, bool after) {
            if (!after) return;
            summary.Observe();
            out.sideNode = guest::Load32(game::render::kRenderSideTaskWordAddress);
            const auto manager = game::framework::Scheduler()->manager;
            uint32_t live = 0;
            for (uint32_t i = 0; manager && i < manager->nodeCount; ++i) {
                const game::framework::TaskNode& node = manager->nodes[i];
                if (!game::framework::IsFreeTask(node) &&
                    node.descriptor.Address() == game::image::kRenderSideDescriptor)
                    ++live;
            }
            out.sideNodesMost = std::max(out.sideNodesMost, live);
            if (game::input::PadTime()->frameFlagLatch == 0) {
                ++out.clearedFrames;
                out.longestCleared = std::max(out.longestCleared, ++cleared);
            } else {
                cleared = 0;
            }
        });
        out.ran = r.ran;
        out.frames = static_cast<uint32_t>(r.hashes.size());
        out.lookAtTravel = summary.cameraTargetTravel();
        return out;
    });
    ASSERT_TRUE(s.ran);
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

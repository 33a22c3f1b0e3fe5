#include "determinism/default_bout.h"

#include <algorithm>

#include "game/fight/ground/ground.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/progress/stage_load.h"
#include "game/records/pad_time.h"
#include "game/render/frame/render_tasks.h"
#include "programs/matchrun/bout_run.h"
#include "programs/matchrun/fight_summary.h"
#include "support/child_run.h"

namespace default_bout {

namespace {

BoutSeen RunDefaultBoutInChild() {
    return guest::testing::RunInChildProcess<BoutSeen>([] {
        BoutSeen seen{};
        SideTaskRun& side = seen.side;
        BoutStage& stage = seen.stage;
        side.sideNode = 1;
        matchrun::RunOptions run;
        run.frames = matchrun::kBoutFrameBound;
        matchrun::FightSummary summary;
        uint32_t cleared = 0;
        // The side task, after the game work of each of its frames.
        const auto watchSide = [&](uint32_t frame, bool after) {
            if (!after || frame > kSideTaskFrames) return;
            side.frames = frame;
            summary.Observe();
            side.sideNode = guest::Load32(game::render::kRenderSideTaskWordAddress);
            const auto manager = game::framework::Scheduler()->manager;
            uint32_t live = 0;
            for (uint32_t i = 0; manager && i < manager->nodeCount; ++i) {
                const game::framework::TaskNode& node = manager->nodes[i];
                if (!game::framework::IsFreeTask(node) &&
                    node.descriptor.Address() == game::image::kRenderSideDescriptor)
                    ++live;
            }
            side.sideNodesMost = std::max(side.sideNodesMost, live);
            if (game::input::PadTime()->frameFlagLatch == 0) {
                ++side.clearedFrames;
                side.longestCleared = std::max(side.longestCleared, ++cleared);
            } else {
                cleared = 0;
            }
            if (frame == kSideTaskFrames) side.lookAtTravel = summary.cameraTargetTravel();
        };
        // The stage, after each whole frame.
        run.afterFrame = [&](uint32_t) {
            ++stage.frames;
            if (game::progress::IsStageReady() != 0) ++stage.framesReady;
            if (game::fight::IsGroundDataActive() != 0) ++stage.framesGround;
        };
        const matchrun::BoutResult r = matchrun::RunBout(run, {}, watchSide);
        // A bout that ended before the side task's frames were all run.
        if (side.frames < kSideTaskFrames) side.lookAtTravel = summary.cameraTargetTravel();
        seen.ran = r.ran;
        stage.outcome = r.outcome;
        return seen;
    });
}

}  // namespace

const BoutSeen& DefaultBout() {
    static const BoutSeen seen = RunDefaultBoutInChild();
    return seen;
}

}  // namespace default_bout

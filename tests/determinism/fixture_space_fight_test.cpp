// The headless fight's space on the fixture stage: the plain fight's script
// walks side 2 back to the stage's -x wall with side 1 on its heels. Watched
// frame by frame: the fighters push each other apart instead of passing
// through, the wall stops them, and the fight camera's look-at point follows
// their midpoint there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "programs/matchrun/fight_summary.h"
#include "programs/matchrun/match_run.h"
#include "support/child_run.h"
#include "tools/fixture_game/stage_data.h"

namespace {

using guest::GuestPtr;

// Long enough for two rounds of both plans and the walk to the wall after them.
constexpr uint32_t kSpaceFrames = 1000;
constexpr uint32_t kSeed = 1;
// A wall puts a point it finds past it back inside, after the push between
// the fighters ran: in that frame the fighter stands up to one frame's walk
// nearer its opponent than the push left it.
constexpr float kOneFramesWalk = 0.05f;

struct SpaceRun {
    bool started = false;
    uint32_t frames = 0;
    float bodyRadius = 0.0f;  // the image's body radius, as the fighters' loads gave it
    // The summary's measures.
    float nearest = 0.0f, furthestOut = 0.0f, lookAtTravel = 0.0f, midpointTravel = 0.0f;
    // Frame by frame: the frames the fighters stood within two radii and a
    // frame's walk of each other, the first frame a fighter stood past a wall
    // or its place was not a number (0: none), the frames a fighter stood
    // within half a unit of a wall.
    uint32_t framesInContact = 0;
    uint32_t pastWallFrame = 0;
    uint32_t nonFiniteFrame = 0;
    uint32_t framesAtWall = 0;
    // The active camera's look-at point and the pair's midpoint (x, z) at the
    // start and at the end.
    float lookAtStart[2] = {}, lookAtEnd[2] = {};
    float midpointStart[2] = {}, midpointEnd[2] = {};
    bool cameraSeen = false;
};

bool LookAt(float out[2]) {
    const guest::GuestAddress controller = guest::Load32(game::camera::kActiveCameraControllerAddress);
    if (controller == 0) return false;
    const auto set = GuestPtr<game::camera::CameraController>(controller)->blendSet;
    if (!set) return false;
    out[0] = set->lookAt.x;
    out[1] = set->lookAt.z;
    return true;
}

SpaceRun RunSpaceFight() {
    return guest::testing::RunInChildProcess<SpaceRun>([] {
        SpaceRun run;
        matchrun::RunOptions options;
        options.seed = kSeed;
        options.frames = kSpaceFrames;
        matchrun::FightSummary summary;
        const float wall = fixture::stage::kWallAt;
        const auto watch = [&](uint32_t frame, uint64_t) {
            run.frames = frame;
            summary.Observe();
            if (frame == 1) run.bodyRadius = guest::LoadFloat(game::fight::kBodyRadiusAddress);
            float at[2][2];
            for (int i = 0; i < 2; ++i) {
                const auto f = game::fight::GetFighterRecord(i);
                at[i][0] = f->position[0];
                at[i][1] = f->position[2];
                const float out = std::max(std::fabs(at[i][0]), std::fabs(at[i][1]));
                if (run.nonFiniteFrame == 0 && !std::isfinite(out)) run.nonFiniteFrame = frame;
                if (run.pastWallFrame == 0 && out >= wall) run.pastWallFrame = frame;
                if (out > wall - 0.5f && out < wall) ++run.framesAtWall;
            }
            const float apart = std::hypot(at[0][0] - at[1][0], at[0][1] - at[1][1]);
            if (apart < 2.0f * run.bodyRadius + kOneFramesWalk) ++run.framesInContact;
            const auto& mid = game::flow::GetGameState()->pairMidpoint;
            float look[2];
            if (LookAt(look)) {
                if (!run.cameraSeen) std::copy(look, look + 2, run.lookAtStart);
                std::copy(look, look + 2, run.lookAtEnd);
                run.cameraSeen = true;
            }
            if (frame == 1) run.midpointStart[0] = mid[0], run.midpointStart[1] = mid[2];
            run.midpointEnd[0] = mid[0];
            run.midpointEnd[1] = mid[2];
        };
        run.started = matchrun::RunMatch(options, watch).started;
        run.nearest = summary.nearestDistance();
        run.furthestOut = summary.furthestOut();
        run.lookAtTravel = summary.cameraTargetTravel();
        run.midpointTravel = summary.midpointTravel();
        return run;
    });
}

class FixtureSpaceFight : public testing::Test {
protected:
    static void SetUpTestSuite() { run_ = new SpaceRun(RunSpaceFight()); }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    static const SpaceRun& Run() { return *run_; }
    static SpaceRun* run_;
};

SpaceRun* FixtureSpaceFight::run_ = nullptr;

TEST_F(FixtureSpaceFight, TheFightRunsItsFramesInPlacesThatAreNumbers) {
    ASSERT_TRUE(Run().started);
    EXPECT_EQ(Run().frames, kSpaceFrames);
    EXPECT_EQ(Run().nonFiniteFrame, 0u);
    EXPECT_GT(Run().bodyRadius, 0.0f) << "the fighters have a body to push with";
}

// The fighters close in and touch many times; the push between them keeps
// two body radii between them (less a frame's walk where a wall pushes one
// back), so they never pass through each other.
TEST_F(FixtureSpaceFight, TheFightersArePushedApartAndNeverStandCloserThanTheirBodies) {
    const SpaceRun& r = Run();
    EXPECT_GT(r.framesInContact, 20u) << "frames the fighters stood body to body";
    EXPECT_GE(r.nearest, 2.0f * r.bodyRadius - kOneFramesWalk);
    EXPECT_LE(r.nearest, 2.0f * r.bodyRadius + kOneFramesWalk) << "they did come together";
}

// Side 2 backs away to the -x wall with side 1 pushing after it: both keep
// walking into it, and it holds them inside, every frame.
TEST_F(FixtureSpaceFight, TheWallStopsTheFightersWalkingIntoIt) {
    const SpaceRun& r = Run();
    EXPECT_EQ(r.pastWallFrame, 0u) << "the first frame a fighter stood past a wall";
    EXPECT_LT(r.furthestOut, fixture::stage::kWallAt);
    EXPECT_GT(r.furthestOut, fixture::stage::kWallAt - 0.5f) << "a fighter reached the wall";
    EXPECT_GT(r.framesAtWall, 40u) << "frames a fighter stood against the wall";
}

// The fight camera frames the pair: its look-at point goes with their
// midpoint to the wall and stands over it once they stand still there.
TEST_F(FixtureSpaceFight, TheCamerasLookAtPointFollowsTheFightersMidpoint) {
    const SpaceRun& r = Run();
    ASSERT_TRUE(r.cameraSeen) << "an active camera with a blend set";
    const float midMoved = std::hypot(r.midpointEnd[0] - r.midpointStart[0], r.midpointEnd[1] - r.midpointStart[1]);
    const float lookMoved = std::hypot(r.lookAtEnd[0] - r.lookAtStart[0], r.lookAtEnd[1] - r.lookAtStart[1]);
    EXPECT_GT(midMoved, 5.0f) << "the fighters went to the wall";
    EXPECT_GT(lookMoved, 0.8f * midMoved);
    EXPECT_LT(std::hypot(r.lookAtEnd[0] - r.midpointEnd[0], r.lookAtEnd[1] - r.midpointEnd[1]), 0.5f);
    EXPECT_GT(r.lookAtTravel, 0.5f * r.midpointTravel) << "the summary's look-at travel against the midpoint's";
}

}  // namespace

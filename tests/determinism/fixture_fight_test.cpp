// The headless fight on the fixture game: matchrun's world loads the fixture
// data folder's fighters and stage through the game's loaders and runs its
// pad script for a few hundred frames. One run is watched frame by frame
// (what the fighters, the hits, the effects and the camera do); the same run
// again, and a run with another fill byte, must hash alike every frame.
// The three runs go side by side, each in a process of its own, once for the
// whole suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "game/records/fighter_record.h"
#include "game/render/view_records.h"
#include "programs/matchrun/match_run.h"
#include "support/child_run.h"

namespace fixture_fight_testing {

using guest::GuestPtr;

constexpr uint32_t kFightFrames = 420;
constexpr uint32_t kSeed = 44;

// What one fighter did over the run.
struct FighterWatch {
    float start[3] = {0, 0, 0};
    float walked = 0;  // the length of its path on the ground plane
    float lowestHealth = 0;
    float startHealth = 0;
    uint32_t framesLosingLife = 0;  // frames on which its life went down
    uint32_t nonFiniteFrame = 0;    // the first frame with a place that is not a number (0: none)
};

// What one run did, and its hash stream.
struct FightRun {
    bool started = false;
    uint32_t frames = 0;
    uint64_t hashes[kFightFrames] = {};
    FighterWatch fighters[2];
    float cameraStart[3] = {0, 0, 0};
    float cameraTravel = 0;  // the length of the eye's path
    bool cameraSeen = false;
};

// The eye of view 0 (the translation row of its camera matrix), when the
// view has one.
bool CameraEye(float eye[3]) {
    const GuestPtr<game::render::ViewRecord> view = game::render::ViewRecordAt(0);
    if (!view || !view->cameraMatrix) return false;
    const game::framework::Matrix44& m = *view->cameraMatrix;
    eye[0] = m.m[3][0];
    eye[1] = m.m[3][1];
    eye[2] = m.m[3][2];
    return true;
}

float Distance(const float a[3], const float b[3], bool withHeight) {
    const float dx = a[0] - b[0], dy = withHeight ? a[1] - b[1] : 0.0f, dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

FightRun RunFight(int fillByte) {
    FightRun run;
    matchrun::RunOptions options;
    options.world.fillByte = fillByte;
    options.marks = {0xA5, 0x5A};
    options.seed = kSeed;
    options.frames = kFightFrames;
    float last[2][3] = {}, lastHealth[2] = {}, lastEye[3] = {};
    const auto watch = [&](uint32_t frame, uint64_t hash) {
        if (frame == 0 || frame > kFightFrames) return;
        run.hashes[frame - 1] = hash;
        run.frames = frame;
        for (int i = 0; i < 2; ++i) {
            const auto f = game::fight::GetFighterRecord(i);
            FighterWatch& w = run.fighters[i];
            float at[3];
            for (int a = 0; a < 3; ++a) at[a] = f->position[a];
            const float health = f->health;
            if (w.nonFiniteFrame == 0 && !(std::isfinite(at[0]) && std::isfinite(at[1]) && std::isfinite(at[2])))
                w.nonFiniteFrame = frame;
            if (frame == 1) {
                std::copy(at, at + 3, w.start);
                w.startHealth = w.lowestHealth = health;
            } else {
                w.walked += Distance(at, last[i], false);
                if (health < lastHealth[i]) ++w.framesLosingLife;
            }
            w.lowestHealth = std::min(w.lowestHealth, health);
            std::copy(at, at + 3, last[i]);
            lastHealth[i] = health;
        }
        float eye[3];
        if (CameraEye(eye)) {
            if (!run.cameraSeen) std::copy(eye, eye + 3, run.cameraStart);
            else run.cameraTravel += Distance(eye, lastEye, true);
            run.cameraSeen = true;
            std::copy(eye, eye + 3, lastEye);
        }
    };
    run.started = matchrun::RunMatch(options, watch).started;
    return run;
}

class FixtureFight : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The watched run, the same run again, and one with the other fill.
        runs_ = new std::vector<FightRun>(guest::testing::RunInChildProcessesAtOnce<FightRun>(
            {[] { return RunFight(0xA5); }, [] { return RunFight(0xA5); }, [] { return RunFight(0x5A); }}, 300));
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static const FightRun& Watched() { return (*runs_)[0]; }
    static std::vector<FightRun>* runs_;
};

std::vector<FightRun>* FixtureFight::runs_ = nullptr;

TEST_F(FixtureFight, EveryRunStartsAndRunsItsFrames) {
    for (size_t r = 0; r < runs_->size(); ++r) {
        EXPECT_TRUE((*runs_)[r].started) << "run " << r;
        EXPECT_EQ((*runs_)[r].frames, kFightFrames) << "run " << r;
    }
}

TEST_F(FixtureFight, TheSameScriptAndAnotherFillHashAlikeEveryFrame) {
    const FightRun& a = Watched();
    ASSERT_EQ(a.frames, kFightFrames);
    for (size_t r = 1; r < runs_->size(); ++r) {
        const FightRun& b = (*runs_)[r];
        ASSERT_EQ(b.frames, kFightFrames) << "run " << r;
        uint32_t first = 0;
        for (uint32_t n = 0; n < kFightFrames && first == 0; ++n)
            if (a.hashes[n] != b.hashes[n]) first = n + 1;
        EXPECT_EQ(first, 0u) << "run " << r << " parts from the watched run at this frame";
    }
}

TEST_F(FixtureFight, TheFightersPlacesStayNumbers) {
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Watched().fighters[i].nonFiniteFrame, 0u) << "fighter " << i;
}

}  // namespace fixture_fight_testing

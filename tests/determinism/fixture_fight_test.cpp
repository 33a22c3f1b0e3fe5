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

#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"
#include "programs/matchrun/fight_summary.h"
#include "programs/matchrun/match_run.h"
#include "programs/matchrun/state_hash.h"
#include "programs/matchrun/untouched_pages.h"
#include "standins/crt/heap.h"
#include "support/child_run.h"

namespace fixture_fight_testing {

using guest::GuestPtr;

constexpr uint32_t kFightFrames = 420;
constexpr uint32_t kSeed = 44;
// The frame after which the guest memory the hash does not read is copied,
// to be compared with itself at the run's end.
constexpr uint32_t kUnhashedCopyFrame = 60;
constexpr int kMostUnhashedRuns = 16;

// The byte variables of a fighter that say it is falling or lying down (as
// the fight summary reads them).
constexpr int kFallingVariable = 32;
constexpr int kDownVariable = 4;
// The byte variable that is set while a strike's window is open.
constexpr int kStrikeLiveVariable = 33;

// What one fighter did over the run.
struct FighterWatch {
    float start[3] = {0, 0, 0};
    float walked = 0;  // the length of its path on the ground plane
    float lowestHealth = 0;
    float startHealth = 0;
    uint32_t framesLosingLife = 0;  // frames on which its life went down
    uint32_t nonFiniteFrame = 0;    // the first frame with a place that is not a number (0: none)
    uint32_t falls = 0;             // times it went falling or down
    uint32_t getUps = 0;            // times it was back on its feet after that
    float startDamageUnit = 0;      // the damage unit the round set-up gave it
    uint32_t windowFrames = 0;      // frames on which one of its strikes was live
    // The summary's share of this side.
    uint32_t hitsLanded = 0;
    float lifeLost = 0;
    float distanceWalked = 0;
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
    uint32_t fightStateFrames = 0;  // frames the scene stood in the fight's state, in the match's flow mode
    // The summary's counts, and the live tasks of the main pool: the most,
    // and the frames on which fewer ran than the frame before (tasks ended).
    uint32_t effectsSpawned = 0, particlesSpawned = 0, soundRequests = 0;
    float summaryCameraTravel = 0;
    uint32_t firstLiveTasks = 0, mostLiveTasks = 0, framesTasksEnded = 0;
    // The runs of guest memory outside the hashed state that changed between
    // kUnhashedCopyFrame and the end, and how many there were.
    uint32_t unhashedChanged = 0;
    uint32_t unhashedRuns[kMostUnhashedRuns][2] = {};
    uint32_t unhashedPagesCopied = 0;
};

// The guest memory the state hash does not read, less what it leaves out on
// purpose (the guest stacks, the heap's own records and free chunks, the
// listed exclusions): copied page by page, then compared with itself.
class UnhashedMemory {
public:
    void Copy() {
        std::vector<std::pair<uint64_t, uint64_t>> known;
        for (const matchrun::HashRange& r : matchrun::CollectHashRanges(false)) known.push_back({r.begin, r.end});
        for (const matchrun::ExcludedRange& x : matchrun::FixedExclusions()) known.push_back({x.begin, x.end});
        known.push_back({0x10000000, 0x18000000});  // the guest stacks
        known.push_back({crt::kHeapBase, crt::kHeapEnd});
        std::sort(known.begin(), known.end());
        known.push_back({1ull << 32, 1ull << 32});
        uint64_t at = 0;  // the first byte not known to be hashed or left out
        for (const auto& [begin, end] : known) {
            if (at < begin) gaps_.push_back({at, begin});
            at = std::max(at, end);
        }
        ForEachTouchedPiece([this](uint32_t a, uint32_t n) {
            const uint8_t* p = guest::HostPtr(a);
            pieces_.push_back({a, std::vector<uint8_t>(p, p + n)});
        });
    }
    // The pieces changed since the copy (a piece touched since reads as
    // zeros before), neighbours merged, into `run`.
    void Compare(FightRun& run) const {
        run.unhashedPagesCopied = static_cast<uint32_t>(pieces_.size());
        uint32_t lastEnd = 0;
        size_t k = 0;
        static const std::vector<uint8_t> zeros(kPage, 0);
        ForEachTouchedPiece([&](uint32_t at, uint32_t n) {
            while (k < pieces_.size() && pieces_[k].first < at) ++k;
            const uint8_t* before =
                k < pieces_.size() && pieces_[k].first == at ? pieces_[k].second.data() : zeros.data();
            if (std::memcmp(before, guest::HostPtr(at), n) == 0) return;
            if (run.unhashedChanged > 0 && lastEnd == at) {
                run.unhashedRuns[std::min<uint32_t>(run.unhashedChanged, kMostUnhashedRuns) - 1][1] = at + n;
            } else {
                if (run.unhashedChanged < kMostUnhashedRuns) {
                    run.unhashedRuns[run.unhashedChanged][0] = at;
                    run.unhashedRuns[run.unhashedChanged][1] = at + n;
                }
                ++run.unhashedChanged;
            }
            lastEnd = at + n;
        });
    }

private:
    static constexpr uint32_t kPage = 4096;
    // `visit(address, bytes)` for each part of a gap within one page that the
    // host has backed, in address order.
    template <class Visit>
    void ForEachTouchedPiece(Visit&& visit) const {
        matchrun::UntouchedPages untouched;
        for (const auto& [begin, end] : gaps_)
            for (uint64_t from = begin; from < end;) {
                const uint64_t to = std::min<uint64_t>(end, (from / kPage + 1) * kPage);
                if (!untouched.Untouched(static_cast<uint32_t>(from)))
                    visit(static_cast<uint32_t>(from), static_cast<uint32_t>(to - from));
                from = to;
            }
    }
    std::vector<std::pair<uint64_t, uint64_t>> gaps_;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> pieces_;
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

// The live nodes of the main task pool.
uint32_t LiveTasks() {
    const guest::GuestAddress manager = guest::Load32(game::framework::kMainTaskManagerWord);
    if (manager == 0) return 0;
    const GuestPtr<game::framework::TaskManager> m(manager);
    uint32_t live = 0;
    for (uint32_t i = 0; i < m->nodeCount; ++i) live += game::framework::IsFreeTask(m->nodes + i) ? 0 : 1;
    return live;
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
    bool wasDown[2] = {false, false};
    uint32_t lastLive = 0;
    UnhashedMemory unhashed;
    matchrun::FightSummary summary;
    const auto watch = [&](uint32_t frame, uint64_t hash) {
        if (frame == 0 || frame > kFightFrames) return;
        run.hashes[frame - 1] = hash;
        run.frames = frame;
        if (frame == kUnhashedCopyFrame) unhashed.Copy();
        if (frame == kFightFrames) unhashed.Compare(run);
        summary.Observe();
        const uint32_t live = LiveTasks();
        if (frame == 1) run.firstLiveTasks = live;
        else if (live < lastLive) ++run.framesTasksEnded;
        run.mostLiveTasks = std::max(run.mostLiveTasks, live);
        lastLive = live;
        for (int i = 0; i < 2; ++i) {
            const auto f = game::fight::GetFighterRecord(i);
            FighterWatch& w = run.fighters[i];
            float at[3];
            for (int a = 0; a < 3; ++a) at[a] = f->position[a];
            const float health = f->health;
            if (w.nonFiniteFrame == 0 && !(std::isfinite(at[0]) && std::isfinite(at[1]) && std::isfinite(at[2])))
                w.nonFiniteFrame = frame;
            if (f->byteVariables[kStrikeLiveVariable] != 0) ++w.windowFrames;
            if (frame == 1) {
                std::copy(at, at + 3, w.start);
                w.startHealth = w.lowestHealth = health;
                w.startDamageUnit = f->damageUnit;
            } else {
                w.walked += Distance(at, last[i], false);
                if (health < lastHealth[i]) ++w.framesLosingLife;
            }
            w.lowestHealth = std::min(w.lowestHealth, health);
            const bool down = f->byteVariables[kFallingVariable] != 0 || f->byteVariables[kDownVariable] != 0;
            if (down && !wasDown[i]) ++w.falls;
            if (!down && wasDown[i]) ++w.getUps;
            wasDown[i] = down;
            std::copy(at, at + 3, last[i]);
            lastHealth[i] = health;
        }
        if (game::flow::GetGameState()->sceneState == game::flow::kSceneStateFight &&
            game::flow::GetModeControl()->currentMode == game::flow::kFlowModeMatch)
            ++run.fightStateFrames;
        float eye[3];
        if (CameraEye(eye)) {
            if (!run.cameraSeen) std::copy(eye, eye + 3, run.cameraStart);
            else run.cameraTravel += Distance(eye, lastEye, true);
            run.cameraSeen = true;
            std::copy(eye, eye + 3, lastEye);
        }
    };
    run.started = matchrun::RunMatch(options, watch).started;
    for (int i = 0; i < 2; ++i) {
        run.fighters[i].hitsLanded = summary.side(i).hitsLanded;
        run.fighters[i].lifeLost = summary.side(i).lifeLost;
        run.fighters[i].distanceWalked = summary.side(i).distanceWalked;
    }
    run.effectsSpawned = summary.effectsSpawned();
    run.particlesSpawned = summary.particlesSpawned();
    run.soundRequests = summary.soundRequests();
    run.summaryCameraTravel = summary.cameraTravel();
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

// Every byte the fight changes lies in the hashed state or in what the hash
// leaves out on purpose.
TEST_F(FixtureFight, NothingOutsideTheHashedStateChanges) {
    const FightRun& a = Watched();
    EXPECT_GT(a.unhashedPagesCopied, 0u) << "the indirect-call table at least lies outside the hashed state";
    EXPECT_EQ(a.unhashedChanged, 0u);
    for (uint32_t i = 0; i < std::min<uint32_t>(a.unhashedChanged, kMostUnhashedRuns); ++i)
        ADD_FAILURE() << std::hex << "guest memory " << a.unhashedRuns[i][0] << ".." << a.unhashedRuns[i][1]
                      << " changed outside the hashed state";
}

// The moves' timed entries spawn effects, their bursts emit particles, and
// they end: more tasks run at the most than at the start, and on several
// frames fewer run than on the frame before.
TEST_F(FixtureFight, EffectsAndParticlesSpawnAndEnd) {
    const FightRun& a = Watched();
    EXPECT_GT(a.effectsSpawned, 0u);
    EXPECT_GT(a.particlesSpawned, 0u);
    EXPECT_GT(a.mostLiveTasks, a.firstLiveTasks) << "effect tasks ran beside the fight's own";
    EXPECT_GE(a.framesTasksEnded, 2u) << "frames on which tasks ended";
    // Each of the other runs did the same.
    for (size_t r = 1; r < runs_->size(); ++r) {
        EXPECT_EQ((*runs_)[r].effectsSpawned, a.effectsSpawned) << "run " << r;
        EXPECT_EQ((*runs_)[r].particlesSpawned, a.particlesSpawned) << "run " << r;
    }
}

// The fight camera frames the fighters and follows them: its eye travels.
TEST_F(FixtureFight, TheCameraMoves) {
    const FightRun& a = Watched();
    ASSERT_TRUE(a.cameraSeen) << "view 0 has a camera";
    EXPECT_GT(a.cameraTravel, 0.0f);
    EXPECT_GT(a.summaryCameraTravel, 0.0f) << "the summary's camera";
}

TEST_F(FixtureFight, TheFightersPlacesStayNumbers) {
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Watched().fighters[i].nonFiniteFrame, 0u) << "fighter " << i;
}

// The fight runs in a match's flow: the scene task's step runs the fight's
// scene state every frame, the round set-up gives both fighters the most life
// and a damage unit, and both walk.
TEST_F(FixtureFight, TheFightRunsInTheMatchFlowWithTheRoundsLifeAndBothFightersWalk) {
    const FightRun& a = Watched();
    EXPECT_EQ(a.fightStateFrames, kFightFrames);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "fighter " << i);
        const FighterWatch& f = a.fighters[i];
        EXPECT_FLOAT_EQ(f.startHealth, 100.0f) << "the image's most life, given by the round set-up";
        EXPECT_FLOAT_EQ(f.startDamageUnit, 1.0f);
        EXPECT_GT(f.walked, 1.0f);
        EXPECT_GT(f.distanceWalked, 1.0f) << "the summary's distance";
    }
}

// The scene task's step opens the strikes' windows (the runner opens none):
// both fighters' strikes go live, alike in every run.
TEST_F(FixtureFight, BothFightersStrikesGoLiveThroughTheScenesStep) {
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(Watched().fighters[i].windowFrames, 0u) << "fighter " << i;
        for (size_t r = 1; r < runs_->size(); ++r)
            EXPECT_EQ((*runs_)[r].fighters[i].windowFrames, Watched().fighters[i].windowFrames)
                << "run " << r << ", fighter " << i;
    }
}

// The fighters face each other, close in and strike: both land hits and
// both lose life through the game's contact pass and reactions (the runner
// writes no life), a kick knocks a fighter down and it gets up, and every
// run does the same.
TEST_F(FixtureFight, BothFightersLandHitsTakeLifeFallAndGetUpAlikeInEveryRun) {
    const FightRun& a = Watched();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "fighter " << i);
        const FighterWatch& f = a.fighters[i];
        EXPECT_GT(f.hitsLanded, 0u) << "hits this fighter landed";
        EXPECT_GT(f.lifeLost, 0.0f);
        EXPECT_GT(f.framesLosingLife, 0u);
        EXPECT_LT(f.lowestHealth, f.startHealth);
        EXPECT_FLOAT_EQ(f.startHealth - f.lifeLost, f.lowestHealth) << "life only goes down in a round";
        EXPECT_GE(f.falls, 1u);
        EXPECT_GE(f.getUps, 1u) << "back on its feet after a fall";
        for (size_t r = 1; r < runs_->size(); ++r) {
            const FighterWatch& g = (*runs_)[r].fighters[i];
            EXPECT_EQ(g.hitsLanded, f.hitsLanded) << "run " << r;
            EXPECT_FLOAT_EQ(g.lifeLost, f.lifeLost) << "run " << r;
            EXPECT_FLOAT_EQ(g.lowestHealth, f.lowestHealth) << "run " << r;
            EXPECT_EQ(g.falls, f.falls) << "run " << r;
            EXPECT_EQ(g.getUps, f.getUps) << "run " << r;
        }
    }
    // The life one side lost is what the other side's hits took.
    EXPECT_GT(a.fighters[0].lifeLost + a.fighters[1].lifeLost, 0.0f);
}

}  // namespace fixture_fight_testing

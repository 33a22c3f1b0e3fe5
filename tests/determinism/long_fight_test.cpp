// The plain headless fight goes on past its first round and its first match:
// the pads drive the fighters in every round (the link objects the round's
// transition releases are given back), and once a match has its outcome the
// player skips the result screen, the versus decision returns to the
// selection and the next match comes in through the scene task's preparation.
// One run of a few thousand frames in a process of its own, watched frame by
// frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/effects/stage/force_fields.h"
#include "game/flow/match_records.h"
#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "programs/matchrun/fight_summary.h"
#include "programs/matchrun/match_run.h"
#include "support/child_run.h"

namespace long_fight_testing {

constexpr uint32_t kFrames = 5200;
constexpr uint32_t kSeed = 1;
constexpr int kMatches = 4;
constexpr int kRounds = 6;

struct LongRun {
    bool started = false;
    uint32_t frames = 0;
    // Frames on which a fighter lost life in the fight state, by the match
    // and the round (both counted from 0) the fight stood in.
    uint32_t hitFrames[kMatches][kRounds] = {};
    uint32_t roundsDecided[kMatches] = {};
    uint32_t matchesDecided = 0;
    // The frame each match's fight state was first live (0: never).
    uint32_t firstFightFrame[kMatches] = {};
    // Both fighters' life on that frame, and the life each starts a round with.
    float lifeAtFirstFight[kMatches][2] = {};
    float mostLife = 0;
    uint32_t fightFrames = 0;
    // The effects spawned by the second match's first fight frame, and by the end.
    uint32_t effectsAtSecondMatch = 0, effectsAtEnd = 0;
    // The force-field tasks (the gusts and bursts hits spawn): how many were
    // ever seen, the most live at once, and those live at the end.
    uint32_t fieldsSeen = 0, mostFieldsLive = 0, fieldsLiveAtEnd = 0;
};

// The live force-field tasks of the main pool, by their serials.
std::vector<uint32_t> LiveForceFields() {
    std::vector<uint32_t> serials;
    const guest::GuestAddress manager = guest::Load32(game::framework::kMainTaskManagerWord);
    if (manager == 0) return serials;
    const guest::GuestPtr<game::framework::TaskManager> m(manager);
    for (uint32_t i = 0; i < m->nodeCount; ++i) {
        const guest::GuestPtr<game::framework::TaskNode> node = m->nodes + i;
        if (game::framework::IsFreeTask(node)) continue;
        const guest::GuestAddress d = node->descriptor.Address();
        for (const auto& kind : game::effects::kForceFieldKinds)
            if (kind.descriptor == d) serials.push_back(node->serial);
    }
    return serials;
}

LongRun RunLongFight() {
    LongRun run;
    matchrun::RunOptions options;
    options.world.fillByte = 0xA5;
    options.seed = kSeed;
    options.frames = kFrames;
    float lastLife[2] = {0, 0};
    int32_t lastResult = 0, lastOutcome = 0;
    int match = 0;
    uint32_t round = 0;
    matchrun::FightSummary summary;
    std::set<uint32_t> fieldSerials;
    options.afterFrame = [&](uint32_t frame) {
        run.frames = frame;
        summary.Observe();
        const std::vector<uint32_t> fields = LiveForceFields();
        fieldSerials.insert(fields.begin(), fields.end());
        run.mostFieldsLive = std::max(run.mostFieldsLive, static_cast<uint32_t>(fields.size()));
        run.fieldsLiveAtEnd = static_cast<uint32_t>(fields.size());
        run.fieldsSeen = static_cast<uint32_t>(fieldSerials.size());
        run.effectsAtEnd = summary.effectsSpawned();
        const game::flow::GameState& g = *game::flow::GetGameState();
        const bool fight = g.sceneState == game::flow::kSceneStateFight &&
                           game::flow::GetModeControl()->currentMode == game::flow::kFlowModeMatch;
        float life[2];
        for (int i = 0; i < 2; ++i) life[i] = game::fight::GetFighterRecord(i)->health;
        if (fight) {
            ++run.fightFrames;
            if (match < kMatches && run.firstFightFrame[match] == 0) {
                run.firstFightFrame[match] = frame;
                std::copy(life, life + 2, run.lifeAtFirstFight[match]);
                run.mostLife = guest::LoadFloat(game::flow::kDefaultStartHealthAddress);
                if (match == 1) run.effectsAtSecondMatch = summary.effectsSpawned();
            } else if (match < kMatches && round < kRounds) {
                for (int i = 0; i < 2; ++i)
                    if (life[i] < lastLife[i]) ++run.hitFrames[match][round];
            }
        }
        std::copy(life, life + 2, lastLife);
        if (g.roundResult != 0 && lastResult == 0) {
            ++round;
            if (match < kMatches) ++run.roundsDecided[match];
        }
        lastResult = g.roundResult;
        if (g.outcomeCode != 0 && lastOutcome == 0) {
            ++run.matchesDecided;
            ++match;
            round = 0;
        }
        lastOutcome = g.outcomeCode;
    };
    run.started = matchrun::RunMatch(options).started;
    return run;
}

class LongFight : public testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = new LongRun(guest::testing::RunInChildProcessesAtOnce<LongRun>({[] { return RunLongFight(); }}, 600)[0]);
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    static LongRun* run_;
};

LongRun* LongFight::run_ = nullptr;

TEST_F(LongFight, RunsItsFrames) {
    EXPECT_TRUE(run_->started);
    EXPECT_EQ(run_->frames, kFrames);
}

// After the first round's transition the pads still move the fighters: hits
// land in the first match's later rounds, and the match has its outcome.
TEST_F(LongFight, HitsLandInTheFirstMatchsLaterRounds) {
    EXPECT_GE(run_->roundsDecided[0], 2u);
    uint32_t later = 0;
    for (int r = 1; r < kRounds; ++r) later += run_->hitFrames[0][r];
    EXPECT_GT(later, 0u) << "no fighter lost life after the first round";
    EXPECT_GE(run_->matchesDecided, 1u);
}

// The next match starts afresh (both fighters at full life, the rounds
// counted anew) and its fighters fight: hits land in it too.
TEST_F(LongFight, TheNextMatchStartsAfreshAndIsFought) {
    ASSERT_GE(run_->matchesDecided, 1u);
    ASSERT_NE(run_->firstFightFrame[1], 0u) << "the second match's fight never went live";
    EXPECT_GT(run_->firstFightFrame[1], run_->firstFightFrame[0]);
    for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(run_->lifeAtFirstFight[1][i], run_->mostLife) << "fighter " << i;
    uint32_t hits = 0;
    for (int r = 0; r < kRounds; ++r) hits += run_->hitFrames[1][r];
    EXPECT_GT(hits, 0u) << "no fighter lost life in the second match";
    // Its strikes' effects spawn too: the spawned objects' pools are there again.
    EXPECT_GT(run_->effectsAtEnd, run_->effectsAtSecondMatch) << "no effect spawned in the second match";
}

// The gusts and bursts that hits spawn run their course and end: the task
// pool does not fill with them over a long fight.
TEST_F(LongFight, ForceFieldsEndAfterTheirRun) {
    EXPECT_GT(run_->fieldsSeen, 4u) << "hits spawned no force field";
    EXPECT_LT(run_->mostFieldsLive, run_->fieldsSeen / 2);
    EXPECT_LT(run_->fieldsLiveAtEnd, run_->fieldsSeen / 2);
}

// Most of the run is fight: the result screen is skipped, not waited out.
TEST_F(LongFight, MostFramesAreFight) { EXPECT_GT(run_->fightFrames, kFrames / 2); }

}  // namespace long_fight_testing

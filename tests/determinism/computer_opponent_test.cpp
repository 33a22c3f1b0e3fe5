// The headless fight with both fighters played by the computer opponent: each
// fighter's opponent data file is read by the opponent's own loader into the
// arena of its second data file and bound before the fight, and the
// opponents then act on it: they walk in from the opening distance and start
// the actions of their data, whose inputs reach their pad words, and the
// fighters they play walk, guard and strike.
#include <gtest/gtest.h>

#include "game/framework/arena.h"
#include "game/opponent/cpu_records.h"
#include "game/records/fighter_record.h"
#include "programs/matchrun/fight_summary.h"
#include "programs/matchrun/match_world.h"
#include "support/child_run.h"

namespace {

using game::fight::FighterRecord;
using game::opponent::CpuControlRecord;
using guest::GuestPtr;

// Pad word bits the opponent's generated words carry (keypad directions).
constexpr uint32_t kForwardBit = 0x0400;
constexpr uint32_t kJumpBit = 0x2000;  // keypad 8: the fixture's jump, the action its data reaches from afar
constexpr uint32_t kJabBit = 0x0200, kKickBit = 0x0100;  // the strikes' buttons
// The inputs only an action of the data presses (no movement choice does).
constexpr uint32_t kActionOnlyBits = kJumpBit | kJabBit | kKickBit;
constexpr int32_t kWalkIn = 4;  // the movement direction toward the opponent

struct Opponent {
    uint32_t loaded = 0;
    uint32_t arenaIsSecondData = 0;  // the data arena is the second data file's
    uint32_t bufferInArena = 0;      // the buffer lies in that arena
    uint32_t readyFlags = 0;         // the OR of 1 << k for every ready flag k
    uint32_t actionCount = 0;
    uint32_t boundWords = 0;  // the sequence words, action table and weights bound
    // Over the fight's frames:
    uint32_t framesWalkingIn = 0;
    uint32_t actionsStarted = 0;  // frames in which a sequence went from idle to running
    uint32_t heldBits = 0;        // the OR of the generated held pad words
    // What the fighter it plays did, as the fight summary reads it.
    uint32_t hitsLanded = 0;
    float distanceWalked = 0.0f;
    uint32_t guarding = 0;
};

struct ComputerRun {
    bool started = false;
    Opponent sides[2];
};

// The frames the fight is watched for: each test reads the run as it stood
// after its own count of frames (the data bound before the first frame).
constexpr uint32_t kSeenAfter[] = {0, 600, 900};
constexpr size_t kSeenCount = sizeof kSeenAfter / sizeof kSeenAfter[0];

struct ComputerRuns {
    ComputerRun after[kSeenCount];
};

// One fight for the suite, in a process of its own: what it was after each
// of kSeenAfter's frames.
ComputerRuns RunComputers() {
    return guest::testing::RunInChildProcess<ComputerRuns>([] {
        ComputerRuns runs;
        ComputerRun& run = runs.after[0];
        matchrun::WorldOptions options;
        options.computerFighters = true;
        matchrun::MatchWorld world(options);
        if (!world.ok()) return runs;
        run.started = true;
        for (int i = 0; i < 2; ++i) {
            GuestPtr<FighterRecord> f = game::fight::GetFighterRecord(i);
            GuestPtr<CpuControlRecord> r = game::opponent::CpuRecordOf(i);
            Opponent& o = run.sides[i];
            o.loaded = f->cpuDataLoaded;
            o.arenaIsSecondData = f->cpuDataArena != 0u && f->cpuDataArena == f->characterData.Address();
            GuestPtr<game::framework::NamedArena> arena(f->cpuDataArena);
            o.bufferInArena = arena && f->cpuDataBuffer >= arena->base && f->cpuDataBuffer < arena->current;
            for (int k = 0; k < 5; ++k)
                if (r->dataReadyFlags[k] != 0u) o.readyFlags |= 1u << k;
            o.actionCount = r->actionCount;
            o.boundWords = r->sequenceWords != 0u && r->actionTable != 0u && r->actionWeights != 0u;
        }
        matchrun::PadScript script(42);
        matchrun::FightSummary summary;
        uint32_t words[2];
        int32_t phase[2] = {0, 0};
        // What the fighters did, as the fight summary reads it, into `seen`.
        const auto keepSummary = [&summary](ComputerRun& seen) {
            for (int i = 0; i < 2; ++i) {
                seen.sides[i].hitsLanded = summary.side(i).hitsLanded;
                seen.sides[i].distanceWalked = summary.side(i).distanceWalked;
                seen.sides[i].guarding = summary.side(i).guarding;
            }
        };
        // The bound data as it was before the first frame; the frames go on in `live`.
        ComputerRun live = runs.after[0];
        size_t next = 1;
        for (uint32_t n = 0; n < kSeenAfter[kSeenCount - 1]; ++n) {
            script.Next(words);
            world.Frame(words);
            summary.Observe();
            for (int i = 0; i < 2; ++i) {
                GuestPtr<CpuControlRecord> r = game::opponent::CpuRecordOf(i);
                Opponent& o = live.sides[i];
                if (r->moveDirection == kWalkIn) ++o.framesWalkingIn;
                if (phase[i] == 0 && r->sequencePhase != 0) ++o.actionsStarted;
                phase[i] = r->sequencePhase;
                o.heldBits |= game::fight::GetFighterRecord(i)->rawPadWords[0];
            }
            if (n + 1 == kSeenAfter[next]) {
                keepSummary(live);
                runs.after[next++] = live;
            }
        }
        return runs;
    });
}

class ComputerOpponent : public testing::Test {
protected:
    static void SetUpTestSuite() { runs_ = new ComputerRuns(RunComputers()); }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    // The fight as it stood after `frames` frames (one of kSeenAfter).
    static const ComputerRun& After(uint32_t frames) {
        for (size_t k = 0; k < kSeenCount; ++k)
            if (kSeenAfter[k] == frames) return runs_->after[k];
        ADD_FAILURE() << "no run kept after " << frames << " frames";
        return runs_->after[0];
    }
    static ComputerRuns* runs_;
};

ComputerRuns* ComputerOpponent::runs_ = nullptr;

TEST_F(ComputerOpponent, EachFightersDataIsBoundInTheArenaOfItsSecondDataFile) {
    const ComputerRun& run = After(0);
    ASSERT_TRUE(run.started);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "fighter " << i);
        const Opponent& o = run.sides[i];
        EXPECT_EQ(o.loaded, 1u);
        EXPECT_EQ(o.arenaIsSecondData, 1u);
        EXPECT_EQ(o.bufferInArena, 1u);
        EXPECT_EQ(o.readyFlags, 0x1Fu);
        EXPECT_EQ(o.actionCount, 7u);  // no action (0), then the fixture's six
        EXPECT_EQ(o.boundWords, 1u);
    }
}

// The fighters the opponents play act on it: each walks, each guards, and
// side 2's strikes land.
TEST_F(ComputerOpponent, TheFightersTheyPlayWalkGuardAndLandHits) {
    const ComputerRun& run = After(900);
    ASSERT_TRUE(run.started);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "fighter " << i);
        EXPECT_GT(run.sides[i].distanceWalked, 1.0f);
        EXPECT_GT(run.sides[i].guarding, 0u);
    }
    EXPECT_GT(run.sides[1].hitsLanded, 0u);
}

TEST_F(ComputerOpponent, BothOpponentsWalkInAndStartTheActionsOfTheirData) {
    const ComputerRun& run = After(600);
    ASSERT_TRUE(run.started);
    uint32_t heldByEither = 0;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "fighter " << i);
        const Opponent& o = run.sides[i];
        // At the opening distance a movement mostly goes toward the opponent.
        EXPECT_GT(o.framesWalkingIn, 100u);
        EXPECT_NE(o.heldBits & kForwardBit, 0u);
        // The attack roll starts the data's actions, whose inputs are held.
        EXPECT_GT(o.actionsStarted, 0u);
        EXPECT_NE(o.heldBits & kActionOnlyBits, 0u);
        heldByEither |= o.heldBits;
    }
    // Which action a roll picks depends on the distance at that frame (the
    // game's shared random draws move with everything the fight spawns), but
    // the action reached from afar is taken by one side or the other.
    EXPECT_NE(heldByEither & kJumpBit, 0u);
}

}  // namespace

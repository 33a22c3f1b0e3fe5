// The fixture game's opponent data file, read through the opponent's own
// loader: it passes the check, binds every part, and its actions are
// candidates whose sequences give the inputs they were written with.
#include <gtest/gtest.h>

#include <cstring>

#include "cpu_fixture.h"
#include "game/effects/stage/stage_edges.h"
#include "game/framework/arena.h"
#include "game/framework/task.h"
#include "game/opponent/cpu_candidates.h"
#include "game/opponent/cpu_data.h"
#include "game/opponent/cpu_sequence.h"
#include "game/opponent/cpu_session.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "support/fake_routine.h"
#include "tools/fixture_game/fight_files.h"

namespace game::opponent {
namespace {

class FixtureOpponentDataTest : public testing::CpuTest {
protected:
    // The file read into fighter 0's buffer, then the loader task in the frame its read completed.
    void LoadFixtureFile() {
        const fixture::Bytes file = fixture::OpponentDataFile();
        GuestPtr<framework::NamedArena> arena(Alloc(sizeof(framework::NamedArena)));
        const GuestAddress base = Alloc(0x10000, 16);
        arena->base = base;
        arena->current = base;
        arena->capacity = 0x10000;
        arena->remaining = 0x10000;
        f0->cpuDataArena = arena.Address();
        f0->cpuDataBuffer = base;
        ASSERT_LE(file.size(), 0x10000u);
        std::memcpy(HostPtr(base), file.data(), file.size());
        GuestPtr<framework::TaskNode> node(Alloc(sizeof(framework::TaskNode)));
        GuestPtr<CpuDataLoadWork> work(node.Address() + framework::kTaskWorkOffset);
        work->buffer = base;
        work->status = 1;
        work->bytesRead = static_cast<int32_t>(file.size());
        work->fighterNumber = 0;
        framework::Scheduler()->current = node;
        framework::Scheduler()->currentWork = work.Address();
        RunCpuDataLoadTask();
    }
    guest::testing::FakeRoutine<void(int32_t)> edges_{&effects::BuildOpponentStageEdges};
};

TEST_F(FixtureOpponentDataTest, PassesTheCheckAndBindsEveryPart) {
    const fixture::Bytes file = fixture::OpponentDataFile();
    const GuestAddress block = PlaceBytes(file.data(), static_cast<uint32_t>(file.size()));
    EXPECT_EQ(CheckCpuDataFile(block, static_cast<uint32_t>(file.size())), nullptr);
    LoadFixtureFile();
    EXPECT_EQ(f0->cpuDataLoaded, 1u);
    for (const auto& flag : r0->dataReadyFlags) EXPECT_EQ(flag, 1u);
    EXPECT_EQ(r0->actionCount, static_cast<int32_t>(fixture::kOpponentFirstAction + fixture::OpponentMoves().size()));
}

TEST_F(FixtureOpponentDataTest, EveryActionIsACandidateAndItsSequenceGivesItsInputs) {
    LoadFixtureFile();
    ASSERT_EQ(f0->cpuDataLoaded, 1u);
    const std::vector<fixture::OpponentMove>& moves = fixture::OpponentMoves();
    for (int32_t set = 0; set <= kCpuMaxBehaviourSet; ++set) {
        r0->behaviourSelector = set;
        BuildCpuActionCandidates(r0.Address());
        EXPECT_EQ(r0->candidateCount, static_cast<int16_t>(moves.size())) << "behaviour set " << set;
    }
    for (size_t n = 0; n < moves.size(); ++n) {
        const uint32_t action = fixture::kOpponentFirstAction + static_cast<uint32_t>(n);
        EXPECT_EQ(r0->candidateActions[n], action) << moves[n].name;
        const uint16_t start = Load16(r0->actionTable + kCpuActionEntrySize * action + 2);
        r0->sequenceCursor = start;
        ExecuteCpuSequenceWord(r0.Address());
        EXPECT_EQ(r0->sequenceStatus, 1) << moves[n].name;
        EXPECT_EQ(r0->inputMask != 0u, moves[n].inputs.front().first != 0) << moves[n].name;
        EXPECT_FLOAT_EQ(r0->inputFrames, static_cast<float>(moves[n].inputs.front().second)) << moves[n].name;
    }
}

// The first input of each action is the pad word the fight reads: the
// keypad's directions (8 up at 0x2000, 2 down at 0x1000, 4 back at 0x0800, 6
// forward at 0x0400) and the buttons (the first two at 0x0200 and 0x0100, the
// guard at 0x0040, which the game's button word turns into its guard bit).
TEST_F(FixtureOpponentDataTest, EachActionsFirstInputIsThePadWordOfItsRole) {
    LoadFixtureFile();
    ASSERT_EQ(f0->cpuDataLoaded, 1u);
    const struct {
        const char* name;
        uint32_t mask;
    } cases[] = {{"walk in", 0x0400}, {"jab", 0x0200},       {"kick", 0x0100},
                 {"guard", 0x0040},   {"step back", 0x0800}, {"jump", 0x2000}};
    const std::vector<fixture::OpponentMove>& moves = fixture::OpponentMoves();
    ASSERT_EQ(moves.size(), std::size(cases));
    for (size_t n = 0; n < moves.size(); ++n) {
        EXPECT_STREQ(moves[n].name, cases[n].name);
        r0->sequenceCursor = Load16(r0->actionTable + kCpuActionEntrySize * (fixture::kOpponentFirstAction + n) + 2);
        ExecuteCpuSequenceWord(r0.Address());
        EXPECT_EQ(r0->inputMask, cases[n].mask) << moves[n].name;
    }
}

// The fixture's resident data file (the common data block of the boot data,
// at named arena 5's base once the boot load has read it) gives the opponent
// a level that rises bout by bout and difficulty by difficulty, and a
// behaviour set per bout: the mode choice reads them through the directory
// it resolves.
TEST_F(FixtureOpponentDataTest, TheResidentFilesLevelTablesRiseByBoutAndDifficulty) {
    const fixture::Bytes resident = fixture::ResidentDataFile();
    GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(5);
    arena->base = PlaceBytes(resident.data(), static_cast<uint32_t>(resident.size()));
    arena->current = arena->base + static_cast<uint32_t>(resident.size());
    Store32(kCpuDataDirectoryAddress, 1);
    ResolveCpuDataDirectory(kCpuDataDirectoryAddress);
    ASSERT_NE(Load32(kCpuDataDirectoryAddress), 0u) << "the directory is resolved";
    r0->ownFighter = f0.Address();
    game->gameMode = flow::kGameModeArcade;
    const struct {
        int32_t difficulty, bout, level, behaviour;
    } cases[] = {{0, 1, 0, 0}, {0, 8, 1, 7}, {2, 1, 4, 0}, {2, 5, 5, 4}, {5, 1, 10, 0}, {5, 16, 13, 2}};
    for (const auto& c : cases) {
        CpuData()->game.difficulty = c.difficulty;
        game->boutNumber = static_cast<int16_t>(c.bout);
        r0->level = -1;
        ChooseCpuLevelForMode(r0.Address());
        EXPECT_EQ(r0->level, c.level) << "difficulty " << c.difficulty << ", bout " << c.bout;
        EXPECT_EQ(r0->behaviourSet, c.behaviour) << "difficulty " << c.difficulty << ", bout " << c.bout;
    }
}

}  // namespace
}  // namespace game::opponent

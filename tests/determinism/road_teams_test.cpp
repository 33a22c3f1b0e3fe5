// The roads of the team modes, on the fixture game from the image's entry
// point: the team battle (a player's team against the computer's teams, each
// member walking in as the one before falls), the team battle lost (the
// continue refused, the team table's records roll over the pictures) and
// team versus (two players' teams, the team result charts, the way back to
// the selection). Each road
// runs twice at once, one run per heap and stack fill, each in a process of
// its own, shared by its suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/frontend/records_tables.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/mode_screens.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/select_files.h"
#include "tools/fixture_game/team_files.h"

namespace teams_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 5'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxSceneStates = 64;
constexpr uint32_t kMaxBouts = 4;
constexpr uint32_t kMaxChanges = 8;
constexpr uint32_t kMaxRows = 8;

using BoutSeen = road_kit::BoutSeen<4>;

// A side's team as its fighter record holds it at the road's end.
struct TeamSeen {
    int32_t count = 0;
    int32_t characters[game::fight::kTeamMembers] = {};
};

struct ChartsSeen {
    bool shown = false, ended = false, finished = false;
    int32_t sceneState = 0;
    matchrun::ChartRow rows[2][kMaxRows];
    uint32_t rowCount[2] = {0, 0};
    int32_t tallies[3] = {0, 0, 0};
};

struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, SceneStatesSeen<kMaxSceneStates>, BoutsSeen<kMaxBouts> {
    matchrun::RoadResult::RoadChange changes[kMaxChanges];
    uint32_t changeCount = 0;
    uint32_t resultScreens = 0;
    ChartsSeen charts;
    TeamSeen teams[2];
    int32_t gameMode = -1;
    // The first pictures' range, when the road reached them.
    bool pictures = false;
    int32_t picturesFirst = -1, picturesLast = -1;
    uint32_t picturesFrame = 0;
};

RoadSeen RunRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames));
    Keep(road, s);
    s.changeCount = static_cast<uint32_t>(std::min<size_t>(road.fighterChanges.size(), kMaxChanges));
    std::copy(road.fighterChanges.begin(), road.fighterChanges.begin() + s.changeCount, s.changes);
    s.resultScreens = static_cast<uint32_t>(road.resultScreens.size());
    for (const matchrun::ModeScreenSeen& m : road.modeScreens) {
        if (m.kind != matchrun::ModeScreenKind::kTeamCharts) continue;
        ChartsSeen& c = s.charts;
        c.shown = true;
        c.ended = m.ended;
        c.finished = m.finished;
        c.sceneState = m.sceneState;
        for (int side = 0; side < 2; ++side) {
            c.rowCount[side] = static_cast<uint32_t>(std::min<size_t>(m.rows[side].size(), kMaxRows));
            std::copy(m.rows[side].begin(), m.rows[side].begin() + c.rowCount[side], c.rows[side]);
        }
        std::copy(m.tallies, m.tallies + 3, c.tallies);
    }
    for (int side = 0; side < 2; ++side) {
        const auto f = game::fight::GetFighterRecord(side);
        s.teams[side].count = f->progressTotal;
        for (int k = 0; k < game::fight::kTeamMembers; ++k) s.teams[side].characters[k] = f->teamMembers[k].character;
    }
    s.gameMode = road.gameMode;
    if (!road.pictures.empty()) {
        s.pictures = true;
        s.picturesFirst = road.pictures[0].first;
        s.picturesLast = road.pictures[0].last;
        s.picturesFrame = road.pictures[0].frame;
    }
    return s;
}

std::vector<int32_t> Team(const RoadSeen& s, int side) {
    const TeamSeen& t = s.teams[side];
    return {t.characters, t.characters + std::clamp(t.count, 0, game::fight::kTeamMembers)};
}
// The characters side 2 took while its match ran, in order.
std::vector<int32_t> WalkedIn(const RoadSeen& s, uint32_t from, uint32_t to) {
    std::vector<int32_t> in;
    for (uint32_t i = 0; i < s.changeCount; ++i)
        if (s.changes[i].side == 1 && s.changes[i].frame >= from && s.changes[i].frame < to)
            in.push_back(s.changes[i].character);
    return in;
}
// The frame state `state` was first entered on at or after frame `from`, or 0.
uint32_t EnteredAfter(const RoadSeen& s, int32_t state, uint32_t from) {
    for (uint32_t i = 0; i < s.sceneStateCount; ++i)
        if (s.sceneStates[i] == state && s.sceneStateFrames[i] >= from) return s.sceneStateFrames[i];
    return 0;
}
bool KnockOut(int32_t round) { return round == flow::kRoundResultEndOne || round == flow::kRoundResultEndOneHealthy; }

// Every member after a team's first walks in through the transition (scene
// state 11, whose entrance takes no frame of its own with the fixture's
// lengths) within the bout: the round start follows it, no new opening.
void ExpectEachMemberWalksInThroughTheTransition(const RoadSeen& a, uint32_t from, uint32_t to) {
    for (uint32_t i = 0; i < a.changeCount; ++i) {
        const uint32_t at = a.changes[i].frame;
        if (a.changes[i].side != 1 || at < from || at >= to) continue;
        SCOPED_TRACE("the change on frame " + std::to_string(at));
        uint32_t k = a.sceneStateCount;
        for (uint32_t j = 0; j < a.sceneStateCount; ++j)
            if (a.sceneStateFrames[j] <= at) k = j;
        ASSERT_LT(k + 1, a.sceneStateCount);
        EXPECT_EQ(a.sceneStates[k], flow::kSceneStateTransition);
        EXPECT_EQ(a.sceneStates[k + 1], flow::kSceneStateRoundStart) << "the next round, in the same bout";
    }
}

const std::vector<int32_t> kModesIntoTheMatch = {
    flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen, flow::kFlowModeAfterStartup, flow::kFlowModeDefaultA,
    flow::kFlowModeTitle,    flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,    flow::kFlowModeMatch};

// Both fills' roads: one hash stream all the way, the same steps.
void ExpectTheFillsAgree(const RoadSeen& a, const RoadSeen& b) {
    road_kit::ExpectTheFillsAgree(a, b, {.modes = true, .sceneStates = true});
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(a.boutCount, b.boutCount);
    EXPECT_EQ(a.changeCount, b.changeCount);
}

using RoadSuite = road_kit::RoadSuite<RoadSeen, RunRoad>;

// ---- the team battle ----------------------------------------------------------------------

class TeamRoad : public RoadSuite {
protected:
    static void SetUpTestSuite() { Run("team"); }
};

// The computer's team of a step: the shared tables' team whose first member
// is `first`, or empty.
std::vector<int32_t> ComputerTeamLedBy(int32_t first) {
    for (const auto& team : fixture::kComputerTeams)
        if (team[0] == first) return {team, team + fixture::kTeamMembersDrawn};
    return {};
}

// Side 1 chooses its team on the selection: the battle's three members, on
// the grid's first two cells and, past the cell whose character the fresh
// progress keeps locked (its confirm refused), the fourth.
TEST_F(TeamRoad, SideOneChoosesATeamOfThreePastTheLockedCellOnTheSelection) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a), kModesIntoTheMatch);
    EXPECT_EQ(a.gameMode, flow::kGameModeTeam);
    EXPECT_EQ(Team(a, 0), (std::vector<int32_t>{fixture::kGridCharacters[0], fixture::kGridCharacters[1],
                                                fixture::kGridCharacters[fixture::kGridLockedCell + 1]}));
    EXPECT_EQ(a.teams[1].count, fixture::kTeamMembersDrawn) << "the computer's team";
}

// The first step's team: the computer's members one after another, each
// knocked out in a round of its own, the next walking in within the bout;
// the last one's fall wins the step (outcome 3) and the next step's team,
// another of the tables, opens a bout of its own.
TEST_F(TeamRoad, TheComputersMembersWalkInOneAfterAnotherUntilTheTeamIsBeaten) {
    const RoadSeen& a = A();
    ASSERT_EQ(a.boutCount, 2u);
    const BoutSeen& first = a.bouts[0];
    EXPECT_FALSE(first.computer[0]);
    EXPECT_TRUE(first.computer[1]);
    EXPECT_EQ(first.gameMode, flow::kGameModeTeam);
    const std::vector<int32_t> team = ComputerTeamLedBy(first.characters[1]);
    ASSERT_EQ(team.size(), static_cast<size_t>(fixture::kTeamMembersDrawn)) << "led by " << first.characters[1];
    std::vector<int32_t> met = {first.characters[1]};
    for (int32_t c : WalkedIn(a, first.frame, a.bouts[1].frame)) met.push_back(c);
    EXPECT_EQ(met, team);
    ASSERT_EQ(first.roundCount, team.size()) << "a round a member";
    for (uint32_t r = 0; r < first.roundCount; ++r) EXPECT_TRUE(KnockOut(first.rounds[r])) << first.rounds[r];
    EXPECT_EQ(first.outcome, 3);
    ExpectEachMemberWalksInThroughTheTransition(a, first.frame, a.bouts[1].frame);

    const std::vector<int32_t> next = ComputerTeamLedBy(a.bouts[1].characters[1]);
    EXPECT_FALSE(next.empty()) << "led by " << a.bouts[1].characters[1];
    EXPECT_NE(next, team) << "each team met once in a run";
    EXPECT_TRUE(a.bouts[1].computer[1]);
}

TEST_F(TeamRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree(A(), B()); }

// ---- the team battle lost ----------------------------------------------------------------

class TeamLostRefusedRoad : public RoadSuite {
protected:
    static void SetUpTestSuite() { Run("team-lost-refused"); }
};

// Side 1 takes a team of one (its presses left before the size's confirm
// stop at one member) and stands; the computer's first member wins the
// round on the clock, which loses the team and the bout (outcome 4).
TEST_F(TeamLostRefusedRoad, ATeamOfOneThatStandsLosesItsOnlyRoundOnTheClock) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(a.gameMode, flow::kGameModeTeam);
    EXPECT_EQ(Team(a, 0), (std::vector<int32_t>{fixture::kGridCharacters[0]}));
    ASSERT_EQ(a.boutCount, 1u);
    const BoutSeen& b = a.bouts[0];
    EXPECT_FALSE(b.computer[0]);
    EXPECT_TRUE(b.computer[1]);
    EXPECT_FALSE(ComputerTeamLedBy(b.characters[1]).empty()) << "led by " << b.characters[1];
    ASSERT_EQ(b.roundCount, 1u);
    EXPECT_EQ(b.rounds[0], flow::kRoundResultTimeUp);
    EXPECT_EQ(b.outcome, 4);
}

// The lost team brings the continue countdown; left to run out, it ends the
// game (the load screen after it), and the front end hands over to the
// pictures, whose range is the team table alone: the records roll shows
// the team table's rows.
TEST_F(TeamLostRefusedRoad, TheRefusedContinueEndsTheGameAndThePicturesShowTheTeamTable) {
    const RoadSeen& a = A();
    ASSERT_EQ(a.boutCount, 1u);
    const uint32_t countdown = EnteredAfter(a, flow::kSceneStateCountdown, a.bouts[0].frame);
    ASSERT_GT(countdown, 0u);
    EXPECT_GT(EnteredAfter(a, flow::kSceneStateGameEnd, countdown), countdown);
    std::vector<int32_t> modes = kModesIntoTheMatch;
    modes.push_back(flow::kFlowModeFrontEnd);
    modes.push_back(flow::kFlowModePictures);
    EXPECT_EQ(Modes(a), modes);
    ASSERT_TRUE(a.pictures);
    EXPECT_EQ(a.picturesFirst, a.picturesLast);
    EXPECT_TRUE(game::frontend::IsTeamRecordKind(a.picturesFirst)) << a.picturesFirst;
}

TEST_F(TeamLostRefusedRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree(A(), B()); }

// ---- team versus --------------------------------------------------------------------------

class TeamVersusRoad : public RoadSuite {
protected:
    static void SetUpTestSuite() { Run("team-versus"); }
};

// Both sides choose teams of two, side 2 on its own pad; the match is a
// people's match and comes back to the selection after the charts.
TEST_F(TeamVersusRoad, BothSidesChooseTeamsOfTwoAndTheRoadComesBackToTheSelection) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    std::vector<int32_t> modes = kModesIntoTheMatch;
    modes.push_back(flow::kFlowModeSelection);
    EXPECT_EQ(Modes(a), modes);
    EXPECT_EQ(a.gameMode, flow::kGameModeTeamVersus);
    const std::vector<int32_t> twoCells = {fixture::kGridCharacters[0], fixture::kGridCharacters[1]};
    EXPECT_EQ(Team(a, 0), twoCells);
    EXPECT_EQ(Team(a, 1), twoCells);
    ASSERT_EQ(a.boutCount, 1u);
    EXPECT_FALSE(a.bouts[0].computer[0]);
    EXPECT_FALSE(a.bouts[0].computer[1]);
}

// Side 1's first member knocks out both of side 2's, the second walking in
// within the bout; the decision books the team match (outcome 15) and goes
// through the mode end's stage load to the spotlight, whose skip starts the
// match again at the selection.
TEST_F(TeamVersusRoad, SideTwosMembersFallInTurnAndTheMatchEndsThroughTheSpotlight) {
    const RoadSeen& a = A();
    ASSERT_EQ(a.boutCount, 1u);
    const BoutSeen& b = a.bouts[0];
    EXPECT_EQ(b.characters[1], fixture::kGridCharacters[0]);
    EXPECT_EQ(WalkedIn(a, b.frame, a.frames + 1), (std::vector<int32_t>{fixture::kGridCharacters[1]}));
    ASSERT_EQ(b.roundCount, 2u);
    for (uint32_t r = 0; r < b.roundCount; ++r) EXPECT_TRUE(KnockOut(b.rounds[r])) << b.rounds[r];
    EXPECT_EQ(b.outcome, 15);
    ExpectEachMemberWalksInThroughTheTransition(a, b.frame, a.frames + 1);
    const uint32_t end = EnteredAfter(a, flow::kSceneStateModeEnd, b.frame);
    ASSERT_GT(end, 0u);
    const uint32_t spotlight = EnteredAfter(a, flow::kSceneState15, end);
    EXPECT_GT(spotlight, end) << "the mode end's stage loads";
    ASSERT_GE(a.sceneStateCount, 3u);
    EXPECT_EQ(a.sceneStates[a.sceneStateCount - 2], flow::kSceneState15);
    EXPECT_EQ(a.sceneStates[a.sceneStateCount - 1], flow::kSceneStateIdle);
}

// The spotlight shows the team result charts: side 1's first member won
// against both of side 2's and its second still stands; each of side 2's
// members lost against side 1's first.
TEST_F(TeamVersusRoad, TheChartsShowWhoBeatWhom) {
    const RoadSeen& a = A();
    EXPECT_EQ(a.resultScreens, 1u);
    const ChartsSeen& c = a.charts;
    ASSERT_TRUE(c.shown);
    EXPECT_EQ(c.sceneState, flow::kSceneState15);
    EXPECT_TRUE(c.ended);
    const int32_t first = fixture::kGridCharacters[0], second = fixture::kGridCharacters[1];
    struct Row {
        int32_t character, result, member, opponent;
    };
    const std::vector<Row> expected[2] = {
        {{first, 1, 0, 0}, {first, 1, 0, 1}, {second, 0, 1, -1}},
        {{first, -1, 0, 0}, {second, -1, 1, 0}},
    };
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE("side " + std::to_string(side + 1));
        ASSERT_EQ(c.rowCount[side], expected[side].size());
        for (uint32_t r = 0; r < c.rowCount[side]; ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            const matchrun::ChartRow& got = c.rows[side][r];
            EXPECT_EQ(got.character, expected[side][r].character);
            EXPECT_EQ(got.result, expected[side][r].result);
            EXPECT_EQ(got.member, expected[side][r].member);
            EXPECT_EQ(got.opponent, expected[side][r].opponent);
        }
    }
    EXPECT_EQ(c.tallies[0], 2) << "won";
    EXPECT_EQ(c.tallies[1], 0) << "both fell";
    EXPECT_EQ(c.tallies[2], 0) << "lost";
}

TEST_F(TeamVersusRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree(A(), B()); }

}  // namespace teams_road_testing

// The teams of the single-player modes: the team draws, duplicates across
// teams, the team setters and the team progress reset.
#include <set>
#include <vector>

#include "opponent_rules_fixture.h"
#include "game/flow/match_rules/team_rules.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using game::fight::testing::FighterTest;
using game::fight::testing::PlaceCharacterInfo;
using game::fight::testing::SetCharacterAvailability;
using guest::testing::FakeRoutine;

namespace {

using game::flow::testing::kUntouched;
using game::flow::testing::OpponentRulesTest;

// ---- teams ------------------------------------------------------------------------------

class TeamRulesTest : public OpponentRulesTest {
protected:
    TeamRulesTest() {
        game().gameMode = 4;
        game().short0A = 1;  // members keep their item
        for (int32_t id : {4, 5, 6, 7, 8, 9}) PlaceCharacterInfo(id, 2);
        // Sentinel teams: the basic table's record i holds 4 + i, 5 + i, 6 + i.
        for (uint32_t i = 0; i < 3; ++i) {
            GuestPtr<game::flow::TeamRecord> r(game::flow::kTeamTableAddress + 8 * i);
            for (uint32_t j = 0; j < 3; ++j) r->members[j] = static_cast<int16_t>(4 + i + j);
            r->used = 0;
        }
        GuestPtr<game::flow::TeamRecord>(game::flow::kTeamTableAddress + 24)->members[0] = -1;
        for (uint32_t k = 0; k < game::flow::kTeamPickSteps; ++k)
            Store16(game::flow::kTeamPickTableAddress + 2 * k, 0xFFFF);
        framework::CrtSrand(5);
    }
    static int16_t Pick(int k) { return static_cast<int16_t>(Load16(game::flow::kTeamPickTableAddress + 2 * k)); }
};

TEST_F(TeamRulesTest, AReplayedStepMeetsTheSameTeamAndOthersDoNotRepeat) {
    game().word204 = 2;
    game::flow::ChooseTeamForMode4(f1.Address());
    const int16_t s = Pick(2);
    ASSERT_GE(s, 0);
    EXPECT_EQ(f1->progressTotal, 3);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(f1->teamMembers[j].character, 4 + s + j);
        EXPECT_LT(f1->teamMembers[j].entry, 2);
        EXPECT_EQ(f1->teamMembers[j].item, 0);  // kept while the item switch is set
        EXPECT_EQ(f1->teamMembers[j].unplayed, 0xFF);
    }
    game::flow::ChooseTeamForMode4(f1.Address());
    EXPECT_EQ(Pick(2), s);
    EXPECT_EQ(f1->teamMembers[0].character, 4 + s);
    // The other steps draw records not used yet.
    std::set<int16_t> picks = {s};
    for (int k : {3, 4}) {
        game().word204 = k;
        game::flow::ChooseTeamForMode4(f1.Address());
        picks.insert(Pick(k));
    }
    EXPECT_EQ(picks.size(), 3u);
}

TEST_F(TeamRulesTest, EveryTeamUsedOrNoneAtAll) {
    for (uint32_t i = 0; i < 3; ++i) GuestPtr<game::flow::TeamRecord>(game::flow::kTeamTableAddress + 8 * i)->used = 1;
    game().word204 = 1;
    game::flow::ChooseTeamForMode4(f1.Address());  // the draw bound, then the first record
    EXPECT_EQ(Pick(1), 0);
    EXPECT_EQ(f1->teamMembers[0].character, 4);
    GuestPtr<game::flow::TeamRecord>(game::flow::kTeamTableAddress)->members[0] = -1;  // a table without records
    game().word204 = 2;
    f1->progressTotal = 3;
    game::flow::ChooseTeamForMode4(f1.Address());
    EXPECT_EQ(f1->progressTotal, 0);
    EXPECT_EQ(Pick(2), -1);
}

TEST_F(TeamRulesTest, DuplicatesAcrossTeamsTakeAnotherEntry) {
    f0->progressTotal = 1;
    game::flow::SetTeamMember(f0.Address(), 0, 6, 1, 1);
    f1->progressTotal = 3;
    game::flow::SetTeamMember(f1.Address(), 0, 6, 1, 1);
    game::flow::SetTeamMember(f1.Address(), 1, 6, 1, 1);
    game::flow::SetTeamMember(f1.Address(), 2, 7, 1, 1);
    game::flow::ResolveTeamDuplicates(f1.Address());
    EXPECT_EQ(f1->teamMembers[0].entry, 0);  // the only other entry
    EXPECT_EQ(f1->teamMembers[1].entry, 0);  // the first member's entry again
    EXPECT_EQ(f1->teamMembers[2].entry, 1);  // no clash
    // One entry only: the draw bound; the entry stays.
    PlaceCharacterInfo(6, 1);
    game::flow::SetTeamMember(f0.Address(), 0, 6, 0, 1);
    game::flow::SetTeamMember(f1.Address(), 0, 6, 0, 1);
    game::flow::ResolveTeamDuplicates(f1.Address());
    EXPECT_EQ(f1->teamMembers[0].entry, 0);
    // With the item switch off, items follow the mode (basic sets: 1).
    game().short0A = 0;
    game::flow::SetTeamMember(f1.Address(), 2, 19, 0, 0);
    game::flow::ResolveTeamDuplicates(f1.Address());
    EXPECT_EQ(f1->teamMembers[2].item, 1);
}

TEST_F(TeamRulesTest, TeamSettersAndTheAppliedMember) {
    f0->teamMembers[3].byte7 = 9;
    game::flow::ClearTeam(f0.Address());
    EXPECT_EQ(f0->progressTotal, 0);
    EXPECT_EQ(f0->teamMembers[3].character, -1);
    EXPECT_EQ(f0->teamMembers[3].item, -1);
    EXPECT_EQ(f0->teamMembers[3].byte7, 9);  // untouched
    game::flow::SetTeamMember(f0.Address(), 2, 11, 1, 3);
    game::flow::SetTeamMember(f0.Address(), 8, 11, 1, 3);  // past the team: refused
    f0->teamMembers[2].unplayed = 0;
    f0->teamMembers[2].byte7 = 4;
    game::flow::ResetTeamMemberFlags(f0.Address());
    EXPECT_EQ(f0->teamMembers[2].unplayed, 0xFF);
    EXPECT_EQ(f0->teamMembers[2].byte7, 0);
    f1->progressIndex = 2;  // the other side has beaten two members
    game::flow::ApplyTeamMember(f0.Address(), -1);
    EXPECT_EQ(f0->characterId, 11);
    EXPECT_EQ(f0->appearanceSelector, 1);
    EXPECT_EQ(f0->short8C, 3);
    f1->progressIndex = 12;  // past the team: nothing applied
    f0->characterId = 5;
    game::flow::ApplyTeamMember(f0.Address(), -1);
    EXPECT_EQ(f0->characterId, 5);
}

TEST_F(TeamRulesTest, ResetTeamProgressRestartsBothSides) {
    FakeRoutine stage(&game::flow::ChooseMatchStage);
    stage.Returns(7);
    FakeRoutine select(&progress::SelectStage);
    f0->progressIndex = 2;
    f1->progressIndex = 1;
    f0->teamMembers[1].unplayed = 0;
    flow::CurrentStage()->stageKind = 11;
    game::flow::ResetTeamProgress();
    EXPECT_EQ(f0->progressIndex, 0);
    EXPECT_EQ(f1->progressIndex, 0);
    EXPECT_EQ(f0->teamMembers[1].unplayed, 0xFF);
    ASSERT_EQ(select.callCount(), 1u);
    EXPECT_EQ(std::get<0>(select.calls()[0]), 7);
    flow::CurrentStage()->stageKind = 3;
    game::flow::ResetTeamProgress();
    EXPECT_EQ(select.callCount(), 1u);
}

}  // namespace

// The courses of the fixture game's time attack and survival modes and the
// team battle's computer teams: the time attack course's record (its steps,
// the rounds a bout takes, the step list of opponents and stages), survival's
// step table (the opponent, the stage and the life bonus of each step), the
// team tables the computer's teams are drawn from, and the winner's pose
// after a decided round, all made up and small.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/match_rules/team_rules.h"
#include "game/records/image_constants.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/course_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/random_survival_files.h"
#include "tools/fixture_game/team_files.h"

namespace fixture {

namespace {

std::string FloatText(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

using ::game::flow::CourseRecord;
using ::game::flow::CourseStep;
using ::game::flow::Mode6StepEntry;
using ::game::flow::TeamRecord;

// The course record's byte after the step count: the rounds a step's bout
// takes to win (the mode table's count of time attack).
constexpr uint32_t kCourseRoundsByte = offsetof(CourseRecord, stepCount) + 1;

void AddTimeAttackCourse(FixtureGame& game) {
    Bytes steps(sizeof(CourseStep) * kTimeAttackSteps, 0);
    std::string listed;
    for (int k = 0; k < kTimeAttackSteps; ++k) {
        const size_t at = sizeof(CourseStep) * static_cast<size_t>(k);
        steps[at + offsetof(CourseStep, opponent)] = static_cast<uint8_t>(kTimeAttackOpponents[k]);
        steps[at + offsetof(CourseStep, item)] = kTimeAttackItems[k];
        SetBe16(steps, at + offsetof(CourseStep, stageCode), static_cast<uint16_t>(kTimeAttackStages[k]));
        listed += (listed.empty() ? "" : ", ") + std::string("step ") + std::to_string(k + 1) + " character " +
                  std::to_string(kTimeAttackOpponents[k]) + " with item " + std::to_string(kTimeAttackItems[k]) +
                  " on stage " + std::to_string(kTimeAttackStages[k]);
    }
    const uint32_t list = game.Place(steps, 4);
    const uint32_t record =
        ::game::flow::kCourseRecordTableAddress + sizeof(CourseRecord) * static_cast<uint32_t>(kTimeAttackCourse);
    game.Put8(record + offsetof(CourseRecord, stepCount), static_cast<uint8_t>(kTimeAttackSteps));
    game.Put8(record + kCourseRoundsByte, static_cast<uint8_t>(kTimeAttackRoundsToWin));
    game.Put32(record + offsetof(CourseRecord, stepList), list);
    game.Note("image: the time attack course " + std::to_string(kTimeAttackCourse) + ": " +
              std::to_string(kTimeAttackSteps) + " steps (" + listed + "), " + std::to_string(kTimeAttackRoundsToWin) +
              " round won wins a step's bout");
}

void AddSurvivalSteps(FixtureGame& game) {
    for (int k = 1; k <= kSurvivalLastStep; ++k) {
        const int16_t opponent = SurvivalOpponentOf(k);
        const int16_t stage = SurvivalStepKeepsStage(k) ? int16_t{0} : HomeStageOf(opponent);
        const uint32_t at = ::game::flow::kMode6StepTableAddress + sizeof(Mode6StepEntry) * static_cast<uint32_t>(k);
        game.Put16(at + offsetof(Mode6StepEntry, opponent), static_cast<uint16_t>(opponent));
        game.Put16(at + offsetof(Mode6StepEntry, stageCode), static_cast<uint16_t>(stage));
        game.Put16(at + offsetof(Mode6StepEntry, lifeBonus), static_cast<uint16_t>(kSurvivalLifeBonus));
    }
    std::string cycle;
    for (int16_t c : kSurvivalOpponents) cycle += (cycle.empty() ? "" : ", ") + std::to_string(c);
    game.Note("image: survival's step table (course " + std::to_string(kSurvivalCourse) +
              " and every course but 8..10), steps 1.." + std::to_string(kSurvivalLastStep) + ": the characters " +
              cycle +
              " in turn, an odd step on the opponent's home stage (a new bout), an even step on the stage before "
              "(the next opponent walks in); no life bonus");
}

// A team table: its teams, then the record whose first member is -1 that
// ends it (the start of every game mode clears the records' used words up to
// it).
Bytes TeamTable(const int16_t (*teams)[kTeamMembersDrawn], int count) {
    Bytes table(sizeof(TeamRecord) * static_cast<size_t>(count + 1), 0);
    for (int t = 0; t < count; ++t)
        for (int m = 0; m < kTeamMembersDrawn; ++m)
            SetBe16(table, sizeof(TeamRecord) * static_cast<size_t>(t) + offsetof(TeamRecord, members) + 2 * m,
                    static_cast<uint16_t>(teams[t][m]));
    SetBe16(table, sizeof(TeamRecord) * static_cast<size_t>(count) + offsetof(TeamRecord, members), 0xFFFF);
    return table;
}

std::string TeamText(const int16_t* members) {
    std::string text;
    for (int m = 0; m < kTeamMembersDrawn; ++m) text += (m == 0 ? "" : ", ") + std::to_string(members[m]);
    return "(" + text + ")";
}

// The computer's teams of the team battle: the basic and the extended sets
// alike, and step 5's table (both sets) of one team.
void AddComputerTeams(FixtureGame& game) {
    using namespace ::game::flow;
    const Bytes shared = TeamTable(kComputerTeams, kTeamsDrawn);
    game.PutBytes(kTeamTableAddress, shared);
    game.PutBytes(kTeamTableExtendedAddress, shared);
    const Bytes last = TeamTable(&kStepFiveTeam, 1);
    game.PutBytes(kTeamTableStepFiveAddress, last);
    game.PutBytes(kTeamTableStepFiveExtendedAddress, last);
    std::string teams;
    for (const auto& t : kComputerTeams) teams += (teams.empty() ? "" : ", ") + TeamText(t);
    game.Note("image: the team battle's computer teams: steps 1..4 draw from " + std::to_string(kTeamsDrawn) +
              " teams of three, " + teams + " (the basic and extended tables alike), step 5 meets " +
              TeamText(kStepFiveTeam) + "; each table ends with a record whose first member is -1");
}

// The winner's pose after a decided round: the decision state's length.
void AddWinPose(FixtureGame& game) {
    game.PutFloat(::game::image::kWinPoseLength, kWinPoseFrames);
    game.Note("image: the winner's pose after a decided round, " + FloatText(kWinPoseFrames) +
              " frames (the decision state's length before a skip)");
}

}  // namespace

void AddTeamAndTimeFiles(FixtureGame& game) {
    AddTimeAttackCourse(game);
    AddSurvivalSteps(game);
    AddRandomSurvivalSteps(game);
    AddComputerTeams(game);
    AddWinPose(game);
}

}  // namespace fixture

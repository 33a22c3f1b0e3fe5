// The result screens of the course and team modes as a road sees them: the
// time result of time attack (after each won step and at the course's end),
// the item list of the team battle, the team result charts of team versus
// and the character count screen of survival. The scene flow keeps the
// screen's task in its auxiliary task word (the decision state's and the
// player spotlight's); the road reads, frame by frame while the task lives,
// what the screen shows from the records it draws from, and says it once the
// scene flow has ended it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "guest/memory.h"

namespace matchrun {

enum class ModeScreenKind : uint8_t { kTimeResult, kItemList, kTeamCharts, kCharacterCount };

// A time as the time result shows it: minutes, seconds and hundredths.
struct ShownTime {
    int32_t minutes = 0, seconds = 0, hundredths = 0;
    int32_t Hundredths() const { return (minutes * 60 + seconds) * 100 + hundredths; }
};

// One row of a team chart: a member, how one of its fights ended (1 won, 0
// both fell or still standing, -1 lost) and the opposing member (-1: none
// was left).
struct ChartRow {
    int32_t character = -1;
    int32_t result = 0;
    int32_t member = 0;
    int32_t opponent = -1;
};

// A character of the count screen's grid (or the item list) and its count.
struct CountedCharacter {
    int32_t character = -1;
    int32_t count = 0;
};

struct ModeScreenSeen {
    ModeScreenKind kind = ModeScreenKind::kTimeResult;
    guest::GuestAddress task = 0;
    uint32_t firstFrame = 0;   // the road's frame it was spawned on
    uint32_t framesShown = 0;  // its own frame counter at its last frame
    int32_t gameMode = 0;
    int32_t sceneState = 0;  // the state that spawned it (the decision, the spotlight)
    bool finished = false;   // its finished flag when the scene flow ended it
    bool ended = false;
    // The time result: the full screen (the course's end) or the time lines
    // alone (a step won), the step (time slot), the course, the time the
    // player's clock gave the step and the course's best time of it.
    bool full = false;
    int32_t step = 0, course = 0;
    ShownTime runTime, bestTime;
    // The team charts: both sides' rows and side 1's tallies (won, both fell,
    // lost).
    std::vector<ChartRow> rows[2];
    int32_t tallies[3] = {0, 0, 0};
    // The count screen's grid and the item list's entries.
    std::vector<CountedCharacter> counted;
};

// The kind of the result screen whose task starts with routine `start`;
// false for a screen that is not a course or team mode's.
bool ModeScreenKindOf(guest::GuestAddress start, ModeScreenKind* kind);

// Reads what the screen of `task` shows this frame (`frame`, the road's).
void WatchModeScreen(ModeScreenSeen& seen, uint32_t frame);
// Notes the screen's end, with its finished flag.
void EndModeScreen(ModeScreenSeen& seen);

// What the screen showed, in a line: "the time result (the time lines) of
// step 1 of course 1: 0:07.33 against the best 2:30.00, -2:22.67".
std::string DescribeModeScreen(const ModeScreenSeen& seen);
std::string TimeText(const ShownTime& t);

}  // namespace matchrun

// The fixture game's courses: who the arcade course meets at each step, the
// fixture characters' home stages and the course modes' match settings, by
// role (course_files.cpp writes them).
#pragma once

#include <cstdint>
#include <string>

namespace fixture {

class FixtureGame;

// The mode table's rows of the modes that close a game (the ending's
// pictures, the load screen a finale asks for, the front end's unlock scene
// every game's end passes), written at `at`; answers the row after them and
// adds their names to `names`.
uint32_t AddClosingModes(FixtureGame& game, uint32_t at, std::string& names);

// The arcade course's first six steps draw from their candidate rows: one
// opponent a row, each met once.
inline constexpr int kArcadeDrawnSteps = 6;
inline constexpr int16_t kArcadeOpponents[kArcadeDrawnSteps] = {4, 6, 10, 5, 7, 8};
// The character every fixture character's record names for step 7 (the
// bout the character scene opens).
inline constexpr int16_t kArcadeStepSevenCharacter = 9;
// The game's own opponent of the last step (and of the special bout).
inline constexpr int16_t kArcadeLastCharacter = 19;
// The course's bouts: the steps and the game's limit for them.
inline constexpr int kArcadeBouts = 8;

// A character's home stage: the stage its bouts of the course are fought on,
// each opponent's its own (stages 4 and 11 are the course's fixed last steps').
constexpr int16_t HomeStageOf(int id) {
    switch (id) {
        case 4:
            return 1;
        case 6:
            return 2;
        case 10:
            return 3;
        case 5:
            return 5;
        case 7:
            return 6;
        case 8:
            return 7;
        default:
            return 8;
    }
}

// The course modes' rounds: 16 seconds (a fixture value for the headless
// checks, as the versus rounds'), one round won wins a bout.
inline constexpr int32_t kCourseRoundSeconds = 16;
inline constexpr int32_t kCourseRoundsToWin = 1;

// The character scene every fixture character plays (the table's entry 0):
// its length in frames (the last 120 its fade) and its stage.
inline constexpr int32_t kCharacterSceneFrames = 300;
inline constexpr int32_t kCharacterSceneStage = 1;

}  // namespace fixture

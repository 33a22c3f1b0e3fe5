// Survival's course 8 in the fixture game: the hub's extras hold an entry
// whose record begins survival with the course word 8, whose step table
// (its own, apart from the other courses') draws each step's opponent at
// random. random_survival_files.cpp writes them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

inline constexpr uint32_t kRandomSurvivalLabel = 0x01000262;
inline constexpr uint32_t kRandomSurvivalCourse = 8;
// The steps the table holds, each a random opponent (-2) on stage
// kRandomSurvivalStage (a new bout at the first step, then the same stage).
inline constexpr int kRandomSurvivalSteps = 4;
inline constexpr int16_t kRandomSurvivalStage = 1;

// Adds the action record at the table's end.
void PutRandomSurvivalAction(Bytes& table);
// Adds the entry at the extras list's end (after the action record).
void AppendRandomSurvivalExtrasEntry(Bytes& list);
const std::vector<NamedText>& RandomSurvivalTexts();
// Writes course 8's step table.
void AddRandomSurvivalSteps(FixtureGame& game);

}  // namespace fixture

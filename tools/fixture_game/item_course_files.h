// The courses with the second value set in the fixture game: the hub's
// extras hold an entry for the time attack course and one for the arcade
// course, each of whose records begins its game mode with the second value
// set (argument 1), so that the selection shows the option pages and the
// course draws its fighters' items. item_course_files.cpp writes them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

inline constexpr uint32_t kItemCourseLabels[2] = {0x01000260, 0x01000261};
inline constexpr int16_t kItemCourseModeArgument = 1;

// Adds the two action records at the table's end.
void PutItemCourseActions(Bytes& table);
// Adds the two entries at the extras list's end (after the action records).
void AppendItemCourseExtrasEntries(Bytes& list);
const std::vector<NamedText>& ItemCourseTexts();

}  // namespace fixture

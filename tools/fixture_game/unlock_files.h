// The unlock the fixture game's arcade course leads to (unlock_files.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The slot the hub's arcade record names (a slot of the game's menu options,
// which the match results' rules of arcade earn), the kind of its entry and
// the text that names it.
inline constexpr int32_t kCourseUnlockSlot = 62;
inline constexpr int32_t kCourseUnlockKind = 2;
inline constexpr uint32_t kCourseUnlockNameText = 0x050000F0;
// The announcement's format of a kind-2 entry outside the arcade and versus
// rows (the announcement's style 0).
inline constexpr uint32_t kUnlockFormatKindTwoText = 0x0500003E;

const std::vector<NamedText>& UnlockTexts();
void AddUnlockFiles(FixtureGame& game);

}  // namespace fixture

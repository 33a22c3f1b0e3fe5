// The fixture game's leaderboard browser, which the start menu's ONLINE
// entry opens for a player signed in to the online service: the browser's
// task class and listener class, the leaderboard screen's task classes (the
// derived one names the row drawer in its sixth word) and listener class,
// the boards' view ids, the sample texts each board's columns are measured
// by, the screen's formats and places, the message dialog's task class (the
// notices the browser and the start menu show) and the texts they look up.
// leaderboard_files.cpp writes them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The view id of each of the three boards, as the image's view table holds
// them (the service's boards a road fills are these).
inline constexpr uint32_t kLeaderboardViewIds[3] = {2, 6, 5};

const std::vector<NamedText>& LeaderboardTexts();
void AddLeaderboardFiles(FixtureGame& game);

}  // namespace fixture

// The fixture game's search result list: the task classes of the list and
// of its rows, and the texts the list and its rows look up (the list's
// title, the rows' context texts). online_list_files.cpp writes them.
#pragma once

#include <vector>

#include "tools/fixture_game/fixture_game.h"

namespace fixture {

const std::vector<NamedText>& OnlineListTexts();

void AddOnlineListFiles(FixtureGame& game);

}  // namespace fixture

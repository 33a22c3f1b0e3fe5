// The fixture game's data for an online match past the lobby: the selection
// screen's online listener class and the online scene's listener class (the
// online manager's calls each takes, by slot). online_match_files.cpp writes
// them.
#pragma once

#include "game/frontend/selection/selection_records.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The selection's online listener class, by the online manager's slots: 1
// the online layer's events (NotifySessionEnded), 7 a lost peer
// (NotifyLinkLost), 9 the peer's data (HandleSelectionMessage); the other
// slots take the calls and do nothing.
void AddSelectionOnlineParts(FixtureGame& game, ::game::frontend::SelectionImageData& d);

// The online scene's listener class (image::kSceneSyncListenerTable): 0 its
// deleting destructor, 1 the session's end, 7 a lost peer, 9 the peer's
// messages of the scene's sync (the round start's and the wrap-up's); the
// other slots take the calls and do nothing.
void AddOnlineMatchFiles(FixtureGame& game);

}  // namespace fixture

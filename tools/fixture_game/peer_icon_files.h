// The fixture game's class of the two-state icon the online screens' player
// plates and cards carry: peer_icon_files.cpp writes it.
#pragma once

#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The two-state icon's task descriptor (image::kTwoStateIconDescriptor): its
// start shows it (ShowTwoStateIcon), its update shows whether the player of
// the session entry it stands for is talking (UpdatePeerStatusIcons), it has
// no end or hook of its own.
void AddPeerIconFiles(FixtureGame& game);

}  // namespace fixture

// What a fighter's files carry of motion: the motion bank block and the clip
// bank of the second data file, and the body shapes of the character data
// file.
#pragma once

#include "tools/fixture_game/bytes.h"

namespace fixture {

struct FighterMoves {
    // Entry 0 of the second data file: the motion bank block.
    Bytes motionBank;
    // Entry 1 of the second data file: the fighter's clips (a motion bank:
    // the clip count, a word, the clips' offsets, the clips).
    Bytes clipBank;
    // Entry 1 of the character data file: the body's collision shapes, ended by the end marker.
    Bytes bodyShapes;
};

FighterMoves BuildFighterMoves(int character);

// A clip bank of one clip that holds still (the motion banks the fight's
// shared data gives every colour).
Bytes StillClipBank();

}  // namespace fixture

#include "tools/fixture_game/fighter_motions.h"

#include "game/records/fighter_record.h"

namespace fixture {

namespace {

// Shape data of no shapes: the end marker alone.
Bytes NoShapes() { return {0x80, 0x00, 0x00, 0x00}; }

}  // namespace

FighterMoves BuildFighterMoves(int character) {
    FighterMoves moves;
    // A motion bank block of no banks (zeros read the same in either byte order).
    moves.motionBank.assign(sizeof(game::fight::MotionBankBlock), 0);
    moves.bodyShapes = NoShapes();
    return moves;
}

}  // namespace fixture

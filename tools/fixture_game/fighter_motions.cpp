#include "tools/fixture_game/fighter_motions.h"

#include "game/records/fighter_record.h"
#include "support/motion_encoder.h"
#include "tools/fixture_game/bytes.h"

namespace fixture {

namespace {

// Shape data of no shapes: the end marker alone.
Bytes NoShapes() { return {0x80, 0x00, 0x00, 0x00}; }

// A clip bank of the given clips, its first word their count.
Bytes ClipBank(const std::vector<Bytes>& clips) {
    Bytes bank = guest::testing::BuildMotionBank(clips);
    SetBe32(bank, 0, static_cast<uint32_t>(clips.size()));
    return bank;
}

// A clip that holds still: two frames, no channels.
Bytes StillClip() {
    guest::testing::MotionPlan plan;
    plan.rows = {{}, {}};
    return guest::testing::EncodeMotion(plan);
}

}  // namespace

Bytes StillClipBank() { return ClipBank({StillClip()}); }

FighterMoves BuildFighterMoves(int character) {
    FighterMoves moves;
    // A motion bank block of no banks (zeros read the same in either byte order).
    moves.motionBank.assign(sizeof(game::fight::MotionBankBlock), 0);
    moves.clipBank = ClipBank({StillClip()});
    moves.bodyShapes = NoShapes();
    return moves;
}

}  // namespace fixture

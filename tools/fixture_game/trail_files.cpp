// The fixture game's fighter trails: the block of the trails' tables and
// constants in the fixture's stretch of the image (trail_data.h says what it
// holds; the moves' trail commands are in fighter_motions.cpp's scripts).
#include <string>

#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/trail_data.h"

namespace fixture {

void AddTrails(FixtureGame& game) {
    game.PutBytes(trails::kTrailValuesAddress, trails::TrailValuesBlock());
    game.Note(
        "image: the fighter trails' values below the viewer's (the slots' bones: the hands 17 and 21 for slots 2 "
        "and 3, the feet 16 and 20 for 4 and 5, the root for the others; the hand and foot slots' point pairs and "
        "the root's end points; five trail styles in the glow, spark, flash and ring sprites' draw slots with a "
        "colour set of four each; saturation and alpha factors by trail state; the lanes of the slots' timed "
        "objects, each its bone's; slot 1 open to every colour number; an eighth's fade a frame)");
    game.Note(
        "moves' trails: the jab a smoothed edge after the right hand that follows the trail state (slot 2, let go at "
        "frame 10), the kick a band after the right foot to the motion's end (slot 4), the jump an edge from the hips "
        "(slot 13) and a glowing smoothed edge after the left foot as it lands (slot 5), the fall a wide smoothed "
        "band after the left hand (slot 3), the get-up slot 6's timed object");
}

}  // namespace fixture

// The fighters' flat shapes: a swept segment along the forearm and a triangle
// across the hips in every fixture body's push list, beside its spheres, a
// segment and a triangle out of reach in its contact list, and the class
// tables of those two shape kinds. A flat shape has no
// push depth against any shape (a sphere's depth against one is none too),
// so the push between the fighters is the spheres' alone, as before; the
// shapes are built with the body and placed on their bones every frame.
#pragma once

#include "tools/fixture_game/bytes.h"

namespace fixture {

class FixtureGame;

// Appends the two shape records (ids 2 and 3) to a push list before its end.
void AppendFlatPushShapes(Bytes& out);

// Appends a segment and a triangle to a contact list before its end: part id
// 22 (between the hand's and the foot's, a part no strike names), on the root
// far below the ground, so that they are placed, prepared and tested against
// every shape of the other fighter every frame and touch none.
void AppendFlatContactShapes(Bytes& out);

// The swept segments' and the triangles' class tables at the addresses the
// game names for them.
void AddFlatShapeClasses(FixtureGame& game);

}  // namespace fixture

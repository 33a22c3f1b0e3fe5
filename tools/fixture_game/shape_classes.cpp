// The class tables of the flat shape kinds: the game's routines at the
// addresses the game names for the tables.
#include <cstdint>

#include "game/records/image_constants.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/push_shapes.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

// The routines the two kinds' slots name (destroy, place in the world,
// contact test, push depth, preparation for a contact pass).
constexpr uint32_t kDestroyShape = 0x8215C2C0;
constexpr uint32_t kSegmentSlots[] = {kDestroyShape, 0x8215C308, 0x8215CE90, 0, 0x8215D000};
constexpr uint32_t kTriangleSlots[] = {kDestroyShape, 0x8215C428, 0x8215D088, 0, 0x8215D160};
constexpr int kDepthSlot = 3;

}  // namespace

void AddFlatShapeClasses(FixtureGame& game) {
    const uint32_t noDepth = PlaceholderAddress("game::fight::ShapeNoPenetrationDepth");
    auto table = [&](uint32_t at, const uint32_t(&slots)[5]) {
        for (int k = 0; k < 5; ++k) game.Put32(at + 4 * static_cast<uint32_t>(k), k == kDepthSlot ? noDepth : slots[k]);
    };
    table(game::image::kSweptSegmentShapeClass, kSegmentSlots);
    table(game::image::kTriangleShapeClass, kTriangleSlots);
    game.Note(
        "image: the swept segments' and the triangles' class tables (destroy, place, contact, no push depth, "
        "prepare); every body's push list holds one of each (push_shapes.cpp: a segment from the right hand "
        "to the root, a triangle across the hips), which push nothing, and its contact list a segment and a "
        "triangle of part 22 far below the ground, which touch nothing");
}

}  // namespace fixture

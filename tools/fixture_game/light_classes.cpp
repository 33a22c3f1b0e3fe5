// The light type class table of the game image: the class each light type's
// set-up gives a light (the high byte of its sort key), by the role the light
// sets give each class: 0 and 1 a key light, 2 and 3 a light turned by its
// two angles, 4 a light that fades with the distance to the lit model, 5 a
// tint and 6 an ambient light.
#include <cstdint>

#include "game/records/image_constants.h"
#include "game/render/lights/light_records.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

void AddLightClasses(FixtureGame& game) {
    // By type: 1 the key light, 2 a turned light, 3 and 4 unused (their role's
    // class), 5 the tint, 6 the light that follows the camera, 7 the sector
    // light and 8 the point light (both fade with distance), 9 and 10 the pair.
    constexpr uint16_t kClassOfType[] = {0, 1, 2, 3, 4, 5, 3, 4, 4, 2, 2};
    for (uint32_t type = 0; type < sizeof kClassOfType / sizeof kClassOfType[0]; ++type)
        game.Put16(game::render::kLightTypeClassTableAddress + 2 * type, kClassOfType[type]);
    game.Note(
        "image: the light type class table (the key light class 1, turned lights 2, the camera's light 3, the "
        "sector and point lights 4, which fade with the distance to the lit model, the tint 5, the pair 2)");
    // The light sets' local lights stand this far out along their directions
    // and reach this far: a fighter's parts within the reach but outside a
    // part's sphere are lit by their distance.
    game.PutFloat(::game::image::kLocalLightDistance, 4.0f);
    game.PutFloat(::game::image::kLocalLightRange, 8.0f);
    game.Note("image: the light sets' local lights 4 units out along their directions, reaching 8 units");
}

}  // namespace fixture

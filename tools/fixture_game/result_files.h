// The result screens' values in the fixture game that no image address
// holds: a block of the fixture's own stretch of the image, which the
// headless world reads into the screens' named places before the game's boot,
// as it reads the boot's values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/debugtext/debug_text.h"
#include "game/frontend/results/result_draw.h"
#include "game/frontend/results/result_screens.h"
#include "guest/kit.h"

namespace fixture {

// The block (a page below the selection screen's values): the letters
// 'RSLT', then the result screens' floats in the order of ResultValues, then
// the debug text's colour palette the screens' colour numbers pick from.
inline constexpr uint32_t kResultValuesAddress = 0x82669000;
inline constexpr uint32_t kResultValuesMagic = 0x52534C54;  // "RSLT"

struct ResultValues {
    float titleBandDepth;  // the title band's depth, in front of the dimmed backdrop
    float iconX[2];        // fighter 0's and fighter 1's icon on the two-fighter result screens
    float iconY, iconZ;    // the icons' row and depth
    float iconHalfWidth, iconHalfHeight, iconExtent;
};
inline constexpr uint32_t kResultValuesFloatsOffset = 4;
inline constexpr uint32_t kResultPaletteOffset = 0x40;
inline constexpr uint32_t kResultPaletteColours = 21;
static_assert(kResultValuesFloatsOffset + sizeof(ResultValues) <= kResultPaletteOffset);

// The host-side values of the result screens, for the headless world to set
// before the boot runs, from the image's block (nothing when the image holds
// none): the title band's depth, where the two fighters' icons stand, and the
// debug text's colour palette (the screens print their counts and names in
// palette colours). False when the image holds no result values.
inline bool ApplyResultValues() {
    if (guest::Load32(kResultValuesAddress) != kResultValuesMagic) return false;
    constexpr uint32_t at = kResultValuesAddress + kResultValuesFloatsOffset;
    const auto f = [](size_t offset) { return guest::LoadFloat(at + static_cast<uint32_t>(offset)); };
    game::frontend::g_resultDrawImageData.bandDepth = f(offsetof(ResultValues, titleBandDepth));
    game::frontend::TwoFighterResultImageData& icons = game::frontend::g_twoFighterResultImageData;
    icons.x[0] = f(offsetof(ResultValues, iconX));
    icons.x[1] = f(offsetof(ResultValues, iconX) + 4);
    icons.y = f(offsetof(ResultValues, iconY));
    icons.z = f(offsetof(ResultValues, iconZ));
    icons.halfWidth = f(offsetof(ResultValues, iconHalfWidth));
    icons.halfHeight = f(offsetof(ResultValues, iconHalfHeight));
    icons.extent = f(offsetof(ResultValues, iconExtent));
    if (game::render::g_debugTextImageData.palette == 0)
        game::render::g_debugTextImageData.palette = kResultValuesAddress + kResultPaletteOffset;
    return true;
}

}  // namespace fixture

// The model draw's values in the fixture game that no image address holds:
// the class word the start-up gives the view records' render objects and
// the mesh storages' default vertex type codes and device primitive types,
// in a block of the fixture's own stretch of the image, which the headless
// world and the window program read into their named places before the
// game's start-up, as they read the viewer's. model_meshes.cpp writes the
// block with the render object's class table.
#pragma once

#include <cstdint>
#include <cstring>

#include "game/main/static_init.h"
#include "game/render/frame/render_setup_list.h"
#include "game/render/frame/view_setup.h"
#include "game/render/lights/light_records.h"
#include "game/render/mesh/geometry_storage.h"
#include "guest/kit.h"
#include "tools/fixture_game/frame_files.h"

namespace fixture {

// The block (a page of its own above the trails' tables): the letters
// 'MDRW', the render object's class word, the ten default type codes, then
// the primitive types of draw modes 0 (list) and 1 (strip), then the render
// object's fog slot, then the shadow pass's camera (near and far distances,
// field of view in degrees), the offset added to the light layer's shade and
// the shadow box's corners (a, b, c, d: from (a, b, a) to (c, d, c)), as
// floats; then the views' screen values (ViewImageData, in its field order:
// the screen's size and half size, the alpha per unit of intensity, the lens
// scale and aspects, the shift scales and the pixel-to-clip entries), as
// floats.
inline constexpr uint32_t kModelDrawValuesAddress = 0x82665000;
inline constexpr uint32_t kModelDrawValuesMagic = 0x4D445257;  // "MDRW"
inline constexpr uint32_t kModelDrawTypeCodes = game::render::kGeometryComponentCount;
inline constexpr uint32_t kModelDrawFogSlotWord = 2 + kModelDrawTypeCodes + 2;
inline constexpr uint32_t kModelDrawShadowWord = kModelDrawFogSlotWord + 1;
inline constexpr uint32_t kModelDrawShadowWords = 8;
inline constexpr uint32_t kModelDrawViewWord = kModelDrawShadowWord + kModelDrawShadowWords;
inline constexpr uint32_t kModelDrawViewWords = sizeof(game::render::ViewImageData) / 4;
inline constexpr uint32_t kModelDrawValuesWords = kModelDrawViewWord + kModelDrawViewWords;
static_assert(sizeof(game::render::ViewImageData) % 4 == 0);

// The host-side values of the model draw, copied from the image's block
// (each word big-endian there). False (nothing set) when the image holds
// none.
inline bool ApplyModelDrawValues() {
    const uint32_t at = kModelDrawValuesAddress;
    if (guest::Load32(at) != kModelDrawValuesMagic) return false;
    game::main::g_staticInitImageData.viewRenderClass = guest::Load32(at + 4);
    for (uint32_t j = 0; j < kModelDrawTypeCodes; ++j)
        game::render::g_geometryImageData.defaultTypeCodes[j] = guest::Load32(at + 8 + 4 * j);
    for (uint32_t m = 0; m < 2; ++m)
        game::render::g_geometryImageData.primitiveTypes[m] = guest::Load32(at + 8 + 4 * kModelDrawTypeCodes + 4 * m);
    game::render::g_lightImageData.renderObjectFogSlot = guest::Load32(at + 4 * kModelDrawFogSlotWord);
    const auto floatAt = [](uint32_t word) {
        const uint32_t bits = guest::Load32(kModelDrawValuesAddress + 4 * word);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    };
    const auto shadowFloat = [&](uint32_t k) { return floatAt(kModelDrawShadowWord + k); };
    game::render::RenderSetupImageData& setup = game::render::g_renderSetupImageData;
    setup.projectionPair[0] = shadowFloat(0);
    setup.projectionPair[1] = shadowFloat(1);
    setup.auxiliaryProjection = shadowFloat(2);
    setup.shadeOffset = shadowFloat(3);
    for (uint32_t k = 0; k < 4; ++k) setup.parameter[k] = shadowFloat(4 + k);
    // The views' screen values: the record holds floats only, in the block's order.
    float view[kModelDrawViewWords];
    for (uint32_t k = 0; k < kModelDrawViewWords; ++k) view[k] = floatAt(kModelDrawViewWord + k);
    std::memcpy(&game::render::g_viewImageData, view, sizeof view);
    return true;
}

}  // namespace fixture

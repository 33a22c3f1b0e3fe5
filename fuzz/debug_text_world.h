// The debug text layer set up for a harness: a font of 8 x 16 cells whose
// glyph tables hold the printable characters, the image data the layer reads,
// a view with identity matrices and the draw-command list over a buffer of
// the harness's choosing. Every address is the caller's.
#pragma once

#include <cstring>
#include <string>

#include "game/render/debugtext/debug_setup.h"
#include "game/render/debugtext/debug_text.h"
#include "game/records/image_constants.h"
#include "game/render/draw/command_list.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/view_records.h"
#include "guest/kit.h"

namespace fuzz {

struct DebugTextPlaces {
    guest::GuestAddress tables;         // six glyph tables of 4096 bytes
    guest::GuestAddress layout;         // the font's character layout
    guest::GuestAddress image;          // palette, icon styles, metrics, defaults (4 KiB)
    guest::GuestAddress view;           // a view record
    guest::GuestAddress commandBuffer;  // the draw-command list's buffer
};

inline void SetUpDebugTextWorld(const DebugTextPlaces& places) {
    using namespace game::framework;
    using guest::GuestAddress;
    const GuestAddress kTables = places.tables, kLayout = places.layout, kImage = places.image, kView = places.view,
                       kCommandBuffer = places.commandBuffer;
    game::render::DebugTextImageData& image = game::render::g_debugTextImageData;
    image.texelScaleX = image.texelScaleY = 1.0f / 256.0f;
    image.iconSize = 16.0f;
    image.iconAdvance = 2.0f;
    image.iconColourScale = 1.0f;
    image.defaultDepth = 10.0f;
    image.decimalStep = 0.1f;
    image.metricsFactor = 1.0f;
    image.colourUnit = 1.0f / 255.0f;
    image.iconSizeFactor = 16.0f;
    image.iconSortDepth = 5.0f;
    image.iconTexelU = image.iconTexelV = 1.0f / 256.0f;
    image.palette = kImage;
    for (uint32_t i = 0; i < 21 * 4; ++i) guest::StoreFloat(kImage + 4 * i, 0.01f * static_cast<float>(i));
    image.iconStyles = kImage + 0x200;
    for (uint32_t i = 0; i < 6; ++i) guest::Store32(kImage + 0x200 + 8 * i + 4, 0x100 + i);
    for (uint32_t j = 0; j < 6; ++j) {
        image.fontMetrics[j] = j % 2 == 0 ? kImage + 0x400 : 0;
    }
    for (uint32_t i = 0; i < 512; ++i) guest::Store8(kImage + 0x400 + i, static_cast<uint8_t>(i * 7 % 23));
    std::string layout;
    for (int c = 33; c < 127; ++c) layout.push_back(static_cast<char>(c));
    std::memcpy(guest::HostPtr(kLayout), layout.c_str(), layout.size() + 1);
    for (uint32_t j = 0; j < game::render::kDebugFontSlotCount; ++j) {
        game::render::DebugFontSlot& slot = game::render::DebugFontSlots()[j];
        std::memset(&slot, 0, sizeof slot);
        slot.layout = kLayout;
        slot.cellWidth = 8;
        slot.cellHeight = 16;
        slot.cellsPerRow = 16;
        slot.shift = j == 3 ? 3.0f : 0.0f;
        GuestAddress table = kTables + 4096 * (j < 5 ? j : 4);
        guest::Store32(game::render::kDebugGlyphTablesAddress + 4 * j, table);
        BuildGlyphTable(game::render::DebugFontSlots() + j, table, j < 5 ? 1u : 0u);
    }
    game::render::DebugTextSettings& d = *game::render::DebugSettings().Get();
    std::memset(&d, 0, sizeof d);
    d.enabled = 1;
    d.mode = 1;
    d.bucket = 2;
    d.scaleX = d.scaleY = 1.0f;
    d.depth = 10.0f;
    d.glyphWidth = d.columnWidth = 8.0f;
    d.glyphHeight = d.lineHeight = 16.0f;
    d.quadWidth = 9.0f;
    d.quadHeight = 17.0f;
    image.defaults = kImage + 0x800;
    std::memcpy(guest::HostPtr(image.defaults), &d, sizeof d);

    guest::StoreFloat(game::render::kNearDepthLimitAddress, 0.25f);
    guest::StoreFloat(game::render::kFarDepthLimitAddress, 1000.0f);
    guest::StoreFloat(::game::image::kMapOneScale, 4096.0f);
    guest::Store32(game::render::kCurrentViewAddress, kView);
    // Every matrix of the view is the identity.
    const GuestAddress identity = kView + 0x1400;
    for (uint32_t i = 0; i < 4; ++i) guest::StoreFloat(identity + 20 * i, 1.0f);
    for (uint32_t offset = 1644; offset <= 1688; offset += 4) guest::Store32(kView + offset, identity);
    game::render::CommandList()->bufferStart = kCommandBuffer;
    game::render::InitCommandList(game::render::CommandList());
}

}  // namespace fuzz

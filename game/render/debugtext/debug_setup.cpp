// The debug text layer's state: glyph tables, shifted characters, defaults.
#include "game/render/debugtext/debug_setup.h"

#include <cstring>

#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_scalar.h"
#include "game/render/materials/texture_sets.h"

namespace game::render {

void LoadDebugFontTextures(GuestAddress source, uint32_t size) {
    Store32(kDebugFontTextureSetAddress, render::LoadTextureSet(source, size).Address());
}
GUEST_ROUTINE_AT(0x821E9CF8, LoadDebugFontTextures);

void BuildGlyphTable(GuestPtr<DebugFontSlot> slot, GuestAddress table, uint32_t clear) {
    const DebugTextImageData& image = g_debugTextImageData;
    float originX = static_cast<float>(static_cast<uint32_t>(slot->originX) + slot->gapX);
    float originY = static_cast<float>(static_cast<uint32_t>(slot->originY) + slot->gapY);
    float cellW = static_cast<float>(slot->cellWidth);
    float cellH = static_cast<float>(slot->cellHeight);
    const float firstLeft = originX - 0.5f, firstRight = originX + cellW + 0.5f;
    float left = firstLeft, right = firstRight;
    float top = originY - 0.5f, bottom = originY + cellH + 0.5f;
    const float stepX = static_cast<float>(slot->cellWidth + slot->gapX);
    const float stepY = static_cast<float>(slot->cellHeight + slot->gapY);
    GuestPtr<DebugGlyphEntry> entries(table);
    auto store = [&](uint32_t code) {
        entries[code].u0 = left * image.texelScaleX;
        entries[code].v0 = top * image.texelScaleY;
        entries[code].u1 = right * image.texelScaleX;
        entries[code].v1 = bottom * image.texelScaleY;
    };
    bool defined[256] = {};
    if (clear != 0) {
        for (uint32_t k = 0; k < 256; ++k) store(k);
    }
    uint32_t row = slot->cellsPerRow;
    // Departure: a slot whose image gives no
    // layout string has no cells (instead of reading the null page).
    for (GuestAddress at = slot->layout; at != 0; ++at) {
        uint8_t k = Load8(at);
        if (k == 0) break;
        store(k);
        defined[k] = true;
        if (slot->lowerCase == 0 && k >= 'A' && k <= 'Z') {
            std::memcpy(&entries[k + 32u], &entries[k], sizeof(DebugGlyphEntry));
            defined[k + 32u] = true;
        }
        // A slot with no cells per row keeps all its cells on one row.
        if (row != 0 && --row == 0) {
            row = slot->cellsPerRow;
            top += stepY;
            bottom += stepY;
            left = firstLeft;
            right = firstRight;
        } else {
            left += stepX;
            right += stepX;
        }
    }
    uint8_t d = slot->defaultChar;
    if (clear != 0 && d != 0) {
        for (uint32_t k = 0; k < 256; ++k)
            if (!defined[k]) std::memcpy(&entries[k], &entries[d], sizeof(DebugGlyphEntry));
    }
}
GUEST_ROUTINE(BuildGlyphTable);

void InitDebugText() {
    for (uint32_t j = 0; j < 5; ++j) Store32(kDebugGlyphTablesAddress + 4 * j, framework::AlignedAlloc16(4096));
    std::memset(HostPtr(kDebugShiftedCharsAddress), 0, 256);
    if (GuestAddress list = g_debugTextImageData.shiftedCharList; list != 0) {
        for (uint8_t k; (k = Load8(list)) != 0; ++list) Store8(kDebugShiftedCharsAddress + k, 1);
    }
    for (uint32_t j = 0; j < kDebugFontSlotCount; ++j) {
        GuestAddress table = Load32(kDebugGlyphTablesAddress + 4 * (j < 4 ? j : 4));
        BuildGlyphTable(DebugFontSlots() + j, table, j < 5 ? 1u : 0u);
    }
    Store32(kDebugGlyphTablesAddress + 4 * 5, Load32(kDebugGlyphTablesAddress + 4 * 4));
    if (g_debugTextImageData.defaults != 0)
        std::memcpy(HostPtr(kDebugTextSettingsAddress), HostPtr(g_debugTextImageData.defaults),
                    sizeof(DebugTextSettings));
}
GUEST_ROUTINE(InitDebugText);

float GetDebugTextDepth() { return DebugSettings()->depth; }
GUEST_ROUTINE(GetDebugTextDepth);

}  // namespace game::render

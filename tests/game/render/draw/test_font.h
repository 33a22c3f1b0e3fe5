// The screen font's image constants the text tests lay text out with: cells
// of 20, half-width characters at half the cell, and single bytes mapped to
// the full-width digits and letters (anything else to one symbol).
#pragma once

#include <cstdint>

#include "game/render/draw/text_layout.h"

namespace game::render::testing {

inline void FillTestFontImageData() {
    TextLayoutImageData& font = g_textLayoutImageData;
    font.contextClass = 0x82001234;
    font.glyphCellSize = 20.0f;
    font.spaceAdvanceProportional = 10.0f;
    font.glyphTexelBottom = 19.5f;
    font.fallbackCellX = 941.0f;
    font.halfWidthScale = 0.5f;
    font.wideAdvanceThreshold = 16.0f;
    font.narrowGlyphGap = 2.0f;
    font.narrowDigitGap = 1.0f;
    font.iconWidth = 16.0f;
    font.markerLift = 4.0f;
    for (uint32_t c = 0x20; c < 0xE0; ++c) {
        uint16_t code = 0x8145;
        if (c == ' ') code = 0x8140;
        else if (c >= '0' && c <= '9') code = static_cast<uint16_t>(0x824F + (c - '0'));
        else if (c >= 'A' && c <= 'Z') code = static_cast<uint16_t>(0x8260 + (c - 'A'));
        else if (c >= 'a' && c <= 'z') code = static_cast<uint16_t>(0x8281 + (c - 'a'));
        font.singleByteCodeTable[c - 0x20] = code;
    }
}

}  // namespace game::render::testing

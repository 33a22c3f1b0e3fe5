// Labels drawn through the debug text: a character's name aligned at a
// position, and one of two fixed labels.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::text {

inline constexpr uint32_t kCharacterNameCount = 33;
inline constexpr uint32_t kLabelAlignLeft = 0;
inline constexpr uint32_t kLabelAlignCentre = 1;
inline constexpr uint32_t kLabelAlignRight = 2;

// ---- game-image data named by its role (host memory) -----------------------
struct DebugLabelImageData {
    GuestAddress characterNames = 0;    // CharacterNameTextTable: 33 text pointers, any of them 0
    GuestAddress controlFormat = 0;     // x, y (doubles), value, colour entry, scale x, y (doubles), 1
    GuestAddress labelFormats[2] = {};  // s1, s2 (doubles), style, 9, s3 (double)
};
inline DebugLabelImageData g_debugLabelImageData;

// Draws the name of `character` at (x, y) aligned left, centred or right, in
// the colour of `style` (an entry number below 21, else an entry address).
// Also called DrawCharacterName.
void DrawCharacterNameLabel(uint32_t character, int32_t value, uint32_t style, uint32_t align, float x, float y,
                            float scaleX, float scaleY);  // guest 0x82114C68
// Draws the first (selector 0) or second fixed label at (x, y). The attract showcase draws its caption with the
// second. Also called DrawScreenText.
void DrawDebugLabel(uint32_t selector, float x, float y, GuestAddress style, float s1, float s2,
                    float s3);  // guest 0x82115808

}  // namespace game::text

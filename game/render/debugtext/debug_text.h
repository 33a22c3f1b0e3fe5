// The on-screen debug text layer: its settings record, font slots and glyph
// tables, the formatter with its style escapes, the print family, the run
// emitter and measurer, and the list of icons that text places.
//
// The print routines are variadic in the console's way: after their fixed
// arguments come the values the format needs, each in its own 8-byte
// argument slot (integers and addresses in the slot's low word, doubles as
// their 64-bit pattern). A C++ caller with values calls the routine's address
// with them through CallGuest, passing doubles as their bit patterns in
// integer slots (CallGuest puts a double only in a float register, which a
// variadic routine does not read). The routines spill r3..r10 into their
// argument save area so that the values form one contiguous list.
//
// A format is read as format text: escapes in it read arguments. Text that is
// data (names, labels, lines) goes through the literal forms, which print it
// through a "%s" of their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/framework_data.h"
#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::render {

// ---- guest records ----------------------------------------------------------

// The live style of the debug text.
struct DebugTextSettings {
    uint8_t fontSlot;           // +0x00  0..5
    uint8_t textureIndex;       // +0x01  texture of DebugFontTextureSet
    uint8_t pad_02[2];          // +0x02
    uint8_t proportional;       // +0x04  nonzero: advance by the slot's metrics
    uint8_t mode;               // +0x05  DebugTextModeTable / DebugIconStyles entry
    uint8_t bucket;             // +0x06  draw-order bucket (never 0 after the bucket escape)
    uint8_t enabled;            // +0x07  nonzero: the print routines draw
    be<float> scaleX;           // +0x08
    be<float> scaleY;           // +0x0C
    be<float> cursorX;          // +0x10
    be<float> cursorY;          // +0x14
    be<float> depth;            // +0x18  a view distance
    be<uint32_t> word1C;        // +0x1C
    framework::Float4 colour;   // +0x20  red, green, blue, alpha 0..1
    framework::Float4 pen;      // +0x30  projected pen x, y, depth value, w
    be<float> glyphWidth;       // +0x40
    be<float> glyphHeight;      // +0x44
    be<float> quadWidth;        // +0x48
    be<float> quadHeight;       // +0x4C
    be<float> columnWidth;      // +0x50
    be<float> lineHeight;       // +0x54
    be<uint32_t> packedColour;  // +0x58  0xRRGGBBAA
    be<float> shift;            // +0x5C  vertical shift of the shifted characters
};
static_assert(offsetof(DebugTextSettings, mode) == 5 && offsetof(DebugTextSettings, enabled) == 7);
static_assert(offsetof(DebugTextSettings, scaleX) == 8 && offsetof(DebugTextSettings, cursorX) == 16);
static_assert(offsetof(DebugTextSettings, depth) == 24 && offsetof(DebugTextSettings, word1C) == 28);
static_assert(offsetof(DebugTextSettings, colour) == 32 && offsetof(DebugTextSettings, pen) == 48);
static_assert(offsetof(DebugTextSettings, glyphWidth) == 64 && offsetof(DebugTextSettings, quadWidth) == 72);
static_assert(offsetof(DebugTextSettings, columnWidth) == 80 && offsetof(DebugTextSettings, lineHeight) == 84);
static_assert(offsetof(DebugTextSettings, packedColour) == 88 && offsetof(DebugTextSettings, shift) == 92);
static_assert(sizeof(DebugTextSettings) == 96);

// One bitmap font laid out as a grid of cells in the font texture.
struct DebugFontSlot {
    be<uint32_t> word00;   // +0x00
    be<uint32_t> layout;   // +0x04  the grid's characters, NUL-terminated
    be<float> shift;       // +0x08
    be<uint16_t> originX;  // +0x0C
    be<uint16_t> originY;  // +0x0E
    uint8_t cellWidth;     // +0x10
    uint8_t cellHeight;    // +0x11
    uint8_t cellsPerRow;   // +0x12
    uint8_t gapX;          // +0x13
    uint8_t gapY;          // +0x14
    uint8_t lowerCase;     // +0x15
    uint8_t defaultChar;   // +0x16
    uint8_t pad_17;        // +0x17
};
static_assert(offsetof(DebugFontSlot, shift) == 8 && offsetof(DebugFontSlot, originY) == 14);
static_assert(offsetof(DebugFontSlot, cellWidth) == 16 && offsetof(DebugFontSlot, defaultChar) == 22);
static_assert(sizeof(DebugFontSlot) == 24);

// The texture rectangle of one character code.
struct DebugGlyphEntry {
    be<float> u0, v0, u1, v1;  // +0x00
};
static_assert(sizeof(DebugGlyphEntry) == 16);

// The run state of one formatter call.
struct DebugTextRun {
    be<float> penLeft;           // +0x00
    be<float> penTop;            // +0x04
    be<float> penRight;          // +0x08
    be<float> penBottom;         // +0x0C
    be<float> extraSpacing;      // +0x10
    be<uint32_t> slot;           // +0x14  DebugFontSlot
    be<uint32_t> glyphTable;     // +0x18
    be<uint32_t> metrics;        // +0x1C
    be<float> lineStartX;        // +0x20
    be<float> startY;            // +0x24
    be<float> depth;             // +0x28
    be<uint32_t> word2C;         // +0x2C
    be<uint32_t> dirty;          // +0x30  the pen must be projected again
    be<float> penDepth;          // +0x34
    be<float> shift;             // +0x38
    be<uint32_t> includeToggle;  // +0x3C
    uint8_t pending;             // +0x40  the last advance carried extra spacing
    uint8_t pad_41[3];           // +0x41
    be<float> widest;            // +0x44  measure mode
    uint8_t pad_48[8];           // +0x48
};
static_assert(offsetof(DebugTextRun, extraSpacing) == 16 && offsetof(DebugTextRun, lineStartX) == 32);
static_assert(offsetof(DebugTextRun, dirty) == 48 && offsetof(DebugTextRun, penDepth) == 52);
static_assert(offsetof(DebugTextRun, includeToggle) == 60 && offsetof(DebugTextRun, pending) == 64);
static_assert(offsetof(DebugTextRun, widest) == 68);
static_assert(sizeof(DebugTextRun) == 80);

// The payload of a kind-16 render command, followed by its glyph records.
struct DebugTextCommand {
    uint8_t textureIndex;    // +0x00
    uint8_t mode;            // +0x01
    uint8_t proportional;    // +0x02
    uint8_t byte03;          // +0x03
    be<uint32_t> count;      // +0x04
    be<uint32_t> colour;     // +0x08
    be<float> depth;         // +0x0C
    be<float> quadWidth;     // +0x10
    be<float> quadHeight;    // +0x14
    be<float> scaleX;        // +0x18
    be<float> scaleY;        // +0x1C
    be<float> extraSpacing;  // +0x20
    uint8_t pad_24[12];      // +0x24
};
static_assert(offsetof(DebugTextCommand, count) == 4 && offsetof(DebugTextCommand, depth) == 12);
static_assert(offsetof(DebugTextCommand, extraSpacing) == 32);
static_assert(sizeof(DebugTextCommand) == 48);

struct DebugGlyphRecord {
    be<float> x0, y0, x1, y1;  // +0x00
    be<uint32_t> entry;        // +0x10  the character's DebugGlyphEntry
};
static_assert(sizeof(DebugGlyphRecord) == 20);

// One icon waiting to be drawn.
struct DebugItem {
    be<uint32_t> styleHigh;  // +0x00  the style word's two halves: only its last
    be<uint32_t> styleLow;   // +0x04  byte (draw mode) is used
    be<float> x;             // +0x08
    be<float> y;             // +0x0C
    be<float> width;         // +0x10  icon-size units
    be<float> height;        // +0x14
    be<uint32_t> colour;     // +0x18  0xRRGGBBAA
    be<uint32_t> icon;       // +0x1C  0..11
};
static_assert(offsetof(DebugItem, styleLow) == 4 && offsetof(DebugItem, x) == 8 && offsetof(DebugItem, colour) == 24 &&
              offsetof(DebugItem, icon) == 28);
static_assert(sizeof(DebugItem) == 32);

inline constexpr uint32_t kDebugItemCapacity = 12;

struct DebugItemList {
    DebugItem items[kDebugItemCapacity];  // +0x000
    be<uint32_t> count;                   // +0x180
    be<uint32_t> word184;                 // +0x184
    uint8_t tableBuilt;                   // +0x188
    uint8_t pad_189[3];                   // +0x189
    be<float> depthOverride;              // +0x18C  0.0: the debug text depth
    be<uint32_t> iconTextures;            // +0x190  TextureSetHolder of the icons
};
static_assert(offsetof(DebugItemList, count) == 384 && offsetof(DebugItemList, tableBuilt) == 392);
static_assert(offsetof(DebugItemList, depthOverride) == 396 && offsetof(DebugItemList, iconTextures) == 400);
static_assert(sizeof(DebugItemList) == 404);

// The payload of a kind-18 render command.
struct DebugIconCommand {
    be<float> x0;           // +0x00
    be<float> y0;           // +0x04
    be<float> depth;        // +0x08
    be<uint32_t> word0C;    // +0x0C
    be<float> x1;           // +0x10
    be<float> y1;           // +0x14
    be<float> depth2;       // +0x18
    be<uint32_t> word1C;    // +0x1C
    be<uint32_t> colour;    // +0x20
    be<uint32_t> drawMode;  // +0x24  draw-mode byte in the top byte
    be<uint32_t> icon;      // +0x28
};
static_assert(offsetof(DebugIconCommand, x1) == 16 && offsetof(DebugIconCommand, colour) == 32);
static_assert(offsetof(DebugIconCommand, icon) == 40);
static_assert(sizeof(DebugIconCommand) == 44);

// The screen vertex the text and icon handlers write: four per quad.
struct DebugTextVertex {
    be<float> x, y, z, w;               // +0x00
    be<float> red, green, blue, alpha;  // +0x10  0..1
    be<float> u, v;                     // +0x20
};
static_assert(offsetof(DebugTextVertex, red) == 16 && offsetof(DebugTextVertex, u) == 32);
static_assert(sizeof(DebugTextVertex) == 40);

// ---- globals ----------------------------------------------------------------

inline constexpr GuestAddress kDebugTextSettingsAddress = 0x8252FDF0;
inline constexpr GuestAddress kDebugFontSlotsAddress = kDebugTextSettingsAddress + sizeof(DebugTextSettings);
inline constexpr uint32_t kDebugFontSlotCount = 6;
// The word holding the TextureSetHolder of the font textures.
inline constexpr GuestAddress kDebugFontTextureSetAddress = 0x825A1E10;
// Globals with no known place in the image, in the framework's data page.
inline constexpr GuestAddress kDebugGlyphTablesAddress = framework::kFrameworkDataPage + 0x3000;     // six words
inline constexpr GuestAddress kDebugShiftedCharsAddress = framework::kFrameworkDataPage + 0x3020;    // 256 bytes
inline constexpr GuestAddress kDebugIncludeBuffersAddress = framework::kFrameworkDataPage + 0x3120;  // two of 512
inline constexpr uint32_t kDebugIncludeBufferSize = 512;
inline constexpr GuestAddress kDebugLiteralFormatAddress = framework::kFrameworkDataPage + 0x3520;  // "%s"
inline constexpr uint32_t kDebugRunBufferSize = 1024;

inline GuestPtr<DebugTextSettings> DebugSettings() { return GuestPtr<DebugTextSettings>(kDebugTextSettingsAddress); }
inline GuestPtr<DebugFontSlot> DebugFontSlots() { return GuestPtr<DebugFontSlot>(kDebugFontSlotsAddress); }
inline GuestPtr<DebugItemList> DebugItems() { return GuestPtr<DebugItemList>(framework::kDebugItemListAddress); }

// ---- game-image data named by its role (host memory) -----------------------
// Filled by the image loader or by tests; the tables are guest addresses of
// the image's read-only data.
struct DebugTextImageData {
    GuestAddress defaults = 0;         // DebugTextDefaults, 96 bytes
    GuestAddress shiftedCharList = 0;  // DebugShiftedCharList, NUL-terminated
    GuestAddress fontMetrics[6] = {};  // DebugFontMetrics
    GuestAddress palette = 0;          // DebugColourPalette, 21 x four float
    GuestAddress iconStyles = 0;       // DebugIconStyles, six 8-byte entries
    GuestAddress modeTable = 0;        // DebugTextModeTable, modeCount words
    uint32_t modeCount = 0;
    GuestAddress resetFormat = 0;       // applied by ResetDebugText
    GuestAddress styleResetFormat = 0;  // applied by ResetDebugTextStyle
    GuestAddress placementFormat = 0;   // applied by DebugPrintPlaced
    float resetConstants[3] = {};       // passed by ResetDebugText
    float styleConstant1 = 0.0f;        // c1 of ResetDebugTextStyle
    float texelScaleX = 0.0f;           // grid pixels to texture coordinates
    float texelScaleY = 0.0f;
    float iconSize = 0.0f;  // K of the icon escapes
    float iconAdvance = 0.0f;
    float iconColourScale = 0.0f;
    float defaultDepth = 0.0f;  // the depth escape's value for d <= 0
    float decimalStep = 0.0f;   // weight step of inline fraction digits
    float measureStart = 0.0f;  // first widest line of a measure
    float metricsFactor = 0.0f;
    float colourUnit = 0.0f;      // maps the byte 255 to 1.0
    float iconSizeFactor = 0.0f;  // S of the icon commands
    float iconSortDepth = 0.0f;
    float iconTexelU = 0.0f;  // icon grid pixels to texture coordinates
    float iconTexelV = 0.0f;
    // The screen text channel and its glyph batches.
    float screenTextDepth = 0.0f;        // default depth of a pass
    float screenLineHeight = 0.0f;       // H of ScreenTextExtent
    float screenCentringMargin = 0.0f;   // M of the centred print
    float outlineStep = 0.0f;            // T of the outline copies
    float textQuadSortDepth = 0.0f;      // sort depth of every glyph batch
    GuestAddress textQuadModeTable = 0;  // TextQuadModeTable, textQuadModeCount bytes
    // Bytes of the font texture data ScreenTextState +0x34 names: they come
    // with that data, the state record has no room for them.
    uint32_t screenFontTextureBytes = 0;
    uint32_t textQuadModeCount = 0;
    char hexLower[17] = "0123456789abcdef";
    char hexUpper[17] = "0123456789ABCDEF";
};
inline DebugTextImageData g_debugTextImageData;

// ---- formatter ------------------------------------------------------------------

// The number of argument slots a variadic print passes to
// FormatDebugTextWithSlots (debug_format.h): it cannot know its count.
inline constexpr uint32_t kDebugArgumentsUnbounded = 0xFFFFFFFFu;

}  // namespace game::render

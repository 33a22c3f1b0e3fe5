// The strip command recorders: a strip draw node (a task node whose work area
// holds a point array and its drawing settings) becomes one command of the
// draw-command list, its points emitted as one or more vertex strips.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/vectors.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::render {

inline constexpr uint32_t kScreenStripKind = 12;
inline constexpr uint32_t kScreenStripAltKind = 13;  // draw type 12
inline constexpr uint32_t kTexturedStripKind = 14;
inline constexpr uint32_t kColouredStripKind = 15;  // draw type 10

// The payload of kinds 12 to 15: this header, then the vertices.
struct StripCommand {
    be<uint32_t> firstMatrix;           // +0x00  transform slot 1
    be<uint32_t> secondMatrix;          // +0x04  transform slot 2
    be<uint32_t> textureHolder;         // +0x08
    be<uint16_t> textureIndex;          // +0x0C
    be<uint16_t> secondTextureByte;     // +0x0E
    be<uint32_t> stripCount;            // +0x10
    be<float> rangeValue;               // +0x14  the node's depth scale
    be<uint32_t> blendWord;             // +0x18
    uint8_t rangeFlag;                  // +0x1C
    uint8_t transformedFlag;            // +0x1D
    uint8_t colourMode;                 // +0x1E
    uint8_t unwritten_1F;               // +0x1F
    framework::Matrix44 firstStorage;   // +0x20
    framework::Matrix44 secondStorage;  // +0x60
    be<float> detail;                   // +0xA0
    uint8_t unwritten_A4[12];           // +0xA4
};
static_assert(offsetof(StripCommand, stripCount) == 16 && offsetof(StripCommand, blendWord) == 24);
static_assert(offsetof(StripCommand, rangeFlag) == 28 && offsetof(StripCommand, colourMode) == 30);
static_assert(offsetof(StripCommand, firstStorage) == 32 && offsetof(StripCommand, secondStorage) == 96);
static_assert(offsetof(StripCommand, detail) == 160);
static_assert(sizeof(StripCommand) == 176);

struct StripVertex {
    be<float> x;              // +0x00
    be<float> y;              // +0x04
    be<float> z;              // +0x08
    be<uint32_t> colour;      // +0x0C
    be<float> u;              // +0x10
    be<float> v;              // +0x14
    be<uint32_t> stripCount;  // +0x18  vertices of the strip in its first vertex, else 0
};
static_assert(offsetof(StripVertex, colour) == 12 && offsetof(StripVertex, stripCount) == 24);
static_assert(sizeof(StripVertex) == 28);

struct StripPoint {
    be<float> u;               // +0x00
    be<float> v;               // +0x04
    be<uint32_t> word08;       // +0x08
    be<uint32_t> breakFlag;    // +0x0C  non-zero starts a new strip
    be<float> x;               // +0x10
    be<float> y;               // +0x14
    be<float> z;               // +0x18
    be<uint32_t> word1C;       // +0x1C
    framework::Float4 colour;  // +0x20
    uint8_t unread_30[16];     // +0x30
};
static_assert(offsetof(StripPoint, breakFlag) == 12 && offsetof(StripPoint, x) == 16);
static_assert(offsetof(StripPoint, colour) == 32);
static_assert(sizeof(StripPoint) == 64);

// The strip draw settings in the task node's work area (the node's flags
// word, +0x10 of the node, holds the draw type in its low five bits). The
// framework's strip-node set-up fills them in this order.
struct StripDrawWork {
    be<uint32_t> blendHigh;      // +0x00  high half of the 64-bit blend field
    be<uint32_t> blendWord;      // +0x04
    be<uint16_t> pointCount;     // +0x08  fewer than 3 draw nothing
    uint8_t depthMode;           // +0x0A  commit mode (0 runs the command at once)
    uint8_t colourMode;          // +0x0B
    be<uint32_t> points;         // +0x0C  StripPoint array; 0 draws nothing
    be<uint32_t> nodeMatrix;     // +0x10  the node's Matrix44 (local to world)
    be<uint32_t> textureHolder;  // +0x14
    uint8_t textureIndex;        // +0x18
    uint8_t bytes19[3];          // +0x19
    uint8_t secondTextureByte;   // +0x1C
    uint8_t matrixMode;          // +0x1D
    uint8_t enabled;             // +0x1E
    uint8_t stripFlags;          // +0x1F  bit 3: the command's range flag
    be<float> uOffset;           // +0x20
    be<float> vOffset;           // +0x24
    be<float> depthScale;        // +0x28
    be<float> meanDepth;         // +0x2C  written back
};
static_assert(offsetof(StripDrawWork, pointCount) == 8 && offsetof(StripDrawWork, points) == 12);
static_assert(offsetof(StripDrawWork, textureIndex) == 0x18 && offsetof(StripDrawWork, secondTextureByte) == 0x1C);
static_assert(offsetof(StripDrawWork, stripFlags) == 0x1F && offsetof(StripDrawWork, meanDepth) == 0x2C);
static_assert(sizeof(StripDrawWork) == 0x30);

// Kind 13 for draw type 12, else kind 12: screen-space points.
void RecordScreenStrip(GuestPtr<framework::TaskNode> node);
// Kind 15 for draw type 10, else kind 14 (textured).
void RecordWorldStrip(GuestPtr<framework::TaskNode> node);

// Fills the node's strip draw settings: blend, point count, points (0: the
// node's own storage behind the settings), node matrix or corner list,
// texture holder and index, the two texture bytes, depth and matrix modes,
// enabled; the colour mode 0. Answers the point array.
GuestAddress InitStripDrawNode(GuestPtr<framework::TaskNode> node, uint64_t blend, uint32_t pointCount,
                               GuestAddress points, GuestAddress nodeMatrix, GuestAddress textureHolder,
                               uint32_t textureIndex, uint32_t secondTextureByte, uint32_t byte1A, uint32_t depthMode,
                               uint32_t matrixMode, uint32_t enabled);

}  // namespace game::render

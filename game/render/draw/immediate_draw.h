// The immediate draw routines: the small calls the HUD, the menus, the
// effects and the debug displays make to put lines, rectangles, polygons,
// triangles, spheres and point markers into the current view pass. Each
// records commands into the draw-command list with a depth key; nothing here
// touches the graphics device. Screen-space commands take x and y in pixels of
// the 1280 x 720 frame and z as a view distance.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/vectors.h"
#include "guest/kit.h"

namespace game::render {

// Command kinds recorded here.
inline constexpr uint32_t kScreenLineKind = 0;
inline constexpr uint32_t kWorldLineKind = 1;
inline constexpr uint32_t kScreenRectKind = 2;
inline constexpr uint32_t kPolygonKind = 3;
inline constexpr uint32_t kSphereKind = 6;

// Game-image constants of the point marker and the colour scale.
inline constexpr GuestAddress kMarkerStemAddress = image::kAt82003F88;       // E: stem length
inline constexpr GuestAddress kMarkerHalfWidthAddress = image::kAt8200DED4;  // F: arrowhead half width
inline constexpr GuestAddress kMarkerHeadAddress = image::kAt82006934;       // G: arrowhead length
inline constexpr GuestAddress kMarkerCrossAddress = image::kAt8200091C;      // R: half size of the cross

// Kind 0, 48 bytes.
struct ScreenLineCommand {
    be<float> a[4];             // +0x00  x, y, z, 1.0
    be<float> b[4];             // +0x10
    be<uint32_t> colourA;       // +0x20
    be<uint32_t> colourB;       // +0x24
    be<uint32_t> mode;          // +0x28  blend mode of the line
    be<uint32_t> unwritten_2C;  // +0x2C
};
static_assert(offsetof(ScreenLineCommand, colourA) == 32 && offsetof(ScreenLineCommand, mode) == 40);
static_assert(sizeof(ScreenLineCommand) == 48);

// Kind 1, 40 bytes.
struct WorldLineCommand {
    be<float> a[3];          // +0x00
    be<uint32_t> colourA;    // +0x0C
    be<float> b[3];          // +0x10
    be<uint32_t> colourB;    // +0x1C
    be<uint32_t> mode;       // +0x20
    be<float> depthDivisor;  // +0x24
};
static_assert(offsetof(WorldLineCommand, colourA) == 12 && offsetof(WorldLineCommand, b) == 16);
static_assert(offsetof(WorldLineCommand, depthDivisor) == 36);
static_assert(sizeof(WorldLineCommand) == 40);

// Kind 2, 72 bytes.
struct ScreenRectCommand {
    be<float> corners[4][4];  // +0x00  (x, y), (x + w, y), (x + w, y + h), (x, y + h); z; 1.0
    be<uint32_t> colour;      // +0x40
    be<uint32_t> mode;        // +0x44
};
static_assert(offsetof(ScreenRectCommand, colour) == 64 && offsetof(ScreenRectCommand, mode) == 68);
static_assert(sizeof(ScreenRectCommand) == 72);

// Kind 3: this header, then `count` vertices.
struct PolygonCommand {
    be<uint32_t> mode;          // +0x00
    be<uint32_t> count;         // +0x04  3 or more
    be<uint32_t> unwritten[2];  // +0x08
};
static_assert(sizeof(PolygonCommand) == 16);

struct PolygonVertex {
    be<float> x;          // +0x00
    be<float> y;          // +0x04
    be<float> z;          // +0x08  the stored depth
    be<uint32_t> colour;  // +0x0C
};
static_assert(offsetof(PolygonVertex, colour) == 12);
static_assert(sizeof(PolygonVertex) == 16);

// Kind 6, 76 bytes: a unit sphere placed by a matrix.
struct SphereCommand {
    framework::Matrix44 matrix;  // +0x00  the last row holds the position
    be<uint32_t> colour;         // +0x40
    be<uint32_t> mode;           // +0x44
    be<float> depthDivisor;      // +0x48  1.0 when the caller's was not positive
};
static_assert(offsetof(SphereCommand, colour) == 64 && offsetof(SphereCommand, depthDivisor) == 72);
static_assert(sizeof(SphereCommand) == 76);

using framework::Float4;
using framework::Matrix44;

// 13 routines in guest-address order, then those reached by placeholder.

// Word +100 of `object` := GetSetEntry(set, index); byte +108 := 1.
void AssignSetEntry(GuestAddress object, GuestAddress set, int32_t index);  // guest 0x821E7888
// Clamps `mode` to 0..3, makes it the list's sort mode with its depth map and
// answers the map's scale. Also called SetCommandDepthMode, SetFrameRateMode and SelectDrawLayer
// (the selection screen's rectangles between modes 0 and 1).
float SetCommandListMode(int32_t mode);  // guest 0x821E78C8
// (x / w, y / w, w, 1) of the point through the view's screen
// view-projection: 0; 1 (and the clip values) when w is below the near limit.
uint32_t ProjectWorldPointToScreen(GuestPtr<Float4> out, GuestPtr<Float4> point);  // guest 0x821E7948
// Kind 2 from a corner (x, y, z; w only for the key z / w).
void RecordScreenRect(GuestPtr<Float4> corner, float width, float height, uint32_t colour,
                      uint32_t mode);  // guest 0x821E7B28
void DrawPolygonFloatColours(int32_t count, GuestPtr<Float4> positions, GuestPtr<Float4> colours, uint32_t mode,
                             float depthDivisor);  // guest 0x821E7C08
void DrawPolygonPackedColours(int32_t count, GuestPtr<Float4> vertices, GuestPtr<be<uint32_t>> colours, uint32_t mode,
                              float depthScale);  // guest 0x821E7D98
// A cross, a stem and an arrowhead at the projected point.
// Also called DrawPointMarker.
void DrawWorldPointMarker(GuestPtr<Float4> point, uint32_t colour);                     // guest 0x821E8450
void DrawLine(GuestPtr<Float4> a, GuestPtr<Float4> b, uint32_t colour, uint32_t mode);  // guest 0x821E8678
void DrawLineTwoColours(GuestPtr<Float4> a, GuestPtr<Float4> b, uint32_t colourA, uint32_t colourB,
                        uint32_t mode);  // guest 0x821E8680
void DrawScreenRectAt(float x, float y, float z, float width, float height, uint32_t colour,
                      uint32_t flag);  // guest 0x821E8688
void DrawScreenRectColour(float x, float y, float z, float width, float height, GuestPtr<Float4> colour,
                          uint32_t mode);  // guest 0x821E86D8
void DrawTriangle(GuestPtr<Float4> p1, GuestPtr<Float4> p2, GuestPtr<Float4> p3, uint32_t colour1, uint32_t colour2,
                  uint32_t colour3, uint32_t mode, float depthScale);  // guest 0x821E8750
void DrawTriangleFloatColours(GuestPtr<Float4> p1, GuestPtr<Float4> p2, GuestPtr<Float4> p3, GuestPtr<Float4> colour1,
                              GuestPtr<Float4> colour2, GuestPtr<Float4> colour3, uint32_t mode,
                              float depthScale);                                             // guest 0x821E8770
void DrawWorldLine(GuestPtr<Float4> a, GuestPtr<Float4> b, uint32_t colour, uint32_t mode);  // guest 0x821E8820
uint32_t DrawWorldTriangle(GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> p2, uint32_t colour,
                           uint32_t mode, float depthDivisor);  // guest 0x821E8850
// Also called DrawBillboard.
void DrawWorldSphere(GuestPtr<Matrix44> matrix, uint32_t colour, uint32_t mode,
                     float depthDivisor);  // guest 0x821E8878
// Reached only by address; returns at once.
void EmptyDrawRoutine();  // guest 0x821E8890
void DrawScreenRectXY(GuestPtr<Float4> corner, float width, float height, uint32_t colour,
                      uint32_t flag);  // guest 0x821E8898

// Kind 0 with one colour at both ends. Also called RecordScreenLine.
void RecordLine(GuestPtr<Float4> a, GuestPtr<Float4> b, uint32_t colour, uint32_t mode);
// Also called RecordScreenLineTwoColours.
void RecordLineTwoColours(GuestPtr<Float4> a, GuestPtr<Float4> b, uint32_t colourA, uint32_t colourB, uint32_t mode);
// Kind 3 with three vertices. Also called RecordTrianglePacked.
void RecordTriangle(GuestPtr<Float4> p1, GuestPtr<Float4> p2, GuestPtr<Float4> p3, uint32_t colour1, uint32_t colour2,
                    uint32_t colour3, uint32_t mode, float depthScale);
void DrawWorldLineTwoColours(GuestPtr<Float4> a, GuestPtr<Float4> b, uint32_t colourA, uint32_t colourB, uint32_t mode,
                             float depthDivisor);
uint32_t RecordWorldTriangle(GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> p2, uint32_t colour,
                             uint32_t mode, float depthDivisor);
void RecordWorldSphere(GuestPtr<Matrix44> matrix, uint32_t colour, uint32_t mode, float depthDivisor);
// The list's current sort mode. Also called GetCommandListMode.
uint32_t GetCommandDepthMode();
// The second word of entry n of the six-entry style table; 0 for any other n.
uint32_t GetStyleTableWord(uint32_t n);
// The positioned and the plain debug-print entry points: they show nothing
// and do not format (their arguments are four leading values or one, a
// format and variable arguments).
void FormatDebugTextAtDiscard();
void FormatDebugTextDiscard();

}  // namespace game::render

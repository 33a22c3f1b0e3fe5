// The stage ground: the ground grid of the loaded stage, its queries and
// segment casts, and its set-up from the stage's data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/fight.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::framework::native {
struct Vec4;
}

namespace game::fight {

struct FighterRecord;
using framework::Float4;

// ---- guest records ------------------------------------------------------------------

// The first 48 bytes of a stage's ground data.
struct GroundGridHeader {
    be<float> cellSize;     // +0x00  width of one cell along x
    be<float> minimumX;     // +0x04
    be<float> word08;       // +0x08
    be<float> maximumX;     // +0x0C
    be<float> word10;       // +0x10
    be<float> word14;       // +0x14
    be<float> word18;       // +0x18
    be<int16_t> cellCount;  // +0x1C
    be<int16_t> faceCount;  // +0x1E
    be<int16_t> rowCount;   // +0x20  all rows of all cells
    be<uint16_t> half22;    // +0x22
    be<uint32_t> word24;    // +0x24
    uint8_t bytes28[2];     // +0x28  never converted
    be<uint16_t> half2A;    // +0x2A
    uint8_t bytes2C[4];     // +0x2C  never converted
};
static_assert(offsetof(GroundGridHeader, minimumX) == 0x04 && offsetof(GroundGridHeader, maximumX) == 0x0C);
static_assert(offsetof(GroundGridHeader, cellCount) == 0x1C && offsetof(GroundGridHeader, faceCount) == 0x1E);
static_assert(offsetof(GroundGridHeader, rowCount) == 0x20 && offsetof(GroundGridHeader, word24) == 0x24);
static_assert(offsetof(GroundGridHeader, half2A) == 0x2A && offsetof(GroundGridHeader, bytes2C) == 0x2C);
static_assert(sizeof(GroundGridHeader) == 48);

// One cell along x: its rows in the primary set (the height lookup's faces)
// and in the secondary set (faces only the casts see).
struct GroundCell {
    be<uint16_t> primaryFirst;    // +0x00
    be<uint16_t> primaryCount;    // +0x02
    be<uint16_t> secondaryFirst;  // +0x04
    be<uint16_t> secondaryCount;  // +0x06
    be<uint16_t> half08;          // +0x08
    be<uint16_t> half0A;          // +0x0A
    be<uint32_t> word0C;          // +0x0C
};
static_assert(offsetof(GroundCell, secondaryFirst) == 0x04 && offsetof(GroundCell, word0C) == 0x0C);
static_assert(sizeof(GroundCell) == 16);

inline constexpr uint16_t kGroundFaceListEnd = 0xFFFF;
inline constexpr int kGroundRowSlots = 28;

// A band [zStart, zEnd) of one cell and the faces that may lie over it.
struct GroundRow {
    be<float> zStart;                     // +0x00
    be<float> zEnd;                       // +0x04
    be<uint16_t> faces[kGroundRowSlots];  // +0x08  ended by 0xFFFF
};
static_assert(offsetof(GroundRow, faces) == 0x08);
static_assert(sizeof(GroundRow) == 64);

// One ground triangle.
struct GroundFace {
    Float4 vertex0;  // +0x00  x, y, z; w is the face word
    Float4 vertex1;  // +0x10  x, y, z; w is the flat height
    Float4 vertex2;  // +0x20  x, y, z; w is not read
    Float4 plane;    // +0x30  normal and offset w
};
static_assert(offsetof(GroundFace, vertex1) == 0x10 && offsetof(GroundFace, vertex2) == 0x20);
static_assert(offsetof(GroundFace, plane) == 0x30);
static_assert(sizeof(GroundFace) == 64);

// Fields of the face word (the big-endian word at face +12).
inline uint32_t GroundFaceWord(GuestPtr<GroundFace> face) { return Load32(face.Address() + 12); }
inline uint32_t GroundFaceClass(uint32_t word) { return word & 0xF; }
inline uint32_t GroundSurfaceKind(uint32_t word) { return (word >> 4) & 0xF; }
inline constexpr uint32_t kMarkerFaceClass = 3;
inline constexpr uint32_t kNoMarker = 15;

// The ground grid of the current stage (points into the stage's data).
struct GroundGrid {
    GuestPtr<GroundGridHeader> header;  // +0x00
    GuestPtr<GroundCell> cells;         // +0x04  header + 48
    GuestPtr<GroundRow> rows;           // +0x08
    GuestPtr<GroundFace> faces;         // +0x0C
    be<uint32_t> word10;                // +0x10  cleared by the fighter root lookup
    be<uint32_t> word14;                // +0x14  the same
};
static_assert(offsetof(GroundGrid, rows) == 0x08 && offsetof(GroundGrid, faces) == 0x0C);
static_assert(sizeof(GroundGrid) == 24);

inline constexpr GuestAddress kGroundGridAddress = 0x825693E4;
inline GuestPtr<GroundGrid> StageGroundGrid() { return GuestPtr<GroundGrid>(kGroundGridAddress); }

// `GroundProbePoints`: two scratch points shared by the lookup, the casts and
// others; no ground routine is reentrant.
inline constexpr GuestAddress kGroundProbePointsAddress = 0x825A1E80;
inline GuestPtr<Float4> GroundProbePoints() { return GuestPtr<Float4>(kGroundProbePointsAddress); }

// `SurfaceColourTable`: a packed colour per surface kind.
inline constexpr GuestAddress kSurfaceColourTableAddress = 0x825673C8;
inline GuestPtr<be<uint32_t>> SurfaceColourTable() { return GuestPtr<be<uint32_t>>(kSurfaceColourTableAddress); }

// `StageFloorLevel`: the grid's height at the origin minus 1.0.
inline constexpr GuestAddress kStageFloorLevelAddress = 0x825693B0;
inline GuestPtr<be<float>> StageFloorLevel() { return GuestPtr<be<float>>(kStageFloorLevelAddress); }

// Each fighter's contact state with the stage between frames; two entries of
// each per-fighter field, indexed by the fighter index.
struct StageRecord {
    Float4 pointPositions[2][49];           // +0x000  `StagePointPositions`
    Float4 lastContactPlane[2];             // +0x620
    Float4 point2ContactPlane[2];           // +0x640
    Float4 wallSlamPlane[2];                // +0x660
    Float4 lastSafePoint2[2];               // +0x680
    uint8_t pad_6A0[0x20];                  // +0x6A0
    Float4 fighterFrontDirection[2];        // +0x6C0
    be<float> cleared6E0[2][8];             // +0x6E0
    be<int32_t> stageUpdateCounter[2];      // +0x720
    be<int32_t> pointPassResults[2][49];    // +0x728
    be<int32_t> pointEdgeFlags[2][49];      // +0x8B0
    be<uint32_t> trackedPointIds[49];       // +0xA38
    be<int32_t> trackedPointCount;          // +0xAFC
    be<uint32_t> pointSegments[2][8][2];    // +0xB00
    be<int32_t> pointSegmentCounts[2];      // +0xB80
    be<float> fighterGroundValueA[2];       // +0xB88
    be<float> clearedB90[2];                // +0xB90
    be<float> fighterGroundValueB[2];       // +0xB98
    be<int32_t> wallReaction[2];            // +0xBA0
    be<int32_t> wallSlamFace[2];            // +0xBA8
    be<float> point2GroundHeight[2];        // +0xBB0
    be<int32_t> fighterGroundFace[2];       // +0xBB8
    be<float> clearedBC0[2][2];             // +0xBC0
    be<int32_t> clearedBD0[2][2];           // +0xBD0
    be<uint32_t> wallSlamFrame[2];          // +0xBE0
    be<uint32_t> wallYawFrame[2];           // +0xBE8
    be<int32_t> tiltRamp[2];                // +0xBF0
    be<int32_t> clearedBF8[2];              // +0xBF8
    be<int32_t> lastContactKind[2];         // +0xC00
    be<float> kind12PushThreshold;          // +0xC08
    be<float> otherPushThreshold;           // +0xC0C
    uint8_t padC10;                         // +0xC10
    uint8_t groundActiveFlag;               // +0xC11  `GroundActiveFlag`, guest 0x8256A211
    uint8_t groundLoadedFlag;               // +0xC12  `GroundLoadedFlag`
    uint8_t groundContactFlag;              // +0xC13  `GroundContactFlag`
    be<int32_t> groundEffectSuppressed[2];  // +0xC14
    be<float> groundImpactAccumulator[2];   // +0xC1C
    be<float> previousFighterYaw[2];        // +0xC24
    be<uint32_t> approachFrame[2];          // +0xC2C
};
static_assert(offsetof(StageRecord, lastContactPlane) == 1568 && offsetof(StageRecord, lastSafePoint2) == 1664);
static_assert(offsetof(StageRecord, fighterFrontDirection) == 1728 && offsetof(StageRecord, cleared6E0) == 1760);
static_assert(offsetof(StageRecord, stageUpdateCounter) == 1824 && offsetof(StageRecord, pointPassResults) == 1832);
static_assert(offsetof(StageRecord, pointEdgeFlags) == 2224 && offsetof(StageRecord, trackedPointIds) == 2616);
static_assert(offsetof(StageRecord, trackedPointCount) == 2812 && offsetof(StageRecord, pointSegments) == 2816);
static_assert(offsetof(StageRecord, pointSegmentCounts) == 2944 && offsetof(StageRecord, fighterGroundValueA) == 2952);
static_assert(offsetof(StageRecord, fighterGroundValueB) == 2968 && offsetof(StageRecord, wallReaction) == 2976);
static_assert(offsetof(StageRecord, wallSlamFace) == 2984 && offsetof(StageRecord, point2GroundHeight) == 2992);
static_assert(offsetof(StageRecord, fighterGroundFace) == 3000 && offsetof(StageRecord, wallSlamFrame) == 3040);
static_assert(offsetof(StageRecord, wallYawFrame) == 3048 && offsetof(StageRecord, tiltRamp) == 3056);
static_assert(offsetof(StageRecord, lastContactKind) == 3072 && offsetof(StageRecord, kind12PushThreshold) == 3080);
static_assert(offsetof(StageRecord, otherPushThreshold) == 3084 && offsetof(StageRecord, groundActiveFlag) == 3089);
static_assert(offsetof(StageRecord, groundLoadedFlag) == 3090 && offsetof(StageRecord, groundContactFlag) == 3091);
static_assert(offsetof(StageRecord, groundEffectSuppressed) == 3092 && offsetof(StageRecord, approachFrame) == 3116);
static_assert(sizeof(StageRecord) == 3124);

inline constexpr GuestAddress kStageRecordAddress = 0x82569600;
inline GuestPtr<StageRecord> Stage() { return GuestPtr<StageRecord>(kStageRecordAddress); }

// `FighterStageWord`: one int32 per fighter, outside the stage record.
inline constexpr GuestAddress kFighterStageWordAddress = 0x825693BC;
inline GuestPtr<be<int32_t>> FighterStageWord() { return GuestPtr<be<int32_t>>(kFighterStageWordAddress); }

// ---- host-side: image constants ------------------------------------------------------
// Host memory, not guest memory. Constants of the game image named only by
// their role; the image loader (or a test) fills them. Nothing has a default.
struct GroundImageData {
    float probeTopHeight;       // y of the vertical probe's upper end
    float probeBottomHeight;    // y of its lower end
    float noGroundHeight;       // the height where no face is found
    float flatHeightThreshold;  // a face's stored height at or above this is used as it stands
    float planeEpsilon;         // a segment this close to parallel does not cross a plane
    float flatGroundMinimum;    // the flat substitute ground covers [minimum, maximum] in x and z
    float flatGroundMaximum;
    // Ground bounce and boundary falloff.
    float reflectNormalScale;  // k2 of the reflection
    float boundaryCastLength;  // far end of the outward cast, in units of the direction
    float boundaryCastHeight;  // y of both ends of the outward cast
    float boundaryMargin;      // distance past the boundary free of falloff
    float boundarySlope;       // falloff per unit past the margin

    // Surface level and zone cue: nine values per stage kind (rest, low,
    // high, exit 1, hold 1, exit 2, hold 2, leg divisor, hold divisor).
    float surfaceLevelTable[32][9];
    float surfaceLevelEpsilon;   // a leg is done this close to its target
    float surfaceCueLevels[16];  // the channel's level per cue index
    float surfaceCueStartLevel;
    // Ground heights and impacts.
    float contactHeightBias;
    float impactThreshold;
    float impactRearmLevel;
    float impactSoundLevel;
    // Extent points: the points that measure the body, ended by -1.
    int32_t extentSourcePoints[16];
    float turnResetAngle;
    float extentRelaxRate;
    float extentMinimumDefault;
    float extentMaximumDefault;
    // Wall contact state (angles in turns; the relative unit has `fullCircle` per turn).
    float halfTurn;
    float backTiltFactor;
    float fullCircle;
    float halfCircle;
    float negativeHalfCircle;
    float blendDeviationScale;
    float blendBreakB;
    float blendOffsetB;
    float blendSlopeB;
    float blendBreakC;
    float blendOffsetC;
    float blendEnd;
    // The wall pass.
    float wallMargin;
    float kind12ContactHeight;
    float kind12ExitDepth;
    float kind12PushScale;
    float slamApproachLimit;
    float slamMaxHeight;
    float segmentPushScale1;  // the first segment's scale is `tiltRampUpStep`
    // Ground lookup and edge probes.
    float lowestGroundHeight;
    float probeTurnAngle;
    // The stage update.
    float tiltRampUpStep;
    float tiltRampDownStep;
    float tiltWeightMax;
    float kind13PushFactor;
    float edgePushFactor;
    // Ground tracking: lift and touch height per body number.
    float contactThresholds[64][2];
    uint8_t groundEffectPointPairs[10];
    float splashTestHeight;
};
inline GroundImageData g_groundImageData{};

// Constants of the game image read at their addresses.
inline constexpr GuestAddress kProbeDistanceAddress = image::kAt82000950;    // `ProbeDistance`
inline constexpr GuestAddress kKind13DeepDepthAddress = image::kAt82000930;  // `Kind13DeepDepth`, `ContactNearHeight`

// `ExtentShrinkCounters`: frames since extent e of fighter i last grew, at +8e + 4i.
inline constexpr GuestAddress kExtentShrinkCountersAddress = 0x825693C4;
inline GuestPtr<be<int32_t>> ExtentShrinkCounter(int32_t extent, int32_t index) {
    return GuestPtr<be<int32_t>>(kExtentShrinkCountersAddress + 8u * static_cast<uint32_t>(extent) +
                                 4u * static_cast<uint32_t>(index));
}

// `ImpactBoneList`: bone numbers ended by -1; the impact effects rewrite its
// third entry.
inline constexpr GuestAddress kImpactBoneListAddress = 0x82503590;
inline GuestPtr<be<int32_t>> ImpactBoneList() { return GuestPtr<be<int32_t>>(kImpactBoneListAddress); }

// ---- the grid --------------------------------------------------------------------------

// The grid's cell under x, or -1 when x lies outside [minimum x, maximum x].
// Also called GetGroundGridColumn.
int32_t GetGroundCellIndex(GuestPtr<GroundGrid> grid, float x);  // 0x82128648

// The first face of the row under (x, z) that contains the point and that
// `mode` admits: its height is returned and its address written to `faceOut`
// (0 and the no-ground height when there is none). Callers test the flags.
float LookUpGroundFace(GuestPtr<GroundGrid> grid, float x, float z, GuestPtr<be<uint32_t>> faceOut, int32_t mode);

// 1 when the point's x and z lie inside the face's triangle seen from above.
int32_t IsPointInFaceXZ(GuestPtr<GroundGrid> grid, GuestPtr<Float4> point, GuestPtr<GroundFace> face);
// 1 and the crossing (and t, when `tOut` is not 0) when p0..p1 crosses the
// face's plane within the segment.
int32_t IntersectSegmentFacePlane(GuestPtr<GroundFace> face, GuestPtr<Float4> p0, GuestPtr<Float4> p1,
                                  GuestPtr<Float4> hitOut, GuestPtr<be<float>> tOut);
// 1 and the crossing of the whole line p0-p1 with the plane (nx, ny, nz, w).
int32_t IntersectLinePlane(GuestPtr<Float4> plane, GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> out);

// ---- queries ----------------------------------------------------------------------------

// Writes the ground height under the point into its y; answers the surface
// kind, -1 over a hole in the grid, 0 while the grid is not in use.
int32_t QueryGroundGrid(GuestPtr<Float4> point);  // 0x82125218

// GetGroundPlane, IsGroundDataActive: in the fight door (game/doors/fight.h), which lower rooms call them through.

// The flat substitute ground: height 0.0 inside the square, the no-ground
// height outside; the plane (0, 1, 0, 0) is always written.
float GetFlatGroundPlane(float x, float z, GuestPtr<Float4> plane);
// The ground height; the face's surface colour goes to `colourOut`: its bytes
// +0, +1, +2 are red, green and blue. Also called GetGroundHeightAndColour.
float GetGroundColour(float x, float z, GuestPtr<be<uint32_t>> colourOut);

// What the fighter's last wall contact left: the wall face's surface kind,
// the approach deviation and the wall's relative yaw (low 16 bits).
uint32_t GetFighterGroundKind(GuestPtr<FighterRecord> fighter);
uint32_t GetFighterGroundValueA(GuestPtr<FighterRecord> fighter);
uint32_t GetFighterGroundValueB(GuestPtr<FighterRecord> fighter);

// ---- segment casts ----------------------------------------------------------------------

// 1 when p0..p1 crosses the face's triangle (edges and vertices count).
int32_t IntersectSegmentFace(GuestPtr<GroundFace> face, GuestPtr<Float4> p0, GuestPtr<Float4> p1,
                             GuestPtr<Float4> hitOut, GuestPtr<be<float>> tOut);
// The face of the cell nearest along p0..p1 in the first row (in the
// segment's direction) that holds a crossing, or -1. Also called
// FindGroundFaceCrossing.
int32_t CastSegmentInCell(GuestPtr<GroundGrid> grid, int32_t cell, GuestPtr<Float4> p0, GuestPtr<Float4> p1,
                          GuestPtr<Float4> hitOut, GuestPtr<be<float>> tOut, int32_t bothSets,
                          int32_t skipKind);  // 0x82128aa8
// Where p0..p1 first meets the ground across the grid's cells: the hit's y
// (0.0 when nothing is hit); the hit point and the face's plane go to the
// outputs that are not 0.
float CastSegmentOnGround(GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> hitOut, GuestPtr<Float4> planeOut);

// ---- bounce and boundary falloff -------------------------------------------------------

// out = s * (k2 * (n . (k1 * v)) * n - k1 * v), k1 the reflect input scale of
// the image (0x820007E8); with k1 = -1 and k2 = 2 the mirror image of v in the
// plane of normal n. `out` may be `v`.
void ReflectVector(GuestPtr<Float4> v, GuestPtr<Float4> n, GuestPtr<Float4> out, float s);
// Moves an object from `start` toward `end`; where the movement crosses a
// face that bounces, puts it at the crossing plus the mirrored movement: 1.
// 0 when nothing bounces, -1 while ground contact is off. Also called
// CollideWithGround.
int32_t BounceOffGround(GuestPtr<Float4> positionOut, GuestPtr<Float4> moveOut, GuestPtr<Float4> end,
                        GuestPtr<Float4> start);
// How far (x, z), over an outside-area face, lies past the stage's boundary,
// as a clamped linear value (0.0 inside). Also called QueryGroundDepthAt.
float GetBoundaryFalloff(float x, float z);  // 0x82126d98

// ---- fighter slots ----------------------------------------------------------------------

// Forgets where fighter `index`'s points were, which walls it touched and how
// it was tilted; also clears the blocks both fighters share. The update
// counter, the last wall face and the planes are kept.
void ClearFighterStageSlots(GuestPtr<StageRecord> record, int32_t index);
// The same on the stage record for the fighter put back on the stage: the
// fighter's placement and the replay's start run it. Also called
// UpdateStageGridCells.
void ResetFighterStageSlots(GuestPtr<FighterRecord> fighter);  // 0x82124980

// ---- host helpers of the fighters' stage code ------------------------------------------
// Not guest routines: the grid walks that the fighter lookups and the wall
// pass share with the queries and casts above.

// Writes the vertical probe at (x, z) into `GroundProbePoints`, as every
// height lookup does first.
void WriteProbe(float x, float z);
// The primary row of the stage grid's cell that holds z, or 0.
GuestAddress FindGroundRow(GuestPtr<GroundGrid> grid, int32_t cell, float z);
// A solid face's height under the probe now in `GroundProbePoints`.
float GroundFaceHeight(GuestAddress face);
// The cast of `CastSegmentOnGround` over the stage grid with a choice of
// row sets and skipped kind: the face hit (its t in `best`) or -1.
int32_t CastAcrossGroundCells(const framework::native::Vec4& a, const framework::native::Vec4& b, int32_t bothSets,
                              int32_t skipKind, float& best);

// ---- set-up -----------------------------------------------------------------------------

// 1 when `size` bytes of little-endian ground data at `data` hold a
// consistent grid (counts within the size, row ranges within the rows, every
// face list ended within its slots and naming faces that exist).
int32_t CheckGroundData(GuestAddress data, uint32_t size);
// Checks, converts in place and points the grid at the data; 0 (nothing
// converted, logged) when the data is refused.
int32_t ConvertGroundData(GuestPtr<GroundGrid> grid, GuestAddress data, uint32_t size);
// Sets the stage's ground up from its data: the flags rise only when the data
// is accepted.
void SetUpStageGround(GuestAddress data, uint32_t size);
void ClearGroundFlags();

}  // namespace game::fight

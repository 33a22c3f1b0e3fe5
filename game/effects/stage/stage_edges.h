// The stage-edge record the computer opponent asks: a closed polygon of the
// stage's boundary in the ground plane around a centre, one edge entry per
// vertex sorted by the angle around the centre, and the proximity of a point
// to the edge that faces it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/framework/math/math_routines.h"

namespace game::effects {

// A boundary shape of the image (read only).
struct StageEdgeShape {
    be<uint32_t> count;     // +0x00  low 16 bits: the vertex count
    be<uint32_t> vertices;  // +0x04  count x (x, z) floats
    be<uint32_t> flags;     // +0x08  count edge flag bytes
    be<uint32_t> centre;    // +0x0C  a Float4, or 0
};
static_assert(sizeof(StageEdgeShape) == 16);

struct StageEdgeEntry {
    be<int16_t> previous;     // +0x00  j - 1 (-1 for entry 0)
    be<int16_t> vertex;       // +0x02  j
    uint8_t flag;             // +0x04  the shape's edge flag
    uint8_t corner;           // +0x05  1: the centre does not project inside the edge
    be<uint16_t> number;      // +0x06  j
    be<float> startAngle;     // +0x08  the end angle of the entry before (0.0 for entry 0)
    be<float> endAngle;       // +0x0C  the vertex's angle around the centre, 0..1.0
    be<float> edge[3];        // +0x10  vertex j - vertex j-1 (not written for entry 0)
    be<float> inverseLength;  // +0x1C
};
static_assert(offsetof(StageEdgeEntry, flag) == 4 && offsetof(StageEdgeEntry, startAngle) == 8);
static_assert(offsetof(StageEdgeEntry, edge) == 16 && sizeof(StageEdgeEntry) == 32);

inline constexpr int32_t kStageEdgeVertexLimit = 32;

// `StageEdgeRecord`.
struct StageEdgeRecord {
    framework::Float4 centre;                           // +0x000  (0, 0, 0, 1.0) without a shape centre
    framework::Float4 vertices[kStageEdgeVertexLimit];  // +0x010  (x, 0.0, z, 1.0)
    StageEdgeEntry edges[kStageEdgeVertexLimit];        // +0x210
    be<uint16_t> count;                                 // +0x610  n; 0 for a refused shape
    be<uint16_t> code;                                  // +0x612  the stage code's low 16 bits
    be<uint32_t> centreAddress;                         // +0x614  the shape's centre word
};
static_assert(offsetof(StageEdgeRecord, vertices) == 16 && offsetof(StageEdgeRecord, edges) == 528);
static_assert(offsetof(StageEdgeRecord, count) == 1552 && offsetof(StageEdgeRecord, centreAddress) == 1556);
static_assert(sizeof(StageEdgeRecord) == 1560);
inline constexpr GuestAddress kStageEdgeRecordAddress = 0x82566C08;
inline GuestPtr<StageEdgeRecord> OpponentStageEdges() { return GuestPtr<StageEdgeRecord>(kStageEdgeRecordAddress); }

// The shape of every stage code without one of its own.
inline constexpr GuestAddress kDefaultStageEdgeShapeAddress = 0x82500C28;
// The image address of the shape of a stage code (stage variant x 256 + stage kind).
GuestAddress StageEdgeShapeFor(int32_t code);

// Builds the record for a stage code.
// Departure: a shape of more than 32 vertices is refused (the record gets no
// vertices; the console wrote past it).
void BuildStageEdgeTable(GuestPtr<StageEdgeRecord> record, int32_t code);  // 0x8211A5F0
// The angle of the point around the shape's centre (the origin without one), in (-0.5, 0.5].
float GetStageEdgeAngle(GuestPtr<StageEdgeRecord> record, GuestPtr<framework::Float4> point);  // 0x8211AA20
// The edge entry whose angle range holds the angle; the search covers the
// record's n entries at most.
GuestAddress FindStageEdge(GuestPtr<StageEdgeRecord> record, float angle);  // 0x8211AA68
// 0.0 out of reach (and for a record without vertices), growing as the point
// nears the edge, a fixed value beyond it.
float MeasureStageEdgeProximity(GuestPtr<StageEdgeRecord> record, GuestPtr<framework::Float4> point);  // 0x8211AAF8

// The computer opponent's entries on the record 0x82566C08.
void BuildOpponentStageEdges(int32_t code);               // 0x8211AC78
float GetOpponentStageEdgeProximity(GuestAddress point);  // 0x8211AC68

}  // namespace game::effects

// The stage-edge record: its build from a boundary shape of the image and
// the proximity query of the computer opponent.
#include "game/effects/stage/stage_edges.h"

#include <cmath>

#include "game/effects/effect_image.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_scalar.h"
#include "game/records/image_constants.h"

namespace game::effects {

using framework::Float4;
using framework::native::Vec4;

namespace {

namespace native = framework::native;
using image::kOne;
using image::kZero;

// Beyond an edge without its flag.
constexpr GuestAddress kBeyondValue = image::kMinusOne;
// The reach within which a point counts as near, and the weights of flagged
// and other edges.
constexpr GuestAddress kEdgeReach = image::kAt82003F2C;
constexpr GuestAddress kFlaggedEdgeWeight = image::kAt820086B0;

struct ShapeOfCode {
    int32_t code;
    GuestAddress shape;
};
// The edge shapes of the stage data, each named by the first code that takes it.
constexpr GuestAddress kEdgeShape1 = 0x82500CC8, kEdgeShape2 = 0x82500D34, kEdgeShape3 = 0x82500D98,
                       kEdgeShape4 = 0x82500DF0, kEdgeShape5 = 0x82500E40, kEdgeShape6 = 0x82500EA8,
                       kEdgeShape7 = 0x82500F54, kEdgeShape8 = 0x82501014, kEdgeShape9 = 0x82501094,
                       kEdgeShape10 = 0x82501130, kEdgeShape11 = 0x8250119C, kEdgeShape12 = 0x82501200,
                       kEdgeShape13 = 0x82501240, kEdgeShape269 = 0x82501288, kEdgeShape14 = 0x825012D0,
                       kEdgeShape270 = 0x82501318, kEdgeShape526 = 0x82501360, kEdgeShape782 = 0x825013B0,
                       kEdgeShape15 = 0x8250141C, kEdgeShape271 = 0x82501480, kEdgeShape783 = 0x825014E0,
                       kEdgeShape1039 = 0x82501540, kEdgeShape1295 = 0x825015A0, kEdgeShape1551 = 0x82501600,
                       kEdgeShape1807 = 0x825016A0, kEdgeShape2063 = 0x82501748, kEdgeShape2319 = 0x82501804,
                       kEdgeShape1552 = 0x82501868, kEdgeShape1808 = 0x82501918, kEdgeShape2064 = 0x82501978;
constexpr ShapeOfCode kShapes[] = {
    {1, kEdgeShape1},       {2, kEdgeShape2},       {3, kEdgeShape3},       {4, kEdgeShape4},
    {5, kEdgeShape5},       {6, kEdgeShape6},       {7, kEdgeShape7},       {8, kEdgeShape8},
    {9, kEdgeShape9},       {10, kEdgeShape10},     {11, kEdgeShape11},     {12, kEdgeShape12},
    {268, kEdgeShape12},    {13, kEdgeShape13},     {14, kEdgeShape14},     {15, kEdgeShape15},
    {16, kEdgeShape15},     {527, kEdgeShape15},    {528, kEdgeShape15},    {784, kEdgeShape15},
    {1040, kEdgeShape15},   {1296, kEdgeShape15},   {269, kEdgeShape269},   {270, kEdgeShape270},
    {271, kEdgeShape271},   {272, kEdgeShape271},   {526, kEdgeShape526},   {782, kEdgeShape782},
    {783, kEdgeShape783},   {1039, kEdgeShape1039}, {1295, kEdgeShape1295}, {1551, kEdgeShape1551},
    {1552, kEdgeShape1552}, {1807, kEdgeShape1807}, {1808, kEdgeShape1808}, {2063, kEdgeShape2063},
    {2064, kEdgeShape2064}, {2319, kEdgeShape2319},
};

float Length3(const Vec4& v) { return std::sqrt(native::LengthSq3(v)); }
Vec4 Sub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

Vec4 EdgeOf(const StageEdgeEntry& e) { return {e.edge[0], e.edge[1], e.edge[2], 0.0f}; }

// Vertex i of the record; -1 (entry 0's previous vertex) lands on the
// centre just before the vertices, as it always did.
Vec4 VertexOf(GuestPtr<StageEdgeRecord> record, int32_t i) {
    return native::Load(*GuestPtr<Float4>(record.Address() + 16 + 16 * static_cast<uint32_t>(i)));
}

}  // namespace

GuestAddress StageEdgeShapeFor(int32_t code) {
    for (const ShapeOfCode& s : kShapes)
        if (s.code == code) return s.shape;
    return kDefaultStageEdgeShapeAddress;
}

void BuildStageEdgeTable(GuestPtr<StageEdgeRecord> record, int32_t code) {
    record->code = static_cast<uint16_t>(code);
    GuestPtr<StageEdgeShape> shape(StageEdgeShapeFor(code));
    record->centreAddress = shape->centre;
    if (shape->centre == 0)
        record->centre = Float4{LoadFloat(kZero), LoadFloat(kZero), LoadFloat(kZero), LoadFloat(kOne)};
    else record->centre = *GuestPtr<Float4>(shape->centre);
    const uint16_t n = static_cast<uint16_t>(shape->count & 0xFFFFu);
    // Departure: the record holds 32 vertices: a larger shape is refused.
    record->count = n <= kStageEdgeVertexLimit ? n : 0;
    if (record->count == 0) return;
    const Vec4 centre = native::Load(record->centre);
    float previousAngle = LoadFloat(kZero);
    for (uint32_t j = 0; j < n; ++j) {
        StageEdgeEntry& e = record->edges[j];
        const float x = LoadFloat(shape->vertices + 8 * j), z = LoadFloat(shape->vertices + 8 * j + 4);
        e.number = static_cast<uint16_t>(j);
        const Vec4 v{x, LoadFloat(kZero), z, LoadFloat(kOne)};
        native::Store(record->vertices[j], v);
        if (j > 0) {
            const Vec4 before = native::Load(record->vertices[j - 1]);
            const Vec4 d = Sub(v, before);
            e.edge[0] = d.x, e.edge[1] = d.y, e.edge[2] = d.z;
            e.inverseLength = 1.0f / Length3(d);
            const float d1 = native::Dot3(d, Sub(centre, before));
            const float d2 = native::Dot3(d, Sub(v, centre));
            e.corner = d1 < 0.0f || d2 < 0.0f ? 1 : 0;
        }
        float a = native::AngleAtan2(z - centre.z, x - centre.x, framework::RadiansToAngle());
        if (a < 0.0f) a = a + LoadFloat(kOne);
        if (j > 0 && a == 0.0f) a = LoadFloat(kOne);
        e.vertex = static_cast<int16_t>(j);
        e.previous = static_cast<int16_t>(static_cast<int32_t>(j) - 1);
        e.flag = Load8(shape->flags + j);
        e.startAngle = previousAngle;
        e.endAngle = a;
        previousAngle = a;
    }
}
GUEST_ROUTINE_AT(0x8211A5F0, BuildStageEdgeTable);

float GetStageEdgeAngle(GuestPtr<StageEdgeRecord> record, GuestPtr<Float4> point) {
    Vec4 v = native::Load(*point);
    if (record->centreAddress != 0) v = Sub(v, native::Load(*GuestPtr<Float4>(record->centreAddress)));
    return native::AngleAtan2(v.z, v.x, framework::RadiansToAngle());
}
GUEST_ROUTINE_AT(0x8211AA20, GetStageEdgeAngle);

GuestAddress FindStageEdge(GuestPtr<StageEdgeRecord> record, float angle) {
    const int32_t n = record->count;
    const float a = framework::WrapFloat(angle, LoadFloat(kOne));
    // Departure: the console searched without a bound, trusting the shapes to cover the
    // whole turn; here the search stays within the record's n entries.
    int32_t i;
    if (angle < 0.0f) {
        i = n - 1;
        while (i > 0 && a < record->edges[i].startAngle) --i;
    } else {
        i = n > 1 ? 1 : 0;
        while (i < n - 1 && record->edges[i].endAngle < a) ++i;
    }
    if (i < 0) i = 0;
    return record.Address() + offsetof(StageEdgeRecord, edges) + sizeof(StageEdgeEntry) * static_cast<uint32_t>(i);
}
GUEST_ROUTINE_AT(0x8211AA68, FindStageEdge);

float MeasureStageEdgeProximity(GuestPtr<StageEdgeRecord> record, GuestPtr<Float4> point) {
    // A record without vertices (never built, or its shape refused) has no
    // edge to be near.
    if (record->count == 0) return LoadFloat(kZero);
    const StageEdgeEntry& e = *GuestPtr<StageEdgeEntry>(FindStageEdge(record, GetStageEdgeAngle(record, point)));
    const Vec4 p = native::Load(*point);
    const Vec4 vb = VertexOf(record, e.vertex), va = VertexOf(record, e.previous);
    const Vec4 d = EdgeOf(e);
    const Vec4 toEnd = Sub(p, vb);
    const Vec4 x = native::Cross3(toEnd, d);
    if (x.y < 0.0f) return e.flag != 0 ? LoadFloat(kOne) : LoadFloat(kBeyondValue);
    float r;
    if (e.corner == 1) {
        const Vec4 toStart = Sub(p, va);
        if (native::Dot3(toEnd, d) < 0.0f && native::Dot3(toStart, d) > 0.0f) r = x.y * e.inverseLength;
        else r = std::fmin(Length3(toStart), Length3(toEnd));
    } else {
        r = x.y * e.inverseLength;
    }
    const float reach = LoadFloat(kEdgeReach);
    if (r >= reach) return LoadFloat(kZero);
    return (reach - r) * LoadFloat(e.flag == 1 ? kFlaggedEdgeWeight : image::kEdgeWeight);
}
GUEST_ROUTINE_AT(0x8211AAF8, MeasureStageEdgeProximity);

void BuildOpponentStageEdges(int32_t code) { BuildStageEdgeTable(OpponentStageEdges(), code); }
GUEST_ROUTINE_AT(0x8211AC78, BuildOpponentStageEdges);

float GetOpponentStageEdgeProximity(GuestAddress point) {
    return MeasureStageEdgeProximity(OpponentStageEdges(), GuestPtr<Float4>(point));
}
GUEST_ROUTINE_AT(0x8211AC68, GetOpponentStageEdgeProximity);

}  // namespace game::effects

// The stage-edge record: its build from a boundary shape of the image and
// the proximity query of the computer opponent.
#include "game/effects/stage/stage_edges.h"

#include <cmath>

#include "game/effects/effect_image.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_scalar.h"
#include "game/platform/image_constants.h"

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
constexpr ShapeOfCode kShapes[] = {
    {1, 0x82500CC8},    {2, 0x82500D34},    {3, 0x82500D98},    {4, 0x82500DF0},    {5, 0x82500E40},
    {6, 0x82500EA8},    {7, 0x82500F54},    {8, 0x82501014},    {9, 0x82501094},    {10, 0x82501130},
    {11, 0x8250119C},   {12, 0x82501200},   {268, 0x82501200},  {13, 0x82501240},   {14, 0x825012D0},
    {15, 0x8250141C},   {16, 0x8250141C},   {527, 0x8250141C},  {528, 0x8250141C},  {784, 0x8250141C},
    {1040, 0x8250141C}, {1296, 0x8250141C}, {269, 0x82501288},  {270, 0x82501318},  {271, 0x82501480},
    {272, 0x82501480},  {526, 0x82501360},  {782, 0x825013B0},  {783, 0x825014E0},  {1039, 0x82501540},
    {1295, 0x825015A0}, {1551, 0x82501600}, {1552, 0x82501868}, {1807, 0x825016A0}, {1808, 0x82501918},
    {2063, 0x82501748}, {2064, 0x82501978}, {2319, 0x82501804},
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

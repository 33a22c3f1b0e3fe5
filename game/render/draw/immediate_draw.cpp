// The immediate draw routines.
#include "game/render/draw/immediate_draw.h"

#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_scalar.h"
#include "game/input/pad_state.h"
#include "game/records/vectors.h"
#include "game/render/draw/command_list.h"
#include "game/render/draw/strip_recorders.h"
#include "game/render/draw/text_layout.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/view_records.h"

namespace game::render {

namespace {

using framework::native::Mat44;
using framework::native::Vec4;

bool ImmediateDrawSuppressed() { return input::PadTime()->drawSuppressFlag != 0; }

struct Point3 {
    float x, y, z;
};
Point3 ReadPoint(GuestPtr<Float4> p) { return {p->x, p->y, p->z}; }

Mat44 LoadMatrix(GuestPtr<Matrix44> m) { return framework::native::Load(*m); }

void WriteFloat4(be<float>* out, float x, float y, float z, float w) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

// A kind-2 command from the corner's x, y, z; cornerW serves only the key.
void WriteScreenRect(float x, float y, float z, float cornerW, float width, float height, uint32_t colour,
                     uint32_t mode) {
    GuestPtr<RenderCommandList> list = CommandList();
    if (!CommandFits(list, sizeof(ScreenRectCommand))) return;
    GuestPtr<ScreenRectCommand> rect(AllocRenderCommand(list, kScreenRectKind));
    float right = x + width;
    float bottom = y + height;
    WriteFloat4(rect->corners[0], x, y, z, 1.0f);
    WriteFloat4(rect->corners[1], right, y, z, 1.0f);
    WriteFloat4(rect->corners[2], right, bottom, z, 1.0f);
    WriteFloat4(rect->corners[3], x, bottom, z, 1.0f);
    rect->colour = colour;
    rect->mode = mode;
    CommitRenderCommand(list, rect.Address() + sizeof(ScreenRectCommand), z / cornerW, 0);
}

void WriteScreenLine(const Point3& a, const Point3& b, uint32_t colourA, uint32_t colourB, uint32_t mode, float key) {
    GuestPtr<RenderCommandList> list = CommandList();
    if (!CommandFits(list, sizeof(ScreenLineCommand))) return;
    GuestPtr<ScreenLineCommand> line(AllocRenderCommand(list, kScreenLineKind));
    WriteFloat4(line->a, a.x, a.y, a.z, 1.0f);
    WriteFloat4(line->b, b.x, b.y, b.z, 1.0f);
    line->colourA = colourA;
    line->colourB = colourB;
    line->mode = mode;
    CommitRenderCommand(list, line.Address() + sizeof(ScreenLineCommand), key, 0);
}

float SmallerZ(const Point3& a, const Point3& b) { return a.z < b.z ? a.z : b.z; }

// A kind-3 polygon of `count` vertices (x, y, z of 16-byte records): each z
// divided by `depthDivisor` unless it is exactly 1.0, the key the mean stored
// depth. Not while drawing is suppressed, nor for fewer than three vertices.
template <class ColourOf>
void RecordPolygon(int32_t count, GuestPtr<Float4> vertices, uint32_t mode, float depthDivisor, ColourOf colourOf) {
    if (ImmediateDrawSuppressed() || count < 3) return;
    GuestPtr<RenderCommandList> list = CommandList();
    uint64_t payload = sizeof(PolygonCommand) + uint64_t{sizeof(PolygonVertex)} * static_cast<uint32_t>(count);
    if (!CommandFits(list, payload)) return;
    GuestPtr<PolygonCommand> polygon(AllocRenderCommand(list, kPolygonKind));
    polygon->mode = mode;
    polygon->count = static_cast<uint32_t>(count);
    GuestPtr<PolygonVertex> out(polygon.Address() + sizeof(PolygonCommand));
    bool scaled = !(depthDivisor == 1.0f);  // NaN divides too
    float r = scaled ? 1.0f / depthDivisor : 1.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t colour = colourOf(i);
        float z = vertices[i].z;
        if (scaled) z = z * r;
        out[i].x = static_cast<float>(vertices[i].x);
        out[i].y = static_cast<float>(vertices[i].y);
        out[i].z = z;
        out[i].colour = colour;
        sum = sum + z;
    }
    CommitRenderCommand(list, static_cast<GuestAddress>(polygon.Address() + payload), sum / static_cast<float>(count),
                        0);
}

}  // namespace

void AssignSetEntry(GuestAddress object, GuestAddress set, int32_t index) {
    Store32(object + 100, GetSetEntry(set, index));
    Store8(object + 108, 1);
}
GUEST_ROUTINE_AT(0x821E7888, AssignSetEntry);

float SetCommandListMode(int32_t mode) {
    if (mode < 0) mode = 0;
    if (mode > 3) mode = 3;
    GuestPtr<RenderCommandList> list = CommandList();
    list->sortMode = static_cast<uint32_t>(mode);
    list->activeBaseBucket = list->depthMaps[mode].baseBucket;
    list->activeScale = list->depthMaps[mode].scale;
    return list->activeScale;
}
GUEST_ROUTINE_AT(0x821E78C8, SetCommandListMode);

uint32_t ProjectWorldPointToScreen(GuestPtr<Float4> out, GuestPtr<Float4> point) {
    Point3 p = ReadPoint(point);
    Vec4 q =
        framework::native::TransformPoint(LoadMatrix(CurrentViewRecord()->screenViewProjection), {p.x, p.y, p.z, 1.0f});
    if (q.w < NearDepthLimit()) {
        framework::native::Store(*out, q);
        return 1;
    }
    float r = 1.0f / q.w;
    framework::native::Store(*out, {q.x * r, q.y * r, q.w, 1.0f});
    return 0;
}
GUEST_ROUTINE_AT(0x821E7948, ProjectWorldPointToScreen);

void RecordScreenRect(GuestPtr<Float4> corner, float width, float height, uint32_t colour, uint32_t mode) {
    WriteScreenRect(corner->x, corner->y, corner->z, corner->w, width, height, colour, mode);
}
GUEST_ROUTINE_AT(0x821E7B28, RecordScreenRect);

void DrawPolygonFloatColours(int32_t count, GuestPtr<Float4> positions, GuestPtr<Float4> colours, uint32_t mode,
                             float depthDivisor) {
    float colourScale = framework::ColourFullScale();
    RecordPolygon(count, positions, mode, depthDivisor,
                  [&](int32_t i) { return framework::PackColourFloat4Scaled(colours + i, colourScale); });
}
GUEST_ROUTINE_AT(0x821E7C08, DrawPolygonFloatColours);

void DrawPolygonPackedColours(int32_t count, GuestPtr<Float4> vertices, GuestPtr<be<uint32_t>> colours, uint32_t mode,
                              float depthScale) {
    RecordPolygon(count, vertices, mode, depthScale, [&](int32_t i) { return static_cast<uint32_t>(colours[i]); });
}
GUEST_ROUTINE_AT(0x821E7D98, DrawPolygonPackedColours);

void DrawWorldPointMarker(GuestPtr<Float4> point, uint32_t colour) {
    if (ImmediateDrawSuppressed()) return;
    Point3 in = ReadPoint(point);
    Vec4 p = framework::native::TransformPoint(LoadMatrix(CurrentViewRecord()->screenViewProjection),
                                               {in.x, in.y, in.z, 1.0f});
    float q = 1.0f / p.w;
    p.x = p.x * q;
    p.y = p.y * q;
    p.z = p.z * q;
    float s = framework::ClampFloat(p.w * LoadFloat(kBucketSpreadFactorAddress), 0.0f, 1.0f);
    float lineKey = 0.5f * q;
    float stem = LoadFloat(kMarkerStemAddress);
    float halfWidth = LoadFloat(kMarkerHalfWidthAddress);
    float head = LoadFloat(kMarkerHeadAddress);
    float cross = LoadFloat(kMarkerCrossAddress);

    float tipY = p.y - stem;
    float baseY = tipY - head;
    {
        GuestStackFrame frame(3 * sizeof(Float4) + 3 * 4);
        GuestPtr<Float4> v = frame.Alloc<Float4>(3);
        GuestPtr<be<uint32_t>> colours = frame.Alloc<be<uint32_t>>(3);
        framework::native::Store(v[0], {p.x, tipY, s, 0.0f});
        framework::native::Store(v[1], {p.x - halfWidth, baseY, s, 0.0f});
        framework::native::Store(v[2], {p.x + halfWidth, baseY, s, 0.0f});
        for (int i = 0; i < 3; ++i) colours[i] = colour;
        DrawPolygonPackedColours(3, v, colours, 1, 1.0f);
    }
    WriteScreenLine({p.x, tipY, s}, {p.x, p.y, s}, colour, colour, 1, lineKey);
    WriteScreenLine({p.x - cross, p.y - cross, s}, {p.x + cross, p.y + cross, s}, colour, colour, 1, lineKey);
    WriteScreenLine({p.x + cross, p.y - cross, s}, {p.x - cross, p.y + cross, s}, colour, colour, 1, lineKey);
}
GUEST_ROUTINE_AT(0x821E8450, DrawWorldPointMarker);

void DrawLine(GuestPtr<Float4> a, GuestPtr<Float4> b, uint32_t colour, uint32_t mode) {
    RecordLine(a, b, colour, mode);
}
GUEST_ROUTINE_AT(0x821E8678, DrawLine);

void DrawLineTwoColours(GuestPtr<Float4> a, GuestPtr<Float4> b, uint32_t colourA, uint32_t colourB, uint32_t mode) {
    RecordLineTwoColours(a, b, colourA, colourB, mode);
}
GUEST_ROUTINE_AT(0x821E8680, DrawLineTwoColours);

// The corner (x, y, z, 1.0) in a guest temporary, recorded by RecordScreenRect.
void DrawScreenRectAt(float x, float y, float z, float width, float height, uint32_t colour, uint32_t flag) {
    GuestStackFrame frame(sizeof(Float4));
    const GuestPtr<Float4> corner = frame.Alloc<Float4>();
    *corner = Float4{x, y, z, 1.0f};
    RecordScreenRect(corner, width, height, colour, flag);
}
GUEST_ROUTINE_AT(0x821E8688, DrawScreenRectAt);

// The colour packed, the corner (x, y, z, 1.0) in a guest temporary, recorded by RecordScreenRect.
void DrawScreenRectColour(float x, float y, float z, float width, float height, GuestPtr<Float4> colour,
                          uint32_t mode) {
    const uint32_t packed = framework::PackColourFloat4(colour);
    GuestStackFrame frame(sizeof(Float4));
    const GuestPtr<Float4> corner = frame.Alloc<Float4>();
    *corner = Float4{x, y, z, 1.0f};
    RecordScreenRect(corner, width, height, packed, mode);
}
GUEST_ROUTINE_AT(0x821E86D8, DrawScreenRectColour);

void DrawTriangle(GuestPtr<Float4> p1, GuestPtr<Float4> p2, GuestPtr<Float4> p3, uint32_t colour1, uint32_t colour2,
                  uint32_t colour3, uint32_t mode, float depthScale) {
    if (ImmediateDrawSuppressed()) return;
    RecordTriangle(p1, p2, p3, colour1, colour2, colour3, mode, depthScale);
}
GUEST_ROUTINE_AT(0x821E8750, DrawTriangle);

void DrawTriangleFloatColours(GuestPtr<Float4> p1, GuestPtr<Float4> p2, GuestPtr<Float4> p3, GuestPtr<Float4> colour1,
                              GuestPtr<Float4> colour2, GuestPtr<Float4> colour3, uint32_t mode, float depthScale) {
    if (ImmediateDrawSuppressed()) return;
    float scale = framework::ColourFullScale();
    RecordTriangle(p1, p2, p3, framework::PackColourFloat4Scaled(colour1, scale),
                   framework::PackColourFloat4Scaled(colour2, scale), framework::PackColourFloat4Scaled(colour3, scale),
                   mode, depthScale);
}
GUEST_ROUTINE_AT(0x821E8770, DrawTriangleFloatColours);

void DrawWorldLine(GuestPtr<Float4> a, GuestPtr<Float4> b, uint32_t colour, uint32_t mode) {
    if (ImmediateDrawSuppressed()) return;
    DrawWorldLineTwoColours(a, b, colour, colour, mode, 1.0f);
}
GUEST_ROUTINE_AT(0x821E8820, DrawWorldLine);

uint32_t DrawWorldTriangle(GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> p2, uint32_t colour,
                           uint32_t mode, float depthDivisor) {
    if (ImmediateDrawSuppressed()) return 0;
    return RecordWorldTriangle(p0, p1, p2, colour, mode, depthDivisor);
}
GUEST_ROUTINE_AT(0x821E8850, DrawWorldTriangle);

void DrawWorldSphere(GuestPtr<Matrix44> matrix, uint32_t colour, uint32_t mode, float depthDivisor) {
    if (ImmediateDrawSuppressed()) return;
    RecordWorldSphere(matrix, colour, mode, depthDivisor);
}
GUEST_ROUTINE_AT(0x821E8878, DrawWorldSphere);

void EmptyDrawRoutine() {}
GUEST_ROUTINE_AT(0x821E8890, EmptyDrawRoutine);

// The point's x, y and z with 1.0 as w in a guest temporary, recorded by RecordScreenRect.
void DrawScreenRectXY(GuestPtr<Float4> corner, float width, float height, uint32_t colour, uint32_t flag) {
    GuestStackFrame frame(sizeof(Float4));
    const GuestPtr<Float4> at = frame.Alloc<Float4>();
    *at = Float4{corner->x, corner->y, corner->z, 1.0f};
    RecordScreenRect(at, width, height, colour, flag);
}
GUEST_ROUTINE_AT(0x821E8898, DrawScreenRectXY);

void RecordLine(GuestPtr<Float4> a, GuestPtr<Float4> b, uint32_t colour, uint32_t mode) {
    Point3 pa = ReadPoint(a), pb = ReadPoint(b);
    WriteScreenLine(pa, pb, colour, colour, mode, SmallerZ(pa, pb));
}
GUEST_ROUTINE(RecordLine);

void RecordLineTwoColours(GuestPtr<Float4> a, GuestPtr<Float4> b, uint32_t colourA, uint32_t colourB, uint32_t mode) {
    Point3 pa = ReadPoint(a), pb = ReadPoint(b);
    WriteScreenLine(pa, pb, colourA, colourB, mode, SmallerZ(pa, pb));
}
GUEST_ROUTINE(RecordLineTwoColours);

void RecordTriangle(GuestPtr<Float4> p1, GuestPtr<Float4> p2, GuestPtr<Float4> p3, uint32_t colour1, uint32_t colour2,
                    uint32_t colour3, uint32_t mode, float depthScale) {
    GuestPtr<RenderCommandList> list = CommandList();
    constexpr uint32_t kPayload = sizeof(PolygonCommand) + 3 * sizeof(PolygonVertex);
    if (!CommandFits(list, kPayload)) return;
    Point3 p[3] = {ReadPoint(p1), ReadPoint(p2), ReadPoint(p3)};
    uint32_t colours[3] = {colour1, colour2, colour3};
    float z[3] = {p[0].z, p[1].z, p[2].z};
    float key;
    uint32_t normalised = 0;
    float factor = TriangleDepthFactor();
    if (depthScale == 1.0f) {
        key = ((z[0] + z[1]) + z[2]) * factor;
    } else if (depthScale > 0.0f) {
        float s = 1.0f / depthScale;
        for (float& value : z) value = value * s;
        key = (z[0] + (z[1] + z[2])) * factor;
    } else {
        // Not above 0.0, or NaN: the key is an order value.
        key = -depthScale;
        normalised = 1;
    }
    GuestPtr<PolygonCommand> polygon(AllocRenderCommand(list, kPolygonKind));
    polygon->mode = mode;
    polygon->count = 3u;
    GuestPtr<PolygonVertex> out(polygon.Address() + sizeof(PolygonCommand));
    for (int i = 0; i < 3; ++i) {
        out[i].x = p[i].x;
        out[i].y = p[i].y;
        out[i].z = z[i];
        out[i].colour = colours[i];
    }
    CommitRenderCommand(list, polygon.Address() + kPayload, key, normalised);
}
GUEST_ROUTINE(RecordTriangle);

void DrawWorldLineTwoColours(GuestPtr<Float4> a, GuestPtr<Float4> b, uint32_t colourA, uint32_t colourB, uint32_t mode,
                             float depthDivisor) {
    GuestPtr<RenderCommandList> list = CommandList();
    if (!CommandFits(list, sizeof(WorldLineCommand))) return;
    Vec4 va = framework::native::Load(*a);
    Vec4 vb = framework::native::Load(*b);
    GuestPtr<WorldLineCommand> line(AllocRenderCommand(list, kWorldLineKind));
    line->a[0] = va.x;
    line->a[1] = va.y;
    line->a[2] = va.z;
    line->colourA = colourA;
    line->b[0] = vb.x;
    line->b[1] = vb.y;
    line->b[2] = vb.z;
    line->colourB = colourB;
    line->mode = mode;
    line->depthDivisor = depthDivisor;
    Mat44 view = LoadMatrix(CurrentViewRecord()->viewMatrix);
    Vec4 ta = framework::native::Transform4(view, va);
    Vec4 tb = framework::native::Transform4(view, vb);
    float d = ta.z < tb.z ? ta.z : tb.z;
    CommitRenderCommand(list, line.Address() + sizeof(WorldLineCommand), d / depthDivisor, 0);
}
GUEST_ROUTINE(DrawWorldLineTwoColours);

uint32_t RecordWorldTriangle(GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> p2, uint32_t colour,
                             uint32_t mode, float depthDivisor) {
    GuestPtr<RenderCommandList> list = CommandList();
    constexpr uint32_t kPayload = sizeof(StripCommand) + 3 * sizeof(StripVertex);
    if (!CommandFits(list, kPayload)) return 0;
    GuestPtr<ViewRecord> view = CurrentViewRecord();
    GuestPtr<StripCommand> strip(AllocRenderCommand(list, kColouredStripKind));
    strip->firstMatrix = kSharedIdentityMatrixAddress;
    strip->secondMatrix = view->worldMatrix.Address();
    strip->stripCount = 1u;
    strip->rangeValue = depthDivisor;
    strip->blendWord = mode;
    strip->rangeFlag = 0;
    strip->transformedFlag = 1;
    strip->colourMode = 0;
    Mat44 viewMatrix = LoadMatrix(view->viewMatrix);
    GuestPtr<StripVertex> vertices(strip.Address() + sizeof(StripCommand));
    GuestPtr<Float4> points[3] = {p0, p1, p2};
    float z[3];
    for (int i = 0; i < 3; ++i) {
        Point3 p = ReadPoint(points[i]);
        Vec4 t = framework::native::TransformPoint(viewMatrix, {p.x, p.y, p.z, 1.0f});
        vertices[i].x = t.x;
        vertices[i].y = t.y;
        vertices[i].z = t.z;
        vertices[i].colour = colour;
        vertices[i].stripCount = i == 0 ? 3u : 0u;
        z[i] = t.z;
    }
    float key = ((z[0] + z[1]) + z[2]) * TriangleDepthFactor() / depthDivisor;
    float nearLimit = NearDepthLimit();
    if (nearLimit > key) key = nearLimit;
    CommitRenderCommand(list, strip.Address() + kPayload, key, 0);
    return 0;
}
GUEST_ROUTINE(RecordWorldTriangle);

void RecordWorldSphere(GuestPtr<Matrix44> matrix, uint32_t colour, uint32_t mode, float depthDivisor) {
    if (!(depthDivisor > 0.0f)) depthDivisor = 1.0f;
    GuestPtr<RenderCommandList> list = CommandList();
    if (!CommandFits(list, sizeof(SphereCommand))) return;
    Mat44 m = LoadMatrix(matrix);
    GuestPtr<SphereCommand> sphere(AllocRenderCommand(list, kSphereKind));
    framework::native::Store(sphere->matrix, m);
    sphere->colour = colour;
    sphere->mode = mode;
    sphere->depthDivisor = depthDivisor;
    Vec4 position = framework::native::TransformPoint(LoadMatrix(CurrentViewRecord()->viewMatrix),
                                                      {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f});
    float key = position.z / depthDivisor;
    float nearLimit = NearDepthLimit();
    if (key < nearLimit) key = nearLimit;
    CommitRenderCommand(list, sphere.Address() + sizeof(SphereCommand), key, 0);
}
GUEST_ROUTINE(RecordWorldSphere);

uint32_t GetCommandDepthMode() { return CommandList()->sortMode; }
GUEST_ROUTINE(GetCommandDepthMode);

uint32_t GetStyleTableWord(uint32_t n) { return n < 6 ? g_frameRenderImageData.styleTable[n][1] : 0u; }
GUEST_ROUTINE(GetStyleTableWord);

void FormatDebugTextAtDiscard() {}
GUEST_ROUTINE(FormatDebugTextAtDiscard);

void FormatDebugTextDiscard() {}
GUEST_ROUTINE(FormatDebugTextDiscard);

}  // namespace game::render

// The draw-command handlers.
#include "game/render/draw/command_handlers.h"

#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_runs.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_glyphs.h"
#include "game/render/debugtext/screen_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_screen.h"
#include "game/framework/math/math_vector.h"
#include "game/render/draw/command_list.h"
#include "game/render/device/depth_params.h"
#include "game/render/frame/frame_driver.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/device/primitives.h"
#include "game/render/frame/render_pass.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/draw/sprite_recorders.h"
#include "game/render/draw/strip_recorders.h"
#include "game/render/view_records.h"

namespace game::render {

namespace {

using framework::Matrix44;
constexpr uint32_t kColourStride = 32;
constexpr uint32_t kTexturedStride = 40;
constexpr uint32_t kLineList = 2;
constexpr uint32_t kTriangleFan = 5;

GuestPtr<RenderGlobals> G() { return RenderGlobalsBlock(); }
GuestPtr<Matrix44> NoMatrix() { return GuestPtr<Matrix44>(); }

// A vertex: position, w, and the packed colour's bytes (most significant
// first) times KB; textured vertices add (u, v).
void Vertex(GuestAddress at, float x, float y, float z, float w, uint32_t colour) {
    const float kb = LoadFloat(kColourByteScaleAddress);
    StoreFloat(at, x);
    StoreFloat(at + 4, y);
    StoreFloat(at + 8, z);
    StoreFloat(at + 12, w);
    for (uint32_t c = 0; c < 4; ++c)
        StoreFloat(at + 16 + 4 * c, static_cast<float>((colour >> (24 - 8 * c)) & 0xFFu) * kb);
}
void Textured(GuestAddress at, float x, float y, float z, float w, uint32_t colour, float u, float v) {
    Vertex(at, x, y, z, w, colour);
    StoreFloat(at + 32, u);
    StoreFloat(at + 36, v);
}

// Element `index` of the texture set's object array; none without a set.
GuestAddress TextureOf(GuestAddress set, uint32_t index) {
    // Departure: a command without a texture
    // set draws untextured instead of reading the null page.
    if (set == 0 || Load32(set) == 0) return 0;
    // Departure: an index past the set's textures draws untextured too (the
    // console took whatever followed the set's objects for a texture and
    // called through it).
    if (index >= Load32(set + offsetof(TextureSetHolder, count))) return 0;
    return Load32(set) + kTextureObjectSize * index;
}

void WorldSpace() {
    SetInstanceMatrixSlot1(G(), CurrentViewRecord()->viewMatrix);
    SetInstanceMatrixSlot2(G(), CurrentViewRecord()->projectionMatrix);
}

void Draw(uint32_t type, uint32_t blend, GuestAddress texture, uint32_t depthTest = 1) {
    DrawPrimitiveBatch(G(), type, blend, NoMatrix(), texture, depthTest, 1);
}

// The squeeze of faded screen sprites: the width terms scaled, and with bit
// 0x80 the centre pulled towards KX.
bool Squeezing(uint8_t flags) { return flags != 0 && framework::IsScreenScaleOn() != 0; }

// One strip vertex (x, y, z, packed colour, u, v, count) into a batch vertex.
void StripVertexTo(GuestAddress at, GuestAddress source, bool textured) {
    const float x = LoadFloat(source), y = LoadFloat(source + 4), z = LoadFloat(source + 8);
    const uint32_t colour = Load32(source + 12);
    if (textured) Textured(at, x, y, z, 1.0f, colour, LoadFloat(source + 16), LoadFloat(source + 20));
    else Vertex(at, x, y, z, 1.0f, colour);
}

// The strips of a strip command from `first`: one triangle strip each.
void DrawStrips(GuestAddress payload, GuestAddress first, bool textured, bool shiftColours, uint32_t index) {
    const uint32_t strips = Load32(payload + offsetof(StripCommand, stripCount));
    const uint32_t blend = Load32(payload + offsetof(StripCommand, blendWord));
    const GuestAddress texture = textured ? TextureOf(Load32(payload + offsetof(StripCommand, textureHolder)),
                                                      Load16(payload + offsetof(StripCommand, textureIndex)))
                                          : 0;
    const uint32_t stride = textured ? kTexturedStride : kColourStride;
    GuestAddress p = first;
    for (uint32_t s = 0; s < strips; ++s) {
        const uint32_t n = Load32(p + offsetof(StripVertex, stripCount));
        if (n < 3) continue;  // nothing drawn; the walk stays, as the console's does
        const GuestAddress v = BeginPrimitiveBatch(G(), static_cast<int32_t>(index), static_cast<int32_t>(n));
        if (v == 0) return;
        for (uint32_t i = 0; i < n; ++i, p += sizeof(StripVertex)) {
            StripVertexTo(v + stride * i, p, textured);
            if (shiftColours && i >= 2)
                for (uint32_t c = 0; c < 4; ++c)
                    Store32(v + stride * (i - 2) + 16 + 4 * c, Load32(v + stride * i + 16 + 4 * c));
        }
        Draw(kPrimitiveTriangleStrip, blend, texture);
    }
}

}  // namespace

void SetScreenSpaceTransforms() {
    SetInstanceMatrixSlot1(G(), NoMatrix());
    SetInstanceMatrixSlot2(G(), CurrentViewRecord()->pixelToClip);
}
GUEST_ROUTINE(SetScreenSpaceTransforms);

void DrawScreenLineCommand(GuestAddress payload) {
    GuestPtr<ScreenLineCommand> c(payload);
    SetScreenSpaceTransforms();
    const GuestAddress v = BeginPrimitiveBatch(G(), 0, 2);
    if (v == 0) return;
    Vertex(v, c->a[0], c->a[1], ComputeDepthScaleFactor(c->a[2]), 1.0f, c->colourA);
    Vertex(v + kColourStride, c->b[0], c->b[1], ComputeDepthScaleFactor(c->b[2]), 1.0f, c->colourB);
    Draw(kLineList, c->mode, 0);
}
GUEST_ROUTINE_AT(0x821EFA28, DrawScreenLineCommand);

void DrawWorldLineCommand(GuestAddress payload) {
    GuestPtr<WorldLineCommand> c(payload);
    WorldSpace();
    const GuestAddress v = BeginPrimitiveBatch(G(), 0, 2);
    if (v == 0) return;
    Vertex(v, c->a[0], c->a[1], c->a[2], 1.0f, c->colourA);
    Vertex(v + kColourStride, c->b[0], c->b[1], c->b[2], 1.0f, c->colourB);
    Draw(kLineList, c->mode, 0);
}
GUEST_ROUTINE(DrawWorldLineCommand);

// No description gives this kind's handler: it is drawn as the screen line
// is, its four corners as one quad.
void DrawScreenRectCommand(GuestAddress payload) {
    GuestPtr<ScreenRectCommand> c(payload);
    SetScreenSpaceTransforms();
    const GuestAddress v = BeginPrimitiveBatch(G(), 0, 4);
    if (v == 0) return;
    for (uint32_t i = 0; i < 4; ++i)
        Vertex(v + kColourStride * i, c->corners[i][0], c->corners[i][1], ComputeDepthScaleFactor(c->corners[i][2]),
               1.0f, c->colour);
    Draw(kPrimitiveQuadList, c->mode, 0);
}
GUEST_ROUTINE(DrawScreenRectCommand);

void DrawScreenPolygonCommand(GuestAddress payload) {
    GuestPtr<PolygonCommand> c(payload);
    SetScreenSpaceTransforms();
    const uint32_t n = c->count;
    const GuestAddress v = BeginPrimitiveBatch(G(), 0, static_cast<int32_t>(n));
    if (v == 0) return;
    GuestPtr<Matrix44> p = CurrentViewRecord()->screenProjection;
    const float m22 = p->m[2][2], m32 = p->m[3][2];
    for (uint32_t i = 0; i < n; ++i) {
        GuestPtr<PolygonVertex> s(payload + sizeof(PolygonCommand) + sizeof(PolygonVertex) * i);
        Vertex(v + kColourStride * i, s->x, s->y, -(m32 / static_cast<float>(s->z) + m22), 1.0f, s->colour);
    }
    Draw(kPrimitiveTriangleStrip, c->mode, 0);
}
GUEST_ROUTINE(DrawScreenPolygonCommand);

void DrawSphereCommand(GuestAddress payload) {
    GuestPtr<SphereCommand> c(payload);
    WorldSpace();
    const CommandHandlerImageData& image = g_commandHandlerImageData;
    float lonSin[11], lonCos[11], latSin[11], latCos[11];
    {
        GuestStackFrame frame(16);
        GuestAddress out = frame.Take(8, 8);
        for (uint32_t i = 0; i <= 10; ++i) {
            framework::AngleSinCos(static_cast<float>(i) * 0.1f, framework::FloatPtr(out),
                                   framework::FloatPtr(out + 4));
            lonSin[i] = LoadFloat(out);
            lonCos[i] = LoadFloat(out + 4);
            framework::AngleSinCos(static_cast<float>(i) * image.sphereLatitudeStep, framework::FloatPtr(out),
                                   framework::FloatPtr(out + 4));
            latSin[i] = LoadFloat(out);
            latCos[i] = LoadFloat(out + 4);
        }
    }
    const uint32_t colour = c->colour;
    for (uint32_t j = 0; j < 10; ++j) {
        const GuestAddress v = BeginPrimitiveBatch(G(), 0, 18);
        if (v == 0) return;
        Vertex(v, 0.0f, 1.0f, 0.0f, 1.0f, colour);
        for (uint32_t k = 1; k <= 8; ++k) {
            Vertex(v + kColourStride * (2 * k - 1), latSin[k] * lonCos[j], latCos[k], latSin[k] * lonSin[j], 1.0f,
                   colour);
            Vertex(v + kColourStride * (2 * k), latSin[k] * lonCos[j + 1], latCos[k], latSin[k] * lonSin[j + 1], 1.0f,
                   colour);
        }
        Vertex(v + kColourStride * 17, 0.0f, image.sphereBottomY, 0.0f, 1.0f, colour);
        DrawPrimitiveBatch(G(), kPrimitiveTriangleStrip, c->mode, GuestPtr<Matrix44>(payload), 0, 1, 1);
    }
}
GUEST_ROUTINE(DrawSphereCommand);

void DrawFlatSpriteCommand(GuestAddress payload) {
    GuestPtr<FlatSpriteCommand> c(payload);
    SetScreenSpaceTransforms();
    const GuestAddress v = BeginPrimitiveBatch(G(), 1, 4);
    if (v == 0) return;
    float x = c->x, y = c->y, w = c->width;
    const float h = c->height;
    const uint8_t squeeze = c->modeBitsC0;
    if (Squeezing(squeeze)) {
        const float ks = framework::ScreenScaleFactor();
        w = w * ks;
        if (squeeze & 0x80) {
            const float kx = LoadFloat(kSpriteSqueezeCentreAddress);
            x = __builtin_fmaf(x - kx, ks, kx);
        }
    }
    float x0, x1, y0, y1;
    switch ((c->modeBits30 >> 4) & 3) {
        case 0:
            x0 = x - w, x1 = x + w, y0 = y - h, y1 = y + h;
            break;
        case 1:
            x0 = x, x1 = x + w, y0 = y, y1 = y + h;
            break;
        default:
            x0 = x - w, x1 = x, y0 = y, y1 = y + h;
            break;
    }
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (uint32_t i = 0; i < 4; ++i)
        Textured(v + kTexturedStride * i, xs[i], ys[i], c->depth, 1.0f, c->colour, c->uv[2 * i], c->uv[2 * i + 1]);
    Draw(kPrimitiveQuadList, c->commandWord, TextureOf(c->texture, c->level),
         (static_cast<uint16_t>(c->listFlags) & 0x40u) != 0 ? 0u : 1u);
}
GUEST_ROUTINE_AT(0x821ECA48, DrawFlatSpriteCommand);

void DrawRotatedSpriteCommand(GuestAddress payload) {
    GuestPtr<FlatSpriteCommand> c(payload);
    SetScreenSpaceTransforms();
    const GuestAddress v = BeginPrimitiveBatch(G(), 1, 4);
    if (v == 0) return;
    float sn, cs;
    {
        GuestStackFrame frame(16);
        GuestAddress out = frame.Take(8, 8);
        framework::AngleSinCos(c->angle, framework::FloatPtr(out), framework::FloatPtr(out + 4));
        sn = LoadFloat(out);
        cs = LoadFloat(out + 4);
    }
    const float hw = c->width, hh = c->height;
    float xa = hw * cs, ya = hw * sn, xb = hh * sn, yb = hh * cs;
    float x = c->x;
    const float y = c->y;
    const uint8_t squeeze = c->modeBitsC0;
    if (Squeezing(squeeze)) {
        const float ks = framework::ScreenScaleFactor();
        xa *= ks;
        xb *= ks;
        if (squeeze & 0x80) {
            const float kx = LoadFloat(kSpriteSqueezeCentreAddress);
            x = __builtin_fmaf(x - kx, ks, kx);
        }
    }
    const float xs[4] = {x - xa - xb, x + xa - xb, x + xa + xb, x - xa + xb};
    const float ys[4] = {y + ya - yb, y - ya - yb, y - ya + yb, y + ya + yb};
    const float z = c->depth;
    for (uint32_t i = 0; i < 4; ++i)
        Textured(v + kTexturedStride * i, xs[i], ys[i], z, 1.0f, c->colour, c->uv[2 * i], c->uv[2 * i + 1]);
    Draw(kPrimitiveQuadList, c->commandWord, TextureOf(c->texture, c->level),
         (static_cast<uint16_t>(c->listFlags) & 0x40u) != 0 ? 0u : 1u);
}
GUEST_ROUTINE(DrawRotatedSpriteCommand);

void DrawDepthSpriteCommand(GuestAddress payload) {
    GuestPtr<ScreenSpriteCommand> c(payload);
    SetScreenSpaceTransforms();
    const GuestAddress v = BeginPrimitiveBatch(G(), 1, 4);
    if (v == 0) return;
    const float z = ComputeDepthScaleFactor(c->depth);
    const float x = c->x, y = c->y, hw = c->extents[0], hh = c->extents[1];
    const float xs[4] = {x - hw, x + hw, x + hw, x - hw}, ys[4] = {y - hh, y - hh, y + hh, y + hh};
    // Departure: unlike the console, which left w unwritten (the
    // batch memory's old value): w is 1.0 as for every other sprite.
    for (uint32_t i = 0; i < 4; ++i)
        Textured(v + kTexturedStride * i, xs[i], ys[i], z, 1.0f, c->colour, c->uv[2 * i], c->uv[2 * i + 1]);
    Draw(kPrimitiveQuadList, c->commandWord, TextureOf(c->texture, c->level));
}
GUEST_ROUTINE(DrawDepthSpriteCommand);

void DrawExtentSpriteCommand(GuestAddress payload) {
    GuestPtr<ScreenSpriteCommand> c(payload);
    SetScreenSpaceTransforms();
    const GuestAddress v = BeginPrimitiveBatch(G(), 1, 4);
    if (v == 0) return;
    const float z = ComputeDepthScaleFactor(c->depth);
    const float x = c->x, y = c->y;
    const float e1 = c->extents[0], e2 = c->extents[1], e3 = c->extents[2], e4 = c->extents[3];
    const float xs[4] = {x - e1 - e4, x + e1 - e4, x + e4 + e1, x - e1 + e4};
    const float ys[4] = {y + e2 - e3, y - e2 - e3, y - e2 + e3, y + e3 + e2};
    for (uint32_t i = 0; i < 4; ++i)
        Textured(v + kTexturedStride * i, xs[i], ys[i], z, 1.0f, c->colour, c->uv[2 * i], c->uv[2 * i + 1]);
    Draw(kPrimitiveQuadList, c->commandWord, TextureOf(c->texture, c->level));
}
GUEST_ROUTINE_AT(0x821EEB00, DrawExtentSpriteCommand);

void DrawStripListCommand(GuestAddress payload) {
    SetInstanceMatrixSlot1(G(), NoMatrix());
    // Departure: the console ignored the matrix the recorder puts at +4; it is used
    // when set (a deliberate difference), else the view's pixel-to-clip.
    const GuestAddress second = Load32(payload + offsetof(StripCommand, secondMatrix));
    SetInstanceMatrixSlot2(G(), second != 0 ? GuestPtr<Matrix44>(second) : CurrentViewRecord()->pixelToClip);
    DrawStrips(payload, payload + sizeof(StripCommand), true, false, 1);
}
GUEST_ROUTINE_AT(0x821ECEA0, DrawStripListCommand);

void DrawTexturedStripCommand(GuestAddress payload) {
    GuestPtr<StripCommand> c(payload);
    SetInstanceMatrixSlot1(G(), GuestPtr<Matrix44>(c->firstMatrix));
    SetInstanceMatrixSlot2(G(), GuestPtr<Matrix44>(c->secondMatrix));
    SetFrameRangeState(G(), c->rangeFlag == 1 ? 1 : 0, c->rangeValue);
    DrawStrips(payload, payload + sizeof(StripCommand), true, c->colourMode == 0, 1);
}
GUEST_ROUTINE(DrawTexturedStripCommand);

void DrawColouredStripCommand(GuestAddress payload) {
    GuestPtr<StripCommand> c(payload);
    SetInstanceMatrixSlot1(G(), GuestPtr<Matrix44>(c->firstMatrix));
    SetInstanceMatrixSlot2(G(), GuestPtr<Matrix44>(c->secondMatrix));
    SetFrameRangeState(G(), c->rangeFlag == 1 ? 1 : 0, c->rangeValue);
    DrawStrips(payload, payload + sizeof(StripCommand), false, false, 0);
}
GUEST_ROUTINE(DrawColouredStripCommand);

void DrawDiscCommand(GuestAddress payload) {
    SetScreenSpaceTransforms();
    const uint32_t n = Load32(payload + 20);
    // A count whose fan cannot be held is refused by the batch.
    const GuestAddress v = BeginPrimitiveBatch(G(), 0, static_cast<int32_t>(n + 2 > n ? n + 2 : 0xFFFFFFFFu));
    if (v == 0 || n == 0xFFFFFFFFu) return;
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> q(frame.Take(16, 16));
    framework::TransformPoint(q, CurrentViewRecord()->screenProjection, GuestPtr<framework::Float4>(payload));
    const float s = 1.0f / static_cast<float>(q->w);
    const float qx = q->x * s, qy = q->y * s, qz = q->z * s;
    const float r = LoadFloat(payload + 16) * static_cast<float>(CurrentViewRecord()->screenScale) * s;
    const float zc = qz * LoadFloat(payload + 36);
    const float step = 1.0f / static_cast<float>(n);
    Vertex(v, qx, qy, zc, 1.0f, Load32(payload + 24));
    GuestAddress out = frame.Take(8, 8);
    float t = 0.0f;
    for (uint32_t i = 1; i <= n; ++i) {
        framework::AngleSinCos(t, framework::FloatPtr(out), framework::FloatPtr(out + 4));
        Vertex(v + kColourStride * i, qx + r * LoadFloat(out + 4), qy + r * LoadFloat(out), zc, 1.0f,
               Load32(payload + 28));
        t += step;
    }
    for (uint32_t b = 0; b < kColourStride; b += 4)
        Store32(v + kColourStride * (n + 1) + b, Load32(v + kColourStride + b));
    Draw(kTriangleFan, Load32(payload + 32), 0);
}
GUEST_ROUTINE_AT(0x821EFD98, DrawDiscCommand);

void InstallCommandHandlers() {
    const GuestAddress handlers[kCommandKindCount] = {
        GUEST_ADDRESS_OF(DrawScreenLineCommand),
        GUEST_ADDRESS_OF(DrawWorldLineCommand),
        GUEST_ADDRESS_OF(DrawScreenRectCommand),
        GUEST_ADDRESS_OF(DrawScreenPolygonCommand),
        0,
        0,
        GUEST_ADDRESS_OF(DrawSphereCommand),
        0,
        GUEST_ADDRESS_OF(DrawFlatSpriteCommand),
        GUEST_ADDRESS_OF(DrawRotatedSpriteCommand),
        GUEST_ADDRESS_OF(DrawDepthSpriteCommand),
        GUEST_ADDRESS_OF(DrawExtentSpriteCommand),
        GUEST_ADDRESS_OF(DrawStripListCommand),
        GUEST_ADDRESS_OF(DrawStripListCommand),
        GUEST_ADDRESS_OF(DrawTexturedStripCommand),
        GUEST_ADDRESS_OF(DrawColouredStripCommand),
        GUEST_ADDRESS_OF(render::ExecuteDebugTextCommand),
        GUEST_ADDRESS_OF(render::ExecuteTextQuadCommand),
        GUEST_ADDRESS_OF(render::ExecuteDebugIconCommand),
    };
    for (uint32_t k = 0; k < kCommandKindCount; ++k)
        if (Load32(kRenderCommandHandlersAddress + 4 * k) == 0)
            Store32(kRenderCommandHandlersAddress + 4 * k, handlers[k]);
}

}  // namespace game::render

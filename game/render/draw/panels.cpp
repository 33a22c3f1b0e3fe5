// Panels drawn from the immediate draw routines.
#include "game/render/draw/panels.h"

#include "game/framework/math/math_native.h"
#include "game/framework/math/math_vector.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/draw/immediate_draw.h"

namespace game::render {

namespace {

using framework::Float4;

void StorePoint(GuestPtr<Float4> p, float x, float y, float z) { framework::native::Store(*p, {x, y, z, 1.0f}); }

}  // namespace

void DrawFramedPanel(GuestPtr<FramedPanelStyle> style, uint32_t modeWord, int32_t listMode) {
    int32_t old = static_cast<int32_t>(GetCommandDepthMode());
    SetCommandListMode(listMode);
    const float m = BucketSpreadFactor();
    const float k0 = LoadFloat(kPanelDepthLiftAddress);
    const float c2 = LoadFloat(kPanelLineInsetAddress);
    const float c3 = LoadFloat(kPanelLineSpanAddress);
    const float shade = LoadFloat(kPanelShadeAddress);
    float x = style->x, y = style->y, z = style->z, w = style->w, h = style->h;
    float right = x + w;
    float bottom = y + h;
    float j = __builtin_fmaf(m, w, -static_cast<float>(style->widthReduction));
    float hh = __builtin_fmaf(m, h, -static_cast<float>(style->heightReduction));
    float left = right - j;
    float top = bottom - hh;
    float zf = z - k0;

    GuestStackFrame frame(6 * sizeof(Float4));
    GuestPtr<Float4> a = frame.Alloc<Float4>();
    GuestPtr<Float4> b = frame.Alloc<Float4>();
    GuestPtr<Float4> v = frame.Alloc<Float4>(4);
    *a = style->frameColour;
    DrawScreenRectColour(right, bottom, zf, -j, m, a, modeWord);
    DrawScreenRectColour(right, bottom, zf, m, -hh, a, modeWord);
    DrawScreenRectColour(left - 1.0f, bottom, zf, m, -hh, a, modeWord);
    DrawScreenRectColour(right, top - 1.0f, zf, 1.0f - j, m, a, modeWord);
    framework::Vec4Scale(b, shade, a);
    DrawScreenRectColour(right - 1.0f, bottom - 1.0f, zf, c2 - j, 1.0f, b, modeWord);
    DrawScreenRectColour(right - 1.0f, bottom, zf, 1.0f, 1.0f - hh, b, modeWord);
    DrawScreenRectColour(left + 1.0f, bottom, zf, 1.0f, 1.0f - hh, b, modeWord);
    DrawScreenRectColour(right - 1.0f, top + 1.0f, zf, c2 - j, 1.0f, b, modeWord);
    DrawScreenRectColour(right + m, bottom + m, zf, -j - c2, 1.0f, b, modeWord);
    DrawScreenRectColour(right + m, bottom + c2, zf, 1.0f, -hh - c3, b, modeWord);
    DrawScreenRectColour(left - m, bottom + c2, zf, 1.0f, -hh - c3, b, modeWord);
    DrawScreenRectColour(right + m, top - m, zf, -j - c2, 1.0f, b, modeWord);
    StorePoint(v + 0, right, bottom, z);
    StorePoint(v + 1, left, bottom, z);
    StorePoint(v + 2, right, top, z);
    StorePoint(v + 3, left, top, z);
    GuestPtr<Float4> fill(style.Address() + offsetof(FramedPanelStyle, fillColours));
    DrawPolygonFloatColours(4, v, fill, modeWord, 1.0f);
    SetCommandListMode(old);
}
GUEST_ROUTINE_AT(0x821F7248, DrawFramedPanel);

void DrawGradientPanel(GuestPtr<PanelDescription> panel, uint32_t flag, int32_t listMode) {
    int32_t old = static_cast<int32_t>(GetCommandDepthMode());
    SetCommandListMode(listMode);
    float x = panel->x, y = panel->y, z = panel->z, width = panel->width, height = panel->height;
    GuestStackFrame frame(5 * sizeof(Float4));
    GuestPtr<Float4> p = frame.Alloc<Float4>(5);
    GuestPtr<Float4> topLeft = p + 0, topRight = p + 1, bottomLeft = p + 2, bottomRight = p + 3, centre = p + 4;
    StorePoint(topLeft, x, y, z);
    StorePoint(topRight, x + width, y, z);
    StorePoint(bottomLeft, x, y + height, z);
    StorePoint(bottomRight, x + width, y + height, z);
    StorePoint(centre, x + 0.5f * width, y + 0.5f * height, z);
    GuestAddress base = panel.Address();
    GuestPtr<Float4> border(base + offsetof(PanelDescription, borderColour));
    float borderZ = z - g_frameRenderImageData.panelBorderLift;
    float t = panel->topBottomBorder;
    if (t > 0.0f) {
        DrawScreenRectColour(x, y, borderZ, width, t, border, flag);
        DrawScreenRectColour(x, y + height - t, borderZ, width, t, border, flag);
    }
    float s = panel->sideBorder;
    if (s > 0.0f) {
        DrawScreenRectColour(x, y, borderZ, s, height, border, flag);
        DrawScreenRectColour(x + width - s, y, borderZ, s, height, border, flag);
    }
    GuestPtr<Float4> cTopLeft(base + offsetof(PanelDescription, topLeftColour));
    GuestPtr<Float4> cTopRight(base + offsetof(PanelDescription, topRightColour));
    GuestPtr<Float4> cBottomLeft(base + offsetof(PanelDescription, bottomLeftColour));
    GuestPtr<Float4> cBottomRight(base + offsetof(PanelDescription, bottomRightColour));
    GuestPtr<Float4> cCentre(base + offsetof(PanelDescription, centreColour));
    DrawTriangleFloatColours(centre, topLeft, topRight, cCentre, cTopLeft, cTopRight, flag, 1.0f);
    DrawTriangleFloatColours(centre, topRight, bottomRight, cCentre, cTopRight, cBottomRight, flag, 1.0f);
    DrawTriangleFloatColours(centre, bottomRight, bottomLeft, cCentre, cBottomRight, cBottomLeft, flag, 1.0f);
    DrawTriangleFloatColours(centre, bottomLeft, topLeft, cCentre, cBottomLeft, cTopLeft, flag, 1.0f);
    SetCommandListMode(old);
}
GUEST_ROUTINE_AT(0x821F7548, DrawGradientPanel);

}  // namespace game::render

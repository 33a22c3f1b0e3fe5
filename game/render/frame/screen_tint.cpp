// The screen tint and fade overlay.
#include "game/render/frame/screen_tint.h"

#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/render/draw/command_handlers.h"
#include "game/render/device/depth_params.h"
#include "game/render/device/primitives.h"
#include "game/render/frame/render_pass.h"
#include "game/render/view_records.h"
#include "game/render/frame/view_setup.h"

namespace game::render {

void ClassifyEffectColour(GuestPtr<ScreenEffectState> effect) {
    const ScreenTintImageData& image = g_screenTintImageData;
    uint32_t cls = 1;
    for (int i = 0; i < 3; ++i)
        if (!(static_cast<float>(effect->colour[i]) < image.darkColourLimit)) cls = 0;
    if (cls == 0) {
        cls = 2;
        for (int i = 0; i < 3; ++i)
            if (!(static_cast<float>(effect->colour[i]) > image.brightColourLimit)) cls = 0;
    }
    effect->colourClass = cls;
}
GUEST_ROUTINE(ClassifyEffectColour);

void DrawScreenQuadImmediate(GuestPtr<OverlayQuad> quad) {
    GuestPtr<RenderGlobals> globals = RenderGlobalsBlock();
    SetScreenSpaceTransforms();
    const GuestAddress v = BeginPrimitiveBatch(globals, 0, 4);
    if (v == 0) return;
    const uint32_t colour = quad->colour;
    for (uint32_t i = 0; i < 4; ++i) {
        const GuestAddress at = v + 32 * i;
        StoreFloat(at, quad->vertices[i][0]);
        StoreFloat(at + 4, quad->vertices[i][1]);
        StoreFloat(at + 8, ComputeDepthScaleFactor(quad->vertices[i][2]));
        StoreFloat(at + 12, 1.0f);
        for (uint32_t c = 0; c < 4; ++c)
            StoreFloat(at + 16 + 4 * c, static_cast<float>((colour >> (24 - 8 * c)) & 0xFFu));
    }
    DrawPrimitiveBatch(globals, kPrimitiveQuadList, static_cast<uint32_t>(quad->count), GuestPtr<framework::Matrix44>(),
                       0, 1, 1);
}
GUEST_ROUTINE(DrawScreenQuadImmediate);

void SetScreenQuadTint(GuestPtr<RenderGlobals> globals, float red, float green, float blue, float alpha) {
    if (globals->screenQuad != 0u)
        SetPrimitiveColour(GuestPtr<PrimitiveObject>(globals->screenQuad), red, green, blue, alpha);
}
GUEST_ROUTINE(SetScreenQuadTint);

void ComposeScreenTint() {
    GuestPtr<ScreenEffectState> f(Load32(framework::kScreenEffectPointerAddress));
    GuestPtr<ScreenEffectState> s = ScreenEffect();
    GuestPtr<RenderGlobals> globals = RenderGlobalsBlock();
    if (!f || !s) return;
    float tint[3];
    if (f->tintOverride != 0) {
        tint[0] = tint[1] = tint[2] = f->brightness;
    } else {
        const ScreenTintImageData& image = g_screenTintImageData;
        ClassifyEffectColour(s);
        const float level = framework::ClampFloat(f->fadeLevel, 0.0f, image.fadeLevelMax);
        const float base = static_cast<float>(f->fadeBase) + level;
        float factor = base;
        if (s->colourClass == 1u) {
            factor = base * (1.0f - framework::ClampFloat(s->overlayAlpha, 0.0f, 1.0f));
        } else {
            GuestStackFrame frame(sizeof(framework::Float4) + sizeof(OverlayQuad));
            GuestPtr<framework::Float4> colour(frame.Take(sizeof(framework::Float4), 16));
            colour->x = s->colour[0];
            colour->y = s->colour[1];
            colour->z = s->colour[2];
            colour->w = s->overlayAlpha;
            if (base < 1.0f) {
                colour->x = colour->x * base;
                colour->y = colour->y * base;
                colour->z = colour->z * base;
            }
            if (static_cast<float>(colour->w) > 0.0f) {
                GuestPtr<OverlayQuad> quad(frame.Take(sizeof(OverlayQuad), 16));
                const float w = g_viewImageData.screenWidth;
                const float h = g_viewImageData.screenHeight;
                const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
                for (int i = 0; i < 4; ++i) {
                    quad->vertices[i][0] = corners[i][0];
                    quad->vertices[i][1] = corners[i][1];
                    quad->vertices[i][2] = 0.0f;
                    quad->vertices[i][3] = 1.0f;
                }
                quad->colour = framework::PackColourFloat4Scaled(colour, image.colourPackScale);
                quad->count = 1u;
                DrawScreenQuadImmediate(quad);
            }
        }
        const float aa = factor * static_cast<float>(f->brightness);
        for (int i = 0; i < 3; ++i) tint[i] = static_cast<float>(f->tintOffset[i]) + aa;
    }
    SetScreenQuadTint(globals, tint[0], tint[1], tint[2], 1.0f);
}
GUEST_ROUTINE(ComposeScreenTint);

}  // namespace game::render

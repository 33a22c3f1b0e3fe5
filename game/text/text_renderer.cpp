// The text renderer.
#include "game/text/text_renderer.h"

#include "game/platform/memory.h"
#include "game/render/device/device_frame.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/render_target_pass.h"
#include "game/render/frame/frame_driver.h"
#include "game/render/frame_globals.h"
#include "game/render/device/frame_target.h"
#include "game/render/frame/render_pass.h"
#include "game/render/device/render_target.h"
#include "guest/machine.h"
#include "standins/graphics/d3d.h"
#include "standins/xapi/multibyte.h"
#include "standins/xui/xui.h"

namespace game::text {

namespace {

GuestPtr<render::RenderDeviceWrapper> Wrapper() { return render::GraphicsRootRecord()->wrapper; }

GuestAddress FieldOf(GuestPtr<TextRenderer> renderer, size_t offset) {
    return renderer.Address() + static_cast<GuestAddress>(offset);
}

// Draws the UTF-16 text at `text` into the bound target, w x h.
void DrawIntoTarget(GuestPtr<TextRenderer> renderer, GuestAddress text, uint32_t colour, int32_t w, int32_t h) {
    GuestStackFrame frame(64 + 16);
    GuestAddress identity = frame.Take(64, 16);
    for (uint32_t i = 0; i < 4; ++i) StoreFloat(identity + 20 * i, 1.0f);
    GuestAddress rect = frame.Take(16, 16);
    StoreFloat(rect + 8, static_cast<float>(w));
    StoreFloat(rect + 12, static_cast<float>(h));
    uint32_t context = renderer->context;
    xui::BeginDrawing(context, 0xFFFFFFFF);
    xui::SetTransform(context, identity);
    xui::SetTransform(context, identity);
    xui::SelectFont(context, renderer->font);
    xui::SetColour(context, colour);
    xui::DrawText(context, text, 0, 0, rect);
    xui::EndDrawing(context);
    xui::Present(context, 0, 0, 0);
}

}  // namespace

GuestPtr<TextRenderer> TextRendererConstruct(GuestPtr<TextRenderer> renderer) {
    renderer->classWord = g_textRendererImageData.classTable;
    renderer->context = 0u;
    renderer->font = 0u;
    renderer->ready = 0;
    return renderer;
}
GUEST_ROUTINE_AT(0x820E7648, TextRendererConstruct);

uint32_t StartTextRenderer(GuestPtr<TextRenderer> renderer) {
    GuestPtr<render::RenderDeviceWrapper> wrapper = Wrapper();
    if (xui::StartRenderer(wrapper->device,
                           wrapper.Address() + offsetof(render::RenderDeviceWrapper, presentParameters),
                           g_textRendererImageData.drawCallback) < 0)
        return 0;
    if (xui::CreateDrawingContext(FieldOf(renderer, offsetof(TextRenderer, context))) < 0) return 0;
    GuestStackFrame frame(48);
    GuestAddress parameters = frame.Take(12);
    Store32(parameters, 12);
    if (xui::Initialise(parameters) < 0) return 0;
    GuestAddress typeface = frame.Take(20);
    Store32(typeface, g_textRendererImageData.fontName);
    Store32(typeface + 4, g_textRendererImageData.fontLocation);
    if (xui::RegisterTypeface(typeface, 1) < 0) return 0;
    if (xui::CreateFont(g_textRendererImageData.fontName, g_textRendererImageData.fontSize, 0, 0,
                        FieldOf(renderer, offsetof(TextRenderer, font))) < 0)
        return 0;
    renderer->ready = 1;
    return 1;
}
GUEST_ROUTINE_AT(0x820E76B0, StartTextRenderer);

void StopTextRenderer(GuestPtr<TextRenderer> renderer) {
    if (renderer->ready == 0) return;
    if (renderer->font != 0u) {
        xui::ReleaseFont(renderer->font);
        renderer->font = 0u;
    }
    if (renderer->context != 0u) {
        xui::DestroyDrawingContext(renderer->context);
        renderer->context = 0u;
    }
    xui::ShutDownRenderer();
    xui::ShutDown();
}
GUEST_ROUTINE(StopTextRenderer);

void TextRendererDestruct(GuestPtr<TextRenderer> renderer) {
    StopTextRenderer(renderer);
    renderer->classWord = g_textRendererImageData.baseClass;
}
GUEST_ROUTINE(TextRendererDestruct);

GuestAddress TextRendererDelete(GuestPtr<TextRenderer> renderer, uint32_t flags) {
    TextRendererDestruct(renderer);
    if (flags & 1) platform::OperatorDelete(renderer.Address());
    return renderer.Address();
}
GUEST_ROUTINE(TextRendererDelete);

void MeasureWideText(GuestPtr<TextRenderer> renderer, GuestAddress text, GuestPtr<be<int32_t>> width,
                     GuestPtr<be<int32_t>> height) {
    GuestStackFrame frame(16);
    GuestAddress rect = frame.Take(16, 16);
    StoreFloat(rect + 8, g_textRendererImageData.measureWidth);
    StoreFloat(rect + 12, g_textRendererImageData.measureHeight);
    xui::MeasureText(renderer->font, text, -1, 0, 0, rect);
    *width = ConvertToS32Saturating(LoadFloat(rect + 8));
    *height = ConvertToS32Saturating(LoadFloat(rect + 12));
}
GUEST_ROUTINE(MeasureWideText);

GuestAddress RenderTextToTexture(GuestPtr<TextRenderer> renderer, GuestAddress text, uint32_t colour) {
    // Departure: beyond the console's checks: no renderer object at all is not ready.
    if (!renderer || renderer->ready == 0 || text == 0) return 0;
    GuestStackFrame frame(2 * kRenderedTextUnits + 8 + 24 + 16);
    GuestAddress wide = frame.Take(2 * kRenderedTextUnits);
    // Departure: unlike the console, whose conversion could run past its 32 units for
    // a longer text (online names among them), the first 31 characters are
    // converted and the text is cut there.
    xapi::MultiByteToWideChar(0, 0, text, -1, wide, kRenderedTextUnits);
    GuestAddress size = frame.Take(8);
    MeasureWideText(renderer, wide, GuestPtr<be<int32_t>>(size), GuestPtr<be<int32_t>>(size + 4));
    int32_t w = static_cast<int32_t>(Load32(size)), h = static_cast<int32_t>(Load32(size + 4));
    // Departure: unlike the console, a text that measures nothing asks for no 0 x 0
    // target: there is nothing to show.
    if (w <= 0 || h <= 0) return 0;

    GuestPtr<render::RenderTargetObject> target(platform::OperatorNew(sizeof(render::RenderTargetObject)));
    render::RenderTargetConstruct(target);
    // Departure: beyond the console's checks: a target the device layer refused is
    // deleted through its own deleter and no texture given, rather than
    // drawn into.
    if (render::CreateRenderTarget(target, static_cast<uint32_t>(w), static_cast<uint32_t>(h), kRenderedTextFormatCode,
                                   0, 1, 0) == 0) {
        CallVirtual<void>(target.Address(), render::kRenderTargetSlotDelete, 1u);
        return 0;
    }
    GuestPtr<render::RenderGlobals> globals = render::RenderGlobalsBlock();
    render::EndPassTarget(globals);
    render::BeginRenderTarget(target, 0, 0, 0);

    GuestPtr<render::RenderDeviceWrapper> wrapper = Wrapper();
    render::SetViewportFloats(1.0f, 1.0f, 1.0f, 0.0f);
    render::ClearRenderTarget(wrapper, 15);
    GuestAddress viewport = frame.Take(24);
    Store32(viewport + 8, static_cast<uint32_t>(w));
    Store32(viewport + 12, static_cast<uint32_t>(h));
    StoreFloat(viewport + 16, 0.0f);
    StoreFloat(viewport + 20, 1.0f);
    d3d::D3DSetViewport(wrapper->device, viewport);

    DrawIntoTarget(renderer, wide, colour, w, h);

    render::EndRenderTarget(target);
    render::ResumeMainTargetPass(globals);
    render::ReleaseTargetSurfaces(render::FrameTargetObject());
    render::ApplyCachedStates(wrapper);
    return target.Address();
}
GUEST_ROUTINE(RenderTextToTexture);

}  // namespace game::text

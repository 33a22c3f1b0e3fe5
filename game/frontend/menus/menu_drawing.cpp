// The menu flow's own drawing routines and the screen-object setters.
#include "game/frontend/menus/menu_drawing.h"

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/pages/page_layer.h"
#include "game/records/image_constants.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

using framework::Float4;

// Panel quads.
constexpr GuestAddress kPanelDepth = image::kAt82006938;
constexpr GuestAddress kPanelShade1 = image::kAt82000950, kPanelShade2 = image::kAt82003FB4,
                       kPanelShade3 = image::kAt82004130, kPanelShade4 = image::kPanelShade4;
constexpr GuestAddress kPanelRed = image::kPanelRed, kPanelGreen = image::kPanelGreen_9DE8,
                       kPanelBlue = image::kPanelBlue_9DE4;
constexpr GuestAddress kPanelAlpha = image::kAt82003F68;

// The link arrow.
constexpr GuestAddress kArrowPhaseLimit = image::kAt82000924, kArrowPhaseStart = image::kAt8200092C;
constexpr GuestAddress kArrowAngleUp = image::kArrowAngleUp, kArrowAngleDown = image::kArrowAngleDown,
                       kArrowAngleLeft = image::kArrowAngleLeft, kArrowAngleRight = image::kArrowCornerStep;
constexpr GuestAddress kArrowCornerStep = image::kArrowCornerStep, kArrowRadius = image::kAt82003FE0;

// The unlock notice.
constexpr GuestAddress kNoticeRectX = image::kAt8200092C, kNoticeRectY = image::kNoticeRectY,
                       kNoticeRectWidth = image::kNoticeRectWidth, kNoticeRectHeight = image::kTwo;
constexpr GuestAddress kNoticeTextShift = image::kAt82006F94, kNoticeTextX = image::kAt82003D10;
constexpr GuestAddress kNoticeTitleY = image::kAt82009E7C, kNoticeQuestionY = image::kNoticeQuestionY,
                       kNoticeChoiceY[2] = {image::kNoticeChoiceY0, image::kCountTotalX};
constexpr GuestAddress kNoticeTitleFormat = image::kAt82009E74;
constexpr GuestAddress kNoticeMarkerWidth = image::kNoticeMarkerWidth, kNoticeMarkerHeight = image::kAt820068D8;
constexpr GuestAddress kNoticeMarkerY[2] = {image::kAt82009E64, image::kStartFloat0};
constexpr uint32_t kNoticeKindTwoText = 0x01000027, kNoticeKindFourText = 0x08000061, kNoticeQuestionText = 0x08000007;
constexpr uint32_t kNoticeChoiceText[2] = {0x0800003D, 0x0800003E};

// The variadic routines' addresses, found once.
const GuestAddress& kPrint = kRegisteredEntry<&render::DebugPrint>.address;
const GuestAddress& kLinesAt = kRegisteredEntry<&text::DrawTextLinesAt>.address;

void Colour(uint32_t colour) { CallGuest<void>(kPrint, kMarkupColourFormat, colour); }

void StoreFloat4(GuestPtr<Float4> v, float x, float y, float z, float w) {
    v->x = x;
    v->y = y;
    v->z = z;
    v->w = w;
}

GuestAddress Text(uint32_t id) { return CallRegistered<&text::LookupText>(id, menu::MenuLanguage()); }

}  // namespace

uint32_t ScreenObjectOpacityByte(float opacity) {
    return static_cast<uint32_t>(ConvertToS32Saturating(ClampUnit(opacity) * LoadFloat(kMarkupAlphaScale))) & 0xFFu;
}

void DrawMenuPanelQuad(float x, float y, float width, float height, int32_t style) {
    if (static_cast<uint32_t>(style) > 3) return;
    GuestStackFrame frame(8 * sizeof(Float4));
    GuestPtr<Float4> p = frame.Alloc<Float4>(4), c = frame.Alloc<Float4>(4);
    const float z = LoadFloat(kPanelDepth);
    StoreFloat4(p + 0, x, y, z, 1.0f);
    StoreFloat4(p + 1, x, y + height, z, 1.0f);
    StoreFloat4(p + 2, x + width, y, z, 1.0f);
    StoreFloat4(p + 3, x + width, y + height, z, 1.0f);
    const float c1 = LoadFloat(kPanelShade1), c5 = LoadFloat(kPanelRed), c6 = LoadFloat(kPanelGreen),
                c7 = LoadFloat(kPanelBlue), a = LoadFloat(kPanelAlpha);
    switch (style) {
        case 0:
            for (int v : {0, 2}) StoreFloat4(c + v, c1, c1, LoadFloat(kPanelShade2), LoadFloat(kPanelShade4));
            for (int v : {1, 3}) StoreFloat4(c + v, c1, c1, LoadFloat(kPanelShade3), LoadFloat(kPanelShade4));
            break;
        case 1:
            for (int v = 0; v < 4; ++v) StoreFloat4(c + v, c5, c6, c7, a);
            break;
        case 2:
            for (int v : {0, 1}) StoreFloat4(c + v, c5, c6, c7, a);
            for (int v : {2, 3}) StoreFloat4(c + v, c5, c6, c7, 0.0f);
            break;
        default:
            for (int v = 0; v < 4; ++v) StoreFloat4(c + v, 0.0f, 0.0f, 0.0f, a);
            break;
    }
    CallRegistered<&render::DrawPolygonFloatColours>(4, p, c, 1u, 1.0f);
}
GUEST_ROUTINE_AT(0x821309C0, DrawMenuPanelQuad);

void SetScreenObjectPlacement(GuestAddress object, float x, float y, float opacity) {
    if (object == 0) return;
    StoreFloat(object + kScreenObjectX, x);
    StoreFloat(object + kScreenObjectY, y);
    Store8(object + kScreenObjectOpacity, static_cast<uint8_t>(ScreenObjectOpacityByte(opacity)));
}
GUEST_ROUTINE_AT(0x82130EC0, SetScreenObjectPlacement);

GuestAddress SetScreenObjectOpacity(GuestAddress object, float opacity) {
    if (object != 0) Store8(object + kScreenObjectOpacity, static_cast<uint8_t>(ScreenObjectOpacityByte(opacity)));
    return object;
}
GUEST_ROUTINE_AT(0x82130F18, SetScreenObjectOpacity);

void StartElementFade(GuestAddress object, float from, float to, int32_t frames) {
    if (object == 0) return;
    const float target = ClampUnit(to);
    StoreFloat(object + kScreenObjectFadeTarget, target);
    if (frames <= 0) {
        // Departure: no frames to fade over: the target at once, no fade left running
        // (the console divided by zero, and a 0/0 step never ended).
        StoreFloat(object + kScreenObjectFadeValue, target);
        StoreFloat(object + kScreenObjectFadeStep, 0.0f);
        Store32(object + kScreenObjectFadeActive, 0);
        Store8(object + kScreenObjectOpacity, static_cast<uint8_t>(ScreenObjectOpacityByte(target)));
        return;
    }
    StoreFloat(object + kScreenObjectFadeValue, from);
    StoreFloat(object + kScreenObjectFadeStep, (target - from) / static_cast<float>(frames));
    Store32(object + kScreenObjectFadeActive, 1);
    Store8(object + kScreenObjectOpacity, static_cast<uint8_t>(ScreenObjectOpacityByte(from)));
}
GUEST_ROUTINE_AT(0x82130F68, StartElementFade);

void UpdateArrowMarkerTask() {
    GuestPtr<ArrowMarkerWork> w(framework::Scheduler()->current.Address() + 80);
    float phase = w->phase + 0.5f;
    if (phase > LoadFloat(kArrowPhaseLimit)) phase = LoadFloat(kArrowPhaseStart);
    w->phase = phase;
    float angle, cx = w->x, cy = w->y;
    switch (w->direction.get()) {
        case 0:
            angle = LoadFloat(kArrowAngleUp), cy -= phase;
            break;
        case 1:
            angle = LoadFloat(kArrowAngleDown), cy += phase;
            break;
        case 2:
            angle = LoadFloat(kArrowAngleLeft), cx -= phase;
            break;
        case 3:
            angle = LoadFloat(kArrowAngleRight), cx += phase;
            break;
        default:
            return;
    }
    GuestStackFrame frame(5 * sizeof(Float4));
    GuestPtr<Float4> corner = frame.Alloc<Float4>(3), centre = frame.Alloc<Float4>(), unit = frame.Alloc<Float4>();
    StoreFloat4(centre, cx, cy, g_frontEndImageData.arrowDepth, g_frontEndImageData.arrowW);
    const float step = LoadFloat(kArrowCornerStep), radius = LoadFloat(kArrowRadius);
    for (int k = 0; k < 3; ++k) {
        const float a = angle + static_cast<float>(k) * step;
        StoreFloat4(unit, framework::CosF(a), framework::SinF(a), 0.0f, 0.0f);
        framework::Vec4Scale(unit, radius, unit);
        framework::Vec4Add(corner + k, unit, centre);
    }
    CallRegistered<&render::DrawTriangle>(corner + 0, corner + 1, corner + 2, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0u,
                                          1.0f);
    for (int k = 0; k < 3; ++k) CallRegistered<&render::DrawLine>(corner + k, corner + (k + 1) % 3, 0x0000FFFFu, 0u);
}
GUEST_ROUTINE_AT(0x82131A58, UpdateArrowMarkerTask);

void DrawUnlockNoticePanel(float xOffset, int32_t item) {
    CallRegistered<&render::DrawScreenRectAt>(xOffset + LoadFloat(kNoticeRectX), LoadFloat(kNoticeRectY),
                                              LoadFloat(kPanelDepth), LoadFloat(kNoticeRectWidth),
                                              LoadFloat(kNoticeRectHeight), 0xFFFFFFFFu, 1u);
    GuestPtr<progress::UnlockEntry> entry = CallRegistered<&progress::GetUnlockEntry>(item);
    const float x = xOffset - LoadFloat(kNoticeTextShift) + LoadFloat(kNoticeTextX);
    const GuestAddress drawAt = kLinesAt;
    Colour(0xFF9919FFu);
    const int32_t kind = entry ? entry->kind.get() : -1;
    const GuestAddress name = entry ? CallRegistered<&progress::LookupEntryText>(entry) : GuestAddress{0};
    if (kind == 2 || kind == 4)
        CallGuest<float>(drawAt, x, LoadFloat(kNoticeTitleY), kNoticeTitleFormat,
                         Text(kind == 2 ? kNoticeKindTwoText : kNoticeKindFourText), name);
    else if (name != 0) CallGuest<float>(drawAt, x, LoadFloat(kNoticeTitleY), kMarkupStringFormat, name);
    Colour(0xFFFFFFFFu);
    CallGuest<float>(drawAt, x, LoadFloat(kNoticeQuestionY), kMarkupStringFormat, Text(kNoticeQuestionText));
    const uint32_t selection = FrontEndStateBlock()->pageTurn;
    const bool blink = (Load32(kFrameCounterWord) & 4u) != 0;
    for (uint32_t c = 0; c < 2; ++c) {
        Colour(c == selection && blink ? 0xFFFF00FFu : 0xFFFFFFFFu);
        CallGuest<float>(drawAt, x, LoadFloat(kNoticeChoiceY[c]), kMarkupStringFormat, Text(kNoticeChoiceText[c]));
    }
    if (selection < 2)
        CallRegistered<&DrawPulsingScreenQuad>(x, LoadFloat(kNoticeMarkerY[selection]), LoadFloat(kPanelDepth),
                                               LoadFloat(kNoticeMarkerWidth), LoadFloat(kNoticeMarkerHeight), 2u,
                                               GuestAddress{0});
}
GUEST_ROUTINE_AT(0x821320B0, DrawUnlockNoticePanel);

void DrawRectOutline(float x, float y, float z, float width, float height, uint32_t colour) {
    GuestStackFrame frame(8 * sizeof(Float4));
    GuestPtr<Float4> a = frame.Alloc<Float4>(4), b = frame.Alloc<Float4>(4);
    StoreFloat4(a + 0, x, y, z, 1.0f), StoreFloat4(b + 0, x + width, y, z, 1.0f);
    StoreFloat4(a + 1, x, y + height, z, 1.0f), StoreFloat4(b + 1, x + width, y + height, z, 1.0f);
    StoreFloat4(a + 2, x, y, z, 1.0f), StoreFloat4(b + 2, x, y + height, z, 1.0f);
    StoreFloat4(a + 3, x + width, y, z, 1.0f), StoreFloat4(b + 3, x + width, y + height, z, 1.0f);
    for (int k = 0; k < 4; ++k) CallRegistered<&render::DrawLine>(a + k, b + k, colour, 1u);
}
GUEST_ROUTINE_AT(0x821326A8, DrawRectOutline);

}  // namespace game::frontend

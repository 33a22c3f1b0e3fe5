// The member count and side level panels: their slides and their drawing.
#include "game/frontend/selection/drawing/selection_panels.h"

#include <algorithm>

#include "game/fight/skeleton/drift_element.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

constexpr uint32_t kCountLabelText = 0x3000008;
constexpr uint32_t kBlinkBit = 0x10;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kNumberColour = 0xFFFF00FF;
constexpr uint32_t kLevelTopColour = 0xFF0000FF;
constexpr uint32_t kLevelZeroColour = 0x00FFFFFF;
constexpr uint32_t kLeftArrow = 148;
constexpr uint32_t kRightArrow = 150;
constexpr uint32_t kSpace = 32;
constexpr int32_t kBarRows = 13;

enum SlideState : int32_t { kSlideIn = 0, kRest = 1, kSlideOut = 2 };

float SlideX(int32_t side, float progress, float shiftLeft, float shiftRight) {
    const SelectionImageData& d = g_selectionImageData;
    const float s = framework::AngleSin(std::min(progress, 1.0f) * d.slideAngle);
    return side == 0 ? d.slideDistance * s + d.slideMargin + shiftLeft
                     : d.slideRightEdge - d.slideDistance * s - d.slideMargin + shiftRight;
}

// One slide over a panel's fields; the level panel shifts x while it slides in.
template <class Panel>
void Slide(GuestPtr<Panel> panel, bool levelShift) {
    const SelectionImageData& d = g_selectionImageData;
    const float step = d.slideSpeed * float(input::PadTime()->frameStep);
    const int32_t side = panel->side;
    const float progress = panel->progress;
    switch (int32_t(panel->state)) {
        case kSlideIn: {
            panel->x =
                levelShift ? SlideX(side, progress, -1.0f, d.levelSlideShift) : SlideX(side, progress, 0.0f, 0.0f);
            panel->shown = 1;
            const float next = progress + step;
            if (next >= 1.0f) {
                panel->progress = 1.0f;
                panel->state = kRest;
            } else {
                panel->progress = next;
            }
            break;
        }
        case kRest:
            panel->shown = progress > 0.0f ? 1 : 0;
            break;
        case kSlideOut: {
            panel->x = SlideX(side, progress, 0.0f, 0.0f);
            const float next = progress - step;
            if (next <= 0.0f) {
                panel->progress = 0.0f;
                panel->state = kRest;
                panel->shown = 0;
            } else {
                panel->progress = next;
                panel->shown = 1;
            }
            break;
        }
        default:
            break;
    }
}

float AnchorX(int32_t side, float x) {
    const SelectionImageData& d = g_selectionImageData;
    return (side == 0 ? x - d.slideDistance : x) + d.panelAnchorOffset[side != 0 ? 1 : 0];
}

// A data format printed with the values its caller passes.
void PrintCounted(float x, float y, GuestAddress format, std::initializer_list<uint64_t> values) {
    GuestStackFrame frame(8 * 8);
    const GuestAddress args = frame.Take(8 * 8, 8);
    uint32_t n = 0;
    for (uint64_t v : values) Store64(args + 8 * n++, v);
    CallRegistered<&render::DebugPrintAtCounted>(x, y, format, args, n);
}

bool BlinkOn() { return (input::PadTime()->frameCounter & kBlinkBit) != 0; }

}  // namespace

void UpdateCountPanel(GuestPtr<CountPanel> panel) { Slide(panel, false); }
GUEST_ROUTINE(UpdateCountPanel);

void UpdateLevelPanel(GuestPtr<SideLevelObject> panel) { Slide(panel, true); }
GUEST_ROUTINE(UpdateLevelPanel);

void DrawCountPanel(GuestPtr<CountPanel> panel) {
    if (panel->shown == 0) return;
    const SelectionImageData& d = g_selectionImageData;
    const float ax = AnchorX(panel->side, panel->x);
    const float y = float(panel->y) + d.panelTextOffsetY;
    const GuestAddress label =
        CallRegistered<&text::LookupText>(kCountLabelText, int32_t(flow::GetGameState()->textLanguage));
    GuestStackFrame frame(16);
    const GuestAddress width = frame.Take(4, 4), height = frame.Take(4, 4);
    const GuestAddress measureArgs = frame.Take(8, 8);
    CallRegistered<&render::DebugTextExtentText>(width, height, label);
    const float lx = ax + std::max(0.0f, (d.countFieldWidth - LoadFloat(width)) * 0.5f);
    PrintCounted(lx, y, d.countLabelFormat, {uint64_t(int64_t(-1)), label});
    Store64(measureArgs, label);
    CallRegistered<&render::DebugTextExtentCounted>(width, height, d.countMeasureFormat, measureArgs, 1u);
    const int32_t number = panel->number;
    const bool blinkOff = !BlinkOn();
    const uint32_t left = (number >= 2 && blinkOff) ? kLeftArrow : kSpace;
    const uint32_t right = (number < panel->maximum && blinkOff) ? kRightArrow : kSpace;
    PrintCounted(lx + LoadFloat(width) + d.countNumberGap, y, d.countNumberFormat,
                 {kWhite, left, kNumberColour, uint64_t(int64_t(number)), kWhite, right});
}
GUEST_ROUTINE(DrawCountPanel);

void DrawLevelPanel(GuestPtr<SideLevelObject> panel) {
    const GuestAddress child = panel->frameChild;
    if (panel->shown == 0) {
        if (child != 0) Store8(child + 188, 0);
        return;
    }
    const SelectionImageData& d = g_selectionImageData;
    const int32_t side = panel->side != 0 ? 1 : 0;
    const int32_t level = panel->level;
    const float y = float(panel->y) + d.panelTextOffsetY;
    const GuestAddress label = d.levelLabels[(level >= 1 && level <= 9) ? level - 1 : 9];
    GuestStackFrame frame(8);
    const GuestAddress width = frame.Take(4, 4), height = frame.Take(4, 4);
    CallRegistered<&render::DebugTextExtentText>(width, height, label);
    const float lx = AnchorX(panel->side, panel->x) + d.levelLabelRight[side] - LoadFloat(width);
    const uint32_t colour = level == 9 ? kLevelTopColour : level == 0 ? kLevelZeroColour : kNumberColour;
    PrintCounted(lx, y, d.levelFormat, {uint64_t(int64_t(d.levelTextSize)), colour, label});
    if (BlinkOn()) {
        const GuestAddress arrows = (level > 0 && level < 9) ? d.levelArrowFormats[0]
                                    : level == 0             ? d.levelArrowFormats[1]
                                                             : d.levelArrowFormats[2];
        PrintCounted(lx + d.levelArrowOffsetX, y, arrows, {kWhite});
    }
    if (child != 0) {
        GuestPtr<fight::DriftElement> c(child);
        if (level < 0) {
            c->placed = 0;
        } else {
            c->placed = 1;
            StoreFloat(child + 112, lx);
            StoreFloat(child + 120, d.frameChildDepth);
            const float size = (float(level) * d.frameSizeFactors[0]) * d.frameSizeFactors[1] + d.frameSizeFactors[2];
            StoreFloat(child + 128, size);
            StoreFloat(child + 160, size);
        }
    }
    CallRegistered<&render::SetCommandListMode>(0);
    const float rx = d.levelRectX[side], ry = float(panel->y) + d.levelRectY;
    CallRegistered<&render::DrawScreenRectAt>(rx, ry, 0.0f, d.levelRectWidth, d.levelRectHeight, 255u, 3u);
    if (level != 0)
        for (int32_t i = 0; i < kBarRows; ++i)
            CallRegistered<&render::DrawScreenRectAt>(rx + d.levelBarOffsets[i], ry + float(i), 0.0f, d.levelRectWidth,
                                                      1.0f, 255u, 3u);
    CallRegistered<&render::SetCommandListMode>(1);
}
GUEST_ROUTINE(DrawLevelPanel);

}  // namespace game::frontend

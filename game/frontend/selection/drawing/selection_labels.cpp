// The value labels of the sides and the pulsing badge text.
#include "game/frontend/selection/drawing/selection_labels.h"

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_vector.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/render/draw/immediate_draw.h"
#include "standins/crt/format.h"

namespace game::frontend {

namespace {

using framework::Float4;

constexpr uint32_t kLabelTextSize = 128;
// The label text of the draw holds the value's text (its '%' doubled, cut to
// the label text size) with room for what the formats add.
constexpr uint32_t kNameTextSize = kLabelTextSize;
constexpr uint32_t kDrawTextSize = 2 * kLabelTextSize;
constexpr int32_t kBrightPassNumber = 14;
constexpr int32_t kShadowPassNumber = 0;
constexpr uint32_t kPassSlots = 7;
constexpr uint32_t kBackingMode = 1;

// The value's text with every '%' doubled, so that the label text it goes
// into, itself printed as a format, shows it as it stands. Cut short (never
// between the two halves of a doubled '%') to fit `size` with its NUL.
void CopyDoublingPercent(GuestAddress out, uint32_t size, GuestAddress text) {
    uint32_t n = 0;
    for (GuestAddress p = text;; ++p) {
        const uint8_t c = Load8(p);
        if (c == 0) break;
        const uint32_t need = c == '%' ? 2u : 1u;
        if (n + need >= size) break;
        Store8(out + n++, c);
        if (c == '%') Store8(out + n++, c);
    }
    Store8(out + n, 0);
}

// One pass of the label text: its escapes take the position, the pass
// number, the colour record, the print scale, the text layer's value and 1.
void PrintLabelPass(GuestAddress args, GuestAddress text, float x, float y, int32_t number, GuestAddress colour,
                    float scale) {
    StoreDouble(args + 0, double(x));
    StoreDouble(args + 8, double(y));
    Store64(args + 16, uint64_t(int64_t(number)));
    Store64(args + 24, colour);
    StoreDouble(args + 32, double(scale));
    StoreDouble(args + 40, g_selectionImageData.valuePrintValue);
    Store64(args + 48, 1u);
    CallRegistered<&render::DebugPrintCounted>(text, args, kPassSlots);
}

}  // namespace

void StartValueLabel(GuestPtr<ValueLabel> label) {
    const SelectionImageData& d = g_selectionImageData;
    label->value = 0;
    label->word78 = 0;
    label->fade = 0.0f;
    label->header.runMask = 8;
    label->header.hookEnabled = 1;
    label->pairA = d.labelPairA;
    label->pairA2 = d.labelPairA;
    label->pairB = d.labelPairB;
    label->pairB2 = d.labelPairB;
}
GUEST_ROUTINE(StartValueLabel);

void SetValueLabel(GuestPtr<ValueLabel> label, uint32_t value) {
    const SelectionImageData& d = g_selectionImageData;
    label->value = value;
    label->word78 = 0;
    label->fade = 0.0f;
    if (value == 0) return;
    GuestStackFrame frame(kLabelTextSize);
    const GuestAddress text = frame.Take(kLabelTextSize, 8);
    crt::sprintf(text, kLabelTextSize, d.labelFormat, value);
    // The formatted text is data: measured literally.
    CallRegistered<&render::DebugTextExtentText>(label.Address() + offsetof(ValueLabel, width),
                                                 label.Address() + offsetof(ValueLabel, height), text);
    float width = label->width;
    float s = 1.0f;
    if (width > d.labelMaxWidth && width > 0.0f) s = d.labelMaxWidth / width;
    float fitted = width * s;
    label->scale = s * d.labelBaseScale;
    if (label->side == 0) {
        label->offsetX = -fitted;
        label->offsetY = d.labelLeftY;
    } else {
        label->offsetX = fitted + d.labelRightGap;
        label->offsetY = d.labelRightY;
    }
    label->pulse = 0.0f;
}
GUEST_ROUTINE(SetValueLabel);

void UpdateValueLabel(GuestPtr<ValueLabel> label) {
    if (label->value == 0) return;
    const SelectionImageData& d = g_selectionImageData;
    const float dt = input::PadTime()->frameStep;
    if (label->fade < 1.0f) label->fade = framework::ClampFloat(label->fade + d.labelFadeRate * dt, 0.0f, 1.0f);
    else label->fade = 1.0f;
    if (label->pulse > 0.0f) label->pulse = label->pulse - d.labelPulseRate * dt;
    else label->pulse = 0.0f;
}
GUEST_ROUTINE(UpdateValueLabel);

void DrawValueLabel(GuestPtr<ValueLabel> label) {
    const GuestAddress value = label->value;
    if (value == 0) return;
    const SelectionImageData& d = g_selectionImageData;
    const float fade = label->fade, pulse = label->pulse;
    const int32_t side = label->side;
    GuestStackFrame frame(16 * 12 + 8 * kPassSlots + 8 + kNameTextSize + kDrawTextSize);
    GuestPtr<Float4> a = frame.Alloc<Float4>(), b = frame.Alloc<Float4>(), at = frame.Alloc<Float4>();
    GuestPtr<Float4> top = frame.Alloc<Float4>(), middle = frame.Alloc<Float4>(), bottom = frame.Alloc<Float4>();
    GuestPtr<Float4> p[6] = {frame.Alloc<Float4>(), frame.Alloc<Float4>(), frame.Alloc<Float4>(),
                             frame.Alloc<Float4>(), frame.Alloc<Float4>(), frame.Alloc<Float4>()};
    const GuestAddress args = frame.Take(8 * kPassSlots, 8);
    const GuestAddress extent = frame.Take(8, 4);
    const GuestAddress name = frame.Take(kNameTextSize, 8);
    const GuestAddress text = frame.Take(kDrawTextSize, 8);

    // The colours: the bright pass breathing while the pulse lasts, its shadow.
    float alpha = fade;
    if (pulse > 0.0f) alpha = fade + pulse * framework::AngleSin(pulse * d.valuePulseAngle) * d.valuePulseScale;
    *a = {d.valueColourA, d.valueColourA, 1.0f, alpha};
    *b = {d.valueColourB, d.valueColourB, 0.0f, fade * d.valueShadowAlpha};
    const float scale = label->scale * (1.0f + framework::AngleSin(fade * d.valueSizeAngle + d.valueSizePhase));

    // Eased from the start position to the end position as it fades in.
    const GuestPtr<Float4> start(label.Address() + offsetof(ValueLabel, offsetX));
    const GuestPtr<Float4> end(label.Address() + offsetof(ValueLabel, offsetY));
    if (fade < 1.0f) {
        const float t = 0.5f * (1.0f + framework::AngleSin(0.5f * fade - d.valueQuarterTurn));
        framework::Vec4Lerp(at, start, end, t);
    } else {
        *at = *end;
    }

    StoreDouble(args, d.valueStyleValue);
    CallRegistered<&render::DebugPrintCounted>(d.valueStyleFormat, args, 1u);

    CopyDoublingPercent(name, kNameTextSize, value);
    float x = at->x;
    const float y = at->y;
    float shadowDx = d.valueShadowOffset[0];
    if (side != 0) {
        crt::sprintf(text, kDrawTextSize, d.valueMeasureFormat, name);
        CallRegistered<&render::DebugTextExtentStyledText>(extent, extent + 4, text);
        x -= LoadFloat(extent);
        shadowDx = -shadowDx;
    }
    crt::sprintf(text, kDrawTextSize, d.valueNumberFormat, name);
    PrintLabelPass(args, text, x, y, kBrightPassNumber, a.Address(), scale);
    PrintLabelPass(args, text, x + shadowDx, y + d.valueShadowOffset[1], kShadowPassNumber, b.Address(), scale);

    // The backing at the side's screen edge, fading in with the label.
    const float x0 = side == 0 ? 0.0f : d.screenWidth;
    const float x1 = side == 0 ? d.valueBackingLeftWidth : d.valueBackingRightInner;
    const float rows[3] = {d.valueBackingTop, d.valueBackingMiddle, d.bandBottomY};
    for (int r = 0; r < 3; ++r) {
        *p[2 * r] = {x0, rows[r], d.valueBackingDepth, 1.0f};
        *p[2 * r + 1] = {x1, rows[r], d.valueBackingDepth, 1.0f};
    }
    *top = {d.valueBackingTint, 0.0f, 0.5f, 0.0f};
    *middle = {d.valueBackingTint, 0.0f, 0.5f, fade * d.valueBackingAlpha};
    *bottom = {0.0f, 0.0f, 0.0f, 1.0f};
    auto triangle = [&](int i, int j, int k, GuestPtr<Float4> ci, GuestPtr<Float4> cj, GuestPtr<Float4> ck) {
        CallRegistered<&render::DrawTriangleFloatColours>(p[i], p[j], p[k], ci, cj, ck, kBackingMode, 1.0f);
    };
    triangle(0, 1, 2, top, top, middle);
    triangle(3, 2, 1, middle, middle, top);
    triangle(2, 3, 4, middle, middle, bottom);
    triangle(5, 4, 3, bottom, bottom, middle);
}
GUEST_ROUTINE(DrawValueLabel);

void DrawPulsingText(GuestAddress position, float alpha, float raise, int32_t flag) {
    const SelectionImageData& d = g_selectionImageData;
    const float phase = float(input::PadTime()->frameCounter % 60u) * d.pulsePhaseRate;
    const float p = framework::AngleSin(phase);
    const float x = LoadFloat(position), y = LoadFloat(position + 4) - raise;
    GuestStackFrame frame(16 + 8);
    GuestPtr<framework::Float4> colour = frame.Alloc<framework::Float4>();
    const GuestAddress slot = frame.Take(8, 8);
    colour->x = d.pulseRed;
    colour->y = flag == 0 ? 1.0f : 0.5f;
    colour->z = flag == 0 ? 0.5f : 1.0f;
    colour->w = alpha * ((1.0f + p) * d.pulseAlphaScale + d.pulseAlphaOffset);
    Store64(slot, colour.Address());
    CallRegistered<&render::ResetDebugText>(0);
    for (int k = 0; k < 4; ++k)
        CallRegistered<&render::DebugPrintAtCounted>(x + d.pulseOffsets[k][0], y + d.pulseOffsets[k][1],
                                                     d.pulseFormats[k], slot, 1u);
}
GUEST_ROUTINE(DrawPulsingText);

}  // namespace game::frontend

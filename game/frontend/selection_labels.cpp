// The value labels of the sides and the pulsing badge text.
#include "game/framework/debugtext/debug_text.h"
#include "game/frontend/selection_screen.h"
#include "game/input/pad_state.h"
#include "standins/crt/format.h"

namespace game::frontend {

namespace {
constexpr uint32_t kLabelTextSize = 128;
}  // namespace

void StartValueLabel(GuestPtr<ValueLabel> label) {
    const SelectionImageData& d = g_selectionImageData;
    label->value = 0;
    label->word78 = 0;
    label->fade = 0.0f;
    label->runMask = 8;
    label->drawEnabled = 1;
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
    CallRegistered<&framework::DebugTextExtentText>(label.Address() + offsetof(ValueLabel, width),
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
    if (label->fade < 1.0f)
        label->fade = framework::ClampFloat(label->fade + d.labelFadeRate * dt, 0.0f, 1.0f);
    else
        label->fade = 1.0f;
    if (label->pulse > 0.0f)
        label->pulse = label->pulse - d.labelPulseRate * dt;
    else
        label->pulse = 0.0f;
}
GUEST_ROUTINE(UpdateValueLabel);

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
    CallRegistered<&framework::ResetDebugText>(0);
    for (int k = 0; k < 4; ++k)
        CallRegistered<&framework::DebugPrintAtCounted>(x + d.pulseOffsets[k][0], y + d.pulseOffsets[k][1],
                                                        d.pulseFormats[k], slot, 1u);
}
GUEST_ROUTINE(DrawPulsingText);

}  // namespace game::frontend

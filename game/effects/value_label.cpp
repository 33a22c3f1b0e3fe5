#include "game/effects/value_label.h"

#include <bit>
#include <cmath>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"

namespace game::effects {

namespace {

// A float as a variadic print takes it: a double's bits in an integer slot.
uint64_t VariadicFloat(float v) { return std::bit_cast<uint64_t>(static_cast<double>(v)); }

// One step of an animated parameter toward its target (one fused multiply-add).
float Approach(float value, float target, float rate) { return std::fma(value, 1.0f - rate, rate * target); }

}  // namespace

void InitValueLabel(GuestPtr<framework::TaskNode> node, int32_t value, float x, float y, float styleValue,
                    float maxWidth) {
    node->descriptor = g_valueLabelImageData.descriptor;
    GuestPtr<ValueLabel> l = ValueLabelOf(node);
    l->value = value;
    l->labelX = x;
    l->labelY = y;
    l->styleValue = styleValue;
    l->maxWidth = maxWidth;
}
GUEST_ROUTINE(InitValueLabel);

void SetValueLabelA(GuestPtr<framework::TaskNode> node, float start, float target, float rate) {
    GuestPtr<ValueLabel> l = ValueLabelOf(node);
    l->paramA = start, l->targetA = target, l->rateA = rate;
}
GUEST_ROUTINE(SetValueLabelA);

void SetValueLabelTargetA(GuestPtr<framework::TaskNode> node, float target, float rate) {
    GuestPtr<ValueLabel> l = ValueLabelOf(node);
    l->targetA = target, l->rateA = rate;
}
GUEST_ROUTINE(SetValueLabelTargetA);

void SetValueLabelB(GuestPtr<framework::TaskNode> node, float start, float target, float rate) {
    GuestPtr<ValueLabel> l = ValueLabelOf(node);
    l->paramB = start, l->targetB = target, l->rateB = rate;
}
GUEST_ROUTINE(SetValueLabelB);

void SetValueLabelTargetB(GuestPtr<framework::TaskNode> node, float target, float rate) {
    GuestPtr<ValueLabel> l = ValueLabelOf(node);
    l->targetB = target, l->rateB = rate;
}
GUEST_ROUTINE(SetValueLabelTargetB);

void SetValueLabelValue(GuestPtr<framework::TaskNode> node, int32_t value) { ValueLabelOf(node)->value = value; }
GUEST_ROUTINE(SetValueLabelValue);

void UpdateValueLabel(GuestPtr<framework::TaskNode> node) {
    const ValueLabelImageData& d = g_valueLabelImageData;
    GuestPtr<ValueLabel> l = ValueLabelOf(node);
    const float k = d.styleConstant;
    CallRegistered<&render::ResetDebugText>(0);
    const int32_t value = l->value;
    if (l->maxWidth <= 0.0f) {
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), d.styleFormatA, VariadicFloat(l->paramA),
                        VariadicFloat(l->paramB), VariadicFloat(k), VariadicFloat(l->styleValue));
    } else {
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), d.styleFormatA, VariadicFloat(l->paramA),
                        VariadicFloat(k), VariadicFloat(k), VariadicFloat(l->styleValue));
        GuestStackFrame frame(16);
        auto extent = frame.Alloc<be<float>>(2);
        extent[0] = 0.0f, extent[1] = 0.0f;
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent.Address(), extent.Address() + 4u,
                        d.numberFormat, value);
        const float fit = std::fmin(l->maxWidth / static_cast<float>(extent[0]), 1.0f);
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), d.styleFormatB, VariadicFloat(fit * l->paramB),
                        VariadicFloat(k));
    }
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), static_cast<float>(l->labelX),
                    static_cast<float>(l->labelY), d.numberFormat, value);
    l->paramB = Approach(l->paramB, l->targetB, l->rateB);
    l->paramA = Approach(l->paramA, l->targetA, l->rateA);
}
GUEST_ROUTINE(UpdateValueLabel);

}  // namespace game::effects

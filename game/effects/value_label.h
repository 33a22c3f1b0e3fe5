// The value label: a small task that shows one integer through the debug
// text layer and moves two style parameters smoothly toward their targets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::effects {

// The label's work area (byte 80 of its task node on); the node's first word
// is the label's descriptor.
struct ValueLabel {
    uint8_t pad_00[8];     // +0x00  the first two work words, not used
    be<int32_t> value;     // +0x08  the number shown
    be<float> labelX;      // +0x0C
    be<float> labelY;      // +0x10
    be<float> styleValue;  // +0x14  passed to the first style command
    be<float> paramA;      // +0x18
    be<float> targetA;     // +0x1C
    be<float> rateA;       // +0x20  approach per frame, 0..1
    be<float> paramB;      // +0x24
    be<float> targetB;     // +0x28
    be<float> rateB;       // +0x2C
    be<float> maxWidth;    // +0x30  positive: the widest the number is drawn
};
static_assert(offsetof(ValueLabel, value) == 8 && offsetof(ValueLabel, styleValue) == 20);
static_assert(offsetof(ValueLabel, paramA) == 24 && offsetof(ValueLabel, paramB) == 36);
static_assert(offsetof(ValueLabel, maxWidth) == 48 && sizeof(ValueLabel) == 52);

inline GuestPtr<ValueLabel> ValueLabelOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<ValueLabel>(node.Address() + 80u);
}

// Host memory: the label's data of the game image (addresses not known),
// filled by the image loader or a test.
struct ValueLabelImageData {
    GuestAddress descriptor = 0;    // the label's task descriptor
    GuestAddress styleFormatA = 0;  // first style command
    GuestAddress styleFormatB = 0;  // second style command (the fitted width)
    GuestAddress numberFormat = 0;  // prints one integer
    float styleConstant = 0.0f;     // K
};
inline ValueLabelImageData g_valueLabelImageData{};

void InitValueLabel(GuestPtr<framework::TaskNode> node, int32_t value, float x, float y, float styleValue,
                    float maxWidth);
void SetValueLabelA(GuestPtr<framework::TaskNode> node, float start, float target, float rate);
// Moves A on from where it is.
void SetValueLabelTargetA(GuestPtr<framework::TaskNode> node, float target, float rate);
void SetValueLabelB(GuestPtr<framework::TaskNode> node, float start, float target, float rate);
void SetValueLabelTargetB(GuestPtr<framework::TaskNode> node, float target, float rate);
void SetValueLabelValue(GuestPtr<framework::TaskNode> node, int32_t value);
// The label's per-frame routine: draws the number, then advances A and B.
void UpdateValueLabel(GuestPtr<framework::TaskNode> node);

}  // namespace game::effects

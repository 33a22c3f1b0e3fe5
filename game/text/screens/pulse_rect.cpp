// The pulsing rectangle element.
#include "game/text/screens/pulse_rect.h"

#include "game/framework/math/math_screen.h"
#include "game/framework/task.h"
#include "game/render/draw/immediate_draw.h"

namespace game::text {

GuestPtr<PulseRect> PulseRectOf(GuestAddress node) { return GuestPtr<PulseRect>(node + framework::kTaskWorkOffset); }

void SetUpPulseRect(GuestAddress node, float width, float height, float first, float second, float frames,
                    GuestPtr<framework::Float4> colour) {
    GuestPtr<framework::TaskNode> task(node);
    task->descriptor = GuestPtr<framework::TaskDescriptor>(g_pulseRectImageData.routineTable);
    GuestPtr<PulseRect> rect = PulseRectOf(node);
    rect->width = width;
    rect->height = height;
    rect->colour = *colour;
    rect->upper = first;
    rect->lower = second;
    rect->step = (second - first) / frames;
    task->runMask = uint16_t{1};
    rect->visible = 1;
}
GUEST_ROUTINE(SetUpPulseRect);

void UpdatePulseRect(GuestAddress node) {
    GuestPtr<PulseRect> rect = PulseRectOf(node);
    float step = rect->step;
    if (step == 0.0f) return;
    const float reversal = g_pulseRectImageData.reversalFactor;
    float value = rect->colour.w + step;
    if (value > rect->upper) {
        value = rect->upper;
        rect->step = rect->step * reversal;
    }
    if (value < rect->lower) {
        value = rect->lower;
        rect->step = rect->step * reversal;
    }
    rect->colour.w = value;
}
GUEST_ROUTINE(UpdatePulseRect);

void DrawPulseRect(GuestAddress node) {
    GuestPtr<PulseRect> rect = PulseRectOf(node);
    if (rect->visible == 0) return;
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> placed(frame.Take(16, 16));
    framework::FloatPtr width(frame.Take(4));
    *width = rect->width;
    framework::ScaleScreenPosition(0x40, placed, GuestPtr<framework::Float4>(node + framework::kTaskWorkOffset), width);
    render::DrawScreenRectColour(
        placed->x, placed->y, placed->z, *width, rect->height,
        GuestPtr<framework::Float4>(node + framework::kTaskWorkOffset + offsetof(PulseRect, colour)), 1);
}
GUEST_ROUTINE(DrawPulseRect);

}  // namespace game::text

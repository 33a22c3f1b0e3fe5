// The caption task.
#include "game/text/presentations/caption_task.h"

#include <algorithm>
#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/framework/math/math_routines.h"
#include "game/text/presentations/presentation_data.h"

namespace game::text {

using framework::TaskNode;

void SetUpCaptionTask(GuestPtr<TaskNode> node, GuestAddress text, int32_t shownFrames, int32_t fadeFrames,
                      uint32_t modeByte, uint32_t styleByte, float x, float y) {
    GuestPtr<CaptionTask> c = CaptionTaskOf(node);
    c->x = x;
    c->y = y;
    c->text = text;
    framework::TaskDescriptor& d = Presentations()->captionDescriptor;
    d.start = GUEST_ADDRESS_OF(StartCaptionTask);
    d.update = GUEST_ADDRESS_OF(UpdateCaptionTask);
    d.end = 0u;
    d.hook = GUEST_ADDRESS_OF(DrawCaptionTask);
    node->descriptor = GuestPtr<framework::TaskDescriptor>(kCaptionDescriptorAddress);
    if (fadeFrames == 0) {
        c->fadeFrames = 0;
        c->alpha = 1.0f;
        node->float48 = 0.0f;
    } else {
        c->fadeFrames = fadeFrames;
        c->alpha = 0.0f;
        node->float48 = 1.0f / static_cast<float>(fadeFrames);
    }
    c->modeByte = static_cast<uint8_t>(modeByte);
    c->styleByte = static_cast<uint8_t>(styleByte);
    c->shownFrames = shownFrames;
    if (text != 0) {
        // Departure: cut to the copy area, NUL included (the console copied without a
        // bound, over whatever followed the work area).
        const size_t n = GuestStrLen(text, kCaptionCopySize - 1);
        std::memmove(c->copy, HostPtr(text), n);
        c->copy[n] = 0;
    }
}
GUEST_ROUTINE(SetUpCaptionTask);

void StartCaptionTask(GuestPtr<TaskNode> node) {
    if (CaptionTaskOf(node)->text == 0u) node->command = uint16_t{framework::kTaskCommandEnd};
    node->hookEnabled = 1;
}
GUEST_ROUTINE(StartCaptionTask);

void UpdateCaptionTask(GuestPtr<TaskNode> node) {
    CaptionTask& c = *CaptionTaskOf(node);
    const int32_t old = static_cast<int32_t>(uint32_t{node->word44});
    node->word44 = static_cast<uint32_t>(old + 1);
    const float step = node->float48;
    const int32_t fade = c.fadeFrames;
    if (fade >= old + 1) c.alpha = std::min(c.alpha + step, 1.0f);
    if (c.shownFrames <= fade) c.alpha = std::max(c.alpha - step, 0.0f);
    const int32_t shown = c.shownFrames;
    c.shownFrames = shown - 1;
    if (shown == 0) node->command = uint16_t{framework::kTaskCommandEnd};
}
GUEST_ROUTINE(UpdateCaptionTask);

void DrawCaptionTask(GuestPtr<TaskNode> node) {
    const CaptionTaskImageData& k = g_captionTaskImageData;
    GuestPtr<CaptionTask> c = CaptionTaskOf(node);
    if (c->text == 0u) return;
    const DateStamp& date = Presentations()->dateStamp;
    const int32_t month = date.month;
    const int32_t year = 2000 + int32_t{date.year};
    const GuestAddress copy = c.Address() + static_cast<GuestAddress>(offsetof(CaptionTask, copy));
    GuestStackFrame frame(sizeof(framework::Float4));
    GuestPtr<framework::Float4> colour = frame.Alloc<framework::Float4>();
    *colour = framework::Float4{1.0f, 1.0f, 1.0f, c->alpha};
    if (c->styleByte != 0) {
        if (k.positionedFormat != 0)
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), float{c->x}, float{c->y}, k.positionedFormat,
                            k.positionedScale, colour.Address(), copy, month, year);
    } else {
        CallRegistered<&render::SetScreenTextDepth>(k.plainTextSize);
        if (k.plainFormat != 0)
            CallGuest<void>(GUEST_ADDRESS_OF(render::ScreenDebugPrintf), float{c->x}, float{c->y}, k.plainFormat,
                            int32_t{c->modeByte}, colour.Address(), copy, month, year);
    }
    CallRegistered<&render::SetScreenTextDepth>(0.0f);
}
GUEST_ROUTINE(DrawCaptionTask);

}  // namespace game::text

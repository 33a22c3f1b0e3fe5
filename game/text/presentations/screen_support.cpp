// Routines the presentation screens share.
#include "game/text/presentations/screen_support.h"

#include "game/input/pad_state.h"
#include "game/text/presentations/text_list.h"

namespace game::text {

using framework::TaskNode;

void UpdateRisingElement(GuestPtr<TaskNode> node) {
    const RisingElementImageData& k = g_risingElementImageData;
    const int32_t n = static_cast<int32_t>(uint32_t{node->word44}) + 1;
    node->word44 = static_cast<uint32_t>(n);
    const float factor = input::PadTime()->frameStepFactor;
    const float perFrame = 1.0f / factor;
    const int32_t start = ConvertToS32Saturating(static_cast<double>(perFrame * k.windowStart));
    const int32_t end = ConvertToS32Saturating(static_cast<double>(perFrame * k.windowEnd));
    if (start < n && n < end) {
        GuestPtr<TextList> list = TextListOf(node);
        list->scroll = list->scroll - k.rate * factor;
    }
}
GUEST_ROUTINE(UpdateRisingElement);

}  // namespace game::text

// The load screen's reward row.
#include "game/flow/match/word_reveal.h"

#include "game/flow/scenes/scene_support.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/text/elements/text_popup.h"

namespace game::flow {

using framework::TaskNode;

namespace {

GuestAddress RevealWord(uint32_t index) {
    const GuestAddress table = text::g_captionImageData.revealWords;
    return table == 0 ? 0 : Load32(table + 4 * index);
}

}  // namespace

void SpawnWordReveal() {
    GuestPtr<TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0);
    if (node)
        text::InstallMatchTextDescriptor(node, offsetof(text::MatchTextGlobals, wordReveal),
                                         GUEST_ADDRESS_OF(WordRevealStart), GUEST_ADDRESS_OF(WordRevealUpdate), 0, 0);
}
GUEST_ROUTINE_AT(0x821176A8, SpawnWordReveal);

void WordRevealStart(GuestPtr<TaskNode> node) {
    const text::CaptionImageData& k = text::g_captionImageData;
    WordReveal& r = *text::WorkOf<WordReveal>(node);
    const float sum = text::MeasureWords(k.revealWords, k.revealFormat, text::kRevealWordCount, r.widths);
    r.left = k.centreX - sum * 0.5f;
    r.x = r.left + r.widths[0] * 0.5f;
}
GUEST_ROUTINE(WordRevealStart);

void WordRevealUpdate(GuestPtr<TaskNode> node) {
    const text::CaptionImageData& k = text::g_captionImageData;
    WordReveal& r = *text::WorkOf<WordReveal>(node);
    const uint32_t i = r.next;
    if (i <= text::kRevealWordCount - 1) {
        if (r.delay > 0.0f) {
            r.delay = r.delay - input::PadTime()->frameStepFactor;
        } else {
            text::SpawnTextPopup(
                node, 0, 15, RevealWord(i),
                text::WorkOf<WordReveal>(node).Address() + static_cast<GuestAddress>(offsetof(WordReveal, watched)),
                r.x, k.revealY, 0.0f, 0.0f, 0.0f, 0.0f);
            // widths[8] is the spare 0.
            const float after =
                i + 1 < text::kRevealWordCount ? static_cast<float>(r.widths[i + 1]) : static_cast<float>(r.spare);
            r.x = r.x + (r.widths[i] + after) * 0.5f;
            r.next = i + 1;
            r.delay = k.revealInterval;
        }
    }
    CallRegistered<&DrawModeReward>(k.revealValueY);
}
GUEST_ROUTINE(WordRevealUpdate);

}  // namespace game::flow

// The load screen's reward row: the image's reveal words spawned one text
// popup at a time along a centred row, with the mode reward drawn under it
// on every frame (DrawModeReward).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/text/elements/captions.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

// The word row's work area.
struct WordReveal {
    be<int32_t> watched;                       // +0x00  stays 0
    be<float> widths[text::kRevealWordCount];  // +0x04
    be<float> spare;                           // +0x24  0: the width after the last word
    be<float> left;                            // +0x28
    be<float> x;                               // +0x2C  centre of the next word
    be<float> delay;                           // +0x30
    be<uint32_t> next;                         // +0x34  0..8
};
static_assert(offsetof(WordReveal, spare) == 0x24 && offsetof(WordReveal, next) == 0x34);
static_assert(sizeof(WordReveal) == 0x38);

// Also called StartRewardElement.
void SpawnWordReveal();  // guest 0x821176A8
void WordRevealStart(GuestPtr<framework::TaskNode> node);
void WordRevealUpdate(GuestPtr<framework::TaskNode> node);

}  // namespace game::flow

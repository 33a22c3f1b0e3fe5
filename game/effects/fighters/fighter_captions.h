// The fighters' voice captions: a kind-13 text of the fighter on a soft-edged
// band, fading in over 8 frames and out over the last 12, each caption a task
// of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/effects.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}

namespace game::effects {

// The caption task's work area (node +80; the frame counter is the node's
// word +68).
struct CaptionWork {
    GuestPtr<fight::FighterRecord> fighter;  // +0x50
    be<int32_t> phase;                       // +0x54  0 fading in, 1 holding, 2 fading out
    be<int32_t> sceneState;                  // +0x58  the game-state word at spawn
    be<uint32_t> text;                       // +0x5C  the caption text
    be<int32_t> duration;                    // +0x60  frames
    be<float> x;                             // +0x64
    be<float> y;                             // +0x68  of the text and the band's reference line
};
static_assert(offsetof(CaptionWork, duration) == 16 && sizeof(CaptionWork) == 28);
inline constexpr uint32_t kCaptionWorkOffset = 80;
inline GuestPtr<CaptionWork> CaptionOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<CaptionWork>(node.Address() + kCaptionWorkOffset);
}
// The counter at node +68.
inline int32_t CaptionCounter(GuestPtr<framework::TaskNode> node) { return static_cast<int32_t>(node->word44); }

// The caption task's descriptor (image data; its update word is
// UpdateFighterCaption).
inline constexpr int32_t kCaptionFadeInFrames = 8;
inline constexpr int32_t kCaptionFadeOutFrames = 12;

// ShowCaptionCommand, ShowFighterCaption: in the effects door (game/doors/effects.h), which lower rooms call them
// through.

// The caption task's update: the band and the text every frame, then the end.
void UpdateFighterCaption(GuestPtr<framework::TaskNode> node);  // 0x821236C0

}  // namespace game::effects

// The caption task: one line of text at a fixed screen position for a set
// number of frames, faded in at the start and out at the end. It keeps its own
// copy of the line; its print formats also receive the month and the year of
// the presentations' date stamp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::text {

// The copy runs to the end of the node's work area.
inline constexpr uint32_t kCaptionCopySize = 308;

// The caption's work area (from the node's +0x50). The alpha step is the
// node's float field (+0x48), the elapsed frames its frame counter word (+0x44).
struct CaptionTask {
    be<GuestAddress> text;        // +0x00  the line given at set-up, 0 = none
    be<float> x;                  // +0x04
    be<float> y;                  // +0x08
    be<float> alpha;              // +0x0C  0.0..1.0
    be<int32_t> fadeFrames;       // +0x10  length of the fade-in and the fade-out; 0 = no fades
    uint8_t modeByte;             // +0x14  passed to the plain print's format
    uint8_t styleByte;            // +0x15  0: plain print, else the positioned print
    uint8_t pad_16[2];            // +0x16
    be<int32_t> shownFrames;      // +0x18  frames left to show
    char copy[kCaptionCopySize];  // +0x1C
};
static_assert(offsetof(CaptionTask, fadeFrames) == 0x10 && offsetof(CaptionTask, modeByte) == 0x14);
static_assert(offsetof(CaptionTask, shownFrames) == 0x18 && offsetof(CaptionTask, copy) == 0x1C);
static_assert(sizeof(CaptionTask) == framework::kTaskWorkSize);

inline GuestPtr<CaptionTask> CaptionTaskOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<CaptionTask>(node.Address() + framework::kTaskWorkOffset);
}

// ---- game-image data named by its role (host memory) -----------------------
struct CaptionTaskImageData {
    GuestAddress positionedFormat = 0;  // DebugPrintAt's: scale, colour, text, month, year
    int32_t positionedScale = 0;        // the scale value handed to the positioned format
    GuestAddress plainFormat = 0;       // ScreenDebugPrintf's: mode byte, colour, text, month, year
    float plainTextSize = 0.0f;         // the screen text size of the plain print
};
inline CaptionTaskImageData g_captionTaskImageData;

// Fills a freshly spawned node; `text` may be null.
void SetUpCaptionTask(GuestPtr<framework::TaskNode> node, GuestAddress text, int32_t shownFrames, int32_t fadeFrames,
                      uint32_t modeByte, uint32_t styleByte, float x, float y);
void StartCaptionTask(GuestPtr<framework::TaskNode> node);
void UpdateCaptionTask(GuestPtr<framework::TaskNode> node);
void DrawCaptionTask(GuestPtr<framework::TaskNode> node);

}  // namespace game::text

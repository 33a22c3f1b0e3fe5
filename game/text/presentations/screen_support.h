// Routines the presentation screens share: the view reset each screen runs
// when it starts, the splitting of a loaded text into line pointers, the
// timeline's set-up, the rising element's update (the scrolling text list
// moves through it) and the character presentation's end routine.
#pragma once

#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::text {

// ---- game-image data named by its role (host memory) -----------------------
struct RisingElementImageData {
    float windowStart = 0.0f;  // S1: the time the element starts rising
    float windowEnd = 0.0f;    // S2: the time it stops
    float rate = 0.0f;         // S: rise per unit of game time
};
inline RisingElementImageData g_risingElementImageData;

struct PresentationViewImageData {
    float first = 0.0f;   // the child camera's x of both points
    float second = 0.0f;  // its y of both points
    float third = 0.0f;   // the eye's distance in front of the look-at point
};
inline PresentationViewImageData g_presentationViewImageData;

// The four tint floats of the screen-effect record (ItemViewTint).
inline constexpr uint32_t kItemViewTintOffset = 0x6C;

// Sets the active camera up from its defaults with its child 0 looking
// straight at the screen plane, and clears the screen object's tint.
void ResetPresentationView();
// Splits `text` in place at its newlines: slots[0] = the text, each newline
// becomes a NUL and the next line's start goes in the next slot. At most
// `capacity` slots are written: further lines are dropped (cut off at the
// last slot's line end). A capacity of 0 writes nothing.
void StoreTextLinePointers(GuestPtr<be<GuestAddress>> slots, GuestAddress text, uint32_t capacity);
// Fills a freshly spawned timeline node: its tables, the screen as its clip
// rectangle, texture set and sprite kind 0, frame 0, the timeline's routines.
void SetUpPresentationTimeline(GuestPtr<framework::TaskNode> node, GuestAddress script, GuestAddress objectTable,
                               GuestAddress textureHolders, GuestAddress lineTable, GuestAddress loadCounters);

// The text list's update: counts the node's frame and, strictly inside the
// window, moves its scroll up by the rate times the frame time factor.
void UpdateRisingElement(GuestPtr<framework::TaskNode> node);
// The character presentation's end routine: stops the music, ends its
// timeline, clears its two flags and releases its picture.
void EndCharacterPresentation(GuestPtr<framework::TaskNode> node);  // 0x82110338

}  // namespace game::text

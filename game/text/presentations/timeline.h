// The presentation timeline: a task that plays a presentation's script, a
// list of 44-byte records each run on one frame, creating sprites and
// captions as its children and changing them. It owns no assets: the
// pictures' texture sets, the text lines and the load counters are its
// owner's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/text/presentations/presentation_sprite.h"
#include "guest/kit.h"

namespace game::text {

inline constexpr uint32_t kTimelineEndKind = 0x0000FFFF;
inline constexpr int32_t kTimelineObjectSlots = 512;
inline constexpr int32_t kTimelineLineSlots = 100;
inline constexpr int32_t kTimelineLoadCounters = 3;
inline constexpr int32_t kTimelineTextureHolders = 5;

// The timeline's work area (from the node's +0x50); its frame counter is the
// node's frame counter word (+0x44).
struct PresentationTimeline {
    GuestPtr<be<GuestAddress>> lineTable;       // +0x00  100 line pointers, 0 = no line
    GuestPtr<be<int32_t>> loadCounters;         // +0x04  three counters
    GuestPtr<TimelineRecord> script;            // +0x08  the first record
    GuestPtr<be<GuestAddress>> objectTable;     // +0x0C  512 object slots, indexed by word 1
    be<float> clipLeft;                         // +0x10  given to new sprites
    be<float> clipRight;                        // +0x14
    be<float> clipTop;                          // +0x18
    be<float> clipBottom;                       // +0x1C
    be<int32_t> textureSetIndex;                // +0x20  the current sprite source
    be<int32_t> spriteKind;                     // +0x24  0: clipped sprites
    GuestPtr<be<GuestAddress>> textureHolders;  // +0x28  five TextureSetHolder words
};
static_assert(offsetof(PresentationTimeline, objectTable) == 0x0C && offsetof(PresentationTimeline, clipLeft) == 0x10);
static_assert(offsetof(PresentationTimeline, textureSetIndex) == 0x20 &&
              offsetof(PresentationTimeline, textureHolders) == 0x28);
static_assert(sizeof(PresentationTimeline) == 0x2C);

inline GuestPtr<PresentationTimeline> TimelineOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<PresentationTimeline>(node.Address() + framework::kTaskWorkOffset);
}

// frames(t): how many frames a time of the script lasts (saturated).
int32_t TimelineFrames(int32_t time);

// Points the node at the timeline's descriptor (update: RunPresentationTimeline).
void InstallTimelineDescriptor(GuestPtr<framework::TaskNode> node);

// The update routine: runs the records whose frame is the counter's, then
// counts the frame.
void RunPresentationTimeline(GuestPtr<framework::TaskNode> node);
// Spawns a caption under the running task (style 0); null for a null line or
// a full pool.
GuestPtr<framework::TaskNode> SpawnCaption(GuestAddress line, int32_t shownFrames, int32_t fadeFrames, uint32_t mode,
                                           float x, float y);

}  // namespace game::text

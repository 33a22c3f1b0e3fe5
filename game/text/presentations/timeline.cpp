// The presentation timeline.
#include "game/text/presentations/timeline.h"

#include <cstring>

#include "game/framework/fade.h"
#include "game/input/pad_state.h"
#include "game/text/presentations/presentation_data.h"
#include "game/text/presentations/caption_task.h"

namespace game::text {

using framework::TaskNode;

namespace {

float FrameTimeFactor() { return input::PadTime()->frameStepFactor; }

// The console converted the product widened to double, saturating. The same
// answer without the widening: no float lies strictly between -2^31 - 1 and
// -2^31, so both bounds read the same in float, and a float and its double
// truncate to the same integer.
int32_t FramesWith(float factor, int32_t time) {
    const float frames = factor * static_cast<float>(time);
    if (!(frames >= -2147483648.0f)) return INT32_MIN;  // also NaN
    if (frames >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(frames);
}

// Departure: the object a record's word 1 names; null for an empty slot or one outside
// the table (the console indexed the table unchecked).
GuestPtr<PresentationSprite> ObjectOf(const PresentationTimeline& t, int32_t slot) {
    if (slot < 0 || slot >= kTimelineObjectSlots || !t.objectTable) return GuestPtr<PresentationSprite>(nullptr);
    return GuestPtr<PresentationSprite>(GuestAddress{t.objectTable[slot]});
}

void Caption(const PresentationTimeline& t, const TimelineRecord& r, float factor, uint32_t mode) {
    // Departure: a line outside the table is no line (the console read past it).
    const int32_t line = r.word1;
    if (line < 0 || line >= kTimelineLineSlots || !t.lineTable) return;
    SpawnCaption(t.lineTable[line], FramesWith(factor, r.word3), FramesWith(factor, r.word2), mode, r.f[0], r.f[1]);
}

void CreatePicture(PresentationTimeline& t, GuestPtr<TimelineRecord> record, float factor) {
    const int32_t slot = record->word1;
    GuestStackFrame frame(sizeof(TimelineRecord));
    GuestPtr<TimelineRecord> copy(frame.Take(sizeof(TimelineRecord), 16));
    std::memmove(HostPtr(copy.Address()), HostPtr(record.Address()), sizeof(TimelineRecord));
    const float step = FrameTimeFactor();
    for (int i = 3; i < 6; ++i) copy->f[i] = copy->f[i] * step;
    copy->word3 = FramesWith(factor, copy->word3);
    // A texture set index outside the owner's five holders gives no holder.
    const int32_t set = t.textureSetIndex;
    GuestPtr<render::TextureSetHolder> holder(nullptr);
    if (set >= 0 && set < kTimelineTextureHolders && t.textureHolders)
        holder = GuestPtr<render::TextureSetHolder>(GuestAddress{t.textureHolders[set]});
    GuestPtr<PresentationSprite> sprite = CreatePresentationSprite(
        copy, holder, static_cast<uint32_t>(int32_t{copy->word2}), int32_t{t.spriteKind} == 0 ? 1u : 0u);
    // A slot outside the table keeps nothing (the sprite still runs).
    if (slot >= 0 && slot < kTimelineObjectSlots && t.objectTable) t.objectTable[slot] = sprite.Address();
    if (!sprite) return;
    sprite->clipLeft = t.clipLeft;
    sprite->clipRight = t.clipRight;
    sprite->clipTop = t.clipTop;
    sprite->clipBottom = t.clipBottom;
}

}  // namespace

int32_t TimelineFrames(int32_t time) { return FramesWith(1.0f / FrameTimeFactor(), time); }

void InstallTimelineDescriptor(GuestPtr<TaskNode> node) {
    framework::TaskDescriptor& d = Presentations()->timelineDescriptor;
    d.start = 0u;
    d.update = GUEST_ADDRESS_OF(RunPresentationTimeline);
    d.end = 0u;
    d.hook = 0u;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(kTimelineDescriptorAddress);
}

void RunPresentationTimeline(GuestPtr<TaskNode> node) {
    const float factor = 1.0f / FrameTimeFactor();
    PresentationTimeline& t = *TimelineOf(node);
    // The counter as the records see it (a wait steps it back for the
    // records after it too).
    int32_t counter = static_cast<int32_t>(uint32_t{node->word44});
    // The walk holds the guest base in a local (see HostPtrFrom) and the
    // record's address in host order.
    uint8_t* const base = g_memoryBase;
    for (GuestAddress at = t.script.Address(); at != 0; at += sizeof(TimelineRecord)) {
        const TimelineRecord& r = *reinterpret_cast<const TimelineRecord*>(HostPtrFrom(base, at));
        const uint32_t kind = r.kind;
        if (kind == kTimelineEndKind) break;
        const GuestPtr<TimelineRecord> record(at);
        if (kind > 11 || FramesWith(factor, r.time) != counter) continue;
        GuestPtr<PresentationSprite> object = ObjectOf(t, r.word1);
        switch (kind) {
            case 0:
                CreatePicture(t, record, factor);
                break;
            case 2:
                if (object)
                    object->textureElement = static_cast<uint8_t>(static_cast<uint32_t>(int32_t{r.word2}) >> 24);
                break;
            case 3:
                if (object) {
                    const float step = FrameTimeFactor();
                    object->velocityX = r.f[0] * step;
                    object->velocityY = r.f[1] * step;
                    object->depthVelocity = r.f[2] * step;
                }
                break;
            case 4:
                if (r.word2 != 0) {
                    CallRegistered<&framework::FadeStart>(int32_t{r.word1}, FramesWith(factor, r.word3), float{r.f[0]},
                                                          float{r.f[1]}, float{r.f[2]});
                } else if (object) {
                    const int32_t n = FramesWith(factor, r.word3);
                    object->alphaFramesLeft = n;
                    // A ramp of 0 frames only sets the start alpha.
                    GuestPtr<TaskNode>(object.Address())->float48 =
                        n != 0 ? (float{r.f[1]} - float{r.f[0]}) / static_cast<float>(n) : 0.0f;
                    StoreFloat(SpriteAlphaAddress(object), r.f[0]);
                }
                break;
            case 5:
                t.textureSetIndex = r.word2;
                t.spriteKind = r.word3;
                break;
            case 6:
                Caption(t, r, factor, 1);
                break;
            case 7:
                Caption(t, r, factor, 0);
                break;
            case 8:
                t.clipLeft = r.f[0];
                t.clipTop = r.f[1];
                t.clipRight = r.f[2];
                t.clipBottom = r.f[3];
                break;
            case 9:
                if (object) {
                    object->width = r.f[0];
                    object->height = r.f[1];
                }
                break;
            case 10: {
                // A counter outside the owner's three waits for nothing.
                const int32_t load = r.word1;
                if (load >= 0 && load < kTimelineLoadCounters && t.loadCounters && t.loadCounters[load] == 0)
                    counter -= 1;
                break;
            }
            case 11:
                if (object) GuestPtr<TaskNode>(object.Address())->state = framework::kTaskStateFinish;
                break;
            default:  // kind 1
                break;
        }
    }
    node->word44 = static_cast<uint32_t>(counter + 1);
}
GUEST_ROUTINE(RunPresentationTimeline);

GuestPtr<TaskNode> SpawnCaption(GuestAddress line, int32_t shownFrames, int32_t fadeFrames, uint32_t mode, float x,
                                float y) {
    if (line == 0) return GuestPtr<TaskNode>(nullptr);
    GuestPtr<TaskNode> node = framework::SpawnTaskUnderCurrent(0, 0, 0, 0, 0, 0);
    if (!node) return GuestPtr<TaskNode>(nullptr);
    SetUpCaptionTask(node, line, shownFrames, fadeFrames, mode, 0, x, y);
    return node;
}
GUEST_ROUTINE(SpawnCaption);

}  // namespace game::text

// The presentation timeline.
#include "game/text/presentations/timeline.h"

#include <algorithm>
#include <cstring>
#include <limits>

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

// The times of the script whose frame is `counter`, so that the walk compares
// each record's time as an integer rather than converting it. For a positive,
// finite factor FramesWith is non-decreasing in the time (the int-to-float
// conversion, the product's rounding, the truncation and the saturation all
// keep the order), so those times are the run [first, first + count). Its ends
// are found from the estimate counter / factor in a few steps of FramesWith
// itself; where that does not settle quickly (another factor, times far
// enough out that many share a float, saturation) each record's time is
// converted as before.
class FrameTimes {
public:
    FrameTimes(float factor, int32_t counter) : factor_(factor), counter_(counter) {
        converted_ = !(factor > 0.0f && factor <= std::numeric_limits<float>::max()) || !Find();
        if (converted_) {  // every time is a candidate, settled by its conversion
            first_ = 0;
            count_ = uint64_t{1} << 32;
        }
    }

    // The run's test comes first: when the run is known, the conversion is
    // never reached.
    bool Contains(int32_t time) const {
        if (uint64_t{static_cast<uint32_t>(time) - static_cast<uint32_t>(first_)} >= count_) return false;
        return !converted_ || FramesWith(factor_, time) == counter_;
    }

private:
    static constexpr int kSteps = 8;
    static constexpr int64_t kMin = INT32_MIN, kMax = INT32_MAX;

    int32_t At(int64_t time) const { return FramesWith(factor_, static_cast<int32_t>(time)); }
    static int64_t Estimate(double time) {
        return static_cast<int64_t>(std::clamp(time, static_cast<double>(kMin), static_cast<double>(kMax)));
    }

    // The first time whose frame is at least the counter (kMax + 1: none) and
    // the last whose frame is at most it (kMin - 1: none); false when either
    // takes more than a few steps from its estimate. trunc(p) >= c holds for
    // p >= c when c > 0 and for p > c - 1 when c <= 0; trunc(p) <= c for
    // p < c + 1 when c >= 0 and for p <= c when c < 0.
    bool Find() {
        const int64_t c = counter_;
        const double f = factor_;
        int64_t lo = Estimate(static_cast<double>(c > 0 ? c : c - 1) / f);
        int steps = 0;
        if (At(lo) >= c) {
            while (lo > kMin && At(lo - 1) >= c) {
                if (++steps > kSteps) return false;
                --lo;
            }
        } else {
            while (true) {
                if (lo == kMax) {  // no time reaches the counter
                    ++lo;
                    break;
                }
                if (++steps > kSteps) return false;
                if (At(++lo) >= c) break;
            }
        }
        int64_t hi = Estimate(static_cast<double>(c >= 0 ? c + 1 : c) / f);
        steps = 0;
        if (At(hi) <= c) {
            while (hi < kMax && At(hi + 1) <= c) {
                if (++steps > kSteps) return false;
                ++hi;
            }
        } else {
            while (true) {
                if (hi == kMin) {  // every time passes the counter
                    --hi;
                    break;
                }
                if (++steps > kSteps) return false;
                if (At(--hi) <= c) break;
            }
        }
        first_ = static_cast<int32_t>(std::clamp(lo, kMin, kMax));
        count_ = hi >= lo ? static_cast<uint64_t>(hi - lo + 1) : 0u;
        return true;
    }

    float factor_;
    int32_t counter_;
    bool converted_ = true;
    int32_t first_ = 0;
    uint64_t count_ = 0;
};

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

void CreatePicture(PresentationTimeline& t, const TimelineRecord& record, float factor) {
    const int32_t slot = record.word1;
    GuestStackFrame frame(sizeof(TimelineRecord));
    GuestPtr<TimelineRecord> copy(frame.Take(sizeof(TimelineRecord), 16));
    std::memmove(HostPtr(copy.Address()), &record, sizeof(TimelineRecord));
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

constexpr uint32_t kSize = sizeof(TimelineRecord);

// One frame's walk over the script.
struct Walk {
    PresentationTimeline& t;
    const float factor;
    int32_t counter;
    FrameTimes times;
};

// Runs one record of the frame (its bytes as the script holds them). A wait
// steps the counter back, and with it the times the records after it are run
// at.
[[gnu::noinline]] void PlayRecord(Walk& w, const TimelineRecord& r) {
    PresentationTimeline& t = w.t;
    const float factor = w.factor;
    const uint32_t kind = r.kind;
    GuestPtr<PresentationSprite> object = ObjectOf(t, r.word1);
    switch (kind) {
        case 0:
            CreatePicture(t, r, factor);
            break;
        case 2:
            if (object) object->textureElement = static_cast<uint8_t>(static_cast<uint32_t>(int32_t{r.word2}) >> 24);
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
            if (load >= 0 && load < kTimelineLoadCounters && t.loadCounters && t.loadCounters[load] == 0) {
                w.counter = static_cast<int32_t>(static_cast<uint32_t>(w.counter) - 1u);  // the word wraps
                w.times = FrameTimes(factor, w.counter);
            }
            break;
        }
        case 11:
            if (object) GuestPtr<TaskNode>(object.Address())->state = framework::kTaskStateFinish;
            break;
        default:  // kind 1
            break;
    }
}

// Plays the frame's records among the `count` read through `first`; false
// at the end kind.
bool PlayRun(Walk& w, const uint8_t* first, uint64_t count) {
    const uint8_t* const last = first + count * kSize;
    for (const uint8_t* p = first; p != last; p += kSize) {
        const TimelineRecord& r = *reinterpret_cast<const TimelineRecord*>(p);
        const uint32_t kind = r.kind;
        if (kind == kTimelineEndKind) return false;
        if (kind > 11 || !w.times.Contains(r.time)) continue;
        PlayRecord(w, r);
    }
    return true;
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
    // The counter as the records see it (a wait steps it back for the
    // records after it too).
    const int32_t counter = static_cast<int32_t>(uint32_t{node->word44});
    Walk w{*TimelineOf(node), factor, counter, FrameTimes(factor, counter)};
    // The records are read a run at a time through one host pointer: the
    // whole records below 0xE0000000, then those of the top range (4 KiB
    // further into the host view). A record across 0xE0000000 is read byte
    // by byte at its guest addresses; one that would run past the top of the
    // address space ends the list.
    constexpr uint64_t kTop = 0xE0000000u, kEnd = uint64_t{1} << 32;
    uint8_t* const base = g_memoryBase;
    uint64_t at = w.t.script.Address();
    if (at != 0) {
        bool more = true;
        if (at < kTop) {
            const uint64_t whole = (kTop - at) / kSize;
            more = PlayRun(w, HostPtrFrom(base, static_cast<GuestAddress>(at)), whole);
            at += whole * kSize;
            if (more && at < kTop) {
                TimelineRecord across;
                auto* bytes = reinterpret_cast<uint8_t*>(&across);
                for (uint32_t i = 0; i < kSize; ++i) bytes[i] = Load8(static_cast<GuestAddress>(at + i));
                more = PlayRun(w, bytes, 1);
                at += kSize;
            }
        }
        if (more) PlayRun(w, HostPtrFrom(base, static_cast<GuestAddress>(at)), (kEnd - at) / kSize);
    }
    node->word44 = static_cast<uint32_t>(w.counter) + 1u;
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

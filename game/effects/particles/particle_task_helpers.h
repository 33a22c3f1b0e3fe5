// Small helpers the particle-array, puff-pool and screen-probe sprite tasks
// share: a node seen as its task record, the frame timing, a set's header
// and the axis scales of that header's transform.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/effects/particles/particle_effects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::effects::particle_tasks {

template <class T>
GuestPtr<T> As(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<T>(node.Address());
}

inline float FrameStep() { return input::PadTime()->frameStep; }
inline uint32_t FramesPerSecond() { return input::PadTime()->framesPerSecond; }

// Departure: a set's header; 0 when the set or its header word is 0 (the console read
// those at guest page 0, so the callers take every header value as 0).
inline GuestPtr<EffectSetHeader> HeaderOf(GuestPtr<RenderSet> set) {
    return GuestPtr<EffectSetHeader>(set ? static_cast<GuestAddress>(set->header) : 0u);
}

struct AxisScales {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
// The axis scales of the header's transform, written to EffectScratchA as the
// console leaves them; all 0 without a header.
inline AxisScales HeaderAxisScales(GuestPtr<EffectSetHeader> h) {
    if (!h) return {};
    GuestPtr<framework::Float4> scratch = EffectScratchA();
    const GuestAddress s = scratch.Address();
    framework::Mat44GetAxisScales(GuestPtr<framework::Matrix44>(h.Address() + offsetof(EffectSetHeader, transform)),
                                  GuestPtr<be<float>>(s), GuestPtr<be<float>>(s + 4), GuestPtr<be<float>>(s + 8));
    return {scratch->x, scratch->y, scratch->z};
}

// ---- lane-wise steps on whole vectors (no single-lane writes, which would
// make the next 16-byte load wait for the scalar stores) ----

// A pool block a task keeps the address of in its node.
struct TaskBlock {
    uint32_t offset, bytes;
};
// Takes each block whose word is 0, in order; false at the first that the
// pool cannot give (the words filled so far stay filled).
template <size_t N>
bool TakeTaskBlocks(GuestPtr<framework::TaskNode> node, const TaskBlock (&blocks)[N]) {
    for (const TaskBlock& b : blocks) {
        GuestPtr<be<uint32_t>> word(node.Address() + b.offset);
        if (*word == 0u) fight::PoolAlloc(EffectBlockPool(), b.bytes, word);
        if (*word == 0u) return false;
    }
    return true;
}
// Gives back each block that exists, with the size it was taken with, and
// clears its word.
template <size_t N>
void ReturnTaskBlocks(GuestPtr<framework::TaskNode> node, const TaskBlock (&blocks)[N]) {
    for (const TaskBlock& b : blocks) {
        GuestPtr<be<uint32_t>> word(node.Address() + b.offset);
        if (*word == 0u) continue;
        fight::PoolFree(EffectBlockPool(), b.bytes, word);
        *word = 0;
    }
}

inline void Set4(framework::Float4& v, float x, float y, float z, float w) { v.x = x, v.y = y, v.z = z, v.w = w; }
// A fighter's reference point (+10484).
inline GuestPtr<framework::Float4> FighterReferencePoint(int32_t fighter) {
    return GuestPtr<framework::Float4>(fight::GetFighterRecord(fighter).Address() +
                                       offsetof(fight::FighterRecord, bodyX));
}

// The box frame between the fighters: a world point times `box` is moved by
// the translation, turned by `theta` about y, then scaled by 1 / halfSpan,
// sy and sz on x, y and z (box = T x R x S, built with the math routines).
inline void BuildFighterBox(GuestPtr<framework::Matrix44> box, framework::GameAngle theta, float tx, float ty, float tz,
                            float halfSpan, float sy, float sz) {
    guest::GuestStackFrame frame(3 * sizeof(framework::Matrix44));
    GuestPtr<framework::Matrix44> r = frame.Alloc<framework::Matrix44>(), t = frame.Alloc<framework::Matrix44>();
    GuestPtr<framework::Matrix44> s = frame.Alloc<framework::Matrix44>();
    framework::Mat44Identity(r);
    framework::Mat44RotationY(r, theta);
    framework::Mat44Identity(t);
    t->m[3][0] = tx, t->m[3][1] = ty, t->m[3][2] = tz, t->m[3][3] = 1.0f;
    framework::Mat44Identity(s);
    framework::Mat44ScaleAxes(s, s, 1.0f / halfSpan, sy, sz);
    framework::Mat44Multiply(box, r, t);
    framework::Mat44Multiply(box, s, box);
}

using framework::native::Lanes;
// x, y, z of `v` with the w of `from`.
inline Lanes WithW(Lanes v, Lanes from) {
#if defined(__clang__)
    return __builtin_shufflevector(v, from, 0, 1, 2, 7);
#else
    using Mask = int __attribute__((vector_size(16)));
    return __builtin_shuffle(v, from, Mask{0, 1, 2, 7});
#endif
}
inline Lanes LoadLanes(const framework::Float4& r) { return framework::native::ToLanes(framework::native::Load(r)); }
inline void StoreLanes(framework::Float4& r, Lanes v) { framework::native::Store(r, framework::native::FromLanes(v)); }
// Vec3Add: a + b in x, y, z, a's w kept. The sum is taken with a as the first
// operand, as the routine's lane adds do, so that of two NaN lanes a's is the
// one kept.
inline Lanes Add3Lanes(Lanes a, Lanes b) {
    Lanes sum = a;
#if defined(__x86_64__) && defined(__GNUC__)
    asm("addps %1, %0" : "+x"(sum) : "x"(b));
#else
    sum = a + b;
#endif
    return WithW(sum, a);
}
// Vec3Lerp: a toward b by t in x, y, z, a's w kept.
inline Lanes Lerp3Lanes(Lanes a, Lanes b, float t) {
    using namespace framework::native;
    return WithW(ToLanes(Lerp4(FromLanes(a), FromLanes(b), t)), a);
}

}  // namespace game::effects::particle_tasks

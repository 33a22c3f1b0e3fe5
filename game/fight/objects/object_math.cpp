#include "game/fight/objects/object_math.h"

#include <cmath>
#include <cstring>

#include "game/doors/effects.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"

namespace game::fight {

using framework::Float4;
using framework::Matrix44;

void InitObjectChannels(GuestPtr<ObjectChannelState> state, GuestPtr<ObjectChannelDef> def, float duration) {
    const float r = 1.0f / duration;
    const uint32_t flags = static_cast<uint32_t>(def->maskA) | static_cast<uint32_t>(def->maskB);
    for (uint32_t k = 0; k < 8; ++k) {
        const float rate = def->channels[k].rate;
        state->channels[k].value = static_cast<float>(def->channels[k].start);
        state->channels[k].rate = (flags >> k) & 1u ? rate : rate * r;
    }
}
GUEST_ROUTINE(InitObjectChannels);

int32_t UpdateObjectMotion(GuestPtr<ObjectChannelState> state, GuestPtr<ObjectChannelDef> def, uint32_t skip,
                           float step) {
    int32_t result = 0;
    const uint32_t a = def->maskA, b = def->maskB;
    for (uint32_t k = 0; k < 8; ++k) {
        if ((skip >> k) & 1u) continue;
        const float v =
            effects::StepChannel(state.Address() + 8u * k, def.Address() + 16u * k, (a >> k) & 1u, (b >> k) & 1u, step);
        if (k == 0 && !(v > 0.0f)) result = -1;
    }
    return result;
}
GUEST_ROUTINE(UpdateObjectMotion);

GuestAddress CreateScatterVectors(GuestPtr<PointList> list, GuestAddress array, int32_t count) {
    if (array == 0) {
        // Departure: deliberately kept (the console took a new block on every pool reset
        // and never gave the old one back): a table that already holds a block
        // of `count` points is rebuilt in that block.
        if (list->points && list->count == count) {
            array = list->points.Address();
        } else {
            array = framework::AlignedAlloc16(16u * static_cast<uint32_t>(count));
            if (array == 0) return 0;
        }
        // Departure: deliberately cleared (the console does not): points the shape sampler
        // leaves unwritten scale as zeros rather than as whatever the heap or
        // the last build held, so two runs from the same inputs agree.
        for (int32_t i = 0; i < count; ++i) *GuestPtr<Float4>(array + 16u * static_cast<uint32_t>(i)) = Float4{};
    }
    list->points = GuestPtr<Float4>(array);
    list->count = count;
    // Through the table while the sweep is registered there (tests give their own points).
    CallRegistered<&effects::SweepPoints>(GuestPtr<Float4>(array), GuestPtr<Float4>(kScatterShapeAddress), 1, 2, count,
                                          0, 0.0f, 1.0f);
    const ObjectMathImageData& d = g_objectMathImageData;
    for (int32_t i = 0; i < count; ++i) {
        Float4& p = *GuestPtr<Float4>(array + 16u * static_cast<uint32_t>(i));
        const float factor = std::fma(framework::RandomFloatTaus(), d.scatterSpan, d.scatterBase);
        p.x = p.x * factor;
        p.y = p.y * factor;
        p.z = p.z * factor;
    }
    return array;
}
GUEST_ROUTINE(CreateScatterVectors);

GuestAddress TransformPointList(GuestPtr<PointList> list, GuestAddress out, float roll, float scale,
                                GuestPtr<Float4> angles, GuestPtr<Float4> scales, GuestPtr<Float4> translation) {
    GuestStackFrame frame(128);
    GuestPtr<Matrix44> m = frame.Alloc<Matrix44>();
    GuestPtr<Matrix44> e = frame.Alloc<Matrix44>();
    framework::Mat44RotationZ(m, roll);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m->m[r][c] = m->m[r][c] * scale;
    framework::Mat44FromEulerXYZ(e, angles->x, angles->y, angles->z);
    framework::Mat44MultiplyRotation(m, m, e);
    const float s[3] = {scales->x, scales->y, scales->z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m->m[r][c] = m->m[r][c] * s[c];
    m->m[3][0] = static_cast<float>(translation->x);
    m->m[3][1] = static_cast<float>(translation->y);
    m->m[3][2] = static_cast<float>(translation->z);
    m->m[3][3] = 1.0f;
    const int32_t count = list->count;
    const GuestAddress in = list->points.Address();
    for (int32_t i = 0; i < count; ++i) {
        GuestPtr<Float4> src(in + 16u * static_cast<uint32_t>(i));
        GuestPtr<Float4> dst(out);
        const float w = src->w;
        framework::TransformPoint(dst, m, src);
        // Departure: each output keeps its own point's w: the console gave it the w of
        // the next input point, reading one past the array for the last.
        dst->w = w;
        out += 16;
    }
    return out;
}
GUEST_ROUTINE(TransformPointList);

void FillBytes(GuestAddress dst, int32_t count, int32_t value) {
    if (count > 0) std::memset(HostPtr(dst), value & 0xFF, static_cast<size_t>(count));
}
GUEST_ROUTINE(FillBytes);

void RandomEmissionDirection(GuestPtr<EmissionDescriptor> desc, GuestPtr<Float4> velocityOut,
                             GuestPtr<Float4> directionOut, GuestPtr<Float4> offset, uint32_t flags) {
    const EmissionDescriptor& e = *desc;
    Float4& d = *directionOut;
    const float x = framework::RandomFloatTaus() * e.extent[0];
    const float y = framework::RandomFloatTaus() * e.extent[1];
    const float z = framework::RandomFloatTaus() * e.extent[2];
    d = Float4{x - e.centre[0] + offset->x, y - e.centre[1] + offset->y, z - e.centre[2] + offset->z, 0.0f};
    effects::NormalizeIfLongEnough(directionOut);
    if (flags & 0x10u) {
        if ((framework::TausNext() & 3u) == 0) {
            const float k = g_objectMathImageData.reversal;
            d.x = d.x * k;
            d.y = d.y * k;
            d.z = d.z * k;
        }
    }
    const float speed = std::fma(framework::RandomFloatTaus(), e.speedSpan, e.speedMin);
    *velocityOut = Float4{d.x * speed, d.y * speed, d.z * speed, static_cast<float>(d.w)};
}
GUEST_ROUTINE(RandomEmissionDirection);

void RandomEmissionPoint(GuestPtr<EmissionDescriptor> desc, GuestPtr<Float4> pointOut, GuestPtr<Float4> velocityOut,
                         GuestPtr<Float4> base, GuestPtr<Float4> offset, uint32_t flags) {
    GuestStackFrame frame(16);
    GuestPtr<Float4> scratch = frame.Alloc<Float4>();
    RandomEmissionDirection(desc, velocityOut, scratch, offset, flags);
    const float radius = std::fma(framework::RandomFloatTaus(), desc->radiusSpan, desc->radiusMin);
    pointOut->x = base->x + scratch->x * radius;
    pointOut->y = base->y + scratch->y * radius;
    pointOut->z = base->z + scratch->z * radius;
}
GUEST_ROUTINE(RandomEmissionPoint);

}  // namespace game::fight

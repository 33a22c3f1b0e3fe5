// Small routines the spawned effect objects use: animated channels, scatter
// point sets, point lists placed by a full transform, a byte fill, and random
// emission directions and points.
#pragma once

#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::fight {

// Eight animated channels: the definition (start, rate, second bound) and the
// state an object keeps (value, rate per step).
struct ObjectChannelDef {
    struct Channel {
        be<float> start;    // +0x00
        be<float> rate;     // +0x04
        be<float> bound;    // +0x08
        uint8_t pad_0C[4];  // +0x0C
    } channels[8];          // +0x00
    be<uint32_t> maskA;     // +0x80  bit k: channel k
    be<uint32_t> maskB;     // +0x84
};
static_assert(sizeof(ObjectChannelDef::Channel) == 16);
static_assert(offsetof(ObjectChannelDef, maskA) == 128 && sizeof(ObjectChannelDef) == 136);

struct ObjectChannelState {
    struct Channel {
        be<float> value;  // +0x00
        be<float> rate;   // +0x04
    } channels[8];
};
static_assert(sizeof(ObjectChannelState) == 64);

struct PointList {
    be<int32_t> count;                   // +0x00
    GuestPtr<framework::Float4> points;  // +0x04
};
static_assert(sizeof(PointList) == 8);

// A random emission's descriptor.
struct EmissionDescriptor {
    be<float> radiusMin;   // +0x00
    be<float> radiusSpan;  // +0x04
    be<float> extent[3];   // +0x08
    uint8_t pad_14[4];     // +0x14
    be<float> centre[3];   // +0x18
    uint8_t pad_24[4];     // +0x24
    be<float> speedMin;    // +0x28
    be<float> speedSpan;   // +0x2C
};
static_assert(offsetof(EmissionDescriptor, centre) == 24 && offsetof(EmissionDescriptor, speedMin) == 40);
static_assert(sizeof(EmissionDescriptor) == 48);

// Host memory: constants of the game image these routines read.
struct ObjectMathImageData {
    float scatterBase = 0.0f, scatterSpan = 0.0f;  // the random factor of CreateScatterVectors
    float reversal = -1.0f;                        // the emission's random reversal
};
inline ObjectMathImageData g_objectMathImageData{};

// The shape descriptor of the scatter point sets (game data).
inline constexpr GuestAddress kScatterShapeAddress = 0x82527078;

// Also called CopyChannelDescriptors.
void InitObjectChannels(GuestPtr<ObjectChannelState> state, GuestPtr<ObjectChannelDef> def, float duration);
// Steps the channels not in `skip`; -1 when channel 0 was stepped to 0.0 or
// below, else 0. Also called StepParticleChannels.
int32_t UpdateObjectMotion(GuestPtr<ObjectChannelState> state, GuestPtr<ObjectChannelDef> def, uint32_t skip,
                           float step);
// Also called BuildRandomRim.
GuestAddress CreateScatterVectors(GuestPtr<PointList> list, GuestAddress array, int32_t count);
// Also called BuildDiscRim. Each output keeps its own point's w.
GuestAddress TransformPointList(GuestPtr<PointList> list, GuestAddress out, float roll, float scale,
                                GuestPtr<framework::Float4> angles, GuestPtr<framework::Float4> scales,
                                GuestPtr<framework::Float4> translation);
void FillBytes(GuestAddress dst, int32_t count, int32_t value);
// Also called RandomLaunchVelocity.
void RandomEmissionDirection(GuestPtr<EmissionDescriptor> desc, GuestPtr<framework::Float4> velocityOut,
                             GuestPtr<framework::Float4> directionOut, GuestPtr<framework::Float4> offset,
                             uint32_t flags);
// Also called ScatterSpawnPosition.
void RandomEmissionPoint(GuestPtr<EmissionDescriptor> desc, GuestPtr<framework::Float4> pointOut,
                         GuestPtr<framework::Float4> velocityOut, GuestPtr<framework::Float4> base,
                         GuestPtr<framework::Float4> offset, uint32_t flags);

}  // namespace game::fight

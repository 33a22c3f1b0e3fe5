#include "game/platform/random_source.h"

#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/mersenne_twister.h"
#include "game/platform/platform_data.h"
#include "game/records/vectors.h"

namespace game::platform {

float RandomSourceUnit(GuestAddress source) {
    uint32_t value = CallVirtual<uint32_t>(source, kRandomSourceNextValueSlot);
    double rounded = static_cast<double>(static_cast<float>(static_cast<double>(value)));
    return static_cast<float>(rounded * LoadDouble(image::kRandomUnitScale));
}
GUEST_ROUTINE(RandomSourceUnit);

void RandomSourceScaleFloat3(GuestAddress source, GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> in) {
    out->x = CallVirtual<float>(source, kRandomSourceNextFloatOfSlot, static_cast<float>(in->x));
    out->y = CallVirtual<float>(source, kRandomSourceNextFloatOfSlot, static_cast<float>(in->y));
    out->z = CallVirtual<float>(source, kRandomSourceNextFloatOfSlot, static_cast<float>(in->z));
}
GUEST_ROUTINE(RandomSourceScaleFloat3);

void RandomSourceFloat4(GuestAddress source, GuestPtr<framework::Float4> out) {
    out->x = CallVirtual<float>(source, kRandomSourceNextFloatSlot);
    out->y = CallVirtual<float>(source, kRandomSourceNextFloatSlot);
    out->z = CallVirtual<float>(source, kRandomSourceNextFloatSlot);
    out->w = CallVirtual<float>(source, kRandomSourceNextFloatSlot);
}
GUEST_ROUTINE(RandomSourceFloat4);

GuestAddress DestroyRandomSource(GuestAddress source, uint32_t flags) {
    Store32(source, MersenneTwisterClass());
    if (flags & 1) OperatorDelete(source);
    return source;
}
GUEST_ROUTINE(DestroyRandomSource);

int32_t RandomSourceIntInRange(GuestAddress source, int32_t low, int32_t high) {
    uint32_t value = CallVirtual<uint32_t>(source, kRandomSourceNextValueSlot);
    uint32_t range = static_cast<uint32_t>(high) - static_cast<uint32_t>(low);
    // Departure: a range of 0 traps on the console and leaves the value unreduced.
    return static_cast<int32_t>(static_cast<uint32_t>(low) + RemU32(value, range));
}
GUEST_ROUTINE_AT(0x82181210, RandomSourceIntInRange);

float RandomSourceFloatScaled(GuestAddress source, float scale) {
    uint32_t value = CallVirtual<uint32_t>(source, kRandomSourceNextValueSlot);
    double rounded = static_cast<double>(static_cast<float>(static_cast<double>(value)));
    float unit = static_cast<float>(rounded * LoadDouble(image::kRandomUnitScale));
    return unit * scale;
}
GUEST_ROUTINE_AT(0x821811B0, RandomSourceFloatScaled);

void RandomSourceVector3(GuestAddress source, GuestPtr<framework::Float4> out) {
    out->x = CallVirtual<float>(source, kRandomSourceNextFloatSlot);
    out->y = CallVirtual<float>(source, kRandomSourceNextFloatSlot);
    out->z = CallVirtual<float>(source, kRandomSourceNextFloatSlot);
}
GUEST_ROUTINE_AT(0x82181270, RandomSourceVector3);

void RandomSourceVector4Scaled(GuestAddress source, GuestPtr<framework::Float4> out,
                               GuestPtr<framework::Float4> scale) {
    out->x = CallVirtual<float>(source, kRandomSourceNextFloatOfSlot, static_cast<float>(scale->x));
    out->y = CallVirtual<float>(source, kRandomSourceNextFloatOfSlot, static_cast<float>(scale->y));
    out->z = CallVirtual<float>(source, kRandomSourceNextFloatOfSlot, static_cast<float>(scale->z));
    out->w = CallVirtual<float>(source, kRandomSourceNextFloatOfSlot, static_cast<float>(scale->w));
}
GUEST_ROUTINE_AT(0x821813E8, RandomSourceVector4Scaled);

}  // namespace game::platform

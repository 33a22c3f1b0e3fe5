#include "game/effects/random_source.h"

#include "game/framework/math_routines.h"
#include "game/online/net/net_match.h"
#include "game/platform/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/mersenne_twister.h"
#include "game/platform/platform_data.h"

namespace game::effects {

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
    Store32(source, platform::MersenneTwisterClass());
    if (flags & 1) platform::OperatorDelete(source);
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

GuestAddress NetRandomSourceClass() {
    GuestAddress table = platform::WriteClassTable(
        image::kNetRandomSourceClass,
        {GUEST_ADDRESS_OF(DestroyRandomSource), GUEST_ADDRESS_OF(platform::MersenneTwisterSeed),
         GUEST_ADDRESS_OF(RandomSourceIntInRange), GUEST_ADDRESS_OF(platform::MersenneTwisterNext),
         GUEST_ADDRESS_OF(RandomSourceFloatScaled), GUEST_ADDRESS_OF(RandomSourceUnit)});
    // Slots 6..9 have no routine: zero, up to the net match's table.
    for (uint32_t slot = 6; slot < kNetRandomSourceClassWords; ++slot) Store32(table + 4 * slot, 0);
    return table;
}

GuestAddress ConstructPeerLinkPair(GuestAddress object, GuestAddress endpoint, uint32_t rate) {
    GuestPtr<online::NetMatch> match(object);
    match->endpoint = endpoint;
    match->classWord = online::NetMatchBaseClass();
    static_assert(sizeof(RandomSource) == kRandomSourceSize);
    GuestPtr<RandomSource> source(platform::OperatorNew(kRandomSourceSize));
    source->index = platform::kMersenneTwisterUnseeded;
    source->classWord = NetRandomSourceClass();
    match->generator = source.Address();
    match->framesPerSecond = static_cast<uint8_t>(rate);
    match->currentFrame = 0;
    match->waitCheckFrame = 0;
    match->startPending = 1;
    match->frameLimit = -1;
    match->word3C = 8;
    match->connectTimeout = LoadFloat(online::kConnectTimeoutSeconds);
    match->latency = 0.0f;
    for (auto& link : match->links) link = nullptr;
    for (auto& buffer : match->buffers) buffer = nullptr;
    for (auto& slot : match->slots) {
        slot.closed = 0;
        slot.pad_01[0] = slot.pad_01[1] = slot.pad_01[2] = 0;
        slot.latestFrame = 0;
    }
    return object;
}
GUEST_ROUTINE_AT(0x821814C0, ConstructPeerLinkPair);

}  // namespace game::effects

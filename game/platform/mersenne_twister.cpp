#include "game/platform/mersenne_twister.h"

#include "game/platform/random_source.h"
#include "game/platform/platform_data.h"

namespace game::platform {

namespace {

constexpr uint32_t kShift = 397;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr uint32_t kMatrixA = 0x9908B0DFu;

uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t far) {
    uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return far ^ (y >> 1) ^ ((y & 1) ? kMatrixA : 0u);
}

}  // namespace

void MersenneTwisterSeed(GuestPtr<MersenneTwister> generator, uint32_t seed) {
    MersenneTwister& g = *generator;
    for (uint32_t i = 0; i < kMersenneTwisterWords; ++i) {
        uint32_t word = seed & 0xFFFF0000u;
        seed = 69069u * seed + 1u;
        g.mt[i] = word | (seed >> 16);
        seed = 69069u * seed + 1u;
    }
    g.index = kMersenneTwisterUsed;
}
GUEST_ROUTINE(MersenneTwisterSeed);

uint32_t MersenneTwisterNext(GuestPtr<MersenneTwister> generator) {
    if (generator->index >= kMersenneTwisterUsed) {
        if (generator->index == kMersenneTwisterUnseeded)
            CallVirtual<void>(generator.Address(), kMersenneTwisterSeedSlot, kMersenneTwisterDefaultSeed);
        MersenneTwister& g = *generator;
        uint32_t k = 0;
        for (; k < kMersenneTwisterWords - kShift; ++k) g.mt[k] = Twist(g.mt[k], g.mt[k + 1], g.mt[k + kShift]);
        for (; k < kMersenneTwisterWords - 1; ++k)
            g.mt[k] = Twist(g.mt[k], g.mt[k + 1], g.mt[k + kShift - kMersenneTwisterWords]);
        g.mt[k] = Twist(g.mt[k], g.mt[0], g.mt[kShift - 1]);
        g.index = 0;
    }
    uint32_t index = generator->index;
    uint32_t y = generator->mt[index];
    generator->index = index + 1;
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}
GUEST_ROUTINE(MersenneTwisterNext);

GuestAddress MersenneTwisterClass() {
    // Slots 1 and 3 are the generator's own; slot 0 is the random-source
    // destructor of the effects code, which puts this table back; slots 4
    // and 5 are the effects code's scaled and unit draws.
    return WriteClassTable(ClassTableAddress(PlatformClass::kMersenneTwister),
                           {GUEST_ADDRESS_OF(DestroyRandomSource), GUEST_ADDRESS_OF(MersenneTwisterSeed), 0,
                            GUEST_ADDRESS_OF(MersenneTwisterNext), GUEST_ADDRESS_OF(platform::RandomSourceFloatScaled),
                            GUEST_ADDRESS_OF(RandomSourceUnit)});
}

void ConstructGlobalMersenneTwister() {
    GuestPtr<MersenneTwister> global(kGlobalMersenneTwister);
    global->classWord = MersenneTwisterClass();
    global->index = kMersenneTwisterUnseeded;
}
GUEST_ROUTINE(ConstructGlobalMersenneTwister);

void SeedMersenneTwister(uint32_t seed) { MersenneTwisterSeed(kGlobalMersenneTwister, seed); }
GUEST_ROUTINE_AT(0x821FF148, SeedMersenneTwister);

float RandomUnitFloat() { return RandomSourceUnit(kGlobalMersenneTwister); }
GUEST_ROUTINE_AT(0x821FF1B8, RandomUnitFloat);

uint32_t RandomNext32() { return MersenneTwisterNext(kGlobalMersenneTwister); }
GUEST_ROUTINE(RandomNext32);

uint32_t RandomIntBelow(uint32_t n) {
    uint32_t v = CallVirtual<uint32_t>(kGlobalMersenneTwister, kMersenneTwisterNextSlot);
    // Kept as the console does: with n 0 the division traps (logged) and v comes back unreduced.
    return v - DivU32(v, n) * n;
}
GUEST_ROUTINE(RandomIntBelow);

}  // namespace game::platform

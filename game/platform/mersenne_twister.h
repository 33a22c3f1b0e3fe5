// The game's global Mersenne-Twister generator (MT19937, 1998 reference form:
// 624 state words, 69069 linear-congruential seeding, default seed 4357).
// The framework's simpler generators are separate and live in game::framework.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

inline constexpr uint32_t kMersenneTwisterWords = 624;
inline constexpr uint32_t kMersenneTwisterUsed = 624;      // every state word tempered
inline constexpr uint32_t kMersenneTwisterUnseeded = 625;  // never seeded
inline constexpr uint32_t kMersenneTwisterDefaultSeed = 4357;

// Virtual slots of the generator's class.
inline constexpr uint32_t kMersenneTwisterSeedSlot = 1;
inline constexpr uint32_t kMersenneTwisterNextSlot = 3;

struct MersenneTwister {
    be<uint32_t> classWord;                  // +0x000
    be<uint32_t> mt[kMersenneTwisterWords];  // +0x004
    be<uint32_t> index;                      // +0x9C4  next state word to temper; 624 = all used, 625 = never seeded
};
static_assert(offsetof(MersenneTwister, mt) == 4);
static_assert(offsetof(MersenneTwister, index) == 0x9C4);
static_assert(sizeof(MersenneTwister) == 0x9C8);

// The global instance (also known as GlobalRandomSource).
inline constexpr GuestAddress kGlobalMersenneTwister = 0x82530304;

// Fills the state from `seed` (1998 seeding) and sets index 624. Virtual slot 1.
void MersenneTwisterSeed(GuestPtr<MersenneTwister> generator, uint32_t seed);
// The next tempered value; a never-seeded generator seeds itself with 4357
// through its class first. Virtual slot 3.
uint32_t MersenneTwisterNext(GuestPtr<MersenneTwister> generator);

// The global generator's static initialiser: stores the class word (the
// generator class's table, see MersenneTwisterClass) and marks it never seeded.
void ConstructGlobalMersenneTwister();
// Guest address of the generator class's virtual table, built on first use
// from the registered slot routines.
GuestAddress MersenneTwisterClass();

void SeedMersenneTwister(uint32_t seed);  // guest 0x821FF148
uint32_t RandomNext32();              // the global's next value, without the class table; also called RandomNextGlobal
uint32_t RandomIntBelow(uint32_t n);  // next value modulo n (n = 0 traps and gives the value)
float RandomUnitFloat();  // unit draw of the global generator (guest 0x821FF1B8); also called RandomUnitGlobal, RandomFloatMT

}  // namespace game::platform

// The six random generators and their seeding chain.
#include "game/framework/random.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/records/image_constants.h"

#include <cstring>

namespace game::framework {

void ResetRandomState() {
    RandomState& s = Randoms();
    std::memset(&s, 0, sizeof(s));
    s.mtIndex = kMtUnseeded;
    s.mtTwistTable[0] = 0;
    s.mtTwistTable[1] = 0x9908B0DFu;
    s.tt800Index = 0;
    s.tt800TwistTable[0] = 0;
    s.tt800TwistTable[1] = 0x8EBFD028u;
}
GUEST_ROUTINE(ResetRandomState);

namespace {

float Unit23(uint32_t value) { return static_cast<float>(value & 0x7FFFFF) * LoadFloat(image::kUnitScale23); }

// 16807 x (x mod 127773) - 2836 x (x div 127773) in 32-bit arithmetic,
// brought above 0.
int32_t LehmerStep(int32_t x) {
    int32_t hi = x / 127773;
    int32_t lo = x % 127773;
    int32_t t = static_cast<int32_t>(16807u * static_cast<uint32_t>(lo) - 2836u * static_cast<uint32_t>(hi));
    if (t <= 0) t = static_cast<int32_t>(static_cast<uint32_t>(t) + 2147483647u);
    return t;
}

// a x s mod m, the sign of the product kept: the value the approximate
// factoring gives for every signed 32-bit s.
int32_t MulMod(int32_t a, int32_t s, int32_t m) { return static_cast<int32_t>(static_cast<int64_t>(a) * s % m); }

// (a x s1 - b x s0) mod m, the residue in [0, m).
int32_t MrgStep(int32_t a, int32_t s1, int32_t b, int32_t s0, int32_t m) {
    int32_t p1 = MulMod(a, s1, m);
    if (p1 < 0) p1 += m;
    int32_t p0 = MulMod(b, s0, m);
    if (p0 < 0) p0 += m;
    int32_t d = p1 - p0;
    if (d < 0) d += m;
    return d;
}

uint32_t Cube(uint32_t v) { return v * v * v; }

}  // namespace

// ---- rand of the console runtime --------------------------------------------------

// Departure: the seed is simulation state: it lives in guest memory, not in a host
// variable (the console kept one per thread; the game draws on its main
// thread only), so a replay or a second fight in one process starts where
// the game's own memory says.
int32_t CrtRand() {
    const uint32_t seed = (Load32(kCrtRandSeedWord) ^ 1u) * 214013u + 2531011u;
    Store32(kCrtRandSeedWord, seed ^ 1u);
    return static_cast<int32_t>((seed >> 16) & 0x7FFF);
}

void CrtSrand(uint32_t seed) { Store32(kCrtRandSeedWord, seed ^ 1u); }

// ---- the generators ----------------------------------------------------------------

uint32_t RandomNextA() { return MersenneTwisterNext(); }
GUEST_ROUTINE_AT(0x821FEC88, RandomNextA);

uint32_t RandomNextB() { return Tt800Next(); }
GUEST_ROUTINE_AT(0x821FECF0, RandomNextB);

float RandomFloat15() { return static_cast<float>(CrtRand() & 0x7FFF) * LoadFloat(kUnitScale15Address); }
GUEST_ROUTINE_AT(0x821FED88, RandomFloat15);

float RandomFloatA() { return Unit23(MersenneTwisterNext()); }
GUEST_ROUTINE_AT(0x821FEDC8, RandomFloatA);

float RandomFloatLehmer() { return Unit23(LehmerNext()); }
GUEST_ROUTINE_AT(0x821FEE08, RandomFloatLehmer);

float RandomFloatB() { return Unit23(Tt800Next()); }
GUEST_ROUTINE_AT(0x821FEE88, RandomFloatB);

float RandomFloatTaus() { return Unit23(TausNext()); }
GUEST_ROUTINE_AT(0x821FEEC8, RandomFloatTaus);

float LookRandomFloat() {
    return flow::GetGameState()->gameMode == flow::kGameModeOnline ? RandomFloatB() : RandomFloatA();
}

uint32_t LookRandomNext() {
    return flow::GetGameState()->gameMode == flow::kGameModeOnline ? RandomNextB() : RandomNextA();
}

float RandomFloatC() { return Unit23(CombinedMrgNext()); }
GUEST_ROUTINE_AT(0x821FEF70, RandomFloatC);

uint32_t RandomNextC() { return CombinedMrgNext(); }
GUEST_ROUTINE(RandomNextC);

void MersenneTwisterSeed(uint32_t seed) {
    RandomState& s = Randoms();
    s.mtState[0] = seed;
    for (int i = 1; i < kMtSize; ++i) {
        uint32_t previous = s.mtState[i - 1];
        s.mtState[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<uint32_t>(i);
    }
    s.mtIndex = kMtSize;
}
GUEST_ROUTINE(MersenneTwisterSeed);

uint32_t MersenneTwisterNext() {
    RandomState& s = Randoms();
    if (s.mtIndex >= kMtSize) {
        if (s.mtIndex == kMtUnseeded) {
            uint32_t seed;
            do {
                seed = static_cast<uint32_t>(CrtRand());
            } while (seed < 624 || (seed & 1) == 0);
            MersenneTwisterSeed(seed);
        }
        for (int k = 0; k < kMtSize; ++k) {
            uint32_t y = (s.mtState[k] & 0x80000000u) | (s.mtState[(k + 1) % kMtSize] & 0x7FFFFFFFu);
            s.mtState[k] = s.mtState[(k + 397) % kMtSize] ^ (y >> 1) ^ s.mtTwistTable[y & 1];
        }
        s.mtIndex = 0;
    }
    int32_t index = s.mtIndex;
    // Departure: not in the console's steps: a corrupt negative index reads the table's first word, never memory
    // before it.
    if (index < 0) index = 0;
    uint32_t y = s.mtState[index];
    s.mtIndex = index + 1;
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}
GUEST_ROUTINE(MersenneTwisterNext);

uint32_t Tt800Seed(uint32_t seed) {
    uint32_t power = seed;
    for (int i = 0; i < kTt800Size; ++i) {
        Randoms().tt800State[i] = power;
        power *= seed;
    }
    return seed;
}
GUEST_ROUTINE(Tt800Seed);

uint32_t Tt800Next() {
    RandomState& s = Randoms();
    auto twist = [&](uint32_t from, uint32_t x) { return from ^ (x >> 1) ^ s.tt800TwistTable[x & 1]; };
    int32_t index = s.tt800Index;
    // Departure: the console regenerated at exactly 25 and read outside the table for other indices past 0..24.
    if (index >= kTt800Size || index < 0) {
        for (int k = 0; k < kTt800Size - 7; ++k) s.tt800State[k] = twist(s.tt800State[k + 7], s.tt800State[k]);
        for (int k = kTt800Size - 7; k < kTt800Size; ++k)
            s.tt800State[k] = twist(s.tt800State[k - (kTt800Size - 7)], s.tt800State[k]);
        index = 0;
    }
    uint32_t y = s.tt800State[index];
    s.tt800Index = index + 1;
    y ^= (y << 7) & 0x2B5B2500u;
    y ^= (y << 15) & 0xDB8B0000u;
    y ^= y >> 16;
    return y;
}
GUEST_ROUTINE(Tt800Next);

uint32_t CombinedMrgNext() {
    constexpr int32_t m1 = 2147483647;
    constexpr int32_t m2 = 2145483479;
    be<int32_t>* v = Randoms().mrgState;
    for (int round = 0; round < 4; ++round) {
        int32_t x = MrgStep(63308, v[1], 183326, v[0], m1);
        v[0] = v[1].get();
        v[1] = v[2].get();
        v[2] = x;
        int32_t y = MrgStep(86098, v[5], 539608, v[3], m2);
        v[3] = v[4].get();
        v[4] = v[5].get();
        v[5] = y;
    }
    int32_t x2 = v[2];
    int32_t y2 = v[5];
    uint32_t d = static_cast<uint32_t>(x2) - static_cast<uint32_t>(y2);
    return x2 < y2 ? 2u * d - 2u : 2u * d + 1u;
}
GUEST_ROUTINE(CombinedMrgNext);

uint32_t TausNext() {
    uint32_t s1 = Load32(kTausStateAddress);
    uint32_t s2 = Load32(kTausStateAddress + 4);
    uint32_t s3 = Load32(kTausStateAddress + 8);
    for (int round = 0; round < 4; ++round) {
        s1 = ((s1 & 0xFFFFFFFEu) << 12) ^ (((s1 << 13) ^ s1) >> 19);
        s2 = ((s2 & 0xFFFFFFF8u) << 4) ^ (((s2 << 2) ^ s2) >> 25);
        s3 = ((s3 & 0xFFFFFFF0u) << 17) ^ (((s3 << 3) ^ s3) >> 11);
    }
    Store32(kTausStateAddress, s1);
    Store32(kTausStateAddress + 4, s2);
    Store32(kTausStateAddress + 8, s3);
    return s1 ^ s2 ^ s3;
}
GUEST_ROUTINE(TausNext);

uint32_t LehmerNext() {
    int32_t t = LehmerStep(static_cast<int32_t>(Load32(kLehmerStateAddress)));
    int32_t g = LehmerStep(t);
    Store32(kLehmerStateAddress, static_cast<uint32_t>(g));
    return (2u * static_cast<uint32_t>(t)) | (static_cast<uint32_t>(g) & 1u);
}
GUEST_ROUTINE(LehmerNext);

uint32_t IsPrime(uint32_t n) {
    if (n < 2) return 0;
    if (n == 2 || n == 3) return 1;
    if ((n & 1) == 0) return 0;
    for (uint32_t d = 3; d < n; d += 2) {
        if (n % d == 0) return 0;
        if (d > n / d) break;  // no divisor above the square root without one below it
    }
    return 1;
}
GUEST_ROUTINE(IsPrime);

void SeedRandomGenerators(uint32_t seed) {
    CrtSrand(seed >> 4);
    for (uint32_t i = 0; i < (seed & 0xFFF); ++i) {
        CrtRand();
        MersenneTwisterNext();
    }
    auto primeFrom = [](auto draw) {
        uint32_t v;
        do {
            v = draw() & 0x3FF;
        } while (v < 99 || !IsPrime(v));
        return v;
    };
    uint32_t v = primeFrom(MersenneTwisterNext);
    Store32(kLehmerStateAddress, v);
    v = primeFrom(LehmerNext);
    Tt800Seed(v);
    v = primeFrom(Tt800Next);
    Store32(kTausStateAddress, v * v);
    Store32(kTausStateAddress + 4, Cube(v));
    Store32(kTausStateAddress + 8, Cube(v) * v);
    v = primeFrom(TausNext);
    uint32_t power = v * v;
    for (int i = 0; i < 6; ++i) {
        Randoms().mrgState[i] = static_cast<int32_t>(power);
        power *= v;
    }
}
GUEST_ROUTINE(SeedRandomGenerators);

}  // namespace game::framework

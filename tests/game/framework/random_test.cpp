// The six generators against published reference values and the seeding chain.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "game/framework/random.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/records/image_constants.h"
#include "support/guest_fixture.h"

namespace game::framework {
namespace {

class RandomTest : public guest::testing::GuestTest {
protected:
    RandomTest() {
        ResetRandomState();
        StoreFloat(image::kUnitScale23, 1.0f / 8388608.0f);
        StoreFloat(kUnitScale15Address, 1.0f / 32768.0f);
    }
};

TEST_F(RandomTest, RuntimeRandReproducesTheConsoleSequence) {
    CrtSrand(1);
    for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(CrtRand(), expected);
    CrtSrand(0);
    for (int expected : {38, 7719, 21238, 2437, 8855}) EXPECT_EQ(CrtRand(), expected);
}

TEST_F(RandomTest, RuntimeRandKeepsItsSeedInGuestMemory) {
    // Fresh guest memory draws from the runtime's starting seed 1, whatever
    // an earlier fight in this process drew.
    for (int expected : {41, 18467}) EXPECT_EQ(CrtRand(), expected);
    const uint32_t saved = Load32(kCrtRandSeedWord);
    EXPECT_EQ(CrtRand(), 6334);
    EXPECT_EQ(CrtRand(), 26500);
    // Guest memory put back as it was: the same draws again (a replay).
    Store32(kCrtRandSeedWord, saved);
    EXPECT_EQ(CrtRand(), 6334);
    EXPECT_EQ(CrtRand(), 26500);
}

TEST_F(RandomTest, MersenneTwisterMatchesTheReferenceGenerator) {
    MersenneTwisterSeed(5489);
    EXPECT_EQ(MersenneTwisterNext(), 0xD091BB5Cu);
    std::mt19937 reference(5489);
    reference();
    for (int i = 1; i < 2000; ++i) ASSERT_EQ(MersenneTwisterNext(), reference()) << "draw " << i;
}

TEST_F(RandomTest, UnseededMersenneTwisterSeedsItselfFromRand) {
    CrtSrand(0);
    // The first rand() value that is odd and at least 624.
    uint32_t lcg = 0, seed = 0;
    do {
        lcg = lcg * 214013u + 2531011u;
        seed = (lcg >> 16) & 0x7FFF;
    } while (seed < 624 || (seed & 1) == 0);
    std::mt19937 reference(seed);
    EXPECT_EQ(RandomNextA(), reference());
    EXPECT_EQ(RandomFloatA(), static_cast<float>(reference() & 0x7FFFFF) / 8388608.0f);
}

TEST_F(RandomTest, Tt800ReturnsTheTemperedSeedFirstWhenTheIndexIsZero) {
    EXPECT_EQ(Tt800Seed(211), 211u);
    EXPECT_EQ(Randoms().tt800State[2], 211u * 211u * 211u);
    EXPECT_EQ(Tt800Next(), 0x1089315Au);
    // With the table used up, it is regenerated before the draw.
    Tt800Seed(211);
    Randoms().tt800Index = 25;
    EXPECT_EQ(Tt800Next(), 0x488885E8u);
    EXPECT_EQ(Randoms().tt800Index, 1);
    // Both halves of the regeneration (words 0..17 and 18..24), and the next
    // regeneration after the 25th draw.
    std::vector<uint32_t> draws;
    for (int i = 1; i < 26; ++i) draws.push_back(Tt800Next());
    EXPECT_EQ(draws[16], 0xC95C7F93u);
    EXPECT_EQ(draws[17], 0x07D79F7Au);
    EXPECT_EQ(draws[23], 0x997B9F46u);
    EXPECT_EQ(draws[24], 0x8EC00FD3u);
}

TEST_F(RandomTest, LehmerWorkedExampleAndTheZeroState) {
    Store32(kLehmerStateAddress, 1);
    EXPECT_EQ(LehmerNext(), 33615u);
    EXPECT_EQ(Load32(kLehmerStateAddress), 282475249u);
    Store32(kLehmerStateAddress, 0);
    EXPECT_EQ(LehmerNext(), 0xFFFFFFFFu);
    EXPECT_EQ(Load32(kLehmerStateAddress), 2147483647u);
    EXPECT_EQ(LehmerNext(), 0xFFFFFFFFu);
    Store32(kLehmerStateAddress, 0x80000000u);  // any word is accepted without fault
    LehmerNext();
}

TEST_F(RandomTest, CombinedMrgMatchesTheRecurrence) {
    const uint32_t w = 103;
    uint32_t power = w * w;
    for (int i = 0; i < 6; ++i, power *= w) Randoms().mrgState[i] = static_cast<int32_t>(power);
    EXPECT_EQ(CombinedMrgNext(), 0x52FB1D8Du);
    EXPECT_EQ(RandomNextC(), 0xA31B510Eu);
    for (int i = 0; i < 6; ++i) Randoms().mrgState[i] = 0;
    EXPECT_EQ(CombinedMrgNext(), 1u);  // equal components
}

TEST_F(RandomTest, TausworthePowersOfTheSeed) {
    const uint32_t v = 101;
    Store32(kTausStateAddress, v * v);
    Store32(kTausStateAddress + 4, v * v * v);
    Store32(kTausStateAddress + 8, v * v * v * v);
    EXPECT_EQ(TausNext(), 0x9FC75DE6u);
    float f = RandomFloatTaus();
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
}

TEST_F(RandomTest, FloatsUseTheLowBitsOfOneDraw) {
    Store32(kLehmerStateAddress, 1);
    EXPECT_EQ(RandomFloatLehmer(), static_cast<float>(33615 & 0x7FFFFF) / 8388608.0f);
    CrtSrand(1);
    EXPECT_EQ(RandomFloat15(), 41.0f / 32768.0f);
    Tt800Seed(211);
    EXPECT_EQ(RandomFloatB(), static_cast<float>(0x1089315Au & 0x7FFFFF) / 8388608.0f);
}

// The look's draws come from generator A offline and from B in an online
// match, and leave the other generator where it was.
TEST_F(RandomTest, TheLookDrawsFromAOfflineAndFromBOnline) {
    MersenneTwisterSeed(5489);
    Tt800Seed(211);
    const RandomState start = Randoms();
    for (const int16_t mode : {int16_t{0}, int16_t{flow::kGameModeOnline}}) {
        const bool online = mode == flow::kGameModeOnline;
        SCOPED_TRACE(online ? "online" : "offline");
        flow::GetGameState()->gameMode = mode;
        Randoms() = start;
        const float expectedFloat = online ? RandomFloatB() : RandomFloatA();
        const uint32_t expectedNext = online ? RandomNextB() : RandomNextA();
        Randoms() = start;
        EXPECT_EQ(LookRandomFloat(), expectedFloat);
        EXPECT_EQ(LookRandomNext(), expectedNext);
        const RandomState& now = Randoms();
        if (online) {
            EXPECT_EQ(now.mtIndex, start.mtIndex) << "generator A is the match's";
            EXPECT_NE(now.tt800Index, start.tt800Index);
        } else {
            EXPECT_EQ(now.tt800Index, start.tt800Index);
            EXPECT_NE(now.mtIndex, start.mtIndex);
        }
    }
    flow::GetGameState()->gameMode = 0;
}

TEST_F(RandomTest, IsPrimeTable) {
    struct Case {
        uint32_t n, prime;
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{4, 0}, Case{9, 0}, Case{99, 0}, Case{101, 1},
                   Case{1021, 1}, Case{1023, 0}, Case{4294967291u, 1}, Case{4294967295u, 0}})
        EXPECT_EQ(IsPrime(c.n), c.prime) << c.n;
}

bool IsPowerChain(const uint32_t* words, int count, int firstExponent, uint32_t& base) {
    for (uint32_t v = 101; v <= 1021; ++v) {
        if (!IsPrime(v)) continue;
        uint32_t power = 1;
        for (int e = 0; e < firstExponent; ++e) power *= v;
        bool all = true;
        for (int i = 0; i < count && all; ++i, power *= v) all = words[i] == power;
        if (all) {
            base = v;
            return true;
        }
    }
    return false;
}

TEST_F(RandomTest, SeedingChainGivesPrimeSeedsToEveryGenerator) {
    for (uint32_t seed : {0u, 0x12345678u}) {
        ResetRandomState();
        SeedRandomGenerators(seed);
        // The last generator in the chain keeps its seed powers untouched.
        uint32_t base = 0;
        uint32_t mrg[6];
        for (int i = 0; i < 6; ++i) mrg[i] = static_cast<uint32_t>(Randoms().mrgState[i].get());
        EXPECT_TRUE(IsPowerChain(mrg, 6, 2, base));
        EXPECT_NE(Randoms().mtIndex, kMtUnseeded);
        EXPECT_NE(Load32(kLehmerStateAddress), 0u);
        EXPECT_NE(Load32(kTausStateAddress), 0u);
    }
}

// First draws of every generator after the seeding chain, from an independent
// model of the published algorithms: a draw taken by the wrong generator, or a
// link of the chain in the wrong order, changes every value below.
TEST_F(RandomTest, SeedingChainGoldenDraws) {
    struct Case {
        uint32_t seed;
        uint32_t a[3], b[3], c[3], taus[3], lehmer[3];
        int32_t rand[3];
    };
    const Case cases[] = {
        {0x0,
         {0xC958254Fu, 0xE7302DE3u, 0x9DBA2358u},
         {0x9121612Eu, 0x976FC7EEu, 0x908FDD60u},
         {0x94347034u, 0x69A61D69u, 0xE0ACC2B5u},
         {0x439AE688u, 0x79451D35u, 0x36BB44FBu},
         {0x12564529u, 0x20BBA3FBu, 0x0B163FA2u},
         {21238, 2437, 8855}},
        {0x12345678,
         {0x099B4CBCu, 0xE9D66E05u, 0xCC139766u},
         {0xE99EA71Du, 0xBFE2CE83u, 0x4F81F3EAu},
         {0xD15F714Eu, 0xE027E1D7u, 0x6C08C17Fu},
         {0xA848F998u, 0x5A50BAC3u, 0x673F799Fu},
         {0x5D90A4B8u, 0x189B6EB9u, 0x72758840u},
         {6852, 290, 14937}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        ResetRandomState();
        SeedRandomGenerators(c.seed);
        for (uint32_t v : c.a) EXPECT_EQ(RandomNextA(), v);
        for (uint32_t v : c.b) EXPECT_EQ(RandomNextB(), v);
        for (uint32_t v : c.c) EXPECT_EQ(RandomNextC(), v);
        for (uint32_t v : c.taus) EXPECT_EQ(TausNext(), v);
        for (uint32_t v : c.lehmer) EXPECT_EQ(LehmerNext(), v);
        for (int32_t v : c.rand) EXPECT_EQ(CrtRand(), v);
    }
}

TEST_F(RandomTest, SeedingIsDeterministic) {
    SeedRandomGenerators(0xCAFE);
    uint32_t a[4] = {RandomNextA(), RandomNextB(), RandomNextC(), TausNext()};
    ResetRandomState();
    SeedRandomGenerators(0xCAFE);
    uint32_t b[4] = {RandomNextA(), RandomNextB(), RandomNextC(), TausNext()};
    EXPECT_EQ(std::vector<uint32_t>(a, a + 4), std::vector<uint32_t>(b, b + 4));
}

}  // namespace
}  // namespace game::framework

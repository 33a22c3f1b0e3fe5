#include <random>
#include <sstream>

#include "game/platform/random_source.h"
#include "game/records/image_constants.h"
#include "game/platform/mersenne_twister.h"
#include "support/guest_fixture.h"

using guest::testing::GuestTest;
using namespace guest;
using namespace game::platform;

namespace {

// A standard MT19937 engine put into the state the 1998 seeding gives, so the
// recurrence and tempering are checked against an independent implementation.
std::mt19937 ReferenceSeeded1998(uint32_t seed) {
    std::ostringstream state;
    for (int i = 0; i < 624; ++i) {
        uint32_t word = seed & 0xFFFF0000u;
        seed = 69069u * seed + 1u;
        word |= seed >> 16;
        seed = 69069u * seed + 1u;
        state << word << ' ';
    }
    state << 624;
    std::mt19937 engine;
    std::istringstream in(state.str());
    in >> engine;
    return engine;
}

}  // namespace

class MersenneTwisterTest : public GuestTest {
protected:
    MersenneTwisterTest() { ConstructGlobalMersenneTwister(); }
};

TEST_F(MersenneTwisterTest, SeededWith4357MatchesThe1998Reference) {
    SeedMersenneTwister(4357);
    std::mt19937 reference = ReferenceSeeded1998(4357);
    std::mt19937 later2002(4357);
    bool differsFrom2002 = false;
    for (int i = 0; i < 2000; ++i) {  // more than three regenerations
        uint32_t value = RandomNext32();
        ASSERT_EQ(value, reference()) << "draw " << i;
        differsFrom2002 |= value != later2002();
    }
    EXPECT_TRUE(differsFrom2002);
}

TEST_F(MersenneTwisterTest, FirstDrawsAfterSeed4357) {
    SeedMersenneTwister(4357);
    for (uint32_t want : {2867219139u, 1585203162u, 3113124129u, 2953900839u, 2463794868u})
        EXPECT_EQ(RandomNext32(), want);
}

TEST_F(MersenneTwisterTest, SeedingFillsStateAndIndex) {
    GuestPtr<MersenneTwister> g(kGlobalMersenneTwister);
    CallGuest<void>(0x821FF148, 4357u);
    EXPECT_EQ(g->index, 624u);
    EXPECT_EQ(g->mt[0], (4357u & 0xFFFF0000u) | ((69069u * 4357u + 1u) >> 16));
}

TEST_F(MersenneTwisterTest, NeverSeededDrawSeedsWith4357First) {
    GuestPtr<MersenneTwister> g(kGlobalMersenneTwister);
    EXPECT_EQ(g->index, 625u);
    std::mt19937 reference = ReferenceSeeded1998(4357);
    for (int i = 0; i < 700; ++i) ASSERT_EQ(CallVirtual<uint32_t>(g.Address(), kMersenneTwisterNextSlot), reference());
}

TEST_F(MersenneTwisterTest, RandomIntBelow) {
    SeedMersenneTwister(1234);
    std::mt19937 reference = ReferenceSeeded1998(1234);
    struct Case {
        uint32_t n;
        uint32_t (*expect)(uint32_t draw);
    };
    const Case cases[] = {
        {1, [](uint32_t) { return 0u; }},
        {0x80000000u, [](uint32_t v) { return v & 0x7FFFFFFFu; }},
        {10, [](uint32_t v) { return v % 10; }},
        {0, [](uint32_t v) { return v; }},  // division trap: the draw comes back unreduced
    };
    for (const Case& c : cases)
        for (int i = 0; i < 50; ++i) ASSERT_EQ(RandomIntBelow(c.n), c.expect(reference())) << c.n;
}

TEST_F(MersenneTwisterTest, RandomUnitFloatScalesTheDraw) {
    StoreDouble(::game::image::kRandomUnitScale, 1.0 / 4294967296.0);
    SeedMersenneTwister(99);
    std::mt19937 reference = ReferenceSeeded1998(99);
    for (int i = 0; i < 200; ++i) {
        uint32_t v = reference();
        float want = static_cast<float>(static_cast<double>(static_cast<float>(v)) / 4294967296.0);
        ASSERT_EQ(CallGuest<float>(0x821FF1B8), want);
    }
}

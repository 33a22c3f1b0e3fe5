#include "game/platform/random_source.h"
#include "game/online/net/net_match.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/mersenne_twister.h"
#include "standins/crt/heap.h"

#include "game/online/net_fixture.h"

namespace game::online_testing {
namespace {

using namespace game::platform;

// The 1998 reference generator seeded with 4357, as a reference for draws.
struct ReferenceMt {
    uint32_t mt[624];
    int index = 624;
    ReferenceMt() {
        uint32_t seed = 4357;
        for (int i = 0; i < 624; ++i) {
            mt[i] = seed & 0xFFFF0000u;
            seed = 69069u * seed + 1;
            mt[i] |= seed >> 16;
            seed = 69069u * seed + 1;
        }
    }
    uint32_t Next() {
        if (index >= 624) {
            for (int k = 0; k < 624; ++k) {
                uint32_t y = (mt[k] & 0x80000000u) | (mt[(k + 1) % 624] & 0x7FFFFFFFu);
                mt[k] = mt[(k + 397) % 624] ^ (y >> 1) ^ ((y & 1) ? 0x9908B0DFu : 0u);
            }
            index = 0;
        }
        uint32_t y = mt[index++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }
};

class PeerLinkPairTest : public NetTest {};

TEST_F(PeerLinkPairTest, ConstructionSetsTheBasePartAndAnUnseededSource) {
    StoreFloat(kConnectTimeoutSeconds, 7.5f);
    GuestPtr<NetMatch> m(Alloc(sizeof(NetMatch)));
    std::memset(HostPtr(m.Address()), 0xCD, sizeof(NetMatch));
    struct Case {
        GuestAddress endpoint;
        uint32_t rate;
        uint8_t storedRate;
    } cases[] = {{0x12340000, 60, 60}, {0, 300, 44}};
    for (const auto& c : cases) {
        EXPECT_EQ(online::ConstructPeerLinkPair(m.Address(), c.endpoint, c.rate), m.Address());
        EXPECT_EQ(m->classWord, image::kNetMatchBaseClass);
        EXPECT_EQ(Load32(image::kNetMatchBaseClass), GUEST_ADDRESS_OF(DispatchLinkEvent));
        EXPECT_EQ(Load32(image::kNetMatchBaseClass + 4), GUEST_ADDRESS_OF(DeleteNetMatch));
        EXPECT_EQ(m->endpoint, c.endpoint);
        EXPECT_EQ(m->framesPerSecond, c.storedRate);
        for (uint32_t at = 8; at < 40; at += 4) EXPECT_EQ(Load32(m.Address() + at), 0u) << at;
        EXPECT_EQ(m->startPending, 1);
        EXPECT_EQ(m->connectTimeout, 7.5f);
        EXPECT_EQ(m->currentFrame, 0);
        EXPECT_EQ(m->frameLimit, -1);
        EXPECT_EQ(m->word3C, 8);
        EXPECT_EQ(m->waitCheckFrame, 0);
        EXPECT_EQ(m->latency, 0.0f);
        GuestPtr<platform::MersenneTwister> source(m->generator);
        ASSERT_NE(source.Address(), 0u);
        EXPECT_EQ(source->classWord, image::kNetRandomSourceClass);
        EXPECT_EQ(source->index, platform::kMersenneTwisterUnseeded);
    }
}

TEST_F(PeerLinkPairTest, TheSourceSelfSeedsSoIdsAndNoncesRepeatEveryMatch) {
    ReferenceMt reference;
    guest::testing::ScriptedChannel channel({});
    GuestPtr<NetMatch> m(guest::testing::CreateTestNetMatch(guest::testing::CreateTestEndpoint(&channel), 0));
    // Slot 0's link drew first, then slot 1's; then slot 1's hello nonce.
    EXPECT_EQ(m->links[0]->ownId, 1 + reference.Next() % 65534);
    EXPECT_EQ(m->links[1]->ownId, 1 + reference.Next() % 65534);
    EXPECT_EQ(m->links[1]->helloNonce, reference.Next() % 65535);
    guest::testing::ForgetTestEndpoint(m->endpoint);
}

TEST_F(PeerLinkPairTest, IntInRangeIsLowPlusTheUnsignedRemainder) {
    struct Case {
        int32_t low, high;
    } cases[] = {{1, 65535}, {0, 1}, {5, 2}, {-10, 10}, {INT32_MIN, INT32_MAX}};
    GuestAddress source = Alloc(kRandomSourceSize);
    Store32(source, online::NetRandomSourceClass());
    Store32(source + 0x9C4, platform::kMersenneTwisterUnseeded);
    ReferenceMt reference;
    for (const auto& c : cases) {
        uint32_t raw = reference.Next();
        uint32_t range = static_cast<uint32_t>(c.high) - static_cast<uint32_t>(c.low);
        int32_t expected = static_cast<int32_t>(static_cast<uint32_t>(c.low) + raw % range);
        EXPECT_EQ(CallVirtual<int32_t>(source, kRandomSourceIntRangeSlot, c.low, c.high), expected)
            << c.low << ".." << c.high;
    }
}

TEST_F(PeerLinkPairTest, DestroyingASourceRestoresTheBaseTableAndFreesOnlyWhenAsked) {
    GuestAddress kept = Alloc(kRandomSourceSize);
    Store32(kept, online::NetRandomSourceClass());
    EXPECT_EQ(CallVirtual<GuestAddress>(kept, kRandomSourceDeleteSlot, 0u), kept);
    EXPECT_EQ(Load32(kept), platform::MersenneTwisterClass());
    EXPECT_EQ(Load32(platform::MersenneTwisterClass()), GUEST_ADDRESS_OF(DestroyRandomSource));
    GuestAddress owned = platform::OperatorNew(kRandomSourceSize);
    Store32(owned, online::NetRandomSourceClass());
    uint32_t before = crt::GetHeapStats().blocksInUse;
    CallVirtual<GuestAddress>(owned, kRandomSourceDeleteSlot, 1u);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, before - 1);
}

TEST_F(PeerLinkPairTest, VectorDrawsCallTheirSlotOncePerLaneInOrder) {
    constexpr GuestAddress kFloatOf = 0x82300000, kFloat = 0x82300010;
    guest::testing::FakeRoutine<float(GuestAddress, float)> floatOf(kFloatOf);
    guest::testing::FakeRoutine<float(GuestAddress)> unit(kFloat);
    floatOf.Invokes([](GuestAddress, float p) { return p * 2.0f; });
    unit.ReturnsInOrder({0.1f, 0.2f, 0.3f, 0.4f});
    GuestAddress source = PlaceObject(PlaceVtable({0, 0, 0, 0, kFloatOf, kFloat}), 8);
    GuestPtr<framework::Float4> in(Alloc(16)), out(Alloc(16));
    in->x = 1.0f, in->y = 2.0f, in->z = 3.0f, in->w = 4.0f;
    out->w = 9.0f;
    RandomSourceScaleFloat3(source, out, in);
    ASSERT_EQ(floatOf.callCount(), 3u);
    EXPECT_EQ(std::get<1>(floatOf.calls()[0]), 1.0f);
    EXPECT_EQ(std::get<1>(floatOf.calls()[2]), 3.0f);
    EXPECT_EQ(out->z, 6.0f);
    EXPECT_EQ(out->w, 9.0f) << "w is left as it was";
    RandomSourceFloat4(source, out);
    EXPECT_EQ(unit.callCount(), 4u);
    EXPECT_EQ(out->x, 0.1f);
    EXPECT_EQ(out->w, 0.4f);
}

TEST_F(PeerLinkPairTest, TheUnitDrawIsReachedByAddress) {
    StoreDouble(image::kRandomUnitScale, 1.0 / 4294967296.0);
    GuestAddress source = Alloc(kRandomSourceSize);
    Store32(source, online::NetRandomSourceClass());
    Store32(source + 0x9C4, platform::kMersenneTwisterUnseeded);
    ReferenceMt reference;
    float expected = static_cast<float>(static_cast<double>(static_cast<float>(reference.Next())) / 4294967296.0);
    EXPECT_EQ(CallGuest<float>(GUEST_ADDRESS_OF(RandomSourceUnit), source), expected);
}

}  // namespace
}  // namespace game::online_testing

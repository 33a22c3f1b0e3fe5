// Linking lights into sets, unlinking them, the pool and the reset.
#include "game/render/lights/light_environment.h"
#include "light_fixture.h"

namespace game::render::light_testing {
namespace {

class LightLinkTest : public LightTest {
protected:
    GuestPtr<LightRecord> Named(const char* name, uint8_t lightClass, uint32_t level = 0) {
        GuestPtr<LightRecord> l = Light(2, lightClass, level);
        CopyLightName(l, PlaceString(name));
        return l;
    }
    uint32_t FreeCount() {
        uint32_t n = 0;
        for (GuestPtr<LightLink> f = env_->freeLink; f; f = f->next) ++n;
        return n;
    }
};

TEST_F(LightLinkTest, MaskToBitIndex) {
    const struct {
        uint32_t selector, expected;
    } cases[] = {{5, 5}, {0x80000001, 0}, {0x80000006, 1}, {0x80008000, 15}, {0x80010004, 2}, {0x80000000, 0}};
    for (const auto& c : cases) EXPECT_EQ(MaskToBitIndex(c.selector), c.expected) << std::hex << c.selector;
}

TEST_F(LightLinkTest, EqualKeysPutTheNewestFirst) {
    GuestPtr<LightRecord> a = Named("A", 5), b = Named("B", 7), c = Named("C", 5);
    for (auto l : {a, b, c}) ASSERT_EQ(LinkLightToSets(env_, l, 1), 0);
    EXPECT_EQ(SetOrder(0), "B C A");
    EXPECT_EQ(env_->linksInUse, 3u);
    EXPECT_EQ(env_->lightsAdded, 3u);
    // The light list is newest first.
    EXPECT_EQ(env_->firstLight, c);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(b->prev, c);
}

TEST_F(LightLinkTest, LevelSortsClassTwoAndThreeOnly) {
    const struct {
        uint8_t lightClass;
        uint32_t level;
        uint8_t expected;
    } cases[] = {{2, 10, 245}, {3, 0, 255}, {3, 255, 0}, {4, 10, 0}, {1, 10, 0}};
    for (const auto& c : cases) {
        GuestPtr<LightRecord> l = Named("L", c.lightClass, c.level);
        l->keyLevel = 77;
        LinkLightToSets(env_, l, 0x10);  // set 4 takes no links, but the key byte is still written
        EXPECT_EQ(l->keyLevel, c.expected) << int(c.lightClass) << " " << c.level;
    }
    // Among class-2 lights a lower level sorts first.
    GuestPtr<LightRecord> low = Named("low", 2, 1), high = Named("high", 2, 9);
    LinkLightToSets(env_, high, 1);
    LinkLightToSets(env_, low, 1);
    EXPECT_EQ(SetOrder(0), "low high");
}

TEST_F(LightLinkTest, PartialMasks) {
    GuestPtr<LightRecord> l = Named("L", 2);
    ASSERT_EQ(LinkLightToSets(env_, l, 1), 0);
    EXPECT_EQ(LinkLightToSets(env_, l, 0x13), 0);
    EXPECT_EQ(l->sets, 3);
    EXPECT_EQ(env_->linksInUse, 2u);
    EXPECT_EQ(LinkLightToSets(env_, l, 0x30), -1);
    EXPECT_EQ(LinkLightToSets(env_, l, 0x8000FFFF), 0);
    EXPECT_EQ(l->sets, 0xF);
    EXPECT_EQ(env_->lightsAdded, 1u);
    // The ring runs from the newest link through the older ones.
    GuestPtr<LightLink> ring = l->linkRing;
    std::string sets;
    GuestPtr<LightLink> r = ring;
    do {
        sets += std::to_string(r->set);
        EXPECT_EQ(r->ringNext->ringPrev, r);
        r = r->ringNext;
    } while (r != ring);
    EXPECT_EQ(sets, "3210");
}

class TwoLinkPoolTest : public LightLinkTest {
protected:
    TwoLinkPoolTest() { AttachLightLinkPool(env_, pool_, 2); }
};

TEST_F(TwoLinkPoolTest, AnExhaustedPoolSkipsSets) {
    GuestPtr<LightRecord> a = Named("A", 2), b = Named("B", 2);
    EXPECT_EQ(LinkLightToSets(env_, a, 7), 0);
    EXPECT_EQ(a->sets, 3);
    EXPECT_FALSE(env_->freeLink);
    EXPECT_EQ(LinkLightToSets(env_, b, 7), -1);
    EXPECT_EQ(b->sets, 0);
    EXPECT_NE(env_->firstLight, b);
}

TEST_F(LightLinkTest, UnlinkCases) {
    GuestPtr<LightRecord> l = Named("L", 2), other = Named("O", 2);
    LinkLightToSets(env_, l, 3);
    EXPECT_EQ(UnlinkLightFromSets(env_, l, 1, nullptr), 0);
    EXPECT_EQ(l->sets, 1);
    EXPECT_EQ(env_->firstLight, l);
    EXPECT_EQ(UnlinkLightFromSets(env_, l, 0, nullptr), 0);
    EXPECT_EQ(l->sets, 0);
    EXPECT_FALSE(env_->firstLight);
    EXPECT_FALSE(l->next);
    EXPECT_FALSE(l->prev);
    EXPECT_FALSE(l->linkRing);
    EXPECT_EQ(env_->linksInUse, 0u);
    EXPECT_EQ(FreeCount(), 80u);

    // Set 0 empty: -1 at once; set 0 holding another light: -1 as well.
    LinkLightToSets(env_, l, 2);
    EXPECT_EQ(UnlinkLightFromSets(env_, l, 0x80000003, nullptr), -1);
    LinkLightToSets(env_, other, 1);
    EXPECT_EQ(UnlinkLightFromSets(env_, l, 0x80000003, nullptr), -1);
    EXPECT_EQ(l->sets, 2);
    // By link: the link's set, whatever the selector.
    EXPECT_EQ(UnlinkLightFromSets(env_, nullptr, 0, l->linkRing), 0);
    EXPECT_EQ(l->sets, 0);
    EXPECT_EQ(UnlinkLightFromSets(env_, nullptr, 0, nullptr), 0);
    // An index of 16 or more names no set.
    EXPECT_EQ(UnlinkLightFromSets(env_, other, 20, nullptr), 0);
    EXPECT_EQ(other->sets, 1);
}

TEST_F(LightLinkTest, PoolsThatAreRefused) {
    const GuestAddress pools[] = {0, 0x40000002, pool_.Address() + 1};
    for (GuestAddress p : pools) {
        EXPECT_EQ(AttachLightLinkPool(env_, p, 4), -1) << std::hex << p;
        EXPECT_EQ(env_->linkPool, pool_);
        EXPECT_EQ(env_->linkCount, 80);
    }
}

TEST_F(LightLinkTest, ResetDetachesEveryLightAndRebuildsTheFreeList) {
    GuestPtr<LightRecord> a = Named("A", 2), b = Named("B", 3);
    LinkLightToSets(env_, a, 0xF);
    LinkLightToSets(env_, b, 0x5);
    a->animationKind = 1;
    env_->factorB[3] = 0.5f;
    ResetLightEnvironment(env_);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_FALSE(env_->heads[i]) << i;
    EXPECT_EQ(env_->linksInUse, 0u);
    EXPECT_EQ(env_->lightsAdded, 0u);
    EXPECT_FALSE(env_->firstLight);
    for (auto l : {a, b}) {
        EXPECT_EQ(l->sets, 0);
        EXPECT_FALSE(l->linkRing);
        EXPECT_EQ(l->animationKind, 0);
    }
    GuestPtr<LightLink> f = env_->freeLink;
    for (uint32_t k = 0; k < 80; ++k, f = f->next) {
        ASSERT_EQ(f.Address(), pool_.Address() + 64 * k);
        EXPECT_EQ(f->taken, 0);
        EXPECT_EQ(f->prev.Address(), k == 0 ? 0u : pool_.Address() + 64 * (k - 1));
    }
    EXPECT_FALSE(f);
    EXPECT_EQ(F(env_->factorB[3]), 1.0f);
    EXPECT_EQ(F(env_->fogNear), 100.0f);
    EXPECT_EQ(F(env_->lightLevel), 0.625f);
    EXPECT_EQ(F(env_->shadeStrength), 0.75f);
    EXPECT_EQ(env_->mark, kLightEnvironmentMark);
}

TEST_F(LightLinkTest, ResetWithoutPoolLeavesTheFreeListEmpty) {
    for (int32_t count : {0, -3}) {
        env_->linkCount = count;
        ResetLightEnvironment(env_);
        EXPECT_FALSE(env_->freeLink) << count;
        EXPECT_EQ(LinkLightToSets(env_, Named("L", 2), 1), -1);
    }
}

TEST_F(LightLinkTest, StopLightAnimationEndsOnlyPlausibleNodes) {
    const struct {
        GuestAddress task;
        bool ended;
    } cases[] = {{0x00200000, true}, {0x000FFFF0, false}, {0x08000000, false}, {0x00200002, false}, {0, false}};
    for (const auto& c : cases) {
        GuestPtr<LightRecord> l = Named("L", 2);
        if (c.task >= 0x00100000) {
            Store32(c.task + 0x1C, 1);
            Store8(c.task + 0x24, 3);
        }
        l->animationTask = c.task;
        StopLightAnimation(l);
        EXPECT_FALSE(l->animationTask);
        if (c.task >= 0x00100000) {
            EXPECT_EQ(Load8(c.task + 0x24), c.ended ? 12 : 3) << std::hex << c.task;
            EXPECT_EQ(Load32(c.task + 0x1C), c.ended ? 0u : 1u);
        }
    }
}

}  // namespace
}  // namespace game::render::light_testing

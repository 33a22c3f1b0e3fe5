// Light records and the per-set parameters.
#include "game/render/lights/light_environment.h"
#include "light_fixture.h"

namespace game::render::light_testing {
namespace {

using LightParamsTest = LightTest;

TEST_F(LightParamsTest, ClearWritesTheDefaults) {
    GuestPtr<LightRecord> l = Alloc(sizeof(LightRecord), 16);
    std::memset(HostPtr(l.Address()), 0xCD, sizeof(LightRecord));
    ClearLightRecord(l);
    EXPECT_EQ(F(l->slotWeight), 1.0f);
    EXPECT_EQ(F(l->mainWeight), 1.0f);
    EXPECT_EQ(LoadFloat(l.Address() + 96), 0.0f);
    EXPECT_EQ(F(l->typeFloat64), 1.0f);
    EXPECT_EQ(F(l->typeFloat68), 1.0f);
    EXPECT_EQ(F(l->typeFloat6C), 1.0f);
    EXPECT_EQ(F(l->direction.y), -1.0f);
    EXPECT_EQ(l->flags, 0);
    EXPECT_EQ(F(l->amplitude), 0.0f);
}

TEST_F(LightParamsTest, CopyLightName) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {{"ABC", "ABC"}, {"ABCDEFGHIJ", "ABCDEFGH"}, {"", ""}, {"ABCDEFGH", "ABCDEFGH"}};
    for (const auto& c : cases) {
        GuestPtr<LightRecord> l = Light(2, 2);
        std::memset(l->name, 'x', 9);
        CopyLightName(l, PlaceString(c.name));
        EXPECT_STREQ(l->name, c.expected);
    }
}

TEST_F(LightParamsTest, SetupLightPair) {
    GuestPtr<LightRecord> a = Light(0, 0), b = Light(0, 0);
    a->flags = 0;
    b->flags = 0;
    SetupLightPair(a, b, 1.25f, -0.5f, 2.0f, 3.0f);
    EXPECT_EQ(F(a->pitch), 0.25f);
    EXPECT_EQ(F(a->yaw), -0.5f);
    EXPECT_EQ(F(a->intensityScale), 2.0f);
    EXPECT_EQ(a->level, 0u);
    EXPECT_EQ(a->keyLevel, 255);
    EXPECT_EQ(a->typeWord60, b.Address());
    EXPECT_EQ(F(a->typeFloat64), 3.0f);
    EXPECT_EQ(a->type, 9);
    EXPECT_EQ(a->lightClass, 3);
    EXPECT_EQ(b->level, 1u);
    EXPECT_EQ(b->keyLevel, 254);
    EXPECT_EQ(b->typeWord60, a.Address());
    EXPECT_EQ(b->type, 10);
    EXPECT_EQ(b->keyLow, 0);
    EXPECT_EQ(a->flags & kLightEnabled, kLightEnabled);
    EXPECT_EQ(b->flags & kLightEnabled, kLightEnabled);
}

TEST_F(LightParamsTest, FactorSetters) {
    const struct {
        uint32_t selector;
        uint32_t sets;
    } cases[] = {{0x80000006, 0x6}, {16, 0}, {0x80000000, 0}, {15, 0x8000}, {0x8001FFFF, 0xFFFF}};
    for (const auto& c : cases) {
        for (uint32_t i = 0; i < 16; ++i) env_->factorB[i] = env_->factorC[i] = 1.0f;
        SetFloatSlots140(env_, c.selector, 0.5f);
        SetFloatSlots268(env_, c.selector, 0.25f);
        for (uint32_t i = 0; i < 16; ++i) {
            bool named = (c.sets >> i) & 1;
            EXPECT_EQ(F(env_->factorB[i]), named ? 0.5f : 1.0f) << std::hex << c.selector << " " << i;
            EXPECT_EQ(F(env_->factorC[i]), named ? 0.25f : 1.0f);
        }
    }
}

TEST_F(LightParamsTest, MarkLightSets) {
    const struct {
        uint32_t selector, marked;
    } cases[] = {{0x80000005, 0x5}, {3, 0x8}, {0x80000000, 0x1}, {32, 0}, {31, 0x80000000}};
    for (const auto& c : cases) {
        env_->markedSets = 0;
        MarkLightSets(env_, c.selector);
        EXPECT_EQ(env_->markedSets, c.marked) << std::hex << c.selector;
    }
}

TEST_F(LightParamsTest, TheFirstRequestOfAFrameFixesTheReference) {
    GuestPtr<framework::Float4> p1 = Place(framework::Float4{1, 2, 3, 9}), p2 = Place(framework::Float4{5, 5, 5, 9});
    RequestLightSetUpdate(env_, p1, 2);
    RequestLightSetUpdate(env_, p2, 2);
    const framework::Float4& r = env_->references[2];
    EXPECT_EQ(F(r.x), 1.0f);
    EXPECT_EQ(F(r.y), 2.0f);
    EXPECT_EQ(F(r.z), 3.0f);
    EXPECT_EQ(F(r.w), 1.0f);
    EXPECT_EQ(env_->requestedSets, 0x4u);
    RequestLightSetUpdate(env_, nullptr, 0x80000009);
    EXPECT_EQ(env_->requestedSets, 0xDu);
    EXPECT_EQ(F(env_->references[3].y), 1.5f);
    EXPECT_EQ(F(env_->references[0].z), -2.0f);
}

TEST_F(LightParamsTest, RequestsThatChangeNothing) {
    // The empty mask, index 31 and sets outside the sixteen.
    for (uint32_t selector : {0x80000000u, 31u, 16u, 30u, 40u}) {
        std::vector<uint8_t> before(HostPtr(env_.Address()), HostPtr(env_.Address()) + sizeof(LightEnvironment));
        RequestLightSetUpdate(env_, nullptr, selector);
        EXPECT_EQ(0, std::memcmp(before.data(), HostPtr(env_.Address()), sizeof(LightEnvironment))) << selector;
    }
}

TEST_F(LightParamsTest, Glare) {
    const struct {
        uint32_t selector;
        uint32_t sets;
    } cases[] = {{0x80000000, 0x1}, {3, 0x8}, {0x80000006, 0x6}, {16, 0}, {200, 0}};
    for (const auto& c : cases) {
        for (auto& g : env_->glare) g = 1.0f;
        AddToLightSetGlare(env_, c.selector, 0.25f);
        for (uint32_t i = 0; i < 16; ++i)
            EXPECT_EQ(F(env_->glare[i]), ((c.sets >> i) & 1) ? 1.25f : 1.0f) << std::hex << c.selector << " " << i;
    }
    // Nothing past the glare values changes.
    EXPECT_EQ(env_.Address() + sizeof(LightEnvironment), env_.Address() + 6340);
}

TEST_F(LightParamsTest, ClearReferences) {
    for (auto& r : env_->references) r = framework::Float4{1, 2, 3, 1};
    env_->scratch = framework::Float4{7, 7, 7, 7};
    ClearLightSetReferences(env_);
    for (const auto& r : env_->references) EXPECT_EQ(F(r.w), 0.0f);
    EXPECT_EQ(F(env_->scratch.x), 7.0f);
}

}  // namespace
}  // namespace game::render::light_testing

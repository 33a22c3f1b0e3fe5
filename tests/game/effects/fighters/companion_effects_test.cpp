// Character 19's follow and fade meshes and the tracked-object sprite, run
// through the task runner.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "game/effects/effect_globals.h"
#include "game/effects/fighters/companion_effects.h"
#include "game/fight/records/fighter_damage.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/framework/random.h"
#include "game/frontend/pages/page_layer.h"
#include "game/render/lights/stage_environment.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "support/effects_harness.h"
#include "game/frontend/pages/cell_queries.h"

namespace {

using namespace game;
using namespace game::effects;
using framework::Float4;
using framework::TaskNode;
using guest::testing::FakeRoutine;

constexpr float kLow = -2.0f, kHigh = 3.0f;

constexpr effects_testing::ImageConstant kCompanionConstants[] = {
    {0x82007E18, kLow},      // follow below
    {0x82006E84, kHigh},     // follow above
    {0x820007D8, 0.9375f},   // follow draw value, brightness ceiling
    {0x82004124, 1.5f},      // start height of the follow matrix
    {0x82003F4C, 0.4f},      // shade value
    {0x82006F24, 0.3f},      // shade ceiling
    {0x820042A8, 0.75f},     // K1
    {0x820007DC, 0.25f},     // K2
    {0x82007DFC, 2.0f},      // brightness limit
    {0x82007DF8, 2.5f},      // brightness base
    {0x82007DF0, 0.375f},    // turn step
    {0x82007DF4, -0.0625f},  // intensity decay
    {0x8200DED4, 0.8125f},   // intensity ceiling
    {0x82004140, 0.625f},    // follow y
    {0x8200094C, 0.4375f},   // fade draw value
    {0x82003F88, 4.0f},      // fade duration
    {0x82000950, 1.0f},      // fade starting alpha
    {0x82006F84, 5.0f},      // fade gate bound
    {0x82007E40, 0.5f},      // sprite size factor
    {0x82003F84, 0.0f},      // scroll a scale
    {0x820040D8, 0.0f},      // scroll a bias
    {0x82000958, 0.0f},      // scroll b scale
    {0x82007E3C, 0.0f},      // scroll b bias
    {0x82003F60, 0.25f},     // sprite end level
    {0x82003F8C, 0.875f},    // sprite shrink
};

class CompanionEffectsTest : public effects_testing::EffectsTest {
protected:
    CompanionEffectsTest() : EffectsTest(64) {
        for (const effects_testing::ImageConstant& c : kCompanionConstants) StoreFloat(c.address, c.value);
        Descriptor(::game::image::kCharacter19FollowDescriptor, GUEST_ADDRESS_OF(StartCharacter19FollowTask),
                   GUEST_ADDRESS_OF(UpdateCharacter19FollowTask), 0);
        Descriptor(::game::image::kCharacter19FadeDescriptor, GUEST_ADDRESS_OF(StartCharacter19FadeTask),
                   GUEST_ADDRESS_OF(UpdateCharacter19FadeTask), GUEST_ADDRESS_OF(EndCharacter19FadeTask));
        Descriptor(::game::image::kTrackedSpriteDescriptor, GUEST_ADDRESS_OF(StartTrackedObjectSprite),
                   GUEST_ADDRESS_OF(UpdateTrackedObjectSprite), GUEST_ADDRESS_OF(EndTrackedObjectSprite));
        root_ = framework::SpawnTask(GuestPtr<TaskNode>(GuestAddress{0}), 0, 0, 0, 0, 0, 0);
        owner_ = Alloc(sizeof(render::LightEnvironment));
        Store32(render::kLightEnvironmentPointerAddress, owner_);
        // Source elements with distinct bytes; kinds 0..6 with marks on some.
        for (uint32_t i = 0; i < 64 * 8; ++i) Store8(kCompanionSourceElementsAddress + i, static_cast<uint8_t>(i * 7));
        for (uint32_t k = 0; k < kFollowElementCount; ++k)
            Store8(kFollowElementKindsAddress + k, static_cast<uint8_t>((k % 7) | (k % 5 == 0 ? 0x80 : 0)));
        for (int i = 0; i < 2; ++i) {
            GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
            std::memset(HostPtr(f.Address()), 0, 0x100);
            f->characterId = kCharacter19;
            f->health = 100.0f;
            display_[i] = Alloc(sizeof(TaskNode));
            point_[i] = Alloc(256);
            Store32(display_[i] + 92, point_[i]);
            Store8(display_[i] + 103, 1);
            f->mainDisplayTask = GuestPtr<TaskNode>(display_[i]);
        }
        scale_.Returns(0.5f);
        Store32(kFadeTaskSetAddress, 0);
        Store32(kLiveTrackedSpritesAddress, 0);
        for (uint32_t i = 0; i < 8; ++i) StoreFloat(kTrackedSpriteSizeFactorsAddress + 4 * i, 0.9f - 0.1f * i);
    }
    static void Descriptor(GuestAddress at, GuestAddress start, GuestAddress update, GuestAddress end) {
        Store32(at, start), Store32(at + 4, update), Store32(at + 8, end), Store32(at + 12, 0);
    }
    std::vector<GuestPtr<TaskNode>> Tasks(GuestAddress descriptor) {
        std::vector<GuestPtr<TaskNode>> out;
        for (GuestPtr<TaskNode> n = manager_->firstActive; n; n = n->next)
            if (!framework::IsFreeTask(n) && n->descriptor.Address() == descriptor) out.push_back(n);
        return out;
    }
    GuestAddress SetAt(float x) { return BuildRenderSet({{x, 0, 0, 0, 0, 0, 0, 0}}); }
    void Spawn(float x) { SpawnCharacter19Effects(GuestPtr<RenderSet>(SetAt(x)), root_); }
    static float Alpha(GuestAddress table, uint32_t k) { return LoadFloat(table + 64 * k + 44); }

    GuestPtr<TaskNode> root_;
    GuestAddress owner_ = 0;
    GuestAddress display_[2] = {};
    GuestAddress point_[2] = {};
    FakeRoutine<decltype(fight::GetCharacter19EffectScale)> scale_{&fight::GetCharacter19EffectScale};
    FakeRoutine<decltype(render::AssignSetEntry)> assign_{&render::AssignSetEntry};
    FakeRoutine<decltype(render::InitEnvironmentItemKind6)> sprite_{&render::InitEnvironmentItemKind6};
    FakeRoutine<decltype(render::LinkLightToSets)> link_{&render::LinkLightToSets};
    FakeRoutine<decltype(render::UnlinkLightFromSets)> unlink_{&render::UnlinkLightFromSets};
};

TEST_F(CompanionEffectsTest, SpawnerChoosesByCharacterAndTheSetsFirstX) {
    struct Case {
        const char* what;
        float x;
        int16_t second;
        size_t follow, fade;
    };
    const Case cases[] = {
        {"below the low bound", kLow - 0.5f, 19, 2, 0},
        {"on the low bound", kLow, 19, 0, 2},
        {"between", 0.0f, 19, 0, 2},
        {"on the high bound", kHigh, 19, 0, 2},
        {"above the high bound", kHigh + 0.5f, 19, 2, 0},
        {"one fighter of another character", kHigh + 0.5f, 18, 1, 0},
    };
    for (const Case& c : cases) {
        for (GuestPtr<TaskNode> n = manager_->firstActive; n; n = n->next)
            if (n != root_ && !framework::IsFreeTask(n)) n->command = framework::kTaskCommandEnd;
        Frame();
        fight::GetFighterRecord(1)->characterId = c.second;
        Spawn(c.x);
        EXPECT_EQ(Tasks(::game::image::kCharacter19FollowDescriptor).size(), c.follow) << c.what;
        EXPECT_EQ(Tasks(::game::image::kCharacter19FadeDescriptor).size(), c.fade) << c.what;
        for (GuestPtr<TaskNode> t : Tasks(::game::image::kCharacter19FadeDescriptor)) {
            EXPECT_TRUE(t->flags & 0x8000) << c.what;
            EXPECT_EQ(t->wordC, 1u);
        }
    }
}

TEST_F(CompanionEffectsTest, FollowTasksShareOneElementTableAndStay) {
    Spawn(kHigh + 1.0f);
    Frame();
    std::vector<GuestPtr<TaskNode>> follow = Tasks(::game::image::kCharacter19FollowDescriptor);
    ASSERT_EQ(follow.size(), 2u);
    for (GuestPtr<TaskNode> t : follow) {
        GuestPtr<Character19Work> w = Character19Of(t);
        EXPECT_EQ(w->record.elements, kFollowElementsAddress) << "one table for both";
        EXPECT_EQ(w->record.elementCount, kFollowElementCount);
        EXPECT_EQ(w->record.transform, t.Address() + 128);
        EXPECT_EQ(t->flags & 0x7FFF, 0x0009);
        EXPECT_FLOAT_EQ(w->float3, 1.0f);
    }
    // The table: each element a copy of its source element, marked ones with word +12 = 1.
    for (uint32_t k = 0; k < kFollowElementCount; ++k) {
        const uint8_t b = Load8(kFollowElementKindsAddress + k);
        const GuestAddress e = kFollowElementsAddress + 64 * k, src = kCompanionSourceElementsAddress + 64 * (b & 0x7F);
        EXPECT_EQ(std::memcmp(HostPtr(e), HostPtr(src), 12), 0) << k;
        EXPECT_EQ(Load32(e + 12), (b & 0x80) ? 1u : Load32(src + 12)) << k;
        EXPECT_EQ(std::memcmp(HostPtr(e + 16), HostPtr(src + 16), 28), 0) << k;
    }
    const float kind6 = Alpha(kFollowElementsAddress, 6);
    Frames(300);
    EXPECT_EQ(Tasks(::game::image::kCharacter19FollowDescriptor).size(), 2u) << "follow tasks never end";
    const float intensity = Character19Of(follow[1])->float2;
    EXPECT_GT(intensity, 0.0f);
    EXPECT_LE(intensity, 0.8125f);
    EXPECT_FLOAT_EQ(Alpha(kFollowElementsAddress, 0), intensity) << "kind 0, written by the last task";
    EXPECT_FLOAT_EQ(Alpha(kFollowElementsAddress, 1), intensity * 0.5f) << "kinds 1-4";
    EXPECT_FLOAT_EQ(Alpha(kFollowElementsAddress, 6), kind6) << "kinds 5 and above untouched";
    EXPECT_FLOAT_EQ(GuestPtr<render::LightEnvironment>(owner_)->shadeStrength, 0.3f) << "clamped";
    const float turn = FollowTurn(follow[0]);
    EXPECT_GE(turn, 0.0f);
    EXPECT_LT(turn, 1.0f);
}

TEST_F(CompanionEffectsTest, FollowTaskTracksItsFighterAndHonoursTheHold) {
    fight::GetFighterRecord(1)->characterId = 0;
    StoreFloat(point_[0] + 240, 8.0f), StoreFloat(point_[0] + 244, 4.0f), StoreFloat(point_[0] + 248, -8.0f);
    Spawn(kHigh + 1.0f);
    Frame();
    GuestPtr<TaskNode> t = Tasks(::game::image::kCharacter19FollowDescriptor).at(0);
    GuestPtr<Character19Work> w = Character19Of(t);
    EXPECT_FLOAT_EQ(w->world.m[3][0], 0.25f * 8.0f) << "a quarter of the way";
    EXPECT_FLOAT_EQ(w->world.m[3][1], 1.5f + 0.25f * (0.625f - 1.5f));
    EXPECT_FLOAT_EQ(w->float1, 0.25f * 4.0f) << "smoothed height";
    EXPECT_FLOAT_EQ(FollowTurn(t), 0.375f);
    flow::GetGameState()->sceneHold = 1;
    Frame();
    EXPECT_FLOAT_EQ(FollowTurn(t), 0.375f) << "held: the angle stays";
    EXPECT_GT(w->world.m[3][0], 2.0f) << "but it still moves";
    flow::GetGameState()->sceneHold = 0;
    // Without a display object it is hidden and stands still.
    fight::GetFighterRecord(0)->mainDisplayTask = GuestPtr<TaskNode>();
    Spawn(kHigh + 1.0f);
    Frame();
    GuestPtr<TaskNode> lone = Tasks(::game::image::kCharacter19FollowDescriptor).at(1);
    const float x = Character19Of(lone)->world.m[3][0];
    Frames(3);
    EXPECT_EQ(Character19Of(lone)->record.shown, 0);
    EXPECT_FLOAT_EQ(Character19Of(lone)->world.m[3][0], x);
}

TEST_F(CompanionEffectsTest, FadeTaskRunsItsAlphaDownAndEnds) {
    fight::GetFighterRecord(1)->characterId = 0;
    const GuestAddress set = SetAt(0.0f);
    SpawnCharacter19Effects(GuestPtr<RenderSet>(set), root_);
    EXPECT_EQ(Load32(kFadeTaskSetAddress), set);
    std::vector<float> shown;
    for (int i = 0; i < 10 && !Tasks(::game::image::kCharacter19FadeDescriptor).empty(); ++i) {
        Frame();
        shown.push_back(Alpha(kFadeElementsAddress, 3));
    }
    EXPECT_TRUE(Tasks(::game::image::kCharacter19FadeDescriptor).empty()) << "ended below zero";
    // Five updates; the frame after the last one frees the task.
    const std::vector<float> expected = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
    EXPECT_EQ(shown, expected) << "the elements show the previous frame's alpha";
    EXPECT_EQ(Load32(kFadeTaskSetAddress), 0u) << "the end forgets the set";
    ASSERT_EQ(assign_.callCount(), 1u);
    // A gate value outside 0..the bound halves the alpha as well.
    SpawnCharacter19Effects(GuestPtr<RenderSet>(set), root_);
    Frame();
    GuestPtr<TaskNode> t = Tasks(::game::image::kCharacter19FadeDescriptor).at(0);
    Character19Of(t)->fadeGate = -1.0f;
    Frame();
    EXPECT_FLOAT_EQ(Character19Of(t)->float3, 0.75f * 0.5f - 0.25f);
}

TEST_F(CompanionEffectsTest, TrackedSpriteFollowsThenShrinksAndEndsWhenTheSerialChanges) {
    GuestPtr<TaskNode> tracked = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
    GuestPtr<TaskNode> current = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
    framework::SeedRandomGenerators(7);
    // Draw until the attribute allows a sprite; each call draws once.
    for (int i = 0; i < 64 && Tasks(::game::image::kTrackedSpriteDescriptor).empty(); ++i)
        AsRunning(current, [&] { SpawnTrackedObjectSprite(tracked); });
    std::vector<GuestPtr<TaskNode>> sprites = Tasks(::game::image::kTrackedSpriteDescriptor);
    ASSERT_EQ(sprites.size(), 1u);
    GuestPtr<TaskNode> s = sprites[0];
    EXPECT_EQ(s->parent, root_) << "a child of the running task's parent";
    GuestPtr<TrackedSpriteWork> w = TrackedSpriteOf(s);
    const float m = w->size;
    EXPECT_GT(m, 0.5f);
    for (uint32_t i = 0; i < 4; ++i) StoreFloat(tracked.Address() + 212 + 4 * i, 10.0f + i);
    Frame();
    EXPECT_EQ(Load32(kLiveTrackedSpritesAddress), 1u);
    EXPECT_FLOAT_EQ(w->size, m * 0.5f) << "the first sprite: the constant only";
    ASSERT_EQ(sprite_.callCount(), 1u);
    EXPECT_FLOAT_EQ(std::get<6>(sprite_.calls()[0]), m * 0.5f);
    ASSERT_EQ(link_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(link_.calls()[0]).Address(), s.Address() + 80);
    EXPECT_EQ(std::get<2>(link_.calls()[0]), kTrackedSpriteLayerMask);
    EXPECT_EQ(Load16(s.Address() + 154), 0xF0F0u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(LoadFloat(s.Address() + 212 + 4 * i), 10.0f + i);
    StoreFloat(tracked.Address() + 212, 20.0f);
    Frame();
    EXPECT_FLOAT_EQ(LoadFloat(s.Address() + 212), 20.0f) << "follows while the serial holds";
    // The tracked node freed and its place taken by another task: a new serial.
    w->sprite.intensity = 1.0f;  // the draw layers' level, above the end level
    w->sprite.intensityScale = 2.0f;
    tracked->command = framework::kTaskCommandEnd;
    Frame();
    GuestPtr<TaskNode> reused = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(reused, tracked) << "the same node, another serial";
    StoreFloat(tracked.Address() + 212, 30.0f);
    const float scale = w->sprite.intensityScale;
    Frame();
    EXPECT_FLOAT_EQ(LoadFloat(s.Address() + 212), 20.0f) << "no longer follows";
    EXPECT_FLOAT_EQ(w->sprite.intensityScale, scale * 0.875f) << "shrinks";
    Frame();
    EXPECT_FLOAT_EQ(w->sprite.intensityScale, scale * 0.875f * 0.875f);
    w->sprite.intensity = 0.125f;  // the draw layers dimmed it below the end level
    Frame();
    Frame();
    EXPECT_TRUE(Tasks(::game::image::kTrackedSpriteDescriptor).empty()) << "ended";
    EXPECT_EQ(Load32(kLiveTrackedSpritesAddress), 0u);
    ASSERT_EQ(unlink_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(unlink_.calls()[0]).Address(), s.Address() + 80);
    EXPECT_EQ(std::get<2>(unlink_.calls()[0]), kTrackedSpriteLayerMask);
}

TEST_F(CompanionEffectsTest, TrackedSpriteSizeFallsWithTheLiveCount) {
    GuestPtr<TaskNode> tracked = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
    std::vector<float> factors;
    for (int n = 1; n <= 10; ++n) {
        GuestPtr<TaskNode> node = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
        node->descriptor = GuestPtr<framework::TaskDescriptor>(::game::image::kTrackedSpriteDescriptor);
        TrackedSpriteOf(node)->tracked = tracked;
        TrackedSpriteOf(node)->trackedSerial = tracked->serial;
        TrackedSpriteOf(node)->size = 1.0f;
        Frame();
        factors.push_back(TrackedSpriteOf(node)->size);
    }
    EXPECT_FLOAT_EQ(factors[0], 0.5f);
    EXPECT_FLOAT_EQ(factors[1], 0.5f * 0.9f) << "factor[0]";
    EXPECT_FLOAT_EQ(factors[8], 0.5f * (0.9f - 0.7f)) << "the ninth: factor[7]";
    EXPECT_FLOAT_EQ(factors[9], factors[8]) << "and later";
    EXPECT_EQ(Load32(kLiveTrackedSpritesAddress), 10u);
    // Ending one changes no other size.
    Tasks(::game::image::kTrackedSpriteDescriptor).at(0)->command = framework::kTaskCommandEnd;
    Frame();
    EXPECT_EQ(Load32(kLiveTrackedSpritesAddress), 9u);
    EXPECT_FLOAT_EQ(TrackedSpriteOf(Tasks(::game::image::kTrackedSpriteDescriptor).at(0))->size, factors[1]);
}

TEST_F(CompanionEffectsTest, TrackedSpriteNeedsAnAttributeAboveHalf) {
    GuestPtr<TaskNode> tracked = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
    GuestPtr<TaskNode> current = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        framework::ResetRandomState();
        framework::SeedRandomGenerators(seed);
        const float m = frontend::ReadGridEntryAttribute();
        framework::ResetRandomState();
        framework::SeedRandomGenerators(seed);
        const size_t before = Tasks(::game::image::kTrackedSpriteDescriptor).size();
        AsRunning(current, [&] { SpawnTrackedObjectSprite(tracked); });
        EXPECT_EQ(Tasks(::game::image::kTrackedSpriteDescriptor).size(), before + (m > 0.5f ? 1 : 0))
            << seed << " " << m;
    }
}

}  // namespace

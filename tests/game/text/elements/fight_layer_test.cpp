// The fight layer element and its layer-fade companion through the task
// runner.
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "game/text/elements/fight_layer.h"
#include "../popup_fixture.h"
#include "support/fake_routine.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;
using guest::testing::FakeRoutine;

namespace {

class FightLayerTest : public game::text::testing::PopupTest {
protected:
    FightLayerTest() {
        FightLayerImageData& k = g_fightLayerImageData;
        k.param0 = 0.875f;
        k.positionY = 3.5f;
        k.movingStart = 0.0f;
        k.colourHue = 0.3125f;
        k.movingSpeed = 0.25f;
        k.fadeStep = 0.125f;
        k.dimThreshold = 0.5f;
        k.fadeThreshold = 0.5f;
        k.layerStart = 0.25f;
        k.layerSpeed = 0.0625f;
        fade_ = Alloc(0x100);
        Store32(framework::kScreenEffectPointerAddress, fade_);
        StoreFloat(fade_ + kFadeStateDimOffset, 1.0f);
        StoreFloat(fade_ + kFadeStateFadeOffset, 0.0f);
        for (int i = 0; i < 2; ++i) {
            fight::GetFighterRecord(i)->active = 1u;
            fight::GetFighterRecord(i)->loadState1 = 5;
        }
        layers_.Invokes([this](GuestPtr<render::LightEnvironment>, uint32_t mask, float v) {
            EXPECT_EQ(mask, kFightLayerMask);
            layerValue_ = v;
        });
    }
    ~FightLayerTest() override { g_fightLayerImageData = FightLayerImageData{}; }
    // The element under three generations of parents.
    GuestPtr<TaskNode> SpawnElement(int ancestors = 3) {
        GuestPtr<TaskNode> parent(nullptr);
        for (int i = 0; i < ancestors; ++i) {
            parent = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
            ancestors_.push_back(parent);
        }
        GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
        InstallFightLayerDescriptor(node);
        return node;
    }
    GuestPtr<TaskNode> Companion() { return FindTask(GUEST_ADDRESS_OF(UpdateLayerFadeCompanion), 1); }
    GuestAddress fade_ = 0;
    float layerValue_ = -1.0f;
    std::vector<GuestPtr<TaskNode>> ancestors_;
    FakeRoutine<decltype(render::LinkLightToSets)> link_{&render::LinkLightToSets};
    FakeRoutine<decltype(render::UnlinkLightFromSets)> unlink_{&render::UnlinkLightFromSets};
    FakeRoutine<decltype(render::SetFloatSlots140)> layers_{&render::SetFloatSlots140};
};

TEST_F(FightLayerTest, HeldFortyFramesRegisteredOnceFadesToOne) {
    GuestPtr<TaskNode> node = SpawnElement();
    Frame();
    const render::LightRecord& r = *FightLayerRecord(node);
    EXPECT_EQ(r.flags & 0x40, 0x40);
    EXPECT_EQ(r.keyLevel, 253);
    EXPECT_EQ(r.type, 8);
    EXPECT_EQ(r.directionMode, 2);
    EXPECT_EQ(float(r.param0), 0.875f);
    EXPECT_EQ(uint32_t(r.level), 2u);
    EXPECT_EQ(float(r.basePosition.y), 3.5f);
    EXPECT_EQ(float(r.baseColour.x), 0.3125f);
    EXPECT_EQ(float(r.baseColour.y), 0.5f);
    GuestPtr<TaskNode> companion = Companion();
    ASSERT_TRUE(companion);
    EXPECT_EQ(companion->parent.Address(), ancestors_[0].Address()) << "the third ancestor";
    EXPECT_EQ(companion->flags & framework::kTaskRunsWhilePaused, framework::kTaskRunsWhilePaused);
    EXPECT_EQ(companion->priority, 599);
    int frames = 1;
    while (link_.callCount() == 0 && frames < 80) {
        EXPECT_EQ(float(r.basePosition.z), 0.0f);
        EXPECT_EQ(layerValue_, 0.25f) << "the companion writes but does not ramp";
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 41) << "held by the counter of 40, then the updates with the frame counter at 0 and 1";
    ASSERT_EQ(link_.callCount(), 1u) << "on the update that finds the counter at 1";
    EXPECT_EQ(std::get<2>(link_.calls()[0]), kFightLayerMask);
    EXPECT_EQ(float(r.basePosition.z), 0.25f) << "the moving value first advances on that update";
    for (int f = 0; f < 100; ++f) Frame();
    EXPECT_EQ(link_.callCount(), 1u);
    EXPECT_EQ(float(r.baseColour.z), 1.0f);
    EXPECT_EQ(layerValue_, 1.0f);
    // A fighter leaving ends the element; its companion ends on the serial change.
    fight::GetFighterRecord(1)->active = 0u;
    Frame();
    EXPECT_EQ(unlink_.callCount(), 1u);
    EXPECT_EQ(std::get<2>(unlink_.calls()[0]), kFightLayerMask);
    Frame();
    EXPECT_FALSE(Companion());
}

TEST_F(FightLayerTest, TheFadeAndTheFightersGateTheElement) {
    GuestPtr<TaskNode> node = SpawnElement();
    for (int f = 0; f < 45; ++f) Frame();
    const uint32_t frames = node->word44;
    StoreFloat(fade_ + kFadeStateDimOffset, 0.5f);
    Frame();
    EXPECT_EQ(uint32_t(node->word44), frames) << "the first value not above its threshold";
    StoreFloat(fade_ + kFadeStateDimOffset, 1.0f);
    StoreFloat(fade_ + kFadeStateFadeOffset, 0.5f);
    Frame();
    EXPECT_EQ(uint32_t(node->word44), frames);
    StoreFloat(fade_ + kFadeStateFadeOffset, 0.0f);
    fight::GetFighterRecord(0)->loadState1 = 1;
    Frame();
    EXPECT_EQ(uint32_t(node->word44), frames) << "a fighter not ready: it waits";
    EXPECT_FALSE(framework::IsFreeTask(node));
}

// Mended: the companion's parent was read through parents that may be 0.
TEST_F(FightLayerTest, WithFewerAncestorsTheHighestThereIs) {
    for (int n : {2, 1, 0}) {
        SCOPED_TRACE(n);
        ancestors_.clear();
        GuestPtr<TaskNode> node = SpawnElement(n);
        Frame();
        GuestPtr<TaskNode> companion = Companion();
        ASSERT_TRUE(companion) << LiveTasks();
        EXPECT_EQ(companion->parent.Address(), n == 0 ? 0u : ancestors_[0].Address());
        (n == 0 ? node : ancestors_[0])->command = uint16_t{framework::kTaskCommandEnd};
        if (n == 0) companion->command = uint16_t{framework::kTaskCommandEnd};
        Frame();
        Frame();
        EXPECT_EQ(LiveTasks(), 0);
    }
}

}  // namespace

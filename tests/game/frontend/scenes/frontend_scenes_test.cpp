// The front-end scenes' start and end routines.
#include <cmath>
#include <cstring>

#include "game/render/materials/texture_sets.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/arena.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/scenes/frontend_scenes.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using guest::testing::FakeRoutine;
using guest::testing::GuestTest;

namespace {

class FrontEndSceneTest : public GuestTest {
protected:
    FrontEndSceneTest() {
        node_ = GuestPtr<FrontEndFlowTask>(Alloc(416));
        framework::Scheduler()->current = GuestPtr<framework::TaskNode>(node_.Address());
        effect_ = Alloc(256, 16);
        Store32(framework::kScreenEffectPointerAddress, effect_);
        arena_ = Alloc(sizeof(framework::NamedArena));
        layout_.Returns(GuestPtr<framework::NamedArena>(arena_));
        input::PadTime()->frameStepFactor = 2.0f;
        StoreFloat(0x82004194, 30.0f);
        StoreFloat(0x82000924, 3.0f);
        StoreFloat(0x82003F48, 4.0f);
        StoreFloat(0x820068C0, 24.0f);
        StoreFloat(0x820040F0, 6.0f);
        std::memcpy(HostPtr(0x82009DD8), "KTAG!", 5);
        for (int i = 0; i < 4; ++i) StoreFloat(effect_ + 108 + 4 * i, 9.0f);
    }
    GuestPtr<FrontEndSettingsBlock> Block() { return GuestPtr<FrontEndSettingsBlock>(kSettingsBlockAddress); }
    void Tag() { std::memcpy(HostPtr(kSettingsBlockAddress + 12), "KTAG!", 5); }
    GuestPtr<FrontEndFlowTask> node_;
    GuestAddress effect_ = 0, arena_ = 0;
    FakeRoutine<GuestPtr<framework::NamedArena>(int32_t)> layout_{&flow::SetupModeMemoryLayout};
    FakeRoutine<void()> camera_{&ApplyFrontEndParameters};
    FakeRoutine<void(GuestAddress, int32_t)> sceneKind_{&flow::SetSceneKindForMode};
    FakeRoutine<void(GuestPtr<render::TextureSetHolder>)> release_{&render::ReleaseTextureSet};
};

TEST_F(FrontEndSceneTest, TheSceneStartPreparesTheViewerAndFadesIn) {
    Store8(kSettingsBlockAddress + 200, 0x55);
    BeginFrontEndScene();
    ASSERT_EQ(layout_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(layout_.calls()[0]), 1);
    EXPECT_EQ(node_->mainArena, arena_);
    EXPECT_EQ(node_->enable, 1u);
    EXPECT_EQ(node_->frameCount, 0);
    FrontEndState& s = *FrontEndStateBlock();
    EXPECT_EQ(s.menuState, 1u);
    EXPECT_EQ(s.introFlag, 1u);
    EXPECT_EQ(s.settings, kSettingsBlockAddress);
    EXPECT_EQ(Load8(kSettingsBlockAddress + 200), 0);  // the names re-initialised
    EXPECT_EQ(Load8(kSettingsBlockAddress + 528), 1);
    int32_t sum = 0;
    for (uint32_t i = 0; i < 560; ++i) sum += int8_t(Load8(kSettingsBlockAddress + i));
    // Sealed before the name slots were prepared, which set the slot byte +36 to 2.
    EXPECT_EQ(Load8(kSettingsBlockAddress + 36), 2);
    EXPECT_EQ(s.checksum, sum - 2);
    EXPECT_EQ(ItemMarks()->flags, kSettingsBlockAddress + 36);
    EXPECT_EQ(camera_.callCount(), 1u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(LoadFloat(effect_ + 108 + 4 * i), 0.0f);
    EXPECT_EQ(flow::GetModeControl()->fade.fadeMode, 2);
    ASSERT_EQ(sceneKind_.callCount(), 1u);
    EXPECT_EQ(sceneKind_.calls()[0], (std::tuple{flow::kSceneKindWordAddress, 6}));
    EXPECT_EQ(LoadFloat(0x825B3A44), 3.0f);
    EXPECT_EQ(LoadFloat(0x825B3A48), 4.0f);
}

TEST_F(FrontEndSceneTest, TheSecondStartKeepsTaggedNamesAndStartsNoFade) {
    Tag();
    Store8(kSettingsBlockAddress + 200, 0x55);
    FrontEndStateBlock()->menuState = 0;
    Store32(node_.Address() + 120, 7);
    BeginFrontEndSceneKeepNames();
    EXPECT_EQ(Load8(kSettingsBlockAddress + 200), 0x55);
    EXPECT_EQ(FrontEndStateBlock()->menuState, 0u);
    EXPECT_EQ(flow::GetModeControl()->fade.fadeMode, 0);
    EXPECT_EQ(Load32(node_.Address() + 120), 0u);
    EXPECT_EQ(node_->enable, 1u);
    EXPECT_EQ(sceneKind_.callCount(), 1u);
    // Without the tag the block is re-initialised.
    Store8(kSettingsBlockAddress + 12, 'X');
    BeginFrontEndSceneKeepNames();
    EXPECT_EQ(Load8(kSettingsBlockAddress + 200), 0);
}

TEST_F(FrontEndSceneTest, TheEndsRestoreTheSpeedsAndFreeTheSet) {
    EndFrontEndScene();
    EXPECT_EQ(release_.callCount(), 0u);
    EXPECT_EQ(TextureSetWords()->menuSprites, 0u);
    EXPECT_EQ(LoadFloat(0x825B3A44), 24.0f);
    EXPECT_EQ(LoadFloat(0x825B3A48), 6.0f);
    const GuestAddress set = platform::OperatorNew(12);
    TextureSetWords()->menuSprites = set;
    EndFrontEndScene();
    ASSERT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(release_.calls()[0]).Address(), set);
    EXPECT_EQ(TextureSetWords()->menuSprites, 0u);
}

TEST_F(FrontEndSceneTest, TheEndToTheMenuFlagsOnlyChangedTaggedNames) {
    struct Case {
        bool tagged, changed, flagged;
    };
    for (const Case& c : {Case{true, false, false}, Case{true, true, true}, Case{false, true, false}}) {
        flow::GetGameState()->profileChanged = 0;
        std::memset(HostPtr(kSettingsBlockAddress), 0, 560);
        if (c.tagged) Tag();
        SealSettingsBlock(FrontEndStateBlock(), kSettingsBlockAddress);
        if (c.changed) Store8(kSettingsBlockAddress + 300, 1);
        TextureSetWords()->menuSprites = platform::OperatorNew(12);
        EndFrontEndSceneToMenu();
        EXPECT_EQ(flow::GetGameState()->profileChanged, c.flagged ? 1 : 0) << c.tagged << c.changed;
        EXPECT_EQ(FrontEndStateBlock()->menuState, kFlowBoot);
        EXPECT_EQ(FrontEndStateBlock()->musicTrack, 0xFFFFFFFFu);
        EXPECT_EQ(TextureSetWords()->menuSprites, 0u);
    }
}

TEST_F(FrontEndSceneTest, AZeroSpeedFactorGivesTheLongestFade) {
    input::PadTime()->frameStepFactor = 0.0f;
    BeginFrontEndScene();
    EXPECT_EQ(flow::GetModeControl()->fade.fadeMode, 2);
    EXPECT_EQ(ConvertToS32Saturating(30.0f / 0.0f), 2147483647);
}

}  // namespace

// The load screen modes: the front-end file's load with its fade by the
// previous mode, the match load screen (memory mode 4 kept, stage 11 loaded
// as 4), the picture shown until the show's length, the end routines.
#include <gtest/gtest.h>

#include "../flow_fixture.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/match/load_screen.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/modes/boot_modes.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/load_screens.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/match_banners.h"
#include "game/progress/stage_load.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "mode_task_fixture.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using framework::TaskNode;
using FileLoad = FakeRoutine<void(int32_t, int32_t, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t,
                                  uint32_t, int32_t, int32_t, uint32_t)>;

class LoadScreenModeTest : public FlowTest {
protected:
    LoadScreenModeTest() {
        flow::InitModeMemory();
        StoreFloat(::game::image::kOne, 1.0f);
        effect_ = Alloc(0x100, 16);
        Store32(framework::kScreenEffectPointerAddress, effect_);
        managerTask_ = SpawnManagerStandIn();
        entrySize_.Returns(10000);
        dim_.Returns(0);
        length_.Returns(20);
        textures_.Returns(GuestPtr<render::TextureSetHolder>(0x82400100));
    }
    GuestPtr<TaskNode> StartMode(GuestAddress start, GuestAddress update) {
        return SpawnModeTaskUnder(managerTask_, start, update);
    }

    GuestAddress effect_ = 0;
    GuestPtr<TaskNode> managerTask_;
    FakeRoutine<uint32_t(int32_t, int32_t)> entrySize_{&framework::GetLoadEntrySize};
    FileLoad load_{&framework::SpawnFileLoadTask};
    FakeRoutine<uint32_t()> dim_{&framework::DimUpdate};
    FakeRoutine<int32_t()> length_{&flow::GetLoadScreenLength};
    FakeRoutine<void()> show_{&flow::StartLoadScreenShow};
    FakeRoutine<void()> teardown_{&flow::TearDownOnlineMatch};
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{&render::LoadTextureSet};
    FakeRoutine<void(GuestPtr<render::TextureSetHolder>)> release_{&render::ReleaseTextureSet};
    FakeRoutine<GuestPtr<progress::PictureElement>(GuestPtr<render::TextureSetHolder>, float, int32_t)> picture_{
        &progress::SpawnPictureElement};
    FakeRoutine<void(GuestAddress)> finish_{&flow::FinishEventStream};
    FakeRoutine<void(int32_t, int32_t, int32_t, GuestPtr<TaskNode>)> stage_{&progress::StartStageLoad};
};

TEST_F(LoadScreenModeTest, TheFrontEndLoadFadesByThePreviousMode) {
    struct Case {
        int32_t previous;
        int32_t fadeMode;  // -1 none
        float tint;
    };
    for (const Case& c : {Case{7, 2, 1.0f}, Case{13, 2, 0.0f}, Case{5, -1, 0.5f}}) {
        SCOPED_TRACE(c.previous);
        flow::GetModeControl()->previousMode = c.previous;
        flow::GetModeControl()->fade.fadeMode = -1;
        StoreFloat(effect_ + framework::kEffectTintRed, 0.5f);
        fight::GetFighterRecord(0)->word153C = 3;
        fight::GetFighterRecord(1)->word153C = 4;
        GuestPtr<TaskNode> mode = StartMode(GUEST_ADDRESS_OF(flow::StartFrontEndLoad), 0);
        EXPECT_EQ(flow::GetModeControl()->fade.fadeMode, c.fadeMode);
        EXPECT_EQ(LoadFloat(effect_ + framework::kEffectTintRed), c.tint);
        EXPECT_EQ(fight::GetFighterRecord(0)->word153C, 0);
        EXPECT_EQ(fight::GetFighterRecord(1)->word153C, 0);
        // The file: member 20 of archive 3 into arena 0.
        ASSERT_GE(load_.callCount(), 1u);
        const auto call = load_.calls().back();
        EXPECT_EQ(std::get<1>(call), 3);
        EXPECT_EQ(std::get<2>(call), flow::kFrontEndFileMember);
        EXPECT_EQ(std::get<3>(call), static_cast<uint32_t>(flow::GetNamedArena(0)->base));
        EXPECT_EQ(std::get<4>(call), mode.Address() + 96);
        mode->command = framework::kTaskCommandEnd;
        Frame();
    }
}

TEST_F(LoadScreenModeTest, AFrontEndFileLargerThanArenaZeroIsNotRead) {
    entrySize_.Returns(0x7FFFFF00);
    guest::testing::LogCapture log("io", spdlog::level::err);
    StartMode(GUEST_ADDRESS_OF(flow::StartFrontEndLoad), 0);
    EXPECT_EQ(load_.callCount(), 0u);
    EXPECT_EQ(log.CategoryLines().size(), 1u);
}

TEST_F(LoadScreenModeTest, TheMatchLoadScreenKeepsMemoryModeFourAndLoadsStageElevenAsFour) {
    for (bool current : {false, true}) {
        SCOPED_TRACE(current);
        flow::SetupModeMemoryLayout(current ? 4 : 1);
        const GuestAddress arena1Before = flow::GetNamedArena(1)->current;
        if (current) flow::GetNamedArena(1)->current = arena1Before + 64;  // data already there
        flow::CurrentStage()->stageKind = 11;
        const size_t finishes = finish_.callCount();
        GuestPtr<TaskNode> mode = StartMode(GUEST_ADDRESS_OF(flow::StartMatchLoadScreen), 0);
        EXPECT_EQ(Load32(flow::kMemoryModeAddress), 4u);
        EXPECT_EQ(finish_.callCount() - finishes, current ? 0u : 1u);
        if (current) {
            EXPECT_EQ(static_cast<uint32_t>(flow::GetNamedArena(1)->current), arena1Before + 64);
        }
        EXPECT_EQ(flow::FrontWork(mode)->arena.Address(), flow::GetNamedArena(1).Address());
        EXPECT_EQ(flow::CurrentStage()->stageKind, 4);
        ASSERT_GE(stage_.callCount(), 1u);
        EXPECT_EQ(std::get<0>(stage_.calls().back()), 4);
        EXPECT_EQ(std::get<1>(stage_.calls().back()), 550);
        EXPECT_EQ(std::get<2>(load_.calls().back()), flow::kLoadScreenFileMember);
        EXPECT_EQ(flow::GetGameState()->attractFlag, 5);
        EXPECT_EQ(flow::GetModeWorkBlock()->titleReturnFlag, 1);
        EXPECT_EQ(Load32(flow::kInputReleaseFlagAddress), 1u);
        mode->command = framework::kTaskCommandEnd;
        Frame();
    }
}

TEST_F(LoadScreenModeTest, ThePictureShowsUntilTheShowsLengthThenTheOnlineMatchIsTornDown) {
    flow::FrontModes()->frontEndFileInArena0 = 0;
    GuestPtr<TaskNode> mode =
        StartMode(GUEST_ADDRESS_OF(flow::StartFrontEndLoad), GUEST_ADDRESS_OF(flow::UpdateLoadScreen));
    for (int i = 0; i < 5; ++i) Frame();  // the file is not read yet
    EXPECT_EQ(mode->word44, 0u);
    EXPECT_EQ(flow::FrontModes()->frontEndFileInArena0, 0);
    flow::FrontWork(mode)->load.finished = 1;
    flow::FrontWork(mode)->load.size = 4096;
    Frame();
    EXPECT_EQ(flow::FrontModes()->frontEndFileInArena0, 1);
    ASSERT_EQ(textures_.callCount(), 1u);
    EXPECT_EQ(textures_.calls()[0], std::make_tuple(static_cast<uint32_t>(flow::GetNamedArena(0)->base), 4096u));
    EXPECT_EQ(flow::GetModeWorkBlock()->loadScreenHolder, 0x82400100u);
    ASSERT_EQ(picture_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(picture_.calls()[0]), 1.0f);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(show_.callCount(), 1u);
    while (mode->word44 < 20u) Frame();
    EXPECT_EQ(teardown_.callCount(), 0u);
    Frame();
    Frame();
    EXPECT_EQ(teardown_.callCount(), 2u);  // every frame until the mode task ends
    // The end routines free the pictures.
    flow::EndLoadScreen(mode);
    EXPECT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(flow::GetModeWorkBlock()->loadScreenHolder, 0u);
    flow::EndLoadScreen(mode);
    EXPECT_EQ(release_.callCount(), 1u);
    flow::GetModeWorkBlock()->pictureHolders[0] = platform::OperatorNew(16);
    flow::GetModeWorkBlock()->pictureHolders[1] = platform::OperatorNew(16);
    flow::EndTextureSetPair(mode);
    EXPECT_EQ(release_.callCount(), 3u);
    EXPECT_EQ(flow::GetModeWorkBlock()->pictureHolders[0], 0u);
    EXPECT_EQ(flow::GetModeWorkBlock()->pictureHolders[1], 0u);
}

TEST_F(LoadScreenModeTest, AFailedReadIsNotShown) {
    guest::testing::LogCapture log("io", spdlog::level::err);
    GuestPtr<TaskNode> mode =
        StartMode(GUEST_ADDRESS_OF(flow::StartFrontEndLoad), GUEST_ADDRESS_OF(flow::UpdateLoadScreen));
    flow::FrontWork(mode)->load.finished = 1;
    flow::FrontWork(mode)->load.size = -1;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(textures_.callCount(), 0u);
    EXPECT_EQ(mode->word44, 0u);
    EXPECT_EQ(flow::FrontModes()->frontEndFileInArena0, 0);
    EXPECT_EQ(log.CategoryLines().size(), 1u);
}

}  // namespace

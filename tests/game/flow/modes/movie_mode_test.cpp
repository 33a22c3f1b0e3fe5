// The movie mode: the movie it plays by the mode it came from, the start at
// count 3 in memory mode 6, the confirm skip after mode 6 only, the next mode
// when the movie ends or never starts, and the movie layer's end.
#include <gtest/gtest.h>

#include "../flow_fixture.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/movie_mode.h"
#include "game/framework/accessors.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/movie_task.h"
#include "game/progress/session.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_requests.h"
#include "mode_task_fixture.h"
#include "support/fake_routine.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/sound/music.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using framework::TaskNode;
using SpawnMovie =
    FakeRoutine<GuestAddress(GuestAddress, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>;
constexpr GuestAddress kMovieNode = 0x82400200;

class MovieModeTest : public FlowTest {
protected:
    MovieModeTest() {
        flow::InitModeMemory();
        Store32(framework::kScreenEffectPointerAddress, Alloc(0x100, 16));
        managerTask_ = SpawnManagerStandIn();
        dim_.Returns(0);
        spawn_.Invokes(
            [this](GuestAddress, int32_t, GuestAddress handle, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
                if (movieStarts_) Store32(handle, kMovieNode);
                handle_ = handle;
                return movieStarts_ ? kMovieNode : 0u;
            });
        pad_ = GuestPtr<input::PadInputRecord>(framework::GetPlayerRecordSlot());
    }
    GuestPtr<TaskNode> Start(int32_t previous) {
        flow::GetModeControl()->previousMode = previous;
        return SpawnModeTaskUnder(managerTask_, GUEST_ADDRESS_OF(flow::StartMovieMode),
                                  GUEST_ADDRESS_OF(flow::UpdateMovieMode), GUEST_ADDRESS_OF(flow::EndMovieMode));
    }

    GuestPtr<TaskNode> managerTask_;
    GuestPtr<input::PadInputRecord> pad_;
    bool movieStarts_ = true;
    GuestAddress handle_ = 0;
    FakeRoutine<uint32_t()> dim_{&framework::DimUpdate};
    SpawnMovie spawn_{&frontend::SpawnMovieTask};
    FakeRoutine<void(GuestPtr<frontend::MovieTask>)> stop_{&frontend::RequestMovieStop};
    FakeRoutine<void()> layerOn_{&frontend::SetMovieFadeOverlay};
    FakeRoutine<void()> layerOff_{&frontend::ClearFadeOverlayMode};
    FakeRoutine<void(GuestPtr<frontend::BumpArena>, GuestAddress, uint32_t)> buffer_{&frontend::InitBumpArena};
    FakeRoutine<void(int32_t)> front_{&progress::RequestModeSixteen};
    FakeRoutine<void(float)> level_{&sound::SetEffectLevelClamped};
    FakeRoutine<int32_t(int32_t, float)> sound_{&sound::PlaySoundEffect};
};

TEST_F(MovieModeTest, AfterModeSixItPlaysTheChosenMovieAndAConfirmSkipsIt) {
    flow::GetGameState()->word24 = 7;
    GuestPtr<TaskNode> mode = Start(6);
    EXPECT_EQ(level_.callCount(), 1u);
    EXPECT_EQ(flow::GetGameState()->sceneKind, 6);
    pad_->pressed = 0x20;  // a press at counts 0 to 2 does nothing
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(spawn_.callCount(), 0u);
    EXPECT_EQ(stop_.callCount(), 0u);
    EXPECT_EQ(sound_.callCount(), 0u);
    pad_->pressed = 0;
    Frame();  // count 3: the movie starts in memory mode 6
    ASSERT_EQ(spawn_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(spawn_.calls()[0]), 7);
    EXPECT_EQ(std::get<5>(spawn_.calls()[0]), 640u);
    EXPECT_EQ(std::get<6>(spawn_.calls()[0]), 448u);
    EXPECT_EQ(handle_, mode.Address() + 80 + 8);
    EXPECT_EQ(Load32(flow::kMemoryModeAddress), 6u);
    EXPECT_EQ(layerOn_.callCount(), 1u);
    ASSERT_EQ(buffer_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(buffer_.calls()[0]), static_cast<uint32_t>(flow::GetNamedArena(0)->base));
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(front_.callCount(), 0u);
    pad_->pressed = 0x8000;
    Frame();
    ASSERT_EQ(stop_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(stop_.calls()[0]).Address(), kMovieNode);
    pad_->pressed = 0;
    Store32(handle_, 0);  // the movie has ended
    Frame();
    ASSERT_EQ(front_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(front_.calls()[0]), 6);
}

TEST_F(MovieModeTest, FromElsewhereMovieZeroPlaysWithoutSkipThenTheTitle) {
    for (int32_t previous : {7, 5}) {
        SCOPED_TRACE(previous);
        flow::GetModeWorkBlock()->titleReturnFlag = 0;
        GuestPtr<TaskNode> mode = Start(previous);
        EXPECT_EQ(flow::GetModeWorkBlock()->titleReturnFlag, 1);
        for (int i = 0; i < 4; ++i) Frame();
        EXPECT_EQ(std::get<1>(spawn_.calls().back()), 0);
        pad_->pressed = 0xC020;
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(stop_.callCount(), 0u);
        pad_->pressed = 0;
        Store32(handle_, 0);
        Frame();
        EXPECT_EQ(flow::GetModeControl()->requestedMode, 5);
        Frame();
        EXPECT_TRUE(framework::IsFreeTask(mode));
        EXPECT_EQ(flow::GetGameState()->sceneKind, 0);  // the end routine
    }
    EXPECT_EQ(layerOff_.callCount(), 2u);
}

TEST_F(MovieModeTest, AMovieThatCannotStartMovesOnInTheSameFrame) {
    movieStarts_ = false;
    GuestPtr<TaskNode> mode = Start(5);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(flow::GetModeControl()->requestedMode, -1);
    Frame();
    EXPECT_EQ(spawn_.callCount(), 1u);
    EXPECT_EQ(flow::GetModeControl()->requestedMode, 5);
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(mode));
}

TEST_F(MovieModeTest, ARunningFadeHoldsTheCount) {
    GuestPtr<TaskNode> mode = Start(5);
    dim_.Returns(1);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(mode->word44, 0u);
    EXPECT_EQ(spawn_.callCount(), 0u);
}

}  // namespace

// The movie task and its finisher through the task runner, over a movie
// service whose player answers a scripted status.
#include "game/frontend/lobby/movie_task.h"

#include "game/input/pad_state.h"
#include "game/platform/files/game_file.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/frame/frame_driver.h"
#include "game/render/frame/render_pass.h"
#include "screens_fixture.h"
#include "standins/xapi/notify.h"
#include "support/fake_routine.h"

namespace game::frontend::lobby_testing {
namespace {

using guest::testing::FakeRoutine;
using render::MoviePlayer;
using Player = GuestPtr<MoviePlayer>;

constexpr GuestAddress kDevicePrefix = 0x20F10000;

class MovieTaskTest : public ScreensTest {
protected:
    MovieTaskTest() {
        PlaceDescriptor(image::kMovieTaskDescriptor, 0, GUEST_ADDRESS_OF(UpdateMovieTask),
                        GUEST_ADDRESS_OF(EndMovieTask));
        PlaceDescriptor(image::kMovieFinisherDescriptor, 0, GUEST_ADDRESS_OF(UpdateMovieFinisher),
                        GUEST_ADDRESS_OF(EndMovieFinisher));
        *ActiveMoviePlayer() = Player();
        input::PadTime()->invitationPending = 0;
        xapi::ResetMusicPlayerRequests();
        newBlock_.Invokes([this](uint32_t size) {
            ++live_;
            return size == sizeof(MoviePlayer) ? Alloc(size) : GuestAddress{0};
        });
        deleteBlock_.Invokes([this](GuestAddress block) {
            --live_;
            deleted_.push_back(block);
        });
        status_.Invokes([this](Player) { return status_now_; });
        stop_.Returns(1);
        prefix_.Returns(kDevicePrefix);
        settings_.Invokes([this](Player, GuestPtr<render::MovieParams> p) {
            settingsSeen_ = {p->sourceKind, p->flags, p->directory, p->fileValues[0], p->playerValues[1]};
            return 1u;
        });
        done_ = Alloc(4);
    }
    GuestPtr<MovieTask> Spawn(int32_t index = 1) {
        return GuestPtr<MovieTask>(SpawnMovieTask(0, index, done_, 0, 0, 640, 448, 3));
    }
    int32_t FinisherCount() const {
        int32_t n = 0;
        for (uint32_t i = 0; i < kNodes; ++i) {
            GuestAddress node = framework::Scheduler()->manager->nodes.Address() + i * sizeof(framework::TaskNode);
            if (IsLive(node) && Load32(node) == image::kMovieFinisherDescriptor) ++n;
        }
        return n;
    }

    uint32_t status_now_ = kMoviePlaying;
    int32_t live_ = 0;
    std::vector<GuestAddress> deleted_;
    std::vector<uint32_t> settingsSeen_;
    GuestAddress done_ = 0;
    FakeRoutine<GuestAddress(uint32_t)> newBlock_{&platform::OperatorNew};
    FakeRoutine<void(GuestAddress)> deleteBlock_{&platform::OperatorDelete};
    FakeRoutine<GuestAddress(Player)> construct_{&render::ConstructMoviePlayer};
    FakeRoutine<uint32_t(Player, GuestPtr<render::MovieParams>)> settings_{&render::InitMoviePlayer};
    FakeRoutine<uint32_t(Player, GuestAddress)> open_{&render::PlayMovie};
    FakeRoutine<void(Player)> step_{&render::UpdateMovieFrame};
    FakeRoutine<uint32_t(Player)> status_{&render::GetMovieStatusCode};
    FakeRoutine<uint32_t(Player)> stop_{&render::RequestMovieStop};
    FakeRoutine<void(Player)> close_{&render::CloseMovie};
    FakeRoutine<void(Player)> release_{&render::ShutdownMoviePlayer};
    FakeRoutine<void(GuestPtr<render::RenderGlobals>)> passEnded_{&render::EnsureRenderPassEnded};
    FakeRoutine<void(GuestPtr<render::RenderGlobals>)> passBegun_{&render::EnsureRenderPassBegun};
    FakeRoutine<GuestAddress()> prefix_{&platform::GetDefaultDevicePrefix};
};

TEST_F(MovieTaskTest, StartOwnsAPlayerAndOpensTheBuiltInMovie) {
    GuestPtr<MovieTask> task = Spawn(1);
    ASSERT_TRUE(task);
    EXPECT_EQ(Load32(task.Address()), image::kMovieTaskDescriptor);
    EXPECT_EQ(Load32(done_), task.Address());
    const Player player = task->player;
    ASSERT_TRUE(player);
    EXPECT_EQ(ActiveMoviePlayer()->Address(), player.Address());
    EXPECT_EQ(construct_.callCount(), 1u);
    EXPECT_EQ(settingsSeen_, (std::vector<uint32_t>{1, 256, kDevicePrefix, 0, 0}));
    ASSERT_EQ(open_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(open_.calls()[0]), 0x82010B84u);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(task.Address())->wordC, 1u);
    EXPECT_EQ(task->step, 0);
    EXPECT_EQ(task->frame, -1);
    EXPECT_EQ(task->half54, 0);
    EXPECT_EQ(passEnded_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(passEnded_.calls()[0]).Address(), 0x825A82E0u);
    EXPECT_EQ(xapi::GetMusicPlayerRequests().takes, 1u);
    // A file name of the caller's wins over the index.
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
    const GuestAddress name = PlaceString("own.bin");
    StartMovieTask(node.Address(), name, 2, 0);
    EXPECT_EQ(std::get<1>(open_.calls().back()), name);
}

TEST_F(MovieTaskTest, AStopOnTheFirstFrameStopsOnceEndsFiveFramesLaterAndTheFinisherReleases) {
    GuestPtr<MovieTask> task = Spawn();
    const Player player = task->player;
    RequestMovieStop(task);
    Frame();
    EXPECT_EQ(stop_.callCount(), 1u);
    EXPECT_EQ(task->step, 1);
    for (int n = 1; n <= 4; ++n) {
        Frame();
        EXPECT_TRUE(IsLive(task.Address())) << n;
    }
    Frame();
    EXPECT_EQ(GuestPtr<framework::TaskNode>(task.Address())->state, framework::kTaskStateFinish)
        << "ended by the fifth following frame";
    Frame();  // the runner ends it
    EXPECT_FALSE(IsLive(task.Address()));
    EXPECT_EQ(Load32(done_), 0u);
    EXPECT_EQ(xapi::GetMusicPlayerRequests().returns, 1u);
    // The player still reports playing: the finisher holds it, still current,
    // and asks for the stop once.
    EXPECT_EQ(FinisherCount(), 1);
    for (int n = 0; n < 3; ++n) Frame();
    EXPECT_EQ(stop_.callCount(), 2u);
    EXPECT_EQ(FinisherCount(), 1);
    EXPECT_EQ(ActiveMoviePlayer()->Address(), player.Address());
    EXPECT_TRUE(deleted_.empty());
    status_now_ = kMovieFinished;
    Frame();
    Frame();
    EXPECT_EQ(FinisherCount(), 0);
    EXPECT_EQ(deleted_, std::vector<GuestAddress>{player.Address()});
    EXPECT_EQ(release_.callCount(), 1u);
    EXPECT_FALSE(*ActiveMoviePlayer());
    EXPECT_EQ(passBegun_.callCount(), 1u);
    EXPECT_EQ(live_, 0);
}

TEST_F(MovieTaskTest, AMovieThatEndsByItselfStopsWithoutAStopRequestAndIsDeletedAtOnce) {
    GuestPtr<MovieTask> task = Spawn();
    Frame();
    status_now_ = kMovieFinished;
    Frame();
    EXPECT_EQ(task->step, 1);
    EXPECT_EQ(stop_.callCount(), 0u);
    for (int n = 0; n < 6; ++n) Frame();
    EXPECT_FALSE(IsLive(task.Address()));
    EXPECT_EQ(FinisherCount(), 0);
    EXPECT_EQ(live_, 0);
    EXPECT_FALSE(*ActiveMoviePlayer());
    EXPECT_EQ(close_.callCount(), 1u);
    EXPECT_EQ(passBegun_.callCount(), 1u);
    EXPECT_EQ(Load32(done_), 0u);
}

TEST_F(MovieTaskTest, OnlyAnAcceptedInvitationStopsTheMovie) {
    GuestPtr<MovieTask> task = Spawn();
    input::PadTime()->invitationPending = 2;
    for (int n = 0; n < 3; ++n) Frame();
    EXPECT_EQ(task->step, 0);
    EXPECT_EQ(stop_.callCount(), 0u);
    EXPECT_EQ(step_.callCount(), 3u);
    input::PadTime()->invitationPending = 1;
    Frame();
    EXPECT_EQ(task->step, 1);
    EXPECT_EQ(stop_.callCount(), 1u);
}

TEST_F(MovieTaskTest, ShutdownWithoutAPlayerDoesNothingAndWithOneDeletesIt) {
    ShutdownMovieService();
    EXPECT_EQ(close_.callCount(), 0u);
    EXPECT_EQ(xapi::GetMusicPlayerRequests().returns, 0u);
    GuestPtr<MovieTask> task = Spawn();
    const Player player = task->player;
    ShutdownMovieService();
    EXPECT_EQ(close_.callCount(), 1u);
    EXPECT_EQ(deleted_, std::vector<GuestAddress>{player.Address()});
    EXPECT_FALSE(*ActiveMoviePlayer());
    EXPECT_EQ(xapi::GetMusicPlayerRequests().returns, 1u);
}

// Mended: a task ending while its player runs, with no node for the
// finisher, stops and deletes the player at once.
TEST_F(MovieTaskTest, WithNoNodeForTheFinisherThePlayerIsDeletedAtOnce) {
    GuestPtr<MovieTask> task = Spawn();
    const Player player = task->player;
    Frame();
    ExhaustPool();
    GuestPtr<framework::TaskNode>(task.Address())->state = framework::kTaskStateFinish;
    Frame();
    EXPECT_FALSE(IsLive(task.Address()));
    EXPECT_EQ(FinisherCount(), 0);
    EXPECT_EQ(deleted_, std::vector<GuestAddress>{player.Address()});
    EXPECT_FALSE(*ActiveMoviePlayer());
    EXPECT_EQ(passBegun_.callCount(), 1u);
    EXPECT_EQ(xapi::GetMusicPlayerRequests().returns, 1u);
    EXPECT_EQ(live_, 0);
}

TEST_F(MovieTaskTest, WithoutAPlayerTheTaskWaitsAndItsEndStillSignals) {
    newBlock_.Invokes([](uint32_t) { return GuestAddress{0}; });
    GuestPtr<MovieTask> task = Spawn();
    EXPECT_FALSE(task->player);
    EXPECT_FALSE(*ActiveMoviePlayer());
    EXPECT_EQ(open_.callCount(), 0u);
    for (int n = 0; n < 10; ++n) Frame();
    EXPECT_TRUE(IsLive(task.Address()));
    EXPECT_EQ(task->step, 0);
    EXPECT_EQ(step_.callCount(), 0u);
    GuestPtr<framework::TaskNode>(task.Address())->state = framework::kTaskStateFinish;
    Frame();
    EXPECT_EQ(Load32(done_), 0u);
    EXPECT_EQ(xapi::GetMusicPlayerRequests().returns, 1u);
}

TEST_F(MovieTaskTest, AnEmptyPoolSpawnsNothing) {
    ExhaustPool();
    EXPECT_EQ(Spawn().Address(), 0u);
    EXPECT_EQ(newBlock_.callCount(), 0u);
    EXPECT_EQ(Load32(done_), 0u);
}

TEST_F(MovieTaskTest, TheFadeOverlayAndTheArena) {
    const GuestAddress fade = Alloc(256);
    Store32(0x825A1EA0, fade);
    StoreFloat(0x820007CC, 0.0f);
    StoreFloat(0x820007C8, 1.0f);
    Store16(fade + 224, 0x8123);
    StoreFloat(fade + 108, 5.0f);
    SetMovieFadeOverlay();
    EXPECT_EQ(Load16(fade + 224), 0x4123);
    EXPECT_EQ(LoadFloat(fade + 108), 0.0f);
    EXPECT_EQ(LoadFloat(fade + 120), 1.0f);
    ClearFadeOverlayMode();
    EXPECT_EQ(Load16(fade + 224), 0x0123);
    GuestPtr<BumpArena> arena(Alloc(sizeof(BumpArena)));
    InitBumpArena(arena, 0x30000000, 0x1000);
    EXPECT_EQ(arena->start, 0x30000000u);
    EXPECT_EQ(arena->current, 0x30000000u);
    EXPECT_EQ(arena->end, 0x30001000u);
}

}  // namespace
}  // namespace game::frontend::lobby_testing

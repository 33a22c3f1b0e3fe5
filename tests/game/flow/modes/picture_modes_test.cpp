// The attract picture run, element screen E, the small mode routines, the
// confirm test and the demo cursors (wraps, laps, a walk that finds nobody).
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../flow_fixture.h"
#include "game/fight/tasks/character_setup.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/game_state_fields.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/modes/attract_modes.h"
#include "game/flow/modes/boot_modes.h"
#include "game/flow/modes/element_screens.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/picture_modes.h"
#include "game/framework/accessors.h"
#include "game/framework/fade.h"
#include "game/framework/framework_data.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/records/records_roll.h"
#include "game/frontend/records/records_screens.h"
#include "game/frontend/records_tables.h"
#include "game/input/pad_state.h"
#include "game/progress/stage_load.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_requests.h"
#include "game/text/presentations/character_presentation.h"
#include "mode_task_fixture.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using framework::TaskNode;

class FrontModeTest : public FlowTest {
protected:
    FrontModeTest() {
        StoreFloat(flow::kZeroFloatAddress, 0.0f);
        Store32(framework::kScreenEffectPointerAddress, Alloc(0x100, 16));
        managerTask_ = SpawnManagerStandIn();
        for (uint32_t k = 0; k < 25; ++k) Store16(flow::kCharacterCodeTableAddress + 2 * k, uint16_t(k + 1));
        available_.Invokes([this](int32_t code, int32_t column, int32_t) {
            return unavailable_.count(code) || column == blockedColumn_ ? 0 : 1;
        });
        stage_.Returns(1);
    }
    GuestPtr<TaskNode> StartMode(GuestAddress start, GuestAddress update) {
        return SpawnModeTaskUnder(managerTask_, start, update);
    }
    flow::GameState& Game() { return *flow::GetGameState(); }

    GuestPtr<TaskNode> managerTask_;
    std::set<int32_t> unavailable_;
    int32_t blockedColumn_ = -1;
    FakeRoutine<int32_t(int32_t, int32_t, int32_t)> available_{&fight::IsVariantAvailable};
    FakeRoutine<int32_t()> stage_{&progress::IsStageReady};
};

// ---- demo cursors ----

TEST_F(FrontModeTest, CursorsWrapAfterTwentyFourAndCountLaps) {
    Game().demoCursorA = 23;
    Game().demoLapA = 4;
    flow::AdvanceDemoCursorA();
    EXPECT_EQ(Game().demoCursorA, 24);
    EXPECT_EQ(Game().demoLapA, 4);
    flow::AdvanceDemoCursorA();
    EXPECT_EQ(Game().demoCursorA, 0);
    EXPECT_EQ(Game().demoLapA, 5);
    // Unavailable characters (codes 2 and 3 at indices 1 and 2) are walked past.
    unavailable_ = {2, 3};
    flow::AdvanceDemoCursorA();
    EXPECT_EQ(Game().demoCursorA, 3);
    // B walks its own cursor in column 3.
    Game().demoCursorB = 24;
    flow::AdvanceDemoCursorB();
    EXPECT_EQ(Game().demoCursorB, 0);
    EXPECT_EQ(Game().demoLapB, 1);
    EXPECT_EQ(std::get<1>(available_.calls().back()), 3);
    EXPECT_EQ(Game().demoCursorA, 3);
}

TEST_F(FrontModeTest, ACursorThatFindsNoAvailableCharacterStaysAndSaysSoOnce) {
    guest::testing::LogCapture log("core", spdlog::level::warn);
    blockedColumn_ = 3;
    Game().demoCursorB = 7;
    Game().demoLapB = 2;
    const size_t before = available_.callCount();
    flow::AdvanceDemoCursorB();
    EXPECT_EQ(available_.callCount() - before, 25u);  // every position once, then no more
    EXPECT_EQ(Game().demoCursorB, 7);
    EXPECT_EQ(Game().demoLapB, 2);
    flow::AdvanceDemoCursorB();
    EXPECT_EQ(log.CategoryLines().size(), 1u);
    // The shuffle at the flow's start ends as well (the boot without character data).
    Store32(framework::kCrtRandSeedWord, 12345);
    flow::ShuffleDemoCursorB();
    EXPECT_EQ(Game().demoCursorB, 0);
    EXPECT_EQ(Game().demoLapB, 0);
}

TEST_F(FrontModeTest, TheShuffleStartsCursorBAtARandomCharacter) {
    // A seed whose first rand() is a multiple of 100 leaves B at 0, and one
    // giving 7 moves it seven characters on.
    auto seedFor = [](int32_t remainder) {
        for (uint32_t s = 0;; ++s) {
            const uint32_t next = (s ^ 1u) * 214013u + 2531011u;
            if (int32_t((next >> 16) & 0x7FFF) % 100 == remainder) return s;
        }
    };
    Game().demoCursorB = 9;
    Game().demoLapB = 3;
    Store32(framework::kCrtRandSeedWord, seedFor(0));
    flow::ShuffleDemoCursorB();
    EXPECT_EQ(Game().demoCursorB, 0);
    EXPECT_EQ(Game().demoLapB, 0);
    Store32(framework::kCrtRandSeedWord, seedFor(7));
    flow::ShuffleDemoCursorB();
    EXPECT_EQ(Game().demoCursorB, 7);
    Game().demoCursorA = 5;
    Game().demoLapA = 5;
    EXPECT_EQ(flow::ClearDemoCursorsA(), 0x825A0484u);
    EXPECT_EQ(Game().demoCursorA, 0);
    EXPECT_EQ(Game().demoLapA, 0);
}

// ---- the picture run ----

class PictureRunTest : public FrontModeTest {
protected:
    PictureRunTest() {
        flow::InitModeMemory();
        flow::SetupModeMemoryLayout(1);
        // The loaded file at arena 0: an offset table with two sections.
        const GuestAddress base = flow::GetNamedArena(0)->base;
        Store32(base, 2);
        Store32(base + 4, 12);
        Store32(base + 8, 44);
        Store32(base + 12, 76);
        dim_.Returns(0);
        textures_.Invokes([this](GuestAddress data, uint32_t size) {
            loaded_.push_back(data);
            sizes_.push_back(size);
            return GuestPtr<render::TextureSetHolder>(0x82400000 + 16 * uint32_t(loaded_.size()));
        });
        done_.Invokes([this](GuestAddress) { return panelDone_ ? 1u : 0u; });
    }
    GuestPtr<TaskNode> StartRun(int32_t first, int32_t last) {
        Game().attractScreen[0] = first;
        Game().attractScreen[1] = last;
        GuestPtr<TaskNode> mode = StartMode(0, GUEST_ADDRESS_OF(flow::UpdatePictureSequence));
        flow::FrontWork(mode)->arena = flow::GetNamedArena(0);
        flow::FrontWork(mode)->load.finished = 1;
        flow::FrontWork(mode)->load.size = 76;  // the bytes the file's read delivered
        return mode;
    }

    bool panelDone_ = false;
    std::vector<GuestAddress> loaded_;
    std::vector<uint32_t> sizes_;
    FakeRoutine<uint32_t()> dim_{&framework::DimUpdate};
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{&render::LoadTextureSet};
    FakeRoutine<GuestAddress(GuestAddress, GuestAddress, GuestAddress, GuestPtr<TaskNode>, int32_t)> show_{
        GUEST_ADDRESS_OF(frontend::SpawnRecordsScreen)};
    FakeRoutine<uint32_t(GuestAddress)> done_{GUEST_ADDRESS_OF(frontend::IsRecordsScreenDone)};
    FakeRoutine<void(GuestAddress)> close_{GUEST_ADDRESS_OF(frontend::SetRecordsBlockFlag)};
};

TEST_F(PictureRunTest, WaitsForTheFadeTheStageAndTheFileWithItsCountersHeld) {
    GuestPtr<TaskNode> mode = StartRun(0, 1);
    // The stage is waited for where a load of it can end: with the stage
    // arena laid out.
    const GuestPtr<framework::NamedArena> stageArena = flow::GetNamedArena(progress::kStageArenaIndex);
    framework::InitArenaNamed(stageArena, Alloc(32, 4), Alloc(0x1000, 2048), 0x1000);
    for (int which = 0; which < 3; ++which) {
        dim_.Returns(which == 0 ? 1 : 0);
        stage_.Returns(which == 1 ? 0 : 1);
        flow::FrontWork(mode)->load.finished = which == 2 ? 0 : 1;
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(mode->word44, 0u) << which;
        EXPECT_EQ(show_.callCount(), 0u) << which;
    }
}

// The pictures' own memory mode lays out no stage arena: a stage asked for
// before can never be read there, and the run goes on without it.
TEST_F(PictureRunTest, AStageNoLoadCanReachDoesNotHoldTheRun) {
    ASSERT_EQ(flow::GetNamedArena(progress::kStageArenaIndex)->state, framework::kArenaUnused);
    stage_.Returns(0);
    GuestPtr<TaskNode> mode = StartRun(0, 1);
    Frame();
    EXPECT_EQ(mode->word44, 2u);
    EXPECT_EQ(show_.callCount(), 1u);
}

TEST_F(PictureRunTest, EachPictureIsReadWithItsSizeOnlyWhenTheDeliveredFileHoldsIt) {
    struct Case {
        const char* what;
        int32_t delivered;
        uint32_t sectionOneEnd;
        std::vector<std::pair<uint32_t, uint32_t>> want;  // (offset, size) of each set read
    } cases[] = {
        {"both held", 76, 76, {{44, 32}, {12, 32}}},
        {"section 1 past the bytes delivered", 60, 76, {{12, 32}}},
        {"section 1 ending before it begins", 76, 20, {{12, 32}}},
        {"section 1 ending far past the file", 76, 0x7FFFFFF0, {{12, 32}}},
        {"the read delivered nothing", 0, 76, {}},
    };
    const GuestAddress base = flow::GetNamedArena(0)->base;
    for (const Case& c : cases) {
        sizes_.clear();
        loaded_.clear();
        flow::GetModeWorkBlock()->pictureHolders[0] = 0;
        flow::GetModeWorkBlock()->pictureHolders[1] = 0;
        Store32(base + 12, c.sectionOneEnd);
        GuestPtr<TaskNode> mode = StartRun(0, 0);
        flow::FrontWork(mode)->load.size = c.delivered;
        Frame();
        std::vector<std::pair<uint32_t, uint32_t>> got;
        for (size_t i = 0; i < loaded_.size(); ++i) got.push_back({loaded_[i] - base, sizes_[i]});
        EXPECT_EQ(got, c.want) << c.what;
        EXPECT_EQ(show_.callCount() > 0, true) << c.what << ": the records screen shows what there is";
        mode->command = framework::kTaskCommandEnd;
        Frame();
        Store32(base + 12, 76);
    }
}

TEST_F(PictureRunTest, ShowsEachPictureUntilThePanelIsDoneThenTheDefaultMode) {
    GuestPtr<TaskNode> mode = StartRun(2, 4);
    Frame();
    EXPECT_EQ(mode->word44, 2u);  // the first counted frame counts twice
    // The holders: section 1 first, section 0 second, made once for the run.
    const GuestAddress base = flow::GetNamedArena(0)->base;
    EXPECT_EQ(loaded_, (std::vector<GuestAddress>{base + 44, base + 12}));
    ASSERT_EQ(show_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(show_.calls()[0]), ::game::frontend::kRecordsBlockAddress);
    EXPECT_EQ(std::get<1>(show_.calls()[0]), 0x82400010u);
    EXPECT_EQ(std::get<2>(show_.calls()[0]), 0x82400020u);
    EXPECT_EQ(std::get<3>(show_.calls()[0]), mode);
    EXPECT_EQ(std::get<4>(show_.calls()[0]), 2);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(show_.callCount(), 1u);
    std::vector<int32_t> shown;
    for (int i = 0; i < 10 && !framework::IsFreeTask(mode); ++i) {
        panelDone_ = true;
        Frame();
        panelDone_ = false;
        Frame();
    }
    for (const auto& call : show_.calls()) shown.push_back(std::get<4>(call));
    EXPECT_EQ(shown, (std::vector<int32_t>{2, 3, 4}));
    EXPECT_TRUE(framework::IsFreeTask(mode));
    EXPECT_EQ(close_.callCount(), 3u);
    EXPECT_EQ(textures_.callCount(), 2u);
    EXPECT_NE(flow::GetModeControl()->requestedMode, -1);  // the default mode was chosen
}

TEST_F(PictureRunTest, RunEdges) {
    struct Case {
        const char* name;
        int32_t first, last;
        uint32_t startCount;  // the mode's frame counter at the start
        bool panelDone;
        int framesToEnd;  // frames until the mode task has ended
        size_t pictures;
    };
    for (const Case& c : {Case{"first after last", 3, 2, 0, false, 1, 1}, Case{"one picture", 5, 5, 0, true, 1, 1},
                          Case{"past 10800 frames", 0, 3, 10801, false, 4, 4}}) {
        SCOPED_TRACE(c.name);
        const size_t before = show_.callCount();
        GuestPtr<TaskNode> mode = StartRun(c.first, c.last);
        mode->word44 = c.startCount;
        Store32(mode.Address() + 116, 0);
        panelDone_ = c.panelDone;
        int frames = 0;
        while (!framework::IsFreeTask(mode) && frames < 20) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToEnd);
        EXPECT_EQ(show_.callCount() - before, c.pictures);
        panelDone_ = false;
    }
}

TEST_F(PictureRunTest, HoldersAlreadyMadeAreUsedAsTheyAre) {
    flow::GetModeWorkBlock()->pictureHolders[0] = 0x82410000;
    flow::GetModeWorkBlock()->pictureHolders[1] = 0x82420000;
    StartRun(0, 0);
    Frame();
    EXPECT_EQ(textures_.callCount(), 0u);
    ASSERT_EQ(show_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(show_.calls()[0]), 0x82410000u);
    EXPECT_EQ(std::get<2>(show_.calls()[0]), 0x82420000u);
}

// ---- small routines, screen E, the confirm test ----

TEST_F(FrontModeTest, ChooseModeAfterJobDTellsSuccessFromFailure) {
    GuestPtr<TaskNode> mode = StartMode(0, 0);
    for (int8_t done : {int8_t{0}, int8_t{1}, int8_t{-3}}) {
        SCOPED_TRACE(int(done));
        flow::GetModeControl()->requestedMode = -1;
        flow::GetModeWorkBlock()->jobDoneD = done;
        input::PadTime()->invitationPending = 1;
        AsRunning(mode, [&] { flow::ChooseModeAfterJobD(mode); });
        if (done == 0) {
            EXPECT_EQ(flow::GetModeControl()->requestedMode, -1);
        }
        if (done > 0) {
            EXPECT_NE(flow::GetModeControl()->requestedMode, -1);
            EXPECT_NE(flow::GetModeControl()->requestedMode, 40);
            EXPECT_EQ(input::PadTime()->invitationPending, 1);
        }
        if (done < 0) {
            EXPECT_EQ(flow::GetModeControl()->requestedMode, 40);
            EXPECT_EQ(input::PadTime()->invitationPending, 0);
        }
        EXPECT_EQ(mode->command, done < 0 ? framework::kTaskCommandEnd : 0);
    }
    AsRunning(mode, [&] { flow::RequestModeThirtyFour(mode); });
    EXPECT_EQ(flow::GetModeControl()->requestedMode, 34);
}

TEST_F(FrontModeTest, PressedConfirmPlaysTheSoundOnlyForAConfirm) {
    FakeRoutine<int32_t(int32_t, float)> sound(&sound::PlaySoundEffect);
    GuestPtr<input::PadInputRecord> record(framework::GetPlayerRecordSlot());
    ASSERT_TRUE(record);
    for (auto [pressed, confirmed] : {std::pair{0x0000u, 0u}, std::pair{0x0001u, 0u}, std::pair{0x0020u, 1u},
                                      std::pair{0x4000u, 1u}, std::pair{0x8000u, 1u}}) {
        record->pressed = pressed;
        EXPECT_EQ(flow::PressedConfirm(), confirmed) << pressed;
    }
    ASSERT_EQ(sound.callCount(), 3u);
    EXPECT_EQ(sound.calls()[0], std::make_tuple(3, 0.0f));
}

TEST_F(FrontModeTest, ScreenEWaitsThirtyOneCountedFramesThenLeaves) {
    FakeRoutine<int32_t(GuestAddress)> menu(&framework::TestRecordFlags120);
    FakeRoutine<uint8_t()> ready(&text::IsCharacterPresentationSkippable);
    FakeRoutine<uint8_t()> second(&text::IsCharacterPresentationFinished);
    FakeRoutine<void(int32_t, int32_t)> restart(&flow::StartFightersForMatch);
    ready.Returns(1);
    second.Returns(1);
    for (int16_t gameMode : {int16_t{3}, int16_t{16}}) {
        SCOPED_TRACE(gameMode);
        Game().gameMode = gameMode;
        const GuestAddress fighter = fight::kFighterRecord0Address;
        Game().controllingPlayer = fighter;
        Store32(fighter + 19420, 0);
        GuestPtr<TaskNode> mode = StartMode(0, GUEST_ADDRESS_OF(flow::UpdateElementScreenE));
        // Frames with a fighter's in-match menu open do not count.
        menu.Returns(1);
        for (int i = 0; i < 40; ++i) Frame();
        EXPECT_EQ(mode->word44, 0u);
        menu.Returns(0);
        for (int i = 0; i < 31; ++i) Frame();
        EXPECT_FALSE(framework::IsFreeTask(mode));
        EXPECT_EQ(flow::GetModeControl()->requestedMode, -1);
        Frame();  // count 31
        if (gameMode == 16) {
            EXPECT_EQ(Load32(fighter + 19420), 2u);
            ASSERT_EQ(restart.callCount(), 1u);
            EXPECT_EQ(restart.calls()[0], std::make_tuple(2, -1));
            EXPECT_EQ(flow::GetModeControl()->requestedMode, -1);
            mode->command = framework::kTaskCommandEnd;
            Frame();
        } else {
            EXPECT_EQ(flow::GetModeControl()->requestedMode, 15);
            Frame();
            EXPECT_TRUE(framework::IsFreeTask(mode));
        }
    }
}

}  // namespace

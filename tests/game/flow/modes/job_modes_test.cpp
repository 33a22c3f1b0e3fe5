// The system job wait modes: the job each start spawns with its done byte,
// the memory layout and fade of C, D and E, what each update does with the
// byte (0, positive, negative), mode D's notice frames, and mode 40.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../flow_fixture.h"
#include "game/flow/modes/boot_modes.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/job_modes.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/picture_sequence.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/frontend/hub/start_menu.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/text/text_tables.h"
#include "mode_task_fixture.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using framework::TaskNode;
using JobSetUp = FakeRoutine<void(GuestPtr<TaskNode>, GuestAddress)>;

struct JobMode {
    char name;
    GuestAddress start, update;
    int8_t flow::ModeWorkBlock::*done;
    GuestAddress jobName;
    bool laysOut;
    int32_t requested;  // the mode asked for, -1 for none
    int32_t dimFrames;  // the fade of the mode's end, 0 for none
};

JobMode Mode(char m) {
    using flow::ModeWorkBlock;
    switch (m) {
        case 'A':
            return {m,
                    GUEST_ADDRESS_OF(flow::StartSystemJobModeA),
                    GUEST_ADDRESS_OF(flow::UpdateSystemJobModeA),
                    &ModeWorkBlock::jobDoneA,
                    ::game::image::kJobNameA,
                    false,
                    39,
                    30};
        case 'B':
            return {m,
                    GUEST_ADDRESS_OF(flow::StartSystemJobModeB),
                    GUEST_ADDRESS_OF(flow::UpdateSystemJobModeB),
                    &ModeWorkBlock::jobDoneB,
                    ::game::image::kJobNameB,
                    false,
                    29,
                    30};
        case 'C':
            return {m,
                    GUEST_ADDRESS_OF(flow::StartSystemJobModeC),
                    GUEST_ADDRESS_OF(flow::UpdateSystemJobModeC),
                    &ModeWorkBlock::jobDoneC,
                    ::game::image::kJobNameC,
                    true,
                    -1,
                    0};
        case 'D':
            return {m,
                    GUEST_ADDRESS_OF(flow::StartSystemJobModeD),
                    GUEST_ADDRESS_OF(flow::UpdateSystemJobModeD),
                    &ModeWorkBlock::jobDoneD,
                    ::game::image::kJobNameD,
                    true,
                    -1,
                    0};
        case 'E':
            return {m,
                    GUEST_ADDRESS_OF(flow::StartSystemJobModeE),
                    GUEST_ADDRESS_OF(flow::UpdateSystemJobModeE),
                    &ModeWorkBlock::jobDoneE,
                    ::game::image::kJobNameE,
                    true,
                    -1,
                    30};
        default:
            return {m,
                    GUEST_ADDRESS_OF(flow::StartSystemJobModeF),
                    GUEST_ADDRESS_OF(flow::UpdateSystemJobModeF),
                    &ModeWorkBlock::jobDoneF,
                    ::game::image::kJobNameF,
                    false,
                    -1,
                    60};
    }
}

class JobModeTest : public FlowTest {
protected:
    JobModeTest() {
        flow::InitModeMemory();
        StoreFloat(flow::kZeroFloatAddress, 0.0f);
        StoreFloat(::game::image::kOne, 1.0f);
        fade_ = Alloc(0x100, 16);
        Store32(framework::kScreenEffectPointerAddress, fade_);
        managerTask_ = SpawnManagerStandIn();
        for (char m : std::string("ABCDEF")) PlaceString(Mode(m).jobName, std::string("job ") + m);
        pending_.Returns(0);
    }
    void PlaceString(GuestAddress at, const std::string& text) {
        for (size_t i = 0; i <= text.size(); ++i) Store8(at + uint32_t(i), i < text.size() ? text[i] : 0);
    }
    GuestPtr<TaskNode> StartMode(GuestAddress start, GuestAddress update) {
        return SpawnModeTaskUnder(managerTask_, start, update);
    }
    int8_t& Done(const JobMode& m) { return flow::GetModeWorkBlock().Get()->*m.done; }
    GuestAddress DoneAddress(const JobMode& m) { return GuestAddressOf(&Done(m)); }

    GuestAddress fade_ = 0;
    GuestPtr<TaskNode> managerTask_;
    JobSetUp ratingJob_{&progress::InitRatingCheckJob};
    FakeRoutine<void(GuestPtr<TaskNode>, uint32_t, GuestAddress)> storageJob_{&progress::InitStorageJob};
    JobSetUp startMenu_{&frontend::CreateStartMenuTask};
    std::optional<JobSetUp> jobC_{std::in_place, &progress::MakeSystemJobC};
    JobSetUp pictures_{&flow::StartPictureSequence};
    FakeRoutine<uint32_t()> download_{&progress::DownloadTitleStorageBlock};
    FakeRoutine<uint32_t()> pending_{&progress::IsStorageRequestPending};
    FakeRoutine<void(GuestAddress)> print_{GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<void(int32_t)> resetText_{&render::ResetDebugText};
};

TEST_F(JobModeTest, EachStartSpawnsItsJobWithItsDoneByte) {
    for (char name : std::string("ABCDEF")) {
        SCOPED_TRACE(name);
        const JobMode m = Mode(name);
        Done(m) = 5;
        input::PadTime()->frameHoldRequest = 1;
        for (uint32_t i = 0; i < 4; ++i) StoreFloat(fade_ + flow::kFadePresetColour + 4 * i, 0.5f);
        flow::SetupModeMemoryLayout(0);
        GuestPtr<TaskNode> mode = StartMode(m.start, m.update);
        EXPECT_EQ(Done(m), 0);
        // Mode E keeps the frame flag.
        EXPECT_EQ(input::PadTime()->frameHoldRequest, name == 'E' ? 1 : 0);
        EXPECT_EQ(Load32(flow::kMemoryModeAddress), m.laysOut ? 1u : 0u);
        if (m.laysOut) {
            EXPECT_EQ(flow::FrontWork(mode)->arena.Address(), flow::GetNamedArena(0).Address());
        }
        // Only C and D preset the fade object's fields.
        const bool preset = name == 'C' || name == 'D';
        EXPECT_EQ(LoadFloat(fade_ + flow::kFadePresetAlpha), preset ? 1.0f : 0.5f);
        EXPECT_EQ(LoadFloat(fade_ + flow::kFadePresetColour), preset ? 0.0f : 0.5f);
        // The job: a child of the mode task.
        EXPECT_EQ(mode->childCount, 1);
        mode->command = framework::kTaskCommandEnd;
        Frame();
    }
    ASSERT_EQ(ratingJob_.callCount(), 1u);
    EXPECT_TRUE(std::get<0>(ratingJob_.calls()[0])->parent);
    EXPECT_EQ(std::get<1>(ratingJob_.calls()[0]), DoneAddress(Mode('A')));
    ASSERT_EQ(storageJob_.callCount(), 2u);
    EXPECT_EQ(std::get<1>(storageJob_.calls()[0]), 2u);
    EXPECT_EQ(std::get<2>(storageJob_.calls()[0]), DoneAddress(Mode('B')));
    EXPECT_EQ(std::get<1>(storageJob_.calls()[1]), 1u);
    EXPECT_EQ(std::get<2>(storageJob_.calls()[1]), DoneAddress(Mode('D')));
    EXPECT_EQ(download_.callCount(), 1u);
    ASSERT_EQ(startMenu_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(startMenu_.calls()[0]), DoneAddress(Mode('C')));
    ASSERT_EQ(jobC_->callCount(), 1u);
    EXPECT_EQ(std::get<1>(jobC_->calls()[0]), DoneAddress(Mode('E')));
    ASSERT_EQ(pictures_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(pictures_.calls()[0]), DoneAddress(Mode('F')));
}

TEST_F(JobModeTest, TheFadesOfTheStartsOfCDAndE) {
    struct Case {
        char name;
        int32_t kind, frames;
    };
    for (const Case& c : {Case{'C', 1, 10}, Case{'D', 2, 10}, Case{'E', 1, 30}}) {
        SCOPED_TRACE(c.name);
        // The fade's kind and rate in the mode record.
        const JobMode m = Mode(c.name);
        GuestPtr<TaskNode> mode = StartMode(m.start, m.update);
        EXPECT_EQ(flow::GetModeControl()->fade.fadeMode, c.kind);
        EXPECT_FLOAT_EQ(std::abs(float(flow::GetModeControl()->fade.fadeRate)), 1.0f / float(c.frames));
        mode->command = framework::kTaskCommandEnd;
        Frame();
    }
}

TEST_F(JobModeTest, EachUpdateWaitsForItsByteAndActsOnEitherSign) {
    for (char name : std::string("ABCEF")) {
        for (int8_t value : {int8_t{0}, int8_t{1}, int8_t{-1}}) {
            SCOPED_TRACE(std::string(1, name) + " " + std::to_string(value));
            const JobMode m = Mode(name);
            GuestPtr<TaskNode> mode = StartMode(m.start, m.update);
            Frame();  // a frame with the byte still 0
            EXPECT_FALSE(framework::IsFreeTask(mode));
            Store32(framework::kDimActiveAddress, 0);
            guest::testing::LogCapture log("core", spdlog::level::warn);
            Done(m) = value;
            Frame();
            Frame();
            EXPECT_EQ(framework::IsFreeTask(mode), value != 0);
            EXPECT_EQ(flow::GetModeControl()->requestedMode, value != 0 ? m.requested : -1);
            EXPECT_EQ(Load32(framework::kDimActiveAddress) != 0u, value != 0 && m.dimFrames != 0);
            // A failed job is said, once.
            EXPECT_EQ(log.CategoryLines().size(), value < 0 ? 1u : 0u);
            if (!framework::IsFreeTask(mode)) {
                mode->command = framework::kTaskCommandEnd;
                Frame();
            }
        }
    }
}

TEST_F(JobModeTest, ModeERunsItsRealJobAndEndsWithItsFade) {
    jobC_.reset();  // system job C itself, not a stand-in
    const JobMode m = Mode('E');
    GuestPtr<TaskNode> mode = StartMode(m.start, m.update);
    ASSERT_EQ(mode->childCount, 1);
    EXPECT_EQ(Done(m), 0);
    Store32(framework::kDimActiveAddress, 0);
    int frames = 0;
    while (!framework::IsFreeTask(mode) && frames < 10) {
        Frame();
        ++frames;
    }
    // The job reports success, the mode ends with its 30-frame fade and no
    // other mode is asked for.
    EXPECT_TRUE(framework::IsFreeTask(mode));
    EXPECT_LE(frames, 3);
    EXPECT_EQ(Done(m), 1);
    EXPECT_NE(Load32(framework::kDimActiveAddress), 0u);
    EXPECT_EQ(flow::GetModeControl()->requestedMode, -1);
}

TEST_F(JobModeTest, ModeDShowsItsNoticeInItsFramesAndEndsWhenTheStorageRequestHasFinished) {
    text::g_textImageData.systemTextTable = 0;
    const JobMode m = Mode('D');
    GuestPtr<TaskNode> mode = StartMode(m.start, m.update);
    Done(m) = 1;
    pending_.Returns(1);
    std::vector<int> noticeFrames;
    for (int frame = 0; frame < 100; ++frame) {
        const size_t before = print_.callCount();
        Frame();
        if (print_.callCount() != before) noticeFrames.push_back(frame);
    }
    std::vector<int> expected;
    for (int f = 31; f <= 59; ++f) expected.push_back(f);
    for (int f = 90; f <= 99; ++f) expected.push_back(f);
    EXPECT_EQ(noticeFrames, expected);
    EXPECT_EQ(print_.calls()[0], std::make_tuple(flow::kJobNoticeFormatAddress));
    EXPECT_EQ(resetText_.callCount(), expected.size());
    EXPECT_FALSE(framework::IsFreeTask(mode));
    pending_.Returns(0);
    Frame();
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(mode));
    EXPECT_EQ(Load32(framework::kDimActiveAddress), 0u);  // no fade
}

TEST_F(JobModeTest, ModeDWithoutItsByteWaitsAndCountsItsFrames) {
    const JobMode m = Mode('D');
    GuestPtr<TaskNode> mode = StartMode(m.start, m.update);
    for (int frame = 0; frame < 40; ++frame) Frame();
    EXPECT_FALSE(framework::IsFreeTask(mode));
    EXPECT_EQ(mode->word44, 40u);
    EXPECT_EQ(print_.callCount(), 0u);
    EXPECT_EQ(pending_.callCount(), 0u);
}

TEST_F(JobModeTest, RequestModeFortyAsksForModeFortyWithoutAFadeEveryTime) {
    GuestPtr<TaskNode> mode = StartMode(0, GUEST_ADDRESS_OF(flow::RequestModeForty));
    Frame();
    EXPECT_EQ(flow::GetModeControl()->requestedMode, 40);
    EXPECT_EQ(Load32(framework::kDimActiveAddress), 0u);
    EXPECT_TRUE(framework::IsFreeTask(mode));
    flow::GetModeControl()->requestedMode = 3;
    AsRunning(managerTask_, [] { flow::RequestModeForty(GuestPtr<TaskNode>()); });
    EXPECT_EQ(flow::GetModeControl()->requestedMode, 40);
}

}  // namespace

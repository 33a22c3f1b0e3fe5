// The continue countdown (its voice counts, the hurry at 7 or less, the pad
// delay), its scene state, the start prompt, the notice box and the
// fighter-change index test.
#include "../flow_fixture.h"
#include "game/camera/camera_commands.h"
#include "game/fight/tasks/character_setup.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/game_state_fields.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/countdown.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/round_states.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "game/sound/music.h"
#include "game/sound/sound_loads.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

class CountdownTest : public FlowTest {
protected:
    CountdownTest() {
        game().sceneState = 8;
        f_ = GetFighterRecord(1);
        f_->fighterIndex = 1;
        f_->padNumber = 2;
        f_->countdownCount = 10;
        f_->countdownFrames = 0;
        Store32(flow::kCountdownPadDelayAddress, 0);
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    void Press(uint32_t bits) { (GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress) + 2)->pressed = bits; }
    GuestPtr<FighterRecord> f_;
    FakeRoutine<int32_t(int32_t, int32_t)> voice_{&sound::PlayCategory3Sound};
    FakeRoutine<decltype(frontend::RefreshPlayerPadEntry)> refresh_{&frontend::RefreshPlayerPadEntry};
};

TEST_F(CountdownTest, EachCountPlaysTheCountItLeavesAndTheLastStepIsSilent) {
    std::vector<int32_t> voices;
    voice_.Invokes([&](int32_t id, int32_t) {
        voices.push_back(id);
        return 0;
    });
    int frames = 0;
    while (f_->countdownCount >= 0 && frames < 2000) {
        flow::StepFighterCountdown(f_.Address());
        ++frames;
    }
    EXPECT_EQ(frames, 911) << "the first count ends on frame 0, every further one after 91 frames";
    EXPECT_EQ(voices, (std::vector<int32_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(Load32(flow::kCountdownPadDelayAddress), 10u);
}

TEST_F(CountdownTest, TheHurryWorksAtSevenOrLessAndOnlyOnceThePadDelayRanOut) {
    struct Case {
        int32_t count;
        int32_t delay;
        uint32_t bits;
        bool ends;
    } cases[] = {{10, 0, 1, false}, {8, 0, 2, false}, {7, 0, 4, true},
                 {3, 0, 1, true},   {7, 5, 1, false}, {7, 0, 8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "count " << c.count << " delay " << c.delay << " bits " << c.bits);
        f_->countdownCount = c.count;
        f_->countdownFrames = 50;
        f_->buttonsB = c.bits;
        Store32(flow::kCountdownPadDelayAddress, static_cast<uint32_t>(c.delay));
        Press(0x1234);
        flow::StepFighterCountdown(f_.Address());
        EXPECT_EQ(f_->countdownCount, c.ends ? c.count - 1 : c.count);
        EXPECT_EQ(f_->countdownFrames, c.ends ? 90 : 49);
        if (c.delay == 0) {
            EXPECT_EQ(f_->rawPadWords[1], 0x1234u) << "the pad's pressed word";
            EXPECT_EQ(f_->buttonsB, 0u);
        } else {
            EXPECT_EQ(f_->buttonsB, c.bits) << "the pad is not read during the delay";
        }
    }
}

TEST_F(CountdownTest, OutsideStateEightItCountsButReadsNoPadAndPlaysNothing) {
    game().sceneState = 2;
    f_->buttonsB = 7;
    f_->countdownCount = 5;
    flow::StepFighterCountdown(f_.Address());
    EXPECT_EQ(f_->countdownCount, 4);
    EXPECT_EQ(voice_.callCount(), 0u);
    EXPECT_EQ(refresh_.callCount(), 0u);
    EXPECT_EQ(f_->buttonsB, 7u);
}

TEST_F(CountdownTest, TheStateSetsTheCountUpAndLeavesForStateNineBelowZero) {
    FakeRoutine<void(float, float, int32_t, int32_t)> music(&sound::SetMusicVolume);
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t, GuestAddress)> camera(&camera::RunCameraCommand);
    FakeRoutine<void(GuestAddress, int32_t, GuestAddress)> bank(&sound::LoadSoundBank);
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> look(&fight::SetFighterOptionWords);
    FakeRoutine<void(int32_t, int32_t, int32_t)> place(&flow::PositionFightersForStage);
    std::vector<uint32_t> printed;
    FakeRoutine<void(float, float, GuestAddress)> print(&render::DebugPrintAt);
    game().word220 = 1;
    game().stateFrames = 0;
    game().short134 = 1;
    GetFighterRecord(0)->word153C = 1;
    f_->opponent = GetFighterRecord(0);
    f_->byteVariables[50] = 1;
    f_->pauseGateSide = 0;
    f_->countdownCount = 3;
    flow::SceneStateCountdown();
    EXPECT_EQ(f_->word153C, 1);
    EXPECT_EQ(GetFighterRecord(0)->word153C, 0);
    EXPECT_EQ(f_->countdownCount, 9) << "reset to 10, then the first count ends at once";
    EXPECT_EQ(game().short134, 0);
    ASSERT_EQ(camera.callCount(), 1u);
    EXPECT_EQ(std::get<0>(camera.calls()[0]), f_.Address());
    EXPECT_EQ(std::get<1>(camera.calls()[0]), 6);
    ASSERT_EQ(place.callCount(), 2u) << "byte variable 50 places the fighters again";
    EXPECT_EQ(std::get<0>(place.calls()[0]), 1);
    EXPECT_EQ(std::get<0>(place.calls()[1]), 0);
    EXPECT_EQ(bank.callCount(), 1u);
    EXPECT_EQ(look.callCount(), 2u);
    EXPECT_EQ(print.callCount(), 2u);
    // The count running out enters state 9.
    game().stateFrames = 5;
    f_->countdownCount = 0;
    f_->countdownFrames = 0;
    flow::SceneStateCountdown();
    EXPECT_EQ(game().sceneState, 9);
    EXPECT_EQ(f_->word153C, 0);
}

TEST_F(CountdownTest, StartPromptWaitsThirtyNoticeFrames) {
    FakeRoutine<void(float, float, GuestAddress)> print(&render::DebugPrintAt);
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup(&text::LookupText);
    Press(0x8001);
    for (int16_t frames : {0, 29}) {
        flow::GetNoticeState()->frames = frames;
        EXPECT_EQ(flow::PollStartPrompt(f_.Address()), 0u);
    }
    flow::GetNoticeState()->frames = 30;
    EXPECT_EQ(flow::PollStartPrompt(f_.Address()), 0x8000u);
    input::PadTime()->frameCounter = 0x10;
    EXPECT_EQ(flow::PollStartPrompt(f_.Address()), 0x8000u);
    EXPECT_EQ(print.callCount(), 1u) << "the prompt blinks, 16 frames on and 16 off";
}

TEST_F(CountdownTest, NoticeBoxTextColourSlideAndSound) {
    for (int i = 0; i < 9; ++i) {
        Store32(flow::kNoticeTextTableAddress + 8 * i, 0x100 + i);
        Store32(flow::kNoticeTextTableAddress + 8 * i + 4, 0x200 + i);
    }
    Store32(flow::kNoticeTextAllDone, 0x300);
    Store32(flow::kNoticeTextRoundEnded, 0x400);
    StoreFloat(0x820070E4, 60.0f);
    StoreFloat(0x82000924, 10.0f);
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup(&text::LookupText);
    FakeRoutine<int32_t(GuestAddress, GuestAddress, uint32_t)> split(&text::SplitTextLines);
    FakeRoutine<float(float, float, GuestAddress)> lines(&text::DrawTextLinesAt);
    FakeRoutine<void(GuestAddress, uint64_t, uint32_t)> print(GUEST_ADDRESS_OF(render::DebugPrint));
    FakeRoutine<int32_t(int32_t, float)> sound(&sound::PlaySoundEffect);
    FakeRoutine<void(int32_t, GuestPtr<framework::Float4>, GuestPtr<framework::Float4>, uint32_t, float)> band(
        &render::DrawPolygonFloatColours);
    struct Case {
        int16_t kind, frames, lesson;
        uint32_t frameCounter;
        uint32_t text;
        uint32_t colour;
        bool sound;
        float top;  // the text's top with the base constants at 0
    } cases[] = {
        {0, 0, 2, 0, 0x102, 0xFFFF00FF, true, 60.0f}, {0, 3, 2, 0, 0x102, 0xFFFF00FF, false, 30.0f},
        {0, 9, 2, 0, 0x102, 0xFFFF00FF, false, 0.0f}, {1, 0, 4, 0, 0x104, 0xFFFF00FF, false, 0.0f},
        {2, 6, 1, 4, 0x201, 0x00FF00FF, false, 0.0f}, {2, 6, 1, 0, 0x201, 0xFFFF00FF, false, 0.0f},
        {3, 6, 1, 4, 0x300, 0xFFFFFFFF, false, 0.0f}, {3, 6, 1, 0, 0x300, 0x00FFFFFF, false, 0.0f},
        {4, 6, 1, 0, 0x400, 0xFFFF00FF, false, 0.0f}, {0, 6, 40, 0, 0x100, 0xFFFF00FF, false, 0.0f},
    };
    uint32_t sounds = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " frames " << c.frames);
        flow::GetNoticeState()->kind = c.kind;
        flow::GetNoticeState()->frames = c.frames;
        flow::GetNoticeState()->lesson = c.lesson;
        input::PadTime()->frameCounter = c.frameCounter;
        const uint32_t before = lookup.callCount();
        flow::DrawNoticeBox();
        ASSERT_EQ(lookup.callCount(), before + 1);
        EXPECT_EQ(std::get<0>(lookup.calls().back()), c.text);
        if (c.sound) ++sounds;
        EXPECT_EQ(sound.callCount(), sounds);
        EXPECT_FLOAT_EQ(std::get<1>(lines.calls().back()), c.top);
        EXPECT_EQ(std::get<0>(band.calls().back()), 8);
        EXPECT_EQ(std::get<2>(print.calls().back()), c.colour);
        EXPECT_EQ(std::get<3>(band.calls().back()), 1u);
    }
    // A suppressed notice draws nothing.
    FakeRoutine<int32_t()> suppressed(&framework::GetGameStateWord1230);
    suppressed.Returns(1);
    const uint32_t drawn = band.callCount();
    flow::DrawNoticeBox();
    EXPECT_EQ(band.callCount(), drawn);
}

TEST_F(CountdownTest, FighterChangeIndex) {
    Store32(flow::kFighterChangeIndexAddress, 1);
    EXPECT_EQ(flow::IsFighterChangeIndex(fight::kFighterRecord1Address), 1);
    EXPECT_EQ(flow::IsFighterChangeIndex(fight::kFighterRecord0Address), 0);
}

}  // namespace

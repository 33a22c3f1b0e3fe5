// The title and the attract showcase frame by frame, their demo set-ups, the
// progress task's variant and the attract entry's pick.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../flow_fixture.h"
#include "game/effects/particles/particle_effects.h"
#include "game/fight/tasks/character_setup.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/character_info.h"
#include "game/progress/presence.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/modes/attract_modes.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/play_record.h"
#include "game/flow/scenes/character_scene.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/match_banners.h"
#include "game/progress/session.h"
#include "game/progress/slot_maps.h"
#include "game/progress/storage_job.h"
#include "game/progress/transition.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/debug_labels.h"
#include "game/text/text_tables.h"
#include "mode_task_fixture.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using framework::TaskNode;
using Configure =
    FakeRoutine<void(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>;

class TitleTest : public FlowTest {
protected:
    TitleTest() {
        flow::InitModeMemory();
        StoreFloat(flow::kZeroFloatAddress, 0.0f);
        StoreFloat(flow::kTitleFadeColourAddress, 0.5f);
        Store32(framework::kScreenEffectPointerAddress, Alloc(0x100, 16));
        managerTask_ = SpawnManagerStandIn();
        for (uint32_t k = 0; k < 25; ++k) Store16(flow::kCharacterCodeTableAddress + 2 * k, uint16_t(k + 1));
        available_.Invokes([this](int32_t code, int32_t, int32_t) { return unavailable_.count(code) ? 0 : 1; });
        ready_.Returns(1);
        entries_.Returns(3);
        info_ = GuestPtr<fight::CharacterInfoRecord>(Alloc(sizeof(fight::CharacterInfoRecord)));
        info_->courseStep7Character = 2;
        info_->modeSetA[0] = 7;
        infoFake_.Returns(info_);
        flow::FrontModes()->frontEndFileInArena0 = 1;
        Store32(progress::kActiveUserIndexAddress, 1);
        textures_.Returns(GuestPtr<render::TextureSetHolder>(0x82400100));
    }
    GuestPtr<TaskNode> StartMode(GuestAddress start, GuestAddress update, GuestAddress end = 0) {
        return SpawnModeTaskUnder(managerTask_, start, update, end);
    }
    GuestPtr<TaskNode> StartTitle() {
        return StartMode(GUEST_ADDRESS_OF(flow::StartTitle), GUEST_ADDRESS_OF(flow::UpdateTitle),
                         GUEST_ADDRESS_OF(flow::EndTitle));
    }
    void Press(uint32_t buttons) { input::PadTime()->input.slots[1].pressed = buttons; }
    flow::GameState& Game() { return *flow::GetGameState(); }

    GuestPtr<TaskNode> managerTask_;
    std::set<int32_t> unavailable_;
    GuestPtr<fight::CharacterInfoRecord> info_;
    FakeRoutine<int32_t(int32_t, int32_t, int32_t)> available_{&fight::IsVariantAvailable};
    FakeRoutine<int32_t()> ready_{&progress::IsProgressReady};
    FakeRoutine<int32_t(int32_t)> entries_{&fight::CountEntriesToLastUnlocked};
    FakeRoutine<GuestPtr<fight::CharacterInfoRecord>(int32_t)> infoFake_{&fight::GetCharacterInfoRecord};
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{&render::LoadTextureSet};
    FakeRoutine<void(GuestPtr<render::TextureSetHolder>)> release_{&render::ReleaseTextureSet};
    FakeRoutine<GuestPtr<progress::PictureElement>(GuestPtr<render::TextureSetHolder>, float, int32_t)> picture_{
        &progress::SpawnPictureElement};
    FakeRoutine<void(int32_t)> modeTask_{&progress::SpawnModeTask};
    FakeRoutine<int32_t()> content_{&progress::CountUnlockedContentSlots};
    FakeRoutine<int32_t()> entrySlots_{&progress::CountUnlockedEntrySlots};
    FakeRoutine<int32_t(int32_t, GuestAddress, int32_t)> voice_{&sound::StartVoiceSequence};
    FakeRoutine<int32_t(int32_t, float)> sound_{&sound::PlaySoundEffect};
    FakeRoutine<void()> channels_{&sound::SetChannelByteParams};
    FakeRoutine<int32_t(int32_t, int32_t)> presence_{&progress::UpdateUserPresenceContexts};
    FakeRoutine<uint32_t()> dim_{&framework::DimUpdate};
    FakeRoutine<GuestAddress(uint32_t, int32_t)> text_{&text::LookupText};
    FakeRoutine<void(float, float, GuestAddress)> printAt_{GUEST_ADDRESS_OF(render::DebugPrintAt)};
    FakeRoutine<float()> randomA_{&framework::RandomFloatA};
    FakeRoutine<float()> random15_{&framework::RandomFloat15};
    FakeRoutine<float()> randomB_{&framework::RandomFloatB};
    FakeRoutine<int32_t(int32_t)> music_{&flow::GetCharacterSceneMusicId};
    Configure configure_{&flow::ConfigureMatch};
};

TEST_F(TitleTest, APressIsSeenOnlyOutsideFramesZeroSixtyAndFourTwenty) {
    for (int pressFrame : {0, 60, 61}) {
        SCOPED_TRACE(pressFrame);
        const size_t sounds = sound_.callCount();
        GuestPtr<TaskNode> mode = StartTitle();
        for (int f = 0; f <= 61 && !framework::IsFreeTask(mode); ++f) {
            Press(f == pressFrame ? 0x4000u : 0u);
            Frame();
        }
        Press(0);
        if (pressFrame == 61) {
            EXPECT_EQ(flow::GetModeControl()->requestedMode, 40);
            ASSERT_EQ(sound_.callCount(), sounds + 1);
            EXPECT_EQ(sound_.calls().back(), std::make_tuple(3, 0.0f));
            EXPECT_EQ(mode->word44, 61u);  // the press frame does not count
        } else {
            EXPECT_EQ(flow::GetModeControl()->requestedMode, -1);
            EXPECT_EQ(sound_.callCount(), sounds);
            mode->command = framework::kTaskCommandEnd;
        }
        Frame();
    }
}

TEST_F(TitleTest, FrameZeroShowsThePictureSixtyPlaysTheVoiceFourTwentySetsUpTheDemo) {
    GuestPtr<TaskNode> mode = StartTitle();
    EXPECT_EQ(presence_.callCount(), 1u);
    Frame();
    ASSERT_EQ(textures_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(textures_.calls()[0]), static_cast<uint32_t>(flow::GetNamedArena(13)->base));
    EXPECT_EQ(flow::GetModeWorkBlock()->titleHolder, 0x82400100u);
    ASSERT_EQ(picture_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(picture_.calls()[0]), 1.0f);
    ASSERT_EQ(modeTask_.callCount(), 2u);  // the progress task, then task 39
    EXPECT_EQ(std::get<0>(modeTask_.calls()[1]), 39);
    EXPECT_EQ(flow::GetModeControl()->fade.fadeMode, 2);
    flow::GetModeControl()->attractEntry = 9;
    for (int f = 1; f <= 60; ++f) Frame();
    ASSERT_EQ(voice_.callCount(), 1u);
    EXPECT_EQ(voice_.calls()[0],
              std::make_tuple(5, static_cast<uint32_t>(flow::GetNamedArena(0)->base) + flow::kVoiceBankOffset, 9));
    while (mode->word44 < 420u) Frame();
    EXPECT_EQ(configure_.callCount(), 0u);
    Frame();
    ASSERT_EQ(configure_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(configure_.calls()[0]), 1);
    EXPECT_EQ(std::get<2>(configure_.calls()[0]), 12);
    EXPECT_EQ(std::get<9>(configure_.calls()[0]), 7);
    EXPECT_EQ(flow::GetModeControl()->requestedMode, 7);
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(mode));
    // The end routine gave the picture back.
    EXPECT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(flow::GetModeWorkBlock()->titleHolder, 0u);
    EXPECT_EQ(channels_.callCount(), 1u);
    // The prompt was drawn every frame.
    EXPECT_EQ(printAt_.callCount(), 421u);
}

TEST_F(TitleTest, WithTheProgressNotReadyTheTitleDrawsItsPromptAndWaits) {
    ready_.Returns(0);
    GuestPtr<TaskNode> mode = StartTitle();
    for (int f = 0; f < 100; ++f) Frame();
    EXPECT_EQ(mode->word44, 0u);
    EXPECT_EQ(textures_.callCount(), 0u);
    EXPECT_EQ(printAt_.callCount(), 100u);
    dim_.Returns(1);  // a running dim: nothing, not even the prompt
    Frame();
    EXPECT_EQ(printAt_.callCount(), 100u);
}

TEST_F(TitleTest, WithoutTheFrontEndFileInArenaZeroNoVoicePlays) {
    flow::FrontModes()->frontEndFileInArena0 = 1;
    flow::SetupModeMemoryLayout(4);  // a layout over arena 0's range
    EXPECT_EQ(flow::FrontModes()->frontEndFileInArena0, 0);
    guest::testing::LogCapture log("core", spdlog::level::warn);
    GuestPtr<TaskNode> mode = StartTitle();
    for (int f = 0; f <= 60; ++f) Frame();
    EXPECT_EQ(voice_.callCount(), 0u);
    EXPECT_EQ(log.CategoryLines().size(), 1u);
    mode->command = framework::kTaskCommandEnd;
    Frame();
    StartMode(GUEST_ADDRESS_OF(flow::StartAttractShowcase), GUEST_ADDRESS_OF(flow::UpdateAttractShowcase));
    EXPECT_EQ(sound::SoundLoads()->voiceBusy, 0) << "no voice set is loaded without a bank";
}

TEST_F(TitleTest, TheShowcaseFadesInSpeaksAtThirtyAndSetsUpItsDemoAtTwoForty) {
    flow::GetModeControl()->attractEntry = 4;
    GuestPtr<TaskNode> mode =
        StartMode(GUEST_ADDRESS_OF(flow::StartAttractShowcase), GUEST_ADDRESS_OF(flow::UpdateAttractShowcase));
    // The showcase's voice set (kind 4, the attract entry's character) is being loaded.
    EXPECT_EQ(sound::SoundLoads()->voiceBusy, 1);
    EXPECT_EQ(sound::SoundLoads()->voiceSequenceState, 4);
    EXPECT_EQ(flow::GetModeWorkBlock()->titleReturnFlag, 1);
    Game().demoCursorB = 3;
    // The caption is the text layer's second fixed label, drawn every frame in the default sprite colour (the real
    // label routine, printing through the debug text layer).
    const GuestAddress labelFormat = PlaceString("label %f %f %s %d %f");
    text::g_debugLabelImageData.labelFormats[1] = labelFormat;
    FakeRoutine<void(float, float, GuestAddress, uint64_t, uint64_t, GuestAddress)> label(
        GUEST_ADDRESS_OF(render::DebugPrintAt));
    for (int f = 0; f < 240; ++f) Frame();
    text::g_debugLabelImageData.labelFormats[1] = 0;
    EXPECT_EQ(configure_.callCount(), 0u);
    ASSERT_EQ(voice_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(voice_.calls()[0]), 4);
    ASSERT_EQ(label.callCount(), 240u);
    EXPECT_EQ(std::get<2>(label.calls()[0]), labelFormat);
    EXPECT_EQ(std::get<5>(label.calls()[0]), ::game::effects::kDefaultSpriteColourAddress);
    double scale = 0.0;
    const uint64_t scaleBits = std::get<3>(label.calls()[0]);
    std::memcpy(&scale, &scaleBits, sizeof scale);
    EXPECT_EQ(scale, 1.0);
    music_.Returns(55);
    Frame();
    ASSERT_EQ(configure_.callCount(), 1u);
    EXPECT_EQ(configure_.calls()[0], std::make_tuple(4, 1, 9, 4, 0, 1, 0, 0, 0, 55));
    EXPECT_EQ(flow::GetModeControl()->requestedMode, 7);
    EXPECT_EQ(Game().demoCursorB, 4);
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(mode));
}

TEST_F(TitleTest, TheProgressTaskFollowsTheUnlockedCountAndTheRegion) {
    struct Case {
        int32_t unlocked;
        uint8_t region;
        int32_t id;
    };
    for (const Case& c : {Case{109, 0, 12}, Case{110, 0, 13}, Case{286, 0, 14}, Case{109, 3, 32}, Case{110, 3, 33},
                          Case{286, 3, 34}, Case{0, 1, 12}}) {
        content_.Returns(c.unlocked);
        input::PadTime()->region = c.region;
        flow::SpawnProgressModeTask();
        EXPECT_EQ(std::get<0>(modeTask_.calls().back()), c.id) << c.unlocked << " " << int(c.region);
    }
}

TEST_F(TitleTest, TheAttractEntryIsGivenOrPickedByUsage) {
    flow::PickAttractEntry(17);
    EXPECT_EQ(flow::GetModeControl()->attractEntry, 17);
    StoreFloat(::game::image::kAttractChance, 0.1f);
    StoreFloat(flow::kAttractHalfAddress, 0.5f);
    // Nothing unlocked: p is 0, so the entry is 0.
    entrySlots_.Returns(0);
    random15_.Returns(0.01f);
    flow::PickAttractEntry(-1);
    EXPECT_EQ(flow::GetModeControl()->attractEntry, 0);
    // Two unlocked characters, index 0 played three times, index 1 never.
    FakeRoutine<int32_t(int32_t)> status(&progress::GetCharacterUnlockStatus);
    status.Invokes([](int32_t code) { return code <= 2 ? 2 : 1; });
    StoreFloat(flow::kRankPercentScaleAddress, 100.0f);
    flow::GetPlayRecord().Get()->characters[0].chosen = 3;
    entrySlots_.Returns(20);
    randomB_.Returns(0.5f);
    for (auto [flagDraw, code] : {std::pair{0.1f, 1}, std::pair{0.9f, 2}}) {
        randomA_.Returns(flagDraw);
        flow::PickAttractEntry(-1);
        EXPECT_EQ(flow::GetModeControl()->attractEntry, code) << flagDraw;
    }
    // A first draw above p (20 x 0.1 x 0.5 = 1.0): no entry.
    random15_.Returns(1.01f);
    flow::PickAttractEntry(-1);
    EXPECT_EQ(flow::GetModeControl()->attractEntry, 0);
}

TEST_F(TitleTest, TheTitleDemoUsesCursorTwentyFourThenWrapsAndCountsALap) {
    Game().demoCursorA = 24;
    Game().demoLapA = 4;
    entries_.Returns(3);
    randomA_.Returns(0.5f);
    StoreFloat(flow::kDemoDrawScaleAddress, 25.0f);  // draws index 12, code 13
    flow::SetUpTitleDemo();
    ASSERT_EQ(configure_.callCount(), 1u);
    EXPECT_EQ(configure_.calls()[0], std::make_tuple(1, 1, 12, 25, 1, 1, 13, 1, 1, 7));  // 4 mod 3 = 1
    EXPECT_EQ(Game().modeSetB, 1);
    EXPECT_EQ(Game().demoCursorA, 0);
    EXPECT_EQ(Game().demoLapA, 5);
    EXPECT_EQ(flow::GetModeControl()->requestedMode, 7);
}

TEST_F(TitleTest, TheTitleDemoDrawsAtMostSixtyFourTimesThenTakesTheFirstThatFits) {
    Game().demoCursorA = 0;
    randomA_.Returns(0.0f);  // always index 0: the first character itself
    StoreFloat(flow::kDemoDrawScaleAddress, 25.0f);
    unavailable_ = {3};  // index 2's code; code 2 is the partner
    flow::SetUpTitleDemo();
    EXPECT_EQ(randomA_.callCount(), 64u);
    ASSERT_EQ(configure_.callCount(), 1u);
    EXPECT_EQ(std::get<6>(configure_.calls()[0]), 4);  // codes 1 (first), 2 (partner), 3 (unavailable) skipped
}

TEST_F(TitleTest, WithNoOpponentAvailableThereIsNoDemo) {
    for (int32_t c = 1; c <= 25; ++c) unavailable_.insert(c);
    guest::testing::LogCapture log("core", spdlog::level::warn);
    GuestPtr<TaskNode> mode = StartTitle();
    mode->word44 = 420;
    Frame();
    EXPECT_EQ(configure_.callCount(), 0u);
    EXPECT_NE(flow::GetModeControl()->requestedMode, 7);
    EXPECT_NE(flow::GetModeControl()->requestedMode, -1);  // the default mode
    EXPECT_GE(log.CategoryLines().size(), 1u);
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(mode));
}

}  // namespace

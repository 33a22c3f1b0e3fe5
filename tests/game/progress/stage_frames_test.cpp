// Long runs of match frames with the stage loaded: the stage task, the stage
// model task, a transition held for its release, two name banners and a timed
// message allocate nothing on the host.
#include <gtest/gtest.h>

#include "game/camera/camera_work.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/tasks/scene_data.h"
#include "game/render/debugtext/debug_text.h"
#include "game/progress/match_banners.h"
#include "game/progress/stage_fixture.h"
#include "game/progress/transition.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/elements/paused_overlay.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "runtime/function_table.h"
#include "support/host_allocations.inc"

namespace game::progress {
namespace {

using guest::testing::FakeRoutine;

// What the drawing routines are replaced by for the counted frames: nothing,
// and nothing recorded.
void Quiet(guest::GuestContext& context, uint8_t*) { context.r3 = 0; }

class StageFramesTest : public testing::StageFixture {};

TEST_F(StageFramesTest, SixHundredMatchFramesAllocateNothing) {
    Start(4);
    Load();
    ASSERT_EQ(State(), kStageReady);
    ASSERT_TRUE(Stage()->stageModelTask);
    // The transition, up to its hold at state 3 (kind 3 waits for the release).
    FakeRoutine camera(&camera::IsCameraWorkDataReady);
    FakeRoutine textures(&render::LoadTextureSet);
    FakeRoutine overlay(&text::SpawnPausedOverlay);
    camera.Returns(1);
    flow::GetGameState()->byte12 = 1;  // two human players: the scene needs no data
    Transition()->currentModeFile = 39;
    Transition()->modeFileRecord.loaded = 1;
    framework::Scheduler()->current = parent_;
    StartTransition(3, 39);
    for (int f = 0; f < 400 && TransitionStateWord() != kTransitionReady; ++f) Frame();
    ASSERT_EQ(TransitionStateWord(), kTransitionReady);
    // Two banners and a timed message, drawn by routines that record nothing.
    for (GuestAddress routine : {GUEST_ADDRESS_OF(render::DebugPrint), GUEST_ADDRESS_OF(render::ResetDebugText),
                                 GUEST_ADDRESS_OF(text::SetTextLineHeight), GUEST_ADDRESS_OF(text::LookupText),
                                 GUEST_ADDRESS_OF(text::DrawTextLinesAt), GUEST_ADDRESS_OF(text::ResetTextLineHeight)})
        zuk::runtime::ReplaceRoutine(routine, &Quiet);
    g_bannerImageData.messageFadeStep = 0.125f;
    g_bannerImageData.messageTextTable = Alloc(64, 4);
    g_bannerImageData.bannerStopY = -1000.0f;
    g_bannerImageData.bannerSlideStep = 0.01f;
    g_bannerImageData.bannerLeaveStep = 0.0f;  // the banners stay on screen
    GuestAddress index = Alloc(4, 4);
    GuestAddress name = PlaceString("PLAYER");
    for (int8_t i : {int8_t{0}, int8_t{1}}) {
        Store8(index, static_cast<uint8_t>(i));
        ShowPlayerNameBanner(index, name);
    }
    GuestAddress record = Alloc(sizeof(fight::FighterRecord), 16);
    SpawnTimedMessage(record, 100000);
    Frame();

    guest::testing::StartCountingHostAllocations();
    for (int f = 0; f < 600; ++f) {
        Frame();
        for (uint8_t i : {uint8_t{0}, uint8_t{1}}) {
            Store8(index, i);
            PlayerNameBannerStep(index);
        }
    }
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(State(), kStageReady);
    EXPECT_EQ(TransitionStateWord(), kTransitionReady);
    EXPECT_GE(NameBanners()->counter[1], 600);
}

}  // namespace
}  // namespace game::progress

// 600 frames of the character viewer with each page open allocate nothing:
// neither through the game's allocation hook nor on the host. The neighbours
// the pages draw and play through answer without recording.
#include <atomic>
#include <vector>

#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/flow/viewer/character_viewer.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_loads.h"
#include "game/sound/voice_slots.h"
#include "game/text/text_tables.h"
#include "runtime/function_table.h"
#include "support/guest_fixture.h"
#include "support/host_allocations.h"
#include "viewer_block.h"
#include "game/sound/sound_requests.h"

namespace viewer_allocation_testing {

std::atomic<long> g_guestAllocations{0};
guest::GuestAddress g_text = 0, g_block = 0;

guest::GuestAddress CountingViewerAllocationHook(uint32_t, uint32_t) {
    g_guestAllocations.fetch_add(1);
    return 0;
}
GUEST_ROUTINE(CountingViewerAllocationHook);

void AnswerZero(guest::GuestContext& context, uint8_t*) {
    context.r3 = 0;
    context.f[1] = 0.0;
}
void AnswerText(guest::GuestContext& context, uint8_t*) { context.r3 = g_text; }
void AnswerBlock(guest::GuestContext& context, uint8_t*) { context.r3 = g_block; }
void AnswerScreen(guest::GuestContext& context, uint8_t*) { context.r3 = 7; }
void AnswerWindow(guest::GuestContext& context, uint8_t*) { context.r3 = 0x5000; }

}  // namespace viewer_allocation_testing

namespace game::flow {
namespace {

using namespace viewer_allocation_testing;

class ViewerAllocationTest : public guest::testing::GuestTest {
protected:
    ViewerAllocationTest() {
        g_viewerSceneImageData = ViewerSceneImageData{};
        g_viewerPagesImageData = ViewerPagesImageData{};
        g_viewerFreeLookImageData = ViewerFreeLookImageData{};
        ViewerPagesImageData& k = g_viewerPagesImageData;
        k.linePrefix = PlaceString("#p0123456789abcd");
        k.characterTexts = PlaceBytes("\x00\x00\x00\x07", 4);
        k.characterTextCount = 1;
        k.lineHeight = 5.0f;
        g_text = PlaceString("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\neleven\ntwelve");
        flow::GameState& game = *flow::GetGameState();
        game.controllingPlayer = fight::kFighterRecord0Address;
        f_ = fight::GetFighterRecord(0);
        f_->padNumber = 1;
        f_->characterId = 3;
        f_->colourA = 6;
        pad_ = input::BlockPadRecord(1);
        work_ = Alloc(sizeof(ViewerWork));
        flow::GetNamedArena(2)->base = work_;
        flow::GetNamedArena(2)->capacity = 0x400000;
        std::vector<std::vector<uint8_t>> parts(96, std::vector<uint8_t>{});
        parts[6] = std::vector<uint8_t>(72, 0);
        parts[35] = testing::ViewerVoiceTable(3, {2, 1, 0, 2});
        uint32_t size = 0;
        g_block = testing::PlaceViewerBlock(parts, size, [this](uint32_t n) { return Alloc(n); });
        flow::GetNamedArena(8)->base = g_block - 0x2ED000;
        flow::GetNamedArena(8)->capacity = int32_t(0x2ED000 + size);
        const camera::NodePtr node(Alloc(sizeof(camera::CameraNode)));
        const camera::BlendSetPtr set(Alloc(sizeof(camera::CameraBlendSet)));
        set->children[kViewerCameraChild] = node;
        camera::MainCameraController()->blendSet = set;
        // Set-up, menu, screens, windows, texts, prints and sounds answer
        // without recording.
        Replace(GUEST_ADDRESS_OF(progress::GetFixedScratchArea), &AnswerBlock);
        for (GuestAddress at :
             {GUEST_ADDRESS_OF(camera::SetupCameraFromDefaults), GUEST_ADDRESS_OF(camera::SwitchCameraChild),
              GUEST_ADDRESS_OF(fight::StartMatchTasks), GUEST_ADDRESS_OF(flow::StartCharacterScene),
              GUEST_ADDRESS_OF(sound::LoadCharacterSoundSets), GUEST_ADDRESS_OF(flow::SetSceneKindForMode),
              GUEST_ADDRESS_OF(frontend::FindScreenById), GUEST_ADDRESS_OF(frontend::RequestObjectClose),
              GUEST_ADDRESS_OF(render::DebugPrintCounted), GUEST_ADDRESS_OF(render::DebugPrintAtCounted),
              GUEST_ADDRESS_OF(render::DebugPrintAtStyledText), GUEST_ADDRESS_OF(render::DebugTextExtentCounted),
              GUEST_ADDRESS_OF(sound::StopPlayerSounds), GUEST_ADDRESS_OF(sound::PlayFighterVoiceLine),
              GUEST_ADDRESS_OF(sound::PlayFighterSound)})
            Replace(at, &AnswerZero);
        Replace(GUEST_ADDRESS_OF(frontend::OpenScreenForPad), &AnswerScreen);
        Replace(GUEST_ADDRESS_OF(frontend::SpawnScreenElementTask), &AnswerWindow);
        Replace(GUEST_ADDRESS_OF(text::LookupText), &AnswerText);
        Replace(GUEST_ADDRESS_OF(sound::GetVoiceLineText), &AnswerText);
    }
    ~ViewerAllocationTest() override {
        for (auto it = swaps_.rbegin(); it != swaps_.rend(); ++it) zuk::runtime::ReplaceRoutine(it->first, it->second);
    }
    void Replace(GuestAddress at, guest::GuestRoutine routine) {
        swaps_.push_back({at, zuk::runtime::ReplaceRoutine(at, routine)});
    }
    void Frame(uint32_t pressed = 0, uint32_t repeat = 0, uint32_t held = 0) {
        flow::GameState& game = *flow::GetGameState();
        pad_->pressed = pressed, pad_->repeat = repeat, pad_->held = held;
        RunCharacterViewer();
        game.stateFrames = game.stateFrames + 1;
    }
    GuestPtr<ViewerWork> Work() const { return GuestPtr<ViewerWork>(work_); }

    GuestPtr<fight::FighterRecord> f_;
    GuestPtr<input::PadInputRecord> pad_;
    GuestAddress work_ = 0;
    std::vector<std::pair<GuestAddress, guest::GuestRoutine>> swaps_;
};

TEST_F(ViewerAllocationTest, SixHundredFramesOfEachPageAllocateNothing) {
    flow::GetGameState()->stateFrames = 0;
    for (int i = 0; i <= kViewerMenuFrame; ++i) Frame();
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(CountingViewerAllocationHook));
    for (int32_t page = kViewerCharacterPage; page <= kViewerFreeLook; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(Work()->state, kViewerMenu);
        Viewer()->viewerChoice = int16_t(page);
        Frame();
        ASSERT_EQ(Work()->state, page);
        Work()->windowStatus = kWindowOpen;
        g_guestAllocations = 0;
        guest::testing::StartCountingHostAllocations();
        for (int n = 0; n < 600; ++n) {
            // Scrolls, steps, plays, hides and shows, turns of the view;
            // never the back bits.
            const uint32_t repeat = n % 7 == 0 ? 0x1000u : n % 11 == 0 ? 0x2000u : 0u;
            const uint32_t pressed = n % 13 == 0 ? 0x0040u : n % 97 == 0 ? 0x0004u : 0u;
            const uint32_t held = n % 5 == 0 ? 0x0200u | 0x0800u : 0x0100u;
            Frame(pressed, repeat, held);
            // The window's own task: an opening window opens, a hidden one closes.
            if (Work()->windowStatus == kWindowOpening) Work()->windowStatus = kWindowOpen;
            else if (Work()->window == 0 && Work()->windowStatus == kWindowOpen) Work()->windowStatus = kWindowClosed;
        }
        EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
        EXPECT_EQ(g_guestAllocations.load(), 0);
        EXPECT_EQ(Work()->state, page);
        // Back to the menu.
        Frame(0x4000);
        ASSERT_EQ(Work()->state, kViewerReturning);
        Work()->windowStatus = kWindowClosed;
        Frame();
    }
    Store32(platform::kAllocationHook, 0);
}

}  // namespace
}  // namespace game::flow

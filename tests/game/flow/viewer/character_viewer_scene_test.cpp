// The character viewer's scene handler: the set-up on the first frame, the
// quiet frames before the menu, turning, the menu's choices while the menu is
// still closing, the return to the menu, leaving, and an arena without room.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/flow/viewer/character_viewer.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match_records.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/input/pad_state.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_loads.h"
#include "game/sound/voice_slots.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"
#include "viewer_block.h"
#include "game/sound/sound_requests.h"

namespace game::flow {
namespace {

using guest::testing::FakeRoutine;

constexpr int32_t kCharacter = 3;

std::vector<uint8_t> PresetBytes(float base) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 18; ++i) {
        uint32_t bits;
        const float v = base + float(i);
        std::memcpy(&bits, &v, 4);
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8_t(bits >> s));
    }
    return bytes;
}

class CharacterViewerSceneTest : public guest::testing::GuestTest {
protected:
    CharacterViewerSceneTest() {
        g_viewerSceneImageData = ViewerSceneImageData{};
        g_viewerPagesImageData = ViewerPagesImageData{};
        g_viewerFreeLookImageData = ViewerFreeLookImageData{};
        flow::GameState& game = *flow::GetGameState();
        game.controllingPlayer = fight::kFighterRecord0Address;
        game.stateFrames = 0;
        game.word15C = 0;
        f_ = fight::GetFighterRecord(0);
        f_->fighterIndex = 0;
        f_->padNumber = 1;
        f_->characterId = kCharacter;
        f_->colourA = 6;
        pad_ = input::BlockPadRecord(1);
        // Arena 2 holds the record; the banks' loads are faked, so its room is
        // only said.
        work_ = GuestPtr<ViewerWork>(Alloc(sizeof(ViewerWork) + 64));
        std::memset(HostPtr(work_.Address() + sizeof(ViewerWork)), 0xAB, 64);
        flow::GetNamedArena(2)->base = work_.Address();
        flow::GetNamedArena(2)->capacity = 0x400000;
        // The data block: presets for key 6, the voice lists of character 3.
        std::vector<std::vector<uint8_t>> parts(96, std::vector<uint8_t>{});
        parts[6] = PresetBytes(100.0f);
        parts[32 + kCharacter] = testing::ViewerVoiceTable(3, {2, 1, 0, 2});
        parts[64 + kCharacter] = testing::ViewerVoiceTable(1, {0});
        uint32_t size = 0;
        block_ = testing::PlaceViewerBlock(parts, size, [this](uint32_t n) { return Alloc(n); });
        flow::GetNamedArena(8)->base = block_ - 0x2ED000;
        flow::GetNamedArena(8)->capacity = int32_t(0x2ED000 + size);
        scratch_.Returns(block_);
        // The camera's child 5.
        node_ = camera::NodePtr(Alloc(sizeof(camera::CameraNode)));
        set_ = camera::BlendSetPtr(Alloc(sizeof(camera::CameraBlendSet)));
        camera::MainCameraController()->blendSet = set_;
        switch_.Invokes([this](camera::ControllerPtr, int32_t) {
            set_->children[5] = node_;
            return node_;
        });
        if (GuestPtr<render::LightEnvironment> light = render::LightEnvironmentPointer()) light->characterSceneFlag = 0;
        light_ = Alloc(sizeof(render::LightEnvironment));
        Store32(render::kLightEnvironmentPointerAddress, light_);
        open_.ReturnsInOrder({7});
        open_.Returns(8);
        spawn_.Returns(0x5000);
        lookup_.Returns(PlaceString("a\nb"));
    }
    // Runs frame `frame` of the state with the pad's pressed word.
    void Frame(int32_t frame, uint32_t pressed = 0) {
        flow::GetGameState()->stateFrames = frame;
        pad_->pressed = pressed;
        EXPECT_EQ(RunCharacterViewer(), 0);
    }
    void RunToMenu() {
        for (int32_t i = 0; i <= kViewerMenuFrame; ++i) Frame(i);
    }
    bool TailIntact() const {
        for (uint32_t i = 0; i < 64; ++i)
            if (Load8(work_.Address() + sizeof(ViewerWork) + i) != 0xAB) return false;
        return true;
    }

    GuestPtr<fight::FighterRecord> f_;
    GuestPtr<input::PadInputRecord> pad_;
    GuestPtr<ViewerWork> work_;
    GuestAddress block_ = 0, light_ = 0;
    camera::NodePtr node_;
    camera::BlendSetPtr set_;
    FakeRoutine<decltype(progress::GetFixedScratchArea)> scratch_{&progress::GetFixedScratchArea};
    FakeRoutine<decltype(camera::SetupCameraFromDefaults)> setup_{&camera::SetupCameraFromDefaults};
    FakeRoutine<decltype(camera::SwitchCameraChild)> switch_{&camera::SwitchCameraChild};
    FakeRoutine<decltype(fight::StartMatchTasks)> tasks_{&fight::StartMatchTasks};
    FakeRoutine<decltype(flow::StartCharacterScene)> scene_{&flow::StartCharacterScene};
    FakeRoutine<decltype(sound::LoadCharacterSoundSets)> banks_{&sound::LoadCharacterSoundSets};
    FakeRoutine<decltype(fight::SetFighterShortVariable)> short_{&fight::SetFighterShortVariable};
    FakeRoutine<decltype(flow::SetSceneKindForMode)> kind_{&flow::SetSceneKindForMode};
    FakeRoutine<decltype(frontend::OpenScreenForPad)> open_{&frontend::OpenScreenForPad};
    FakeRoutine<decltype(frontend::FindScreenById)> find_{&frontend::FindScreenById};
    FakeRoutine<decltype(flow::StartFightersForMatch)> leave_{&flow::StartFightersForMatch};
    FakeRoutine<decltype(frontend::SpawnScreenElementTask)> spawn_{&frontend::SpawnScreenElementTask};
    FakeRoutine<decltype(frontend::RequestObjectClose)> close_{&frontend::RequestObjectClose};
    FakeRoutine<decltype(text::LookupText)> lookup_{&text::LookupText};
    FakeRoutine<decltype(render::DebugPrintCounted)> print_{&render::DebugPrintCounted};
    FakeRoutine<decltype(render::DebugPrintAtCounted)> printAt_{&render::DebugPrintAtCounted};
    FakeRoutine<decltype(render::DebugTextExtentCounted)> extent_{&render::DebugTextExtentCounted};
};

// ---- the set-up ----

TEST_F(CharacterViewerSceneTest, TheFirstFrameClearsTheRecordAndAPendingChoiceAndSetsTheSceneUp) {
    std::memset(HostPtr(work_.Address()), 0xCD, sizeof(ViewerWork));
    Viewer()->viewerChoice = 3;
    Viewer()->menuStartItem = 4;
    Frame(0);
    EXPECT_TRUE(TailIntact());
    EXPECT_EQ(Viewer()->viewerChoice, 0);
    EXPECT_EQ(Viewer()->menuStartItem, 0);
    EXPECT_EQ(Viewer()->optionWord, 1);
    EXPECT_EQ(work_->state, kViewerMenu);
    EXPECT_EQ(work_->window, 0u);
    EXPECT_EQ(work_->selection, 0);
    EXPECT_EQ(Load8(work_.Address() + offsetof(ViewerWork, text)), 0u);
    EXPECT_EQ(Load8(work_.Address() + sizeof(ViewerWork) - 1), 0u);
    EXPECT_EQ(GuestPtr<render::LightEnvironment>(light_)->characterSceneFlag, 1u);
    EXPECT_EQ(tasks_.callCount(), 1u);
    ASSERT_EQ(scene_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(scene_.calls()[0]), fight::kFighterRecord0Address);
    // Presets for key 6 and the voice list of set 0: 4 items of 3 entries.
    EXPECT_EQ(work_->presets, block_ + Load32(block_ + 4 + 4 * 6));
    EXPECT_EQ(work_->itemCount, 4u);
    EXPECT_EQ(Load32(work_->voiceEntries - 4), 3u);
    // The camera: child 5 built as the pad orbit class, shown, set from preset 0.
    ASSERT_EQ(setup_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(setup_.calls()[0]), kViewerCameraChild);
    EXPECT_EQ(std::get<1>(switch_.calls()[0]), kViewerCameraChild);
    EXPECT_FLOAT_EQ(node_->targetPitch, 100.0f);
    EXPECT_FLOAT_EQ(node_->targetYaw, 101.0f);
    EXPECT_FLOAT_EQ(node_->targetRoll, 0.0f);
    EXPECT_FLOAT_EQ(node_->targetLookAt.x, 102.0f);
    EXPECT_FLOAT_EQ(node_->targetLookAt.y, 103.0f);
    EXPECT_FLOAT_EQ(node_->targetLookAt.z, 104.0f);
    EXPECT_FLOAT_EQ(node_->targetDistance, 105.0f);
    EXPECT_EQ(node_->groundMode, 2);
    EXPECT_FLOAT_EQ(node_->floorHeight, 0.5f);
    EXPECT_EQ(node_->enabled, 0);
    // Facing and the turn's ends at the start facing; the banks after the record.
    const ViewerStartPlace place = g_viewerSceneImageData.places[1];
    EXPECT_FLOAT_EQ(f_->yaw, place.facing);
    EXPECT_FLOAT_EQ(work_->turnFrom, place.facing);
    EXPECT_FLOAT_EQ(work_->turnTo, place.facing);
    ASSERT_EQ(banks_.callCount(), 1u);
    const GuestAddress banks = std::get<1>(banks_.calls()[0]);
    EXPECT_EQ(banks % 2048, 0u);
    EXPECT_GE(banks, work_.Address() + sizeof(ViewerWork));
    EXPECT_LT(banks, work_.Address() + sizeof(ViewerWork) + 2048);
    // A later frame sets nothing up again.
    Frame(1);
    EXPECT_EQ(tasks_.callCount(), 1u);
    EXPECT_EQ(banks_.callCount(), 1u);
}

TEST_F(CharacterViewerSceneTest, TheStartPlaceFollowsTheFightersKeyAndIsKeptEveryFrame) {
    const ViewerSceneImageData& k = g_viewerSceneImageData;
    struct Case {
        int16_t key;
        ViewerStartPlace place;
    };
    const Case cases[] = {{5, k.places[0]},  {15, k.places[0]}, {6, k.places[1]}, {18, k.places[2]},
                          {20, k.places[3]}, {7, {}},           {-1, {}},         {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        f_->colourA = c.key;
        Frame(0);
        EXPECT_FLOAT_EQ(work_->startPosition.x, c.place.x);
        EXPECT_FLOAT_EQ(work_->startPosition.y, 0.0f);
        EXPECT_FLOAT_EQ(work_->startPosition.z, c.place.z);
        EXPECT_FLOAT_EQ(work_->startPosition.w, 1.0f);
        EXPECT_FLOAT_EQ(f_->yaw, c.place.facing);
        f_->bodyX = 99.0f, f_->position[0] = 98.0f, f_->bodyZ = 97.0f, f_->position[2] = 96.0f;
        Frame(1);
        EXPECT_FLOAT_EQ(f_->bodyX, c.place.x);
        EXPECT_FLOAT_EQ(f_->position[0], c.place.x);
        EXPECT_FLOAT_EQ(f_->bodyZ, c.place.z);
        EXPECT_FLOAT_EQ(f_->position[2], c.place.z);
    }
    // Short variable 8 is written with 2 in mode 4 on every frame.
    ASSERT_EQ(short_.callCount(), 2u * std::size(cases));
    for (const auto& call : short_.calls()) {
        EXPECT_EQ(std::get<1>(call), 8);
        EXPECT_EQ(std::get<2>(call), 2);
        EXPECT_EQ(std::get<3>(call), 4);
    }
}

TEST_F(CharacterViewerSceneTest, VoiceSetOneAndCharacter24ChooseTheirEntriesAndOptionWord) {
    flow::GetGameState()->word15C = 1;
    Frame(0);
    EXPECT_EQ(work_->itemCount, 1u);
    EXPECT_EQ(Viewer()->optionWord, 1);
    f_->characterId = 24;
    Frame(0);
    EXPECT_EQ(Viewer()->optionWord, 0);
    EXPECT_EQ(work_->itemCount, 0u);  // no table for character 24: an empty list
}

TEST_F(CharacterViewerSceneTest, NothingAnswersBeforeFrameTenWhenTheMenuOpens) {
    Frame(0);
    for (int32_t i = 1; i < kViewerMenuFrame; ++i) {
        Viewer()->viewerChoice = 2;
        Frame(i, kViewerTurnLeft);
    }
    EXPECT_FLOAT_EQ(work_->turnProgress, 0.0f);
    EXPECT_EQ(work_->state, kViewerMenu);
    EXPECT_EQ(open_.callCount(), 0u);
    EXPECT_EQ(kind_.callCount(), 0u);
    Viewer()->viewerChoice = 0;
    Frame(kViewerMenuFrame);
    ASSERT_EQ(kind_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(kind_.calls()[0]), flow::kSceneKindWordAddress);
    EXPECT_EQ(std::get<1>(kind_.calls()[0]), 3);
    ASSERT_EQ(open_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(open_.calls()[0]), pad_.Address());
    EXPECT_EQ(work_->menuScreen, 7);
}

TEST_F(CharacterViewerSceneTest, AMenuThatCannotOpenLeavesItsResultAndTheMenuState) {
    open_.ReturnsInOrder({-1});
    RunToMenu();
    EXPECT_EQ(work_->menuScreen, -1);
    EXPECT_EQ(work_->state, kViewerMenu);
    Frame(11);
    EXPECT_EQ(open_.callCount(), 1u);
}

// ---- turning ----

TEST_F(CharacterViewerSceneTest, ATurnStartsOnlyWhenNoneRunsAndEasesToItsEnd) {
    ViewerSceneImageData& k = g_viewerSceneImageData;
    k.turnStep = 0.25f, k.turnRate = 0.25f;
    input::PadTime()->frameStep = 1.0f;
    RunToMenu();
    const float start = f_->yaw;
    Frame(11, kViewerTurnRight);
    EXPECT_FLOAT_EQ(work_->turnProgress, 1.0f);
    EXPECT_FLOAT_EQ(work_->turnFrom, start);
    EXPECT_FLOAT_EQ(work_->turnTo, start + 0.25f);
    EXPECT_FLOAT_EQ(f_->vectorA[1], k.turnStartValue);  // +10584
    // While the turn runs another press does nothing.
    std::vector<float> facings;
    for (int32_t i = 12; i < 16; ++i) {
        Frame(i, i < 15 ? kViewerTurnLeft : 0u);
        facings.push_back(f_->yaw);
    }
    EXPECT_FLOAT_EQ(work_->turnTo, start + 0.25f);
    EXPECT_FLOAT_EQ(work_->turnProgress, 0.0f);
    for (int i = 0; i < 4; ++i) {
        const float progress = 1.0f - 0.25f * float(i + 1);
        EXPECT_NEAR(facings[i], start + 0.25f * framework::native::AngleSin((1.0f - progress) * 0.25f), 1e-5f) << i;
    }
    // Done: a left turn starts from where the fighter faces now.
    Frame(16, kViewerTurnLeft);
    EXPECT_FLOAT_EQ(work_->turnFrom, facings.back());
    EXPECT_FLOAT_EQ(work_->turnTo, facings.back() - 0.25f);
}

TEST_F(CharacterViewerSceneTest, TheTurnStillRunsWhileAPageIsOpen) {
    g_viewerSceneImageData.turnRate = 0.5f;
    input::PadTime()->frameStep = 1.0f;
    RunToMenu();
    Frame(11, kViewerTurnLeft);
    Viewer()->viewerChoice = 1;
    Frame(12);
    EXPECT_EQ(work_->state, kViewerCharacterPage);
    EXPECT_FLOAT_EQ(work_->turnProgress, 0.5f);
    Frame(13, kViewerTurnRight);  // pages take no turn
    EXPECT_FLOAT_EQ(work_->turnProgress, 0.0f);
    EXPECT_FLOAT_EQ(work_->turnTo, work_->turnFrom - g_viewerSceneImageData.turnStep);
}

// ---- the menu's choices ----

TEST_F(CharacterViewerSceneTest, APageStartsOnlyOnceTheMenuHasClosed) {
    for (int32_t choice = 1; choice <= 4; ++choice) {
        SCOPED_TRACE(choice);
        spawn_.Returns(0x5000);
        RunToMenu();
        const uint32_t spawned = spawn_.callCount();
        Viewer()->viewerChoice = int16_t(choice);
        find_.Returns(1);  // still closing
        Frame(11);
        EXPECT_EQ(work_->state, choice);
        EXPECT_EQ(Viewer()->viewerChoice, choice);
        EXPECT_EQ(spawn_.callCount(), spawned);
        EXPECT_EQ(std::get<0>(find_.calls().back()), int32_t(work_->menuScreen));
        find_.Returns(0);
        Frame(12);
        EXPECT_EQ(Viewer()->viewerChoice, 0);
        EXPECT_EQ(work_->entered, 1);  // the page's entry ran in the same call
        EXPECT_EQ(spawn_.callCount(), spawned + 1);
    }
}

TEST_F(CharacterViewerSceneTest, ChoiceFiveLeavesAtOnceEvenDuringAPageOrATurn) {
    RunToMenu();
    Frame(11, kViewerTurnLeft);
    Viewer()->viewerChoice = 3;
    Frame(12);
    ASSERT_EQ(work_->state, kViewerVoiceList);
    fight::GetFighterRecord(1)->word4BDC = 0;
    Viewer()->viewerChoice = 5;
    find_.Returns(1);
    const uint32_t spawned = spawn_.callCount(), found = find_.callCount();
    Frame(13);
    EXPECT_EQ(f_->word4BDC, 2);
    EXPECT_EQ(fight::GetFighterRecord(1)->word4BDC, 2);
    ASSERT_EQ(leave_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(leave_.calls()[0]), 2);
    EXPECT_EQ(std::get<1>(leave_.calls()[0]), -1);
    EXPECT_EQ(spawn_.callCount(), spawned);
    EXPECT_EQ(find_.callCount(), found);
}

// ---- back to the menu ----

TEST_F(CharacterViewerSceneTest, ReturningWaitsForTheWindowAndRetriesAMenuThatCannotOpen) {
    RunToMenu();
    Viewer()->viewerChoice = 1;
    Viewer()->viewerCursor = 0;
    Frame(11);
    work_->windowStatus = kWindowOpen;
    pad_->repeat = 0;
    Frame(12, 0x4000);  // back
    ASSERT_EQ(work_->state, kViewerReturning);
    node_->targetPitch = 0.0f, node_->targetDistance = 0.0f;
    Viewer()->viewerCursor = 2;
    Frame(13);  // the entry: preset 0 again; the window is still closing
    EXPECT_FLOAT_EQ(node_->targetPitch, 100.0f);
    EXPECT_FLOAT_EQ(node_->targetDistance, 105.0f);
    EXPECT_EQ(work_->state, kViewerReturning);
    EXPECT_EQ(open_.callCount(), 1u);
    work_->windowStatus = kWindowClosed;
    open_.ReturnsInOrder({-1});
    Frame(14);
    EXPECT_EQ(work_->state, kViewerReturning);
    EXPECT_EQ(work_->window, 0u);
    EXPECT_EQ(Viewer()->menuStartItem, 2);
    EXPECT_EQ(work_->menuScreen, -1);
    Frame(15);
    EXPECT_EQ(work_->state, kViewerMenu);
    EXPECT_EQ(work_->menuScreen, 8);
    EXPECT_EQ(open_.callCount(), 3u);
    EXPECT_EQ(std::get<1>(kind_.calls().back()), 3);
}

// ---- loaded data and the arena ----

TEST_F(CharacterViewerSceneTest, AnArenaWithoutRoomOnlyKeepsTheFighterInPlace) {
    struct Case {
        const char* what;
        GuestAddress base;
        int32_t capacity;
    };
    const Case cases[] = {
        {"no base", 0, 0x400000},
        {"no capacity", work_.Address(), 0},
        {"room for the record but not the banks", work_.Address(), int32_t(sizeof(ViewerWork) + 3 * 665600 - 1)},
    };
    guest::testing::LogCapture log("game");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flow::GetNamedArena(2)->base = c.base;
        flow::GetNamedArena(2)->capacity = c.capacity;
        std::memset(HostPtr(work_.Address()), 0xCD, sizeof(ViewerWork));
        f_->bodyX = 50.0f;
        for (int32_t i = 0; i <= 12; ++i) Frame(i, kViewerTurnLeft);
        EXPECT_EQ(Load8(work_.Address()), 0xCDu);
        EXPECT_FLOAT_EQ(f_->bodyX, g_viewerSceneImageData.places[1].x);
    }
    EXPECT_EQ(tasks_.callCount(), 0u);
    EXPECT_EQ(open_.callCount(), 0u);
    EXPECT_EQ(banks_.callCount(), 0u);
    EXPECT_LE(log.CategoryLines().size(), 1u);
    // Fighter 1 looks in arena 1.
    flow::GetGameState()->controllingPlayer = fight::kFighterRecord1Address;
    fight::GetFighterRecord(1)->fighterIndex = 1;
    fight::GetFighterRecord(1)->padNumber = 1;
    flow::GetNamedArena(1)->base = work_.Address();
    flow::GetNamedArena(1)->capacity = 0x400000;
    Frame(0);
    EXPECT_EQ(tasks_.callCount(), 1u);
    EXPECT_EQ(Load8(work_.Address()), 0u);
}

TEST_F(CharacterViewerSceneTest, ABlockPastArenaEightGivesNoPresetsAndAnEmptyList) {
    flow::GetNamedArena(8)->capacity = int32_t(0x2ED000 + 40);
    node_->targetPitch = -1.0f;
    Frame(0);
    EXPECT_EQ(work_->presets, 0u);
    EXPECT_EQ(work_->itemCount, 0u);
    EXPECT_FLOAT_EQ(node_->targetPitch, -1.0f);  // no preset: the camera keeps its targets
    flow::GetNamedArena(8)->base = 0;
    Frame(0);
    EXPECT_EQ(work_->presets, 0u);
    // The voice list of an empty table opens, shows nothing and closes.
    RunToMenu();
    Viewer()->viewerChoice = 3;
    Frame(11);
    work_->windowStatus = kWindowOpen;
    pad_->repeat = 0x1000;
    Frame(12, 0x0040);
    EXPECT_EQ(work_->selection, 0);
    Frame(13, 0x4000);
    EXPECT_EQ(work_->state, kViewerReturning);
}

TEST_F(CharacterViewerSceneTest, AVoiceTableAtAnOddPlacePlaysTheEntryItNames) {
    std::vector<std::vector<uint8_t>> parts(96, std::vector<uint8_t>{});
    parts[6] = PresetBytes(100.0f);
    parts[7] = {0xEE};  // the voice table starts one byte past a word
    parts[32 + kCharacter] = {0, 0, 0, 2, 0x12, 0x34, 0x00, 0x05, 0x00, 0x21, 0x00, 0x07, 0, 1, 0, 1};
    uint32_t size = 0;
    block_ = testing::PlaceViewerBlock(parts, size, [this](uint32_t n) { return Alloc(n); });
    flow::GetNamedArena(8)->base = block_ - 0x2ED000;
    flow::GetNamedArena(8)->capacity = int32_t(0x2ED000 + size);
    scratch_.Returns(block_);
    FakeRoutine<decltype(sound::PlayFighterSound)> play(&sound::PlayFighterSound);
    FakeRoutine<decltype(sound::StopPlayerSounds)> stop(&sound::StopPlayerSounds);
    FakeRoutine<decltype(sound::GetVoiceLineText)> name(&sound::GetVoiceLineText);
    RunToMenu();
    EXPECT_EQ(work_->voiceEntries % 2, 1u);
    Viewer()->viewerChoice = 3;
    Frame(11);
    work_->windowStatus = kWindowOpen;
    Frame(12, 0x0040);
    ASSERT_EQ(play.callCount(), 1u);
    EXPECT_EQ(std::get<1>(play.calls()[0]), 0x21);
    EXPECT_EQ(std::get<2>(play.calls()[0]), 7);
}

TEST_F(CharacterViewerSceneTest, AFighterWithoutAPadRecordOpensNoMenuAndTakesNoTurn) {
    f_->padNumber = -1;
    open_.Invokes([](GuestAddress pad) { return pad ? 7 : -1; });
    RunToMenu();
    EXPECT_EQ(std::get<0>(open_.calls()[0]), 0u);
    EXPECT_EQ(work_->menuScreen, -1);
    Frame(11);
    EXPECT_FLOAT_EQ(work_->turnProgress, 0.0f);
}

TEST_F(CharacterViewerSceneTest, NoControllingFighterDoesNothing) {
    flow::GetGameState()->controllingPlayer = 0;
    std::memset(HostPtr(work_.Address()), 0xCD, sizeof(ViewerWork));
    Frame(0);
    EXPECT_EQ(Load8(work_.Address()), 0xCDu);
    EXPECT_EQ(short_.callCount(), 0u);
}

// ---- through the scene state machine ----

TEST_F(CharacterViewerSceneTest, TheStateMachineRunsTheViewerOnceAFrameInItsState) {
    Store32(flow::kSceneStateHandlerTableAddress + 4 * kCharacterViewerSceneState,
            GUEST_ADDRESS_OF(RunCharacterViewer));
    flow::GameState& game = *flow::GetGameState();
    game.sceneState = kCharacterViewerSceneState;
    game.stateFrames = -1;
    game.sceneHold = 0;
    for (int i = 0; i <= kViewerMenuFrame; ++i) flow::RunSceneStateMachine();
    EXPECT_EQ(game.stateFrames, kViewerMenuFrame);
    EXPECT_EQ(tasks_.callCount(), 1u);
    EXPECT_EQ(open_.callCount(), 1u);
    EXPECT_EQ(short_.callCount(), uint32_t(kViewerMenuFrame + 1));
}

}  // namespace
}  // namespace game::flow

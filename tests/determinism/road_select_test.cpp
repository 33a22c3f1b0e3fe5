// The road's selection leg on the fixture game, with no fake: after the
// boot, versus (game mode 3) with the computer on side 2; the game's own way
// back to the fighter selection asks for mode 10, and the mode manager
// starts the mode table's selection (the match session and its screen). Side
// 1 chooses a character (the cursor one cell right, confirm, the level
// confirmed) and the stage chooser a stage (a page turned while the carousel
// spins in, confirm) by pad; the stage's load starts, the session switches
// its mode task to the match (mode 7), whose start brings the chosen fighters
// in. Two runs with other heap and stack fills hash alike every frame.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include "game/frontend/selection/picker_objects.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/flow/match/match_start.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_task.h"
#include "game/frontend/selection/drawing/selection_labels.h"
#include "game/frontend/selection/drawing/selection_panels.h"
#include "game/frontend/selection/drawing/selection_presentation.h"
#include "game/frontend/selection/drawing/selection_sprites.h"
#include "game/frontend/selection/drawing/selection_stage_preview.h"
#include "game/frontend/selection/selection_cells.h"
#include "game/frontend/selection/selection_frame.h"
#include "game/frontend/selection/selection_grid.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_prompts.h"
#include "game/frontend/selection/selection_session.h"
#include "game/frontend/selection/selection_side_item.h"
#include "game/frontend/selection/selection_sides.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match/mode_start.h"
#include "game/flow/scene_records.h"
#include "game/framework/task.h"
#include "game/frontend/selection/select_resident.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/flow/modes/memory_modes.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/state_hash.h"
#include "runtime/input/input.h"
#include "support/child_run.h"
#include "tools/fixture_game/select_files.h"

namespace road_select_testing {

using namespace game;
using frontend::SelectionScreenTask;

constexpr int kLegFrames = 600;

// The selection screen's task node, or 0.
GuestPtr<SelectionScreenTask> FindScreen() {
    GuestPtr<framework::TaskManager> manager = framework::Scheduler()->manager;
    const GuestAddress descriptor = frontend::g_selectionImageData.selectionScreenDescriptor;
    for (uint32_t i = 0; i < manager->nodeCount; ++i) {
        GuestPtr<framework::TaskNode> n(manager->nodes.Address() + i * uint32_t(sizeof(framework::TaskNode)));
        if (!framework::IsFreeTask(n) && n->descriptor.Address() == descriptor)
            return GuestPtr<SelectionScreenTask>(n.Address());
    }
    return GuestPtr<SelectionScreenTask>();
}

// The pad scripts of the two sides, a press on the frame it is given
// (counted from the leg's start): side 1 on pad 0 moves the cursor one cell
// right (the kicker) and confirms it and its level; side 2 on pad 1 joins
// with a confirm (the first free pad that confirms), which takes the cell it
// stands on (the boxer), and confirms its level; it then chooses the stage
// (in versus the chooser is the side the player seat does not name): a page
// while the carousel spins in (stage 1), then confirm.
struct Press {
    int frame;
    int pad;
    uint16_t buttons;
};
constexpr Press kScript[] = {
    {60, 0, zuk::input::kDpadRight}, {80, 0, zuk::input::kButtonA},  {100, 0, zuk::input::kButtonA},
    {120, 1, zuk::input::kButtonA},  {140, 1, zuk::input::kButtonA}, {190, 1, zuk::input::kDpadDown},
    {260, 1, zuk::input::kButtonA},
};

struct Leg {
    bool started = false;
    // The mode table's start and update routines of the selection and the match.
    GuestAddress selectionRoutines[2] = {}, matchRoutines[2] = {};
    int32_t modeAtStart = -1;
    int selectionFrame = -1, matchFrame = -1;
    uint32_t statesSeen = 0;  // a bit per screen state that ran
    int16_t chosenCells[2] = {-1, -1}, chosenCharacters[2] = {-1, -1}, chosenStage = -1, stageChooser = -1;
    int32_t stageAtMatch = -1;
    int32_t sessionOutcome = 0;
    uint32_t matchTask = 0, selectionTask = 0;
    int32_t sceneAtEnd = -1, matchPhaseAtEnd = -1;
    uint32_t memoryModeAtEnd = 0;
    int16_t fighterCharacters[2] = {-1, -1};
    int32_t fighterLoads[2] = {0, 0};
    int frames = 0;
    std::array<uint64_t, kLegFrames> hashes{};
};

Leg RunLeg(int fillByte) {
    Leg r;
    zuk::input::ClearSources();
    auto pads = std::make_shared<zuk::input::ScriptedSource>();
    zuk::input::AddSource(pads);
    pads->SetGamepad(0, {});
    pads->SetGamepad(1, {});
    matchrun::WorldOptions options;
    options.bootOnly = true;
    options.fillByte = fillByte;
    matchrun::MatchWorld world(options);
    r.started = world.ok();
    if (!r.started) return r;
    r.modeAtStart = flow::GetModeControl()->currentMode;
    r.selectionRoutines[0] = flow::GetModeStartRoutine(flow::kFlowModeSelection);
    r.selectionRoutines[1] = flow::GetModeUpdateRoutine(flow::kFlowModeSelection);
    r.matchRoutines[0] = flow::GetModeStartRoutine(flow::kFlowModeMatch);
    r.matchRoutines[1] = flow::GetModeUpdateRoutine(flow::kFlowModeMatch);
    // The leg's start, as the hub's versus entry leaves the game: versus
    // begun, and the fighter selection asked for by the game's own routine
    // with the controlling pad's side (both fighters pad-played); the save's
    // progress in (the start menu's load of it marks it ready).
    flow::BeginGameMode(flow::kGameModeVersus, 0);
    flow::StartFightersForMatch(2, 0);
    guest::Store32(progress::kProgressReadyAddress, 1);
    const matchrun::MarkBytes marks = {0xA5, 0x5A};
    for (int f = 0; f < kLegFrames; ++f) {
        zuk::input::Gamepad g[2];
        for (const Press& p : kScript)
            if (p.frame == f) g[p.pad].buttons = p.buttons;
        pads->SetGamepad(0, g[0]);
        pads->SetGamepad(1, g[1]);
        world.StepFrame();
        GuestPtr<SelectionScreenTask> screen;
        const flow::ModeControl& m = *flow::GetModeControl();
        screen = FindScreen();
        if (screen) {
            if (r.selectionFrame < 0) {
                r.selectionFrame = f;
                r.selectionTask = m.modeTask.Address();
            }
            r.statesSeen |= 1u << (uint32_t(screen->state) & 31);
            for (int s = 0; s < 2; ++s) {
                r.chosenCells[s] = screen->sidePanel[s]->current;
                r.chosenCharacters[s] = fight::GetFighterRecord(s)->gridRowShown;
            }
            if (screen->state == 5) {
                r.chosenStage = screen->stageList->current;
                r.stageChooser = screen->stageChooserSide;
            }
        }
        if (m.currentMode == flow::kFlowModeMatch && r.matchFrame < 0) {
            r.matchFrame = f;
            r.matchTask = m.modeTask.Address();
            r.stageAtMatch = flow::CurrentStage()->stageKind;
        }
        if (m.currentMode == flow::kFlowModeSelection && m.modeTask)
            r.sessionOutcome = GuestPtr<frontend::MatchSessionTask>(m.modeTask.Address())->matchOutcome;
        r.hashes[size_t(f)] = matchrun::StateHash(marks);
        r.frames = f + 1;
    }
    r.sceneAtEnd = flow::GetGameState()->sceneState;
    r.matchPhaseAtEnd = flow::GetGameState()->matchPhase;
    r.memoryModeAtEnd = guest::Load32(flow::kMemoryModeAddress);
    for (int i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> fr = fight::GetFighterRecord(i);
        r.fighterCharacters[i] = fr->characterId;
        r.fighterLoads[i] = fr->loadState1 * 100 + fr->loadState2 * 10 + fr->loadState3;
    }
    return r;
}

class RoadSelect : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        legs_ = new std::array<Leg, 2>{guest::testing::RunInChildProcess<Leg>([] { return RunLeg(0xA5); }),
                                       guest::testing::RunInChildProcess<Leg>([] { return RunLeg(0x5A); })};
    }
    static void TearDownTestSuite() {
        delete legs_;
        legs_ = nullptr;
    }
    static const Leg& First() { return (*legs_)[0]; }
    static std::array<Leg, 2>* legs_;
};
std::array<Leg, 2>* RoadSelect::legs_ = nullptr;

// The fixture names the routines registered without a console address by
// their placeholders, which the build's function table gives them.
TEST(RoadSelectData, TheFixtureNamesEachRoutineWhereTheTableRegistersIt) {
    const struct {
        const char* name;
        GuestAddress registered;
    } kRoutines[] = {
        {"game::frontend::RunSelectionScreen", GUEST_ADDRESS_OF(frontend::RunSelectionScreen)},
        {"game::frontend::StartGridCell", GUEST_ADDRESS_OF(frontend::StartGridCell)},
        {"game::frontend::UpdateGridCell", GUEST_ADDRESS_OF(frontend::UpdateGridCell)},
        {"game::frontend::StartValueLabel", GUEST_ADDRESS_OF(frontend::StartValueLabel)},
        {"game::frontend::UpdateValueLabel", GUEST_ADDRESS_OF(frontend::UpdateValueLabel)},
        {"game::frontend::StartSideItem", GUEST_ADDRESS_OF(frontend::StartSideItem)},
        {"game::frontend::UpdateSideItem", GUEST_ADDRESS_OF(frontend::UpdateSideItem)},
        {"game::frontend::StartSideModePanel", GUEST_ADDRESS_OF(frontend::StartSideModePanel)},
        {"game::frontend::UpdateLevelPanel", GUEST_ADDRESS_OF(frontend::UpdateLevelPanel)},
        {"game::frontend::StartSidePrompt", GUEST_ADDRESS_OF(frontend::StartSidePrompt)},
        {"game::frontend::UpdateSidePrompt", GUEST_ADDRESS_OF(frontend::UpdateSidePrompt)},
        {"game::frontend::StartStagePreview", GUEST_ADDRESS_OF(frontend::StartStagePreview)},
        {"game::frontend::UpdateStagePreview", GUEST_ADDRESS_OF(frontend::UpdateStagePreview)},
        {"game::frontend::EndStagePreview", GUEST_ADDRESS_OF(frontend::EndStagePreview)},
        {"game::frontend::InitSidePresentation", GUEST_ADDRESS_OF(frontend::InitSidePresentation)},
        {"game::frontend::UpdateSidePresentation", GUEST_ADDRESS_OF(frontend::UpdateSidePresentation)},
        {"game::frontend::MoveGridCursor", GUEST_ADDRESS_OF(frontend::MoveGridCursor)},
        {"game::frontend::MoveCursorMark", GUEST_ADDRESS_OF(frontend::MoveCursorMark)},
        {"game::frontend::MoveStageListCursor", GUEST_ADDRESS_OF(frontend::MoveStageListCursor)},
        {"game::frontend::SetPickerSecond", GUEST_ADDRESS_OF(frontend::SetPickerSecond)},
        {"game::frontend::SetPickerCurrent", GUEST_ADDRESS_OF(frontend::SetPickerCurrent)},
        {"game::frontend::GetPickerCurrent", GUEST_ADDRESS_OF(frontend::GetPickerCurrent)},
        {"game::frontend::SelectNthSelectable", GUEST_ADDRESS_OF(frontend::SelectNthSelectable)},
        {"game::frontend::GetCurrentEntryValue", GUEST_ADDRESS_OF(frontend::GetCurrentEntryValue)},
    };
    for (const auto& r : kRoutines) EXPECT_EQ(fixture::PlaceholderAddress(r.name), r.registered) << r.name;
}

TEST_F(RoadSelect, TheModeSwitchStartsTheSelectionOfTheModeTable) {
    const Leg& r = First();
    ASSERT_TRUE(r.started);
    // The selection's mode task is the match session; the match's starts
    // the match and runs the scene task.
    EXPECT_EQ(r.selectionRoutines[0], GUEST_ADDRESS_OF(frontend::StartMatchSession));
    EXPECT_EQ(r.selectionRoutines[1], GUEST_ADDRESS_OF(frontend::UpdateMatchSession));
    EXPECT_EQ(r.matchRoutines[0], GUEST_ADDRESS_OF(flow::StartMatchMode));
    EXPECT_EQ(r.matchRoutines[1], GUEST_ADDRESS_OF(flow::UpdateSceneTask));
    EXPECT_EQ(r.modeAtStart, flow::kFlowModeAfterStartup) << "the leg starts after the boot";
    ASSERT_GE(r.selectionFrame, 0) << "the selection screen never started";
    EXPECT_NE(r.selectionTask, 0u) << "the screen runs under the selection's mode task";
    // Every state of an offline choice ran: the set-up, the grid, the sides,
    // the confirmation, the stage list, the carousel and the exit.
    for (uint32_t state : {0u, 1u, 2u, 3u, 4u, 5u, 8u}) EXPECT_NE(r.statesSeen & (1u << state), 0u) << state;
    EXPECT_EQ(r.statesSeen & (1u << 7), 0u) << "no online exchange";
}

TEST_F(RoadSelect, TheChoicesArePadsAndTheMatchLoadsThem) {
    const Leg& r = First();
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.chosenCells[0], 1) << "side 1's cursor moved one cell right";
    EXPECT_EQ(r.chosenCharacters[0], fixture::kGridCharacters[1]) << "the cell's character is side 1's";
    ASSERT_EQ(r.chosenCells[1], 0) << "side 2 took the cell it stood on";
    EXPECT_EQ(r.chosenCharacters[1], fixture::kGridCharacters[0]);
    EXPECT_EQ(r.stageChooser, 1) << "side 2 chooses the stage";
    EXPECT_EQ(r.chosenStage, 1) << "the page turned the carousel to stage 1";
    ASSERT_GE(r.matchFrame, 0) << "the session never switched to the match";
    EXPECT_GT(r.matchFrame, r.selectionFrame);
    // The session's mode task becomes the match's (the switch rebinds it).
    EXPECT_EQ(r.matchTask, r.selectionTask);
    EXPECT_EQ(r.stageAtMatch, 1) << "the stage chosen is the stage the match loads";
    EXPECT_EQ(r.fighterCharacters[0], fixture::kGridCharacters[1]);
    EXPECT_EQ(r.fighterCharacters[1], fixture::kGridCharacters[0]);
    EXPECT_EQ(r.fighterLoads[0], 555) << "side 1's fighter loaded its files";
    EXPECT_EQ(r.fighterLoads[1], 555) << "side 2's fighter loaded its files";
    // The match's start laid out the match's memory (where the fighters
    // loaded again) and its preparation opened the bout.
    EXPECT_EQ(r.memoryModeAtEnd, 4u);
    EXPECT_EQ(r.matchPhaseAtEnd, 1);
    EXPECT_EQ(r.sceneAtEnd, flow::kSceneStateBoutOpening);
}

TEST_F(RoadSelect, TwoFillsHashAlikeEveryFrame) {
    const Leg& a = (*legs_)[0];
    const Leg& b = (*legs_)[1];
    ASSERT_EQ(a.frames, kLegFrames);
    ASSERT_EQ(b.frames, kLegFrames);
    int first = -1;
    for (int n = 0; n < kLegFrames && first < 0; ++n)
        if (a.hashes[size_t(n)] != b.hashes[size_t(n)]) first = n;
    EXPECT_EQ(first, -1) << "the two fills part at this frame";
}

}  // namespace road_select_testing

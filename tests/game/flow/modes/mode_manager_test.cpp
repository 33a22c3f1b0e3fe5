// The game-flow root and the mode manager, run frame by frame through the
// task runner over a mode table fixture.
#include <string>
#include <vector>

#include "../flow_fixture.h"
#include "game/fight/tasks/flow_root.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_start.h"
#include "game/flow/modes/game_reset.h"
#include "game/flow/modes/mode_control.h"
#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/flow/modes/mode_manager.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/input/pad_state.h"
#include "game/platform/files/file_read_data.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/hud_popup.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "game/frontend/menus/menu_screens.h"
#include "support/fake_routine.h"
#include "game/progress/unlocks/unlock_scene.h"

using namespace flow_testing;
using game::framework::TaskNode;

namespace mode_manager_testing {

std::vector<std::string>* g_log = nullptr;

void Note(const char* what) {
    if (g_log) g_log->push_back(std::string(what) + ":" + std::to_string(flow::GetModeControl()->currentMode));
}
void ModeStart(GuestPtr<TaskNode>) { Note("start"); }
GUEST_ROUTINE(ModeStart);
void ModeUpdate(GuestPtr<TaskNode>) { Note("update"); }
GUEST_ROUTINE(ModeUpdate);
void ModeEnd(GuestPtr<TaskNode>) { Note("end"); }
GUEST_ROUTINE(ModeEnd);
void FallbackStart(GuestPtr<TaskNode>) { Note("fallback"); }
GUEST_ROUTINE(FallbackStart);

}  // namespace mode_manager_testing

namespace {

using namespace mode_manager_testing;

class ModeManagerTest : public FlowTest {
protected:
    ModeManagerTest() {
        g_log = &log_;
        GuestAddress s = GUEST_ADDRESS_OF(ModeStart), u = GUEST_ADDRESS_OF(ModeUpdate), e = GUEST_ADDRESS_OF(ModeEnd);
        PlaceModeTable({{0, s, u, e},
                        {1, s, u, e},
                        {5, s, u, e},
                        {11, s, u, e},
                        {12, s, u, e},
                        {40, s, u, e},
                        {-1, GUEST_ADDRESS_OF(FallbackStart), u, e}});
        // The renderer's screen-effect record, which the fade and the flow colour.
        effect_ = Alloc(0x100);
        Store32(framework::kScreenEffectPointerAddress, effect_);
        // The light environment the flow's start sets the effects' lights up in.
        render::PlaceLightEnvironment();
        render::InitLightEnvironment(render::LightEnvironmentPointer());
        flow_ = fight::StartTopLevelFlowTask();
    }
    ~ModeManagerTest() override { g_log = nullptr; }

    std::string TakeLog() {
        std::string out;
        for (const std::string& s : log_) out += (out.empty() ? "" : " ") + s;
        log_.clear();
        return out;
    }
    flow::ModeControl& Control() { return *flow::GetModeControl(); }
    GuestPtr<TaskNode> ModeTask() { return Control().modeTask; }
    // Runs `body` inside the running mode task.
    template <class F>
    void InModeTask(F&& body) {
        AsRunning(ModeTask(), body);
    }

    std::vector<std::string> log_;
    GuestAddress effect_ = 0;
    GuestPtr<TaskNode> flow_;
};

TEST_F(ModeManagerTest, TheFlowRootStartsTheManagerAndModeZeroFirst) {
    ASSERT_TRUE(flow_);
    Frame();  // the flow task's start: the manager is spawned, the flow task ends
    GuestPtr<TaskNode> manager = Control().managerTask;
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->wordD, GUEST_ADDRESS_OF(flow::DrawFighterDebugLabels));
    EXPECT_EQ(manager->hookEnabled, 1);
    EXPECT_EQ(Control().requestedMode, 0);
    Frame();
    // The flow task has ended (its node may already serve another task).
    EXPECT_TRUE(flow_->flags == framework::kTaskFreeFlags || flow_->wordA != GUEST_ADDRESS_OF(flow::StartGameFlow));
    EXPECT_EQ(Control().currentMode, 0);
    ASSERT_TRUE(ModeTask());
    EXPECT_EQ(ModeTask()->parent.Address(), manager.Address());
    EXPECT_EQ(ModeTask()->priority, 10);
    EXPECT_EQ(Control().modeTaskLevel, ModeTask()->level);
    EXPECT_EQ(TakeLog().substr(0, 7), "start:0");
}

TEST_F(ModeManagerTest, ARequestFadesEndsTheModeAndSpawnsTheNextInOrder) {
    Frame();
    Frame();
    TakeLog();
    InModeTask([] { flow::RequestModeChange(40, 30); });
    EXPECT_EQ(Control().requestedMode, 40);
    EXPECT_EQ(Load32(framework::kDimActiveAddress), 1u);  // the fade-out ramp runs
    EXPECT_FLOAT_EQ(LoadFloat(framework::kDimRateAddress), -1.0f / 30.0f);
    EXPECT_EQ(ModeTask()->command, framework::kTaskCommandEnd);
    Frame();  // the old task ends; the manager, which runs first, saw it alive
    Frame();  // no child left: mode 40 starts
    std::string log = TakeLog();
    size_t end = log.find("end:0"), start = log.find("start:40");
    ASSERT_NE(end, std::string::npos) << log;
    ASSERT_NE(start, std::string::npos) << log;
    EXPECT_LT(end, start);
    EXPECT_EQ(Control().previousMode, 0);
    EXPECT_EQ(Control().currentMode, 40);
    EXPECT_EQ(Control().requestedMode, 40);  // kept: the same mode starts again if its task ends
}

TEST_F(ModeManagerTest, WithoutARequestTheDefaultsAlternateOrTheTitleWithAnInvitation) {
    Frame();
    Frame();
    std::vector<int32_t> chosen;
    for (int round = 0; round < 4; ++round) {
        InModeTask([this] { flow::SwitchMode(Control().currentMode, 0); });  // clears the request
        EXPECT_EQ(Control().requestedMode, -1);
        InModeTask([] { flow::EndModeTask(0); });
        for (int frame = 0; frame < 3 && Control().requestedMode == -1; ++frame) Frame();
        chosen.push_back(Control().currentMode);
    }
    EXPECT_EQ(chosen, (std::vector<int32_t>{11, 12, 11, 12}));
    // Opaque black for the fade.
    EXPECT_FLOAT_EQ(LoadFloat(effect_ + 120), 1.0f);

    input::PadTime()->invitationPending = 1;
    // In the title the side captions hand a computer fighter to the invited
    // player's pad.
    guest::testing::FakeRoutine<void(GuestAddress, int32_t, int32_t)> assign(&flow::AssignPlayerToFighter);
    InModeTask([this] { flow::SwitchMode(Control().currentMode, 0); });
    InModeTask([] { flow::EndModeTask(0); });
    for (int frame = 0; frame < 3 && Control().requestedMode == -1; ++frame) Frame();
    Frame();
    EXPECT_EQ(Control().currentMode, 5);
    EXPECT_GE(assign.callCount(), 1u);
}

TEST_F(ModeManagerTest, ArchiveReadsHoldTheSpawnButTheCounterRuns) {
    Frame();
    Frame();
    InModeTask([] { flow::RequestModeChange(1, 0); });
    Store32(platform::kPendingReadWord, 0x20000000);  // a read is pending
    for (int frame = 0; frame < 5; ++frame) Frame();
    EXPECT_FALSE(ModeTask() && ModeTask()->flags != framework::kTaskFreeFlags && Control().currentMode == 1);
    EXPECT_EQ(Control().currentMode, 0);
    int32_t before = Control().framesInMode;
    Frame();
    EXPECT_GT(Control().framesInMode, before);
    Store32(platform::kPendingReadWord, 0);
    Frame();
    EXPECT_EQ(Control().currentMode, 1);
}

TEST_F(ModeManagerTest, TheModeFrameCounterStepsByTwoUnlessTheSceneKindWordIsSet) {
    Frame();
    Frame();
    // The pause control rebuilds the combined pause word every frame: in
    // scene kind 1 it is the external hold word.
    struct Case {
        int32_t hold;
        int32_t step;
    } cases[] = {{0, 2}, {1, 1}, {-5, 1}};
    flow::GetGameState()->sceneKind = 1;
    for (const Case& c : cases) {
        flow::GetGameState()->hold = static_cast<uint32_t>(c.hold);
        int32_t before = Control().framesInMode;
        Frame();
        EXPECT_EQ(Control().framesInMode - before, c.step) << c.hold;
        EXPECT_EQ(flow::GetGameState()->pauseWord, c.hold);
    }
}

TEST_F(ModeManagerTest, AnUnknownIdRunsTheTerminatingEntry) {
    Frame();
    Frame();
    TakeLog();
    InModeTask([] { flow::RequestModeChange(77, 0); });
    Frame();
    Frame();
    EXPECT_NE(TakeLog().find("fallback:77"), std::string::npos);
    EXPECT_EQ(flow::GetModeStartRoutine(77), GUEST_ADDRESS_OF(FallbackStart));
    EXPECT_EQ(flow::GetModeStartRoutine(12), GUEST_ADDRESS_OF(ModeStart));
}

TEST_F(ModeManagerTest, SwitchModeRebindsTheRunningTask) {
    Frame();
    Frame();
    GuestPtr<TaskNode> task = ModeTask();
    TakeLog();
    InModeTask([] { flow::SwitchMode(12, 60); });
    EXPECT_EQ(Control().currentMode, 12);
    EXPECT_EQ(Control().previousMode, 0);
    EXPECT_EQ(Control().requestedMode, -1);
    EXPECT_EQ(task->state, framework::kTaskStateNew);
    EXPECT_EQ(Load32(framework::kDimActiveAddress), 1u);
    Frame();
    EXPECT_EQ(ModeTask().Address(), task.Address());  // the same node
    EXPECT_NE(TakeLog().find("start:12"), std::string::npos);
}

TEST_F(ModeManagerTest, EndModeTaskFromAGrandchildEndsTheModeTask) {
    Frame();
    Frame();
    GuestPtr<TaskNode> mode = ModeTask();
    GuestPtr<TaskNode> child = framework::SpawnTask(mode, 0, 0, 0, 0, 0, 0);
    GuestPtr<TaskNode> grandchild = framework::SpawnTask(child, 0, 0, 0, 0, 0, 0);
    AsRunning(grandchild, [] { flow::EndModeTask(0); });
    EXPECT_EQ(mode->command, framework::kTaskCommandEnd);
    EXPECT_EQ(grandchild->command, 0);
    EXPECT_EQ(child->command, 0);
    // From the manager, the mode task goes with the manager's descendants.
    Frame();
    Frame();
    GuestPtr<TaskNode> next = ModeTask();
    ASSERT_TRUE(next);
    AsRunning(Control().managerTask, [] { flow::EndModeTask(0); });
    EXPECT_NE(Control().managerTask->flags, framework::kTaskFreeFlags);
}

TEST_F(ModeManagerTest, TheResetPairFiresOnThe182ndCall) {
    input::PadInputRecord& pad = input::PadTime()->input.slots[0];
    flow::ResetModeFlowEvents();
    std::vector<int> fired;
    for (int call = 1; call <= 200; ++call) {
        pad.held = 0xC000 | 0x1;
        pad.pressed = call == 1 ? 0x4000 : 0;  // the pair is completed by a press in the first call
        if (flow::CheckResetHoldCombo(0)) fired.push_back(call);
        EXPECT_EQ(pad.held, 0x1u);  // the pair is taken out of the record
        EXPECT_EQ(pad.pressed, 0u);
    }
    ASSERT_FALSE(fired.empty());
    EXPECT_EQ(fired.front(), 182);
    // Held without a press while the counter is idle: no count starts.
    flow::ResetModeFlowEvents();
    for (int call = 0; call < 300; ++call) {
        pad.held = 0xC000;
        pad.pressed = 0;
        EXPECT_EQ(flow::CheckResetHoldCombo(0), 0u);
    }
    EXPECT_EQ(flow::GetModeFlowEvents()->holdCounters[0], -1);
    // Letting go resets the counter.
    pad.held = 0x8000;
    flow::CheckResetHoldCombo(0);
    EXPECT_EQ(flow::GetModeFlowEvents()->holdCounters[0], -1);
}

TEST_F(ModeManagerTest, SystemSubStates) {
    struct Case {
        int16_t debugSelector;
        int32_t value;
        int32_t stored;
    } cases[] = {{0, 2, 1}, {1, 2, 2}, {0, 3, 3}, {0, 0, 0}, {5, 1, 1}, {0, -1, -1}};
    for (const Case& c : cases) {
        flow::GetGameState()->profileGroupSelect = c.debugSelector;
        EXPECT_EQ(flow::SetSystemSubState(c.value), c.stored);
        EXPECT_EQ(Control().systemSubState, c.stored);
    }
    flow::SetSystemSubState(3);
    flow::PushSystemSubState();
    EXPECT_EQ(Control().systemSubState, 0);
    flow::SetSystemSubState(1);
    flow::PushSystemSubState();  // one level: the second push overwrites
    EXPECT_EQ(flow::PopSystemSubState(), 1);
}

TEST_F(ModeManagerTest, ResetForStartSetsEveryMatrixOfBothFightersToIdentity) {
    for (GuestAddress f : {fight::kFighterRecord0Address, fight::kFighterRecord1Address})
        for (uint32_t i = 0; i < flow::kFighterMatrixCount; ++i)
            StoreFloat(f + flow::kFighterMatrixOffset + 64 * i + 4, 7.0f);
    flow::ResetGameForStart(0);
    int identities = 0;
    for (GuestAddress f : {fight::kFighterRecord0Address, fight::kFighterRecord1Address}) {
        for (uint32_t i = 0; i < flow::kFighterMatrixCount; ++i) {
            bool identity = true;
            for (uint32_t r = 0; r < 4; ++r)
                for (uint32_t c = 0; c < 4; ++c)
                    identity &=
                        LoadFloat(f + flow::kFighterMatrixOffset + 64 * i + 16 * r + 4 * c) == (r == c ? 1.0f : 0.0f);
            identities += identity;
        }
    }
    EXPECT_EQ(identities, 1536);
    EXPECT_EQ(flow::GetGameState()->gameMode, 1);
    EXPECT_EQ(flow::GetGameState()->sceneState, 0);
    // -2 from the start reset, then the session reset's wipe cancel.
    EXPECT_EQ(Control().popupDone, text::kHudCancelValue);
    // The system return leaves the matrices alone.
    StoreFloat(fight::kFighterRecord0Address + flow::kFighterMatrixOffset + 4, 7.0f);
    Control().systemSubState = 1;
    EXPECT_EQ(flow::RunSystemReturn(), 1u);
    EXPECT_EQ(LoadFloat(fight::kFighterRecord0Address + flow::kFighterMatrixOffset + 4), 7.0f);
}

TEST_F(ModeManagerTest, ResetRequestsWaitForASubStateAndInvitationsInOtherModes) {
    struct Case {
        int32_t subState;
        uint8_t invitation;
        int32_t mode;
        uint32_t result;
        int32_t requestAfter;
    } cases[] = {
        {0, 1, 8, 0, 1},  // raised, but sub-state 0 keeps it pending
        {3, 1, 8, 1, 0},  // sub-state 3 becomes 1: the return runs
        {0, 1, 5, 0, 0},  // the title is one of the fixed modes
        {2, 0, 8, 0, 0},  // nothing asked
    };
    for (const Case& c : cases) {
        flow::ResetModeFlowEvents();
        Control().systemSubState = c.subState;
        Control().currentMode = c.mode;
        input::PadTime()->invitationPending = c.invitation;
        EXPECT_EQ(flow::CheckResetRequests(), c.result) << c.subState << " " << c.mode;
        EXPECT_EQ(flow::GetModeFlowEvents()->resetRequest, c.requestAfter) << c.subState << " " << c.mode;
    }
    // A pending mode-16 request is served in a frame without a reset request.
    guest::testing::FakeRoutine modeSixteen(&progress::RequestModeSixteen);
    input::PadTime()->invitationPending = 0;
    flow::ResetModeFlowEvents();
    flow::GetModeFlowEvents()->pendingModeSixteen = 1;
    EXPECT_EQ(flow::CheckResetRequests(), 0u);
    ASSERT_EQ(modeSixteen.callCount(), 1u);
    EXPECT_EQ(std::get<0>(modeSixteen.calls()[0]), 5);
    EXPECT_EQ(flow::GetModeFlowEvents()->pendingModeSixteen, 0);
}

// The confirmation box's exit raises event 2: a mode-16 request for the next
// frame, and every open screen told to close at once.
TEST_F(ModeManagerTest, EventTwoAsksForModeSixteenAndClosesTheScreens) {
    flow::ResetModeFlowEvents();
    frontend::Screens()->padRecord = 5;
    frontend::Screens()->closingWord = 7;
    CallGuest<void>(GUEST_ADDRESS_OF(flow::RaiseModeFlowEvent2));
    EXPECT_EQ(flow::GetModeFlowEvents()->pendingModeSixteen, 1);
    EXPECT_EQ(flow::GetModeFlowEvents()->resetRequest, 0);
    EXPECT_EQ(frontend::Screens()->padRecord, 0u);
    EXPECT_EQ(frontend::Screens()->closingWord, 0u);
}

}  // namespace

// ---- the fighters' debug labels ----------------------------------------------------------------

namespace {

using guest::testing::FakeRoutine;

class FighterLabelTest : public FlowTest {
protected:
    FighterLabelTest() {
        lookup_.Invokes([](uint32_t id, int32_t language) { return 0x20F00000u + (id & 0xFFF) * 16 + language; });
        flow::GetGameState()->textLanguage = 2;
        StoreFloat(0x82000928, 100.0f);  // mode 10's offset
        StoreFloat(0x82006934, 1.0f);    // the layout value's base
        StoreFloat(0x82007E74, 3.0f);    // the label step
        frontend::HudLayout()->offsetY = 4.0f;
        frontend::HudLayout()->layoutValue = 2.0f;
        for (int i = 0; i < 2; ++i) {
            GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
            f->fighterIndex = static_cast<int8_t>(i);
            f->debugLabel.text[0] = 1;
            f->debugLabel.x = 10.0f + 100.0f * static_cast<float>(i);
            f->debugLabel.y = 20.0f;
            f->debugLabel.depth = 0.5f + static_cast<float>(i);
        }
        flow::GetModeWorkBlock()->modeSlotWords[0] = 0;  // fighter 0: a free slot
        flow::GetModeWorkBlock()->modeSlotWords[1] = 1;
        flow::GetGameState()->opener = 1;
    }
    static GuestAddress Text(uint32_t id) { return 0x20F00000u + (id & 0xFFF) * 16 + 2; }

    FakeRoutine<decltype(render::ResetDebugText)> reset_{&render::ResetDebugText};
    FakeRoutine<decltype(render::DebugPrintStyledText)> styled_{&render::DebugPrintStyledText};
    FakeRoutine<decltype(render::DebugPrintAtStyledText)> styledAt_{&render::DebugPrintAtStyledText};
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, GuestAddress)> printAt_{
        GUEST_ADDRESS_OF(render::DebugPrintAt)};
    FakeRoutine<decltype(render::SetDebugItemDepth)> depth_{&render::SetDebugItemDepth};
    FakeRoutine<decltype(text::DrawTextLinesAt)> lines_{&text::DrawTextLinesAt};
    FakeRoutine<decltype(text::LookupText)> lookup_{&text::LookupText};
};

// In mode 10 the labels stand a fixed offset below their positions: a fighter whose mode slot is free shows the
// free-slot format, the other its mark and slot text while the count's low six bits are below 48.
TEST_F(FighterLabelTest, ModeTenLabelsAFreeSlotAndABlinkingMark) {
    flow::GetModeControl()->currentMode = 10;
    input::PadTime()->frameCounter = 0x40 + 47;
    flow::DrawFighterDebugLabels();
    ASSERT_EQ(reset_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(reset_.calls()[0]), 0);
    ASSERT_EQ(styled_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(styled_.calls()[0]), 0x82013448u) << "the header first";
    EXPECT_EQ(std::get<0>(styled_.calls()[1]), 0x82006960u) << "fighter 1's mark";
    ASSERT_EQ(styledAt_.callCount(), 1u);
    EXPECT_EQ(styledAt_.calls()[0], std::make_tuple(10.0f, 120.0f, GuestAddress{0x82013438}));
    ASSERT_EQ(depth_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(depth_.calls()[0]), 1.5f);
    ASSERT_EQ(lines_.callCount(), 1u);
    EXPECT_EQ(lines_.calls()[0], std::make_tuple(110.0f, 120.0f, Text(0x3000016)));
    EXPECT_EQ(printAt_.callCount(), 0u);

    input::PadTime()->frameCounter = 48;  // the mark's off phase
    flow::DrawFighterDebugLabels();
    EXPECT_EQ(lines_.callCount(), 1u);
    EXPECT_EQ(styledAt_.callCount(), 2u) << "the free slot's label does not blink";
    fight::GetFighterRecord(0)->debugLabel.text[0] = 0;
    flow::DrawFighterDebugLabels();
    EXPECT_EQ(styledAt_.callCount(), 2u) << "a label not shown";
}

// While a scene-kind word is set, the label fighter shows its caption (the caption text and its side's text) in the
// blink's on phase and nothing in the off phase; the other fighter keeps its label. Outside mode 10 the offset
// comes from the HUD layout: 4 + (2 + 1) x 3.
TEST_F(FighterLabelTest, TheLabelFighterShowsItsCaptionInTheSceneKinds) {
    flow::GetModeControl()->currentMode = 3;
    flow::GetGameState()->sideStates[0] = 1;
    input::PadTime()->frameCounter = 0x10;
    flow::DrawFighterDebugLabels();
    ASSERT_EQ(printAt_.callCount(), 1u);
    EXPECT_EQ(printAt_.calls()[0],
              std::make_tuple(110.0f, 33.0f, GuestAddress{0x8200A314}, Text(0x7000024), Text(0x300000B)));
    EXPECT_EQ(lines_.callCount(), 0u);
    ASSERT_EQ(styledAt_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(styledAt_.calls()[0]), 33.0f);
    input::PadTime()->frameCounter = 0x20;
    flow::DrawFighterDebugLabels();
    EXPECT_EQ(printAt_.callCount(), 1u);
    EXPECT_EQ(lines_.callCount(), 0u) << "the label fighter shows nothing else";
    EXPECT_EQ(styledAt_.callCount(), 2u);
}

}  // namespace

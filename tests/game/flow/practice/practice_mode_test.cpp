// The practice mode: its resets, the damage readouts and their popups frame
// by frame, the frame update's control choices, freeze, blinking and hit
// counter, the damage panel, and the move list record queries.
#include "game/flow/move_list/move_list_draw.h"
#include "game/flow/practice/practice_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <vector>

#include "game/frontend/in_match/mode_choice_notices.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/task_runner.h"
#include "game/progress/presence.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/accessors.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/in_match/mode_choice.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/panels.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::flow {
namespace {

using framework::TaskNode;
using guest::testing::FakeRoutine;
using A = GuestAddress;
using U = uint64_t;

class PracticeTest : public guest::testing::GuestTest {
protected:
    static constexpr uint32_t kNodes = 32;

    PracticeTest() {
        using namespace framework;
        manager_ = InitTaskManager(Alloc(15 + sizeof(TaskManager) + kNodes * sizeof(TaskNode)), 0, kNodes);
        Scheduler()->manager = manager_;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        root_ = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
        Scheduler()->current = root_;
        p_->fighterIndex = 0, q_->fighterIndex = 1;
        p_->opponent = q_, q_->opponent = p_;
        p_->padNumber = 0, q_->padNumber = -1;
        Store32(0x825A028C, p_.Address());
        Store32(0x825A0288, q_.Address());
        s_->watchedFighter = p_.Address();
        s_->dummy = q_.Address();
        s_->displayMode = 2;
        // Image constants, each its own value.
        for (auto [a, v] : std::initializer_list<std::pair<A, float>>{{0x82000928, 100.0f},
                                                                      {0x82000924, 3.0f},
                                                                      {0x820007E8, -1.0f},
                                                                      {0x82006CF8, 50.0f},
                                                                      {0x82006CFC, 500.0f},
                                                                      {0x82004194, 20.0f},
                                                                      {0x82006CF4, 100.0f},
                                                                      {0x82006D08, 300.0f},
                                                                      {0x82006D0C, 2.0f},
                                                                      {0x82003D10, 40.0f}})
            StoreFloat(a, v);
        Store64(0x82006B40, std::bit_cast<uint64_t>(0.75));
        for (uint32_t i = 0; i < 6; ++i) {
            Store32(0x824F8A20 + 4 * i, 10 + i);
            Store32(0x824F8A40 + 4 * i, 20 + i);
        }
        left_.Returns(0);
    }
    void Frame() {
        framework::RunTaskList(manager_);
        framework::Scheduler()->current = root_;
    }
    std::vector<GuestPtr<TaskNode>> Popups(A update) const {
        std::vector<GuestPtr<TaskNode>> out;
        for (uint32_t i = 0; i < kNodes; ++i) {
            GuestPtr<TaskNode> n = manager_->nodes + i;
            if (!framework::IsFreeTask(n) && n->wordB == update) out.push_back(n);
        }
        return out;
    }
    void ExhaustPool() {
        while (GuestPtr<TaskNode> n = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0))
            n->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TaskNode> root_;
    GuestPtr<PracticeModeState> s_ = GetPracticeModeState();
    GuestPtr<FighterRecord> p_ = fight::GetFighterRecord(0), q_ = fight::GetFighterRecord(1);
    FakeRoutine<decltype(camera::IsLeftOfLineFromView)> left_{&camera::IsLeftOfLineFromView};
    FakeRoutine<decltype(frontend::SetOpponentControlMode)> controlMode_{&frontend::SetOpponentControlMode};
    FakeRoutine<decltype(flow::SetSceneKindForMode)> sceneKind_{&flow::SetSceneKindForMode};
    FakeRoutine<decltype(progress::UpdateUserPresenceContexts)> presence_{&progress::UpdateUserPresenceContexts};
    FakeRoutine<decltype(DrawPracticePanels)> panels_{&DrawPracticePanels};
};

// ---- resets ----

TEST_F(PracticeTest, TheStartStateAndTheResets) {
    s_->controlMode = 7, s_->appliedControlMode = 9, s_->hitCount = 44, s_->comboDamage = 8.0f;
    for (MoveListRecord& r : s_->moveLists) r.rowOverlay = 0, r.state = 3, r.page = 5, r.fighter = 0x1234;
    InitPracticeModeState(kPracticeModeStateAddress);
    EXPECT_EQ(s_->appliedControlMode, 0) << "equal to the cleared request: the first frame changes nothing";
    EXPECT_EQ(s_->controlMode, 0);
    EXPECT_EQ(s_->colourA, 0xFFFFFFFFu);
    EXPECT_EQ(s_->colourB, 0xFF9919FFu);
    EXPECT_EQ(s_->lastFactor, 1.0f);
    EXPECT_EQ(s_->hitCount, 0);
    EXPECT_EQ(s_->comboDamage, 0.0f);
    EXPECT_EQ(s_->levelChoice, 1);
    EXPECT_EQ(s_->dummySetting, 1);
    EXPECT_EQ(s_->displayMode, 2);
    EXPECT_EQ(s_->savedStyle, 1);
    for (int i = 0; i < 2; ++i) {
        const MoveListRecord& r = s_->moveLists[i];
        EXPECT_EQ(r.rowOverlay, 1) << i;
        EXPECT_EQ(r.state, 0) << i;
        EXPECT_EQ(r.page, 0) << i;
        EXPECT_EQ(r.fighter, i == 0 ? fight::kFighterRecord0Address : fight::kFighterRecord1Address);
    }
    ASSERT_EQ(sceneKind_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(sceneKind_.calls()[0]), 3);

    // A reset without a fighter keeps the record's fighter.
    GuestPtr<MoveListRecord> r(Alloc(sizeof(MoveListRecord)));
    r->fighter = 0x5678, r->cursorRow = 3, r->extraScroll = 9, r->rowOverlay = 0;
    ResetMoveListRecord(r, 0);
    EXPECT_EQ(r->fighter, 0x5678u);
    EXPECT_EQ(r->cursorRow, 0);
    EXPECT_EQ(r->extraScroll, 0);
    EXPECT_EQ(r->rowOverlay, 1);

    // The display reset clears the freeze and dummy words of the one record,
    // whichever record it was given.
    GuestPtr<PracticeModeState> other(Alloc(sizeof(PracticeModeState)));
    other->lastHit = 5.0f;
    s_->freezePhase = 2, s_->dummyStateFlag = 1, s_->freezeCountdown = 2;
    ResetPracticeDisplay(other.Address());
    EXPECT_EQ(other->lastHit, 0.0f);
    EXPECT_EQ(s_->freezePhase, 0);
    EXPECT_EQ(s_->dummyStateFlag, 0);
    EXPECT_EQ(s_->freezeCountdown, 0);

    SetPracticeFighter(kPracticeModeStateAddress, p_.Address());
    EXPECT_EQ(s_->watchedFighter, p_.Address());
    EXPECT_EQ(s_->dummy, q_.Address());
    ASSERT_EQ(controlMode_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(controlMode_.calls()[0]), 5);
}

// The settings reset reached by address: the settings words of the start state
// and the dummy back under computer control, the readouts left as they are.
TEST_F(PracticeTest, TheSettingsResetLeavesTheReadouts) {
    s_->controlMode = 1, s_->appliedControlMode = 1, s_->dummyAction = 12;
    s_->levelChoice = 4, s_->dummySetting = 3, s_->dummyStateFlag = 1, s_->displayMode = 0, s_->freezePhase = 3;
    s_->savedStyle = 9, s_->freezeCountdown = 6;
    s_->hitCount = 44, s_->comboDamage = 8.0f, s_->lastHit = 5.0f;
    s_->colourA = 0x01020304u;
    for (MoveListRecord& r : s_->moveLists) r.state = 3;
    CallGuest<void>(GUEST_ADDRESS_OF(ResetPracticeModeSettings));
    EXPECT_EQ(s_->controlMode, 0);
    EXPECT_EQ(s_->appliedControlMode, 0);
    EXPECT_EQ(s_->dummyAction, 0);
    EXPECT_EQ(s_->levelChoice, 1);
    EXPECT_EQ(s_->dummySetting, 1);
    EXPECT_EQ(s_->dummyStateFlag, 0);
    EXPECT_EQ(s_->displayMode, 2);
    EXPECT_EQ(s_->freezePhase, 0);
    EXPECT_EQ(s_->savedStyle, 1);
    EXPECT_EQ(s_->freezeCountdown, 0);
    ASSERT_EQ(controlMode_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(controlMode_.calls()[0]), kPracticeModeStateAddress);
    EXPECT_EQ(std::get<1>(controlMode_.calls()[0]), 5);
    // Not the settings: the damage, hit count, colours and move lists keep their values.
    EXPECT_EQ(s_->hitCount, 44);
    EXPECT_EQ(s_->comboDamage, 8.0f);
    EXPECT_EQ(s_->lastHit, 5.0f);
    EXPECT_EQ(s_->colourA, 0x01020304u);
    for (const MoveListRecord& r : s_->moveLists) EXPECT_EQ(r.state, 3);
    EXPECT_EQ(sceneKind_.callCount(), 0u);
}

TEST_F(PracticeTest, ValuesAreRoundedAboveAHalf) {
    const struct {
        float value;
        int32_t shown;
    } cases[] = {{2.5f, 2}, {2.51f, 3}, {0.0f, 0}, {119.4f, 119}, {-3.7f, -3}, {3.0e9f, INT_MAX}, {-3.0e9f, INT_MIN}};
    for (const auto& c : cases) EXPECT_EQ(RoundPracticeValue(c.value), c.shown) << c.value;
}

TEST_F(PracticeTest, TheMoveListQueriesUseOnlyFightersZeroAndOne) {
    s_->moveLists[1].state = 2;
    EXPECT_EQ(IsMoveListBusy(p_.Address()), 0);
    EXPECT_EQ(IsMoveListBusy(q_.Address()), 1);
    GuestPtr<FighterRecord> stray(Alloc(sizeof(FighterRecord)));
    stray->fighterIndex = 5;
    EXPECT_EQ(IsMoveListBusy(stray.Address()), 0) << "no such fighter";
    EXPECT_EQ(AnyMoveListFlag(), 0);
    s_->moveLists[1].placementFlag = 1;
    EXPECT_EQ(AnyMoveListFlag(), 1);

    FakeRoutine<decltype(framework::GetWordAt24)> number(&framework::GetWordAt24);
    p_->controlMode = 17;  // the opponent of fighter 1
    s_->perFighterWord[1] = 4;
    number.Returns(1);
    ResetMoveListStates();
    EXPECT_EQ(s_->perFighterWord[1], 0);
    for (const MoveListRecord& r : s_->moveLists) {
        EXPECT_EQ(r.state, 0);
        EXPECT_EQ(r.savedControlMode, 17) << "the opponent's mode, to restore after a demonstration";
    }
    s_->moveLists[0].state = 4;
    for (uint32_t n : {uint32_t(-1), 2u, 0x10000u}) {
        number.Returns(n);
        ResetMoveListStates();
        EXPECT_EQ(s_->moveLists[0].state, 4) << n;
    }
}

// ---- damage readouts and popups ----

TEST_F(PracticeTest, ADamageIsShownPositiveAndTheComboHasItsCap) {
    RecordPracticeDamage(kPracticeModeStateAddress, -12.0f, 1.1f);
    EXPECT_EQ(s_->lastHit, 12.0f);
    EXPECT_EQ(s_->comboDamage, 12.0f);
    EXPECT_FLOAT_EQ(s_->lastFactor, 1.1f);
    std::vector<GuestPtr<TaskNode>> popups = Popups(GUEST_ADDRESS_OF(RunDamagePopupTask));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(Load32(popups[0].Address() + 80), 12u);
    EXPECT_EQ(Load32(popups[0].Address() + 84), 110u);
    for (int i = 0; i < 40; ++i) RecordPracticeDamage(kPracticeModeStateAddress, 10.0f, 1.0f);
    EXPECT_EQ(s_->comboDamage, 300.0f) << "never past its cap";
    // Either override puts the factor back to 1.0.
    for (auto [dummy20, player28] : {std::pair{1, 0}, std::pair{0, 1}}) {
        q_->byteVariables[20] = uint8_t(dummy20), p_->byteVariables[28] = uint8_t(player28);
        RecordPracticeDamage(kPracticeModeStateAddress, 5.0f, 1.5f);
        EXPECT_EQ(s_->lastFactor, 1.0f);
    }
}

TEST_F(PracticeTest, PopupsTakeRowsInTurnAndTheirSideFromTheCameraLine) {
    const struct {
        int32_t left;
        float x, direction;
    } sides[] = {{0, 50.0f, -1.0f}, {1, 500.0f, 1.0f}};
    for (const auto& side : sides) {
        left_.Returns(side.left);
        s_->popupRow = 0;
        for (int k = 0; k < 4; ++k) {
            const size_t before = Popups(GUEST_ADDRESS_OF(RunDamagePopupTask)).size();
            SpawnDamagePopup(kPracticeModeStateAddress, 4.0f, 1.0f);
            std::vector<GuestPtr<TaskNode>> all = Popups(GUEST_ADDRESS_OF(RunDamagePopupTask));
            ASSERT_EQ(all.size(), before + 1);
        }
        // The four newest: rows 0, 1, 2, 0.
        std::vector<float> ys;
        for (GuestPtr<TaskNode> n : Popups(GUEST_ADDRESS_OF(RunDamagePopupTask))) {
            if (LoadFloat(n.Address() + 100) != side.x) continue;
            EXPECT_EQ(LoadFloat(n.Address() + 96), side.direction);
            EXPECT_EQ(Load8(n.Address() + 108), 0xFF);
            EXPECT_EQ(LoadFloat(n.Address() + 92), 3.0f);
            ys.push_back(LoadFloat(n.Address() + 104));
        }
        std::sort(ys.begin(), ys.end());
        EXPECT_EQ(ys, (std::vector<float>{100.0f, 100.0f, 120.0f, 140.0f})) << side.left;
    }
}

TEST_F(PracticeTest, NoPopupWhenHiddenButTheReadoutsStillChange) {
    const struct {
        const char* name;
        int32_t display, overlay, state;
        bool watched;
    } cases[] = {
        {"display mode 0", 0, 1, 0, true},
        {"demonstration without the row overlay", 2, 0, 3, true},
        {"no watched fighter", 2, 1, 0, false},
    };
    for (const auto& c : cases) {
        s_->displayMode = c.display;
        s_->moveLists[0].rowOverlay = c.overlay, s_->moveLists[0].state = c.state;
        s_->watchedFighter = c.watched ? p_.Address() : 0u;
        s_->lastHit = 0.0f;
        RecordPracticeDamage(kPracticeModeStateAddress, 7.0f, 1.0f);
        EXPECT_TRUE(Popups(GUEST_ADDRESS_OF(RunDamagePopupTask)).empty()) << c.name;
        EXPECT_EQ(s_->lastHit, 7.0f) << c.name;
    }
    // A demonstration with the overlay on shows it; so does a full pool not.
    s_->watchedFighter = p_.Address(), s_->displayMode = 2, s_->moveLists[0].rowOverlay = 1;
    SpawnDamagePopup(kPracticeModeStateAddress, 1.0f, 1.0f);
    EXPECT_EQ(Popups(GUEST_ADDRESS_OF(RunDamagePopupTask)).size(), 1u);
    ExhaustPool();
    SpawnDamagePopup(kPracticeModeStateAddress, 1.0f, 1.0f);
    EXPECT_EQ(Popups(GUEST_ADDRESS_OF(RunDamagePopupTask)).size(), 1u);
}

TEST_F(PracticeTest, ADamagePopupDriftsFadesBlinksAndEndsAfterThirtySixFrames) {
    struct Print {
        A format;
        double x, y, scale;
        uint32_t colour, number;
    };
    std::vector<Print> prints;
    FakeRoutine<void(A, U, U, U, uint32_t, uint32_t)> print(GUEST_ADDRESS_OF(render::DebugPrint));
    print.Invokes([&](A format, U x, U y, U scale, uint32_t colour, uint32_t number) {
        prints.push_back(
            {format, std::bit_cast<double>(x), std::bit_cast<double>(y), std::bit_cast<double>(scale), colour, number});
    });
    left_.Returns(1);                                          // from the right, moving right
    SpawnDamagePopup(kPracticeModeStateAddress, 9.0f, 1.25f);  // factor 125: red
    GuestPtr<TaskNode> n = Popups(GUEST_ADDRESS_OF(RunDamagePopupTask)).at(0);
    float x = 500.0f, speed = 3.0f;
    int alpha = 0xFF;
    for (int age = 0; age < 36; ++age) {
        ASSERT_FALSE(framework::IsFreeTask(n)) << age;
        Frame();
        ASSERT_EQ(prints.size(), size_t(age + 1));
        const Print& p = prints.back();
        EXPECT_EQ(p.format, 0x82006B30u);
        EXPECT_EQ(p.number, 9u);
        EXPECT_EQ(p.scale, 0.75);
        EXPECT_EQ(float(p.x), x) << age;
        const uint32_t rgb = (age & 4) != 0 ? 0xFFFFFF00u : 0xFF000000u;
        EXPECT_EQ(p.colour, rgb | uint32_t(alpha)) << age;
        x += speed;
        speed -= 1.0f;
        alpha = speed < 0.0f ? std::max(alpha - 10, 0) : 0xFF;
    }
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(n)) << "ended at age 36";
    // Below 120 it is yellow.
    prints.clear();
    SpawnDamagePopup(kPracticeModeStateAddress, 9.0f, 1.19f);
    Frame();
    EXPECT_EQ(prints.at(0).colour, 0xFFFF00FFu);
}

TEST_F(PracticeTest, PopupsEndOnTheirConditionsAndHoldWhileTheSceneHolds) {
    FakeRoutine<void(A, U, U, U, uint32_t, uint32_t)> print(GUEST_ADDRESS_OF(render::DebugPrint));
    const struct {
        const char* name;
        bool watched;
        int32_t overlay, state, freeze;
        bool ends;
    } cases[] = {
        {"running", true, 1, 0, 0, false},
        {"no watched fighter", false, 1, 0, 0, true},
        {"demonstration hides it", true, 0, 2, 0, true},
        {"demonstration with the overlay", true, 1, 2, 0, false},
        {"an input freeze", true, 1, 0, 1, true},
    };
    for (const auto& c : cases) {
        s_->watchedFighter = p_.Address(), s_->moveLists[0].rowOverlay = 1, s_->moveLists[0].state = 0;
        s_->freezePhase = 0;
        SpawnDamagePopup(kPracticeModeStateAddress, 1.0f, 1.0f);
        GuestPtr<TaskNode> n = Popups(GUEST_ADDRESS_OF(RunDamagePopupTask)).back();
        s_->watchedFighter = c.watched ? p_.Address() : 0u;
        s_->moveLists[0].rowOverlay = c.overlay, s_->moveLists[0].state = c.state, s_->freezePhase = c.freeze;
        Frame();
        Frame();
        EXPECT_EQ(framework::IsFreeTask(n), c.ends) << c.name;
        if (!c.ends) n->command = framework::kTaskCommandEnd, Frame();
    }
    s_->watchedFighter = p_.Address(), s_->moveLists[0].state = 0, s_->freezePhase = 0;
    SpawnDamagePopup(kPracticeModeStateAddress, 1.0f, 1.0f);
    GuestPtr<TaskNode> n = Popups(GUEST_ADDRESS_OF(RunDamagePopupTask)).back();
    Store32(0x825A0224, 1);  // the scene holds
    const size_t printed = print.callCount();
    Frame();
    Frame();
    EXPECT_EQ(print.callCount(), printed + 2) << "drawn while held";
    EXPECT_EQ(Load32(n.Address() + 88), 0u) << "but not aged";
    Store32(0x825A0224, 0);
    s_->displayMode = 0;
    Frame();
    EXPECT_EQ(print.callCount(), printed + 2) << "nothing while the popups are off";
}

// ---- the frame update ----

TEST_F(PracticeTest, AComputerLevelChoiceIsClampedToTheTables) {
    FakeRoutine<decltype(opponent::SetCpuLevel)> level(&opponent::SetCpuLevel);
    FakeRoutine<decltype(opponent::SelectCpuBehaviourSet)> behaviour(&opponent::SelectCpuBehaviourSet);
    const struct { int32_t choice, entry; } cases[] = {{9, 5}, {-2, 0}, {3, 3}};
    for (const auto& c : cases) {
        s_->appliedControlMode = 0, s_->controlMode = 1, s_->levelChoice = c.choice;
        UpdatePracticeMode(kPracticeModeStateAddress);
        EXPECT_EQ(s_->appliedLevel, 10 + c.entry) << c.choice;
        EXPECT_EQ(s_->appliedBehaviour, 20 + c.entry) << c.choice;
        EXPECT_EQ(q_->controlMode, 3);
        EXPECT_EQ(std::get<1>(level.calls().back()), 10 + c.entry);
        EXPECT_EQ(std::get<0>(level.calls().back()), opponent::kCpuControlRecordAddress + 9504);
        EXPECT_EQ(std::get<1>(behaviour.calls().back()), 20 + c.entry);
        EXPECT_EQ(Load32(0x824FA0BC), 1u);
        EXPECT_EQ(Load32(0x824FA09C), 0u);
    }
    // While the move list is out of its menu the level is not applied again
    // and the word keeps its value.
    s_->moveLists[0].state = 2;
    Store32(0x824FA0BC, 77);
    const size_t before = level.callCount();
    UpdatePracticeMode(kPracticeModeStateAddress);
    EXPECT_EQ(s_->moveListActive, 1);
    EXPECT_EQ(level.callCount(), before);
    EXPECT_EQ(Load32(0x824FA0BC), 77u);
}

TEST_F(PracticeTest, TheDummyActionsAndThePadOptions) {
    const struct {
        int32_t option;
        int32_t style;  // -1: no change
    } cases[] = {{0, 5}, {10, 26}, {20, 33}, {21, -1}, {22, 34}, {25, 37}, {26, 38}, {31, -1}, {-1, -1}};
    for (const auto& c : cases) {
        const size_t before = controlMode_.callCount();
        s_->dummyAction = c.option;
        ApplyDummyAction(kPracticeModeStateAddress);
        if (c.style < 0) {
            EXPECT_EQ(controlMode_.callCount(), before) << c.option;
        } else {
            ASSERT_EQ(controlMode_.callCount(), before + 1) << c.option;
            EXPECT_EQ(std::get<1>(controlMode_.calls().back()), c.style) << c.option;
        }
    }
    // Pad 1 absent: option 28 changes nothing; present: style 1 and the pad.
    s_->dummyAction = 28;
    q_->padNumber = -1, q_->humanControlled = 0;
    size_t before = controlMode_.callCount();
    ApplyDummyAction(kPracticeModeStateAddress);
    EXPECT_EQ(controlMode_.callCount(), before);
    EXPECT_EQ(q_->padNumber, -1);
    Store8(0x825B33C1 + 136, 1);
    ApplyDummyAction(kPracticeModeStateAddress);
    EXPECT_EQ(std::get<1>(controlMode_.calls().back()), 1);
    EXPECT_EQ(q_->padNumber, 1);
    EXPECT_EQ(q_->humanControlled, 1);
    // The frame keeps the pad-control flag only while a pad option is chosen.
    s_->controlMode = 0, s_->appliedControlMode = 0;
    UpdatePracticeMode(kPracticeModeStateAddress);
    EXPECT_EQ(q_->humanControlled, 1);
    s_->dummyAction = 3;
    UpdatePracticeMode(kPracticeModeStateAddress);
    EXPECT_EQ(q_->humanControlled, 0);
}

TEST_F(PracticeTest, TheInputFreezeRunsItsPhasesAndGivesTheStyleBack) {
    p_->controlMode = 42;
    const GuestAddress held = 0x825B3348, pressed = 0x825B334C;
    s_->freezePhase = 1;
    std::vector<int32_t> phases;
    for (int i = 0; i < 6; ++i) {
        Store32(held, 0xFFFF), Store32(pressed, 0xFFFF);
        UpdatePracticeMode(kPracticeModeStateAddress);
        phases.push_back(s_->freezePhase);
        if (s_->freezePhase != 0) {
            EXPECT_EQ(Load32(held), 0u) << i;
            EXPECT_EQ(p_->controlMode, 0) << i;
        }
    }
    EXPECT_EQ(phases, (std::vector<int32_t>{2, 2, 2, 3, 0, 0}));
    EXPECT_EQ(p_->controlMode, 42);
    EXPECT_EQ(Load32(held), 0xFFFFu) << "free again";
}

TEST_F(PracticeTest, TheBlinkTimersRunOnlyWhileNoScreenIsOpen) {
    s_->controlMode = 0, s_->appliedControlMode = 1;  // a change to the action option
    UpdatePracticeMode(kPracticeModeStateAddress);
    EXPECT_EQ(s_->blinkTimerA, 119);
    frontend::Screens()->openCount = 1;
    s_->blinkTimerA = 4, s_->blinkTimerB = 3;
    for (int i = 0; i < 3; ++i) UpdatePracticeMode(kPracticeModeStateAddress);
    EXPECT_EQ(s_->blinkTimerA, 4);
    EXPECT_EQ(s_->colourA, 0xFFFF00FFu) << "bit 2 of the stopped timer";
    EXPECT_EQ(s_->colourB, 0xFF9919FFu);
    frontend::Screens()->openCount = 0;
    for (int i = 0; i < 4; ++i) UpdatePracticeMode(kPracticeModeStateAddress);
    EXPECT_EQ(s_->blinkA, 0);
    EXPECT_EQ(s_->colourA, 0xFF9919FFu);
    EXPECT_EQ(s_->colourB, 0xFFFFFFFFu);
}

TEST_F(PracticeTest, TheHitCounterCountsNewIdsAndResets) {
    FakeRoutine<void(A, A, A, U, U)> extent(GUEST_ADDRESS_OF(render::DebugTextExtent));
    s_->dummyAction = 26, s_->controlMode = 0;
    p_->shortVariables[1] = 0;
    const struct {
        uint8_t id;
        int32_t count;
    } hits[] = {{3, 1}, {3, 1}, {5, 2}, {0, 2}, {0, 2}, {5, 3}};
    for (const auto& h : hits) {
        q_->byteVariables[45] = h.id;
        UpdatePracticeMode(kPracticeModeStateAddress);
        EXPECT_EQ(s_->hitCount, h.count) << int(h.id);
    }
    EXPECT_EQ(Popups(GUEST_ADDRESS_OF(RunHitCountPopupTask)).size(), 3u);
    // Capped at 9999.
    s_->hitCount = 9999;
    q_->byteVariables[45] = 9;
    UpdatePracticeMode(kPracticeModeStateAddress);
    EXPECT_EQ(s_->hitCount, 9999);
    // 180 quiet frames keep it, the 181st clears it.
    for (int i = 0; i < 179; ++i) UpdatePracticeMode(kPracticeModeStateAddress);
    EXPECT_EQ(s_->hitCount, 9999);
    UpdatePracticeMode(kPracticeModeStateAddress);
    EXPECT_EQ(s_->hitCount, 0);
    // A byte variable 16..20 on either fighter clears it.
    q_->byteVariables[45] = 1;
    UpdatePracticeMode(kPracticeModeStateAddress);
    p_->byteVariables[18] = 1;
    q_->byteVariables[45] = 2;
    UpdatePracticeMode(kPracticeModeStateAddress);
    EXPECT_EQ(s_->hitCount, 0);
    // Other options keep no count.
    p_->byteVariables[18] = 0;
    s_->dummyAction = 3, s_->hitCount = 5;
    UpdatePracticeMode(kPracticeModeStateAddress);
    EXPECT_EQ(s_->hitCount, 0);
}

TEST_F(PracticeTest, TheComboEndsWhenThePlayerRecovers) {
    s_->comboDamage = 40.0f, s_->dummySetting = 2;
    q_->byteVariables[17] = 1;  // the dummy is still being hit
    p_->shortVariables[1] = 0;
    UpdatePracticeMode(kPracticeModeStateAddress);
    EXPECT_EQ(s_->dummyStateFlag, 1);
    EXPECT_EQ(q_->word1848, 1);
    q_->byteVariables[17] = 0;
    p_->shortVariables[1] = 1;
    UpdatePracticeMode(kPracticeModeStateAddress);
    EXPECT_EQ(s_->lastCombo, 40.0f);
    EXPECT_EQ(s_->comboDamage, 0.0f);
    EXPECT_EQ(s_->comboShowFrames, 119);
    EXPECT_EQ(s_->dummyStateFlag, 0);
    EXPECT_EQ(q_->word1848, 2) << "the dummy setting again";
    EXPECT_EQ(presence_.callCount(), 2u);
}

// ---- the damage panel ----

class DamagePanelTest : public PracticeTest {
protected:
    DamagePanelTest() {
        flow::GetGameState()->sceneState = 2;
        lookup_.Invokes([](uint32_t id, int32_t) { return A(0x83000000 + (id & 0xFFFF)); });
        print_.Invokes([this](A format, U, U, U, uint32_t colour, uint32_t a, uint32_t b) {
            lines_.push_back({format, colour, a, b});
        });
    }
    struct Line {
        A format;
        uint32_t colour, a, b;
    };
    const Line* Find(A format, size_t nth = 0) const {
        for (const Line& l : lines_)
            if (l.format == format && nth-- == 0) return &l;
        return nullptr;
    }
    std::vector<Line> lines_;
    FakeRoutine<decltype(text::LookupText)> lookup_{&text::LookupText};
    FakeRoutine<void(A, U, U, U, uint32_t, uint32_t, uint32_t)> print_{GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<decltype(render::DrawFramedPanel)> frame_{&render::DrawFramedPanel};
    FakeRoutine<decltype(frontend::DrawModeChoiceStatus)> status_{&frontend::DrawModeChoiceStatus};
};

TEST_F(DamagePanelTest, TheHitFactorAndComboColours) {
    const struct {
        float factor;
        uint32_t shown, colour;
    } factors[] = {{0.0f, 100, 0xFFFFFFFF}, {1.0f, 100, 0xFFFFFFFF}, {1.19f, 119, 0xFFFFFFFF}, {1.2f, 120, 0xFF0000FF}};
    for (const auto& f : factors) {
        lines_.clear();
        s_->lastHit = 12.6f, s_->lastFactor = f.factor;
        DrawPracticePanels(kPracticeModeStateAddress);
        const Line* hit = Find(0x82006D58);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->a, 13u);
        EXPECT_EQ(hit->b, f.shown) << f.factor;
        EXPECT_EQ(hit->colour, f.colour) << f.factor;
    }
    EXPECT_EQ(lines_.at(0).a, 0x83000050u) << "the title first";
    const struct {
        float combo;
        int32_t frames;
        uint32_t colour;  // 0: not drawn
    } combos[] = {{100.0f, 5, 0xFFFF00FF}, {101.0f, 5, 0xFF0000FF}, {101.0f, 0, 0}, {0.0f, 5, 0}};
    for (const auto& c : combos) {
        lines_.clear();
        s_->lastCombo = c.combo, s_->comboShowFrames = c.frames;
        DrawPracticePanels(kPracticeModeStateAddress);
        const Line* combo = Find(0x82006D48, 1);
        if (c.colour == 0) {
            EXPECT_EQ(combo, nullptr) << c.combo << " " << c.frames;
        } else {
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->colour, c.colour) << c.combo;
        }
    }
    EXPECT_GE(frame_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(frame_.calls().back()), 1u);
    EXPECT_EQ(status_.callCount(), frame_.callCount()) << "the practice lines after the panel";
}

TEST_F(DamagePanelTest, NothingIsDrawnOutsideItsConditions) {
    const struct {
        const char* name;
        uint32_t screens;
        int32_t sceneState, display;
    } cases[] = {{"a screen open", 1, 2, 2}, {"another scene state", 0, 3, 2}, {"display mode 1", 0, 2, 1}};
    for (const auto& c : cases) {
        frontend::Screens()->openCount = c.screens;
        flow::GetGameState()->sceneState = c.sceneState;
        s_->displayMode = c.display;
        DrawPracticePanels(kPracticeModeStateAddress);
        EXPECT_EQ(frame_.callCount(), 0u) << c.name;
        EXPECT_TRUE(lines_.empty()) << c.name;
    }
}

}  // namespace
}  // namespace game::flow

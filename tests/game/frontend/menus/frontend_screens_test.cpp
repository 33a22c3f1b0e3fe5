// The page layer's screen routines over the running menu engine: opening a
// front-end screen for the controlling pad, the two-choice dialog element,
// ending the flow task, and entering front-end mode A.
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/frontend_tasks.h"
#include "game/frontend/pages/page_layer.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
#include "menu_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class FrontEndScreenTest : public MenuTest {
protected:
    static uint32_t ScreenWord(int i) { return Load32(0x82516230 + 0xC0 * i + 120); }
    static void SetScreenWords(uint32_t value) {
        for (int i = 0; i < 3; ++i) Store32(0x82516230 + 0xC0 * i + 120, value);
    }
};

TEST_F(FrontEndScreenTest, OpensForTheControllingPlayersPad) {
    GuestAddress player = Alloc(16);
    Store8(player + 2, 2);
    flow::GetGameState()->controllingPlayer = player;
    Screens()->screenSetId = 7;
    SetScreenWords(9);
    FrontEndStateBlock()->choice = 5;
    OpenFrontEndScreen(-1, 0);  // neither the set nor the descriptors change
    EXPECT_EQ(Screens()->screenSetId, 7);
    EXPECT_EQ(Screens()->padRecord, input::kPadTimeStateAddress + 2 * sizeof(input::PadInputRecord));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ScreenWord(i), 9u);
    EXPECT_EQ(FrontEndStateBlock()->choice, 5u);
    OpenFrontEndScreen(3, 1);
    EXPECT_EQ(Screens()->screenSetId, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ScreenWord(i), 1u);
    EXPECT_EQ(FrontEndStateBlock()->choice, 0u);
}

TEST_F(FrontEndScreenTest, DialogElementIsSpawnedAndRecorded) {
    StoreFloat(0x82009E94, 100.0f);
    StoreFloat(0x82009E98, 200.0f);
    StoreFloat(0x820068E8, 0.5f);
    StoreFloat(0x820075A4, 300.0f);
    StoreFloat(0x82009E7C, 120.0f);
    StoreFloat(0x8200091C, 8.0f);
    FrontEndState& s = *FrontEndStateBlock();
    s.inputLock = 4;
    s.timer = 5;
    SpawnMenuDialogElement();
    ASSERT_NE(s.dialogElement, 0u);
    GuestPtr<ScreenElement> element(s.dialogElement.get());
    EXPECT_EQ(element->x, 100.0f);
    EXPECT_EQ(element->y, 200.0f);
    EXPECT_EQ(element->width, 300.0f);
    EXPECT_EQ(element->height, 120.0f);
    EXPECT_EQ(element->openFrames, 8.0f);
    EXPECT_EQ(s.inputLock, 0u);
    EXPECT_EQ(s.timer, 0u);
    EXPECT_EQ(s.pageTurn, 1u);
    CloseMenuDialog();
    EXPECT_EQ(element->state, kElementClosing);
}

TEST_F(FrontEndScreenTest, EndingTheFlowTaskClearsItsSubStateWords) {
    for (uint32_t offset = 0x80; offset <= 0xC8; offset += 4) Store32(kFrontEndStateAddress + offset, 3);
    GuestPtr<TaskNode> task = framework::SpawnTask(root_, 0, 5, 0, 0, 0, 0);
    framework::SchedulerContextSave save;
    framework::Scheduler()->current = task;
    EndFrontEndFlowTask();
    EXPECT_EQ(Load32(kFrontEndStateAddress + 0x80), 3u);
    for (uint32_t offset = 0x84; offset <= 0xC8; offset += 4) EXPECT_EQ(Load32(kFrontEndStateAddress + offset), 0u);
}

TEST_F(FrontEndScreenTest, ModeAStartsTheTitleFileLoad) {
    FakeRoutine load(&LoadFrontEndFile);
    GuestPtr<TaskNode> task = framework::SpawnTask(root_, 0, 5, 0, 0, 0, 0);
    framework::SchedulerContextSave save;
    framework::Scheduler()->current = task;
    FrontEndStateBlock()->inputLock = 1;
    EnterFrontEndModeA();
    EXPECT_EQ(Load32(task.Address() + 104), 1u);
    EXPECT_EQ(FrontEndStateBlock()->menuState, 1u);
    EXPECT_EQ(FrontEndStateBlock()->inputLock, 0u);
    ASSERT_EQ(load.callCount(), 1u);
    const auto [file, destination, completion, handle] = load.calls()[0];
    EXPECT_EQ(file, 20);
    const GuestAddress arena = Load32(task.Address() + 112);
    ASSERT_NE(arena, 0u);
    EXPECT_EQ(destination, Load32(arena + 36));
    EXPECT_EQ(completion, task.Address() + 96);
    EXPECT_EQ(handle, 0u);
}

TEST_F(FrontEndScreenTest, ModeBLaysOutMemoryModeTwoAndTheMenuTiming) {
    g_frontEndImageData.menuRepeatDelay = 18.0f;
    g_frontEndImageData.menuRepeatInterval = 4.0f;
    GuestPtr<TaskNode> task = framework::SpawnTask(root_, 0, 5, 0, 0, 0, 0);
    framework::SchedulerContextSave save;
    framework::Scheduler()->current = task;
    FrontEndStateBlock()->menuState = 7;
    CallGuest<void>(GUEST_ADDRESS_OF(EnterFrontEndModeB));
    const GuestAddress arena = Load32(task.Address() + 112);
    ASSERT_NE(arena, 0u);
    const GuestAddress work = Load32(kFrontEndWorkAreaWord);
    EXPECT_EQ(Load32(work + 0x552094), 1u);
    EXPECT_EQ(Load32(work + 0x5520A4), 1u);
    EXPECT_EQ(input::PadTime()->input.repeatDelay, 18.0f);
    EXPECT_EQ(input::PadTime()->input.repeatInterval, 4.0f);
    EXPECT_EQ(FrontEndStateBlock()->menuState, 0u);
    EXPECT_EQ(Load32(task.Address() + 104), 0u) << "mode B does not mark its task started";
    g_frontEndImageData = {};
}

// The menu timing set on its own: the mode tasks' two constants, or the pad
// defaults where a constant is 0.
TEST_F(FrontEndScreenTest, TheMenuTimeScaleSetsTheRepeatTiming) {
    input::SetInputRepeatTiming(0.0f, 0.0f);
    const float defaultDelay = input::PadTime()->input.repeatDelay,
                defaultInterval = input::PadTime()->input.repeatInterval;
    struct Case {
        float delay, interval;
        float wantDelay, wantInterval;
    } cases[] = {{18.0f, 4.0f, 18.0f, 4.0f}, {0.0f, 6.0f, defaultDelay, 6.0f}, {12.0f, 0.0f, 12.0f, defaultInterval}};
    for (const Case& c : cases) {
        g_frontEndImageData.menuRepeatDelay = c.delay;
        g_frontEndImageData.menuRepeatInterval = c.interval;
        CallGuest<void>(GUEST_ADDRESS_OF(SetMenuTimeScale));
        EXPECT_EQ(input::PadTime()->input.repeatDelay, c.wantDelay) << c.delay;
        EXPECT_EQ(input::PadTime()->input.repeatInterval, c.wantInterval) << c.interval;
    }
    g_frontEndImageData = {};
}

}  // namespace
}  // namespace game::frontend::testing

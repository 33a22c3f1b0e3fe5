// The scene state machine, run by a test task frame by frame over handler
// fixtures; the scene kind's theme codes; the character code tables.
#include <map>
#include <string>
#include <vector>

#include "../flow_fixture.h"
#include "game/render/draw/sprite_entries.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/screen_effect.h"
#include "game/render/frame_globals.h"
#include "game/text/hud_popup.h"
#include "support/character_tables.h"
#include "support/fake_routine.h"
#include "support/hud_wipe.h"

using namespace flow_testing;
using game::framework::TaskNode;

namespace scene_state_testing {

// What each state's handler does when it runs: the log of (state, frames
// seen), and per state a scripted change and result.
struct Script {
    int32_t changeTo = -1;  // -1: stay
    int32_t atFrame = 0;
    int32_t result = 0;
};
std::vector<std::pair<int32_t, int32_t>>* g_calls = nullptr;
std::map<int32_t, Script>* g_scripts = nullptr;

int32_t Handler() {
    flow::GameState& game = *flow::GetGameState();
    int32_t state = game.sceneState;
    int32_t frames = game.stateFrames;
    g_calls->push_back({state, frames});
    auto it = g_scripts->find(state);
    if (it == g_scripts->end() || it->second.changeTo < 0 || frames != it->second.atFrame) return 0;
    flow::SetSceneState(it->second.changeTo, -1);
    return it->second.result;
}
GUEST_ROUTINE(Handler);

// The scene task: runs the machine once per frame.
void SceneTaskUpdate(GuestPtr<TaskNode>) { flow::RunSceneStateMachine(); }
GUEST_ROUTINE(SceneTaskUpdate);

}  // namespace scene_state_testing

namespace {

using namespace scene_state_testing;

class SceneStateTest : public FlowTest {
protected:
    SceneStateTest() {
        g_calls = &calls_;
        g_scripts = &scripts_;
        for (int i = 0; i < flow::kSceneStateCount; ++i)
            Store32(flow::kSceneStateHandlerTableAddress + 4 * i, GUEST_ADDRESS_OF(Handler));
        GuestPtr<TaskNode> task = framework::SpawnTask(nullptr, 0, 0, 0, 0, GUEST_ADDRESS_OF(SceneTaskUpdate), 0);
        task->descriptor = framework::kGenericTaskDescriptorAddress;
        framework::RestartTask(task, 0, 0, GUEST_ADDRESS_OF(SceneTaskUpdate), 0);
        flow::GetNamedArena(14)->base = 0x20800000;
        StoreFloat(render::kTransitionArgumentAddress, 0.75f);  // sentinel image constant
    }
    ~SceneStateTest() override {
        g_calls = nullptr;
        g_scripts = nullptr;
    }
    std::string Calls() {
        std::string out;
        for (auto [state, frames] : calls_)
            out += (out.empty() ? "" : " ") + std::to_string(state) + "@" + std::to_string(frames);
        calls_.clear();
        return out;
    }
    flow::GameState& Game() { return *flow::GetGameState(); }

    std::vector<std::pair<int32_t, int32_t>> calls_;
    std::map<int32_t, Script> scripts_;
    // The live screen-capture fade tasks, in pool order.
    std::vector<GuestAddress> FadeTasks() const {
        std::vector<GuestAddress> out;
        for (uint32_t i = 0; i < manager_->nodeCount; ++i) {
            GuestPtr<TaskNode> node(manager_->nodes.Address() + i * sizeof(TaskNode));
            if (!framework::IsFreeTask(node) && node->wordA == GUEST_ADDRESS_OF(render::ScreenEffectStart))
                out.push_back(node.Address());
        }
        return out;
    }
    guest::testing::HeldHudWipe hudState_{Alloc(sizeof(framework::TaskNode)), Alloc(4)};
    // The screen set the scene kind hands the menus (CloseAllScreens stores it); a sentinel before each call.
    static int32_t ScreenSet() { return frontend::Screens()->screenSetId; }
    static void ForgetScreenSet() { frontend::Screens()->screenSetId = kNoScreenSet; }
    static constexpr int32_t kNoScreenSet = -77;
};

TEST_F(SceneStateTest, CountsFramesAndChainsWithinAFrameOnResultOne) {
    flow::SetSceneState(6, -1);
    scripts_[6] = {7, 2, 1};  // at its third frame, 6 enters 7 and asks for 7 to run now
    scripts_[7] = {3, 1, 0};  // at its second frame, 7 enters 3 and lets the frame end
    for (int frame = 0; frame < 5; ++frame) Frame();
    EXPECT_EQ(Calls(), "6@0 6@1 6@2 7@0 7@1 3@0");
    EXPECT_EQ(Game().previousState, 7);
    EXPECT_EQ(Game().stateAtRun, 3);
}

TEST_F(SceneStateTest, TheHoldKeepsTheCountAndTheCapStopsIt) {
    flow::SetSceneState(10, -1);
    Frame();
    Frame();  // 10@0, 10@1
    Game().sceneHold = 1;
    Frame();
    Frame();
    EXPECT_EQ(Calls(), "10@0 10@1 10@2 10@2");
    EXPECT_EQ(Game().stateFrames, 1);
    // A state entered under the hold keeps frame count 0.
    scripts_[10] = {12, 2, 1};
    Frame();
    EXPECT_EQ(Calls(), "10@2 12@0");
    EXPECT_EQ(Game().stateFrames, 0);
    Frame();  // the handler sees one more during its call; the count stays 0
    EXPECT_EQ(Calls(), "12@1");
    EXPECT_EQ(Game().stateFrames, 0);
    Game().sceneHold = 0;
    // The cap: the count stops rising at 9,999,999.
    Game().stateFrames = 9999998;
    Frame();
    Frame();
    EXPECT_EQ(Calls(), "12@9999999 12@9999999");
    Game().sceneHold = 1;
    Frame();
    EXPECT_EQ(Game().stateFrames, 9999998);  // the hold still lowers it by one
}

TEST_F(SceneStateTest, TheRunCopiesTheStateOnceBeforeTheFirstHandler) {
    flow::SetSceneState(5, -1);
    scripts_[5] = {8, 0, 1};
    Frame();
    EXPECT_EQ(Game().stateAtRun, 5);
    EXPECT_EQ(Game().sceneState, 8);
    EXPECT_EQ(Load32(flow::kDebugCaptionFlagAddress), 0u);
}

TEST_F(SceneStateTest, EachStateHasItsEntryAction) {
    struct Case {
        int32_t state;
        int16_t attract;
        int32_t hud;
        bool transition;
    } cases[] = {
        {1, 0, 0, true},  {1, 0, 1, false}, {2, 0, 0, false}, {2, 1, 0, true},  {3, 0, 0, false},
        {4, 0, 0, true},  {5, 0, 0, true},  {6, 0, 0, false}, {8, 0, 0, true},  {16, 0, 0, false},
        {17, 0, 0, true}, {18, 0, 0, true}, {19, 0, 0, true}, {20, 0, 0, true}, {21, 0, 0, false},
    };
    // The transition is the screen-capture fade: it takes the capture target
    // and spawns its task with the duration.
    GuestPtr<render::ScreenEffectState> effect(Alloc(sizeof(render::ScreenEffectState), 16));
    Store32(render::kScreenEffectWordAddress, effect.Address());
    for (const Case& c : cases) {
        Game().attractFlag = c.attract;
        hudState_.Set(c.hud);
        effect->captureTarget = 0u;
        const std::vector<GuestAddress> before = FadeTasks();
        flow::SetSceneState(c.state, 7);
        const std::vector<GuestAddress> after = FadeTasks();
        EXPECT_EQ(after.size() - before.size(), c.transition ? 1u : 0u) << c.state;
        EXPECT_EQ(effect->captureTarget, c.transition ? 0x20800000u : 0u) << c.state;
        if (c.transition && !after.empty()) {
            GuestPtr<render::ScreenEffectWork> work(after.back() + framework::kTaskWorkOffset);
            EXPECT_EQ(static_cast<float>(work->duration), 0.75f);
        }
        EXPECT_EQ(Game().stateFrames, -1);
        EXPECT_EQ(Game().stateArgument, 7);
    }
    Store32(flow::kCountdownFlag0Address, 1);
    Store32(flow::kCountdownFlag1Address, 1);
    flow::SetSceneState(9, -1);
    EXPECT_EQ(Load32(flow::kCountdownFlag0Address), 0u);
    EXPECT_EQ(Load32(flow::kCountdownFlag1Address), 0u);
    Store32(flow::kInputReleaseFlagAddress, 1);
    flow::SetSceneState(11, 19);
    EXPECT_EQ(Load32(flow::kInputReleaseFlagAddress), 0u);
    Game().stateAtRun = 5;
    flow::SetSceneState(0, -1);
    EXPECT_EQ(Game().stateAtRun, 0);
    EXPECT_EQ(Game().previousState, 11);
}

TEST_F(SceneStateTest, EnteringTheMatchStartStateStartsTheScreenWipe) {
    StoreFloat(::game::render::kSpriteColourPresetsAddress, 0.625f);
    flow::SetSceneState(3, -1);
    flow::GetModeControl()->popupDone = 5;
    flow::EnterMatchStartState();
    EXPECT_EQ(Game().sceneState, 13);
    EXPECT_EQ(Game().previousState, 3);
    EXPECT_EQ(Game().stateFrames, -1);
    EXPECT_EQ(Game().stateArgument, -1);
    EXPECT_EQ(Game().sceneKind, 6);
    EXPECT_EQ(flow::GetModeControl()->popupDone, 0);
    // A wipe in DebugStyleTable's first colour watching popupDone (0x8257E450).
    const GuestAddress wipeDescriptor =
        text::kHudElementGlobalsAddress + static_cast<GuestAddress>(offsetof(text::HudElementGlobals, hudObject));
    std::vector<GuestAddress> wipes;
    for (uint32_t i = 0; i < manager_->nodeCount; ++i) {
        GuestPtr<TaskNode> node(manager_->nodes.Address() + i * sizeof(TaskNode));
        if (!framework::IsFreeTask(node) && node->descriptor.Address() == wipeDescriptor)
            wipes.push_back(node.Address());
    }
    ASSERT_EQ(wipes.size(), 1u);
    GuestPtr<text::HudObject> wipe = text::HudObjectOf(GuestPtr<TaskNode>(wipes[0]));
    EXPECT_EQ(uint32_t(wipe->watched), 0x8257E450u);
    EXPECT_EQ(float(wipe->colour.x), 0.625f);
}

// ---- the scene kind ---------------------------------------------------------------------------

TEST_F(SceneStateTest, ThemeCodesByGameModeAndKind) {
    struct Case {
        int16_t gameMode;
        int32_t kind;
        int32_t storedKind;
        int32_t code;
    } cases[] = {
        {1, 2, 2, 11}, {1, 3, 3, 0},  {2, 2, 2, 13}, {2, 3, 4, 2},   {3, 2, 2, 12},  {3, 3, 3, 1},  {4, 2, 2, 15},
        {4, 3, 3, 4},  {5, 2, 2, 16}, {5, 3, 3, 5},  {6, 2, 2, 14},  {6, 3, 4, 3},   {7, 2, 2, 17}, {7, 3, 3, 6},
        {8, 2, 2, 0},  {9, 2, 2, 20}, {9, 3, 3, 8},  {10, 2, 2, 18}, {10, 3, 3, 7},  {11, 3, 3, 0}, {12, 2, 2, 12},
        {12, 3, 3, 1}, {13, 2, 2, 0}, {14, 2, 2, 0}, {14, 3, 3, 10}, {15, 2, 2, 19}, {15, 3, 4, 9}, {16, 2, 2, 21},
        {16, 3, 3, 0}, {17, 2, 4, 0}, {17, 3, 4, 0}, {0, 2, 2, 0},   {18, 3, 3, 0},  {-1, 2, 2, 0},
    };
    for (const Case& c : cases) {
        Game().gameMode = c.gameMode;
        Game().opener = 1;
        ForgetScreenSet();
        flow::SetSceneKindForMode(flow::kSceneKindWordAddress, c.kind);
        EXPECT_EQ(Game().sceneKind, c.storedKind) << c.gameMode << "/" << c.kind;
        EXPECT_EQ(ScreenSet(), c.code) << c.gameMode << "/" << c.kind;
        EXPECT_EQ(Game().opener, 1);  // kinds 2 and 3 leave the fields alone
    }
}

TEST_F(SceneStateTest, KindsThatStartAfreshClearTheFieldsAndKindSevenLeavesTheScreens) {
    for (int32_t kind : {0, 4, 6, 5, 7}) {
        Game().opener = 1;
        Game().sideStates[0] = 3;
        Game().sideStates[1] = 3;
        Game().pauseWord = 3;
        ForgetScreenSet();
        flow::SetSceneKindForMode(flow::kSceneKindWordAddress, kind);
        EXPECT_EQ(Game().sceneKind, kind);
        bool clears = kind == 0 || kind == 4 || kind == 6;
        EXPECT_EQ(Game().opener, clears ? -1 : 1) << kind;
        EXPECT_EQ(Game().sideStates[0], clears ? 0 : 3) << kind;
        EXPECT_EQ(Game().pauseWord, clears ? 0 : 3) << kind;
        EXPECT_EQ(ScreenSet(), kind == 7 ? kNoScreenSet : 0) << kind;
    }
    Game().sceneKind = 9;
    flow::ClearSceneKindFields(flow::kSceneKindWordAddress);
    EXPECT_EQ(Game().sceneKind, 9);
    EXPECT_EQ(Game().opener, -1);
}

// ---- the character code tables -----------------------------------------------------------

TEST_F(SceneStateTest, CharacterCodesAndIndices) {
    // Sentinel roster: slot i holds id 100 + i, with id 105 also in slot 20 and -1 in slot 24.
    for (int i = 0; i < flow::kRosterSize; ++i) Store16(flow::kCharacterCodeTableAddress + 2 * i, 100 + i);
    Store16(flow::kCharacterCodeTableAddress + 2 * 20, 105);
    Store16(flow::kCharacterCodeTableAddress + 2 * 24, 0xFFFF);
    struct Case {
        int32_t index;
        int16_t code;
    } codes[] = {{0, 100}, {23, 123}, {24, -1}, {25, -1}, {1000, -1}, {-3, 100}};
    for (const Case& c : codes) EXPECT_EQ(flow::GetCharacterCode(c.index), c.code) << c.index;
    struct Find {
        int32_t code;
        int32_t index;
    } finds[] = {{105, 5}, {119, 19}, {120, -1}, {-1, 24}, {65535, -1}, {999, -1}};
    for (const Find& f : finds) EXPECT_EQ(flow::FindCharacterIndexByCode(f.code), f.index) << f.code;
    Store32(flow::kCharacterInfoWordAddress + 248 * 7, 0xA1B2C3D4);
    EXPECT_EQ(flow::GetCharacterInfoWord(7), 0xA1B2C3D4u);
}

TEST_F(SceneStateTest, CharacterChoicesFallBackAndWrapByTheCount) {
    GuestAddress fighter = Alloc(0x200);
    Store16(fighter + 88, 4);        // character id
    Store16(fighter + 100, 0xFFFF);  // own choice -1
    flow::ClearCharacterChoiceTable();
    for (int id = 0; id < flow::kCharacterIdCount; ++id)
        EXPECT_EQ(Load16(flow::kCharacterChoiceTableAddress + 2 * id), 0xFFFF);
    struct Case {
        int16_t stored;
        int16_t own;
        int32_t count;
        int32_t choice;
    } cases[] = {{7, 0, 4, 3}, {-1, 5, 4, 1}, {-1, -1, 4, -1}, {7, 0, 0, 7}, {-7, 0, 4, -3}};
    for (const Case& c : cases) {
        Store16(flow::kCharacterChoiceTableAddress + 2 * 4, static_cast<uint16_t>(c.stored));
        Store16(fighter + 100, static_cast<uint16_t>(c.own));
        // Character 4 with `count` entries, the last one unlocked: the count wraps the choice.
        fight::testing::PlaceCharacterInfo(4, static_cast<int16_t>(c.count));
        EXPECT_EQ(flow::GetCharacterChoice(fighter, -1), c.choice);
    }
}

}  // namespace

// The pause control and the controller-disconnect notice, the timed notice
// line, the front-end host task and the letterbox bars.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/fight/objects/object_face.h"
#include "game/flow/practice/practice_marker.h"
#include "game/fight/records/fighter_variables.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/game_state_fields.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/mode_manager.h"
#include "game/flow/scenes/character_scene.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/frontend/menu_flow/frontend_tasks.h"
#include "game/frontend/menu_flow/player_info_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/pages/page_layer.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/elements/debug_labels.h"
#include "game/text/hud_popup.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/guest_snapshot.h"
#include "game/frontend/menus/overlay_tasks.h"

using namespace game;
using namespace game::frontend;
using guest::testing::FakeRoutine;

namespace {

// The pause fields of the game state, from the scene-kind word to the pad states' end.
constexpr uint32_t kPauseFieldBytes =
    offsetof(flow::GameState, padStates) + sizeof(flow::GameState::padStates) - offsetof(flow::GameState, sceneKind);
static_assert(kPauseFieldBytes == 60);

class PauseControlTest : public guest::testing::GuestTest {
protected:
    PauseControlTest() {
        for (int i = 0; i < 2; ++i) {
            fight::FighterRecord& f = *fight::GetFighterRecord(i);
            f.fighterIndex = static_cast<int8_t>(i);
            f.padNumber = static_cast<int8_t>(i);
            f.humanControlled = 1;
            f.controlKind = 0;
            f.pauseGateSide = static_cast<int8_t>(1 - i);
        }
        for (int p = 0; p < 4; ++p) Plug(p, true);
        flow::GetGameState()->gameMode = 1;
        closable_.Returns(1);
        find_.Returns(1);
        open_.Returns(77);
        notice_.Invokes([this](int32_t, int32_t pad, int32_t) { notices_.push_back(pad); });
    }
    flow::GameState& Block() { return *flow::GetGameState(); }
    // Clears the game state's pause fields, the scene-kind word onward.
    static void ClearPauseFields() {
        for (uint32_t i = 0; i < kPauseFieldBytes; i += 4) Store32(flow::kSceneKindWordAddress + i, 0);
    }
    GuestAddress BlockAddress() { return flow::kSceneKindWordAddress; }
    void Plug(int pad, bool in) {
        Store8(PausePadRecord(pad) + offsetof(input::PadInputRecord, connected), in ? 1 : 0);
    }
    void Press(int pad, bool down) {
        Store32(PausePadRecord(pad) + offsetof(input::PadInputRecord, pressed), down ? kPauseButton : 0u);
    }
    int32_t Side(int s) { return Block().sideStates[s]; }

    FakeRoutine<decltype(frontend::IsTopScreenClosable)> closable_{&frontend::IsTopScreenClosable};
    FakeRoutine<decltype(frontend::CloseTopScreenAlt)> close_{&frontend::CloseTopScreenAlt};
    FakeRoutine<decltype(frontend::FindScreenById)> find_{&frontend::FindScreenById};
    FakeRoutine<decltype(frontend::OpenScreenForPad)> open_{&frontend::OpenScreenForPad};
    FakeRoutine<decltype(flow::IsMoveListBusy)> busy_{&flow::IsMoveListBusy};
    FakeRoutine<decltype(DrawControllerNotice)> notice_{&DrawControllerNotice};
    std::vector<int32_t> notices_;
};

// The transitions of a side whose pad is lost or back, by the other side's state.
TEST_F(PauseControlTest, EachLostAndReconnectedTransition) {
    struct Case {
        int32_t s, o;
        bool unplugged;
        int32_t expected;
    } cases[] = {
        {0, 0, true, -1},    {0, 1, true, -3},  {0, -1, true, -3}, {0, -2, true, -3},  {0, -3, true, -1},
        {0, -4, true, -1},   {0, -5, true, 0},  {0, 2, true, 0},   {-3, 0, true, -1},  {-4, 1, true, -3},
        {1, 0, true, -2},    {-2, 0, true, -2}, {-1, 0, true, -1}, {-1, -3, true, -5}, {-5, 0, false, -1},
        {-5, -1, false, -5}, {-3, 0, false, 0}, {-4, 0, false, 0}, {-2, 0, false, 1},  {2, 0, true, 2},
        {-6, 0, true, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.s << " " << c.o << " " << c.unplugged);
        ClearPauseFields();
        Block().sideStates[0] = c.s;
        Block().sideStates[1] = c.o;
        Plug(0, !c.unplugged);
        UpdateFighterPauseState(BlockAddress(), fight::GetFighterRecord(0));
        EXPECT_EQ(Side(0), c.expected);
        EXPECT_EQ(notices_, c.unplugged ? std::vector<int32_t>{0} : std::vector<int32_t>{});
        notices_.clear();
    }
}

TEST_F(PauseControlTest, AReconnectionFromMinusOneOpensThePauseScreen) {
    Block().sideStates[0] = -1;
    UpdateFighterPauseState(BlockAddress(), fight::GetFighterRecord(0));
    EXPECT_EQ(Side(0), 1);
    EXPECT_EQ(Block().opener, 0);
    ASSERT_EQ(open_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(open_.calls()[0]), PausePadRecord(0));
    EXPECT_EQ(Load32(framework::kPauseScreenIdAddress), 77u);
    EXPECT_EQ(Block().pauseWord, 1);
    EXPECT_EQ(Block().pauseFrames, 1);
}

TEST_F(PauseControlTest, BothPadsUnpluggedInOneFrameThenMinusFive) {
    Block().sceneKind = 3;
    Plug(0, false);
    Plug(1, false);
    UpdatePauseControl(BlockAddress());
    EXPECT_EQ(Side(0), -1);
    EXPECT_EQ(Side(1), -3);
    UpdatePauseControl(BlockAddress());
    EXPECT_EQ(Side(0), -5);
    EXPECT_EQ(notice_.callCount(), 4u);
}

TEST_F(PauseControlTest, TwoPressesInOneFrameSideZeroFirst) {
    Block().sceneKind = 3;
    Press(0, true);
    Press(1, true);
    UpdatePauseControl(BlockAddress());
    EXPECT_EQ(Side(0), 1);
    EXPECT_EQ(Side(1), 0) << "its gate side 0 is no longer 0";
    EXPECT_EQ(open_.callCount(), 1u);
    EXPECT_EQ(flow::GetGameState()->sceneHold, 1);
    EXPECT_EQ(fight::GetFighterRecord(1)->holdFlag, 1);
    // A second press closes; a refused close keeps the pause and asks again.
    closable_.Returns(0);
    Press(1, false);
    UpdatePauseControl(BlockAddress());
    EXPECT_EQ(Side(0), 1);
    EXPECT_EQ(open_.callCount(), 2u);
    EXPECT_EQ(close_.callCount(), 0u);
    closable_.Returns(1);
    UpdatePauseControl(BlockAddress());
    EXPECT_EQ(Side(0), 0);
    EXPECT_GE(close_.callCount(), 1u);
}

TEST_F(PauseControlTest, APauseScreenThatWentAwayEndsThePause) {
    Block().sceneKind = 3;
    Press(0, true);
    UpdatePauseControl(BlockAddress());
    Press(0, false);
    find_.Returns(0);
    UpdatePauseControl(BlockAddress());
    EXPECT_EQ(Side(0), 1) << "one counted frame is not enough";
    UpdatePauseControl(BlockAddress());
    EXPECT_EQ(Side(0), 0);
    EXPECT_GE(close_.callCount(), 1u);
}

TEST_F(PauseControlTest, SceneKindsHoldWordAndModes) {
    struct Case {
        int32_t kind, hold, extra;
        int16_t mode;
        bool pressed;
        int32_t side0;
        int32_t combined;
        uint8_t held;
        size_t notices;
    } cases[] = {
        {0, 0, 0, 1, true, 0, 0, 0, 0},       {1, 0x12345, 0, 1, true, 0, 0x12345, 0x45, 0},
        {2, 7, 0x30, 1, true, 0, 0, 0x30, 0}, {2, 0, 0, 1, true, 1, 1, 0, 0},
        {3, 5, 0, 1, true, 0, 5, 5, 0},       {3, 0, 0x100, 1, true, 1, 1, 1, 0},
        {4, 0, 0, 1, false, 0, 0, 0, 2},      {4, 0, 0, 17, false, 0, 0, 0, 0},
        {5, 0, 0, 1, false, 0, 0, 0, 1},      {6, 0, 0, 1, false, 0, 0, 0, 2},
        {7, 0, 0, 17, false, 0, 0, 0, 0},     {6, 0, 0, 17, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " hold " << c.hold << " mode " << c.mode);
        ClearPauseFields();
        Block().sceneKind = c.kind;
        Block().hold = c.hold;
        Block().extraHold = c.extra;
        flow::GetGameState()->gameMode = c.mode;
        Press(0, c.pressed);
        Plug(0, c.pressed);
        Plug(1, c.pressed);
        notices_.clear();
        UpdatePauseControl(BlockAddress());
        EXPECT_EQ(Side(0), c.side0);
        EXPECT_EQ(Block().pauseWord, c.combined);
        EXPECT_EQ(fight::GetFighterRecord(0)->holdFlag, c.held);
        EXPECT_EQ(flow::GetGameState()->sceneHold, static_cast<int16_t>(c.combined & 0xFFFF));
        EXPECT_EQ(Block().heldFrames, (c.combined & 0xFFFF) != 0 ? 1 : 0);
        EXPECT_EQ(notices_.size(), c.notices);
    }
}

TEST_F(PauseControlTest, ModesThreeAndFiveUseThePadsNoFighterIsBoundTo) {
    for (int16_t mode : {3, 5}) {
        SCOPED_TRACE(mode);
        ClearPauseFields();
        Block().sceneKind = 2;
        flow::GetGameState()->gameMode = mode;
        fight::GetFighterRecord(0)->humanControlled = 0;
        fight::GetFighterRecord(1)->humanControlled = 1;
        fight::GetFighterRecord(1)->padNumber = 1;
        Press(0, false);
        Press(1, false);
        Press(2, true);
        UpdatePauseControl(BlockAddress());
        EXPECT_EQ(Block().padStates[2], 1);
        EXPECT_EQ(Block().opener, 2);
        EXPECT_EQ(Side(1), 0) << "a pad pause cancels the fighter's toggle";
        EXPECT_EQ(Block().pauseWord, 1);
        Press(2, false);
    }
}

TEST_F(PauseControlTest, SinglePlayerScenes) {
    Block().sceneKind = 4;
    flow::GetGameState()->gameMode = 2;
    flow::GetGameState()->controllingPlayer = fight::GetFighterRecord(0).Address();
    frontend::Screens()->openCount = 0;
    Press(0, true);
    UpdatePauseControl(BlockAddress());
    EXPECT_EQ(open_.callCount(), 1u);
    frontend::Screens()->openCount = 1;
    Press(0, false);
    flow::GetGameState()->sceneState = 2;
    UpdatePauseControl(BlockAddress());
    EXPECT_EQ(close_.callCount(), 0u);
    flow::GetGameState()->sceneState = 3;
    UpdatePauseControl(BlockAddress());
    EXPECT_EQ(close_.callCount(), 1u);
    EXPECT_EQ(Block().pauseWord, 0) << "no pause state";
}

// Mended: the pad byte and the side bytes indexed the pad records and the
// state words unchecked.
TEST_F(PauseControlTest, PadAndSideBytesOutOfRangeReadNothing) {
    Block().sceneKind = 3;
    fight::GetFighterRecord(0)->padNumber = 9;
    fight::GetFighterRecord(1)->fighterIndex = 5;
    UpdatePauseControl(BlockAddress());
    EXPECT_EQ(Side(0), 0) << "no record: button clear, pad connected";
    EXPECT_EQ(Side(1), 0);
    EXPECT_EQ(notice_.callCount(), 0u);
    fight::GetFighterRecord(0)->padNumber = -3;
    fight::GetFighterRecord(0)->pauseGateSide = 7;
    Block().sideStates[0] = -1;
    UpdatePauseControl(BlockAddress());
    EXPECT_EQ(Side(0), 1) << "back from -1 opens";
    EXPECT_EQ(open_.callCount(), 0u) << "but there is no pad record to open it for";
}

// Random pad and fighter bytes: nothing outside the pause fields, the hold word,
// the pause screen's id and the fighters' held bytes is written.
TEST_F(PauseControlTest, RandomBytesWriteOnlyTheirFields) {
    std::mt19937 rng(12345);
    const GuestAddress stateBase = flow::kGameStateAddress;
    const uint32_t stateSize = sizeof(flow::GameState);
    std::vector<uint8_t> f0(200), f1(200), state(stateSize), pads(4 * kPadRecordSize);
    for (int round = 0; round < 400; ++round) {
        for (int i = 0; i < 2; ++i) {
            fight::FighterRecord& f = *fight::GetFighterRecord(i);
            f.fighterIndex = static_cast<int8_t>(rng() % 5) - 1;
            f.padNumber = static_cast<int8_t>(rng() % 7) - 1;
            f.humanControlled = static_cast<uint8_t>(rng() % 2);
            f.controlKind = static_cast<uint8_t>(rng() % 3 == 0);
            f.pauseGateSide = static_cast<int8_t>(rng() % 5) - 1;
            f.holdRequest = static_cast<uint8_t>(rng());
        }
        for (int p = 0; p < 4; ++p) {
            Plug(p, rng() % 2);
            Press(p, rng() % 2);
        }
        Block().sceneKind = static_cast<int32_t>(rng() % 9);
        Block().hold = static_cast<int32_t>(rng() % 3);
        for (auto& s : Block().sideStates) s = static_cast<int32_t>(rng() % 9) - 6;
        for (auto& s : Block().padStates) s = static_cast<int32_t>(rng() % 3);
        Block().opener = static_cast<int32_t>(rng() % 7) - 2;
        flow::GetGameState()->gameMode = static_cast<int16_t>(rng() % 18);
        closable_.Returns(rng() % 2);
        find_.Returns(rng() % 2);
        std::memcpy(f0.data(), HostPtr(fight::GetFighterRecord(0).Address()), f0.size());
        std::memcpy(f1.data(), HostPtr(fight::GetFighterRecord(1).Address()), f1.size());
        std::memcpy(state.data(), HostPtr(stateBase), stateSize);
        std::memcpy(pads.data(), HostPtr(::game::input::kPadTimeStateAddress), pads.size());
        UpdatePauseControl(BlockAddress());
        for (uint32_t i = 0; i < 200; ++i) {
            if (i == offsetof(fight::FighterRecord, holdFlag)) continue;
            ASSERT_EQ(Load8(fight::GetFighterRecord(0).Address() + i), f0[i]) << round << " +" << i;
            ASSERT_EQ(Load8(fight::GetFighterRecord(1).Address() + i), f1[i]) << round << " +" << i;
        }
        for (uint32_t i = 0; i < stateSize; ++i) {
            const bool block = i >= 0x54 && i < 0x54 + kPauseFieldBytes;
            if (block || i < 2) continue;
            ASSERT_EQ(Load8(stateBase + i), state[i]) << round << " +" << i;
        }
        ASSERT_EQ(std::memcmp(pads.data(), HostPtr(::game::input::kPadTimeStateAddress), pads.size()), 0);
    }
}

// ---- the timed notice, the host task, the bars ----

class MatchScreensTest : public guest::testing::GuestTest {
protected:
    MatchScreensTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 8 * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, 8);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
    }
    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        framework::Scheduler()->current = nullptr;
    }
    GuestPtr<framework::TaskManager> manager_;
};

TEST_F(MatchScreensTest, TheNoticeLineLivesSixtyOneFrames) {
    StoreFloat(0x82006F0C, 0.5f);
    struct Case {
        uint32_t start;
        int frames;
    } cases[] = {{0, 61}, {60, 1}, {61, 1}, {200, 1}};
    FakeRoutine<void(float, float, GuestAddress, int32_t, int32_t, uint64_t, uint64_t, uint64_t, uint32_t)> print(
        GUEST_ADDRESS_OF(render::DebugPrintAt));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        GuestPtr<framework::TaskNode> node =
            framework::SpawnTask(nullptr, 0, 0, 0, 0, GUEST_ADDRESS_OF(UpdateTimedNoticeTask), 0);
        node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        node->word44 = c.start;
        Store32(node.Address() + framework::kTaskWorkOffset, 4242);
        int frames = 0;
        while (!framework::IsFreeTask(node) && frames < 100) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        const auto last = print.calls().back();
        EXPECT_EQ(std::get<3>(last), -1);
        EXPECT_EQ(std::get<4>(last), 14);
        EXPECT_EQ(std::get<8>(last), 4242u) << "the spawner's argument, on the stack";
        double k;
        const uint64_t bits = std::get<5>(last);
        std::memcpy(&k, &bits, sizeof k);
        const uint32_t last_count = c.start + static_cast<uint32_t>(c.frames) - 1;
        EXPECT_EQ(k, 0.5 * (last_count < 30 ? last_count : 30)) << "the count is capped at 30";
    }
}

TEST_F(MatchScreensTest, TheHostTaskEndsWithoutAChildOrAtState256) {
    FakeRoutine<decltype(frontend::SpawnTextNoticeTask)> spawn(&frontend::SpawnTextNoticeTask);
    FakeRoutine<decltype(frontend::GetTopScreenControllerState)> state(&frontend::GetTopScreenControllerState);
    GuestAddress descriptor = PlaceVtable({GUEST_ADDRESS_OF(StartMenuHostTask), GUEST_ADDRESS_OF(UpdateMenuHostTask),
                                           GUEST_ADDRESS_OF(EndMenuHostTask), 0});
    // Without a child: ends in its first update.
    GuestPtr<framework::TaskNode> host = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    host->descriptor = GuestPtr<framework::TaskDescriptor>(descriptor);
    host->wordC = 1u;
    Frame();
    EXPECT_EQ(spawn.callCount(), 1u);
    EXPECT_EQ(std::get<0>(spawn.calls()[0]).Address(), host.Address());
    EXPECT_TRUE(framework::IsFreeTask(host));
    // With a child: runs until the top screen's controller reaches 256.
    spawn.Invokes(
        [](GuestPtr<framework::TaskNode> parent) { return framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0).Address(); });
    host = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    host->descriptor = GuestPtr<framework::TaskDescriptor>(descriptor);
    host->wordC = 1u;  // the end routine runs at release
    Frame();
    EXPECT_FALSE(framework::IsFreeTask(host));
    EXPECT_EQ(Load32(framework::kMenuHostFlagAddress), 1u);
    state.Returns(256);
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(host));
    EXPECT_EQ(Load32(framework::kMenuHostFlagAddress), 0u);
}

TEST_F(MatchScreensTest, TheLetterboxBars) {
    StoreFloat(0x82007CE8, 0.25f);
    StoreFloat(0x82003EA4, 1280.0f);
    StoreFloat(0x82004194, 90.0f);
    StoreFloat(0x82006FF4, 630.0f);
    FakeRoutine<decltype(render::DrawScreenRectAt)> rect(&render::DrawScreenRectAt);
    DrawLetterboxBars();
    ASSERT_EQ(rect.callCount(), 2u);
    const auto a = rect.calls()[0], b = rect.calls()[1];
    EXPECT_EQ(std::get<1>(a), 0.0f);
    EXPECT_EQ(std::get<1>(b), 630.0f);
    EXPECT_EQ(std::get<2>(a), 0.25f);
    EXPECT_EQ(std::get<3>(b), 1280.0f);
    EXPECT_EQ(std::get<4>(b), 90.0f);
    EXPECT_EQ(std::get<5>(a), 255u);
    EXPECT_EQ(std::get<6>(a), 0u);
}

TEST_F(MatchScreensTest, TheNoticeLineOfAnUnpluggedPad) {
    StoreFloat(0x8200B93C, 2.0f);
    StoreFloat(0x820067B8, 3.0f);
    StoreFloat(0x82003F4C, 10.0f);
    StoreFloat(0x82013570, 1.0f);
    Store32(0x8200552C, 0x25730000);  // "%s"
    FakeRoutine<decltype(render::DrawScreenRectAt)> rect(&render::DrawScreenRectAt);
    FakeRoutine<decltype(render::SetCommandListMode)> mode(&render::SetCommandListMode);
    FakeRoutine<decltype(text::LookupText)> lookup(&text::LookupText);
    const GuestAddress text = PlaceString(std::string(300, 'u'));
    lookup.Returns(text);
    std::vector<std::string> lines;
    std::vector<int32_t> numbers;
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, int32_t)> at(GUEST_ADDRESS_OF(render::DebugPrintAt));
    at.Invokes([&](float, float, GuestAddress, GuestAddress buffer, int32_t n) {
        lines.push_back(reinterpret_cast<const char*>(HostPtr(buffer)));
        numbers.push_back(n);
    });
    FakeRoutine<void(GuestAddress, uint64_t, uint32_t)> print(GUEST_ADDRESS_OF(render::DebugPrint));
    for (uint32_t v : {0u, 8u}) {
        input::PadTime()->vblankCounter = v;
        DrawControllerNotice(2, 3, 1);
        EXPECT_EQ(std::get<2>(print.calls().back()), v ? 0xFF0000FFu : 0xFFFFFFFFu);
    }
    EXPECT_EQ(std::get<1>(rect.calls()[0]), (2.0f + 3.0f) * 10.0f);
    EXPECT_EQ(numbers[0], 4) << "the pad shown from 1";
    EXPECT_EQ(std::get<0>(lookup.calls()[0]), kPauseTextId);
    EXPECT_EQ(lines[0], std::string(127, 'u')) << "mended: cut to the buffer";
    EXPECT_EQ(mode.callCount(), 4u);
}

}  // namespace

// ---- the match caption ----

namespace {

class MatchCaptionTest : public guest::testing::GuestTest {
protected:
    MatchCaptionTest() {
        lookup_.Invokes([](uint32_t id, int32_t) { return id; });  // the id stands for its text
        at_.Invokes([this](float, float, GuestAddress format, uint64_t, uint64_t, int32_t, uint32_t text) {
            if (format == 0x82013770) titles_.push_back(text);
            if (format == 0x82013754) fallback_ = true;
        });
        for (int i = 0; i < 2; ++i) {
            fight::FighterRecord& f = *fight::GetFighterRecord(i);
            f.opponent = fight::GetFighterRecord(1 - i);
            f.characterId = static_cast<int16_t>(3 + i);
            f.boneSetIndex = 1;
            StoreFloat(fight::GetFighterRecord(i).Address() + 20396 + 16384, 10.0f + i);
            StoreFloat(fight::GetFighterRecord(i).Address() + 20400 + 16384, 20.0f + i);
        }
        StoreFloat(0x8200094C, 2.0f);
        StoreFloat(0x8201374C, 0.5f);
        Store32(0x82000930, 0xABCD1234u);
    }
    void Run(int32_t mode, uint32_t flag) {
        titles_.clear();
        fallback_ = false;
        Store32(0x825A0314, static_cast<uint32_t>(mode));
        Store32(0x825A0200, flag);
        for (int i = 0; i < 2; ++i) StoreFloat(fight::GetFighterRecord(i).Address() + 10660, -1.0f);
        DrawMatchCaption();
    }
    std::vector<uint32_t> titles_;
    bool fallback_ = false;
    FakeRoutine<decltype(text::LookupText)> lookup_{&text::LookupText};
    FakeRoutine<void(float, float, GuestAddress, uint64_t, uint64_t, int32_t, uint32_t)> at_{
        GUEST_ADDRESS_OF(render::DebugPrintAt)};
    FakeRoutine<void(GuestAddress)> print_{GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<decltype(text::DrawCharacterNameLabel)> plate_{&text::DrawCharacterNameLabel};
    FakeRoutine<decltype(text::GetCurrentHudObjectState)> hud_{&text::GetCurrentHudObjectState};
    FakeRoutine<decltype(flow::IsCharacter19Active)> c19_{&flow::IsCharacter19Active};
    FakeRoutine<decltype(flow::GetInputGateState)> gate_{&flow::GetInputGateState};
    FakeRoutine<decltype(frontend::GetMenuScratchRecord)> buffer_{&frontend::GetMenuScratchRecord};
    FakeRoutine<decltype(frontend::DrawOwnInfoPanel)> own_{&frontend::DrawOwnInfoPanel};
    FakeRoutine<decltype(frontend::DrawOpponentInfoPanel)> other_{&frontend::DrawOpponentInfoPanel};
    FakeRoutine<decltype(fight::SetFighterShortVariable)> variable_{&fight::SetFighterShortVariable};
    FakeRoutine<decltype(fight::SetFighterAuxMode)> aux_{&fight::SetFighterAuxMode};
};

TEST_F(MatchCaptionTest, EveryCaptionModeWithAndWithoutTheFlag) {
    struct Case {
        int32_t mode;
        uint32_t title, flagTitle;  // 0: no title line
        bool plates, fallback;
    } cases[] = {
        {0, 0, 0, true, true},
        {1, 0x01000002, 0x0100000D, true, false},
        {2, 0x01000004, 0x0100000F, true, false},
        {3, 0x01000003, 0x0100000E, true, false},
        {4, 0x01000009, 0x0100001B, true, false},
        {5, 0x0100000A, 0x0100001C, true, false},
        {6, 0x01000008, 0x01000013, true, false},
        {7, 0x0100000B, 0x0100001D, true, false},
        {8, 0, 0, true, true},
        {9, 0, 0, false, false},
        {10, 0x01000026, 0x01000026, true, false},
        {11, 0, 0, true, true},
        {12, 0x07000010, 0x07000010, true, false},
        {13, 0, 0, true, true},
        {15, 0, 0, false, false},
        {16, 0, 0, true, true},
        {17, 0x010000F7, 0x010000F7, true, false},
        {18, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        for (uint32_t flag : {0u, 1u}) {
            SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " flag " << flag);
            const size_t plates = plate_.callCount(), values = variable_.callCount();
            Run(c.mode, flag);
            const uint32_t title = flag ? c.flagTitle : c.title;
            EXPECT_EQ(!titles_.empty() && titles_[0] == title, title != 0);
            EXPECT_EQ(fallback_, c.fallback);
            EXPECT_EQ(plate_.callCount() - plates, c.plates ? 2u : 0u);
            EXPECT_EQ(variable_.callCount() - values, 2u) << "the values are written in every mode";
            EXPECT_EQ(LoadFloat(fight::GetFighterRecord(0).Address() + 10660), 11.0f * 2.0f)
                << "from the opponent's bone 5";
            EXPECT_EQ(LoadFloat(fight::GetFighterRecord(0).Address() + 10664), 21.5f);
            EXPECT_EQ(Load32(fight::GetFighterRecord(1).Address() + 10668), 0xABCD1234u);
        }
    }
}

TEST_F(MatchCaptionTest, ModeFourteenByGateState) {
    Store32(0x825A0314, 14);
    const GuestAddress buffer = PlaceString(std::string(100, 'b'));  // no terminator within 64
    buffer_.Returns(buffer);
    std::vector<std::string> lines;
    FakeRoutine<void(float, float, GuestAddress, GuestAddress)> line(GUEST_ADDRESS_OF(render::DebugPrintAt));
    struct Case {
        int32_t gate;
        size_t lines;
        size_t pages;
    } cases[] = {{0, 1, 1}, {1, 2, 1}, {2, 0, 0}, {3, 2, 0}, {4, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gate);
        const size_t before = line.callCount(), pages = own_.callCount(), values = variable_.callCount();
        gate_.Returns(c.gate);
        DrawMatchCaption();
        EXPECT_EQ(variable_.callCount() - values, 2u) << "the values are written in mode 14 too";
        EXPECT_EQ(line.callCount() - before, c.lines);
        EXPECT_EQ(own_.callCount() - pages, c.pages);
        EXPECT_EQ(other_.callCount(), own_.callCount());
        EXPECT_EQ(plate_.callCount(), 0u);
        for (size_t i = before; i < line.callCount(); ++i)
            if (std::get<2>(line.calls()[i]) == 0x8200552C) {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(std::get<3>(line.calls()[i])))),
                          std::string(63, 'b'))
                    << "mended: at most 63 characters";
            }
    }
}

TEST_F(MatchCaptionTest, SubModeSevenCharacterNineteenAndAnActiveWipe) {
    flow::GetGameState()->gameMode = 1;
    Store16(0x825A01D0, 7);
    Run(1, 0);
    EXPECT_EQ(aux_.callCount(), 2u);
    ASSERT_GE(titles_.size(), 2u);
    EXPECT_EQ(titles_[1], 0x07000077u) << "the extra line before the sub-title";
    c19_.Returns(1);
    Run(1, 0);
    EXPECT_EQ(titles_.size(), 2u) << "the title and the lower sub-title";
    hud_.Returns(1);
    const size_t plates = plate_.callCount();
    Run(9, 0);
    EXPECT_TRUE(titles_.empty());
    EXPECT_EQ(plate_.callCount() - plates, 2u) << "a wipe without its child: no caption, the plates";
}

// The hook registered under its address only: it returns at once and writes nothing.
class MatchScreenHookTest : public guest::testing::GuestTest {};

TEST_F(MatchScreenHookTest, TheEmptyHookChangesNothing) {
    const guest::testing::GuestSnapshot before(Alloc(4));
    CallGuest<void>(GUEST_ADDRESS_OF(EmptyHook));
    EXPECT_EQ(before.Changes(), "");
}

}  // namespace

// The match start: memory mode 4 and the flow reset, the fight HUD, the
// fighters and the stage by mode, the character bookings and the online
// peer displays.
#include <cstring>
#include <string>
#include <vector>

#include "../flow_fixture.h"
#include "game/camera/camera_commands.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/task_end.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/practice/practice_marker.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/fighter_fields.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_start.h"
#include "game/flow/match/replay.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/play_record.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/records/image_constants.h"
#include "game/progress/session.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/text/text_sprite.h"
#include "support/fake_routine.h"
#include "support/online_world.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::GetFighterRecord;

class MatchStartTest : public FlowTest {
protected:
    // Room for the object master task and its pool roots, which the match
    // start sets up in the effect work arena of memory mode 4.
    MatchStartTest() : FlowTest(256) {
        flow::InitModeMemory();
        // The HUD lays itself out through the screen-effect record (scale off).
        Store32(framework::kScreenEffectPointerAddress, Alloc(framework::kScreenScaleFlagOffset + 16, 16));
        task_ = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        fight::EffectWorkArena()->state = framework::kArenaUnused;
        GetFighterRecord(0)->controlKind = 0;
        GetFighterRecord(0)->characterId = 7;
        GetFighterRecord(0)->appearanceSelector = 2;
        GetFighterRecord(1)->controlKind = 1;
        GetFighterRecord(1)->characterId = 8;
        // The roster: character id i at index i.
        for (int i = 0; i < flow::kRosterSize; ++i) Store16(flow::kCharacterCodeTableAddress + 2 * i, i);
        // The entry slot tables of modes 9 and 15: character 7 books slots 40 and 41.
        progress::ClearStatusTable();
        const GuestAddress tables = Alloc(2 * 34 * 2);
        for (uint32_t i = 0; i < 2 * 34; ++i) Store16(tables + 2 * i, 0xFFFF);
        Store16(tables + 2 * 7, kModeNineSlot);
        Store16(tables + 68 + 2 * 7, kModeFifteenSlot);
        progress::g_unlockImageData.entrySlotTableA = tables;
        progress::g_unlockImageData.entrySlotTableB = tables + 68;
    }
    ~MatchStartTest() override { progress::g_unlockImageData = {}; }
    static constexpr uint16_t kModeNineSlot = 40, kModeFifteenSlot = 41;
    int32_t RawSlot(int32_t slot) { return progress::GetSlotStatus(slot, 1); }
    void Start() {
        AsRunning(task_, [] { flow::StartMatchMode(); });
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    // The play record's choice counts of the 25 characters.
    std::vector<uint32_t> Chosen() {
        std::vector<uint32_t> out;
        for (const auto& c : flow::GetPlayRecord()->characters) out.push_back(c.chosen);
        return out;
    }

    GuestPtr<framework::TaskNode> task_;
    FakeRoutine<void(GuestAddress, int32_t, int32_t, GuestAddress, GuestAddress)> roster_{
        GUEST_ADDRESS_OF(frontend::SetHudRoster)};
    FakeRoutine<void(int32_t, int32_t, int32_t, int32_t)> stage_{GUEST_ADDRESS_OF(progress::StartStageLoad)};
    FakeRoutine<GuestAddress(int32_t, int32_t)> preMatch_{GUEST_ADDRESS_OF(progress::StartPreMatchTask)};
};

TEST_F(MatchStartTest, AMatchOfPlayersBooksTheHumanCharacters) {
    game().gameMode = 2;
    game().sceneState = 12;
    Start();
    EXPECT_EQ(Load32(flow::kMemoryModeAddress), 4u);
    EXPECT_EQ(flow::GetModeControl()->modeTask.Address(), task_.Address());
    EXPECT_EQ(flow::SceneParentTask().Address(), task_.Address());
    EXPECT_EQ(game().sceneState, 0);
    EXPECT_EQ(game().stateFrames, -1);
    EXPECT_EQ(game().matchPhase, 2);
    EXPECT_EQ(game().replaySlotCount, 260) << "the replay ring laid out in the match's arenas";
    EXPECT_EQ(game().replaySlots, flow::GetNamedArena(10)->base);
    GuestAddress hud = frontend::HudTaskPointer();
    ASSERT_NE(hud, 0u);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(hud)->parent.Address(), task_.Address());
    EXPECT_EQ(GuestPtr<framework::TaskNode>(hud)->descriptor.Address(), framework::kGenericTaskDescriptorAddress);
    // The HUD is built for a normal-mode match: its routine, two unlit
    // slots a side, hidden.
    GuestPtr<frontend::HudTask> built(hud);
    EXPECT_EQ(built->header.wordB, GUEST_ADDRESS_OF(frontend::UpdateHudTask));
    EXPECT_EQ(built->rosterFlag, 0u);
    EXPECT_EQ(built->markerSlots[0], 2);
    EXPECT_EQ(built->markerSlots[1], 2);
    EXPECT_TRUE(built->timer);
    EXPECT_EQ(roster_.callCount(), 0u);
    EXPECT_EQ(GuestPtr<frontend::HudTask>(hud)->shown, 0);
    EXPECT_EQ(game().profileChanged, 1);  // SetStateFlag1AA
    EXPECT_EQ(game().playFlag, 1);        // SetPlayFlag
    EXPECT_EQ(stage_.callCount(), 0u) << "players' matches start their fighters later";
    std::vector<uint32_t> expected(25, 0);
    expected[7] = 1;
    EXPECT_EQ(Chosen(), expected) << "the computer's fighter books nothing";
    EXPECT_EQ(flow::GetPlayRecord()->sideCharacter[0], 7);
}

TEST_F(MatchStartTest, TheModeStartRulesRunAtTheStart) {
    FakeRoutine practice(&flow::SetPracticeFighter);
    game().controllingPlayer = fight::kFighterRecord0Address;
    for (int16_t mode : {2, 7, 10}) {
        SCOPED_TRACE(mode);
        game().gameMode = mode;
        GetFighterRecord(0)->controlMode = 1;
        GetFighterRecord(1)->controlMode = 2;
        Start();
        EXPECT_EQ(GetFighterRecord(0)->controlMode, mode == 10 ? 3 : 1);
        EXPECT_EQ(GetFighterRecord(1)->controlMode, mode == 10 ? 3 : 2);
        framework::FreeTaskTree(GuestPtr<framework::TaskNode>(frontend::HudTaskPointer()));
    }
    ASSERT_EQ(practice.callCount(), 1u) << "mode 7 puts the player on the practice mode state";
    EXPECT_EQ(practice.calls()[0], std::make_tuple(flow::kPracticeModeStateAddress, fight::kFighterRecord0Address));
}

TEST_F(MatchStartTest, UsageBookingsByMode) {
    // Fighter 0's opponent history: characters 3 and 4 (a damaged count is bounded to the list's eight).
    GuestAddress f0 = fight::kFighterRecord0Address;
    Store16(f0 + flow::kFighterHistory, 3);
    Store16(f0 + flow::kFighterHistory + 8, 4);
    FakeRoutine page(&frontend::GetSettingsCodeByte);
    page.Returns(21);
    struct Case {
        int16_t mode;
        int32_t historyCount;
        std::vector<int32_t> counted;
        int bookA, bookB;
        int32_t rosterFlag;
    } cases[] = {
        {1, 0, {7}, 0, 0, 0}, {4, 2, {3, 4}, 0, 0, 1},
        {5, 0, {}, 0, 0, 1},  {5, 100, {3, 4, 0, 0, 0, 0, 0, 0}, 0, 0, 1},
        {9, 0, {}, 1, 0, 0},  {10, 0, {}, 0, 0, 0},
        {15, 0, {}, 0, 1, 0}, {16, 0, {7}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<uint32_t> before = Chosen();
        const int32_t a = RawSlot(kModeNineSlot), b = RawSlot(kModeFifteenSlot);
        game().gameMode = c.mode;
        game().soloFighter = 0;
        Store32(f0 + flow::kFighterHistoryCount, static_cast<uint32_t>(c.historyCount));
        Start();
        std::vector<uint32_t> expected = before;
        for (int32_t id : c.counted) ++expected[id];
        EXPECT_EQ(Chosen(), expected);
        // The booking moves the human character's slot one step on (-1).
        EXPECT_EQ(RawSlot(kModeNineSlot) - a, c.bookA);
        EXPECT_EQ(RawSlot(kModeFifteenSlot) - b, c.bookB);
        ASSERT_NE(frontend::HudTaskPointer(), 0u);
        EXPECT_EQ(GuestPtr<frontend::HudTask>(frontend::HudTaskPointer())->rosterFlag,
                  static_cast<uint32_t>(c.rosterFlag));
        framework::FreeTaskTree(GuestPtr<framework::TaskNode>(frontend::HudTaskPointer()));
    }
}

TEST_F(MatchStartTest, AnUnlockedSpecialCharacterOfAPlayerIsBookedOneStepOn) {
    // Character code 6 is the first special character (slot 0); only an
    // unlocked one (2 or more) is booked, and only for a human fighter.
    struct Case {
        int8_t controlKind;
        int8_t before, after;
    } cases[] = {{0, 2, 3}, {0, 3, 3}, {0, 1, 1}, {0, 0, 0}, {1, 2, 2}};
    game().gameMode = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.controlKind} << " " << int{c.before});
        GetFighterRecord(0)->controlKind = c.controlKind;
        GetFighterRecord(0)->characterId = 6;
        progress::StatusTable()->slots[0] = c.before;
        progress::PackStatusTable();
        Start();
        EXPECT_EQ(RawSlot(0), c.after);
        framework::FreeTaskTree(GuestPtr<framework::TaskNode>(frontend::HudTaskPointer()));
    }
}

TEST_F(MatchStartTest, AnAttractMatchStartsAtOnceAndBooksNothing) {
    game().gameMode = 9;
    game().soloFighter = -1;  // no solo fighter: the fighter tasks stay out of this test
    game().attractFlag = 1;
    flow::GetMatchConfiguration()->stage = 6;
    Start();
    ASSERT_EQ(stage_.callCount(), 1u);
    EXPECT_EQ(stage_.calls()[0], std::make_tuple(6, 550, 0, 0));
    EXPECT_EQ(game().profileChanged, 0);
    EXPECT_EQ(game().playFlag, 0);
    EXPECT_EQ(Chosen(), std::vector<uint32_t>(25, 0));
    EXPECT_EQ(RawSlot(kModeNineSlot), 0);
}

TEST_F(MatchStartTest, WithoutAHudNodeTheHudIsSkipped) {
    while (framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0)) {}
    game().gameMode = 4;
    Store32(frontend::kHudTaskPointerAddress, 0x12345678);
    Start();
    EXPECT_EQ(frontend::HudTaskPointer(), 0u);
    EXPECT_EQ(roster_.callCount(), 0u);
}

// The match start's HUD step on its own, as the headless fight takes it: the
// HUD under the parent it is given (here the top of the tree), in the HUD
// word, in roster mode in the team and map modes, hidden.
TEST_F(MatchStartTest, TheFightHudStepBuildsTheHudUnderItsParent) {
    struct Case {
        int16_t mode;
        uint32_t rosterFlag;
    } cases[] = {{3, 0}, {4, 1}, {5, 1}, {14, 1}, {7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        game().gameMode = c.mode;
        const size_t rosters = roster_.callCount();
        const GuestAddress hud = flow::StartFightHud(GuestPtr<framework::TaskNode>());
        ASSERT_NE(hud, 0u);
        EXPECT_EQ(frontend::HudTaskPointer(), hud);
        EXPECT_EQ(GuestPtr<framework::TaskNode>(hud)->parent.Address(), 0u);
        EXPECT_EQ(GuestPtr<framework::TaskNode>(hud)->descriptor.Address(), framework::kGenericTaskDescriptorAddress);
        const GuestPtr<frontend::HudTask> built(hud);
        EXPECT_EQ(built->header.wordB, GUEST_ADDRESS_OF(frontend::UpdateHudTask));
        EXPECT_EQ(built->rosterFlag, c.rosterFlag);
        EXPECT_EQ(built->shown, 0);
        // The roster modes hand both fighters' pair lists to the HUD's rows.
        EXPECT_EQ(roster_.callCount() - rosters, c.rosterFlag != 0 ? 2u : 0u);
        framework::FreeTaskTree(GuestPtr<framework::TaskNode>(hud));
    }
    while (framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0)) {}
    Store32(frontend::kHudTaskPointerAddress, 0x12345678);
    EXPECT_EQ(flow::StartFightHud(GuestPtr<framework::TaskNode>()), 0u);
    EXPECT_EQ(frontend::HudTaskPointer(), 0u);
}

TEST_F(MatchStartTest, AnOnlineMatchMakesBothPeerDisplays) {
    FakeRoutine plate(&frontend::InitNamePlate);
    guest::testing::PlaceOnlineWorld(0, true);
    GuestAddress block = Alloc(32);
    Store32(block, 1);
    Store32(block + 4, 12);
    Store32(block + 8, 24);
    Store32(block + 12, 36);
    Store32(flow::kOffsetTableBlockWordAddress, block);
    StoreFloat(flow::kPeerDisplayX[0], 0.25f);
    StoreFloat(flow::kPeerDisplayX[1], 0.75f);
    StoreFloat(flow::kPeerDisplayY, 0.5f);
    std::vector<std::vector<float>> floats;
    plate.Invokes([&](GuestAddress node, GuestAddress, GuestAddress f, GuestAddress, uint32_t, uint32_t, uint32_t) {
        floats.push_back({LoadFloat(f), LoadFloat(f + 4), LoadFloat(f + 8), LoadFloat(f + 12)});
        return node;
    });
    game().gameMode = 17;
    // Without a session record: no displays, the status byte still copied (no host without a record).
    Start();
    EXPECT_EQ(plate.callCount(), 0u);
    EXPECT_EQ(Load8(flow::kSessionStatusByteAddress), 0);
    guest::testing::OnlineWorld world = guest::testing::PlaceOnlineWorld(2, true);
    Start();
    EXPECT_EQ(Load8(flow::kSessionStatusByteAddress), 1) << "this console hosts";
    ASSERT_EQ(plate.callCount(), 2u);
    auto first = plate.calls()[0], second = plate.calls()[1];
    EXPECT_EQ(std::get<3>(first), fight::kFighterRecord0Address + 0x10E3C);
    EXPECT_EQ(std::get<1>(first), block + 24);
    EXPECT_EQ(std::get<6>(first), 12u) << "the texture entry's own size bounds the plate's texture set";
    EXPECT_EQ(std::get<4>(first), 1u);
    EXPECT_EQ(std::get<5>(first), world.entries[0]);
    EXPECT_EQ(std::get<3>(second), fight::kFighterRecord1Address + 0x10E3C);
    EXPECT_EQ(std::get<4>(second), 0u);
    EXPECT_EQ(std::get<5>(second), world.entries[1]);
    EXPECT_EQ(floats[0], (std::vector<float>{0.25f, 0.5f, 0.0f, 1.0f}));
    EXPECT_EQ(floats[1], (std::vector<float>{0.75f, 0.5f, 0.0f, 1.0f}));
    EXPECT_EQ(Load32(flow::kPeerDisplayAddress[0]), std::get<0>(first));
    EXPECT_EQ(Load32(flow::kPeerDisplayAddress[1]), std::get<0>(second));
    EXPECT_EQ(GuestPtr<framework::TaskNode>(std::get<0>(first))->parent.Address(), task_.Address());
}

TEST_F(MatchStartTest, TheRealPlatesTakeEachSidesCardAndAreBoundedByTheirEntry) {
    // No texture entry to speak of (a reversed one): each plate's set is
    // loaded from no bytes and holds no image; the cards name nobody.
    FakeRoutine text(&text::CreateTextSprite);
    guest::testing::PlaceOnlineWorld(0, true);
    GuestAddress block = Alloc(32);
    Store32(block, 1);
    Store32(block + 4, 12);
    Store32(block + 8, 24);
    Store32(block + 12, 4);
    Store32(flow::kOffsetTableBlockWordAddress, block);
    std::memcpy(HostPtr(::game::image::kDefaultTextureDescriptor), "default", 8);
    const GuestAddress name = Alloc(8);
    std::memcpy(HostPtr(name), "Bob", 4);
    fight::GetFighterRecord(1)->card.name = name;
    game().gameMode = 17;
    guest::testing::PlaceOnlineWorld(2, true);
    Start();
    for (int side = 0; side < 2; ++side) {
        const GuestPtr<frontend::NamePlate> plate(Load32(flow::kPeerDisplayAddress[side]));
        ASSERT_TRUE(plate) << side;
        EXPECT_EQ(Load32(plate.Address()), ::game::image::kNamePlateDescriptor);
        EXPECT_EQ(plate->side, side == 0 ? 1 : 0);
        EXPECT_EQ(plate->info.name, side == 0 ? 0u : name);
        EXPECT_TRUE(plate->holder);
        EXPECT_TRUE(plate->name);
    }
    ASSERT_EQ(text.callCount(), 1u) << "side 0's card names nobody: no text is read";
    EXPECT_EQ(std::get<1>(text.calls()[0]), name);
}

}  // namespace

// The fighter records' members, the fighter pair, link-object deletion and
// the small mode routines.
#include "flow_fixture.h"
#include "game/fight/records/character_info.h"
#include "game/flow/match/fighter_pair.h"
#include "game/flow/modes/game_reset.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/mode_manager.h"
#include "game/frontend/menus/screens.h"
#include "game/input/controller.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/session.h"
#include "game/records/fighter_pose.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/model_instance.h"
#include "game/sound/sound_requests.h"
#include "game/flow/modes/picture_modes.h"
#include "game/flow/scenes/scene_kind.h"
#include "support/fake_routine.h"
#include "support/guest_snapshot.h"
#include "support/layout_builder.h"
#include "support/sound_request_probe.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kFighter0 = fight::kFighterRecord0Address;
constexpr GuestAddress kFighter1 = fight::kFighterRecord1Address;

class SmallRoutinesTest : public FlowTest {};

TEST_F(SmallRoutinesTest, FighterMembersAreConstructedAndTornDown) {
    FakeRoutine<void(GuestAddress)> destroy(GUEST_ADDRESS_OF(render::DestroyModelInstance));
    for (uint32_t offset = 0; offset < 0x5000; offset += 4) Store32(kFighter0 + 10984 + offset, 0xCCCCCCCC);
    EXPECT_EQ(flow::ConstructFighterRecordMembers(kFighter0), kFighter0);
    for (uint32_t j = 0; j < 5; ++j) {
        GuestAddress element = kFighter0 + 11672 + 128 * j;
        EXPECT_EQ(Load32(element), ::game::image::kFighterElementVtable);
        EXPECT_EQ(Load32(element + 4), 0u);
        EXPECT_EQ(Load64(element + 16), 0u);
        EXPECT_EQ(Load32(element + 24), 0xCCCCCCCCu);  // 24 bytes of each element are set
    }
    for (uint32_t offset = 0; offset < 36; offset += 4) EXPECT_EQ(Load32(kFighter0 + 10984 + offset), 0u);
    // The pose state at +12320 is constructed: its body scales are 1.0.
    GuestPtr<fight::FighterPoseState> pose(kFighter0 + 12320);
    EXPECT_EQ(pose->lowerBodyScale, 1.0f);
    EXPECT_EQ(pose->upperBodyScale, 1.0f);
    for (uint32_t record : {19496u, 19552u, 19608u})
        for (uint32_t offset = 0; offset < 56; offset += 4) EXPECT_EQ(Load32(kFighter0 + record + offset), 0u);
    EXPECT_EQ(Load32(kFighter0 + 19608 + 56), 0xCCCCCCCCu);  // 56 bytes each, no more

    EXPECT_EQ(flow::DestroyFighterRecordMembers(kFighter0), kFighter0 + 11672);
    ASSERT_EQ(destroy.callCount(), 3u);
    EXPECT_EQ(std::get<0>(destroy.calls()[0]), kFighter0 + 19608);
    EXPECT_EQ(std::get<0>(destroy.calls()[2]), kFighter0 + 19496);
    for (uint32_t offset : {16184u, 15920u, 15032u, 14152u, 12184u, 11672u})
        EXPECT_EQ(Load32(kFighter0 + offset), flow::kBaseObjectVtable);
}

TEST_F(SmallRoutinesTest, TheFighterPairIsBoundToEachOther) {
    StoreFloat(0x820075BC, 1.5f);
    StoreFloat(0x820126C4, -1.5f);
    flow::InitFighterPairRecords();
    const GuestAddress fighters[2] = {kFighter0, kFighter1};
    for (uint32_t i = 0; i < 2; ++i) {
        GuestAddress f = fighters[i];
        EXPECT_EQ(Load8(f), i);
        EXPECT_EQ(Load8(f + 1), i + 1);
        EXPECT_EQ(Load8(f + 2), i);
        EXPECT_EQ(Load32(f + 8), fighters[1 - i]);
        EXPECT_EQ(Load8(f + 0x88), 1 - i);
        EXPECT_EQ(Load8(Load32(f + 8)), Load8(f + 0x88));  // side- and record-indexed lookups agree
        EXPECT_EQ(Load32(f + 0x368), f + 0x36C);           // the fighter's own appearance block
        EXPECT_EQ(Load32(f + 0x27A4), f + 0x4E3C);
        EXPECT_EQ(Load32(f + 0x27A8), f + 0x4E3C);
    }
    EXPECT_EQ(LoadFloat(kFighter1 + 0x80), -1.5f);
    EXPECT_EQ(Load32(0x825B3A30), 0x1111u);
    // Both fighters are computer-controlled (kind 2); the last one set is the computer side.
    EXPECT_EQ(Load8(kFighter0 + 6), 2);
    EXPECT_EQ(Load8(kFighter1 + 6), 2);
    EXPECT_EQ(flow::GetGameState()->opponentFighter, kFighter1);
    EXPECT_EQ(flow::GetGameState()->controllingPlayer, kFighter0);
}

TEST_F(SmallRoutinesTest, LinkObjectsAreReleasedAndFreedOnRequest) {
    // A released link object (a network pad) is left with the pad device's
    // class word; the others keep a marker.
    constexpr uint32_t kMarker = 0xDEAD0000;
    // Freed blocks go to the release hook, where a fake records them.
    FakeRoutine<void(GuestAddress)> free(0x82300100);
    Store32(platform::kFreeHook, 0x82300100);
    GuestAddress block = Alloc(8 + 4 * 544);
    Store32(block, 3);
    GuestAddress first = block + 8;
    struct Case {
        uint32_t flags;
        GuestAddress result;
        std::vector<GuestAddress> destroyed;
        size_t frees;
    } cases[] = {
        {2, block, {first + 2 * 544, first + 544, first}, 0},
        {3, block, {first + 2 * 544, first + 544, first}, 1},
        {0, first, {first}, 0},
        {1, first, {first}, 1},
    };
    auto released = [&] {
        std::vector<GuestAddress> got;
        for (uint32_t i = 3; i-- > 0;)
            if (Load32(first + 544 * i) == ::game::image::kPadDeviceClassTable) got.push_back(first + 544 * i);
        return got;
    };
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < 3; ++i) Store32(first + 544 * i, kMarker);
        size_t freesBefore = free.callCount();
        EXPECT_EQ(flow::DeleteMatchLinkObject(first, c.flags), c.result);
        EXPECT_EQ(released(), c.destroyed) << c.flags;
        EXPECT_EQ(free.callCount() - freesBefore, c.frees) << c.flags;
        if (c.frees) {
            EXPECT_EQ(std::get<0>(free.calls().back()), c.result);
        }
    }
    Store32(block, 0);  // an empty array releases nothing
    for (uint32_t i = 0; i < 3; ++i) Store32(first + 544 * i, kMarker);
    flow::DeleteMatchLinkObject(first, 2);
    EXPECT_TRUE(released().empty());
}

TEST_F(SmallRoutinesTest, ModeConditionDeletion) {
    // Freed blocks go to the release hook, where a fake records them.
    FakeRoutine<void(GuestAddress)> free(0x82300100);
    Store32(platform::kFreeHook, 0x82300100);
    GuestAddress object = Alloc(16);
    flow::DeleteModeCondition(object, 0);
    // Its own class table, then the root class's step.
    EXPECT_EQ(Load32(object), progress::kBaseObjectVtable);
    EXPECT_EQ(free.callCount(), 0u);  // flags 0 keeps the memory
    flow::DeleteModeCondition(object, 1);
    EXPECT_EQ(free.callCount(), 1u);
}

TEST_F(SmallRoutinesTest, MenuSoundsSlotWordsAndFlags) {
    guest::testing::SoundRequestProbe probe([this](uint32_t bytes) { return Alloc(bytes, 16); });
    struct Case {
        void (*routine)(int32_t);
        int32_t flag;
        int32_t sound;
    } cases[] = {{flow::PlayMenuSoundA, 0, 2},  {flow::PlayMenuSoundA, 7, 5}, {flow::PlayMenuSoundB, 0, 3},
                 {flow::PlayMenuSoundB, -1, 6}, {flow::PlayMenuSoundC, 0, 1}, {flow::PlayMenuSoundC, 1, 4}};
    for (const Case& c : cases) {
        c.routine(c.flag);
        std::vector<guest::testing::SoundRequestProbe::Named> requests = probe.Take();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].sound, c.sound);
    }
    flow::SetModeSlotWord(1);
    EXPECT_EQ(flow::GetModeSlotWord(1), 1);
    EXPECT_EQ(flow::GetModeSlotWord(0), 0);
    flow::ClearModeSlotWord(1);
    EXPECT_EQ(flow::GetModeSlotWord(1), 0);
    EXPECT_EQ(flow::SetInputReleaseFlag(), flow::kInputReleaseFlagAddress);
    EXPECT_EQ(Load32(flow::kInputReleaseFlagAddress), 1u);
    EXPECT_EQ(flow::ClearInputReleaseFlag(), flow::kInputReleaseFlagAddress);
    EXPECT_EQ(Load32(flow::kInputReleaseFlagAddress), 0u);
    EXPECT_EQ(flow::SetFighterRestartFlag(), 0x8257DD30u);
    EXPECT_EQ(Load32(0x8257DD30), 1u);
    Store32(0x8257DCFC, 0x8000);
    EXPECT_EQ(flow::ClearPadLatchPair(), 0x8257DD00u);
    EXPECT_EQ(Load32(0x8257DCFC), 0u);
    EXPECT_EQ(flow::ClearTitleReturnPress(), 0x8257DD34u);
    EXPECT_EQ(flow::SetTitleReturnFlag(5), 5);
    EXPECT_EQ(Load32(0x8257DD0C), 5u);
}

TEST_F(SmallRoutinesTest, InputGateStates) {
    // The front end's map page: the mark of its cursor cell is the flagged entry.
    layout_test::BindMapCursorCell([this](uint32_t size) { return Alloc(size, 16); }, 0, 0);
    GuestPtr<frontend::MapLayoutCell> cell(
        GuestPtr<frontend::MapPageRecord>(frontend::kMapPageRecordsAddress)->cells.get());
    struct Case {
        bool character19;
        GuestAddress object;
        uint32_t flaggedEntry;
        uint32_t enable, side0, side1;
        int32_t state;
    } cases[] = {
        {true, 0x20000000, 1, 0, 0, 0, 4}, {false, 0x20000000, 1, 0, 0, 0, 1}, {false, 0x20000000, 0, 0, 0, 0, 3},
        {false, 0, 0, 0x1, 0x1, 0, 2},     {false, 0, 0, 0x10000, 0, 0x1, 2},  {false, 0, 0, 0x1, 0x2, 0x1, 0},
        {false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Store32(kFighter0 + 116, c.character19 ? 1 : 0);
        Store16(kFighter0 + 88, 19);
        frontend::FrontEndStateBlock()->gridSource = c.object;
        cell->flags = c.flaggedEntry != 0 ? 0x40 : 0;
        Store32(0x82575AC8, c.enable);
        Store32(0x82575AFC, c.side0);
        Store32(0x82575C18, c.side1);
        EXPECT_EQ(flow::GetInputGateState(), c.state);
    }
}

TEST_F(SmallRoutinesTest, ModePadPassLatchesUntilInputIsReleased) {
    input::PadInputRecord& pad = input::PadTime()->input.slots[1];
    flow::GetModeControl()->currentMode = 5;
    Store32(flow::kInputReleaseFlagAddress, 0);
    pad.pressed = 0x40;  // 0x40 also counts as 0x8000
    flow::ProcessModePadInput();
    EXPECT_EQ(flow::GetModeWorkBlock()->padLatches[1], 0x8000u);
    pad.pressed = 0;
    Store32(flow::kInputReleaseFlagAddress, 1);
    flow::ProcessModePadInput();
    EXPECT_EQ(pad.pressed, 0x8000u);  // the held-back press arrives now
    EXPECT_EQ(flow::GetModeWorkBlock()->padLatches[1], 0u);
}

}  // namespace

namespace {

// The flow's empty routines, which the mode table and the scene hooks name by
// address (the end routines of the system job modes among them): each returns
// at once and writes nothing.
TEST_F(SmallRoutinesTest, TheFlowsEmptyRoutinesChangeNothing) {
    struct Case {
        const char* name;
        GuestAddress routine;
    } cases[] = {
        {"mode routine", GUEST_ADDRESS_OF(flow::EmptyModeRoutine)},
        {"job mode B end", GUEST_ADDRESS_OF(flow::EndSystemJobModeB)},
        {"job mode C end", GUEST_ADDRESS_OF(flow::EndSystemJobModeC)},
        {"job mode E end", GUEST_ADDRESS_OF(flow::EndSystemJobModeE)},
        {"job mode F end", GUEST_ADDRESS_OF(flow::EndSystemJobModeF)},
        {"picture mode routine B", GUEST_ADDRESS_OF(flow::EmptyModeRoutineB)},
        {"picture mode routine C", GUEST_ADDRESS_OF(flow::EmptyModeRoutineC)},
        {"scene hook", GUEST_ADDRESS_OF(flow::EmptySceneHook)},
    };
    const GuestAddress node = Alloc(0x200);
    for (uint32_t i = 0; i < 0x200; ++i) Store8(node + i, static_cast<uint8_t>(i * 3 + 1));
    const guest::testing::GuestSnapshot before(Alloc(4));
    for (const Case& c : cases) {
        CallGuest<void>(c.routine, node);
        EXPECT_EQ(before.Changes(), "") << c.name;
    }
}

TEST_F(SmallRoutinesTest, TheSharedEmptyRoutinesAnswerByAddress) {
    ctx().r3 = 77;
    CallGuest<void>(0x8229A710, 1, 2);                  // DoNothing
    EXPECT_EQ(CallGuest<uint32_t>(0x82246CA8, 5), 0u);  // ReturnZero
    EXPECT_EQ(CallGuest<GuestAddress>(GUEST_ADDRESS_OF(flow::GetModeTaskName)), ::game::image::kModeTaskName);
}

}  // namespace

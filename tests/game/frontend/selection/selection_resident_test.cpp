// The resident block: its objects, the one request of its file, the callbacks.
#include <cstring>

#include "game/flow/modes/memory_modes.h"
#include "game/framework/file_load_task.h"
#include "game/frontend/selection/selection_resident.h"
#include "game/online/session/online_manager.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

class SelectionResidentTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        block_ = GuestPtr<SelectResidentBlock>(Alloc(sizeof(SelectResidentBlock)));
        arena_ = GuestPtr<framework::NamedArena>(Alloc(sizeof(framework::NamedArena)));
        arena_->base = block_.Address();
        arena_->current = block_.Address() + kSelectResidentBlockSize;
        layout_.Returns(arena_);
    }
    GuestPtr<SelectResidentBlock> block_;
    GuestPtr<framework::NamedArena> arena_;
    FakeRoutine<GuestPtr<framework::NamedArena>(int32_t)> layout_{&flow::SetupModeMemoryLayout};
    FakeRoutine<void(int32_t, int32_t, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t, uint32_t, int32_t,
                     int32_t, uint32_t)>
        load_{&framework::SpawnFileLoadTask};
};

TEST_F(SelectionResidentTest, ConstructsThePanelsAndTheStageList) {
    std::memset(HostPtr(block_.Address() + 5624), 0xAB, 120);
    Selection()->stageItemTable = 0x1111;
    Selection()->stageEntryTablePointer = GuestPtr<StageEntryRow>(GuestAddress{0x2222});
    EXPECT_EQ(ConstructSelectResidentBlock(block_.Address()), block_.Address());
    for (const GridSidePanel& p : block_->sidePanels) {
        EXPECT_EQ(uint32_t(p.vtable), 0x8200A110u);
        EXPECT_EQ(p.first, 0);
        EXPECT_EQ(p.second, 0);
        EXPECT_EQ(p.current, 0);
        EXPECT_EQ(uint32_t(p.element), 0u);
        EXPECT_EQ(p.active, 0);
        EXPECT_EQ(p.pulseMode, 0);
        EXPECT_EQ(float(p.pulsePhase), 0.0f);
        EXPECT_EQ(uint16_t(p.currentVariant), 0xABABu);  // not written
    }
    EXPECT_EQ(uint32_t(block_->stageList.vtable), 0x8200A220u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(block_->stageList.selectable[i] | block_->stageList.value[i], 0);
    EXPECT_EQ(uint32_t(Selection()->stageItemTable), 0u);
    EXPECT_EQ(Selection()->stageEntryTablePointer.Address(), 0u);
}

TEST_F(SelectionResidentTest, ResidentFileCases) {
    struct Case {
        bool marked;
        uint16_t requested;
        uint32_t loads;
    } cases[] = {
        {true, 0, 1},
        {true, 1, 0},
        {false, 0, 0},
    };
    for (const Case& c : cases) {
        std::memset(HostPtr(block_.Address()), 0, kSelectResidentClearedBytes);
        if (c.marked) block_->marker = kSelectResidentMarker;
        block_->selectLoadQueued = c.requested;
        block_->selectLoad[2] = 7;
        uint32_t before = load_.callCount();
        PrepareSelectResidentData();
        PrepareSelectResidentData();  // prepared twice: one load
        EXPECT_EQ(load_.callCount() - before, c.loads);
        if (c.loads == 0) {
            EXPECT_EQ(uint32_t(block_->selectLoad[2]), 7u);
            continue;
        }
        EXPECT_EQ(block_->selectLoadQueued, 1);
        EXPECT_EQ(uint32_t(block_->selectLoad[2]), 0u);
        EXPECT_EQ(uint32_t(block_->selectData), uint32_t(arena_->current));
        const auto calls = load_.calls();
        const auto& a = calls.back();
        EXPECT_EQ(std::get<0>(a), 0x1234);
        EXPECT_EQ(std::get<1>(a), 3);
        EXPECT_EQ(std::get<2>(a), 10);
        EXPECT_EQ(std::get<3>(a), uint32_t(arena_->current));
        EXPECT_EQ(std::get<4>(a), block_.Address() + 24);
        EXPECT_EQ(std::get<5>(a), 0u);
        EXPECT_EQ(std::get<6>(a), 2);
        EXPECT_EQ(std::get<7>(a), 2u);
        EXPECT_EQ(std::get<8>(a), 0);
        EXPECT_EQ(std::get<9>(a), 0);
        EXPECT_EQ(std::get<10>(a), 0x5678u);
    }
    EXPECT_EQ(std::get<0>(layout_.calls()[0]), 2);
}

// The file is read whole, in sectors, behind the block: one that does not fit
// the arena's room is not read and its load counts as failed.
TEST_F(SelectionResidentTest, AFileLargerThanTheArenaRoomIsNotRead) {
    FakeRoutine<uint32_t(int32_t, int32_t)> size{&framework::GetLoadEntrySize};
    struct Case {
        int32_t room;
        uint32_t bytes;
        bool read;
    } cases[] = {
        {0x10000, 0x10000, true},                      // exactly the room
        {0x10000, 0xF801, true},                       // its last sector ends at the room's end
        {0x10000, 0x10001, false},                     // one byte more: a sector past the room
        {0x10000, 0xFFFFFFFF, false}, {-1, 0, false},  // an arena already overdrawn
    };
    for (const Case& c : cases) {
        std::memset(HostPtr(block_.Address()), 0, kSelectResidentClearedBytes);
        block_->marker = kSelectResidentMarker;
        arena_->remaining = c.room;
        size.Returns(c.bytes);
        const uint32_t before = load_.callCount();
        PrepareSelectResidentData();
        EXPECT_EQ(load_.callCount() - before, c.read ? 1u : 0u) << c.bytes;
        EXPECT_EQ(int32_t(block_->selectLoad[2]), c.read ? 0 : -1) << c.bytes;
        EXPECT_EQ(block_->selectLoadQueued, 1) << "asked once, however it went";
        ASSERT_FALSE(size.calls().empty()) << "the member's size is asked first";
        EXPECT_EQ(std::get<0>(size.calls().back()), 3) << c.bytes;
        EXPECT_EQ(std::get<1>(size.calls().back()), 10) << c.bytes;
    }
}

TEST_F(SelectionResidentTest, NoArenaNoRequest) {
    layout_.Returns(GuestPtr<framework::NamedArena>(GuestAddress{0}));
    PrepareSelectResidentData();
    EXPECT_EQ(load_.callCount(), 0u);
}

TEST_F(SelectionResidentTest, AbortRequestSetsTheFlag) {
    RequestSelectionAbort();
    EXPECT_EQ(Selection()->selectionAbortFlag, 1);
}

// The console asked the online manager to stop here; the peer is looked up
// in the session instead.
TEST_F(SelectionResidentTest, PeerCheckAsksTheSessionInTheOnlineMode) {
    FakeRoutine<GuestAddress()> manager(&online::GetOnlineManager);
    manager.Returns(0x30000);
    FakeRoutine<uint32_t(GuestAddress, GuestAddress)> isPeer(&online::IsSessionPeerEntry);
    FakeRoutine<uint32_t(GuestAddress)> stop(&online::RequestOnlineStop);
    isPeer.ReturnsInOrder({1, 0});
    flow::GetGameState()->gameMode = 17;
    EXPECT_EQ(CheckSelectionPeer(0x4000, 0x5000), 1u);
    EXPECT_EQ(CheckSelectionPeer(0x4000, 0x5000), 0u);
    ASSERT_EQ(isPeer.callCount(), 2u);
    EXPECT_EQ(std::get<0>(isPeer.calls()[0]), 0x30000u);
    EXPECT_EQ(std::get<1>(isPeer.calls()[0]), 0x5000u);
    EXPECT_EQ(stop.callCount(), 0u);
    for (int16_t mode : {1, 9, 16}) {
        flow::GetGameState()->gameMode = mode;
        EXPECT_EQ(CheckSelectionPeer(0x4000, 0x5000), 0x4000u);
    }
    EXPECT_EQ(isPeer.callCount(), 2u);
}

}  // namespace

// The selection screen's set-up state and its grid-ready state.
#include <cstring>
#include <deque>

#include "game/frontend/selection/selection_cursors.h"
#include "game/frontend/selection/selection_items.h"
#include "game/frontend/selection/drawing/selection_labels.h"
#include "game/frontend/selection/selection_setup.h"
#include "game/frontend/selection/selection_sides.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/buffer_slot.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/arena.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/sprite_recorders.h"
#include "game/framework/offset_table.h"
#include "game/progress/slot_maps.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/text/screens/button_assignments.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"
#include "support/resident_block.h"
#include "game/sound/music.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

using game::frontend::testing::F;

using SpawnFake =
    FakeRoutine<GuestPtr<TaskNode>(GuestPtr<TaskNode>, uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t)>;

class SelectionSetUpTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        parent_ = GuestPtr<MatchSessionTask>(Alloc(sizeof(MatchSessionTask)));
        task_ = GuestPtr<SelectionScreenTask>(Alloc(sizeof(SelectionScreenTask)));
        task_->parent = parent_.Address();
        block_ = GuestPtr<SelectResidentBlock>(Alloc(sizeof(SelectResidentBlock), 16));
        task_->residentBlock = block_.Address();
        for (int s = 0; s < 2; ++s) {
            task_->sidePanel[s] = GuestPtr<GridSidePanel>(block_.Address() + offsetof(SelectResidentBlock, sidePanels) +
                                                          uint32_t(sizeof(GridSidePanel)) * uint32_t(s));
            task_->sidePanel[s]->current = int16_t(4 + s);
            task_->sidePanel[s]->currentVariant = int16_t(s);
            task_->sideJoined[s] = 1;
        }
        for (int i = 0; i < kGridCells; ++i)
            for (int v = 0; v < 18; ++v) table_->rows[i].secondImages[v] = uint8_t(i * 4 + v);
        // The selection file: entry 0 the textures, entry 1 the sounds.
        guest::testing::ResidentBlockPlan file;
        file.entries = {std::vector<uint8_t>(40, 1), std::vector<uint8_t>(24, 2)};
        const std::vector<uint8_t> bytes = file.Build();
        fileBlock_ = PlaceBytes(bytes.data(), bytes.size());
        textureEntry_ = fileBlock_ + guest::testing::ResidentBlockPlan::EntryOffset(bytes, 0);
        soundEntry_ = fileBlock_ + guest::testing::ResidentBlockPlan::EntryOffset(bytes, 1);
        block_->selectLoadQueued = 1;
        block_->selectLoad[2] = 1;
        block_->selectLoad[3] = uint32_t(bytes.size());
        block_->selectData = fileBlock_;
        arena_ = GuestPtr<framework::NamedArena>(Alloc(sizeof(framework::NamedArena)));
        arena_->current = 0x20801000 + 100;
        arena_->remaining = 0x100000;
        block_->arena = arena_.Address();
        // The stage table: stage ids 10 + i, the last one the random entry.
        stages_ = GuestPtr<StageEntryRow>(Alloc(sizeof(StageEntryRow) * kStageItems));
        for (int i = 0; i < kStageItems; ++i) {
            stages_[i].stageId = int16_t(i == 15 ? -1 : 10 + i);
            stages_[i].sprite[0] = uint8_t(60 + i);
        }
        Selection()->stageEntryTablePointer = stages_;
        g_selectionImageData.gridCellDescriptor = 0x8200D000;
        g_selectionImageData.stageItemDescriptor = 0x8200D100;
        flow::GetGameState()->gameMode = 1;
        flow::GetGameState()->modeSetB = 0;
        flow::GetGameState()->textLanguage = 1;
        spawn_.Invokes([this](GuestPtr<TaskNode> parent, uint32_t flags, int32_t priority, GuestAddress, uint32_t,
                              uint32_t, uint32_t) {
            spawned_.push_back({parent.Address(), flags, priority});
            if (failNext_ > 0 && --failNext_ == 0) return GuestPtr<TaskNode>();
            return GuestPtr<TaskNode>(Alloc(sizeof(TaskNode)));
        });
        spawnCurrent_.Invokes([this](uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t) {
            return GuestPtr<TaskNode>(Alloc(sizeof(TaskNode)));
        });
        drift_.Invokes([this](GuestAddress, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t, GuestAddress,
                              int32_t) { return GuestAddress(Alloc(sizeof(fight::DriftElement))); });
        textures_.Returns(GuestPtr<render::TextureSetHolder>(0x30700000));
        member_.Invokes([](GuestPtr<MemberSlot> node, int32_t, int32_t, GuestAddress) { return node.Address(); });
        status_.Invokes([](int32_t id) { return id == 12 ? 2 : 3; });
    }

    struct Spawned {
        GuestAddress parent;
        uint32_t flags;
        int32_t priority;
    };
    size_t SpawnedWith(int32_t priority) const {
        size_t n = 0;
        for (const Spawned& s : spawned_) n += s.priority == priority ? 1u : 0u;
        return n;
    }

    GuestPtr<MatchSessionTask> parent_;
    GuestPtr<SelectionScreenTask> task_;
    GuestPtr<SelectResidentBlock> block_;
    GuestPtr<framework::NamedArena> arena_;
    GuestPtr<StageEntryRow> stages_;
    GuestAddress fileBlock_ = 0, textureEntry_ = 0, soundEntry_ = 0;
    std::vector<Spawned> spawned_;
    int failNext_ = 0;
    SpawnFake spawn_{&framework::SpawnTask};
    FakeRoutine<GuestPtr<TaskNode>(uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t)> spawnCurrent_{
        &framework::SpawnTaskUnderCurrent};
    FakeRoutine<GuestAddress(GuestAddress, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t, GuestAddress,
                             int32_t)>
        drift_{&fight::SpawnDriftTask};
    FakeRoutine<uint32_t(GuestPtr<framework::NamedArena>, GuestAddress)> consume_{&flow::ArenaConsumeForHeader};
    FakeRoutine<uint32_t(GuestPtr<framework::NamedArena>, int32_t)> alloc_{&framework::ArenaAlloc};
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{&render::LoadTextureSet};
    FakeRoutine<void(GuestAddress, uint32_t, uint32_t, uint32_t, uint32_t)> range_{&SetTextureRangeParams};
    FakeRoutine<int32_t(GuestAddress, uint32_t)> sounds_{&sound::RegisterSpecialSoundsA};
    FakeRoutine<void(GuestAddress, int32_t)> buffers_{&fight::LayoutBufferSlots};
    FakeRoutine<void(GuestPtr<GridSidePanel>, GuestAddress, int32_t)> cursor_{&SpawnPanelCursorSprite};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> optionWords_{&fight::SetFighterOptionWords};
    FakeRoutine<void(GuestAddress, float, float, float, float)> round_{&fight::ApplyFighterRoundParams};
    FakeRoutine<void(int32_t, int32_t, float, float, float)> fade_{&framework::FadeStart};
    FakeRoutine<void(GuestPtr<render::SpriteList>, uint32_t, GuestAddress, float, float, uint32_t, uint32_t, uint32_t,
                     float, float, float, uint32_t)>
        entry_{&render::SetSpriteEntry};
    FakeRoutine<int32_t(int32_t)> status_{&progress::GetMenuItemStatus};
    FakeRoutine<GuestAddress(GuestPtr<MemberSlot>, int32_t, int32_t, GuestAddress)> member_{&ConstructGridCellSprite};
    FakeRoutine<void(GuestAddress, int32_t)> sceneKind_{&flow::SetSceneKindForMode};
    FakeRoutine<void()> channel_{&sound::SetChannel1Level};
    FakeRoutine<void(int32_t, int32_t, int32_t, int32_t)> music_{&sound::PlayMusicTrack};
};

TEST_F(SelectionSetUpTest, WaitsForTheResidentFile) {
    block_->selectLoad[2] = 0;
    for (int f = 0; f < 3; ++f) RunSelectionSetUpState(task_);
    EXPECT_EQ(task_->state, 0);
    EXPECT_EQ(spawn_.callCount() + consume_.callCount() + textures_.callCount(), 0u);
    EXPECT_EQ(parent_->matchOutcome, 0);
}

// A file that failed, or one never asked for, leaves the selection (the
// console waited in state 0 for ever).
TEST_F(SelectionSetUpTest, AFailedOrUnrequestedFileLeavesTheSelection) {
    for (int unrequested = 0; unrequested < 2; ++unrequested) {
        SCOPED_TRACE(unrequested);
        parent_->matchOutcome = 0;
        block_->selectLoadQueued = uint16_t(unrequested ? 0 : 1);
        block_->selectLoad[2] = unrequested ? 0u : uint32_t(-1);
        guest::testing::LogCapture log("io");
        RunSelectionSetUpState(task_);
        RunSelectionSetUpState(task_);
        EXPECT_EQ(parent_->matchOutcome, -1);
        EXPECT_EQ(task_->state, 0);
        EXPECT_EQ(spawn_.callCount(), 0u);
        EXPECT_EQ(log.CategoryLines().size(), 1u);  // said once
    }
}

TEST_F(SelectionSetUpTest, BuildsTheScreenInOneFrame) {
    RunSelectionSetUpState(task_);
    EXPECT_EQ(task_->state, 1);
    EXPECT_EQ(task_->setUpDone, 1);
    EXPECT_EQ(block_->arenaTaken, 1);
    ASSERT_EQ(consume_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(consume_.calls()[0]), block_.Address() + 24);
    EXPECT_EQ(block_->textureData, textureEntry_);
    ASSERT_EQ(textures_.callCount(), 1u);
    EXPECT_EQ(textures_.calls()[0], std::make_tuple(textureEntry_, soundEntry_ - textureEntry_));  // to the next entry
    EXPECT_EQ(task_->screenTextures, 0x30700000u);
    EXPECT_EQ(range_.calls().at(0), std::make_tuple(GuestAddress(0x30700000), 26u, 30u, 6u, 6u));
    // The sound data is the screen's special set A, held to its entry's bytes.
    ASSERT_EQ(sounds_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(sounds_.calls()[0]), soundEntry_);
    EXPECT_EQ(std::get<1>(sounds_.calls()[0]), framework::GetOffsetTableEntrySize(fileBlock_, 1));
    // The previews take the rest of the arena from a 2048-byte boundary.
    EXPECT_EQ(block_->previewBase, 0x20801800u);
    EXPECT_EQ(buffers_.calls().at(0), std::make_tuple(GuestAddress(0x20801800), int32_t(0x100000 - (0x800 - 100))));
    EXPECT_EQ(std::get<1>(alloc_.calls().at(0)), 0x100000);
    // The grid cells.
    EXPECT_EQ(SpawnedWith(18), 30u);
    EXPECT_EQ(Selection()->gridCellTable, block_.Address() + 248u);
    for (int i : {0, 29}) {
        GuestPtr<GridCell> cell(block_->gridCells[i]);
        ASSERT_TRUE(cell);
        EXPECT_EQ(Load32(cell.Address()), 0x8200D000u);
        EXPECT_EQ(cell->index, i);
        EXPECT_EQ(cell->row.Address(), table_.Address() + 36u * uint32_t(i));
        EXPECT_EQ(cell->takenVariant[0], 255);
        EXPECT_EQ(cell->takenVariant[1], 255);
        EXPECT_EQ(cell->state, 0);
    }
    // The stage items: stage 12 is new, the random entry is not.
    EXPECT_EQ(SpawnedWith(9), 16u);
    GuestPtr<StageItem> item(block_->stageItems[2]);
    EXPECT_EQ(item->newStage, 1);
    EXPECT_EQ(item->group.cellByte, 62);
    EXPECT_EQ(item->group.entries, item.Address() + 112u);
    EXPECT_EQ(item->imageFlags & 0x40, 0x40);
    EXPECT_EQ(item->header.runMask, 8);
    EXPECT_EQ(GuestPtr<StageItem>(block_->stageItems[15])->newStage, 0);
    EXPECT_EQ(GuestPtr<StageItem>(block_->stageItems[3])->newStage, 0);
    EXPECT_EQ(entry_.callCount(), 16u);
    // Sprite entry 0 of each item is the item's own: its list is the node.
    for (int i = 0; i < 16 && i < int(entry_.callCount()); ++i) {
        EXPECT_EQ(std::get<0>(entry_.calls()[size_t(i)]).Address(), block_->stageItems[i]) << i;
        EXPECT_EQ(std::get<1>(entry_.calls()[size_t(i)]), 0u) << i;
    }
    // No team: side items, no member slots or count panels.
    for (int s = 0; s < 2; ++s) {
        ASSERT_NE(task_->sideItem[s], 0u);
        GuestPtr<SideItem> side(task_->sideItem[s]);
        EXPECT_EQ(side->side, s);
        EXPECT_EQ(side->value, table_->rows[4 + s].secondImages[s]);
        EXPECT_EQ(side->spriteSet, 0x30700000u);
        EXPECT_EQ(task_->countPanel[s], 0u);
        for (int k = 0; k < kMemberSlots; ++k) EXPECT_EQ(task_->memberSlot[s][k], 0u);
        ASSERT_NE(task_->sideNameLabel[s], 0u);
        EXPECT_EQ(GuestPtr<ValueLabel>(task_->sideNameLabel[s])->side, s);
        EXPECT_EQ(task_->sideInfoPanel[s], 0u);
        EXPECT_EQ(task_->sideLevelSelector[s], 0u);
    }
    for (int i = 0; i < 6; ++i) EXPECT_NE(block_->driftNodes[i], 0u);
    EXPECT_EQ(GuestPtr<fight::DriftElement>(block_->driftNodes[2])->mirrored, 1);
    EXPECT_EQ(GuestPtr<fight::DriftElement>(block_->driftNodes[5])->byte6A, 2);
    EXPECT_EQ(spawnCurrent_.callCount(), 5u);  // the backdrop nodes
    EXPECT_EQ(optionWords_.calls().at(1), std::make_tuple(F(1).Address(), 0, -1, -1));
    EXPECT_EQ(round_.callCount(), 2u);
    ASSERT_EQ(fade_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(fade_.calls()[0]), 2);
    EXPECT_EQ(std::get<1>(fade_.calls()[0]), 60);
    EXPECT_EQ(std::get<1>(sceneKind_.calls().at(0)), 2);
    EXPECT_EQ(channel_.callCount(), 1u);
    EXPECT_EQ(music_.calls().at(0), std::make_tuple(1, 0, 0, 0));
    // Everything hangs under the screen.
    for (const Spawned& s : spawned_) EXPECT_EQ(s.parent, task_.Address());
}

TEST_F(SelectionSetUpTest, CursorSpritesByLanguageAndMode) {
    struct Case {
        int32_t language;
        int16_t mode;
        uint8_t kind0;
        int32_t first, second;
    };
    const Case cases[] = {{3, 1, 0, 19, 20},  {5, 1, 0, 7, 21}, {6, 1, 0, 18, 15}, {0, 1, 0, 9, 6},
                          {3, 10, 0, 10, 25}, {5, 7, 0, 7, 25}, {5, 7, 1, 10, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.language << " " << c.mode << " " << int(c.kind0));
        FakeRoutine<void(GuestPtr<GridSidePanel>, GuestAddress, int32_t)> cursor(&SpawnPanelCursorSprite);
        flow::GetGameState()->textLanguage = c.language;
        flow::GetGameState()->gameMode = c.mode;
        F(0)->controlKind = c.kind0;
        task_->state = 0;
        RunSelectionSetUpState(task_);
        ASSERT_EQ(cursor.callCount(), 2u);
        EXPECT_EQ(std::get<0>(cursor.calls()[0]).Address(), task_->sidePanel[0].Address());
        EXPECT_EQ(std::get<2>(cursor.calls()[0]), c.first);
        EXPECT_EQ(std::get<2>(cursor.calls()[1]), c.second);
    }
}

TEST_F(SelectionSetUpTest, TeamModeMemberSlotsAndCountPanels) {
    flow::GetGameState()->gameMode = 4;
    task_->teamSelect = 1;
    task_->sideJoined[1] = 0;
    task_->memberCount[0] = 2;
    task_->memberCountSet[0] = 0;
    RunSelectionSetUpState(task_);
    EXPECT_EQ(task_->maxMembers, 3);
    for (int k = 0; k < 3; ++k) EXPECT_NE(task_->memberSlot[0][k], 0u);
    for (int k = 3; k < kMemberSlots; ++k) EXPECT_EQ(task_->memberSlot[0][k], 0u);
    for (int k = 0; k < kMemberSlots; ++k) EXPECT_EQ(task_->memberSlot[1][k], 0u);
    EXPECT_EQ(GuestPtr<MemberSlot>(task_->memberSlot[0][0])->state, kMemberAppearing);
    EXPECT_EQ(GuestPtr<MemberSlot>(task_->memberSlot[0][1])->state, kMemberAppearing);
    EXPECT_EQ(GuestPtr<MemberSlot>(task_->memberSlot[0][2])->state, 0);
    ASSERT_NE(task_->countPanel[0], 0u);
    GuestPtr<CountPanel> panel(task_->countPanel[0]);
    EXPECT_EQ(panel->maximum, 3);
    EXPECT_EQ(panel->number, 2);
    EXPECT_EQ(panel->side, 0);
    EXPECT_EQ(task_->countPanel[1], 0u);  // an unjoined side gets none
    EXPECT_EQ(task_->sideItem[0], 0u);
    EXPECT_EQ(task_->sideItem[1], 0u);
}

TEST_F(SelectionSetUpTest, MemberSlotsOfGameMode5AndASetCount) {
    flow::GetGameState()->gameMode = 5;
    task_->teamSelect = 1;
    task_->memberCount[0] = 8;
    task_->memberCountSet[0] = 1;
    task_->memberCount[1] = 1;
    RunSelectionSetUpState(task_);
    EXPECT_EQ(task_->maxMembers, 8);
    for (int k = 0; k < kMemberSlots; ++k) EXPECT_NE(task_->memberSlot[0][k], 0u);
    EXPECT_EQ(GuestPtr<MemberSlot>(task_->memberSlot[0][7])->state, kMemberAppearing);
    EXPECT_EQ(GuestPtr<MemberSlot>(task_->memberSlot[1][1])->state, 0);
    EXPECT_EQ(task_->countPanel[0], 0u);
    EXPECT_NE(task_->countPanel[1], 0u);
}

TEST_F(SelectionSetUpTest, InformationPanelsAndLevelSelectors) {
    flow::GetGameState()->gameMode = 3;
    flow::GetGameState()->modeSetB = 1;
    RunSelectionSetUpState(task_);
    for (int s = 0; s < 2; ++s) {
        ASSERT_NE(task_->sideInfoPanel[s], 0u);
        GuestPtr<InfoPanelTask> panel(task_->sideInfoPanel[s]);
        EXPECT_EQ(panel->side, s);
        EXPECT_EQ(panel->previewPage, -1);
        EXPECT_EQ(panel->textureData, textureEntry_);
        ASSERT_NE(task_->sideLevelSelector[s], 0u);
        GuestPtr<SideLevelObject> level(task_->sideLevelSelector[s]);
        EXPECT_EQ(level->side, s);
        EXPECT_EQ(level->holder, 0x30700000u);
    }
    EXPECT_EQ(SpawnedWith(23), 2u);
    EXPECT_EQ(SpawnedWith(24), 2u);
}

TEST_F(SelectionSetUpTest, FailedSpawnsLeaveZeroAndTheStateStillMovesOn) {
    failNext_ = 1;  // the textures task
    drift_.Returns(0);
    drift_.Invokes(nullptr);
    spawnCurrent_.Invokes(nullptr);
    RunSelectionSetUpState(task_);
    EXPECT_EQ(task_->state, 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(block_->driftNodes[i], 0u);
    failNext_ = 0;
    // A grid cell that gets no node leaves 0 in its slot.
    spawned_.clear();
    task_->state = 0;
    failNext_ = 3;  // the second grid cell
    RunSelectionSetUpState(task_);
    EXPECT_NE(block_->gridCells[0], 0u);
    EXPECT_EQ(block_->gridCells[1], 0u);
    EXPECT_NE(block_->gridCells[2], 0u);
}

// A file too short for its table: no textures and no sounds, the screen
// still comes up.
TEST_F(SelectionSetUpTest, AFileWhoseEntriesDoNotFit) {
    block_->selectLoad[3] = 8;
    guest::testing::LogCapture log("io");
    RunSelectionSetUpState(task_);
    EXPECT_EQ(task_->state, 1);
    EXPECT_EQ(textures_.callCount(), 0u);
    EXPECT_EQ(sounds_.callCount(), 0u);
    EXPECT_EQ(task_->screenTextures, 0u);
    EXPECT_GE(log.CategoryLines().size(), 2u);
}

// ---- the grid-ready state ----------------------------------------------------------------------

class GridReadyTest : public SelectionSetUpTest {
protected:
    void SetUp() override {
        SelectionSetUpTest::SetUp();
        cell0_ = GuestPtr<GridCell>(Alloc(sizeof(GridCell)));
        block_->gridCells[0] = cell0_.Address();
        Store32(frontend::g_pickerImageData.pickerSlotClass + 4 * frontend::kSidePanelPlaceCursor, kPlaceSlot);
        for (int s = 0; s < 2; ++s) task_->sidePanel[s]->vtable = frontend::g_pickerImageData.pickerSlotClass;
        place_.Invokes(
            [](GuestAddress panel, int32_t, int32_t row) { GuestPtr<GridSidePanel>(panel)->current = int16_t(row); });
        for (int s = 0; s < 2; ++s) {
            F(s)->controlKind = 0;
            F(s)->gridRowShown = int16_t(7 + s);
            F(s)->variantShown = 1;
            task_->sideNameLabel[s] = Alloc(sizeof(ValueLabel));
            task_->sideItem[s] = Alloc(sizeof(SideItem));
            task_->sideLookExtra[s] = int16_t(3 + s);
        }
        names_.Invokes([](uint32_t id) { return 0x30800000u + id; });
    }
    static constexpr GuestAddress kPlaceSlot = 0x90F00200;
    GuestPtr<GridCell> cell0_;
    FakeRoutine<void(GuestAddress, int32_t, int32_t)> place_{kPlaceSlot};
    FakeRoutine<uint32_t(uint32_t)> names_{&text::GetCharacterTableWord};
    FakeRoutine<void(GuestPtr<ValueLabel>, uint32_t)> label_{&SetValueLabel};
    FakeRoutine<void(GuestPtr<SideItem>, uint32_t)> item_{&SetSelectionItemValue};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> look_{&fight::SetFighterLook};
    FakeRoutine<void(GuestPtr<SelectionScreenTask>, int32_t)> present_{&StartSidePresentation};
};

TEST_F(GridReadyTest, WaitsForTheFirstCell) {
    task_->state = 1;
    RunGridReadyState(task_);
    EXPECT_EQ(task_->state, 1);
    EXPECT_EQ(place_.callCount() + label_.callCount(), 0u);
    cell0_->state = kGridCellIdle;
    RunGridReadyState(task_);
    EXPECT_EQ(task_->state, 2);
}

TEST_F(GridReadyTest, ShowsThePlayersPanels) {
    cell0_->state = kGridCellIdle;
    F(1)->controlKind = 1;  // a computer side is left alone
    RunGridReadyState(task_);
    ASSERT_EQ(place_.callCount(), 1u);
    GuestPtr<GridSidePanel> panel = task_->sidePanel[0];
    EXPECT_EQ(place_.calls()[0], std::make_tuple(panel.Address(), 0, int32_t(table_->rowIndex[7])));
    EXPECT_EQ(panel->keptVariant, 1);
    ASSERT_EQ(item_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(item_.calls()[0]), uint32_t(table_->rows[7].secondImages[panel->currentVariant]));
    ASSERT_EQ(label_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(label_.calls()[0]), 0x30800000u + 8);  // the row id of cell 7
    EXPECT_EQ(panel->active, 1);
    EXPECT_EQ(look_.callCount() + present_.callCount(), 0u);  // presentation state below 3
    EXPECT_EQ(task_->sidePanel[1]->active, 0);
}

TEST_F(GridReadyTest, RestartsAPresentationThatRan) {
    cell0_->state = kGridCellIdle;
    F(0)->word4BDC = 3;
    F(1)->word4BDC = 3;
    task_->sideTask[1] = 0x30900000;  // side 1 already has one
    g_selectionImageData.nameLabelRestart = 0.5f;
    RunGridReadyState(task_);
    ASSERT_EQ(look_.callCount(), 1u);
    EXPECT_EQ(look_.calls()[0], std::make_tuple(F(0).Address(), 8, int32_t(task_->sidePanel[0]->currentVariant), 3));
    ASSERT_EQ(present_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(present_.calls()[0]), 0);
    EXPECT_EQ(task_->sideStep[0], 6);
    EXPECT_EQ(task_->sidePanel[0]->pulseMode, 1);
    EXPECT_FLOAT_EQ(GuestPtr<ValueLabel>(task_->sideNameLabel[0])->pulse, 0.5f);
    EXPECT_EQ(task_->sideStep[1], 0);
    EXPECT_EQ(label_.callCount(), 2u);
}

TEST_F(GridReadyTest, TeamModeHidesAnUnsetSide) {
    cell0_->state = kGridCellIdle;
    task_->teamSelect = 1;
    task_->memberCountSet[0] = 0;
    task_->memberCountSet[1] = 1;
    GuestPtr<fight::DriftElement> sprite(Alloc(sizeof(fight::DriftElement)));
    sprite->placed = 1;
    task_->sidePanel[0]->element = sprite.Address();
    task_->sidePanel[0]->active = 1;
    RunGridReadyState(task_);
    EXPECT_EQ(task_->sidePanel[0]->active, 0);
    EXPECT_EQ(sprite->placed, 0);
    ASSERT_EQ(label_.callCount(), 1u);  // only side 1's label
    EXPECT_EQ(std::get<0>(label_.calls()[0]).Address(), task_->sideNameLabel[1]);
    EXPECT_EQ(item_.callCount(), 0u);
}

TEST_F(GridReadyTest, ARowWithoutACharacterGivesTheLabelNothing) {
    cell0_->state = kGridCellIdle;
    F(1)->controlKind = 1;
    table_->rows[7].rowId = -1;
    RunGridReadyState(task_);
    ASSERT_EQ(label_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(label_.calls()[0]), 0u);
    EXPECT_EQ(names_.callCount(), 0u);
}

}  // namespace

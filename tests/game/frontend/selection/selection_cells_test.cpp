// The grid cells: placement, start, the state machine, the portrait by the
// marks and the badge.
#include <map>

#include "game/fight/skeleton/drift_element.h"
#include "game/frontend/selection/selection_cells.h"
#include "game/frontend/selection/drawing/selection_labels.h"
#include "game/framework/math/math_screen.h"
#include "game/input/pad_state.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::fight::DriftElement;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kCheckAddress = 0x9FFF2000;
constexpr GuestAddress kSpriteSet = 0x8200B000;

class SelectionCellsTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        SelectionImageData& d = g_selectionImageData;
        d.gridStepX = 100.0f;
        d.gridOffsetX = 10.0f;
        d.gridStepY = -90.0f;
        d.gridOffsetY = 300.0f;
        d.gridZ = 5.0f;
        d.cellAppearTime = 4.0f;
        d.cellMarkLevel = 2.0f;
        d.cellMarkScale = 0.5f;
        d.cellSpriteScale = 1.0f;
        d.cellPortraitAlpha = 0.8f;
        d.outerRingOffset = 3.0f;
        d.cellDimBrightness = 0.5f;
        d.cellFlyAcceleration = 1.0f;
        d.cellFlyLimit = 3.5f;
        d.cellFadeRate = 0.125f;
        d.cellFadeShape = 1.0f;
        d.portraitHeight = 20.0f;
        flow::GetGameState()->frontEndSpriteSet = kSpriteSet;
        flow::GetGameState()->gameMode = 1;
        input::PadTime()->frameStep = 1.0f;
        input::PadTime()->frameCounter = 0;
        spawn_.Invokes([this](GuestAddress holder, int32_t number, GuestAddress, GuestAddress, GuestAddress,
                              int32_t priority, GuestAddress anchor, int32_t) -> GuestAddress {
            EXPECT_EQ(holder, kSpriteSet);
            if (refuse_) return 0;
            GuestAddress s = Alloc(0x100);
            GuestAddress entries = Alloc(80);
            GuestPtr<DriftElement>(s)->entries = entries;
            spawned_.push_back({number, priority, anchor, s});
            return s;
        });
        check_.Invokes([this](int32_t, int32_t v) { return refused_.count(v) ? 0 : 1; });
    }

    GuestPtr<GridCell> NewCell(int32_t index) {
        GuestPtr<GridCell> cell(Alloc(sizeof(GridCell)));
        cell->index = index;
        cell->row = GuestPtr<IdListRow>(table_.Address() + uint32_t(index) * sizeof(IdListRow));
        return cell;
    }
    GuestPtr<DriftElement> Portrait(GuestPtr<GridCell> c) { return GuestPtr<DriftElement>(c->portrait); }

    struct Spawned {
        int32_t number, priority;
        GuestAddress anchor, node;
    };
    std::vector<Spawned> spawned_;
    bool refuse_ = false;
    std::map<int, int> refused_;
    FakeRoutine<GuestAddress(GuestAddress, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t, GuestAddress,
                             int32_t)>
        spawn_{&fight::SpawnDriftTask};
    FakeRoutine<int32_t(int32_t)> unlock_{&progress::GetCharacterUnlockStatus};
    FakeRoutine<int32_t(int32_t)> entryA_{&progress::GetCharacterEntryStatusA};
    FakeRoutine<int32_t(int32_t)> entryB_{&progress::GetCharacterEntryStatusB};
    FakeRoutine<int32_t(int32_t)> code_{&progress::GetCharacterCodeStatus};
    FakeRoutine<int32_t(int32_t, int32_t)> byIndex_{&progress::GetEntryStatusByIndex};
    FakeRoutine<int32_t(int32_t, int32_t)> check_{kCheckAddress};
};

TEST_F(SelectionCellsTest, Placement) {
    GuestPtr<framework::Float4> p(Alloc(16));
    GetGridCellPosition(p, 7);  // row 1, column 2
    EXPECT_FLOAT_EQ(p->x, 210.0f);
    EXPECT_FLOAT_EQ(p->y, 210.0f);
    EXPECT_FLOAT_EQ(p->z, 5.0f);
    EXPECT_FLOAT_EQ(p->w, 1.0f);
    GetGridCellPosition(p, 20);  // row 4, column 0
    EXPECT_FLOAT_EQ(p->x, 10.0f);
    EXPECT_FLOAT_EQ(p->y, -60.0f);

    g_selectionImageData.slotStepFlagged = 40.0f;
    g_selectionImageData.slotStepPlain = 30.0f;
    g_selectionImageData.slotOffsetX = 1.0f;
    g_selectionImageData.slotOffsetY = 100.0f;
    GuestAddress item = Alloc(128);
    GetGridSlotPosition(item, 1, 5);  // column 1, row 1
    EXPECT_FLOAT_EQ(LoadFloat(item + 112), 41.0f);
    EXPECT_FLOAT_EQ(LoadFloat(item + 116), 60.0f);
    GetGridSlotPosition(item, 0, 5);
    EXPECT_FLOAT_EQ(LoadFloat(item + 112), 31.0f);
    EXPECT_FLOAT_EQ(LoadFloat(item + 116), 70.0f);
}

TEST_F(SelectionCellsTest, StartSpawnsFourSpritesOverTheCell) {
    GuestPtr<GridCell> cell = NewCell(7);
    StartGridCell(cell);
    ASSERT_EQ(spawned_.size(), 4u);
    const int32_t want[4][2] = {{71, 17}, {table_->rows[7].firstImages[0], 18}, {72, 15}, {72, 13}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(spawned_[k].number, want[k][0]);
        EXPECT_EQ(spawned_[k].priority, want[k][1]);
        EXPECT_EQ(spawned_[k].anchor, cell.Address() + 80);
        GuestPtr<DriftElement> e(spawned_[k].node);
        EXPECT_EQ(Load16(spawned_[k].node + 0x12), 8);
        EXPECT_EQ(e->byteBA, 4);
        EXPECT_EQ(uint32_t(e->message), 6u);
        EXPECT_EQ(Load8(e->entries + 74) & 0xC0, 0xC0);
    }
    EXPECT_EQ(cell->frame, spawned_[0].node);
    EXPECT_EQ(cell->portrait, spawned_[1].node);
    EXPECT_EQ(cell->innerRing, spawned_[2].node);
    EXPECT_EQ(cell->outerRing, spawned_[3].node);
    EXPECT_FLOAT_EQ(Portrait(cell)->alpha, 0.8f);
    EXPECT_FLOAT_EQ(GuestPtr<DriftElement>(cell->outerRing)->offsetX, 3.0f);
    EXPECT_FLOAT_EQ(cell->position.x, 210.0f);
    EXPECT_EQ(cell->header.runMask, 8);
    EXPECT_EQ(cell->header.hookEnabled, 1);
    EXPECT_EQ(cell->state, kGridCellAppearing);
}

TEST_F(SelectionCellsTest, StartByRowKindAndStatus) {
    struct Case {
        int16_t id;
        int16_t mode;
        int32_t status;
        bool refuse;
        size_t sprites;
        int portrait;
        uint8_t locked, unavailable, lockBits, newBits;
    } cases[] = {
        {-3, 1, 3, false, 0, -1, 0, 0, 0, 0}, {-1, 1, 3, false, 0, -1, 0, 0, 0, 0},
        {-2, 1, 3, false, 4, 73, 0, 0, 0, 0}, {8, 1, 3, true, 4, 74, 1, 1, 0, 0},
        {8, 1, 0, false, 4, 0, 1, 0, 3, 0},   {8, 1, 1, false, 4, 0, 1, 0, 3, 0},  // 1 reads as locked
        {8, 1, 2, false, 4, 0, 0, 0, 0, 1},   {8, 9, 2, false, 4, 0, 0, 0, 0, 1},
        {8, 15, 0, false, 4, 0, 1, 0, 3, 0},  {8, 16, 3, false, 4, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        spawned_.clear();
        refused_.clear();
        table_->rows[3].rowId = c.id;
        table_->rows[3].variantCheckRoutine = kCheckAddress;
        if (c.refuse) refused_[0] = 1;
        flow::GetGameState()->gameMode = c.mode;
        for (auto* f : {&unlock_, &entryA_, &entryB_, &code_}) f->Returns(-7);
        FakeRoutine<int32_t(int32_t)>& used = c.mode == 9    ? entryA_
                                              : c.mode == 15 ? entryB_
                                              : c.mode == 16 ? code_
                                                             : unlock_;
        used.Returns(c.status);
        GuestPtr<GridCell> cell = NewCell(3);
        StartGridCell(cell);
        EXPECT_EQ(spawned_.size(), c.sprites) << c.id;
        if (c.sprites) {
            int want = c.portrait == 0 ? table_->rows[3].firstImages[0] : c.portrait;
            EXPECT_EQ(spawned_[1].number, want) << c.id << " " << c.mode;
        }
        EXPECT_EQ(cell->locked, c.locked) << c.id << " " << c.status;
        EXPECT_EQ(cell->unavailable, c.unavailable);
        EXPECT_EQ(cell->lockBits, c.lockBits);
        EXPECT_EQ(cell->newBits, c.newBits) << c.mode;
    }
}

// Variant bits 2 .. count-1 in the other modes only; variants 8 and up have
// no bit in the byte and are not asked about.
TEST_F(SelectionCellsTest, NewVariantBits) {
    unlock_.Returns(3);
    byIndex_.Invokes([](int32_t, int32_t n) { return (n == 3 || n >= 8) ? 2 : 3; });
    table_->rows[4].variantCount = 12;
    GuestPtr<GridCell> cell = NewCell(4);
    StartGridCell(cell);
    EXPECT_EQ(cell->newBits, 1u << 3);
    for (auto& call : byIndex_.calls()) EXPECT_LT(std::get<1>(call), 8);
    EXPECT_EQ(byIndex_.callCount(), 6u);  // 2..7

    flow::GetGameState()->gameMode = 9;
    entryA_.Returns(3);
    GuestPtr<GridCell> other = NewCell(4);
    StartGridCell(other);
    EXPECT_EQ(other->newBits, 0);
    EXPECT_EQ(byIndex_.callCount(), 6u);
}

TEST_F(SelectionCellsTest, SpawnRefusedLeavesTheSlotEmpty) {
    refuse_ = true;
    GuestPtr<GridCell> cell = NewCell(2);
    StartGridCell(cell);
    EXPECT_EQ(cell->portrait, 0u);
    EXPECT_EQ(cell->outerRing, 0u);
    UpdateGridCell(cell);  // nothing to write into
    EXPECT_EQ(cell->header.hookEnabled, 1);
}

TEST_F(SelectionCellsTest, StateMachine) {
    GuestPtr<GridCell> cell = NewCell(0);
    StartGridCell(cell);
    // Appearing: 4 frames to the appear time, then idle.
    for (int f = 0; f < 4; ++f) {
        UpdateGridCell(cell);
        EXPECT_EQ(cell->state, kGridCellAppearing);
    }
    EXPECT_FLOAT_EQ(cell->header.float48, 4.0f);
    UpdateGridCell(cell);
    EXPECT_EQ(cell->state, kGridCellIdle);
    EXPECT_FLOAT_EQ(cell->header.float48, 0.0f);
    // Marked: rises to the level, then steady, larger.
    cell->state = kGridCellMarked;
    UpdateGridCell(cell);
    UpdateGridCell(cell);
    EXPECT_EQ(cell->state, kGridCellMarked);
    UpdateGridCell(cell);
    EXPECT_EQ(cell->state, kGridCellSteady);
    EXPECT_FLOAT_EQ(Portrait(cell)->scaleX, 2.0f);
    // Unmarked: falls back to idle.
    cell->state = kGridCellUnmarked;
    UpdateGridCell(cell);
    EXPECT_EQ(cell->state, kGridCellUnmarked);
    UpdateGridCell(cell);
    EXPECT_EQ(cell->state, kGridCellIdle);
    EXPECT_FLOAT_EQ(Portrait(cell)->scaleX, 1.0f);
    EXPECT_EQ(Portrait(cell)->placed, 1);
    EXPECT_FLOAT_EQ(cell->position.z, 0.0f);
}

// Columns 0, 2 and 4 leave one way, columns 1 and 3 the other; past the
// limit the cell is gone and its sprites hidden.
TEST_F(SelectionCellsTest, FlyOffDirections) {
    for (int index : {0, 1, 2, 3, 4, 7, 8}) {
        GuestPtr<GridCell> cell = NewCell(index);
        StartGridCell(cell);
        const float y0 = cell->position.y;
        cell->state = kGridCellFlyingOff;
        UpdateGridCell(cell);
        const float moved = float(cell->position.y) - y0;
        if ((index % 5) % 2 == 0) {
            EXPECT_GT(moved, 0.0f) << index;
        } else {
            EXPECT_LT(moved, 0.0f) << index;
        }
        for (int f = 0; f < 3; ++f) UpdateGridCell(cell);
        EXPECT_EQ(cell->state, kGridCellGone);
        UpdateGridCell(cell);
        EXPECT_EQ(Portrait(cell)->placed, 0);
    }
}

TEST_F(SelectionCellsTest, PortraitFollowsTheMarks) {
    unlock_.Returns(3);
    GuestPtr<GridCell> cell = NewCell(5);
    StartGridCell(cell);
    cell->state = kGridCellIdle;
    cell->shownVariant[0] = 1;
    cell->shownVariant[1] = 2;
    const IdListRow& row = table_->rows[5];
    struct Case {
        uint8_t marks;
        int want;
    } cases[] = {{0, row.firstImages[0]}, {1, row.firstImages[1]}, {2, row.firstImages[2]}};
    for (const Case& c : cases) {
        cell->markBits = c.marks;
        UpdateGridCell(cell);
        EXPECT_EQ(Portrait(cell)->spriteNumber, c.want) << int(c.marks);
        EXPECT_EQ(cell->previousMarks, c.marks);
    }
    // A side whose variant is locked is dimmed.
    cell->lockBits = 2;
    cell->markBits = 2;
    UpdateGridCell(cell);
    EXPECT_FLOAT_EQ(Portrait(cell)->red, 0.5f);
    cell->markBits = 1;
    UpdateGridCell(cell);
    EXPECT_FLOAT_EQ(Portrait(cell)->red, 1.0f);
}

// A shown variant at or past the row's count (or its eight images) shows
// the row's first image.
TEST_F(SelectionCellsTest, ShownVariantOutsideTheRowShowsTheFirstImage) {
    unlock_.Returns(3);
    GuestPtr<GridCell> cell = NewCell(6);
    StartGridCell(cell);
    cell->state = kGridCellIdle;
    for (uint8_t v : {4, 7, 8, 200}) {  // count 4
        cell->shownVariant[0] = v;
        cell->markBits = 1;
        UpdateGridCell(cell);
        EXPECT_EQ(Portrait(cell)->spriteNumber, table_->rows[6].firstImages[0]) << int(v);
    }
}

TEST_F(SelectionCellsTest, BothMarksAlternateTheVariants) {
    unlock_.Returns(3);
    GuestPtr<GridCell> cell = NewCell(5);
    StartGridCell(cell);
    cell->state = kGridCellIdle;
    cell->markBits = 3;
    cell->shownVariant[0] = 1;
    cell->shownVariant[1] = 3;
    std::set<int> seen;
    float lowest = 1.0f;
    for (int f = 0; f < 16; ++f) {
        UpdateGridCell(cell);
        seen.insert(Portrait(cell)->spriteNumber);
        lowest = std::min(lowest, float(cell->alpha));
        EXPECT_GE(cell->fadePhase, 0.0f);
        EXPECT_LT(cell->fadePhase, 1.0f);
    }
    EXPECT_EQ(seen, (std::set<int>{table_->rows[5].firstImages[1], table_->rows[5].firstImages[3]}));
    EXPECT_LT(lowest, 0.1f);  // each fades out before the other shows
}

TEST_F(SelectionCellsTest, LockedKeepsTheUnavailableSprite) {
    unlock_.Returns(0);
    GuestPtr<GridCell> cell = NewCell(5);
    StartGridCell(cell);
    for (uint8_t marks : {0, 1, 2, 3}) {
        cell->markBits = marks;
        cell->state = kGridCellSteady;
        UpdateGridCell(cell);
        EXPECT_EQ(Portrait(cell)->spriteNumber, 74);
    }
}

TEST_F(SelectionCellsTest, BadgeFlag) {
    FakeRoutine<void(GuestAddress, float, float, int32_t)> draw(&DrawPulsingText);
    FakeRoutine<GuestAddress(uint32_t, GuestAddress, GuestAddress, GuestAddress)> ease(
        GUEST_ADDRESS_OF(framework::ScaleScreenPosition));
    GuestPtr<GridCell> cell = NewCell(5);
    StartGridCell(cell);
    Portrait(cell)->scaleY = 2.0f;
    cell->alpha = 0.25f;
    struct Case {
        int32_t state;
        uint8_t bits, marks, shown0, shown1;
        int flag;
    } cases[] = {
        {3, 0, 1, 0, 0, -1},  // nothing new
        {0, 1, 1, 0, 0, -1}, {5, 1, 1, 0, 0, -1}, {6, 1, 1, 0, 0, -1}, {3, 1, 0, 0, 0, 0},
        {3, 1, 2, 0, 0, 0},                       // a new character: bright whoever marks it
        {3, 8, 1, 3, 0, 0},  {3, 8, 1, 1, 3, 1},  // variant 3 new
        {3, 8, 2, 1, 3, 0},  {3, 8, 3, 1, 3, 0},  {3, 8, 3, 1, 2, 1},  {3, 8, 0, 3, 3, 1},
    };
    size_t expected = 0;
    for (const Case& c : cases) {
        cell->state = c.state;
        cell->newBits = c.bits;
        cell->markBits = c.marks;
        cell->shownVariant[0] = c.shown0;
        cell->shownVariant[1] = c.shown1;
        DrawGridCellBadge(cell);
        if (c.flag < 0) {
            EXPECT_EQ(draw.callCount(), expected);
            continue;
        }
        ASSERT_EQ(draw.callCount(), ++expected);
        auto call = draw.calls().back();
        EXPECT_EQ(std::get<3>(call), c.flag) << int(c.bits) << " " << int(c.marks);
        EXPECT_FLOAT_EQ(std::get<1>(call), 0.25f);
        EXPECT_FLOAT_EQ(std::get<2>(call), 40.0f);
        EXPECT_EQ(std::get<0>(ease.calls().back()), 0xC0u);
        EXPECT_EQ(std::get<2>(ease.calls().back()), cell.Address() + 80);
    }
}

}  // namespace

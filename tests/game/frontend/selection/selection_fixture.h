// A small selection screen in a test arena: the id list table, the grid
// cells, the side panels and the stage list, with distinct image data.
#pragma once

#include <cstring>

#include "game/frontend/selection/selection_screen.h"
#include "game/records/fighter_record.h"
#include "support/guest_fixture.h"

namespace game::frontend::testing {

// The fighter record of side i.
inline guest::GuestPtr<fight::FighterRecord> F(int i) { return fight::GetFighterRecord(i); }

class SelectionTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        savedImage_ = g_selectionImageData;
        savedPicker_ = frontend::g_pickerImageData;
        frontend::g_pickerImageData.pickerSlotClass = 0x8200A110;
        frontend::g_pickerImageData.indexedPickerClass = 0x8200A220;
        table_ = GuestPtr<IdListTable>(Alloc(sizeof(IdListTable) + 64));
        g_selectionImageData.idListTable = table_.Address();
        g_selectionImageData.stageEntryTable = 0x8200A330;
        g_selectionImageData.residentFileNumber = 0x1234;
        g_selectionImageData.residentFileLastArgument = 0x5678;
        std::memset(HostPtr(kSelectionGlobalsAddress), 0, sizeof(SelectionGlobals));
        Selection()->gridRowTablePointer = table_;
        cells_ = Alloc(4 * kGridCells);
        Selection()->gridCellTable = cells_;
        for (int32_t i = 0; i < kGridCells; ++i) {
            IdListRow& r = table_->rows[i];
            r.rowId = static_cast<int16_t>(i + 1);
            r.variantCount = 4;
            for (int v = 0; v < 8; ++v) r.firstImages[v] = uint8_t(100 + i * 8 + v);
            GuestAddress cell = Alloc(sizeof(GridCell));
            GuestPtr<GridCell>(cell)->state = kGridCellUnmarked;
            Store32(cells_ + 4u * uint32_t(i), cell);
        }
        for (int32_t id = 0; id <= kMaxCharacterId; ++id) table_->rowIndex[id] = uint8_t(id % kGridCells);
        panel_ = GuestPtr<GridSidePanel>(Alloc(sizeof(GridSidePanel)));
        panel_->first = 0;
        panel_->second = 19;
        panel_->active = 1;
    }
    void TearDown() override {
        g_selectionImageData = savedImage_;
        frontend::g_pickerImageData = savedPicker_;
    }

    GuestPtr<GridCell> Cell(int32_t i) { return GuestPtr<GridCell>(Load32(cells_ + 4u * uint32_t(i))); }
    void SetCellNode(int32_t i, GuestAddress node) { Store32(cells_ + 4u * uint32_t(i), node); }

    GuestPtr<IdListTable> table_;
    GuestAddress cells_ = 0;
    GuestPtr<GridSidePanel> panel_;

private:
    SelectionImageData savedImage_;
    frontend::PickerImageData savedPicker_;
};

}  // namespace game::frontend::testing

// The grid cursors' sprites and the placement of their labels.
#include "game/frontend/selection/selection_cursors.h"

#include "game/fight/skeleton/drift_element.h"
#include "game/frontend/selection/selection_screen.h"

namespace game::frontend {

namespace {

using fight::DriftElement;

constexpr int32_t kCursorPriority = 22;

int32_t PanelCell(GuestPtr<GridSidePanel> panel) {
    return CallVirtual<int32_t>(panel.Address(), frontend::kSidePanelGetCurrent);
}

void PlaceLabel(GuestAddress sprite, float factor) {
    GuestPtr<DriftElement> e(sprite);
    e->labelMode = 1;
    e->labelFactor = factor;
}

}  // namespace

void SpawnPanelCursorSprite(GuestPtr<GridSidePanel> panel, GuestAddress set, int32_t number) {
    const SelectionImageData& d = g_selectionImageData;
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> start = frame.Alloc<framework::Float4>();
    GuestPtr<framework::Float4> velocity = frame.Alloc<framework::Float4>();
    *start = {d.cursorStart[0], d.cursorStart[1], d.cursorStart[2], 1.0f};
    *velocity = {d.cursorVelocity[0], d.cursorVelocity[1], d.cursorVelocity[2], 1.0f};
    const GuestAddress sprite = CallRegistered<&fight::SpawnDriftTask>(set, number, start.Address(), velocity.Address(),
                                                                       0, kCursorPriority, 0, 0);
    panel->element = sprite;
    if (sprite == 0) return;
    GuestPtr<DriftElement> e(sprite);
    Store16(sprite + 0x12, 8);
    e->message = 6;
    e->offsetX = 0.0f;
    e->offsetY = d.cursorSpriteOffsetY;
    e->byteBA = 4;
    e->red = 1.0f;
    e->green = 1.0f;
    e->blue = 1.0f;
    e->alpha = 1.0f;
    e->placed = panel->active != 0 ? 1 : 0;
    e->labelMode = 2;
    e->labelFactor = d.cursorLabelFactor;
    e->motionHook = d.cursorDataWord;
    if (e->entries != 0) Store8(e->entries + 74, uint8_t(Load8(e->entries + 74) | 0xC0));
}
GUEST_ROUTINE(SpawnPanelCursorSprite);

void UpdatePanelHighlights(GuestPtr<GridSidePanel> a, GuestPtr<GridSidePanel> b) {
    const SelectionImageData& d = g_selectionImageData;
    const int32_t cellB = PanelCell(b);
    const GuestAddress spriteA = a->element, spriteB = b->element;
    if (cellB < kGridColumns) {
        if (spriteB != 0) PlaceLabel(spriteB, d.labelTopRowFactor);
        if (spriteA != 0) {
            const int32_t cellA = PanelCell(a);
            if (cellA >= kGridColumns && cellA - kGridColumns != cellB) {
                PlaceLabel(spriteA, 1.0f);
                GuestPtr<DriftElement>(spriteA)->labelOffset = d.labelOffset1;
            } else {
                PlaceLabel(spriteA, d.labelAlternateFactor);
            }
        }
        return;
    }
    if (spriteB != 0) {
        PlaceLabel(spriteB, 1.0f);
        GuestPtr<DriftElement>(spriteB)->labelOffset = d.labelOffset1;
    }
    if (spriteA != 0) {
        PlaceLabel(spriteA, 1.0f);
        GuestPtr<DriftElement>(spriteA)->labelOffset = d.labelOffset2;
    }
}
GUEST_ROUTINE(UpdatePanelHighlights);

}  // namespace game::frontend

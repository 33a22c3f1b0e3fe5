// The start routines of the selection screen's small sprite objects: the
// count and level panels and the member slots' children.
#include "game/frontend/selection/drawing/selection_sprites.h"

#include "game/render/draw/sprite_entries.h"
#include "game/framework/task.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/records/game_state.h"

namespace game::frontend {

namespace {

constexpr uint32_t kEntryFlagOffset = 74;
constexpr uint8_t kEntryFlagBit = 0x40;
constexpr uint32_t kSpriteTaskFlags = 6;
constexpr uint32_t kTemplateSize = 64;
constexpr uint8_t kCountCells[2] = {14, 22};
constexpr uint8_t kModeCells[2] = {16, 5};
constexpr uint8_t kFrameChildCell = 11;

void MarkEntry(GuestAddress node) {
    const GuestAddress flag = node + 112 + kEntryFlagOffset;
    Store8(flag, uint8_t(Load8(flag) | kEntryFlagBit));
}

GuestAddress SideTemplate(int32_t side) {
    return g_selectionImageData.sideTemplates + (side != 0 ? kTemplateSize : 0u);
}

}  // namespace

void InitGroup(GuestAddress node, uint32_t groupWord, GuestAddress spriteTemplate, GuestAddress holder, uint8_t cell) {
    GuestPtr<ScreenSpriteGroup> g(node + 80);
    g->word50 = 0;
    g->groupWord = groupWord;
    g->entryCount = 1;
    g->byte5A = 1;
    g->entries = node + 112;
    g->spriteTemplate = spriteTemplate;
    if (holder != 0) {
        g->textures = holder;
        g->cellByte = cell;
    }
    g->visibleByte = 1;
    g->byte6A = 0;
    g->byte6B = 0;
    g->byte6D = 0;
}

void FillEntry(GuestAddress node, float x, float y, float z, float scaleX, float scaleY) {
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> vector = frame.Alloc<framework::Float4>();
    GuestPtr<framework::Float4> white = frame.Alloc<framework::Float4>();
    *vector = {x, y, z, 1.0f};
    *white = {1.0f, 1.0f, 1.0f, 1.0f};
    CallRegistered<&render::SetSpriteEntry>(GuestPtr<render::SpriteList>(node), 0u, vector.Address(), scaleX, scaleY,
                                            white.Address(), 1u, 0u, 1.0f, 1.0f, 1.0f, 0u);
}

void StartSideCountPanel(GuestPtr<CountPanel> node) {
    const SelectionImageData& d = g_selectionImageData;
    const int32_t side = node->side != 0 ? 1 : 0;
    InitGroup(node.Address(), 1, SideTemplate(side), node->holder, kCountCells[side]);
    FillEntry(node.Address(), 0.0f, d.panelVectorY, d.panelVectorZ, d.panelScaleX, d.panelScaleY);
    node->entryWord14 = d.panelEntryY;
    node->entryWord10 = d.panelEntryX[side];
    node->progress = 0.0f;
    node->state = 0;
    node->header.runMask = 8;
    node->header.hookEnabled = 1;
}
GUEST_ROUTINE(StartSideCountPanel);

void StartSideModePanel(GuestPtr<SideLevelObject> node) {
    const SelectionImageData& d = g_selectionImageData;
    const int32_t side = node->side != 0 ? 1 : 0;
    InitGroup(node.Address(), 1, SideTemplate(side), node->holder, kModeCells[side]);
    FillEntry(node.Address(), 0.0f, d.panelVectorY, d.panelVectorZ, d.panelScaleX, d.panelScaleY);
    node->entryWord14 = d.panelEntryY;
    node->entryWord10 = d.panelEntryX[side];
    node->header.runMask = 8;
    GuestPtr<framework::TaskNode> child =
        CallRegistered<&framework::SpawnTaskUnderCurrent>(kSpriteTaskFlags, 0, d.frameChildName, 0u, 0u, 0u);
    node->frameChild = child.Address();
    if (child) {
        const GuestAddress c = child.Address();
        Store32(c, framework::kGenericTaskDescriptorAddress);
        InitGroup(c, 1, 0, node->holder, kFrameChildCell);
        FillEntry(c, 0.0f, d.panelVectorY, d.panelVectorZ, d.frameChildScale, d.frameChildScale);
        // Entry word +20 takes the entry's second scale word.
        StoreFloat(c + 112 + 20, LoadFloat(c + 112 + 52));
        Store16(c + 0x12, 8);
    }
    node->progress = 0.0f;
    node->state = 1;
    node->header.hookEnabled = 1;
}
GUEST_ROUTINE(StartSideModePanel);

void StartItemSprite(GuestPtr<MemberSlot> node) {
    const SelectionImageData& d = g_selectionImageData;
    const float x = LoadFloat(node.Address() + 112), y = LoadFloat(node.Address() + 116);
    GuestPtr<framework::TaskNode> highlight =
        CallRegistered<&framework::SpawnTaskUnderCurrent>(kSpriteTaskFlags, 0, d.highlightChildName, 0u, 0u, 0u);
    node->highlight = highlight.Address();
    if (highlight) {
        const GuestAddress c = highlight.Address();
        Store32(c, framework::kGenericTaskDescriptorAddress);
        InitGroup(c, 1, d.itemHighlightTemplate, node->textures, 0);
        FillEntry(c, x, y, d.itemDepth, d.itemScaleX, d.itemScaleY);
        Store16(c + 0x12, 8);
        MarkEntry(c);
    }
    GuestPtr<framework::TaskNode> parent(Load32(node.Address() + 0x0C));
    GuestPtr<framework::TaskNode> image =
        CallRegistered<&framework::SpawnTask>(parent, kSpriteTaskFlags, 16, d.imageChildName, 0u, 0u, 0u);
    node->image = image.Address();
    if (image) {
        const GuestAddress c = image.Address();
        Store32(c, framework::kGenericTaskDescriptorAddress);
        InitGroup(c, 7, d.itemHighlightTemplate, flow::GetGameState()->frontEndSpriteSet, 0);
        FillEntry(c, x, y, d.itemDepth, d.itemScaleX, d.itemScaleY);
        Store16(c + 0x12, 8);
        MarkEntry(c);
    }
    MarkEntry(node.Address());
    node->counter = 0;
    Store8(node.Address() + 0x3D, 1);
}
GUEST_ROUTINE(StartItemSprite);

}  // namespace game::frontend

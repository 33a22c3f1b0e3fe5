// The side items and the team member slots of the selection screen.
#include "game/frontend/selection/selection_items.h"

#include "game/frontend/selection/selection_sides.h"
#include "game/fight/tasks/character_setup.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/math/math_angle.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/render/device/textures.h"

namespace game::frontend {

namespace {

using fight::DriftElement;

constexpr int32_t kCounterTop = 4;
constexpr int32_t kStepReset = 6;

void ShowChild(GuestAddress child, uint8_t shown) {
    if (child != 0) GuestPtr<DriftElement>(child)->placed = shown;
}
void ScaleChild(GuestAddress child, float scale) {
    if (child != 0) GuestPtr<DriftElement>(child)->scaleY = scale;
}

}  // namespace

void SetSelectionItemValue(GuestPtr<SideItem> item, uint32_t value) {
    item->value = value;
    item->request = kItemShowValue;
    if (item->display != 0) {
        GuestPtr<DriftElement> d(item->display);
        d->placed = 1;
        d->red = 1.0f;
        d->green = 1.0f;
        d->blue = 1.0f;
        d->alpha = 1.0f;
        d->spriteNumber = uint8_t(value);
        d->secondNumber = uint8_t(uint8_t(value) - 24);
    }
    item->float84 = 1.0f;
    item->float88 = 1.0f;
    item->valueSet = 1;
    item->float80 = 0.0f;
}
GUEST_ROUTINE(SetSelectionItemValue);

void ResetPlayerSelection(GuestPtr<SelectionScreenTask> screen, int32_t side) {
    const int32_t s = side & 1;
    ReleaseSideFighter(screen, side);
    screen->sideJoined[s] = 0;
    screen->sideStep[s] = kStepReset;
    GuestPtr<GridSidePanel> panel = screen->sidePanel[s];
    if (panel) {
        panel->active = 0;
        if (panel->element != 0) Store8(panel->element + 188, 0);
        CallVirtual<int32_t>(panel.Address(), frontend::kSidePanelMoveCursor, side, 0u);
    }
    CallRegistered<&fight::SetFighterOptionWords>(fight::GetFighterRecord(s).Address(), 0, -1, -1);
    if (screen->sideItem[s] != 0) GuestPtr<SideItem>(screen->sideItem[s])->request = kItemReset;
}
GUEST_ROUTINE(ResetPlayerSelection);

GuestAddress ConstructGridCellSprite(GuestPtr<MemberSlot> node, int32_t side, int32_t k, GuestAddress textures) {
    const SelectionImageData& d = g_selectionImageData;
    const int32_t column = k & 1, row = k / 2;
    const float x = float((side != 0 ? 1014 : 160) + 106 * column);
    const float y = float(185 + 106 * row);
    node->classWord = d.memberSlotClass;
    node->word50 = 0;
    node->groupWord = 2;
    node->entryCount = 1;
    node->byte5A = 1;
    node->entries = node.Address() + offsetof(MemberSlot, entry);
    node->parameter = d.memberSlotParameter;
    if (textures != 0) {
        node->textures = textures;
        node->cellByte = 4;
    }
    node->visibleByte = 1;
    node->byte6A = 0;
    node->byte6B = 0;
    node->byte6D = 0;
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> position = frame.Alloc<framework::Float4>();
    GuestPtr<framework::Float4> colour = frame.Alloc<framework::Float4>();
    *position = {x, y, d.memberSlotDepth, 1.0f};
    *colour = {1.0f, 1.0f, 1.0f, 1.0f};
    CallRegistered<&render::SetSpriteEntry>(GuestPtr<render::SpriteList>(node.Address()), 0u, position.Address(),
                                            d.memberSlotSize, d.memberSlotSize, colour.Address(), 1u, 0u, 1.0f, 1.0f,
                                            1.0f, 0u);
    node->highlight = 0;
    node->image = 0;
    node->pulseMode = 0;
    node->runMask = 8;
    node->slotNumber = int16_t(k + 1);
    node->state = kMemberHidden;
    node->member = -1;
    return node.Address();
}
GUEST_ROUTINE(ConstructGridCellSprite);

void UpdateMemberSlot(GuestPtr<MemberSlot> slot) {
    const SelectionImageData& d = g_selectionImageData;
    const float dt = input::PadTime()->frameStep;
    const uint32_t frames = input::PadTime()->frameCounter;
    const GuestAddress highlight = slot->highlight, image = slot->image;
    const int32_t counter = slot->counter;
    switch (int32_t(slot->state)) {
        case kMemberHidden:
            ShowChild(highlight, 0);
            ScaleChild(highlight, 1.0f);
            ShowChild(image, 0);
            slot->counter = 0;
            break;
        case kMemberEmpty:
            ShowChild(highlight, 1);
            ScaleChild(highlight, 1.0f);
            ShowChild(image, 0);
            slot->counter = kCounterTop;
            break;
        case kMemberChoosing:
        case kMemberChosen:
            ShowChild(highlight, 1);
            ScaleChild(highlight, 1.0f);
            ShowChild(image, 1);
            if (image != 0) {
                GuestPtr<DriftElement> e(image);
                e->spriteNumber = uint8_t(slot->member);
                if (slot->state == kMemberChoosing) {
                    const float phase = float(frames % 30u) * d.memberPulseRate * dt;
                    e->alpha = framework::AngleSin(phase) * d.memberPulseScale + d.memberPulseOffset;
                }
            }
            slot->counter = kCounterTop;
            break;
        case kMemberLeaving:
            ShowChild(highlight, 1);
            ScaleChild(highlight, d.memberScaleStep * float(counter));
            ShowChild(image, 0);
            if (counter <= 0) {
                slot->counter = 0;
                slot->state = kMemberHidden;
                ShowChild(highlight, 0);
            } else {
                slot->counter = counter - 1;
            }
            break;
        case kMemberAppearing:
            ShowChild(highlight, 1);
            ScaleChild(highlight, d.memberScaleStep * float(counter));
            ShowChild(image, 0);
            if (counter >= kCounterTop) {
                slot->counter = kCounterTop;
                slot->state = kMemberEmpty;
            } else {
                slot->counter = counter + 1;
            }
            break;
        default:
            break;
    }
    if (slot->pulseMode == 0 || slot->pulseMode == 1) {
        const GuestAddress entry = slot->entries;
        if (entry != 0) {
            const float level =
                (1.0f + framework::AngleSin(float(frames) * dt * d.memberFrameRate)) * d.memberFrameScale +
                d.memberFrameOffset;
            StoreFloat(entry + 44, 1.0f);
            StoreFloat(entry + 32, level);
            StoreFloat(entry + 36, level);
            StoreFloat(entry + 40, level);
        }
    }
}
GUEST_ROUTINE(UpdateMemberSlot);

void DrawMemberSlotNumber(GuestPtr<MemberSlot> slot) {
    if (slot->state != kMemberEmpty) return;
    const SelectionImageData& d = g_selectionImageData;
    const GuestAddress entry = slot.Address() + offsetof(MemberSlot, entry);
    CallRegistered<&render::ResetDebugText>(0);
    constexpr uint32_t kSlots = 3;  // colour, size, number
    GuestStackFrame frame(8 * kSlots);
    const GuestAddress args = frame.Take(8 * kSlots, 8);
    Store64(args, uint64_t(int64_t(-1)));
    Store64(args + 8, uint64_t(int64_t(d.memberNumberSize)));
    Store64(args + 16, uint64_t(int64_t(slot->slotNumber)));
    CallRegistered<&render::DebugPrintAtCounted>(LoadFloat(entry), LoadFloat(entry + 4) + d.memberNumberOffsetY,
                                                 d.memberNumberFormat, args, kSlots);
}
GUEST_ROUTINE(DrawMemberSlotNumber);

void SetTextureRangeParams(GuestAddress holder, uint32_t first, uint32_t count, uint32_t a, uint32_t b) {
    if (holder == 0) return;
    GuestPtr<render::TextureSetHolder> h(holder);
    const GuestAddress textures = h->textures;
    if (textures == 0) return;
    const uint32_t end = first + count;
    if (!(end < uint32_t(h->count) && first < end)) return;
    for (uint32_t i = first; i < end; ++i) {
        GuestPtr<render::TextureObject> t(textures + i * render::kTextureObjectSize);
        t->addressMode[0] = a;
        t->addressMode[1] = b;
        t->addressMode[2] = 0;
    }
}
GUEST_ROUTINE(SetTextureRangeParams);

}  // namespace game::frontend

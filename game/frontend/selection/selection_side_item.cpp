// The side item task (the chosen image and the reset flash) and the twin
// sprite task's start routine.
#include "game/frontend/selection/selection_side_item.h"

#include <algorithm>

#include "game/fight/objects/object_control.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"

namespace game::frontend {

namespace {

using fight::DriftElement;

constexpr int32_t kItemPriority = 2;
constexpr int32_t kTwinImage = 26;

}  // namespace

void StartSideItem(GuestPtr<SideItem> item) {
    const SelectionImageData& d = g_selectionImageData;
    const int32_t side = item->side != 0 ? 1 : 0;
    item->header.runMask = uint16_t(1u << (side + 1));
    item->entryPosition = {d.itemEntryX[side], d.itemY, 0.5f, 1.0f};
    item->restPosition = {d.itemRestX[side], d.itemY, 0.5f, 1.0f};
    GuestStackFrame frame(16);
    GuestPtr<framework::Float4> vector = frame.Alloc<framework::Float4>();
    *vector = {d.itemVector[0], d.itemVector[1], d.itemVector[2], 1.0f};
    const GuestAddress sprite = CallRegistered<&fight::SpawnDriftTask>(
        item->spriteSet, int32_t(item->value), item.Address() + offsetof(SideItem, entryPosition), vector.Address(), 0,
        kItemPriority, 0, 0);
    item->display = sprite;
    if (sprite != 0) {
        GuestPtr<DriftElement> e(sprite);
        Store8(sprite + 80, 2);
        Store8(sprite + 106, 2);
        e->secondNumber = uint8_t(uint8_t(item->value) - 24);
        e->offsetX = 0.0f;
        e->offsetY = 0.0f;
        e->byteBA = 4;
        e->placed = 0;
        e->message = 6;
        Store16(sprite + 0x12, item->header.runMask);
    }
    item->float80 = 0.0f;
    item->request = 0;
    item->float84 = 1.0f;
    item->float88 = 1.0f;
    item->header.hookEnabled = 1;
}
GUEST_ROUTINE(StartSideItem);

void UpdateSideItem(GuestPtr<SideItem> item) {
    const SelectionImageData& d = g_selectionImageData;
    const float dt = input::PadTime()->frameStep;
    const GuestAddress fighter = fight::GetFighterRecord(item->side & 1).Address();
    const GuestAddress sprite = item->display;
    const int32_t request = item->request;
    if (request == 0) {
        if (sprite != 0) GuestPtr<DriftElement>(sprite)->placed = 0;
        return;
    }
    if (request == kItemReset) {
        if (item->float84 >= 1.0f) {
            CallRegistered<&fight::ClearSpawnedObjects>(fighter);
            CallRegistered<&fight::SpawnModeObjectSet>(fighter);
        }
        float reset = item->float84 - dt * d.itemResetRate;
        if (reset < 0.0f) {
            reset = 0.0f;
            item->request = 0;
        }
        item->float84 = reset;
        item->float88 = std::max(0.0f, float(item->float88) - dt * d.itemFlashRate);
    }
    const float s = framework::AngleSin(item->float84 * d.itemResetAngle);
    const float show = framework::ClampFloat(item->float80 + dt * d.itemShowRate, 0.0f, 1.0f);
    item->float80 = show;
    if (sprite != 0) {
        GuestPtr<DriftElement> e(sprite);
        e->placed = item->valueSet != 0 ? 1 : 0;
        const float c = s * d.itemColourScale + d.itemColourOffset;
        e->red = c;
        e->green = c;
        e->blue = c;
        e->alpha = s * show;
        e->scaleX = show;
        GuestStackFrame frame(16);
        GuestPtr<framework::Float4> at = frame.Alloc<framework::Float4>();
        framework::Vec4Lerp(at, GuestPtr<framework::Float4>(item.Address() + offsetof(SideItem, entryPosition)),
                            GuestPtr<framework::Float4>(item.Address() + offsetof(SideItem, restPosition)),
                            framework::AngleSin(show * 0.25f));
        e->x = at->x;
        e->y = at->y;
    }
    if (request == kItemShowValue || request == 2) CallRegistered<&fight::ClearSpawnedObjects>(fighter);
}
GUEST_ROUTINE(UpdateSideItem);

void DrawSideItem(GuestPtr<SideItem> item) {
    if (item->request != kItemReset || item->valueSet == 0) return;
    const SelectionImageData& d = g_selectionImageData;
    const float x = item->side == 0 ? 0.0f : d.itemHalfWidth;
    const float height = d.itemFlashHeight * framework::AngleSin(item->float88 * d.itemFlashAngle);
    CallRegistered<&render::SetCommandListMode>(0);
    CallRegistered<&render::DrawScreenRectAt>(x, d.itemFlashY, 0.0f, d.itemHalfWidth, height, 255u, 2u);
    CallRegistered<&render::SetCommandListMode>(1);
}
GUEST_ROUTINE(DrawSideItem);

void StartTwinSpriteTask(GuestPtr<TwinSpriteTask> node) {
    const SelectionImageData& d = g_selectionImageData;
    node->runMask = 1;
    node->drawEnabled = 1;
    const int16_t mode = flow::GetGameState()->gameMode;
    const int32_t group = mode == flow::kGameModeTimeAttack                                    ? 0
                          : (mode == flow::kGameModeTeam || mode == flow::kGameModeTeamVersus) ? 1
                          : mode == flow::kGameModeSurvival                                    ? 2
                          : mode == flow::kGameModePractice                                    ? 3
                                                                                               : 4;
    GuestPtr<framework::Float4> colour(node.Address() + offsetof(TwinSpriteTask, colour));
    framework::HsvToRgba(colour, d.twinHue[group], d.twinSaturation, d.twinValue[group], d.twinAlpha);
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> start = frame.Alloc<framework::Float4>();
    GuestPtr<framework::Float4> still = frame.Alloc<framework::Float4>();
    *start = {0.0f, 0.0f, 0.0f, 1.0f};
    *still = {0.0f, 0.0f, 0.0f, 1.0f};
    for (uint32_t k = 0; k < 2; ++k) {
        const GuestAddress s = CallRegistered<&fight::SpawnDriftTask>(node->spriteSet, kTwinImage, start.Address(),
                                                                      still.Address(), 0, 0, 0, 0);
        node->sprites[k] = s;
        if (s == 0) continue;
        GuestPtr<DriftElement> e(s);
        e->message = 6;
        e->byteBA = 4;
        e->red = colour->x;
        e->green = colour->y;
        e->blue = colour->z;
        e->alpha = colour->w;
        e->labelMode = 0;
        Store8(s + 106, 2);
        e->secondNumber = 2;
        Store16(s + 0x12, 1);
        e->mirrored = k == 0 ? 1 : 0;
        Store8(s + 109, 1);
    }
    // The draws in this order: B, the shift register, C, then rand twice.
    node->phases[0] = CallRegistered<&framework::RandomFloatB>();
    node->phases[1] = CallRegistered<&framework::RandomFloatTaus>();
    node->phases[2] = CallRegistered<&framework::RandomFloatC>();
    node->offset = framework::CrtRand() % 15 + 7;
    node->counter = (framework::CrtRand() % 30) * 2;
}
GUEST_ROUTINE(StartTwinSpriteTask);

}  // namespace game::frontend

// The cells of the character grid.
#include "game/frontend/selection/selection_cells.h"

#include <cmath>

#include "game/fight/skeleton/drift_element.h"
#include "game/frontend/selection/drawing/selection_labels.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_screen.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"

namespace game::frontend {

namespace {

using fight::DriftElement;

constexpr int32_t kStatusLocked = 0;
constexpr int32_t kStatusNew = 2;

// The image of variant v of the row; a variant past the row's count or its
// eight images shows the first.
uint8_t VariantImage(GuestPtr<IdListRow> row, int32_t v) {
    if (v < 0 || v >= 8 || v >= int32_t(row->variantCount)) v = 0;
    return row->firstImages[v];
}

int32_t CharacterStatus(int16_t mode, int32_t id) {
    int32_t status;
    switch (mode) {
        case flow::kGameModeShowcase:
            status = CallRegistered<&progress::GetCharacterEntryStatusA>(id);
            break;
        case flow::kGameModeViewer:
            status = CallRegistered<&progress::GetCharacterEntryStatusB>(id);
            break;
        case flow::kGameModeCharacterCode:
            status = CallRegistered<&progress::GetCharacterCodeStatus>(id);
            break;
        default:
            status = CallRegistered<&progress::GetCharacterUnlockStatus>(id);
            break;
    }
    return status == 1 ? kStatusLocked : status;
}

GuestAddress SpawnCellSprite(GuestPtr<GridCell> cell, uint8_t number, int32_t priority, GuestAddress still) {
    const SelectionImageData& d = g_selectionImageData;
    const GuestAddress anchor = cell.Address() + offsetof(GridCell, position);
    const GuestAddress sprite = CallRegistered<&fight::SpawnDriftTask>(
        flow::GetGameState()->frontEndSpriteSet, number, anchor, still, d.cellSpriteData, priority, anchor, 0);
    if (sprite == 0) return 0;
    GuestPtr<DriftElement> e(sprite);
    Store16(sprite + 0x12, 8);
    e->byteBA = 4;
    e->message = 6;
    e->red = 1.0f;
    e->green = 1.0f;
    e->blue = 1.0f;
    e->alpha = 1.0f;
    e->scaleX = d.cellSpriteScale;
    e->scaleY = d.cellSpriteScale;
    e->offsetX = 0.0f;
    e->offsetY = 0.0f;
    if (e->entries != 0) Store8(e->entries + 74, uint8_t(Load8(e->entries + 74) | 0xC0));
    return sprite;
}

// The scale the highlight timer gives in the marked states.
float MarkScale(float timer) {
    const SelectionImageData& d = g_selectionImageData;
    return d.cellSpriteScale * (1.0f + d.cellMarkScale * timer);
}

}  // namespace

void GetGridCellPosition(GuestPtr<framework::Float4> out, int32_t index) {
    const SelectionImageData& d = g_selectionImageData;
    int32_t column = index % kGridColumns, row = index / kGridColumns;
    out->x = float(column) * d.gridStepX + d.gridOffsetX;
    out->y = float(row) * d.gridStepY + d.gridOffsetY;
    out->z = d.gridZ;
    out->w = 1.0f;
}
GUEST_ROUTINE(GetGridCellPosition);

void GetGridSlotPosition(GuestAddress item, int32_t flag, int32_t index) {
    const SelectionImageData& d = g_selectionImageData;
    int32_t column = index % 4, row = index / 4;
    float step = flag != 0 ? d.slotStepFlagged : d.slotStepPlain;
    StoreFloat(item + 112, float(column) * step + d.slotOffsetX);
    StoreFloat(item + 116, d.slotOffsetY - float(row) * step);
}
GUEST_ROUTINE(GetGridSlotPosition);

void StartGridCell(GuestPtr<GridCell> cell) {
    const SelectionImageData& d = g_selectionImageData;
    cell->state = kGridCellAppearing;
    GuestPtr<IdListRow> row = cell->row;
    if (!row) return;
    const int16_t id = row->rowId;
    if (id == kGridRowBlank || id == kGridRowEmpty) return;
    uint8_t portrait;
    if (id == kGridRowSpecial) {
        portrait = kSpriteSpecial;
    } else if (row->variantCheckRoutine != 0 && CallGuest<int32_t>(row->variantCheckRoutine, int32_t(id), 0) == 0) {
        cell->unavailable = 1;
        cell->locked = 1;
        portrait = kSpriteUnavailable;
    } else {
        portrait = row->firstImages[0];
        const int16_t mode = flow::GetGameState()->gameMode;
        const int32_t status = CharacterStatus(mode, id);
        if (status == kStatusLocked) {
            cell->locked = 1;
            cell->lockBits = 3;
        } else if (status == kStatusNew) {
            cell->newBits = 1;
        }
        // Bit n of the byte stands for variant n: variants 8 and up have none.
        if (mode != flow::kGameModeShowcase && mode != flow::kGameModeViewer && mode != flow::kGameModeCharacterCode) {
            const int32_t count = std::min<int32_t>(row->variantCount, 8);
            for (int32_t n = 2; n < count; ++n)
                if (CallRegistered<&progress::GetEntryStatusByIndex>(int32_t(id), n) == kStatusNew)
                    cell->newBits = uint8_t(cell->newBits | (1u << n));
        }
    }
    GetGridCellPosition(GuestPtr<framework::Float4>(cell.Address() + offsetof(GridCell, position)), cell->index);
    GuestStackFrame frame(16);
    GuestPtr<framework::Float4> still = frame.Alloc<framework::Float4>();
    *still = {0.0f, 0.0f, 0.0f, 1.0f};
    cell->frame = SpawnCellSprite(cell, kSpriteFrame, 17, still.Address());
    cell->portrait = SpawnCellSprite(cell, portrait, 18, still.Address());
    cell->innerRing = SpawnCellSprite(cell, kSpriteRing, 15, still.Address());
    cell->outerRing = SpawnCellSprite(cell, kSpriteRing, 13, still.Address());
    if (cell->portrait != 0) GuestPtr<DriftElement>(cell->portrait)->alpha = d.cellPortraitAlpha;
    if (cell->outerRing != 0) {
        GuestPtr<DriftElement> ring(cell->outerRing);
        ring->red = d.outerRingRed;
        ring->green = d.outerRingGreen;
        ring->blue = d.outerRingBlue;
        ring->offsetX = d.outerRingOffset * d.cellSpriteScale;
    }
    cell->header.runMask = 8;
    cell->header.hookEnabled = 1;
}
GUEST_ROUTINE(StartGridCell);

void UpdateGridCell(GuestPtr<GridCell> cell) {
    const SelectionImageData& d = g_selectionImageData;
    const float dt = input::PadTime()->frameStep;
    float timer = cell->header.float48;
    float scale = d.cellSpriteScale;
    bool visible = true;
    switch (int32_t(cell->state)) {
        case kGridCellAppearing:
            if (timer >= d.cellAppearTime) {
                cell->header.float48 = 0.0f;
                cell->state = kGridCellIdle;
            } else {
                scale = d.cellSpriteScale * framework::AngleSin(0.25f * timer / d.cellAppearTime);
                cell->header.float48 = timer + dt;
            }
            break;
        case kGridCellMarked:
            if (timer < d.cellMarkLevel) {
                timer += dt;
                cell->header.float48 = timer;
            } else {
                cell->state = kGridCellSteady;
            }
            scale = MarkScale(timer);
            break;
        case kGridCellSteady:
            scale = MarkScale(timer);
            break;
        case kGridCellUnmarked:
            timer -= dt;
            if (timer <= 0.0f) {
                timer = 0.0f;
                cell->state = kGridCellIdle;
            }
            cell->header.float48 = timer;
            scale = MarkScale(timer);
            break;
        case kGridCellFlyingOff: {
            const float speed = cell->speed + dt * d.cellFlyAcceleration;
            cell->speed = speed;
            const int32_t column = cell->index % kGridColumns;
            const float direction = (column % 2 == 0) ? 1.0f : -1.0f;
            cell->position.y = cell->position.y + direction * speed * dt;
            if (speed > d.cellFlyLimit) cell->state = kGridCellGone;
            break;
        }
        case kGridCellGone:
            visible = false;
            break;
        default:
            break;
    }
    cell->position.z = 0.0f;

    if (cell->portrait != 0) {
        GuestPtr<IdListRow> row = cell->row;
        const int32_t state = cell->state;
        float brightness = 1.0f;
        if (state == kGridCellMarked || state == kGridCellSteady)
            brightness = 1.0f + d.cellPulseScale *
                                    framework::AngleSin(float(input::PadTime()->frameCounter) * dt * d.cellPulseRate);
        float alpha = d.cellPortraitAlpha;
        uint8_t image = kSpriteUnavailable;
        const uint8_t marks = cell->markBits & 3;
        if (cell->unavailable == 0 && cell->locked == 0 && row && row->rowId == kGridRowSpecial) {
            image = kSpriteSpecial;
        } else if (cell->unavailable == 0 && cell->locked == 0 && row) {
            int32_t side = -1;
            if (marks == 1) side = 0;
            if (marks == 2) side = 1;
            if (marks == 3) {
                // Both sides: the two variants take turns, each fading in
                // and out with the sine of the phase.
                const float phase = framework::WrapFloat(cell->fadePhase + dt * d.cellFadeRate, 1.0f);
                cell->fadePhase = phase;
                const float w = framework::AngleSin(phase);
                side = w >= 0.0f ? 0 : 1;
                const float a = std::fabs(w);
                alpha *= a > 0.0f ? framework::ExpF(d.cellFadeShape * framework::LogAbsF(a)) : 0.0f;
            }
            image = side < 0 ? VariantImage(row, 0) : VariantImage(row, cell->shownVariant[side]);
            if (side >= 0 && (cell->lockBits & (1u << side)) != 0) brightness *= d.cellDimBrightness;
        }
        const GuestAddress sprites[4] = {cell->portrait, cell->innerRing, cell->frame, cell->outerRing};
        for (GuestAddress s : sprites) {
            if (s == 0) continue;
            GuestPtr<DriftElement> e(s);
            e->scaleX = scale;
            e->scaleY = scale;
            e->angle = 0.0f;
            e->red = brightness;
            e->green = brightness;
            e->blue = brightness;
            e->alpha = alpha;
            e->placed = visible ? 1 : 0;
        }
        GuestPtr<DriftElement>(cell->portrait)->spriteNumber = image;
        if (cell->outerRing != 0) GuestPtr<DriftElement>(cell->outerRing)->offsetX = d.outerRingOffset * scale;
        cell->alpha = alpha;
    }
    cell->previousMarks = cell->markBits;
}
GUEST_ROUTINE(UpdateGridCell);

void DrawGridCellBadge(GuestPtr<GridCell> cell) {
    const int32_t state = cell->state;
    const uint8_t bits = cell->newBits;
    if (state == kGridCellAppearing || state == kGridCellFlyingOff || state == kGridCellGone || bits == 0) return;
    auto shownIsNew = [&](int32_t side) {
        const int32_t v = cell->shownVariant[side];
        return v >= 2 && v < 8 && (bits & (1u << v)) != 0;
    };
    int32_t flag = 1;
    const uint8_t marks = cell->markBits & 3;
    if ((bits & 1) != 0) flag = 0;
    else if (marks == 1) flag = shownIsNew(0) ? 0 : 1;
    else if (marks == 2) flag = shownIsNew(1) ? 0 : 1;
    else if (marks == 3) flag = (shownIsNew(0) || shownIsNew(1)) ? 0 : 1;
    GuestStackFrame frame(16);
    GuestPtr<framework::Float4> screen = frame.Alloc<framework::Float4>();
    CallRegistered<&framework::ScaleScreenPosition>(
        0xC0u, screen, GuestPtr<framework::Float4>(cell.Address() + offsetof(GridCell, position)),
        framework::FloatPtr(GuestAddress{0}));
    float raise = g_selectionImageData.portraitHeight;
    if (cell->portrait != 0) raise *= float(GuestPtr<DriftElement>(cell->portrait)->scaleY);
    CallRegistered<&DrawPulsingText>(screen.Address(), float(cell->alpha), raise, flag);
}
GUEST_ROUTINE(DrawGridCellBadge);

}  // namespace game::frontend

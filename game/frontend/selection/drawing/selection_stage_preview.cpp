// The stage preview frame of the chooser side, the arrows that drift out of
// it, and the stage items' new-stage mark and captions.
#include "game/frontend/selection/drawing/selection_stage_preview.h"

#include <cmath>

#include "game/frontend/selection/drawing/selection_labels.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_scalar.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_screen.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/draw/sprite_recorders.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

constexpr int32_t kPieces = 8;
constexpr uint32_t kEntryBytes = 80;

GuestAddress PieceEntry(GuestPtr<StagePreview> preview, int32_t i) {
    const GuestAddress entries = preview->group.entries;
    return entries + kEntryBytes * uint32_t(i);
}

// The side's title image: the same pairs as the side labels.
uint8_t TitleImage(int32_t side) {
    int32_t a = 9, b = 6;
    switch (flow::GetGameState()->textLanguage) {
        case 3:
            a = 19, b = 20;
            break;
        case 5:
            a = 7, b = 21;
            break;
        case 6:
            a = 18, b = 15;
            break;
        default:
            break;
    }
    return uint8_t(side != 0 ? b : a);
}

void SpawnArrow(GuestPtr<StagePreview> preview, int32_t direction) {
    const SelectionImageData& d = g_selectionImageData;
    GuestPtr<framework::TaskNode> node = CallRegistered<&framework::SpawnTask>(
        GuestPtr<framework::TaskNode>(preview.Address()), 0u, 0, d.arrowNames[direction & 3], 0u, 0u, 0u);
    if (!node) return;
    GuestPtr<StageArrow> arrow(node.Address());
    arrow->header.descriptor = GuestPtr<framework::TaskDescriptor>(d.arrowClass);
    static constexpr float kVx[4] = {0.0f, 0.0f, 0.5f, 0.0f};
    static constexpr float kVy[4] = {0.0f, 0.5f, 0.0f, 0.0f};
    arrow->vx = direction == 3 ? d.arrowSpeed : kVx[direction];
    arrow->vy = direction == 0 ? d.arrowSpeed : kVy[direction];
    arrow->direction = direction;
    arrow->side = preview->side;
    if (direction < 2) arrow->position = framework::Float4{d.arrowX0, d.arrowYd[direction], d.arrowZ, 1.0f};
    else arrow->position = framework::Float4{d.arrowXd[direction - 2], d.arrowY0, d.arrowZ, 1.0f};
}

}  // namespace

void StartStagePreview(GuestPtr<StagePreview> preview) {
    const SelectionImageData& d = g_selectionImageData;
    GuestPtr<framework::TaskNode> node(preview.Address());
    node->runMask = 8;
    node->wordC = 1;
    preview->group.word50 = 0;
    preview->group.groupWord = 1;
    preview->group.entryCount = kPieces;
    preview->group.byte5A = 1;
    preview->group.entries = preview->entries != 0 ? GuestAddress(preview->entries) : preview.Address() + 112u;
    const int32_t side = preview->side != 0 ? 1 : 0;
    preview->group.spriteTemplate = d.previewParameter[side];
    preview->slideStart = side != 0 ? d.previewSlideStart : 0.0f;
    if (const GuestAddress holder = preview->textures) {
        preview->group.textures = holder;
        preview->group.cellByte = TitleImage(side);
    }
    preview->group.visibleByte = 1;
    preview->group.byte6A = 0;
    preview->group.byte6B = 1;
    preview->group.byte6D = 1;
    // The pieces narrow while the renderer's screen-scale flag is on (the
    // flag byte of the screen-effect record), not while the screen fade runs.
    const bool narrowed = CallRegistered<&framework::IsScreenScaleOn>() != 0;
    for (int32_t i = 0; i < kPieces; ++i) {
        const float* row = d.previewPieces[i];
        CallRegistered<&WriteSpriteRow>(preview.Address(), i, row[0], row[1], 0.0f, row[2], row[3], 2u, 1u, 0u, 1.0f,
                                        1.0f, 1.0f, 0u);
        float x = side != 0 ? -row[0] : row[0];
        if (narrowed) {
            x *= d.previewFadeWidth;
            GuestPtr<render::SpriteEntry> e(PieceEntry(preview, i));
            e->widthA = e->widthA * d.previewFadeWidth;
        }
        preview->base[i][0] = x;
        preview->base[i][1] = row[1];
    }
    preview->fadeOut = 0;
}
GUEST_ROUTINE(StartStagePreview);

void UpdateStagePreview(GuestPtr<StagePreview> preview) {
    const SelectionImageData& d = g_selectionImageData;
    float level = preview->level;
    if (preview->fadeOut == 0 && level < 1.0f) level = framework::ClampFloat(level + d.previewLevelStep, 0.0f, 1.0f);
    else if (preview->fadeOut != 0 && level > 0.0f)
        level = framework::ClampFloat(level - d.previewLevelStep, 0.0f, 1.0f);
    preview->level = level;
    const float s1 = framework::AngleSin(level * d.previewSineA + d.previewSineB);
    const bool confirmed = preview->confirmMode != 0;
    preview->shimmer = framework::WrapFloat(preview->shimmer + d.previewPhaseStep[confirmed ? 1 : 0], 1.0f);
    const float b = 1.0f + (confirmed ? 0.5f : d.previewBrightness) * framework::AngleSin(preview->shimmer);
    const float g = d.previewZoom[0] - level * d.previewZoom[1];
    const float x = d.previewSlide[0] * (d.previewSlide[1] * (1.0f + s1) - preview->slideStart * s1);
    if (preview->group.entries != 0) {
        for (int32_t i = 0; i < kPieces; ++i) {
            GuestPtr<render::SpriteEntry> e(PieceEntry(preview, i));
            e->offset[0] = std::floor(g * preview->base[i][0]);
            e->offset[1] = std::floor(g * preview->base[i][1]);
            e->offset[2] = g * preview->base[i][2];
            e->widthB = g;
            e->heightB = g;
            e->base[0] = x;
            GuestPtr<framework::Float4> colour(e.Address() + offsetof(render::SpriteEntry, colour));
            *colour = framework::Float4{b, b, b, level};
        }
    }
    if (preview->fadeOut != 0 || confirmed || !(level > d.arrowThreshold)) return;
    const uint32_t n = input::PadTime()->frameCounter & 15u;
    if (n == 0) {
        SpawnArrow(preview, 0);
        if (preview->arrows != 0) SpawnArrow(preview, 2);
    } else if (n == 2) {
        SpawnArrow(preview, 1);
        if (preview->arrows != 0) SpawnArrow(preview, 3);
    }
}
GUEST_ROUTINE(UpdateStagePreview);

void EndStagePreview(GuestPtr<StagePreview> preview) {
    if (const GuestAddress holder = preview->textures) {
        CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(holder));
        CallRegistered<&platform::OperatorDelete>(holder);
        preview->textures = 0;
    }
}
GUEST_ROUTINE(EndStagePreview);

void StartStageArrow(GuestPtr<StageArrow> arrow) {
    const SelectionImageData& d = g_selectionImageData;
    if (arrow->side == 0) arrow->colour = framework::Float4{1.0f, d.arrowColour[0], d.arrowColour[1], 0.0f};
    else arrow->colour = framework::Float4{d.arrowColour[2], 1.0f, 1.0f, 0.0f};
    static constexpr int32_t kImages[4] = {28, 22, 26, 24};
    const int32_t direction = arrow->direction;
    if (direction >= 0 && direction < 4) arrow->image = kImages[direction];
    arrow->header.runMask = 8;
    arrow->header.hookEnabled = 1;
}
GUEST_ROUTINE(StartStageArrow);

void UpdateStageArrow(GuestPtr<StageArrow> arrow) {
    const SelectionImageData& d = g_selectionImageData;
    if (arrow->state == 0) {
        float o = arrow->colour.w + d.arrowFadeIn;
        if (o > 1.0f) {
            o = 1.0f;
            arrow->state = 1;
        }
        arrow->colour.w = o;
    } else {
        const float o = arrow->colour.w - d.arrowFadeOut;
        arrow->colour.w = o;
        if (arrow->side == 0) {
            arrow->colour.x = arrow->colour.x * d.arrowFadeF;
            arrow->colour.y = arrow->colour.y * d.arrowFadeF;
        } else {
            arrow->colour.y = arrow->colour.y - d.arrowFadeG;
        }
        if (o < 0.0f) {
            GuestPtr<framework::TaskNode>(arrow.Address())->command = framework::kTaskCommandEnd;
            return;
        }
    }
    arrow->position.x = arrow->position.x + arrow->vx;
    arrow->position.y = arrow->position.y + arrow->vy;
}
GUEST_ROUTINE(UpdateStageArrow);

void DrawStageArrowLabel(GuestPtr<StageArrow> arrow) {
    const GuestAddress format = g_selectionImageData.arrowLabelFormat;
    if (format == 0) return;
    GuestStackFrame frame(16);
    const GuestAddress args = frame.Take(8, 8);
    Store64(args, uint64_t(uint32_t(arrow->image)));
    CallRegistered<&render::DebugPrintAtCounted>(arrow->position.x - arrow->vx, arrow->position.y - arrow->vy, format,
                                                 args, 1u);
}
GUEST_ROUTINE(DrawStageArrowLabel);

void DrawStageItem(GuestPtr<StageItem> item) {
    const SelectionImageData& d = g_selectionImageData;
    if (item->shown == 0) return;
    GuestStackFrame frame(64);
    const GuestAddress args = frame.Take(8, 8);
    if (item->newStage != 0) {
        const float y = item->y - d.itemMarkRaise;
        if (y >= 0.0f && y <= d.itemMarkBottom) {
            GuestPtr<framework::Float4> rect = frame.Alloc<framework::Float4>();
            *rect = framework::Float4{item->x, y, item->width, item->height};
            StoreDouble(args, d.itemSizeValues[0]);
            if (d.itemSizeFormat != 0) CallRegistered<&render::DebugPrintCounted>(d.itemSizeFormat, args, 1u);
            CallRegistered<&DrawPulsingText>(rect.Address(), float(item->opacity), 1.0f, int32_t{0});
            StoreDouble(args, d.itemSizeValues[1]);
            if (d.itemSizeFormat != 0) CallRegistered<&render::DebugPrintCounted>(d.itemSizeFormat, args, 1u);
        }
    }
    const int16_t mode = flow::GetGameState()->gameMode;
    if (mode == flow::kGameModePractice || mode == flow::kGameModeWatch) return;
    uint32_t id = 0;
    switch (item->group.cellByte) {
        case 146:
            id = 0x0700005D;
            break;
        case 147:
            id = 0x0700005C;
            break;
        case 149:
            id = 0x0700005B;
            break;
        default:
            return;
    }
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    const GuestAddress caption = CallRegistered<&text::LookupText>(id, flow::GetGameState()->textLanguage);
    if (d.itemCaptionFormat == 0) return;
    const GuestAddress two = frame.Take(16, 8);
    StoreDouble(two, double(float(item->opacity)));
    Store64(two + 8, caption);
    CallRegistered<&render::DebugPrintAtCounted>(item->x, item->y + d.itemCaptionRaise, d.itemCaptionFormat, two, 2u);
}
GUEST_ROUTINE(DrawStageItem);

void EnableTaskDraw(GuestPtr<framework::TaskNode> node) { node->hookEnabled = 1; }
GUEST_ROUTINE(EnableTaskDraw);

void DrawBackingSquare(GuestPtr<StageItem> node) {
    const SelectionImageData& d = g_selectionImageData;
    if (node->shown == 0) return;
    CallRegistered<&render::SetCommandListMode>(int32_t{0});
    CallRegistered<&render::DrawScreenRectAt>(node->x - d.backingInset + 1.0f, node->y - d.backingInset + 1.0f,
                                              d.backingDepth, d.backingSize, d.backingSize, 255u, 2u);
    CallRegistered<&render::SetCommandListMode>(int32_t{1});
}
GUEST_ROUTINE(DrawBackingSquare);

}  // namespace game::frontend

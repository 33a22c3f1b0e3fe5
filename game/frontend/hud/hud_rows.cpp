// The fight HUD's rows: the win-marker slot order, the history row (layout,
// side, clearing, count label, set-up and feed), the marker shade, the roster
// preview icons and rows, the roster-mode marker rows, the win counts and the
// side panel containers.
#include "game/frontend/hud/hud_rows.h"

#include <cmath>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/math/math_screen.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/match_records.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/offset_table.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_internal.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/framework/task_spawning.h"
#include "game/frontend/pages/data_tables.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"

namespace game::frontend {

namespace {

using framework::TaskNode;
using menu::Bits;

// The history row.
constexpr GuestAddress kIconStep = image::kAt82006808;
constexpr GuestAddress kIconScaleStep = image::kAt8200413C;
constexpr GuestAddress kIconScaleBase = image::kAt82013EBC;
constexpr GuestAddress kSide1ShiftA = image::kAt820067FC;
constexpr GuestAddress kSide1ShiftB = image::kAt82003D10;  // also the label's mirror width
constexpr GuestAddress kLabelOffsetX = image::kAt82003F48;
constexpr GuestAddress kLabelOffsetY = image::kAt82003F88;
constexpr GuestAddress kLabelColourWord = image::kAt82006828;
constexpr int32_t kHistorySlots = 7;
constexpr int32_t kLabelCap = 999;

// The marker shade.
constexpr GuestAddress kShadeValue = image::kAt82013EDC;
constexpr uint32_t kShadeColourPreset = 2;
constexpr uint8_t kShadeTexture = 115;

// The roster preview.
constexpr GuestAddress kPreviewPad = image::kTwo;
constexpr GuestAddress kPreviewHalf = image::kHalf;
constexpr GuestAddress kPreviewLift1 = image::kAt82006934;
constexpr GuestAddress kPreviewSpan8 = image::kAt82003F38;
constexpr GuestAddress kPreviewSize = image::kAt8200DED0;
constexpr uint32_t kPreviewColourPreset = 7;

// The roster rows.
constexpr GuestAddress kRowMirror = image::kMinusOne;
constexpr GuestAddress kRowStart = image::kAt82009F18;
constexpr GuestAddress kRowLift = image::kAt82000924;
constexpr GuestAddress kRowIconLift = image::kTwo;
constexpr GuestAddress kRowStepSmall = image::kAt82006808;
constexpr GuestAddress kRowSecondStartMany = image::kAt820067FC;
constexpr GuestAddress kRowSecondDrop = image::kAt82005000;
constexpr GuestAddress kRowSecondRaise = image::kAt82003F48;
constexpr GuestAddress kRowCurrentLift = image::kAt820068C0;

// The side panel's pieces.

float ScreenX(float x) { return hud::RemapX(x); }

// The history icon table's texture for a code, or -1 for none (a negative
// word, or a code outside the table).
int32_t HistoryTexture(int32_t code) {
    if (code < 0 || code >= kCharacterCodeCount) return -1;
    const int32_t w = static_cast<int32_t>(Load32(kHistoryIconTableAddress + 4u * static_cast<uint32_t>(code)));
    return w < 0 ? -1 : (w & 0xFF);
}

// The texture set of entry 1 of the loaded offset-table block, or 0 when no
// block is loaded or the block does not hold the entry.
GuestAddress LoadHudTextureSet() {
    // Departure: unlike the console, which read through address 0 without a
    // block: no block, no set.
    if (Load32(flow::kOffsetTableBlockWordAddress) == 0) return 0;
    // Departure: the entry is located within the block's loaded bytes (the
    // console took its offsets as they stood, and the set's reader followed
    // them past the block): an entry the block does not hold gives no set.
    const framework::OffsetTableEntry entry = LocateResidentEntry(1);
    if (entry.address == 0) return 0;
    return CallRegistered<&render::LoadTextureSet>(entry.address, entry.size).Address();
}

}  // namespace

namespace hud {
float RemapX(float x) {
    if (framework::IsScreenScaleOn() != 0) return (x - LoadFloat(image::kRemapBias)) * LoadFloat(image::kRemapScale);
    return x;
}
GuestAddress LoadTextureSetOfBlock() { return LoadHudTextureSet(); }
GuestPtr<SpriteTask> SpawnPiece(GuestAddress parent, int32_t priority, GuestAddress tag) {
    return GuestPtr<SpriteTask>(
        SpawnTaskWithBaseVtable(GuestPtr<framework::TaskNode>(parent), 0, priority, tag, 0, 0, 0).Address());
}
}  // namespace hud

GuestAddress GetRoundMarker(GuestPtr<HudTask> hud, int32_t side, int32_t position) {
    // Departure: unlike the console, which read any word: sides 0..1 and
    // positions 0..7 only.
    if (side < 0 || side > 1 || position < 0 || position > 7) return 0;
    if (hud->rosterFlag == 0u) return hud->markers[side][position].Address();
    const int32_t m = hud->markerSlots[side];
    const int32_t g = hud->winCount[side];
    if (position >= m) return 0;
    int32_t slot;
    if (position < g) {
        slot = m - 1 - position;
    } else if (position == g) {
        slot = 0;
    } else {
        slot = position - g;
    }
    if (slot < 0 || slot > 7) return 0;
    return hud->markers[side][slot].Address();
}
GUEST_ROUTINE_AT(0x821E35F8, GetRoundMarker);

void LayoutHistoryRow(GuestPtr<HistoryRow> row, float x, float y, float scale) {
    row->x = x;
    row->y = y;
    row->scale = scale;
    const float k = scale * LoadFloat(kIconScaleStep) + LoadFloat(kIconScaleBase);
    const float x0 = ScreenX(x);
    const float step = LoadFloat(kIconStep);
    for (int32_t i = 0; i < kHistorySlots; ++i) {
        GuestPtr<SpriteTask> icon = row->icons[i];
        if (!icon) continue;
        // The icon's y is written before its x, at +116 then +112.
        icon->entry.base[1] = y;
        icon->entry.widthB = k;
        icon->entry.heightB = k;
        const float ix = static_cast<float>(i) * step + x0;
        icon->entry.base[0] = row->side == 0u ? ix : (ix + LoadFloat(kSide1ShiftA)) + LoadFloat(kSide1ShiftB);
    }
}
GUEST_ROUTINE_AT(0x821E4390, LayoutHistoryRow);

void SetHistoryRowSide(GuestAddress rowAddress, int32_t side) {
    GuestPtr<HistoryRow> row(rowAddress);
    row->side = side != 0 ? 1u : 0u;
    LayoutHistoryRow(row, row->x, row->y, row->scale);
}
GUEST_ROUTINE_AT(0x821E44E8, SetHistoryRowSide);

void ClearHistoryRow(GuestAddress rowAddress) {
    GuestPtr<HistoryRow> row(rowAddress);
    for (int32_t i = 0; i < kHistorySlots; ++i)
        if (GuestPtr<SpriteTask> icon = row->icons[i]) icon->entry.enabled = 0;
    row->count = 0;
}
GUEST_ROUTINE_AT(0x821E4510, ClearHistoryRow);

void UpdateHistoryCountLabel() {
    GuestPtr<HistoryRow> row(framework::Scheduler()->current.Address());
    const int32_t n = row->count;
    if (n <= kHistorySlots) return;
    const int32_t shown = n < kLabelCap ? n : kLabelCap;
    const float bx = row->x - LoadFloat(kLabelOffsetX);
    const float y = row->y + LoadFloat(kLabelOffsetY);
    const float size = row->labelScale;
    const bool two = n < 100;
    float lx = bx;
    if (row->side != 0u) {
        GuestStackFrame frame(16);
        const GuestAddress extent = frame.Take(8);
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent, extent + 4,
                        two ? image::kLabelMeasure2 : image::kLabelMeasure3, shown);
        const float w = LoadFloat(extent);
        lx = two ? (LoadFloat(kSide1ShiftB) - bx) - w : bx + w + LoadFloat(image::kLabelGap3);
    }
    const uint64_t colour = Load64(kLabelColourWord);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), two ? image::kLabelPrint2 : image::kLabelPrint3, Bits(lx),
                    Bits(y), colour, colour, Bits(size), shown);
}
GUEST_ROUTINE_AT(0x821E4540, UpdateHistoryCountLabel);

GuestAddress InitMarkerShade(GuestPtr<SpriteTask> node, uint32_t side, GuestAddress holder, float x, float y) {
    node->header.descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    node->header50 = 0;
    node->header54 = 1;
    node->entryCount = 1;
    node->mode = 2;
    node->entries = GuestPtr<render::SpriteEntry>(node.Address() + kSpriteEntryOffset);
    hud::SetOwnUnitCorners(node);
    if (holder != 0) {
        node->textures = GuestPtr<render::TextureSetHolder>(holder);
        node->textureIndex = kShadeTexture;
    }
    node->byte69 = 0;
    node->byte6A = 0;
    node->byte6B = 0;
    node->byte6D = 0;
    GuestStackFrame frame(16);
    GuestPtr<be<float>> width(frame.Take(4));
    GuestPtr<be<float>> height(frame.Take(4));
    GetScaledTextureSize(width, height, node->textures.Address(), node->textureIndex);
    WriteSpriteRow(node.Address(), 0, x, y, LoadFloat(image::kHudSpriteDepth), *width, *height,
                   render::kSpriteColourPresetsAddress + 16 * kShadeColourPreset, 1, 0, 1.0f, 1.0f,
                   LoadFloat(kShadeValue), 0);
    node->entry.modeBits = static_cast<uint8_t>(node->entry.modeBits | (side == 0u ? 0xE0 : 0xD0));
    return node.Address();
}
GUEST_ROUTINE_AT(0x821E5208, InitMarkerShade);

void InitHistoryRow(GuestPtr<HistoryRow> row, GuestAddress holder, float x, float y) {
    row->x = x;
    row->y = y;
    row->header.flags = 0x0300;
    row->header.wordB = GUEST_ADDRESS_OF(UpdateHistoryCountLabel);
    const float x0 = ScreenX(x);
    const float step = LoadFloat(kIconStep);
    for (int32_t i = 0; i < kHistorySlots; ++i) {
        GuestPtr<SpriteTask> icon = hud::SpawnPiece(row.Address(), 1, image::kHistoryIconTag);
        row->icons[i] = icon;
        if (icon) InitHistoryIcon(icon, 1, x0 + static_cast<float>(i) * step, y, holder);
    }
    row->side = 0;
    row->labelScale = 1.0f;
    LayoutHistoryRow(row, row->x, row->y, row->scale);
    for (int32_t i = 0; i < kHistorySlots; ++i)
        if (GuestPtr<SpriteTask> icon = row->icons[i]) icon->entry.enabled = 0;
    row->count = 0;
}
GUEST_ROUTINE_AT(0x821E5360, InitHistoryRow);

void PushHistoryIcon(GuestAddress rowAddress, int32_t code) {
    GuestPtr<HistoryRow> row(rowAddress);
    const int32_t count = row->count;
    for (int32_t k = kHistorySlots - 1; k >= 1; --k) {
        GuestPtr<SpriteTask> icon = row->icons[k];
        if (!icon) continue;
        // A slot whose neighbour in front was never spawned keeps its
        // texture and only follows the count.
        if (GuestPtr<SpriteTask> front = row->icons[k - 1]) icon->textureIndex = front->textureIndex;
        icon->entry.enabled = k <= count ? 1 : 0;
    }
    if (GuestPtr<SpriteTask> first = row->icons[0]) {
        // Departure: unlike the console, which indexed the table with any
        // byte: a code outside it keeps the texture, as a negative word does.
        const int32_t texture = HistoryTexture(static_cast<int8_t>(code));
        if (texture >= 0) first->textureIndex = static_cast<uint8_t>(texture);
        first->entry.enabled = 1;
    }
    row->count = count + 1;
}
GUEST_ROUTINE_AT(0x821E54B0, PushHistoryIcon);

void InitRosterPreviewIcon(GuestPtr<SpriteTask> icon, GuestAddress position, uint32_t side, int32_t code,
                           int32_t variant, uint32_t mode, float value) {
    static constexpr uint8_t kVariantBase[kMarkerVariantCount] = {37, 63, 88, 104, 108, 111};
    icon->header.descriptor = GuestPtr<framework::TaskDescriptor>(image::kPreviewIconDescriptor);
    GuestPtr<TaskNode>(icon.Address())->wordC = 1;
    if (code < 0 || code >= kCharacterCodeCount || variant < 0 || variant >= kMarkerVariantCount) {
        code = 0;
        variant = 0;
    }
    const int32_t b = static_cast<int8_t>(
        Load8(kMarkerIconTableAddress + static_cast<uint32_t>(code * kMarkerVariantCount + variant)));
    const uint8_t index = b == -1 ? kNoMarkerIconTexture : static_cast<uint8_t>(b + kVariantBase[variant]);
    const GuestAddress holder = hud::LoadTextureSetOfBlock();
    icon->preview.ownTextures = GuestPtr<render::TextureSetHolder>(holder);
    if (holder != 0) {
        icon->textures = GuestPtr<render::TextureSetHolder>(holder);
        icon->textureIndex = index;
    }
    icon->header50 = 0;
    icon->header54 = 1;
    icon->entryCount = 1;
    icon->mode = static_cast<uint8_t>(mode);
    icon->entries = GuestPtr<render::SpriteEntry>(icon.Address() + kSpriteEntryOffset);
    icon->corners = 0;
    icon->byte69 = 0;
    icon->byte6A = 0;
    icon->byte6B = 0;
    icon->byte6D = 0;
    const float size = LoadFloat(kPreviewSize);
    WriteSpriteRow(icon.Address(), 0, LoadFloat(position), LoadFloat(position + 4), LoadFloat(position + 8), size, size,
                   render::kSpriteColourPresetsAddress + 16 * kPreviewColourPreset, 1, 0, 1.0f, 1.0f, 1.0f, 0);
    icon->entry.sizeOrDivisor = value;
    if (side == 0u) {
        icon->entry.modeBits = static_cast<uint8_t>(icon->entry.modeBits | 0xE0);
    } else {
        icon->entry.modeBits = static_cast<uint8_t>(icon->entry.modeBits | 0xD0);
        if (index != kNoMarkerIconTexture) icon->entry.rotation = 1;
    }
}
GUEST_ROUTINE_AT(0x821E5680, InitRosterPreviewIcon);

// Departure: unlike the console, whose icons kept their sets for good: the end
// routine the preview icon's descriptor names releases and frees the set.
void EndRosterPreviewIcon(GuestPtr<TaskNode> node) {
    GuestPtr<SpriteTask> icon(node.Address());
    GuestPtr<render::TextureSetHolder> holder = icon->preview.ownTextures;
    if (!holder) return;
    icon->preview.ownTextures = GuestPtr<render::TextureSetHolder>();
    icon->textures = GuestPtr<render::TextureSetHolder>();
    CallRegistered<&render::ReleaseTextureSet>(holder);
    CallRegistered<&platform::OperatorDelete>(holder.Address());
}
GUEST_ROUTINE(EndRosterPreviewIcon);

void SpawnRosterPreviewRow(GuestAddress parent, int32_t priority, GuestAddress position, int32_t side, int32_t count,
                           GuestAddress codes, GuestAddress variants) {
    // Departure: unlike the console, which read any length: 0..8 fighters.
    const int32_t n = count < 0 ? 0 : (count > 8 ? 8 : count);
    GuestStackFrame frame(32);
    const GuestAddress copy = frame.Take(16);
    const float px = ScreenX(LoadFloat(position));
    StoreFloat(copy, LoadFloat(position));
    StoreFloat(copy + 4, LoadFloat(position + 4));
    StoreFloat(copy + 8, LoadFloat(image::kPreviewDepth));
    StoreFloat(copy + 12, LoadFloat(position + 12));
    const float step = LoadFloat(side == 1 ? image::kPreviewStep : image::kPreviewStep0);
    const auto place = [&](int32_t k, float x, float y) {
        StoreFloat(copy, x);
        StoreFloat(copy + 4, y);
        GuestPtr<SpriteTask> icon(
            framework::SpawnTask(GuestPtr<TaskNode>(parent), 2, priority, image::kPreviewTag, 0, 0, 0).Address());
        if (!icon) return;
        InitRosterPreviewIcon(icon, copy, static_cast<uint32_t>(side),
                              static_cast<int32_t>(Load32(codes + 4u * static_cast<uint32_t>(k))),
                              static_cast<int32_t>(Load32(variants + 4u * static_cast<uint32_t>(k))), 2, 1.0f);
    };
    const float half = LoadFloat(kPreviewHalf);
    if (n < 6) {
        float span = static_cast<float>(n - 1) * LoadFloat(image::kPreviewStep) + LoadFloat(kPreviewPad);
        if (side == 0) span = -span;
        float x = px - span * half;
        const float y = LoadFloat(position + 4) - LoadFloat(kPreviewLift1);
        for (int32_t k = 1; k < n; ++k) {
            place(k, x, y);
            x = x + step;
        }
        return;
    }
    float span = LoadFloat(n < 8 ? image::kPreviewSpan67 : kPreviewSpan8);
    if (side == 0) span = -span;
    const float base = px - (span * half + half * step);
    float y = LoadFloat(position + 4) - LoadFloat(image::kPreviewLift2);
    for (int32_t k = 1; k <= 3; ++k) place(k, base + static_cast<float>(k) * step, y);
    y = y + LoadFloat(image::kPreviewStep);
    float x = base + half * step;
    for (int32_t k = 4; k < n; ++k) {
        place(k, x, y);
        x = x + step;
    }
}
GUEST_ROUTINE_AT(0x821E5820, SpawnRosterPreviewRow);

void LayoutRosterRow(GuestPtr<HudTask> hud, int32_t side) {
    if (hud->rosterFlag == 0u) return;
    const float dir = side == 0 ? LoadFloat(kRowMirror) : 1.0f;
    float x = ScreenX(hud->markerOriginX + dir * LoadFloat(kRowStart));
    float y = hud->markerOriginY + LoadFloat(kRowLift);
    float yc = y;
    const int32_t slots = hud->markerSlots[side];
    const int32_t g = hud->winCount[side];
    for (int32_t i = 0; i < slots && i < 8; ++i) {
        GuestPtr<SpriteTask> marker(GetRoundMarker(hud, side, i));
        float step = LoadFloat(kRowStepSmall);
        if (marker) {
            SetMarkerIcon(marker, static_cast<uint32_t>(hud->rosterCodes[side][i].get()), hud->rosterVariants[side][i]);
            const float my = i == g ? yc : y;
            marker->entry.base[0] = x;
            marker->entry.base[1] = my;
            marker->entry.widthB = 0.0f;
            marker->entry.heightB = 0.0f;
            if (GuestPtr<SpriteTask> overlay{marker->marker.staticOverlay.get()}) {
                overlay->entry.base[0] = x;
                overlay->entry.base[1] = my + LoadFloat(kRowIconLift);
                overlay->entry.widthB = 0.0f;
                overlay->entry.heightB = 0.0f;
            }
            if (i < g) {
                marker->marker.state = hud::kMarkerDefeated;
                FitMarkerScale(marker, 0);
            } else if (i == g) {
                marker->marker.state = hud::kMarkerShown;
                FitMarkerScale(marker, 1);
                step = LoadFloat(image::kRowStepLarge);
            } else {
                marker->marker.state = hud::kMarkerShown;
                FitMarkerScale(marker, 0);
            }
        } else if (i == g) {
            step = LoadFloat(image::kRowStepLarge);
        }
        x = x + dir * step;
        if (i == 3 && slots >= 6) {
            x = ScreenX(hud->markerOriginX + dir * LoadFloat(g < 4 ? image::kRowSecondStartFew : kRowSecondStartMany));
            y = y + LoadFloat(kRowSecondDrop) - LoadFloat(kRowSecondRaise);
            yc = y - LoadFloat(kRowCurrentLift);
        }
    }
}
GUEST_ROUTINE_AT(0x821E5B00, LayoutRosterRow);

void SetHudWinCount(GuestAddress hudAddress, int32_t side, int32_t wins) {
    // Departure: unlike the console, which went through address 0 without a
    // HUD (the task pool had no node for it): no HUD, nothing to do.
    if (hudAddress == 0) return;
    GuestPtr<HudTask> hud(hudAddress);
    if (side < 0 || side > 1) return;
    const int32_t n = wins < 0 ? 0 : wins;
    if (hud->rosterFlag == 0u) {
        const int32_t slots = hud::Slots(hud, side);
        const int32_t count = n < slots ? n : slots;
        hud->winCount[side] = count;
        for (int32_t i = 0; i < slots; ++i)
            if (GuestPtr<SpriteTask> marker = hud->markers[side][i])
                marker->marker.state = i < count ? hud::kMarkerLit : hud::kMarkerShown;
        return;
    }
    const int32_t o = side ^ 1;
    const int32_t slots = hud::Slots(hud, o);
    hud->winCount[o] = n < slots ? n : slots;
    LayoutRosterRow(hud, o);
}
GUEST_ROUTINE_AT(0x821E5D80, SetHudWinCount);

void AddHudWin(GuestAddress hudAddress, int32_t side) {
    // Departure: unlike the console, which went through address 0 without a
    // HUD (the task pool had no node for it): no HUD, nothing to do.
    if (hudAddress == 0) return;
    GuestPtr<HudTask> hud(hudAddress);
    if (side < 0 || side > 1) return;
    if (hud->rosterFlag == 0u) {
        const int32_t slots = hud::Slots(hud, side);
        int32_t k = hud->winCount[side] + 1;
        if (k > slots) k = slots;
        hud->winCount[side] = k;
        SetHudWinCount(hudAddress, side, k);
        if (k >= 1)
            if (GuestPtr<SpriteTask> marker = hud->markers[side][k - 1]) marker->marker.state = hud::kMarkerLighting;
        return;
    }
    const int32_t o = side ^ 1;
    const int32_t defeated = hud->winCount[o];
    if (defeated >= hud::Slots(hud, o)) return;
    if (GuestPtr<SpriteTask> marker{GetRoundMarker(hud, o, defeated)}) marker->marker.state = hud::kMarkerBurst;
    hud->winCount[o] = defeated + 1;
}
GUEST_ROUTINE_AT(0x821E5E58, AddHudWin);

void InitSidePanel(GuestPtr<SidePanel> panel, uint32_t side, GuestAddress holder) {
    panel->textures = GuestPtr<render::TextureSetHolder>(holder);
    panel->header.flags = 0x0300;
    panel->header.wordB = 0;
    GuestPtr<SpriteTask> bar = hud::SpawnPiece(panel.Address(), 1, image::kBarTag);
    panel->bar = bar;
    if (!bar) return;
    InitHealthBar(bar, side, holder);
    GuestPtr<SpriteTask> frame = hud::SpawnPiece(panel.Address(), 1, image::kFrameTag);
    panel->frame = frame;
    if (!frame) return;
    InitPanelFrame(frame, side, holder);
    GuestPtr<SpriteTask> pulse = hud::SpawnPiece(panel.Address(), 1, image::kPulseTag);
    panel->pulse = pulse;
    if (!pulse) return;
    InitPanelPulse(pulse, holder);
}
GUEST_ROUTINE_AT(0x821E5F28, InitSidePanel);

}  // namespace game::frontend

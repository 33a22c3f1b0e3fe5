// The fight HUD's entry points.
#include "game/frontend/hud/fight_hud.h"

#include "game/frontend/hud/hud_rows.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/frontend/hud/hud_internal.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/framework/task_spawning.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/model_instance.h"

namespace game::frontend {

namespace {
// Where a falling piece starts and how large it is drawn.
constexpr GuestAddress kPieceLayoutBias = image::kAt82006934;
constexpr GuestAddress kPieceOffsetScale = image::kTwo;
constexpr GuestAddress kPieceOffsetBase = image::kAt82008704;
constexpr GuestAddress kPieceOffsetMirror = image::kMinusOne;
constexpr GuestAddress kPieceScaleStep = image::kAt8200413C;
constexpr GuestAddress kPieceScaleBase = image::kAt82013EBC;
constexpr int32_t kPieceStartDrop = 1;
constexpr int32_t kPieceStartFade = 3;

using framework::TaskNode;

// The round markers.
constexpr GuestAddress kStaticOverlayLift = image::kAt82003F2C;
constexpr GuestAddress kOverlayLift = image::kTwo;
constexpr GuestAddress kMirror = image::kMinusOne;
constexpr GuestAddress kDefeatedColour = image::kAt82003F68;
constexpr GuestAddress kMarkerScale = image::kAt82013EBC;  // also the element scale's base
constexpr GuestAddress kMarkerValue = image::kAt82004100;
constexpr GuestAddress kRosterMarkerShrink = image::kTwo;
constexpr GuestAddress kRosterMarkerValue = image::kAt82013EDC;
constexpr GuestAddress kRosterMarkerSize = image::kAt82005000;
constexpr int32_t kBurstPriority = 900;
constexpr uint8_t kMarkerTexture = 4;

// The layout.
constexpr GuestAddress kCornerOffsetY = image::kAt82007E18;
constexpr GuestAddress kCornerSpread = image::kAt82003F64;
constexpr GuestAddress kCornerLift = image::kAt82003F90;  // also the slot rows' drop
constexpr GuestAddress kScaleStep = image::kAt8200413C;
constexpr GuestAddress kPanelDrop = image::kAt8200DED4;
constexpr GuestAddress kPanelSpread = image::kAt8200A260;
constexpr GuestAddress kRowSpread = image::kAt82000928;
constexpr GuestAddress kRowDrop = image::kAt82000930;
constexpr GuestAddress kRowLift = image::kAt82004194;
constexpr GuestAddress kMarkerStep = image::kAt8200E8FC;
constexpr GuestAddress kHudLift = image::kAt82007E74;
constexpr GuestAddress kHistoryLift = image::kTwo;
constexpr GuestAddress kLayoutBias = image::kAt82006934;

// BuildHud.
constexpr GuestAddress kLayoutBaseX = image::kAt82003D10;
constexpr GuestAddress kLayoutBaseY = image::kAt8200723C;
constexpr GuestAddress kHistoryBaseX = image::kAt820070E4;
constexpr GuestAddress kHistoryBaseY = image::kAt82013474;
constexpr uint16_t kLayerFlags = 0x030D;
constexpr int32_t kCornerPriority = 1000;
constexpr int32_t kBuildSlots = 2;

// Ends a marker's child (state 12: the runner ends it) and forgets it.
void EndChild(be<GuestAddress>& child) {
    if (child == 0u) return;
    GuestPtr<TaskNode>(child.get())->state = framework::kTaskStateFinish;
    child = 0;
}

void PlaceMarker(GuestPtr<SpriteTask> marker, float x, float y, float scale) {
    marker->entry.base[0] = x;
    marker->entry.base[1] = y;
    marker->entry.widthB = scale;
    marker->entry.heightB = scale;
    if (GuestPtr<SpriteTask> overlay{marker->marker.staticOverlay.get()}) {
        overlay->entry.base[0] = x;
        overlay->entry.base[1] = y + LoadFloat(kOverlayLift);
        overlay->entry.widthB = scale;
        overlay->entry.heightB = scale;
    }
}

void SpawnStaticOverlay(GuestPtr<SpriteTask> marker) {
    RoundMarker& m = marker->marker;
    if (m.staticOverlay != 0u) return;
    GuestPtr<SpriteTask> overlay = hud::SpawnPiece(marker.Address(), 1, image::kStaticOverlayTag);
    m.staticOverlay = overlay.Address();
    if (overlay)
        InitStaticOverlay(overlay, marker->entry.base[0], marker->entry.base[1] + LoadFloat(kStaticOverlayLift),
                          m.holder.Address());
}
}  // namespace

// ---- health changes ----

void ShowHealthChange(GuestAddress panelAddress, uint32_t /*word2*/, int32_t kind, uint32_t /*word4*/,
                      uint32_t /*word5*/, uint32_t /*word6*/, float fraction) {
    // Departure: unlike the console, which read the panel's words at address
    // 0 when given no panel: no panel, no change.
    if (panelAddress == 0) return;
    GuestPtr<SidePanel> panel(panelAddress);
    GuestPtr<SpriteTask> bar = panel->bar;
    if (!panel->frame || !bar || !panel->pulse) return;
    if (static_cast<uint32_t>(kind) - kHealthChangeFade > 1u) return;
    GuestPtr<framework::TaskNode> spawned =
        SpawnTaskWithBaseVtable(GuestPtr<framework::TaskNode>(panelAddress), 0, 0, image::kHealthPieceTag, 0, 0, 0);
    if (spawned) {
        GuestPtr<SpriteTask> piece(spawned.Address());
        InitHealthBar(piece, bar->bar.side, panel->textures.Address());
        const float s = HudLayout()->layoutValue + LoadFloat(kPieceLayoutBias);
        float e = LoadFloat(kPieceOffsetScale) * fraction * (LoadFloat(kPieceOffsetBase) - s);
        if (bar->bar.side != 0u) e = e * LoadFloat(kPieceOffsetMirror);
        const float x = bar->bar.originX + e;
        piece->entry.base[0] = x;
        piece->entry.base[1] = bar->entry.base[1];
        const float scale = s * LoadFloat(kPieceScaleStep) + LoadFloat(kPieceScaleBase);
        piece->entry.widthB = scale;
        piece->entry.heightB = scale;
        piece->bar.originX = x;
        piece->bar.restY = bar->entry.base[1];
        SetBarSpan(piece.Address(), piece->bar.start, piece->bar.end);
        SetBarSpan(piece.Address(), fraction, bar->bar.end);
        piece->bar.pieceState = kind == kHealthChangeFade ? kPieceStartFade : kPieceStartDrop;
    }
    SetBarSpan(bar.Address(), 0.0f, fraction);
}
GUEST_ROUTINE_AT(0x821E6008, ShowHealthChange);

void UpdateRoundMarker() {
    GuestPtr<SpriteTask> e(framework::Scheduler()->current.Address());
    RoundMarker& m = e->marker;
    GuestPtr<framework::Float4> colour = EntryColour(e->entries);
    colour->x = 1.0f;
    colour->y = 1.0f;
    colour->z = 1.0f;
    const GuestAddress holder = m.holder.Address();
    const float x = e->entry.base[0], y = e->entry.base[1];
    switch (m.state) {
        case hud::kMarkerHidden:
        case hud::kMarkerShown:
            e->entry.enabled = m.state == hud::kMarkerShown ? 1 : 0;
            EndChild(m.staticOverlay);
            EndChild(m.fadeOverlay);
            EndChild(m.pulseOverlay);
            EndChild(m.shade);
            EndChild(m.burst);
            return;
        case hud::kMarkerLighting: {
            e->entry.enabled = 1;
            SpawnStaticOverlay(e);
            if (m.fadeOverlay == 0u) {
                GuestPtr<SpriteTask> fade = hud::SpawnPiece(e.Address(), 1, image::kFadeOverlayTag);
                m.fadeOverlay = fade.Address();
                if (fade) InitFadeOverlay(fade, x, y + LoadFloat(kOverlayLift), holder);
            }
            if (m.pulseOverlay == 0u) {
                GuestPtr<SpriteTask> pulse = hud::SpawnPiece(e.Address(), 1, image::kPulseOverlayTag);
                m.pulseOverlay = pulse.Address();
                if (pulse) InitPulseOverlay(pulse, x, y + LoadFloat(kOverlayLift), holder);
            }
            m.state = hud::kMarkerLightingRuns;
            m.clock = 0.0f;
            return;
        }
        case hud::kMarkerLit:
            e->entry.enabled = 1;
            EndChild(m.fadeOverlay);
            EndChild(m.pulseOverlay);
            SpawnStaticOverlay(e);
            return;
        case hud::kMarkerBurst: {
            if (m.burst != 0u) return;
            const float d = m.side == 0u ? LoadFloat(kMirror) : 1.0f;
            const float k = LoadFloat(image::kHalf);
            const float bx = x + d * (e->entry.widthB * e->entry.widthA) * k;
            const float by = y + (e->entry.heightB * e->entry.heightA) * k;
            GuestPtr<SpriteTask> burst(framework::SpawnTask(GuestPtr<TaskNode>(e.Address()), kHudSpriteFlags,
                                                            kBurstPriority, image::kBurstTag, 0, 0, 0)
                                           .Address());
            if (burst) InitPopSprite(burst, e.Address() + offsetof(SpriteTask, marker.sizeFlag), bx, by, holder);
            m.burst = burst.Address();
            return;
        }
        case hud::kMarkerDefeated: {
            if (m.rosterFlag != 0u) {
                const float c = LoadFloat(kDefeatedColour);
                colour->x = c;
                colour->y = c;
                colour->z = c;
            }
            if (m.shade == 0u) {
                GuestPtr<TaskNode> node(e.Address());
                GuestPtr<SpriteTask> shade(
                    framework::SpawnTask(node->parent, kHudSpriteFlags, node->priority - 1, image::kShadeTag, 0, 0, 0)
                        .Address());
                if (shade) {
                    InitMarkerShade(shade, m.side, holder, x, y);
                    FitEntryScale(shade, m.sizeFlag != 0u ? 1u : 0u);
                }
                m.shade = shade.Address();
            }
            EndChild(m.burst);
            return;
        }
        case hud::kMarkerRemove:
            e->header.command = framework::kTaskCommandEnd;
            return;
        default:
            return;
    }
}
GUEST_ROUTINE_AT(0x821E6268, UpdateRoundMarker);

void SetSideCharacter(GuestAddress hudAddress, int32_t side, int32_t character, int32_t variant) {
    // Departure: unlike the console, which went through address 0 without a
    // HUD (the task pool had no node for it): no HUD, nothing to do.
    if (hudAddress == 0) return;
    GuestPtr<HudTask> hud(hudAddress);
    if (side < 0 || side > 1) return;
    if (GuestPtr<SpriteTask> corner = hud->cornerSprites[side]) {
        SetCornersFromRegionTable(corner, static_cast<uint32_t>(character));
        // Without a timer the portrait keeps its place.
        if (GuestPtr<SpriteTask> timer = hud->timer) {
            const float dx = LoadFloat(image::kCornerOffsetX);
            corner->entry.base[0] = side == 0 ? timer->entry.base[0] - dx : timer->entry.base[0] + dx;
            corner->entry.widthB = timer->entry.widthB;
            corner->entry.heightB = timer->entry.widthB;
            corner->entry.base[1] = timer->entry.base[1] + LoadFloat(kCornerOffsetY);
        }
    }
    if (hud->rosterFlag == 0u) return;
    const int32_t k = hud->winCount[side];
    // Departure: unlike the console, which wrote past the side's eight slots
    // with a full row: a full row stores nothing.
    if (k >= 0 && k < 8) {
        hud->rosterCodes[side][k] = character;
        hud->rosterVariants[side][k] = variant;
    }
    LayoutRosterRow(hud, side);
}
GUEST_ROUTINE_AT(0x821E6678, SetSideCharacter);

void LayoutHudElements(GuestPtr<HudTask> hud, float x, float y, float s) {
    hud->markerOriginX = x;
    hud->markerOriginY = y;
    const float w = LoadFloat(kMarkerScale) + s * LoadFloat(kScaleStep);
    if (GuestPtr<SpriteTask> timer = hud->timer) {
        timer->entry.base[0] = x;
        timer->entry.base[1] = y;
        timer->entry.widthB = w;
        timer->entry.heightB = w;
    }
    const float py = y + LoadFloat(kPanelDrop) - static_cast<float>(LoadDouble(image::kPanelDropDouble));
    const float spread = s * LoadFloat(image::kPanelSpreadScale);
    if (GuestPtr<SidePanel> panel = hud->sidePanels[0])
        LayoutSidePanel(panel, x - LoadFloat(kPanelSpread) - spread, py, w);
    if (GuestPtr<SidePanel> panel = hud->sidePanels[1])
        LayoutSidePanel(panel, x + spread + LoadFloat(kPanelSpread), py, w);
    const float cy = y + s * LoadFloat(kCornerLift) + LoadFloat(kCornerOffsetY);
    const float cx = s * LoadFloat(kCornerSpread) + LoadFloat(image::kCornerOffsetX);
    for (int32_t side = 0; side < 2; ++side) {
        GuestPtr<SpriteTask> corner = hud->cornerSprites[side];
        if (!corner) continue;
        corner->entry.widthB = w;
        corner->entry.heightB = w;
        corner->entry.base[1] = cy;
        corner->entry.base[0] =
            side == 0 ? x - s * LoadFloat(kCornerSpread) - LoadFloat(image::kCornerOffsetX) : x + cx;
    }
    for (int32_t side = 0; side < 2; ++side) {
        if (hud->rosterFlag != 0u) {
            LayoutRosterRow(hud, side);
            continue;
        }
        const float t = s * LoadFloat(kScaleStep);
        const float f = side == 0 ? LoadFloat(kMirror) - t : 1.0f + t;
        const float x0 = hud::RemapX(x + f * LoadFloat(kRowSpread));
        const float rowY = y + s * LoadFloat(kRowDrop) + LoadFloat(kRowLift);
        const int32_t slots = hud::Slots(hud, side);
        for (int32_t i = 0; i < slots; ++i)
            if (GuestPtr<SpriteTask> marker = hud->markers[side][i])
                PlaceMarker(marker, x0 + static_cast<float>(i) * f * LoadFloat(kMarkerStep), rowY, w);
    }
}
GUEST_ROUTINE_AT(0x821E6758, LayoutHudElements);

void LayoutHud(GuestPtr<HudTask> hud, float x, float y, float historyX, float historyY, float scale) {
    LayoutHudElements(hud, x, y - scale * LoadFloat(kHudLift), scale);
    if (GuestPtr<HistoryRow> row = hud->historyRow)
        LayoutHistoryRow(row, historyX, historyY + scale * LoadFloat(kHistoryLift), scale);
}
GUEST_ROUTINE_AT(0x821E69C8, LayoutHud);

void InitRoundMarker(GuestPtr<SpriteTask> marker, uint32_t side, uint32_t rosterFlag, GuestAddress holder) {
    RoundMarker& m = marker->marker;
    m.holder = GuestPtr<render::TextureSetHolder>(holder);
    m.side = side;
    marker->header.flags = kHudSpriteFlags;
    m.rosterFlag = rosterFlag;
    marker->textures = GuestPtr<render::TextureSetHolder>(holder);
    marker->header.wordB = GUEST_ADDRESS_OF(UpdateRoundMarker);
    m.state = hud::kMarkerShown;
    m.staticOverlay = 0;
    marker->header50 = 0;
    marker->header54 = 1;
    marker->entryCount = 1;
    marker->mode = 2;
    marker->entries = GuestPtr<render::SpriteEntry>(marker.Address() + kSpriteEntryOffset);
    const uint8_t texture = rosterFlag != 0u ? kNoMarkerIconTexture : kMarkerTexture;
    marker->textureIndex = texture;
    hud::WriteUnitCorners(GuestPtr<framework::Float4>(kMarkerCornerTableAddress));
    marker->corners = kMarkerCornerTableAddress;
    const GuestAddress e = marker.Address() + kSpriteEntryOffset;
    GetScaledTextureSize(GuestPtr<be<float>>(e + offsetof(render::SpriteEntry, widthA)),
                         GuestPtr<be<float>>(e + offsetof(render::SpriteEntry, heightA)), holder, texture);
    marker->byte5B = 0;
    marker->byte6D = 0;
    marker->entry.base[2] = LoadFloat(image::kHudSpriteDepth);
    marker->entry.word0C = 1.0f;
    GuestPtr<framework::Float4> colour = EntryColour(marker->entries);
    colour->x = 1.0f;
    colour->y = 1.0f;
    colour->z = 1.0f;
    marker->entry.modeBits = 0xC4;
    if (rosterFlag == 0u) {
        marker->entry.widthB = LoadFloat(kMarkerScale);
        marker->entry.heightB = LoadFloat(kMarkerScale);
        marker->entry.sizeOrDivisor = LoadFloat(kMarkerValue);
    } else {
        const float h = LoadFloat(kRosterMarkerShrink);
        const float width = h * marker->entry.widthA;
        const float height = h * marker->entry.heightA;
        marker->entry.widthA = width;
        marker->entry.heightA = height;
        marker->entry.sizeOrDivisor = LoadFloat(kRosterMarkerValue);
        marker->entry.modeBits = side == 0u ? 0xE4 : 0xD4;
        marker->entry.widthB = LoadFloat(kRosterMarkerSize) / width;
        marker->entry.heightB = LoadFloat(kRosterMarkerSize) / height;
    }
    marker->entry.rotation = texture != kNoMarkerIconTexture && side != 0u ? 1 : 0;
    marker->entry.enabled = 1;
}
GUEST_ROUTINE_AT(0x821E6A50, InitRoundMarker);

void SetMarkerSlots(GuestAddress hudAddress, int32_t side, int32_t slots) {
    // Departure: unlike the console, which went through address 0 without a
    // HUD (the task pool had no node for it): no HUD, nothing to do.
    if (hudAddress == 0) return;
    GuestPtr<HudTask> hud(hudAddress);
    if (side < 0 || side > 1) return;
    const int32_t n = slots < 0 ? 0 : (slots > 8 ? 8 : slots);
    const int32_t old = hud::Slots(hud, side);
    hud->markerSlots[side] = n;
    hud->winCount[side] = 0;
    const float layout = HudLayout()->layoutValue;
    const float a = LoadFloat(kLayoutBias) + layout;
    const float t = LoadFloat(kScaleStep) * a;
    const float dir = side == 0 ? LoadFloat(kMirror) - t : 1.0f + t;
    const float dy = a * LoadFloat(kCornerLift);
    const float scale = (layout + LoadFloat(kLayoutBias)) * LoadFloat(kScaleStep) + LoadFloat(kMarkerScale);
    for (int32_t j = 0; j < n; ++j) {
        if (!hud->markers[side][j]) {
            GuestPtr<SpriteTask> marker = hud::SpawnPiece(hudAddress, 4 + 4 * j, image::kMarkerTag);
            hud->markers[side][j] = marker;
            if (marker) InitRoundMarker(marker, static_cast<uint32_t>(side), hud->rosterFlag, hud->textures);
        }
        GuestPtr<SpriteTask> marker = hud->markers[side][j];
        if (!marker) continue;
        if (hud->rosterFlag == 0u) {
            const float x0 = hud::RemapX(hud->markerOriginX + dir * LoadFloat(kRowSpread));
            PlaceMarker(marker, x0 + static_cast<float>(j) * dir * LoadFloat(kMarkerStep),
                        hud->markerOriginY + dy + LoadFloat(kRowLift), scale);
        }
        EntryColour(marker->entries)->w = hud->alpha;
        marker->marker.state = hud::kMarkerShown;
    }
    for (int32_t i = n; i < old; ++i) {
        if (GuestPtr<SpriteTask> marker = hud->markers[side][i]) {
            marker->marker.state = hud::kMarkerRemove;
            hud->markers[side][i] = GuestPtr<SpriteTask>();
        }
    }
    LayoutRosterRow(hud, side);
}
GUEST_ROUTINE_AT(0x821E6C10, SetMarkerSlots);

void BuildHud(GuestAddress hudAddress, int32_t rosterFlag) {
    GuestPtr<HudTask> hud(hudAddress);
    hud->rosterFlag = static_cast<uint32_t>(rosterFlag);
    hud->header.flags = 0;
    hud->header.wordB = GUEST_ADDRESS_OF(UpdateHudTask);
    hud->textures = hud::LoadTextureSetOfBlock();
    if (GuestPtr<render::TextureSetHolder> last{Load32(kCurrentHudTextureSetAddress)}) {
        CallRegistered<&render::ReleaseTextureSet>(last);
        CallRegistered<&platform::OperatorDelete>(last.Address());
        Store32(kCurrentHudTextureSetAddress, 0);
    }
    const GuestAddress holder = hud->textures;
    Store32(kCurrentHudTextureSetAddress, holder);

    GuestPtr<SpriteTask> layer = hud::SpawnPiece(hudAddress, 1, image::kLayerTag);
    hud->layerSprite = layer;
    if (!layer) return;
    layer->header.wordB = 0;
    layer->textureIndex = 0;
    layer->byte69 = 1;
    layer->header.flags = kLayerFlags;
    layer->mode = 2;
    layer->textures = GuestPtr<render::TextureSetHolder>(holder);
    layer->entries = GuestPtr<render::SpriteEntry>();
    layer->byte6A = 1;

    GuestPtr<SpriteTask> timer = hud::SpawnPiece(hudAddress, 1, image::kTimerTag);
    hud->timer = timer;
    if (!timer) return;
    InitTimerDisplay(timer, holder);
    for (uint32_t side = 0; side < 2; ++side) {
        GuestPtr<SidePanel> panel(hud::SpawnPiece(hudAddress, 1, image::kPanelTag).Address());
        hud->sidePanels[side] = panel;
        if (!panel) return;
        InitSidePanel(panel, side, holder);
    }
    for (uint32_t side = 0; side < 2; ++side) {
        GuestPtr<SpriteTask> corner = hud::SpawnPiece(hudAddress, kCornerPriority, image::kCornerTag);
        hud->cornerSprites[side] = corner;
        if (!corner) return;
        InitSideCornerSprite(corner, side, holder);
    }
    GuestPtr<HistoryRow> row(hud::SpawnPiece(hudAddress, 1, image::kHistoryTag).Address());
    hud->historyRow = row;
    if (!row) return;
    InitHistoryRow(row, holder, LoadFloat(kHistoryBaseX), LoadFloat(kHistoryBaseY));

    GuestPtr<HudLayoutRecord> l = HudLayout();
    LayoutHud(hud, l->offsetX + LoadFloat(kLayoutBaseX), l->offsetY + LoadFloat(kLayoutBaseY),
              l->offsetC + LoadFloat(kHistoryBaseX), l->offsetD + LoadFloat(kHistoryBaseY),
              l->layoutValue + LoadFloat(kLayoutBias));
    SetHudAlpha(hud, 1.0f);
    for (int32_t side = 0; side < 2; ++side) SetMarkerSlots(hudAddress, side, kBuildSlots);
    for (int32_t side = 0; side < 2; ++side) SetHudWinCount(hudAddress, side, 0);
    for (int32_t side = 0; side < 2; ++side)
        if (GuestPtr<SpriteTask> bar = hud->sidePanels[side]->bar) SetBarSpan(bar.Address(), 0.0f, 1.0f);
}
GUEST_ROUTINE_AT(0x821E6E70, BuildHud);

void SetHudRoster(GuestAddress hudAddress, int32_t side, int32_t count, GuestAddress codes, GuestAddress variants) {
    // Departure: unlike the console, which went through address 0 without a
    // HUD (the task pool had no node for it): no HUD, nothing to do.
    if (hudAddress == 0) return;
    GuestPtr<HudTask> hud(hudAddress);
    if (side < 0 || side > 1) return;
    SetMarkerSlots(hudAddress, side, count);
    const int32_t m = hud::Slots(hud, side);
    for (int32_t i = 0; i < 8; ++i) {
        if (i < m) {
            hud->rosterCodes[side][i] = static_cast<int32_t>(Load32(codes + 4u * static_cast<uint32_t>(i)));
            hud->rosterVariants[side][i] = static_cast<int32_t>(Load32(variants + 4u * static_cast<uint32_t>(i)));
        } else {
            hud->rosterVariants[side][i] = 0;
            hud->rosterCodes[side][i] = -1;
        }
    }
    LayoutRosterRow(hud, side);
}
GUEST_ROUTINE_AT(0x821E71A8, SetHudRoster);

void ApplyObjectTypeHandlersEntry(GuestAddress container, uint32_t value) {
    render::RunInstanceBindings(GuestPtr<render::ModelInstance>(container), value);
}
GUEST_ROUTINE_AT(0x821E7880, ApplyObjectTypeHandlersEntry);

}  // namespace game::frontend

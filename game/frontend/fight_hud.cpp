// The fight HUD's entry points.
#include "game/frontend/fight_hud.h"

#include "game/framework/task.h"
#include "game/frontend/hud_sprites.h"
#include "game/frontend/task_spawning.h"

namespace game::frontend {

namespace {
// Where a falling piece starts and how large it is drawn.
constexpr GuestAddress kPieceLayoutBias = 0x82006934;
constexpr GuestAddress kPieceOffsetScale = 0x820007D8;
constexpr GuestAddress kPieceOffsetBase = 0x82008704;
constexpr GuestAddress kPieceOffsetMirror = 0x820007E8;
constexpr GuestAddress kPieceScaleStep = 0x8200413C;
constexpr GuestAddress kPieceScaleBase = 0x82013EBC;
constexpr int32_t kPieceStartDrop = 1;
constexpr int32_t kPieceStartFade = 3;
}  // namespace

GUEST_PENDING_AT(0x821E6E70, BuildHud, (GuestAddress hud, int32_t rosterFlag), hud, rosterFlag);
GUEST_PENDING_AT(0x821E6678, SetSideCharacter, (GuestAddress hud, int32_t side, int32_t character, int32_t variant),
                 hud, side, character, variant);
GUEST_PENDING_AT(0x821E71A8, SetHudRoster,
                 (GuestAddress hud, int32_t side, int32_t count, GuestAddress codes, GuestAddress variants), hud, side,
                 count, codes, variants);
GUEST_PENDING_AT(0x821E5D80, SetHudWinCount, (GuestAddress hud, int32_t side, int32_t wins), hud, side, wins);
GUEST_PENDING_AT(0x821E5820, SpawnRosterPreviewRow,
                 (GuestAddress parent, int32_t priority, GuestAddress position, int32_t side, int32_t count,
                  GuestAddress codes, GuestAddress variants),
                 parent, priority, position, side, count, codes, variants);

// ---- reached by the fighters' progress, life and lists ----
GUEST_PENDING_AT(0x821E5E58, AddHudWin, (GuestAddress hud, int32_t side), hud, side);
GUEST_PENDING_AT(0x821E4510, ClearHistoryRow, (GuestAddress row), row);
GUEST_PENDING_AT(0x821E44E8, SetHistoryRowSide, (GuestAddress row, int32_t side), row, side);
GUEST_PENDING_AT(0x821E54B0, PushHistoryIcon, (GuestAddress row, int32_t code), row, code);
GUEST_PENDING_AT(0x821E6C10, SetMarkerSlots, (GuestAddress hud, int32_t side, int32_t slots), hud, side, slots);

// ---- health changes ----

void ShowHealthChange(GuestAddress panelAddress, uint32_t /*word2*/, int32_t kind, uint32_t /*word4*/,
                      uint32_t /*word5*/, uint32_t /*word6*/, float fraction) {
    // Departure from the console, which read the panel's words at address
    // 0 when given no panel: no panel, no change.
    if (panelAddress == 0) return;
    GuestPtr<SidePanel> panel(panelAddress);
    GuestPtr<SpriteTask> bar = panel->bar;
    if (!panel->frame || !bar || !panel->pulse) return;
    if (static_cast<uint32_t>(kind) - kHealthChangeFade > 1u) return;
    GuestPtr<framework::TaskNode> spawned =
        SpawnTaskWithBaseVtable(GuestPtr<framework::TaskNode>(panelAddress), 0, 0, kHealthPieceTagAddress, 0, 0, 0);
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

}  // namespace game::frontend

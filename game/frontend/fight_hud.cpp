// The fight HUD's entry points.
#include "game/frontend/fight_hud.h"

namespace game::frontend {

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

// ---- reached by the fighters' life step ----
GUEST_PENDING_AT(0x821E6008, ShowHealthChange,
                 (GuestAddress panel, uint32_t word2, int32_t kind, uint32_t word4, uint32_t word5, uint32_t word6,
                  float fraction),
                 panel, word2, kind, word4, word5, word6, fraction);

// ---- reached by the next match's set-up ----
GUEST_PENDING_AT(0x821E3858, SetBarSpan, (GuestAddress bar, float start, float end), bar, start, end);

}  // namespace game::frontend

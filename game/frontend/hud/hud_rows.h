// The fight HUD's rows: the win-marker slot order, the history row, the marker
// shade, the roster preview icons and rows, the win counts and the side panels.
#pragma once

#include <cstdint>

#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "guest/kit.h"

namespace game::frontend::hud {

// While the screen scale is on, an x is remapped to (x - bias) * scale.
float RemapX(float x);

// The texture set of entry 1 of the loaded offset-table block (a new holder),
// or 0 when no block is loaded.
GuestAddress LoadTextureSetOfBlock();

// A piece spawned under `parent` (flags 0, the tag ignored), or 0.
GuestPtr<SpriteTask> SpawnPiece(GuestAddress parent, int32_t priority, GuestAddress tag);

}  // namespace game::frontend::hud

namespace game::frontend {

// The marker that shows row position `position` of a side: the slot itself
// in normal mode; in roster mode the defeated fighters first (from the last
// slot back), then the current one (slot 0), then the waiting ones. 0 for
// none, and outside sides 0..1 and positions 0..7.
GuestAddress GetRoundMarker(GuestPtr<HudTask> hud, int32_t side, int32_t position);  // guest 0x821E35F8

void LayoutHistoryRow(GuestPtr<HistoryRow> row, float x, float y, float scale);  // guest 0x821E4390
void UpdateHistoryCountLabel();                                                  // guest 0x821E4540

GuestAddress InitMarkerShade(GuestPtr<SpriteTask> node, uint32_t side, GuestAddress holder, float x,
                             float y);                                                 // guest 0x821E5208
void InitHistoryRow(GuestPtr<HistoryRow> row, GuestAddress holder, float x, float y);  // guest 0x821E5360
void InitRosterPreviewIcon(GuestPtr<SpriteTask> icon, GuestAddress position, uint32_t side, int32_t code,
                           int32_t variant, uint32_t mode, float value);  // guest 0x821E5680
// The preview icon's end routine: releases and frees the icon's own set.
void EndRosterPreviewIcon(GuestPtr<framework::TaskNode> node);                      // address unknown
void LayoutRosterRow(GuestPtr<HudTask> hud, int32_t side);                          // guest 0x821E5B00
void InitSidePanel(GuestPtr<SidePanel> panel, uint32_t side, GuestAddress holder);  // guest 0x821E5F28

// Normal mode: lights a side's first `wins` markers. Roster mode: `wins` of
// the other side's fighters are defeated. Also called ProcessOtherSideEntries.
void SetHudWinCount(GuestAddress hud, int32_t side, int32_t wins);  // guest 0x821E5D80
// The icons of a side's roster after its first fighter, in one row or two,
// under `parent`. Also called ReceivePairList.
void SpawnRosterPreviewRow(GuestAddress parent, int32_t priority, GuestAddress position, int32_t side, int32_t count,
                           GuestAddress codes, GuestAddress variants);  // guest 0x821E5820

// Counts one more win for a side. Also called AdvanceHudCounter.
void AddHudWin(GuestAddress hud, int32_t side);  // guest 0x821E5E58
// The history row: hide its icons and zero its count, choose its side, add an
// icon. Also called ResetHudList.
void ClearHistoryRow(GuestAddress row);                  // guest 0x821E4510
void SetHistoryRowSide(GuestAddress row, int32_t side);  // guest 0x821E44E8 (also called SetHudListOwner)
void PushHistoryIcon(GuestAddress row, int32_t code);    // guest 0x821E54B0 (also called AddHudListEntry)

}  // namespace game::frontend

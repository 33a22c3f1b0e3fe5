// The fight HUD as the scene flow reaches it: its task word and the entry
// points that set it up for a match.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// The fight HUD's task node, 0 when there is none. Also called HudTaskPointer.
inline constexpr GuestAddress kHudTaskPointerAddress = 0x8257D99C;
inline GuestAddress HudTask() { return Load32(kHudTaskPointerAddress); }
// Byte of the HUD node that mirrors the scene's fight-live flag.
inline constexpr uint32_t kHudFightLiveOffset = 0x150;
// Words of the HUD node leading to the side panels and to the timer panel.
inline constexpr uint32_t kHudSidePanelOffset[2] = {0xF8, 0xFC};
inline constexpr uint32_t kHudTimerPanelOffset = 0x100;
inline constexpr uint32_t kHudTimerValueOffset = 0xC0;  // float in the timer panel: the number shown
// A side panel's pulse piece (its word +0x58) and the piece's state word.
inline constexpr uint32_t kHudPanelPulseOffset = 0x58;
inline constexpr uint32_t kHudPulseStateOffset = 0xC0;
// The HUD node's history row, and the row's count word (the entries recorded).
inline constexpr uint32_t kHudHistoryRowOffset = 0x14C;
inline constexpr uint32_t kHistoryRowCountOffset = 0x6C;

// The HUD's layout record: the layout offsets and the layout value that the
// HUD adds into its positions; the scene flow's debug labels read it too.
struct HudLayoutRecord {
    uint8_t pad_00[40];     // +0x00
    be<float> offsetX;      // +0x28
    be<float> offsetY;      // +0x2C
    be<float> offsetC;      // +0x30
    be<float> offsetD;      // +0x34
    be<float> layoutValue;  // +0x38
};
static_assert(offsetof(HudLayoutRecord, offsetX) == 40 && offsetof(HudLayoutRecord, layoutValue) == 56);
static_assert(sizeof(HudLayoutRecord) == 60);
inline constexpr GuestAddress kHudLayoutAddress = 0x82577CB0;
inline GuestPtr<HudLayoutRecord> HudLayout() { return GuestPtr<HudLayoutRecord>(kHudLayoutAddress); }

// ---- entry points (not built yet) ----
// Also called SetupFightHud.
void BuildHud(GuestAddress hud, int32_t rosterFlag);  // guest 0x821E6E70
// Also called SetupHudSide.
void SetSideCharacter(GuestAddress hud, int32_t side, int32_t character, int32_t variant);  // guest 0x821E6678
// Also called ReceiveFighterPairList.
void SetHudRoster(GuestAddress hud, int32_t side, int32_t count, GuestAddress codes,
                  GuestAddress variants);  // guest 0x821E71A8
// Also called ProcessOtherSideEntries.
void SetHudWinCount(GuestAddress hud, int32_t side, int32_t wins);  // guest 0x821E5D80
// Also called ReceivePairList.
void SpawnRosterPreviewRow(GuestAddress parent, int32_t priority, GuestAddress position, int32_t side, int32_t count,
                           GuestAddress codes, GuestAddress variants);  // guest 0x821E5820

// ---- reached by the fighters' progress, life and lists (not built yet) ----
// Counts one more win for a side. Also called AdvanceHudCounter.
void AddHudWin(GuestAddress hud, int32_t side);  // guest 0x821E5E58
// The history row: hide its icons and zero its count, choose its side, add an
// icon. Also called ResetHudList, SetHudListOwner and AddHudListEntry.
void ClearHistoryRow(GuestAddress row);                  // guest 0x821E4510
void SetHistoryRowSide(GuestAddress row, int32_t side);  // guest 0x821E44E8
void PushHistoryIcon(GuestAddress row, int32_t code);    // guest 0x821E54B0
// Sets the number of win-marker slots of a side. Also called ShowRoundMarkers.
void SetMarkerSlots(GuestAddress hud, int32_t side, int32_t slots);  // guest 0x821E6C10

// ---- reached by the fighters' life step (not built yet) ----
// Shows a change of a fighter's life on its side panel: kinds 2 and 3 leave
// the lost part of the bar behind as a falling piece. The second, fourth,
// fifth and sixth words are passed but not read (the life step passes the
// fighter index + 62 as the sixth). Also called UpdateLifeGauge.
void ShowHealthChange(GuestAddress panel, uint32_t word2, int32_t kind, uint32_t word4, uint32_t word5,
                      uint32_t word6, float fraction);  // guest 0x821E6008

// ---- reached by the next match's set-up (not built yet) ----
// Sets the span a bar draws, as fractions of its length. Also called SetGauge.
void SetBarSpan(GuestAddress bar, float start, float end);  // guest 0x821E3858

}  // namespace game::frontend

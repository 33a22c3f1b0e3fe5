// The fight HUD's sprites: every visible piece of the HUD is a task node whose
// work area is a sprite list of one entry, drawn by the task runner's kind-2
// hook. The set-up routines fill a freshly spawned node for each kind of
// piece; the kinds' per-frame routines (the node's routine word, called by the
// common descriptor) animate them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/materials/texture_sets.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "game/records/vectors.h"
#include "game/render/draw/sprite_recorders.h"
#include "guest/kit.h"
#include "game/frontend/hud/fight_hud.h"

namespace game::frontend {

struct HudTask;
struct SidePanel;

// ---- records -------------------------------------------------------------------

// The kind words at +0xC0 of a health bar or of a falling piece of one.
struct HealthBarState {
    be<uint32_t> side;       // +0xC0  0: the span runs toward smaller x from the origin
    be<float> start;         // +0xC4  start fraction
    be<float> end;           // +0xC8  end fraction
    be<float> clock;         // +0xCC  piece clock
    be<float> restY;         // +0xD0  the y a piece drops from
    be<float> originX;       // +0xD4  the bar's inner end
    be<int32_t> pieceState;  // +0xD8  0 idle, 1 start drop, 2 dropping, 3 start fade, 4 fading
};
static_assert(sizeof(HealthBarState) == 28);

// The kind words at +0xC0 of the round timer.
struct TimerState {
    be<float> value;       // +0xC0  the time shown (also called RoundTimerValue)
    be<float> blinkPhase;  // +0xC4  in turns
};
static_assert(sizeof(TimerState) == 8);

// The kind words at +0xC0 of a panel's colour-pulse piece.
struct ColourPulseState {
    be<int32_t> mode;  // +0xC0  1: pulsing, anything else: plain white
    be<float> phase;   // +0xC4  in turns, kept in [0, 1)
};
static_assert(sizeof(ColourPulseState) == 8);

// The kind words at +0xC0 of a win marker (a RoundMarker: one slot of a
// side's marker row).
struct RoundMarker {
    be<int32_t> state;                          // +0xC0  0 hidden, 1 shown, 2 start lighting, 3 lighting,
                                                //        4 lit, 5 defeated burst, 7 defeated, 8 remove
    be<float> clock;                            // +0xC4  0 when the lighting effects start
    be<uint32_t> rosterFlag;                    // +0xC8  the HUD's, at set-up
    uint8_t pad_CC[4];                          // +0xCC
    be<uint32_t> side;                          // +0xD0  nonzero: side 1, whose icons are mirrored
    be<uint32_t> sizeFlag;                      // +0xD4  nonzero: the large size
    be<GuestAddress> staticOverlay;             // +0xD8  effect children, 0: none
    be<GuestAddress> fadeOverlay;               // +0xDC
    be<GuestAddress> pulseOverlay;              // +0xE0
    be<GuestAddress> shade;                     // +0xE4  roster mode, under the HUD; scaled with the marker
    be<GuestAddress> burst;                     // +0xE8
    GuestPtr<render::TextureSetHolder> holder;  // +0xEC
};
static_assert(offsetof(RoundMarker, clock) == 4 && offsetof(RoundMarker, rosterFlag) == 8);
static_assert(offsetof(RoundMarker, side) == 16 && offsetof(RoundMarker, sizeFlag) == 20);
static_assert(offsetof(RoundMarker, staticOverlay) == 24 && offsetof(RoundMarker, pulseOverlay) == 32);
static_assert(offsetof(RoundMarker, shade) == 36 && offsetof(RoundMarker, burst) == 40);
static_assert(offsetof(RoundMarker, holder) == 44 && sizeof(RoundMarker) == 48);

// The kind words at +0xC0 of a roster preview icon: the texture set it loads
// and owns.
struct RosterPreviewIcon {
    GuestPtr<render::TextureSetHolder> ownTextures;  // +0xC0  released by its end routine
};
static_assert(sizeof(RosterPreviewIcon) == 4);

// A HUD piece: the whole task node, overlaid by a sprite list whose entry
// array is the node's own entry.
struct SpriteTask {
    // The task node's own words: the common descriptor or the pop sprite's own, flags 0x0302 (kind 2, holdable,
    // unhookable), wordB the per-kind update routine or 0, command 1 ends the piece.
    framework::TaskHeader header;                 // +0x000  the task node's own words
    be<uint32_t> header50;                        // +0x50  0
    be<uint32_t> header54;                        // +0x54  1, or 2 for the overlays that fade or pulse
    be<uint16_t> entryCount;                      // +0x58  1
    uint8_t mode;                                 // +0x5A  2
    uint8_t byte5B;                               // +0x5B  0
    GuestPtr<render::SpriteEntry> entries;        // +0x5C  the node's own entry
    be<GuestAddress> corners;                     // +0x60  four corner vectors, or 0
    GuestPtr<render::TextureSetHolder> textures;  // +0x64
    uint8_t textureIndex;                         // +0x68
    uint8_t byte69;                               // +0x69  1 (0 for the pop sprite)
    uint8_t byte6A;                               // +0x6A  0
    uint8_t byte6B;                               // +0x6B  0
    uint8_t byte6C;                               // +0x6C
    uint8_t byte6D;                               // +0x6D  0
    uint8_t pad_6E[2];                            // +0x6E
    render::SpriteEntry entry;                    // +0x70
    union {                                       // +0xC0  by kind
        framework::Float4 ownCorners[4];          // top-left, top-right, bottom-left, bottom-right
        HealthBarState bar;
        TimerState timer;
        ColourPulseState pulse;
        be<float> clock;  // fade clock, alpha-pulse phase
        RoundMarker marker;
        RosterPreviewIcon preview;
    };
    be<uint32_t> word100;   // +0x100  side, character code, pop frame counter
    be<uint32_t> word104;   // +0x104  region index, the pop sprite's size word
    uint8_t pad_108[0x98];  // +0x108
};
static_assert(offsetof(SpriteTask, header) == 0);
static_assert(offsetof(SpriteTask, header50) == framework::kTaskWorkOffset);
static_assert(offsetof(SpriteTask, header54) == offsetof(render::SpriteList, commandWord));
static_assert(offsetof(SpriteTask, entryCount) == offsetof(render::SpriteList, entryCount));
static_assert(offsetof(SpriteTask, mode) == offsetof(render::SpriteList, commitOptions));
static_assert(offsetof(SpriteTask, entries) == offsetof(render::SpriteList, entries));
static_assert(offsetof(SpriteTask, corners) == offsetof(render::SpriteList, uvTable));
static_assert(offsetof(SpriteTask, textures) == offsetof(render::SpriteList, texture));
static_assert(offsetof(SpriteTask, textureIndex) == offsetof(render::SpriteList, level));
static_assert(offsetof(SpriteTask, byte69) == 105 && offsetof(SpriteTask, byte6D) == 109);
static_assert(offsetof(SpriteTask, entry) == sizeof(render::SpriteList));
static_assert(offsetof(SpriteTask, ownCorners) == 192 && offsetof(SpriteTask, word100) == 256);
static_assert(offsetof(SpriteTask, marker) == 192 && offsetof(SpriteTask, preview) == 192);
static_assert(offsetof(SpriteTask, word104) == 260);
static_assert(sizeof(SpriteTask) == sizeof(framework::TaskNode));

// Node offsets of the entry's fields the HUD drives.
inline constexpr uint32_t kSpriteEntryOffset = offsetof(SpriteTask, entry);
inline constexpr uint32_t kSpriteKindOffset = offsetof(SpriteTask, ownCorners);

// The entry's colour: four floats in place.
inline GuestPtr<framework::Float4> EntryColour(GuestPtr<render::SpriteEntry> entry) {
    return GuestPtr<framework::Float4>(entry.Address() + offsetof(render::SpriteEntry, colour));
}

// A side panel: the container task of a side's frame, health bar and pulse
// piece, with the HUD's texture set. It draws nothing itself.
struct SidePanel {
    framework::TaskHeader header;                 // +0x000  the task node's own words: flags 0x0300, wordB 0
    GuestPtr<SpriteTask> frame;                   // +0x50
    GuestPtr<SpriteTask> bar;                     // +0x54
    GuestPtr<SpriteTask> pulse;                   // +0x58
    GuestPtr<render::TextureSetHolder> textures;  // +0x5C
};
static_assert(offsetof(SidePanel, header) == 0);
static_assert(offsetof(SidePanel, frame) == 80 && offsetof(SidePanel, bar) == 84);
static_assert(offsetof(SidePanel, pulse) == 88 && offsetof(SidePanel, textures) == 92);
static_assert(sizeof(SidePanel) == 96);

// The history row: up to seven character icons of the characters met, and
// the count of them printed beside the icons from eight on.
struct HistoryRow {
    framework::TaskHeader header;   // +0x000  the task node's own words: flags 0x0300, wordB UpdateHistoryCountLabel
    GuestPtr<SpriteTask> icons[7];  // +0x50  slot 0 first, 0: none
    be<int32_t> count;              // +0x6C  codes pushed, not capped at 7
    be<uint32_t> side;              // +0x70  0 or 1
    be<float> x;                    // +0x74
    be<float> y;                    // +0x78
    be<float> scale;                // +0x7C
    be<float> labelScale;           // +0x80  1
};
static_assert(offsetof(HistoryRow, header) == 0);
static_assert(offsetof(HistoryRow, icons) == 80 && offsetof(HistoryRow, count) == 108);
static_assert(offsetof(HistoryRow, side) == 112 && offsetof(HistoryRow, x) == 116);
static_assert(offsetof(HistoryRow, scale) == 124 && offsetof(HistoryRow, labelScale) == 128);
static_assert(sizeof(HistoryRow) == 132);

// ---- game-image data, read where the image keeps it -----------------------------

inline constexpr GuestAddress kTextureSizeScaleAddress = image::kHalf;    // texels to screen units
inline constexpr GuestAddress kPortraitRegionsAddress = 0x8252ED38;       // 12-byte entries: u, v, width
inline constexpr GuestAddress kHistoryIconTableAddress = 0x8252EBE8;      // 33 words by character code
inline constexpr GuestAddress kMarkerIconTableAddress = 0x8252EC70;       // 33 rows of 6 signed bytes
inline constexpr GuestAddress kTimerCornersAddress = 0x8252EEC8;          // written by InitTimerDisplay
inline constexpr GuestAddress kMarkerCornerTableAddress = 0x825A18A0;     // MarkerCornerTable, 64 bytes
inline constexpr GuestAddress kCurrentHudTextureSetAddress = 0x825A18E0;  // CurrentHudTextureSet
inline constexpr int32_t kCharacterCodeCount = 33;
inline constexpr int32_t kMarkerVariantCount = 6;
inline constexpr uint8_t kNoMarkerIconTexture = 114;
inline constexpr uint8_t kPopSpriteTexture = 115;
inline constexpr uint16_t kHudSpriteFlags = 0x0302;
inline constexpr uint16_t kHudHiddenFlags = framework::kTaskHold | framework::kTaskUnhook;

// ---- shared routines -------------------------------------------------------------

// Texture `index` of a holder in screen units: its texel size (32 x 32 when
// there is no holder or texture) times the image's scale.
void GetScaledTextureSize(GuestPtr<be<float>> widthOut, GuestPtr<be<float>> heightOut, GuestAddress holder,
                          uint32_t index);                                   // guest 0x821E3550
void UpdateHudTask();                                                        // guest 0x821E35D0
void SetHudAlpha(GuestPtr<HudTask> hud, float alpha);                        // guest 0x821E3680
void SetCornersFromRegionTable(GuestPtr<SpriteTask> node, uint32_t region);  // guest 0x821E3700
void UpdateColourPulse();                                                    // guest 0x821E37B8
// SetBarSpan (0x821E3858) is declared in fight_hud.h.
void UpdateHealthBar();                                                                    // guest 0x821E3950
void UpdateTimerDisplay();                                                                 // guest 0x821E3A80
void SetMarkerIcon(GuestPtr<SpriteTask> node, uint32_t code, int32_t variant);             // guest 0x821E3CF8
void InitStaticOverlay(GuestPtr<SpriteTask> node, float x, float y, GuestAddress holder);  // guest 0x821E3DB8
void UpdateFadeInOut();                                                                    // guest 0x821E3E88
void UpdateAlphaPulse();                                                                   // guest 0x821E3F10
void FitEntryScale(GuestPtr<SpriteTask> node, uint32_t flag);                              // guest 0x821E3F78
// `sizeWord` is the address of the word that picks the pop sprite's size.
void InitPopSprite(GuestPtr<SpriteTask> node, GuestAddress sizeWord, float x, float y,
                   GuestAddress holder);          // guest 0x821E3FC8
void UpdatePopSprite(GuestPtr<SpriteTask> node);  // guest 0x821E4110
void InitHistoryIcon(GuestPtr<SpriteTask> node, int32_t code, float x, float y,
                     GuestAddress holder);                                                 // guest 0x821E46D8
void InitSideCornerSprite(GuestPtr<SpriteTask> node, uint32_t side, GuestAddress holder);  // guest 0x821E4A48
void LayoutSidePanel(GuestPtr<SidePanel> panel, float x, float y, float scale);            // guest 0x821E4AE8
void HudEmptyRoutineA();                                                                   // guest 0x821E4BB8
void InitPanelFrame(GuestPtr<SpriteTask> node, uint32_t side, GuestAddress holder);        // guest 0x821E4BC0
void InitPanelPulse(GuestPtr<SpriteTask> node, GuestAddress holder);                       // guest 0x821E4D08
void InitHealthBar(GuestPtr<SpriteTask> node, uint32_t side, GuestAddress holder);         // guest 0x821E4DE0
void InitTimerDisplay(GuestPtr<SpriteTask> node, GuestAddress holder);                     // guest 0x821E4ED0
void FitMarkerScale(GuestPtr<SpriteTask> node, uint32_t flag);                             // guest 0x821E4FE8
void HudEmptyRoutineB();                                                                   // guest 0x821E5030
void InitFadeOverlay(GuestPtr<SpriteTask> node, float x, float y, GuestAddress holder);    // guest 0x821E5038
void InitPulseOverlay(GuestPtr<SpriteTask> node, float x, float y, GuestAddress holder);   // guest 0x821E5120

// Sets the span a bar draws, as fractions of its length: the end is clamped
// to [0, 1] (NaN reads as 0), the start is not; an end below the least
// visible one hides the bar. Also called SetGauge.
void SetBarSpan(GuestAddress bar, float start, float end);  // guest 0x821E3858

}  // namespace game::frontend

// The menu flow's own drawing: tinted panel quads, rectangle outlines, the
// pulsing link arrow, the notice that offers an unlocked item, and the
// setters that place and fade the picture objects of its pages.
#pragma once

#include <cstdint>

#include "game/frontend/menus/menu_sprites.h"
#include "guest/kit.h"

namespace game::frontend {

// The menu sprite's fields the setters write (MenuSpriteRecord owns them).
inline constexpr uint32_t kScreenObjectX = offsetof(MenuSpriteRecord, x);                    // float
inline constexpr uint32_t kScreenObjectY = offsetof(MenuSpriteRecord, y);                    // float
inline constexpr uint32_t kScreenObjectOpacity = offsetof(MenuSpriteRecord, colour) + 3;     // byte 0..255
inline constexpr uint32_t kScreenObjectFadeActive = offsetof(MenuSpriteRecord, fadeActive);  // 1 while a fade runs
inline constexpr uint32_t kScreenObjectFadeValue = offsetof(MenuSpriteRecord, fadeValue);    // float
inline constexpr uint32_t kScreenObjectFadeTarget = offsetof(MenuSpriteRecord, fadeTarget);  // float
inline constexpr uint32_t kScreenObjectFadeStep = offsetof(MenuSpriteRecord, fadeStep);      // float per frame

// The link arrow task's work area.
struct ArrowMarkerWork {
    be<float> x;            // +0x00
    be<float> y;            // +0x04
    uint8_t pad_08[4];      // +0x08
    be<float> phase;        // +0x0C
    be<int32_t> direction;  // +0x10  0 up, 1 down, 2 left, 3 right
};
static_assert(offsetof(ArrowMarkerWork, phase) == 12 && offsetof(ArrowMarkerWork, direction) == 16);

// The opacity byte of a 0..1 opacity (clamped first).
uint32_t ScreenObjectOpacityByte(float opacity);

// A quad in style 0 (shaded top to bottom), 1 (flat), 2 (fading to the
// right) or 3 (black); any other style draws nothing.
void DrawMenuPanelQuad(float x, float y, float width, float height, int32_t style);  // guest 0x821309C0
// Also called PlaceMenuSprite.
void SetScreenObjectPlacement(GuestAddress object, float x, float y, float opacity);  // guest 0x82130EC0
// Answers the object. Also called SetMenuSpriteAlpha.
GuestAddress SetScreenObjectOpacity(GuestAddress object, float opacity);  // guest 0x82130F18
// Starts a fade from `from` to `to` (clamped to 0..1) over `frames` frames;
// 0 frames or fewer takes the target at once. Also called StartSpriteFade.
void StartElementFade(GuestAddress object, float from, float to, int32_t frames);  // guest 0x82130F68
// The link arrow task's update. Also called UpdateLinkArrowTask.
void UpdateArrowMarkerTask();  // guest 0x82131A58
// Also called DrawPurchaseConfirmBox.
void DrawUnlockNoticePanel(float xOffset, int32_t item);                                      // guest 0x821320B0
void DrawRectOutline(float x, float y, float z, float width, float height, uint32_t colour);  // guest 0x821326A8

}  // namespace game::frontend

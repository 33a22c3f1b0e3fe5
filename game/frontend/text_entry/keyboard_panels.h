// The on-screen keyboard's two panels: the keyboard (47 keys, the cursor and
// the captions) and the text field (the text, a caret and the length
// markers). Both are children of a text entry and read its fields; their
// work areas begin with their state word (0 created, 1 fading in, 2 open,
// 3 active, 4 fading out, 5 closed).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"

#include "guest/kit.h"

namespace game::frontend {

using guest::be;
using guest::GuestAddress;
using guest::GuestPtr;

// ---- the keyboard panel ----------------------------------------------------------

inline constexpr int32_t kKeyboardSprites = 50;
// Sprites: 0 the background, 1..44 the character keys (display index + 1),
// 45 Backspace, 46 Space, 47 End, 48 the End marker, 49 the key cursor.
inline constexpr int32_t kKeyboardBackground = 0, kKeyboardEndMarker = 48, kKeyboardCursor = 49;

struct KeyboardPanel {
    be<uint32_t> state;                      // +0
    be<float> timer;                         // +4: frames since the last SetKeyboardState
    be<float> fade;                          // +8
    be<float> x, y, z;                       // +12
    be<uint32_t> sprites[kKeyboardSprites];  // +24: ScreenSprite work areas
    be<uint32_t> node;                       // +224
    be<uint32_t> ownerSlot;                  // +228
};
static_assert(offsetof(KeyboardPanel, fade) == 8 && offsetof(KeyboardPanel, z) == 20);
static_assert(offsetof(KeyboardPanel, sprites) == 24 && offsetof(KeyboardPanel, node) == 224);
static_assert(offsetof(KeyboardPanel, ownerSlot) == 228 && sizeof(KeyboardPanel) == 232);

// Constants and texts of the game image whose places are not known, by role;
// 0 until the loader or a test fills them (a format of 0 is not printed).
struct KeyboardPanelImageData {
    float fadeMax = 0, fadeStep = 0;
    float backgroundX = 0, backgroundY = 0, backgroundWidth = 0, backgroundHeight = 0;
    float gridX = 0, gridY = 0, keyStep = 0, keyDepth = 0;
    float specialColumnX = 0, endKeyY = 0, endMarkerX = 0, endMarkerY = 0;
    float keySize = 0, wideKeyWidth = 0, endKeyHeight = 0;
    float highlightScale = 0, wideHighlightScale = 0, tallHighlightScale = 0, highlightTint = 0;
    float cursorWidthCharacter = 0, cursorWidthSpecial = 0, cursorHeightEnd = 0, cursorHeightOther = 0;
    float cursorSizeScale = 0, cursorDepth = 0;
    float labelX = 0, captionX = 0, captionOffset1 = 0, captionOffset2 = 0;
    double styleValue1 = 0, styleValue2 = 0, styleValue3 = 0;  // l1, l2 of format 4; l3 of format 6
    GuestAddress listTable = 0;
    GuestAddress formats[6] = {};  // formats 1..6
    GuestAddress characterFormat = 0, backspaceFormat = 0, spaceFormat = 0, endFormat = 0, stringFormat = 0;
};
inline KeyboardPanelImageData g_keyboardPanelImageData;

// The caption texts printed right of the special keys.
inline constexpr uint32_t kKeyboardCaptionTexts[4] = {0x0800005Du, 0x0800005Eu, 0x0800005Fu, 0x08000060u};

// The sprite index minus one of key k: row x 11 + column for a character key
// (k = column x 4 + row), k itself for the special keys.
inline constexpr int32_t KeyDisplayIndex(int32_t k) { return k < 44 ? (k % 4) * 11 + k / 4 : k; }

// The panel's work area, or 0 when a task could not be made (a partly built
// panel ends with the sprites it made).
GuestAddress CreateKeyboardPanel(GuestAddress parent, int32_t priority, GuestAddress ownerSlot, float x, float y,
                                 float z);
void SetKeyboardState(GuestAddress panel, uint32_t state);
// Clears the highlight of the key at the controller's previousCursor.
void ClearKeyHighlight(GuestAddress panel);
// Sets the fade of sprites first..last (nothing when last < first).
void SetKeyboardAlphaRange(GuestPtr<KeyboardPanel> panel, int32_t first, int32_t last, float alpha);
void UpdateKeyboardPanel(GuestPtr<framework::TaskNode> node);
void EndKeyboardPanel(GuestPtr<framework::TaskNode> node);
void BindKeyboardTextures(GuestPtr<KeyboardPanel> panel, GuestAddress resource);
void SizeKeyboardSprites(GuestPtr<KeyboardPanel> panel);
void LayoutKeyboard(GuestPtr<KeyboardPanel> panel, float x, float y, float z);
void DrawKeyboardText(GuestPtr<KeyboardPanel> panel);
void UpdateKeyboardCursor(GuestPtr<KeyboardPanel> panel);
void MarkKeyboardTextures(GuestPtr<KeyboardPanel> panel);

// ---- the text field panel -------------------------------------------------------------

struct TextFieldPanel {
    be<uint32_t> state;      // +0
    be<float> timer;         // +4
    be<float> fade;          // +8
    be<float> x, y, z;       // +12
    be<int32_t> capacity;    // +24: the controller's maxLength at creation
    be<uint32_t> box;        // +28: ScreenSprite
    be<uint32_t> caret;      // +32: ScreenSprite
    be<uint32_t> node;       // +36
    be<uint32_t> ownerSlot;  // +40
};
static_assert(offsetof(TextFieldPanel, capacity) == 24 && offsetof(TextFieldPanel, box) == 28);
static_assert(offsetof(TextFieldPanel, node) == 36 && sizeof(TextFieldPanel) == 44);

inline constexpr int32_t kShortTextField = 4;  // a capacity up to this is a short field
inline constexpr uint32_t kMarkerCurrent = 0xFF0000FF, kMarkerFilled = 0x00FF00FF, kMarkerFree = 0xFFFFFFFF;

// Constants and texts of the game image whose places are not known, by role;
// 0 until the loader or a test fills them (a format of 0 is not printed).
struct TextFieldImageData {
    float shortBoxWidth = 0, longBoxWidth = 0, boxHeight = 0, shortBoxX = 0, longBoxX = 0, boxFactor = 0;
    float fadeStep = 0, textX = 0, textY = 0, markerRowY = 0, caretX = 0, caretY = 0, caretDepth = 0, keySize = 0;
    GuestAddress listTable = 0;
    GuestAddress headFormat = 0, markerHeadFormat = 0, characterFormat = 0, maskFormat = 0, markerFormat = 0;
};
inline TextFieldImageData g_textFieldImageData;

// The texture resource of the screen that owns the panel at `node`: the word
// +36 of the owner four levels up (panel, text entry, slot group child, slot
// group, owner); 0 when a level or the word is missing.
GuestAddress FindPanelTextureResource(GuestAddress node);

GuestAddress CreateTextFieldPanel(GuestAddress parent, int32_t priority, GuestAddress ownerSlot, float x, float y,
                                  float z);
void SetTextFieldState(GuestAddress panel, uint32_t state);
void SetTextFieldAlphaRange(GuestAddress panel, int32_t first, int32_t last, float alpha);
void UpdateTextFieldPanel(GuestPtr<framework::TaskNode> node);
void EndTextFieldPanel(GuestPtr<framework::TaskNode> node);
void DrawTextFieldText(GuestPtr<TextFieldPanel> panel);
void UpdateTextFieldCaret(GuestPtr<TextFieldPanel> panel);
void MarkTextFieldTextures(GuestPtr<TextFieldPanel> panel);

}  // namespace game::frontend

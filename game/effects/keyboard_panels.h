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

namespace game::effects {

using guest::be;
using guest::GuestAddress;
using guest::GuestPtr;

// The panel's work area, or 0 when a task could not be made. (Not built yet.)
GuestAddress CreateKeyboardPanel(GuestAddress parent, int32_t priority, GuestAddress ownerSlot, float x, float y,
                                 float z);
void SetKeyboardState(GuestAddress panel, uint32_t state);  // (not built yet)
// Clears the highlight of the key at the controller's previousCursor. (Not built yet.)
void ClearKeyHighlight(GuestAddress panel);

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

}  // namespace game::effects

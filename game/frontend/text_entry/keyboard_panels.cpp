// The keyboard and text field panels.
#include "game/frontend/text_entry/keyboard_panels.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "game/camera/camera_node.h"
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/text_entry/entry_screen_tasks.h"
#include "game/frontend/text_entry/screen_sprites.h"
#include "game/frontend/text_entry/text_entry.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/lobby/message_text.h"
#include "game/framework/task.h"
#include "zuk/log.h"

namespace game::frontend {

using namespace guest;
using framework::TaskNode;

namespace {

constexpr uint32_t kWork = framework::kTaskWorkOffset;

uint64_t VariadicFloat(float v) { return std::bit_cast<uint64_t>(static_cast<double>(v)); }

GuestPtr<ScreenSprite> Sprite(uint32_t work) { return GuestPtr<ScreenSprite>(work); }

// The controller whose child the panel at `node` is.
GuestPtr<TextEntry> ControllerOfNode(GuestAddress node) {
    const GuestAddress parent = node != 0 ? GuestPtr<TaskNode>(node)->parent.Address() : 0;
    return GuestPtr<TextEntry>(parent != 0 ? parent + kWork : 0);
}
GuestPtr<TextEntry> ControllerOf(GuestPtr<TextFieldPanel> p) { return ControllerOfNode(p->node); }

// The bound of the texture sets made from the resource's data: its loaded
// size, or none when the size is not known.
uint32_t DataSize(GuestPtr<TextureResource> r) { return r->loadedSize != 0u ? uint32_t(r->loadedSize) : 0xFFFFFFFFu; }

void NoResourceOnce() {
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        ZUK_LOG_WARN("game", "text entry panel: the screen has no texture resource; no texture bound");
}

// ---- the keyboard panel's pieces ----

struct KeyboardSpriteRow {
    uint8_t textureIndex, drawClass;
};
// By sprite: background, 44 character keys, Backspace, Space, End, the End marker, the cursor.
constexpr KeyboardSpriteRow KeyboardSpriteRowOf(int32_t i) {
    if (i == kKeyboardBackground) return {3, 0};
    if (i <= 44) return {4, 0};
    if (i <= 46) return {5, 0};
    if (i == 47) return {6, 0};
    if (i == kKeyboardEndMarker) return {9, 0};
    return {10, 1};
}

GuestPtr<ScreenSprite> KeyboardSprite(GuestPtr<KeyboardPanel> p, int32_t i) { return Sprite(p->sprites[i]); }

// The sprite of key `k`, null for a key outside 0..46.
GuestPtr<ScreenSprite> KeySprite(GuestPtr<KeyboardPanel> p, int32_t k) {
    if (k < 0 || k > kKeyEnd) return GuestPtr<ScreenSprite>();
    return KeyboardSprite(p, KeyDisplayIndex(k) + 1);
}

struct KeyboardGrid {
    float x0, y0, step, zk, specialX, endY;
};
KeyboardGrid GridOf(GuestPtr<KeyboardPanel> p) {
    const KeyboardPanelImageData& d = g_keyboardPanelImageData;
    KeyboardGrid g;
    g.x0 = p->x + d.gridX;
    g.y0 = p->y + d.gridY;
    g.step = d.keyStep;
    g.zk = p->z - d.keyDepth;
    g.specialX = g.x0 + 11.0f * g.step;
    g.endY = g.y0 + 2.0f * g.step + d.endKeyY;
    return g;
}

void SetSpritesVisible(GuestPtr<KeyboardPanel> p, int32_t first, int32_t last, uint32_t value) {
    for (int32_t i = first; i <= last; ++i) SetSpriteVisible(KeyboardSprite(p, i), value);
}

}  // namespace

GuestAddress FindPanelTextureResource(GuestAddress node) {
    for (int level = 0; level < 4 && node != 0; ++level) node = GuestPtr<TaskNode>(node)->parent.Address();
    if (node == 0) return 0;
    return Load32(node + kWork + 36);
}

GuestAddress CreateKeyboardPanel(GuestAddress parent, int32_t priority, GuestAddress ownerSlot, float x, float y,
                                 float z) {
    GuestPtr<TaskNode> node =
        framework::SpawnTask(GuestPtr<TaskNode>(parent), kTextEntryTaskFlags, priority, 0, 0,
                             GUEST_ADDRESS_OF(UpdateKeyboardPanel), GUEST_ADDRESS_OF(EndKeyboardPanel));
    if (!node) return 0;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    GuestPtr<KeyboardPanel> p(node.Address() + kWork);
    p->ownerSlot = ownerSlot;
    p->node = node.Address();
    p->state = 0u;
    p->fade = 0.0f;
    for (int32_t i = 0; i < kKeyboardSprites; ++i) p->sprites[i] = 0u;
    for (int32_t i = 0; i < kKeyboardSprites; ++i)
        if (!CreateScreenSprite(node, i, p.Address() + uint32_t(offsetof(KeyboardPanel, sprites) + 4 * i))) {
            node->state = framework::kTaskStateFinish;
            return 0;
        }
    const GuestAddress resource = FindPanelTextureResource(node.Address());
    if (resource != 0) BindKeyboardTextures(p, resource);
    else NoResourceOnce();
    SizeKeyboardSprites(p);
    LayoutKeyboard(p, x, y, z);
    if (ownerSlot != 0) Store32(ownerSlot, p.Address());
    return p.Address();
}
GUEST_ROUTINE(CreateKeyboardPanel);

void SetKeyboardState(GuestAddress panel, uint32_t state) {
    GuestPtr<KeyboardPanel> p(panel);
    switch (state) {
        case 1:
            SetSpritesVisible(p, 0, kKeyboardEndMarker, 1);
            p->fade = 0.0f;
            SetSpriteVisible(KeyboardSprite(p, kKeyboardCursor), 1);
            SetKeyboardAlphaRange(p, kKeyboardCursor, kKeyboardCursor, 0.0f);
            break;
        case 4:
            p->fade = g_keyboardPanelImageData.fadeMax;
            SetSpriteVisible(KeyboardSprite(p, kKeyboardCursor), 0);
            break;
        case 5:
            SetSpritesVisible(p, 0, kKeyboardEndMarker, 0);
            break;
        default:
            break;
    }
    p->state = state;
    p->timer = 0.0f;
}
GUEST_ROUTINE(SetKeyboardState);

void ClearKeyHighlight(GuestAddress panel) {
    GuestPtr<KeyboardPanel> p(panel);
    GuestPtr<TextEntry> e = ControllerOfNode(p->node);
    if (!e) return;
    GuestPtr<ScreenSprite> s = KeySprite(p, e->previousCursor);
    if (!s) return;
    SetSpriteScale(s, 1.0f, 1.0f);
    SetSpriteColour(s, 1.0f, 1.0f, 1.0f);
}
GUEST_ROUTINE(ClearKeyHighlight);

void SetKeyboardAlphaRange(GuestPtr<KeyboardPanel> p, int32_t first, int32_t last, float alpha) {
    for (int32_t i = std::max(first, 0); i <= last && i < kKeyboardSprites; ++i)
        CallRegistered<&camera::SetObjectFloat76>(p->sprites[i], alpha);
}

void UpdateKeyboardPanel(GuestPtr<TaskNode>) {
    GuestPtr<KeyboardPanel> p(framework::Scheduler()->currentWork);
    const KeyboardPanelImageData& d = g_keyboardPanelImageData;
    switch (uint32_t(p->state)) {
        case 1:
            SetKeyboardAlphaRange(p, 0, kKeyboardEndMarker, p->fade);
            if (p->fade >= d.fadeMax) p->state = 2u, p->timer = 0.0f;
            else p->fade = std::min(p->fade + d.fadeStep, d.fadeMax);
            DrawKeyboardText(p);
            break;
        case 2:
            DrawKeyboardText(p);
            break;
        case 3: {
            DrawKeyboardText(p);
            GuestPtr<TextEntry> e = ControllerOfNode(p->node);
            if (!e) break;
            if (e->cursor != e->previousCursor) ClearKeyHighlight(p.Address());
            const int32_t k = e->cursor;
            GuestPtr<ScreenSprite> s = KeySprite(p, k);
            if (!s) break;
            const int32_t shown = KeyDisplayIndex(k);
            float sx = 1.0f, sy = 1.0f;
            if (!(float(e->pressTimer) > 0.0f)) {
                sx = shown < 44 ? d.highlightScale : d.wideHighlightScale;
                sy = shown == kKeyEnd ? d.tallHighlightScale : d.highlightScale;
            }
            SetSpriteScale(s, sx, sy);
            SetSpriteColour(s, 1.0f, d.highlightTint, d.highlightTint);
            UpdateKeyboardCursor(p);
            break;
        }
        case 4:
            SetKeyboardAlphaRange(p, 0, kKeyboardEndMarker, p->fade);
            if (p->fade <= 0.0f) {
                SetSpritesVisible(p, 0, kKeyboardEndMarker, 0);
                p->state = 5u, p->timer = 0.0f;
            } else {
                p->fade = std::max(p->fade - d.fadeStep, 0.0f);
            }
            DrawKeyboardText(p);
            break;
        default:
            break;
    }
    MarkKeyboardTextures(p);
    p->timer = p->timer + 1.0f;
}
GUEST_ROUTINE(UpdateKeyboardPanel);

void EndKeyboardPanel(GuestPtr<TaskNode>) {
    GuestPtr<KeyboardPanel> p(framework::Scheduler()->currentWork);
    ReleaseOwnerWord(p->ownerSlot, p.Address());
}
GUEST_ROUTINE(EndKeyboardPanel);

void BindKeyboardTextures(GuestPtr<KeyboardPanel> p, GuestAddress resource) {
    GuestPtr<TextureResource> r(resource);
    const GuestAddress table = g_keyboardPanelImageData.listTable;
    for (int32_t i = 0; i < kKeyboardSprites; ++i) {
        const KeyboardSpriteRow row = KeyboardSpriteRowOf(i);
        BindSpriteTexture(KeyboardSprite(p, i), row.drawClass, 1, table, r->data, DataSize(r), row.textureIndex);
    }
}

void SizeKeyboardSprites(GuestPtr<KeyboardPanel> p) {
    const KeyboardPanelImageData& d = g_keyboardPanelImageData;
    SetSpriteSize(KeyboardSprite(p, kKeyboardBackground), d.backgroundWidth, d.backgroundHeight);
    for (int32_t i = 1; i <= 44; ++i) SetSpriteSize(KeyboardSprite(p, i), d.keySize, d.keySize);
    SetSpriteSize(KeyboardSprite(p, 45), d.wideKeyWidth, d.keySize);
    SetSpriteSize(KeyboardSprite(p, 46), d.wideKeyWidth, d.keySize);
    SetSpriteSize(KeyboardSprite(p, 47), d.wideKeyWidth, d.endKeyHeight);
    SetSpriteSize(KeyboardSprite(p, kKeyboardEndMarker), d.wideKeyWidth, d.keySize);
}

void LayoutKeyboard(GuestPtr<KeyboardPanel> p, float x, float y, float z) {
    const KeyboardPanelImageData& d = g_keyboardPanelImageData;
    p->x = x, p->y = y, p->z = z;
    const KeyboardGrid g = GridOf(p);
    SetSpritePosition(KeyboardSprite(p, kKeyboardBackground), x + d.backgroundX, y + d.backgroundY, z);
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 11; ++column)
            SetSpritePosition(KeyboardSprite(p, 1 + row * 11 + column), g.x0 + float(column) * g.step,
                              g.y0 + float(row) * g.step, g.zk);
    const float xs = g.specialX + d.specialColumnX;
    SetSpritePosition(KeyboardSprite(p, 45), xs, g.y0, g.zk);
    SetSpritePosition(KeyboardSprite(p, 46), xs, g.y0 + g.step, g.zk);
    SetSpritePosition(KeyboardSprite(p, 47), xs, g.endY, g.zk);
    SetSpritePosition(KeyboardSprite(p, kKeyboardEndMarker), xs - d.endMarkerX, g.endY + d.endMarkerY,
                      z - d.cursorDepth);
}

void DrawKeyboardText(GuestPtr<KeyboardPanel> p) {
    const KeyboardPanelImageData& d = g_keyboardPanelImageData;
    const KeyboardGrid g = GridOf(p);
    const GuestAddress print = GUEST_ADDRESS_OF(render::DebugPrint);
    const GuestAddress printAt = GUEST_ADDRESS_OF(render::DebugPrintAt);
    CallRegistered<&render::ResetDebugText>(0);
    if (d.formats[0] != 0) CallGuest<void>(print, d.formats[0], uint64_t(1));
    if (d.formats[1] != 0) CallGuest<void>(print, d.formats[1], VariadicFloat(p->fade));
    if (d.formats[2] != 0) CallGuest<void>(print, d.formats[2], VariadicFloat(p->z));
    const GuestAddress keys = g_textEntryImageData.keyCharacterTable;
    if (d.characterFormat != 0 && keys != 0)
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 11; ++column)
                CallGuest<void>(printAt, g.x0 + float(column) * g.step, g.y0 + float(row) * g.step, d.characterFormat,
                                uint64_t(Load8(keys + uint32_t(row * 11 + column))));
    if (d.formats[3] != 0)
        CallGuest<void>(print, d.formats[3], std::bit_cast<uint64_t>(d.styleValue1),
                        std::bit_cast<uint64_t>(d.styleValue1), std::bit_cast<uint64_t>(d.styleValue2));
    const float lx = g.specialX + d.labelX;
    if (d.backspaceFormat != 0) CallGuest<void>(printAt, lx, g.y0, d.backspaceFormat);
    if (d.spaceFormat != 0) CallGuest<void>(printAt, lx, g.y0 + g.step, d.spaceFormat);
    if (d.endFormat != 0) CallGuest<void>(printAt, lx, g.endY + d.endMarkerY, d.endFormat);
    if (d.formats[4] != 0) CallGuest<void>(print, d.formats[4]);
    if (d.formats[5] != 0)
        CallGuest<void>(print, d.formats[5], std::bit_cast<uint64_t>(d.styleValue3),
                        std::bit_cast<uint64_t>(d.styleValue3));
    if (d.stringFormat == 0) return;
    const float cx = g.specialX + d.captionX;
    const float cy[4] = {g.y0, g.y0 + g.step, g.endY - d.captionOffset1, g.endY + d.captionOffset2};
    for (int i = 0; i < 4; ++i) {
        // A caption the text tables do not have is left out.
        const GuestAddress text = CallRegistered<&LookupTextOrNull>(kKeyboardCaptionTexts[i]);
        if (text != 0) CallGuest<void>(printAt, cx, cy[i], d.stringFormat, text);
    }
}

void UpdateKeyboardCursor(GuestPtr<KeyboardPanel> p) {
    const KeyboardPanelImageData& d = g_keyboardPanelImageData;
    GuestPtr<TextEntry> e = ControllerOfNode(p->node);
    if (!e) return;
    GuestPtr<ScreenSprite> k = KeySprite(p, e->cursor);
    if (!k) return;
    const int32_t shown = KeyDisplayIndex(e->cursor);
    GuestPtr<ScreenSprite> u = KeyboardSprite(p, kKeyboardCursor);
    SetSpritePosition(u, k->entry.position.x, k->entry.position.y, k->entry.position.z - d.cursorDepth);
    const bool character = shown < 44;
    const float width = character ? d.cursorWidthCharacter : d.cursorWidthSpecial;
    const float height = (character ? d.highlightScale : d.wideHighlightScale) *
                         (shown == kKeyEnd ? d.cursorHeightEnd : d.cursorHeightOther);
    SetSpriteSize(u, d.cursorSizeScale * width, d.cursorSizeScale * height);
    // The cursor pulses 0 -> 1 -> 0 over 64 frames, over 16 during a key press.
    const bool pressing = float(e->pressTimer) > 0.0f;
    const int32_t period = pressing ? 16 : 64, half = period / 2;
    const int32_t w = effects::TruncateToInt32(p->timer) & (period - 1);
    const int32_t v = w < half ? w : period - w;
    CallRegistered<&camera::SetObjectFloat76>(u.Address(), float(v) * (1.0f / float(half)));
}

void MarkKeyboardTextures(GuestPtr<KeyboardPanel> p) {
    const GuestAddress resource = FindPanelTextureResource(p->node);
    if (resource == 0) return;
    for (int32_t i = 0; i < kKeyboardSprites; ++i) {
        const GuestAddress s = p->sprites[i];
        if (s != 0 && Sprite(s)->entry.visible != 0)
            SetUsedTextureBit(GuestPtr<TextureResource>(resource), Sprite(s)->textureIndex);
    }
}

GuestAddress CreateTextFieldPanel(GuestAddress parent, int32_t priority, GuestAddress ownerSlot, float x, float y,
                                  float z) {
    GuestPtr<TaskNode> node =
        framework::SpawnTask(GuestPtr<TaskNode>(parent), kTextEntryTaskFlags, priority, 0, 0,
                             GUEST_ADDRESS_OF(UpdateTextFieldPanel), GUEST_ADDRESS_OF(EndTextFieldPanel));
    if (!node) return 0;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    GuestPtr<TextFieldPanel> p(node.Address() + kWork);
    p->state = 0u;
    p->ownerSlot = ownerSlot;
    p->node = node.Address();
    p->timer = 0.0f;
    p->capacity = parent != 0 ? int32_t(GuestPtr<TextEntry>(parent + kWork)->maxLength) : 0;
    if (!CreateScreenSprite(node, 0, p.Address() + uint32_t(offsetof(TextFieldPanel, box))) ||
        !CreateScreenSprite(node, 1, p.Address() + uint32_t(offsetof(TextFieldPanel, caret)))) {
        node->state = framework::kTaskStateFinish;
        return 0;
    }
    const TextFieldImageData& d = g_textFieldImageData;
    const bool isShort = p->capacity <= kShortTextField;
    const GuestAddress resource = FindPanelTextureResource(node.Address());
    if (resource != 0) {
        GuestPtr<TextureResource> r(resource);
        BindSpriteTexture(Sprite(p->box), 0, 1, d.listTable, r->data, DataSize(r), isShort ? 1 : 0);
        BindSpriteTexture(Sprite(p->caret), 1, 1, d.listTable, r->data, DataSize(r), 2);
    } else {
        NoResourceOnce();
    }
    SetSpriteSize(Sprite(p->box), isShort ? d.shortBoxWidth : d.longBoxWidth, d.boxHeight);
    SetSpriteSize(Sprite(p->caret), d.keySize, d.keySize);
    p->z = z, p->x = x, p->y = y;
    SetSpritePosition(Sprite(p->box), x + (isShort ? d.shortBoxX : d.longBoxX) * d.boxFactor, y + d.boxHeight, z);
    if (ownerSlot != 0) Store32(ownerSlot, p.Address());
    return p.Address();
}
GUEST_ROUTINE(CreateTextFieldPanel);

void SetTextFieldState(GuestAddress panel, uint32_t state) {
    GuestPtr<TextFieldPanel> p(panel);
    switch (state) {
        case 1:
            SetSpriteVisible(Sprite(p->box), 1), p->fade = 0.0f;
            break;
        case 2:
            SetSpriteVisible(Sprite(p->caret), 0);
            break;
        case 4:
            SetSpriteVisible(Sprite(p->caret), 0), p->fade = 1.0f;
            break;
        case 5:
            SetSpriteVisible(Sprite(p->box), 0);
            break;
        default:
            break;
    }
    p->state = state;
    p->timer = 0.0f;
}
GUEST_ROUTINE(SetTextFieldState);

void SetTextFieldAlphaRange(GuestAddress panel, int32_t first, int32_t last, float alpha) {
    GuestPtr<TextFieldPanel> p(panel);
    const uint32_t sprites[2] = {p->box, p->caret};
    for (int32_t i = std::max(first, 0); i <= last && i < 2; ++i)
        CallRegistered<&camera::SetObjectFloat76>(sprites[i], alpha);
}

void UpdateTextFieldPanel(GuestPtr<TaskNode>) {
    GuestPtr<TextFieldPanel> p(framework::Scheduler()->currentWork);
    const float step = g_textFieldImageData.fadeStep;
    switch (uint32_t(p->state)) {
        case 1:
            DrawTextFieldText(p);
            SetTextFieldAlphaRange(p.Address(), 0, 0, p->fade);
            if (p->fade >= 1.0f) {
                SetSpriteVisible(Sprite(p->caret), 0);
                p->state = 2u, p->timer = 0.0f;
            } else {
                p->fade = std::min(p->fade + step, 1.0f);
            }
            break;
        case 2:
            DrawTextFieldText(p);
            break;
        case 3:
            DrawTextFieldText(p);
            UpdateTextFieldCaret(p);
            break;
        case 4:
            DrawTextFieldText(p);
            SetTextFieldAlphaRange(p.Address(), 0, 0, p->fade);
            if (p->fade > 0.0f) {
                p->fade = std::max(p->fade - step, 0.0f);
            } else {
                SetSpriteVisible(Sprite(p->box), 0);
                p->state = 5u, p->timer = 0.0f;
            }
            break;
        default:
            break;
    }
    MarkTextFieldTextures(p);
    p->timer = p->timer + 1.0f;
}
GUEST_ROUTINE(UpdateTextFieldPanel);

void EndTextFieldPanel(GuestPtr<TaskNode>) {
    GuestPtr<TextFieldPanel> p(framework::Scheduler()->currentWork);
    ReleaseOwnerWord(p->ownerSlot, p.Address());
}
GUEST_ROUTINE(EndTextFieldPanel);

void UpdateTextFieldCaret(GuestPtr<TextFieldPanel> p) {
    GuestPtr<TextEntry> e = ControllerOf(p);
    GuestPtr<ScreenSprite> caret = Sprite(p->caret);
    if (!e || e->length >= e->maxLength) {
        SetSpriteVisible(caret, 0);
        return;
    }
    const uint32_t shown = (uint32_t(effects::TruncateToInt32(p->timer)) & 16u) != 0 ? 1u : 0u;
    const TextFieldImageData& d = g_textFieldImageData;
    if (shown)
        SetSpritePosition(caret, p->x + 40.0f * float(int32_t(e->length)) + d.caretX, p->y + d.caretY,
                          p->z - d.caretDepth);
    SetSpriteVisible(caret, shown);
}

void DrawTextFieldText(GuestPtr<TextFieldPanel> p) {
    GuestPtr<TextEntry> e = ControllerOf(p);
    if (!e) return;
    const TextFieldImageData& d = g_textFieldImageData;
    const GuestAddress print = GUEST_ADDRESS_OF(render::DebugPrint);
    CallRegistered<&render::ResetDebugText>(0);
    if (d.headFormat != 0)
        CallGuest<void>(print, d.headFormat, VariadicFloat(p->fade), VariadicFloat(p->x + d.textX),
                        VariadicFloat(p->y + d.textY));
    // The characters up to and including the terminator, never past the buffer.
    const int32_t max = e->maxLength;
    for (int32_t i = 0; i <= e->length && i <= max; ++i) {
        const uint8_t ch = Load8(e->buffer + uint32_t(i));
        if (e->masked != 0u && ch != 0) {
            if (d.maskFormat != 0) CallGuest<void>(print, d.maskFormat);
        } else if (d.characterFormat != 0) {
            CallGuest<void>(print, d.characterFormat, uint64_t(ch != 0 ? ch : 32));
        }
    }
    if (d.markerHeadFormat != 0)
        CallGuest<void>(print, d.markerHeadFormat, VariadicFloat(p->x + d.textX), VariadicFloat(p->y + d.markerRowY));
    const int32_t length = e->length;
    for (int32_t i = 0; i < max; ++i) {
        const uint32_t colour = i == length ? kMarkerCurrent : i < length ? kMarkerFilled : kMarkerFree;
        if (d.markerFormat != 0) CallGuest<void>(print, d.markerFormat, uint64_t(colour), VariadicFloat(p->fade));
    }
}

void MarkTextFieldTextures(GuestPtr<TextFieldPanel> p) {
    const GuestAddress resource = FindPanelTextureResource(p->node);
    if (resource == 0) return;
    for (uint32_t s : {uint32_t(p->box), uint32_t(p->caret)})
        if (s != 0 && Sprite(s)->entry.visible != 0)
            SetUsedTextureBit(GuestPtr<TextureResource>(resource), Sprite(s)->textureIndex);
}

}  // namespace game::frontend

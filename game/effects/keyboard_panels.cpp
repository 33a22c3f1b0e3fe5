// The keyboard and text field panels.
#include "game/effects/keyboard_panels.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "game/camera/camera_node.h"
#include "game/effects/entry_screen_tasks.h"
#include "game/effects/screen_sprites.h"
#include "game/effects/text_entry.h"
#include "game/framework/debugtext/debug_text.h"
#include "zuk/log.h"

namespace game::effects {

using namespace guest;
using framework::TaskNode;

GUEST_PENDING(CreateKeyboardPanel,
              (GuestAddress parent, int32_t priority, GuestAddress ownerSlot, float x, float y, float z), parent,
              priority, ownerSlot, x, y, z);
GUEST_PENDING(SetKeyboardState, (GuestAddress panel, uint32_t state), panel, state);
GUEST_PENDING(ClearKeyHighlight, (GuestAddress panel), panel);

namespace {

constexpr uint32_t kWork = offsetof(TaskNode, work);

uint64_t VariadicFloat(float v) { return std::bit_cast<uint64_t>(static_cast<double>(v)); }

GuestPtr<ScreenSprite> Sprite(uint32_t work) { return GuestPtr<ScreenSprite>(work); }

// The controller whose child the panel is.
GuestPtr<TextEntry> ControllerOf(GuestPtr<TextFieldPanel> p) {
    const GuestAddress parent = GuestPtr<TaskNode>(p->node)->parent.Address();
    return GuestPtr<TextEntry>(parent != 0 ? parent + kWork : 0);
}

void NoResourceOnce() {
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        ZUK_LOG_WARN("game", "keyboard panel: the screen has no texture resource; no texture bound");
}

}  // namespace

GuestAddress FindPanelTextureResource(GuestAddress node) {
    for (int level = 0; level < 4 && node != 0; ++level) node = GuestPtr<TaskNode>(node)->parent.Address();
    if (node == 0) return 0;
    return Load32(node + kWork + 36);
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
        // The size of the loaded file is not kept by the resource: the texture
        // set reads the data up to its own entries' ends.
        BindSpriteTexture(Sprite(p->box), 0, 1, d.listTable, r->data, 0xFFFFFFFFu, isShort ? 1 : 0);
        BindSpriteTexture(Sprite(p->caret), 1, 1, d.listTable, r->data, 0xFFFFFFFFu, 2);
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
    const uint32_t shown = (uint32_t(TruncateToInt32(p->timer)) & 16u) != 0 ? 1u : 0u;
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
    const GuestAddress print = GUEST_ADDRESS_OF(framework::DebugPrint);
    CallRegistered<&framework::ResetDebugText>(0);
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

}  // namespace game::effects

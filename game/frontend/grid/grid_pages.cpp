// The character item page's frame (sub-state 0x107): the item list of the
// profile's character with its locked rows, the chosen-item marker, the
// property icons and the spinning preview of the item under the cursor, and
// the property list of that item with its scrolling.
#include "game/frontend/grid/grid_pages.h"

#include <algorithm>

#include "game/fight/records/buffer_slot.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/entry_descriptions.h"
#include "game/frontend/grid/item_page_setup.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menu_flow/page_texts.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/variant_table.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/machine.h"

namespace game::frontend {

namespace {

void Sound(int32_t effect) { CallRegistered<&sound::PlaySoundEffect>(effect, 0.0f); }

// The view modes.
enum : uint32_t { kEnterList = 0, kList = 1, kEnterProperties = 2, kProperties = 3 };
constexpr int32_t kOpeningFrames = 8;
constexpr uint32_t kPadUp = 0x2000, kPadDown = 0x1000, kPadChoose = 0x8040, kPadBack = 0x4020, kPadProperties = 0x0200;
constexpr int32_t kShown = 0, kHidden = -10;
constexpr int32_t kPropertyBits = 31;
constexpr uint32_t kPropertyTextBase = 0x03000217;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlink = 0xFFFF00FFu, kChosen = 0xFF0000FFu, kGrey = 0x999999FFu;
// The profile's chosen items: one byte per character n at +528 + n, for
// the 32 characters 0..31 the block holds.
constexpr uint32_t kChosenItemsOffset = offsetof(FrontEndSettingsBlock, flags);
constexpr int32_t kChosenItemCount = 32;

// Sprite slots of the work area's object list: the marker, the small icons,
// the list icons.
constexpr uint32_t kMarkerSlot = 0, kSmallIconSlot = 1, kListIconSlot = 9;

// Layout constants of the image.
constexpr GuestAddress kLineHeight = image::kAt820068D8, kFirstRowY = image::kFirstRowY, kRowTextX = image::kRowTextX,
                       kMarkerX = image::kMarkerX, kMarkerOffset = image::kAt8200092C, kQuadX = image::kTwoListIconBX,
                       kQuadZ = image::kAt82009EB8, kQuadWidth = image::kLeaveBoxX, kArrowX = image::kAt8200A21C,
                       kUpArrowY = image::kAt82006E98, kDownArrowY = image::kAt8200A220,
                       kListFirstY = image::kListFirstY, kListTextX = image::kListTextX, kClipTop = image::kWaitSeconds,
                       kClipBottom = image::kClipBottom, kWindowTop = image::kCountColumnStep,
                       kWindowBottom = image::kWindowBottom, kLowerEdge = image::kAt8200A220,
                       kWindowHeight = image::kWindowHeight, kIconOffset = image::kAt8200DED4,
                       kUpperIconOffset = image::kPipHeight, kStartSpeed = image::kAt82003FE8,
                       kDeceleration = image::kDeceleration, kMinimumSpeed = image::kAt820040EC,
                       kEndAngle = image::kAt82003F2C, kRestAngle = image::kRestAngle, kModelX = image::kModelX,
                       kModelY = image::kModelY;
constexpr GuestAddress kLockedText = image::kLockedText, kColourFormat = kMarkupColourFormat;
constexpr GuestAddress kLowerEdgeStyle = 0x82515D38, kUpperEdgeStyle = 0x82515D78;
// The preview task's spin speed (its node's float +72).
constexpr uint32_t kPreviewSpeedOffset = 72;

GuestAddress Sprite(uint32_t slot) { return Load32(Load32(kFrontEndWorkAreaWord) + kWorkObjectList + 4 * slot); }
void SetDelay(GuestAddress sprite, int32_t delay) {
    if (sprite != 0) GuestPtr<MenuSpriteRecord>(sprite)->delay = delay;
}
void Place(GuestAddress sprite, float x, float y) {
    if (sprite != 0) CallRegistered<&SetScreenObjectPlacement>(sprite, x, y, 1.0f);
}

bool Unlocked(int32_t character, int32_t item) {
    return CallRegistered<&progress::GetMappedSlotStatus>(character, item) != 0;
}
uint32_t PropertyMask(int32_t character, int32_t item) {
    return CallRegistered<&GetVariantWord60>(character, item) & 0x7FFFFFFFu;
}

// The first `kItemPageIcons` property bits of an unlocked item, lowest first;
// the count taken.
int32_t PropertyBits(int32_t character, int32_t item, int32_t (&bits)[kItemPageIcons]) {
    if (!Unlocked(character, item)) return 0;
    const uint32_t mask = PropertyMask(character, item);
    int32_t n = 0;
    for (int32_t b = 0; b < kPropertyBits && n < kItemPageIcons; ++b)
        if ((mask >> b) & 1) bits[n++] = b;
    return n;
}

// Departure: the chosen item of a character; characters outside the block's 32 have
// none (the console read and wrote the record after the block for 32).
GuestAddress ChosenItemByte(const FrontEndState& s, int32_t character) {
    if (s.settings == 0 || character < 0 || character >= kChosenItemCount) return 0;
    return s.settings + kChosenItemsOffset + static_cast<uint32_t>(character);
}

// A text's line count: 1 + the newlines followed by another character.
int32_t TextLines(GuestAddress text) {
    int32_t lines = 1;
    if (text == 0) return lines;
    for (GuestAddress at = text; Load8(at) != 0; ++at)
        if (Load8(at) == '\n' && Load8(at + 1) != 0) ++lines;
    return lines;
}

void PrintColour(uint32_t colour) { CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), kColourFormat, colour); }

// Closes the frame element and spawns the next view's.
void RenewFrame(FrontEndState& s) {
    CallRegistered<&RequestObjectClose>(s.dialogElementB.get());
    s.dialogElementB = SpawnItemPagePanel(LoadFloat(kQuadX), LoadFloat(kQuadWidth));
}

void ReleasePreview(FrontEndState& s) {
    if (s.bufferSlot == 0) return;
    CallRegistered<&fight::ReleaseBufferSlot>(s.bufferSlot.get());
    s.bufferSlot = 0;
}

void RunItemList(FrontEndState& s, int32_t character, int32_t variant, uint32_t command, uint32_t movement) {
    int32_t cursor = std::clamp(static_cast<int32_t>(s.pageTurn.get()), 0, kItemPageItems - 1);
    int32_t first = static_cast<int32_t>(s.word7C[0].get());
    bool moved = false;
    if ((movement & kPadUp) != 0 && cursor > 0) {
        Sound(18);
        --cursor;
        if (cursor < first) --first;
        moved = true;
    } else if ((movement & kPadDown) != 0 && cursor < kItemPageItems - 1) {
        Sound(18);
        ++cursor;
        if (cursor - first >= kItemPageRows) ++first;
        moved = true;
    }
    s.pageTurn = static_cast<uint32_t>(cursor);
    s.word7C[0] = static_cast<uint32_t>(first);
    if (moved) ReleasePreview(s);

    const int32_t item = cursor + 1;
    const GuestAddress marker = Sprite(kMarkerSlot);
    SetDelay(marker, kHidden);
    const GuestAddress chosenByte = ChosenItemByte(s, character);
    const int32_t chosen = chosenByte != 0 ? static_cast<int8_t>(Load8(chosenByte)) : 0;
    const float lineHeight = text::GetTextLineHeight();
    if (first < kItemPageItems) {
        float y = LoadFloat(kFirstRowY);
        const int32_t last = std::min(first + kItemPageRows, kItemPageItems);
        for (int32_t row = std::max(first, 0) + 1; row <= last; ++row) {
            uint32_t colour = kWhite;
            if (row == item) {
                CallRegistered<&DrawPulsingScreenQuad>(LoadFloat(kQuadX), y + 1.0f, LoadFloat(kQuadZ),
                                                       LoadFloat(kQuadWidth), lineHeight, uint32_t{2}, GuestAddress{0});
                if ((input::PadTime()->frameCounter & 4) != 0) colour = kBlink;
                else colour = s.inputLock == 0 ? kWhite : kChosen;
            }
            GuestAddress text = kLockedText;
            if (!Unlocked(character, row)) {
                colour = kGrey;
            } else {
                GuestStackFrame frame(16);
                GuestPtr<be<uint32_t>> out(frame.Take(4, 4));
                *out = kLockedText;
                CallRegistered<&GetIndexedTextPointer>(character, variant, row, out);
                text = *out;
            }
            PrintColour(colour);
            CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLines), LoadFloat(kRowTextX), y, text);
            const float next = y + lineHeight;
            if (row == chosen && marker != 0) {
                SetDelay(marker, kShown);
                Place(marker, LoadFloat(kMarkerX), next - LoadFloat(kMarkerOffset));
            }
            y = next;
        }
    }
    if (first >= 1) CallRegistered<&PrintAnimatedMarker>(LoadFloat(kArrowX), LoadFloat(kUpArrowY), int32_t{0});
    if (kItemPageItems - first > kItemPageRows)
        CallRegistered<&PrintAnimatedMarker>(LoadFloat(kArrowX), LoadFloat(kDownArrowY), int32_t{1});

    const bool unlocked = Unlocked(character, item);
    if (unlocked && s.bufferSlot == 0) {
        const GuestAddress node = CallRegistered<&fight::UpdateBufferSlotOwners>(
            framework::Scheduler()->current.Address(), character, variant, item);
        s.bufferSlot = node;
        if (node != 0) StoreFloat(node + kPreviewSpeedOffset, LoadFloat(kStartSpeed));
    }

    for (uint32_t k = 0; k < kItemPageIcons; ++k) SetDelay(Sprite(kSmallIconSlot + k), kHidden);
    int32_t bits[kItemPageIcons] = {};
    const int32_t shown = PropertyBits(character, item, bits);
    for (int32_t k = 0; k < shown; ++k) {
        const GuestAddress icon = Sprite(kSmallIconSlot + static_cast<uint32_t>(k));
        if (icon == 0) continue;
        SetDelay(icon, kShown);
        GuestPtr<MenuSpriteRecord>(icon)->element = static_cast<uint8_t>(bits[k]);
    }

    if ((command & kPadChoose) != 0) {
        if (!unlocked) {
            Sound(22);
            return;
        }
        Sound(26);
        if (chosenByte != 0) Store8(chosenByte, static_cast<uint8_t>(item));
        s.inputLock = 1;
    } else if ((command & kPadBack) != 0) {
        Sound(27);
        s.inputLock = 1;
        s.timer = 0;
    } else if ((command & kPadProperties) != 0 && shown > 0) {
        Sound(14);
        RenewFrame(s);
        SetDelay(marker, kHidden);
        s.frameCounter = 0;
        s.answer = kEnterProperties;
    }
}

// The height a list icon is drawn at: its full height, half of it at an
// edge of the window. The full height is the one the set-up kept, else the
// one the icon has when first met here.
void SetIconHeight(GuestPtr<MenuSpriteRecord> icon, uint32_t k, bool edge) {
    const GuestAddress kept = kItemPageIconHeightsAddress + 4 * k;
    float full = LoadFloat(kept);
    if (full == 0.0f) {
        full = icon->extentY;
        StoreFloat(kept, full);
    }
    icon->extentY = edge ? full * 0.5f : full;
}

void RunPropertyList(FrontEndState& s, int32_t character, uint32_t command, uint32_t movement) {
    const int32_t item = std::clamp(static_cast<int32_t>(s.pageTurn.get()), 0, kItemPageItems - 1) + 1;
    int32_t bits[kItemPageIcons] = {};
    const int32_t taken = PropertyBits(character, item, bits);
    GuestAddress texts[kItemPageIcons] = {};
    int32_t lines[kItemPageIcons] = {};
    const float lineHeight = text::GetTextLineHeight();
    float height = 0.0f;
    const int32_t language = flow::GetGameState()->textLanguage;
    for (int32_t k = 0; k < taken; ++k) {
        texts[k] = CallRegistered<&text::LookupText>(kPropertyTextBase + static_cast<uint32_t>(bits[k]), language);
        if (texts[k] == 0) texts[k] = text::kTextGlobalsAddress + offsetof(text::TextGlobals, emptyText);
        lines[k] = TextLines(texts[k]);
        height += static_cast<float>(lines[k] + 1) * lineHeight;
    }

    int32_t scroll = static_cast<int32_t>(s.word7C[1].get());
    const float content = height - lineHeight, window = LoadFloat(kWindowHeight);
    if (content > window) {
        if ((movement & kPadUp) != 0 && scroll < 0) scroll += kItemPageScrollStep;
        else if ((movement & kPadDown) != 0 && static_cast<float>(scroll) + content > window)
            scroll -= kItemPageScrollStep;
        s.word7C[1] = static_cast<uint32_t>(scroll);
    }
    if (scroll < 0) CallRegistered<&PrintAnimatedMarker>(LoadFloat(kArrowX), LoadFloat(kUpArrowY), int32_t{0});
    if (content + static_cast<float>(scroll) > window)
        CallRegistered<&PrintAnimatedMarker>(LoadFloat(kArrowX), LoadFloat(kDownArrowY), int32_t{1});

    float y = LoadFloat(kListFirstY) + static_cast<float>(scroll);
    for (int32_t k = 0; k < taken; ++k) {
        const uint32_t slot = static_cast<uint32_t>(k);
        CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesClipped), LoadFloat(kListTextX), y, LoadFloat(kClipTop),
                         LoadFloat(kClipBottom), texts[k]);
        SetDelay(Sprite(kSmallIconSlot + slot), kShown);
        if (const GuestAddress address = Sprite(kListIconSlot + slot)) {
            GuestPtr<MenuSpriteRecord> icon(address);
            icon->element = static_cast<uint8_t>(bits[k]);
            if (y > LoadFloat(kWindowTop) && y < LoadFloat(kWindowBottom)) {
                float at = y + LoadFloat(kIconOffset);
                if (y > LoadFloat(kLowerEdge)) {
                    icon->headerFlag5B = 0;
                    icon->style = kLowerEdgeStyle;
                    at = y + LoadFloat(kIconOffset) - LoadFloat(kMarkerOffset);
                    SetIconHeight(icon, slot, true);
                } else if (y < LoadFloat(kClipTop)) {
                    icon->headerFlag5B = 0;
                    icon->style = kUpperEdgeStyle;
                    at = y + LoadFloat(kUpperIconOffset);
                    SetIconHeight(icon, slot, true);
                } else {
                    SetIconHeight(icon, slot, false);
                }
                Place(address, LoadFloat(kMarkerX), at);
                icon->delay = kShown;
            } else {
                icon->delay = kHidden;
            }
        }
        y += static_cast<float>(lines[k] + 1) * lineHeight;
    }

    if ((command & kPadBack) != 0) {
        for (uint32_t k = 0; k < kItemPageIcons; ++k) SetDelay(Sprite(kListIconSlot + k), kHidden);
        Sound(14);
        RenewFrame(s);
        s.word7C[1] = 0;
        s.frameCounter = 0;
        s.answer = kEnterList;
    }
}

void SpinPreview(const FrontEndState& s) {
    CallRegistered<&fight::SetGlobalFloatPair>(LoadFloat(kModelX), LoadFloat(kModelY));
    if (s.bufferSlot == 0) return;
    GuestPtr<fight::BufferSlotTaskWork> work = fight::BufferSlotTaskWorkOf(s.bufferSlot);
    const float angle = work->yaw;
    if (angle < LoadFloat(kEndAngle)) {
        const GuestAddress speedWord = s.bufferSlot + kPreviewSpeedOffset;
        const float speed = std::max(LoadFloat(speedWord) - LoadFloat(kDeceleration), LoadFloat(kMinimumSpeed));
        StoreFloat(speedWord, speed);
        work->yaw = angle + speed;
    } else {
        work->yaw = LoadFloat(kRestAngle);
    }
}

}  // namespace

void RunCharacterItemPage() {
    FrontEndState& s = *FrontEndStateBlock();
    CallRegistered<&DrawPageInfoTexts>(0, 0, 0);
    GuestPtr<FrontEndSettingsBlock> profile(s.settings);
    const int32_t character = profile ? Load8(profile.Address() + 525) : 0;
    const int32_t variant = profile ? Load8(profile.Address() + 524) : 0;
    const int32_t item = std::clamp(static_cast<int32_t>(s.pageTurn.get()), 0, kItemPageItems - 1) + 1;
    const uint32_t mode = s.answer;
    if (mode == kEnterList || mode == kList) {
        int32_t bits[kItemPageIcons];
        CallRegistered<&DrawEntryDescription>(8, 0, 0, PropertyBits(character, item, bits));
    } else if (mode == kEnterProperties || mode == kProperties) {
        GuestStackFrame frame(16);
        GuestPtr<be<uint32_t>> out(frame.Take(4, 4));
        *out = 0;
        CallRegistered<&GetIndexedTextPointer>(character, variant, item, out);
        CallRegistered<&DrawEntryDescription>(9, 0, 0, static_cast<int32_t>(out->get()));
    }
    const float savedHeight = text::GetTextLineHeight();
    text::SetTextLineHeight(LoadFloat(kLineHeight));

    if (static_cast<int32_t>(s.frameCounter.get()) >= kOpeningFrames) {
        CallRegistered<&PrintDebugHeaderLine>();
        uint32_t command = 0, movement = 0;
        if (s.inputLock == 0) {
            command = CallRegistered<&GetActivePadWord>() & 0xFFFF;
            movement = GetActiveMovementWord() & 0xFFFF;
        }
        if (s.answer == kEnterList) s.answer = kList;
        else if (s.answer == kEnterProperties) s.answer = kProperties;
        if (s.answer == kList) RunItemList(s, character, variant, command, movement);
        else if (s.answer == kProperties) RunPropertyList(s, character, command, movement);
    }

    SpinPreview(s);
    if (s.inputLock != 0) s.timer = s.timer - 1;
    text::SetTextLineHeight(savedHeight);
}
GUEST_ROUTINE_AT(0x8213C5E8, RunCharacterItemPage);

}  // namespace game::frontend

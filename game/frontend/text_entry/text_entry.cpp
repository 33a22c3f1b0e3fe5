// The on-screen keyboard text entry controller.
#include "game/frontend/text_entry/text_entry.h"

#include <atomic>

#include "game/frontend/text_entry/entry_screen_tasks.h"
#include "game/frontend/text_entry/keyboard_panels.h"
#include "game/fight/objects/object_math.h"
#include "game/sound/sound_requests.h"
#include "game/framework/task.h"
#include "zuk/log.h"

namespace game::frontend {

using namespace guest;
using framework::TaskNode;

namespace {

GuestAddress SlotOf(GuestPtr<TextEntry> e, size_t offset) { return e.Address() + uint32_t(offset); }

void StartPress(GuestPtr<TextEntry> e) { e->pressTimer = g_textEntryImageData.pressDuration; }

void Sound(int32_t kind) { CallRegistered<&sound::PlayObjectSound>(kind); }

}  // namespace

GuestPtr<TextEntry> CreateTextEntry(GuestPtr<TaskNode> parent, int32_t priority, GuestAddress ownerSlot,
                                    int32_t maxLength, GuestAddress buffer, GuestAddress pad, uint32_t masked) {
    GuestPtr<TaskNode> node =
        framework::SpawnTask(parent, kTextEntryTaskFlags, priority, 0, 0, GUEST_ADDRESS_OF(UpdateTextEntry),
                             GUEST_ADDRESS_OF(EndTextEntryTask));
    if (!node) return GuestPtr<TextEntry>();
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    GuestPtr<TextEntry> e(node.Address() + uint32_t(framework::kTaskWorkOffset));
    e->node = node;
    e->ownerSlot = ownerSlot;
    e->state = 0u;
    e->maxLength = maxLength;
    e->buffer = buffer;
    e->pad = pad;
    e->timer = 0.0f;
    e->masked = masked;
    if (ownerSlot != 0) Store32(ownerSlot, e.Address());
    e->cursor = 0, e->previousCursor = 0, e->lastPosition = 0, e->length = 0;
    e->reserved = 0u;
    const TextEntryImageData& d = g_textEntryImageData;
    bool made = CallRegistered<&CreateKeyboardPanel>(node.Address(), 1, SlotOf(e, offsetof(TextEntry, keyboard)), 0.0f,
                                                     d.keyboardY, d.depth) != 0;
    if (made)
        made = CallRegistered<&CreateTextFieldPanel>(node.Address(), 2, SlotOf(e, offsetof(TextEntry, field)), d.fieldX,
                                                     d.fieldY, d.depth) != 0;
    if (!made) {
        node->state = framework::kTaskStateFinish;
        return GuestPtr<TextEntry>();
    }
    return e;
}

void SetTextEntryState(GuestPtr<TextEntry> entry, uint32_t state) {
    uint32_t panels = 0;
    switch (state) {
        case 1:
            panels = 1;
            break;
        case 3:
            panels = 3, entry->pressTimer = 0.0f;
            break;
        case 4:
            panels = 2;
            break;
        case 5:
            panels = 4;
            break;
        default:
            break;
    }
    if (panels != 0) {
        CallRegistered<&SetKeyboardState>(entry->keyboard, panels);
        CallRegistered<&SetTextFieldState>(entry->field, panels);
    }
    entry->state = state;
    entry->timer = 0.0f;
}

void ResetTextEntryCursor(GuestPtr<TextEntry> entry) {
    entry->previousCursor = int32_t(entry->cursor);
    CallRegistered<&ClearKeyHighlight>(entry->keyboard);
    entry->cursor = 0;
    entry->lastPosition = 0;
}

void SetTextEntryText(GuestPtr<TextEntry> entry, GuestAddress text) {
    const int32_t max = entry->maxLength;
    const GuestAddress buffer = entry->buffer;
    if (max < 0 || buffer == 0) {
        entry->length = 0;
        return;
    }
    fight::FillBytes(buffer, max + 1, 0);
    int32_t length = 0;
    // At most maxLength characters: the buffer holds maxLength + 1 bytes.
    if (text != 0)
        while (length < max) {
            const uint8_t c = Load8(text + uint32_t(length));
            if (c == 0) break;
            Store8(buffer + uint32_t(length), c);
            ++length;
        }
    entry->length = length;
}

void EndTextEntry(GuestPtr<TextEntry> entry) { entry->node->state = framework::kTaskStateFinish; }

void UpdateTextEntry(GuestPtr<TaskNode>) {
    GuestPtr<TextEntry> e(framework::Scheduler()->currentWork);
    switch (uint32_t(e->state)) {
        case 1:
            if (Load32(e->keyboard) == 2u && Load32(e->field) == 2u) e->state = 2u, e->timer = 0.0f;
            break;
        case 3:
            if (HandleTextEntryInput(e) != 0) {
                CallRegistered<&SetKeyboardState>(e->keyboard, 2u);
                CallRegistered<&SetTextFieldState>(e->field, 2u);
                e->state = 4u, e->timer = 0.0f;
            }
            break;
        case 5:
            if (Load32(e->keyboard) == 5u && Load32(e->field) == 5u) e->state = 6u, e->timer = 0.0f;
            break;
        default:
            break;
    }
}
GUEST_ROUTINE(UpdateTextEntry);

void EndTextEntryTask(GuestPtr<TaskNode>) {
    GuestPtr<TextEntry> e(framework::Scheduler()->currentWork);
    ReleaseOwnerWord(e->ownerSlot, e.Address());
}
GUEST_ROUTINE(EndTextEntryTask);

int32_t MoveEntryCursor(int32_t k, int32_t last, uint32_t move) {
    const bool fromRow3 = last % 4 == 3;
    if (k < 0 || k > kKeyEnd) return k;
    const bool special = k >= kKeyBackspace;
    switch (move) {
        case kEntryNextColumnB:
            if (!special) return k < 40 ? k + 4 : (k + 4 > kKeyEnd ? kKeyEnd : k + 4);
            return k == kKeyEnd && fromRow3 ? 3 : k % 4;
        case kEntryPreviousColumnB:
            if (!special) return k < 4 ? (k + 44 > kKeyEnd ? kKeyEnd : k + 44) : k - 4;
            if (k == kKeyBackspace) return 40;
            if (k == kKeySpace) return 41;
            return fromRow3 ? 43 : 42;
        case kEntryPreviousRowB:
            if (!special) return k % 4 == 0 ? k + 3 : k - 1;
            return k == kKeyBackspace ? kKeyEnd : k - 1;
        case kEntryNextRowB:
            if (!special) return k % 4 == 3 ? k - 3 : k + 1;
            return k == kKeyEnd ? kKeyBackspace : k + 1;
        default:
            return k;
    }
}

uint32_t HandleTextEntryInput(GuestPtr<TextEntry> e) {
    if (float(e->pressTimer) > 0.0f) {
        const float left = float(e->pressTimer) - 1.0f;
        if (left > 0.0f) {
            e->pressTimer = left;
            return 0;
        }
        e->pressTimer = 0.0f;
        if (e->cursor == kKeyEnd) return 1;
        e->previousCursor = int32_t(e->cursor);
        e->cursor = int32_t(e->savedCursor);
        return 0;
    }
    e->previousCursor = int32_t(e->cursor);
    const GuestAddress pad = e->pad;
    const uint32_t a = pad != 0 ? Load32(pad + 4) : 0u, b = pad != 0 ? Load32(pad + 12) : 0u;
    if (a & kEntryPressA) {
        PressSelectedKey(e);
    } else if (b & kEntryDeleteB) {
        if (DeleteLastCharacter(e) == 1) return 0;
    } else if (b & kEntrySpaceB) {
        if (AppendSpace(e) == 1) return 0;
    } else if (a & kEntryEndA) {
        e->savedCursor = int32_t(e->cursor);
        e->cursor = kKeyEnd;
        StartPress(e);
        Sound(kEntrySoundEnd);
    } else {
        for (uint32_t move : {kEntryNextColumnB, kEntryPreviousColumnB, kEntryPreviousRowB, kEntryNextRowB})
            if (b & move) {
                e->cursor = MoveEntryCursor(e->cursor, e->lastPosition, move);
                Sound(kEntrySoundMove);
                break;
            }
    }
    if (e->cursor != e->previousCursor) e->lastPosition = int32_t(e->previousCursor);
    return 0;
}

void PressSelectedKey(GuestPtr<TextEntry> e) {
    const int32_t cursor = e->cursor;
    if (cursor == kKeyEnd) {
        e->cursor = kKeyEnd;
        e->savedCursor = int32_t(e->previousCursor);
        StartPress(e);
        Sound(kEntrySoundEnd);
        return;
    }
    if (cursor == kKeyBackspace) {
        DeleteLastCharacter(e);
        return;
    }
    const int32_t length = e->length, max = e->maxLength;
    if (length >= 0 && length < max) {
        const uint8_t c = SelectedKeyCharacter(e);
        if (c == 0) return;
        Store8(e->buffer + uint32_t(length), c);
        e->length = length + 1;
        Sound(kEntrySoundType);
        StartPress(e);
        e->savedCursor = length + 1 == max ? kKeyEnd : cursor;
    } else if (length == max) {
        e->cursor = kKeyEnd;
    }
}

uint32_t DeleteLastCharacter(GuestPtr<TextEntry> e) {
    const int32_t length = e->length;
    if (length <= 0 || length > e->maxLength) return 0;
    Store8(e->buffer + uint32_t(length - 1), 0);
    e->length = length - 1;
    Sound(kEntrySoundDelete);
    e->cursor = kKeyBackspace;
    StartPress(e);
    e->savedCursor = int32_t(e->previousCursor);
    return 1;
}

uint32_t AppendSpace(GuestPtr<TextEntry> e) {
    const int32_t length = e->length, max = e->maxLength;
    if (length >= 0 && length < max) {
        Store8(e->buffer + uint32_t(length), ' ');
        e->length = length + 1;
        Sound(kEntrySoundType);
        StartPress(e);
        e->savedCursor = length + 1 == max ? kKeyEnd : int32_t(e->previousCursor);
        e->cursor = kKeySpace;
        return 1;
    }
    if (length == max) e->cursor = kKeyEnd;
    return 0;
}

uint8_t SelectedKeyCharacter(GuestPtr<TextEntry> e) {
    const int32_t cursor = e->cursor;
    if (cursor == kKeySpace) return ' ';
    if (cursor < 0 || cursor >= kKeyBackspace) return 0;
    const GuestAddress table = g_textEntryImageData.keyCharacterTable;
    if (table == 0) {
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true)) ZUK_LOG_WARN("game", "text entry: the key character table is not known");
        return 0;
    }
    return Load8(table + uint32_t((cursor % 4) * 11 + cursor / 4));
}

}  // namespace game::frontend

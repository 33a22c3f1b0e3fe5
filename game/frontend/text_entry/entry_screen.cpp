// The text-entry screen and its opening. The typed texts are never logged.
#include "game/frontend/text_entry/entry_screen.h"

#include <algorithm>

#include "game/flow/scenes/scene_kind.h"
#include "game/render/debugtext/screen_text.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/text_entry/blocked_words.h"
#include "game/frontend/text_entry/entry_screen_tasks.h"
#include "game/frontend/text_entry/text_entry.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/message_text.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "standins/crt/format.h"

namespace game::frontend {

using namespace guest;
using framework::Scheduler;
using framework::TaskNode;

namespace {

constexpr uint32_t kScreenWork = framework::kTaskWorkOffset;

GuestAddress FieldOf(GuestPtr<EntryScreenWork> w, size_t offset) { return w.Address() + uint32_t(offset); }

GuestPtr<TextEntry> EntryOf(GuestPtr<EntryScreenWork> w) { return GuestPtr<TextEntry>(w->entry); }

uint32_t EntryStatus(GuestPtr<EntryScreenWork> w) { return w->entry != 0u ? uint32_t(EntryOf(w)->state) : 0u; }

// The pad record's first word and its word at +8 (the screen keeps the record's address minus 4).
uint32_t PadFirstWord(GuestPtr<EntryScreenWork> w) { return w->pad != 0u ? Load32(w->pad + 4) : 0u; }
uint32_t PadThirdWord(GuestPtr<EntryScreenWork> w) { return w->pad != 0u ? Load32(w->pad + 12) : 0u; }

bool SceneCancelled() { return Load8(kSceneCancelByteAddress) == 1; }

// Zeroes the first `count` bytes of a text buffer of `length` + 1 bytes, never past it.
void ClearText(GuestAddress buffer, int32_t length, uint32_t count) {
    if (buffer == 0) return;
    const uint32_t bytes = std::min(count, uint32_t(std::max(length, 0)) + 1);
    for (uint32_t i = 0; i < bytes; ++i) Store8(buffer + i, 0);
}

GuestPtr<MessageTextLayout> PanelLayout() { return GuestPtr<MessageTextLayout>(Load32(kEntryPanelLayoutWordAddress)); }

// Lays out the 0-ended list of texts at `sources` in the panel and spawns
// the panel element that frames it.
void OpenEntryPanel(GuestPtr<EntryScreenWork> w, GuestAddress sources, uint32_t withPrompts) {
    const EntryScreenImageData& d = g_entryScreenImageData;
    float width = 0.0f, height = 0.0f;
    if (GuestPtr<MessageTextLayout> layout = PanelLayout()) {
        GuestStackFrame frame(16);
        const GuestAddress size = frame.Take(8);
        CallRegistered<&ShowLowCountNotice>(layout.Address(), int32_t{0});
        CallRegistered<&LayoutMessageText>(layout, d.panelFlags, sources, 0, 0);
        CallRegistered<&MeasureMessageText>(layout, size, size + 4, withPrompts);
        width = LoadFloat(size), height = LoadFloat(size + 4);
    }
    width += d.panelMarginW, height += d.panelMarginH;
    w->panel =
        CallRegistered<&SpawnScreenElementTask>(Scheduler()->current, d.panelX - width * 0.5f, d.panelY - height * 0.5f,
                                                d.panelZ, width, height, d.panelOpenFrames, d.panelCloseFrames, 0u, 0u,
                                                FieldOf(w, offsetof(EntryScreenWork, panelState)), d.panelDrawMode);
    // Without an element the screen keeps the panel's state itself: open now,
    // closed as soon as it is asked to close.
    if (w->panel == 0u) w->panelState = kEntryPanelOpen;
}

// `prompt` 0 draws no prompt row; the question passes its selection (0 the first prompt, 1 the second).
void DrawEntryPanel(uint32_t prompt) {
    const EntryScreenImageData& d = g_entryScreenImageData;
    GuestPtr<MessageTextLayout> layout = PanelLayout();
    if (!layout) return;
    CallRegistered<&ShowLowCountNotice>(layout.Address(), int32_t{0});
    CallRegistered<&DrawMessageText>(layout, d.panelFlags, d.panelX, d.panelY, d.panelScale, prompt, 0u, 0.0f, 0.0f);
}

// True once the panel is closed; asks it to close while it is open.
bool CloseEntryPanel(GuestPtr<EntryScreenWork> w) {
    if (w->panelState == kEntryPanelOpen) {
        if (w->panel == 0u) w->panelState = kEntryPanelClosed;
        else CallRegistered<&RequestObjectClose>(w->panel);
    }
    return w->panelState == kEntryPanelClosed;
}

void Cancel(GuestPtr<EntryScreenWork> w) {
    w->result = kEntryCancelled;
    Scheduler()->current->state = framework::kTaskStateFinish;
}

void Finish(GuestPtr<EntryScreenWork> w, uint32_t result) {
    w->result = result;
    Scheduler()->current->command = framework::kTaskCommandEnd;
}

void PlaySound(int32_t sound) { CallRegistered<&sound::PlaySoundEffect>(sound, 0.0f); }

// Departure: the question: text 9 formatted with the first text as its only argument
// (the player's text is never read as a format), laid out above the prompts.
void OpenQuestion(GuestPtr<EntryScreenWork> w) {
    GuestStackFrame frame(kEntryQuestionBytes + 16);
    const GuestAddress line = frame.Take(kEntryQuestionBytes, 4);
    const GuestAddress sources = frame.Take(8, 4);
    Store8(line, 0);
    const GuestAddress question = CallRegistered<&LookupTextOrNull>(kEntryQuestionText);
    if (question != 0) crt::sprintf(line, kEntryQuestionBytes, question, w->firstBuffer.get());
    Store32(sources, line), Store32(sources + 4, 0);
    OpenEntryPanel(w, sources, 1);
    // The line held the player's text: nothing of it stays on the stack.
    for (uint32_t i = 0; i < kEntryQuestionBytes; ++i) Store8(line + i, 0);
}

GuestPtr<TaskNode> SlotChild(GuestPtr<EntryScreenWork> w, int32_t index) {
    return GetTaskSlotGroupChild(GuestPtr<TaskSlotGroup>(w->elementSet), index);
}

}  // namespace

GuestAddress OpenEntryScreen(GuestPtr<TaskNode> parent, int32_t priority, GuestAddress referenceSlot,
                             GuestAddress loadArea, GuestAddress pad, GuestAddress resultSlot, GuestAddress firstBuffer,
                             int32_t firstLength, GuestAddress secondBuffer, int32_t secondLength) {
    const EntryScreenImageData& d = g_entryScreenImageData;
    CallRegistered<&flow::SetSceneKindForMode>(flow::kSceneKindWordAddress, int32_t{6});
    GuestPtr<TaskNode> node =
        framework::SpawnTask(parent, kEntryScreenTaskFlags, priority, d.screenName, 0,
                             GUEST_ADDRESS_OF(UpdateEntryScreen), GUEST_ADDRESS_OF(EndEntryScreen));
    if (!node) return 0;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    GuestPtr<EntryScreenWork> w(node.Address() + kScreenWork);
    w->node = node.Address();
    w->referenceSlot = referenceSlot;
    w->loadArea = loadArea;
    w->modeFlag = 0u;
    w->pad = pad;
    w->result = kEntryOpen;
    w->resultSlot = resultSlot;
    if (resultSlot != 0) Store32(resultSlot, 0);
    w->code = kEntryStartCode;
    w->word24 = 0u, w->word28 = 0u;
    std::fill(std::begin(w->firstInternal), std::end(w->firstInternal), uint8_t{0});
    std::fill(std::begin(w->secondInternal), std::end(w->secondInternal), uint8_t{0});
    // A text kept in an internal buffer is no longer than the buffer holds.
    w->firstBuffer = firstBuffer != 0 ? firstBuffer : FieldOf(w, offsetof(EntryScreenWork, firstInternal));
    w->firstLength = firstBuffer != 0 ? firstLength : std::min<int32_t>(firstLength, kEntryFirstInternalBytes - 1);
    w->secondBuffer = secondBuffer != 0 ? secondBuffer : FieldOf(w, offsetof(EntryScreenWork, secondInternal));
    w->secondLength = secondBuffer != 0 ? secondLength : std::min<int32_t>(secondLength, kEntrySecondInternalBytes - 1);
    CallRegistered<&input::SetInputRepeatTiming>(d.openDelay, d.openInterval);
    if (!CreateTaskSlotGroup(node, 0, 0, FieldOf(w, offsetof(EntryScreenWork, elementSet)))) {
        node->state = framework::kTaskStateFinish;
        return 0;
    }
    EnterEntryScreenState(w, 1);
    if (referenceSlot != 0) Store32(referenceSlot, w.Address());
    return w.Address();
}
GUEST_ROUTINE_AT(0x8218BF28, OpenEntryScreen);

void EnterEntryScreenState(GuestPtr<EntryScreenWork> w, uint32_t state) {
    GuestPtr<TextEntry> entry = EntryOf(w);
    switch (state) {
        case 1: {
            GuestPtr<TextureResource> loader =
                CreateTextureResource(SlotChild(w, 2), 0, FieldOf(w, offsetof(EntryScreenWork, loader)));
            if (loader) StartTextureResourceLoad(loader, 1, w->loadArea, 11, 6, 3, 196);
            else state = 0;
            break;
        }
        case 2: {
            w->retry = 3u;
            ClearText(w->firstBuffer, w->firstLength, 11);
            entry = CreateTextEntry(SlotChild(w, 1), 0, FieldOf(w, offsetof(EntryScreenWork, entry)), w->firstLength,
                                    w->firstBuffer, w->pad, 0);
            if (entry) SetTextEntryState(entry, 1);
            // The label's task (its text and placement are the label's own).
            GuestPtr<TaskNode> label = framework::SpawnTask(Scheduler()->current, 0, 0, 0, 0, 0, 0);
            if (label)
                label->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
            w->label = label.Address();
            if (!entry) state = 0;
            break;
        }
        case 8:
            if (entry) SetTextEntryText(entry, 0);
            [[fallthrough]];
        case 3:
            if (entry) {
                ResetTextEntryCursor(entry);
                SetTextEntryState(entry, 3);
            }
            break;
        case 4: {
            w->notice = g_entryScreenImageData.noticeValue;
            GuestStackFrame frame(16);
            const GuestAddress sources = frame.Take(8, 4);
            Store32(sources, CallRegistered<&LookupTextOrNull>(kEntryBlockedNoticeText));
            Store32(sources + 4, 0);
            OpenEntryPanel(w, sources, 0);
            break;
        }
        case 5:
            w->selection = 0u;
            w->inputDelay = 0;
            if (w->code == kEntryFirstEmpty && entry)
                SetTextEntryText(entry, CallRegistered<&LookupTextOrNull>(kEntryDefaultText));
            w->notice = g_entryScreenImageData.questionValue;
            OpenQuestion(w);
            break;
        case 6:
        case 10:
            if (entry) SetTextEntryState(entry, 5);
            break;
        case 7:
            w->retry = 3u;
            ClearText(w->secondBuffer, w->secondLength, 5);
            entry = CreateTextEntry(SlotChild(w, 1), 0, FieldOf(w, offsetof(EntryScreenWork, entry)), w->secondLength,
                                    w->secondBuffer, w->pad, w->modeFlag != 0u ? 1u : 0u);
            if (entry) SetTextEntryState(entry, 1);
            else state = 0;
            break;
        case 9:
            w->notice = g_entryScreenImageData.secondNoticeValue;
            break;
        default:
            break;
    }
    w->state = state;
    w->timer = 0.0f;
}

void UpdateEntryScreen(GuestPtr<TaskNode>) {
    GuestPtr<EntryScreenWork> w(Scheduler()->currentWork);
    GuestPtr<TextEntry> entry = EntryOf(w);
    switch (uint32_t(w->state)) {
        case 1:
            if (w->loader != 0u && GuestPtr<TextureResource>(w->loader)->loadState == 2u)
                return EnterEntryScreenState(w, 2);
            break;
        case 2:
            if (EntryStatus(w) == 2u) return EnterEntryScreenState(w, 3);
            break;
        case 3:
            CallRegistered<&DrawInfoPanelText>(kEntryInfoPanelText, 0u, 4u, 0u);
            if (SceneCancelled()) return Cancel(w);
            if (EntryStatus(w) == 4u) {
                if (entry->length == 0) {
                    w->code = kEntryFirstEmpty;
                    return EnterEntryScreenState(w, 5);
                }
                if (w->modeFlag != 0u) {
                    w->code = kEntryAcceptedUnchecked;
                    return EnterEntryScreenState(w, 6);
                }
                if (CallRegistered<&IsTextBlocked>(w->firstBuffer.get()) != 0) {
                    w->code = kEntryFirstBlocked;
                    return EnterEntryScreenState(w, 4);
                }
                w->code = kEntryAccepted;
                return EnterEntryScreenState(w, 5);
            }
            break;
        case 4:
            if (float(w->notice) > 0.0f) {
                if (w->panelState == kEntryPanelOpen) {
                    DrawEntryPanel(0);
                    if (PadFirstWord(w) & kEntryConfirmBit) {
                        w->notice = 0.0f;
                        PlaySound(2);
                    }
                }
            } else {
                if (!CloseEntryPanel(w)) return;
                if (w->code < kEntryFirstEmpty) return EnterEntryScreenState(w, 6);
                return EnterEntryScreenState(w, w->retry != 0u ? 3 : 6);
            }
            break;
        case 5:
            if (float(w->notice) > 0.0f) {
                if (w->inputDelay > 0) {
                    w->inputDelay = w->inputDelay - 1;
                } else if (SceneCancelled()) {
                    return Cancel(w);
                } else if (PadFirstWord(w) & kEntryConfirmBit) {
                    PlaySound(w->selection == 1u ? 2 : 3);
                    w->notice = 0.0f;
                    w->inputDelay = 4;
                } else if (PadThirdWord(w) & kEntryChangeBits) {
                    w->selection = w->selection ^ 1u;
                    PlaySound(1);
                    w->inputDelay = 4;
                }
                if (w->panelState == kEntryPanelOpen) DrawEntryPanel(w->selection == 1u ? 1u : 2u);
            } else {
                if (!CloseEntryPanel(w)) return;
                return EnterEntryScreenState(w, w->selection == 0u ? 3 : 6);
            }
            break;
        case 6:
        case 10:
            if (EntryStatus(w) == 6u) {
                EndTextEntry(entry);
                Finish(w, kEntryFinished);
            }
            break;
        case 7:
            if (EntryStatus(w) == 2u) return EnterEntryScreenState(w, 8);
            break;
        case 8:
            if (EntryStatus(w) == 4u) {
                if (entry->length == 0) {
                    w->code = kEntrySecondEmpty;
                } else if (w->modeFlag == 0u) {
                    entry->masked = 1u;
                    w->code = kEntrySecondDone;
                } else {
                    w->code = kEntrySecondDoneMode;
                }
                return EnterEntryScreenState(w, 9);
            }
            break;
        case 9:
            if (float(w->notice) > 0.0f) {
                DrawEntryNotice(w);
            } else {
                if (w->code < kEntryFirstEmpty) return EnterEntryScreenState(w, 10);
                return EnterEntryScreenState(w, w->retry != 0u ? 8 : 10);
            }
            break;
        default:
            break;
    }
    w->timer = w->timer + 1.0f;
}
GUEST_ROUTINE(UpdateEntryScreen);

void EndEntryScreen(GuestPtr<TaskNode>) {
    GuestPtr<EntryScreenWork> w(Scheduler()->currentWork);
    ReleaseOwnerWord(w->referenceSlot, w.Address());
    const EntryScreenImageData& d = g_entryScreenImageData;
    CallRegistered<&input::SetInputRepeatTiming>(d.restoreDelay, d.restoreInterval);
    if (w->resultSlot != 0u) Store32(w->resultSlot, w->result);
    // The internal buffers held the texts (the second one shaped like a PIN):
    // nothing of them stays behind. A caller's own buffer is its result.
    std::fill(std::begin(w->firstInternal), std::end(w->firstInternal), uint8_t{0});
    std::fill(std::begin(w->secondInternal), std::end(w->secondInternal), uint8_t{0});
}
GUEST_ROUTINE(EndEntryScreen);

void DrawEntryNotice(GuestPtr<EntryScreenWork> w) {
    const EntryScreenImageData& d = g_entryScreenImageData;
    const GuestAddress print = GUEST_ADDRESS_OF(render::ScreenDebugPrintf);
    if (d.noticeHeader != 0) CallGuest<void>(print, d.noticeX, d.noticeHeaderY, d.noticeHeader);
    const uint32_t code = w->code;
    const uint32_t line = code < 2 ? 0 : code <= 5 ? code - 1 : 5;
    // The image's line for the code, with the first text only ever as its argument.
    if (d.noticeLines[line] != 0)
        CallGuest<void>(print, d.noticeX, d.noticeLineY, d.noticeLines[line], w->firstBuffer.get());
    if (float(w->notice) < d.dismissBelow && (PadFirstWord(w) & kEntryDismissBits) != 0) w->notice = 0.0f;
}

}  // namespace game::frontend

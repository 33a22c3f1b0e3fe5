// The notice queue, the message dialog and the outcome wait.
#include "game/frontend/lobby/notices.h"

#include <algorithm>

#include "game/flow/modes/mode_control.h"
#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task_end.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"

namespace game::frontend {

using framework::TaskNode;

namespace {

// Image data of these screens (read at their addresses).
constexpr GuestAddress kDialogHeightExtra = image::kAt82005004;
constexpr GuestAddress kDialogFrames = image::kAt82003F48;
constexpr GuestAddress kDialogTextX = image::kAt82003D10;
constexpr GuestAddress kDialogTextInset = image::kAt82000924;
constexpr uint32_t kDialogPromptText = 0x06000001;
constexpr int32_t kDialogMinWidth = 500;
constexpr int32_t kDialogMinHeight = 200;
constexpr int32_t kScreenCentreX = 640;
constexpr int32_t kScreenCentreY = 360;
constexpr uint32_t kCloseButton = 0x40;

constexpr GuestAddress kWaitStyleFormat = image::kAt8200DE8C;
constexpr GuestAddress kWaitMeasureFormat = image::kAt8200552C;
constexpr GuestAddress kWaitTextFormat = image::kAt8200DE84;
constexpr GuestAddress kWaitCloseFormat = image::kAt8200A070;
constexpr GuestAddress kWaitScale = image::kAt82006828;
constexpr GuestAddress kWaitFitWidth = image::kAt82006DAC;
constexpr GuestAddress kWaitTextY = image::kAt8200B768;
constexpr int32_t kNoOutcomeFade = 30;

constexpr uint32_t kNoticeTexts[] = {
    0x10000045, 0x10000047, 0x10000047, 0x10000046, 0x1000005F, 0x10000060, 0x10000033, 0x1000003B, 0x100000BF,
    0x10000048, 0x10000049, 0x100000A4, 0x1000003F, 0x10000041, 0x1000006A, 0x1000006B, 0x100000B7, 0x1000006C,
    0x100000A1, 0x1000004E, 0x1000004F, 0x1000009E, 0x100000A0, 0x100000B5, 0x100000B4, 0x10000080, 0x10000081,
};
constexpr int32_t kFirstNotice = 2;
constexpr uint32_t kOtherNoticeText = 0x10000039;

int32_t Next(int32_t index) { return (index + 1) % static_cast<int32_t>(kNoticeQueueSlots); }

int32_t NoticeLanguage() { return flow::GetGameState()->textLanguage; }

void PrintStyle(GuestAddress format, std::initializer_list<uint64_t> values) {
    GuestStackFrame frame(32);
    const GuestAddress args = frame.Take(32, 8);
    uint32_t n = 0;
    for (uint64_t v : values) Store64(args + 8 * n++, v);
    CallRegistered<&render::DebugPrintCounted>(format, args, n);
}

void EndRunningTask() { framework::Scheduler()->current->command = uint16_t{framework::kTaskCommandEnd}; }

}  // namespace

// ---- the notice queue ------------------------------------------------------------------

void AddRecentId(int32_t id) {
    NoticeQueue& q = *Notices();
    const int32_t head = q.head, tail = q.tail;
    if (Next(tail) == head) return;
    for (int32_t i = head; i != tail; i = Next(i))
        if (q.ring[i] == id) return;
    q.ring[tail] = id;
    q.tail = Next(tail);
}
GUEST_ROUTINE_AT(0x82191BE0, AddRecentId);

void PopRecentId() {
    NoticeQueue& q = *Notices();
    if (q.head != q.tail) q.head = Next(q.head);
}
GUEST_ROUTINE_AT(0x82191C68, PopRecentId);

int32_t PeekRecentId() {
    NoticeQueue& q = *Notices();
    return q.ring[q.head];
}
GUEST_ROUTINE_AT(0x82191CA0, PeekRecentId);

uint32_t IsRecentIdQueueEmpty() { return Notices()->head == Notices()->tail ? 1u : 0u; }
GUEST_ROUTINE_AT(0x82191CC0, IsRecentIdQueueEmpty);

void ClearRecentIds() {
    Notices()->head = 0;
    Notices()->tail = 0;
}
GUEST_ROUTINE_AT(0x82191CE0, ClearRecentIds);

// ---- the outcome wait --------------------------------------------------------------------------

void InitOutcomeWaitTask(GuestAddress node, GuestAddress outcome, int32_t wordAt92, GuestAddress wordAt80,
                         uint32_t textureBytes) {
    GuestPtr<OutcomeWaitTask> t(node);
    t->textureBytes = textureBytes;
    t->outcome = outcome;
    t->pad = static_cast<uint32_t>(wordAt92);
    t->textureData = wordAt80;
    Store32(node, image::kOutcomeWaitDescriptor);
}
GUEST_ROUTINE_AT(0x82191D00, InitOutcomeWaitTask);

void UpdateOutcomeWaitTask(GuestPtr<OutcomeWaitTask> task) {
    // The text is written by the descriptor's start routine; none yet draws nothing.
    if (const GuestAddress text = task->text; text != 0) {
        const double d = LoadFloat(kWaitScale);
        PrintStyle(kWaitStyleFormat, {1, 1, DoubleSlot(d), DoubleSlot(d)});
        GuestStackFrame frame(16);
        const GuestAddress width = frame.Take(4, 4), height = frame.Take(4, 4), args = frame.Take(8, 8);
        Store64(args, text);
        CallRegistered<&render::DebugTextExtentCounted>(width, height, kWaitMeasureFormat, args, 1u);
        const float measured = LoadFloat(width);
        const float s = measured == 0.0f ? 0.0f : std::min(LoadFloat(kWaitFitWidth) / measured, 1.0f);
        PrintStyle(kWaitStyleFormat, {1, 1, DoubleSlot(s), DoubleSlot(s)});
        Store64(args, text);
        CallRegistered<&render::DebugPrintAtCounted>(LoadFloat(kDialogTextX), LoadFloat(kWaitTextY), kWaitTextFormat,
                                                     args, 1u);
        PrintStyle(kWaitCloseFormat, {DoubleSlot(d)});
    }
    const int32_t result = *OperationResult();
    if (result == 0) {
        CallRegistered<&flow::RequestModeChange>(flow::kFlowModeSelection, kNoOutcomeFade);
    } else if (result == 1 || result == 2) {
        if (task->outcome != 0) Store32(task->outcome, static_cast<uint32_t>(result));
        EndRunningTask();
        CallRegistered<&framework::EndCurrentTaskDescendants>();
    }
}
GUEST_ROUTINE_AT(0x82191D20, UpdateOutcomeWaitTask);

void SetOperationResult1() { *OperationResult() = 1; }
GUEST_ROUTINE_AT(0x82191F30, SetOperationResult1);

void SetOperationResult2() { *OperationResult() = 2; }
GUEST_ROUTINE_AT(0x82191F40, SetOperationResult2);

// ---- the message dialog ----------------------------------------------------------------------

uint32_t NoticeTextId(int32_t number) {
    const int32_t i = number - kFirstNotice;
    if (i < 0 || i >= static_cast<int32_t>(std::size(kNoticeTexts))) return kOtherNoticeText;
    return kNoticeTexts[i];
}

GuestAddress InitMessageDialogText(GuestAddress node, GuestAddress padRecord, uint32_t textId, int32_t closable) {
    GuestPtr<MessageDialogTask> d(node);
    d->padRecord = padRecord;
    d->closable = static_cast<uint8_t>(closable);
    Store32(node, image::kMessageDialogDescriptor);
    d->message = CallRegistered<&text::LookupText>(textId, NoticeLanguage());
    return node;
}
GUEST_ROUTINE_AT(0x82192908, InitMessageDialogText);

GuestAddress InitMessageDialog(GuestAddress node, GuestAddress padRecord, int32_t number, int32_t closable) {
    return InitMessageDialogText(node, padRecord, NoticeTextId(number), closable);
}
GUEST_ROUTINE_AT(0x82192960, InitMessageDialog);

void StartMessageDialog(GuestPtr<MessageDialogTask> dialog) {
    const GuestAddress base = dialog.Address();
    const float d = LayerDepth(9);
    MeasureDepthText(base + offsetof(MessageDialogTask, messageWidth),
                     base + offsetof(MessageDialogTask, messageHeight), image::kDialogMessageFormat, dialog->message,
                     d);
    const GuestAddress prompt = CallRegistered<&text::LookupText>(kDialogPromptText, NoticeLanguage());
    MeasureDepthText(base + offsetof(MessageDialogTask, promptWidth), base + offsetof(MessageDialogTask, promptHeight),
                     image::kDialogPromptMeasureFormat, prompt, d);
    const int32_t w = ConvertToS32Saturating(std::max<float>(dialog->messageWidth, dialog->promptWidth)) + 40;
    const int32_t h = ConvertToS32Saturating(float(dialog->messageHeight) + float(dialog->promptHeight) +
                                             LoadFloat(kDialogHeightExtra));
    dialog->contentWidth = w;
    dialog->contentHeight = h;
    const int32_t width = std::max(w, kDialogMinWidth), height = std::max(h, kDialogMinHeight);
    dialog->windowLeft = float(kScreenCentreX - width / 2);
    dialog->windowTop = float(kScreenCentreY - height / 2);
    dialog->windowDepth = LayerDepth(10);
    const float frames = LoadFloat(kDialogFrames);
    dialog->window = CallRegistered<&frontend::SpawnScreenElementTask>(
        GuestPtr<TaskNode>(base), float(dialog->windowLeft), float(dialog->windowTop), float(dialog->windowDepth),
        float(width), float(height), frames, frames, GuestAddress{0}, GuestAddress{0},
        base + offsetof(MessageDialogTask, windowState), uint32_t{0});
    // Departure: unlike the console, which wrote through the missing element
    // and waited for a state it never got: a window that could not be
    // spawned counts as closed, so the dialog and its owner move on.
    if (dialog->window == 0u) dialog->windowState = kWindowClosed;
}
GUEST_ROUTINE_AT(0x82192B28, StartMessageDialog);

void UpdateMessageDialog(GuestPtr<MessageDialogTask> dialog) {
    const uint32_t state = dialog->windowState;
    if (state == kWindowClosed || dialog->window == 0u) {
        EndRunningTask();
        dialog->window = 0;
        return;
    }
    if (state == kWindowOpening || state == kWindowClosing) return;
    const float d = LayerDepth(9);
    CallRegistered<&render::SetDebugItemDepth>(d);
    const int32_t halfH = dialog->contentHeight / 2;
    const float k = LoadFloat(kDialogTextInset), x = LoadFloat(kDialogTextX);
    PrintDepthText(x, float(kScreenCentreY - halfH) + 0.5f * dialog->messageHeight + k, image::kDialogMessageFormat,
                   dialog->message, d);
    const GuestAddress prompt = CallRegistered<&text::LookupText>(kDialogPromptText, NoticeLanguage());
    PrintDepthText(x, float(kScreenCentreY + halfH) - 0.5f * dialog->promptHeight - k, image::kDialogPromptFormat,
                   prompt, d);
    CallRegistered<&render::SetDebugItemDepth>(0.0f);
    const GuestAddress pad = dialog->padRecord;
    if (pad != 0 && (Load32(pad + 4) & kCloseButton) != 0 && dialog->closable != 0)
        CallRegistered<&frontend::RequestObjectClose>(GuestAddress(dialog->window));
}
GUEST_ROUTINE_AT(0x82192CF8, UpdateMessageDialog);

}  // namespace game::frontend

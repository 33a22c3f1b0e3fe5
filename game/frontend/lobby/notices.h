// The notice queue, the message dialog that shows one notice or text in a
// closable window, and the task that waits for an online operation's outcome.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::frontend {

// ---- the notice queue ------------------------------------------------------------------

inline constexpr uint32_t kNoticeQueueSlots = 100;  // holds at most 99 numbers

struct NoticeQueue {
    be<int32_t> ring[kNoticeQueueSlots];  // +0x000
    be<int32_t> head;                     // +0x190  the oldest entry (0x825A0D40)
    be<int32_t> tail;                     // +0x194  the next free slot (0x825A0D44)
};
static_assert(offsetof(NoticeQueue, head) == 0x190);
static_assert(offsetof(NoticeQueue, tail) == 0x194);
static_assert(sizeof(NoticeQueue) == 0x198);

inline constexpr GuestAddress kNoticeQueueAddress = 0x825A0BB0;
inline GuestPtr<NoticeQueue> Notices() { return GuestPtr<NoticeQueue>(kNoticeQueueAddress); }

// Appends a number unless the queue is full or already holds it.
void AddRecentId(int32_t id);  // guest 0x82191BE0
void PopRecentId();            // guest 0x82191C68
// The oldest number (callers test emptiness first).
int32_t PeekRecentId();  // guest 0x82191CA0
// 1 when the queue is empty. Also called IsRecentRingEmpty.
uint32_t IsRecentIdQueueEmpty();  // guest 0x82191CC0
void ClearRecentIds();            // guest 0x82191CE0

// ---- the operation result ------------------------------------------------------------------

// 1 and 2 are an online operation's outcomes; anything else: none reported yet.
inline constexpr GuestAddress kOperationResultAddress = 0x82577884;
inline GuestPtr<be<int32_t>> OperationResult() { return GuestPtr<be<int32_t>>(kOperationResultAddress); }
void SetOperationResult1();  // guest 0x82191F30
void SetOperationResult2();  // guest 0x82191F40

// ---- the message dialog ----------------------------------------------------------------------

// Window element states written by the element task.
inline constexpr uint32_t kWindowOpening = 2;
inline constexpr uint32_t kWindowClosing = 4;
inline constexpr uint32_t kWindowClosed = 5;

struct MessageDialogTask {
    framework::TaskHeader header;   // +0x000  the TaskNode header
    be<uint32_t> padRecord;         // +0x050  its word +4 is the pad's first input word
    be<int32_t> contentWidth;       // +0x054
    be<int32_t> contentHeight;      // +0x058
    be<float> messageWidth;         // +0x05C
    be<float> messageHeight;        // +0x060
    uint8_t pad_064[8];             // +0x064
    be<float> promptWidth;          // +0x06C
    be<float> promptHeight;         // +0x070
    uint8_t pad_074[8];             // +0x074
    be<float> windowLeft;           // +0x07C
    be<float> windowTop;            // +0x080
    be<float> windowDepth;          // +0x084
    uint8_t pad_088[4];             // +0x088
    be<uint32_t> window;            // +0x08C  the window element; 0 once closed
    be<uint32_t> windowState;       // +0x090  written by the element task
    be<uint32_t> message;           // +0x094  the message text
    uint8_t closable;               // +0x098
    uint8_t pad_099[0x1A0 - 0x99];  // +0x099
};
static_assert(offsetof(MessageDialogTask, padRecord) == 80);
static_assert(offsetof(MessageDialogTask, contentHeight) == 88);
static_assert(offsetof(MessageDialogTask, messageHeight) == 96);
static_assert(offsetof(MessageDialogTask, promptWidth) == 108);
static_assert(offsetof(MessageDialogTask, promptHeight) == 112);
static_assert(offsetof(MessageDialogTask, windowLeft) == 124);
static_assert(offsetof(MessageDialogTask, windowDepth) == 132);
static_assert(offsetof(MessageDialogTask, window) == 140);
static_assert(offsetof(MessageDialogTask, windowState) == 144);
static_assert(offsetof(MessageDialogTask, message) == 148);
static_assert(offsetof(MessageDialogTask, closable) == 152);
static_assert(sizeof(MessageDialogTask) == sizeof(framework::TaskNode));

// The text id of a notice number (numbers outside 2..28 share one text).
uint32_t NoticeTextId(int32_t number);
// Sets up a dialog of notice `number` on a freshly spawned node; the node.
// Also called StartNoticeTask, SetUpMessagePanelTask, LookupMenuText.
GuestAddress InitMessageDialog(GuestAddress node, GuestAddress padRecord, int32_t number,
                               int32_t closable);  // guest 0x82192960
// The same with a text id looked up directly.
GuestAddress InitMessageDialogText(GuestAddress node, GuestAddress padRecord, uint32_t textId,
                                   int32_t closable);          // guest 0x82192908
void StartMessageDialog(GuestPtr<MessageDialogTask> dialog);   // guest 0x82192B28
void UpdateMessageDialog(GuestPtr<MessageDialogTask> dialog);  // guest 0x82192CF8

// ---- the outcome wait --------------------------------------------------------------------------

struct OutcomeWaitTask {
    framework::TaskHeader header;   // +0x000  the TaskNode header
    be<uint32_t> textureData;       // +0x050  the caller's r6
    be<uint32_t> text;              // +0x054  written by the descriptor's start routine; 0 draws nothing
    be<uint32_t> outcome;           // +0x058  the owner's outcome word
    be<uint32_t> pad;               // +0x05C  the caller's r5
    be<uint32_t> textureBytes;      // +0x060  the byte count of the texture data (bounds its loading)
    uint8_t pad_064[0x1A0 - 0x64];  // +0x064
};
static_assert(offsetof(OutcomeWaitTask, textureData) == 80);
static_assert(offsetof(OutcomeWaitTask, text) == 84);
static_assert(offsetof(OutcomeWaitTask, outcome) == 88);
static_assert(offsetof(OutcomeWaitTask, pad) == 92 && offsetof(OutcomeWaitTask, textureBytes) == 96);
static_assert(sizeof(OutcomeWaitTask) == sizeof(framework::TaskNode));

// Also called OpenOnlineLobbyScreen. Departure: takes one argument more
// than the console's: the byte count of the texture data at `wordAt80`, handed on to
// the screens that load it.
void InitOutcomeWaitTask(GuestAddress node, GuestAddress outcome, int32_t wordAt92, GuestAddress wordAt80,
                         uint32_t textureBytes);             // guest 0x82191D00
void UpdateOutcomeWaitTask(GuestPtr<OutcomeWaitTask> task);  // guest 0x82191D20

}  // namespace game::frontend

// The front end's two scripted presentations. Both work on the
// `PresentationControl` fields of the running task's node (their owner's):
// they lay their files out from arena 0, queue them, install what passed its
// checks (texture sets, caption lines, music) and hand the pictures to a
// presentation timeline; the two flag bytes tell the owner when it may cut a
// presentation short and when it has finished. The routines themselves are
// declared with their callers' other entries in game/text/hud_popup.h
// (sequence one and the flags) and here (sequence two).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"
#include "game/text/hud_popup.h"

namespace game::text {

inline constexpr GuestAddress kPresentationSkipFlagAddress = 0x82565D94;      // byte: skip allowed
inline constexpr GuestAddress kPresentationFinishedFlagAddress = 0x82565D95;  // byte: finished

inline constexpr uint32_t kPresentationControlOffset = 144;
inline constexpr uint32_t kPresentationTextAreaSlots = 100;
inline constexpr uint32_t kPresentationLinesPerText = 12;
inline constexpr uint32_t kPresentationScratchBytes = 2048;  // the timeline's 512 object slots

enum PresentationState : uint16_t {
    kPresentationLoad = 0,
    kPresentationWaiting = 1,
    kPresentationPlaying = 2,
    kPresentationFinished = 3,
};

// The fields an owner keeps for a presentation, from its node's +144 (its
// own fields before them; the front-end task's +68..+112 do not reach here).
struct PresentationControl {
    be<GuestAddress> textureSets[3];  // +0x00  node +144: entry 0 of each loaded picture file
    be<GuestAddress> fileBuffers[3];  // +0x0C  node +156
    be<GuestAddress> textFileBuffer;  // +0x18  node +168
    be<GuestAddress> scratch;         // +0x1C  node +172: the timeline's object table
    be<GuestAddress> timeline;        // +0x20  node +176: the PresentationTimeline node, or 0
    uint8_t restart;                  // +0x24  node +180: the restart request
    uint8_t pad_25;                   // +0x25
    be<uint16_t> state;               // +0x26  node +182: PresentationState
    be<int32_t> loadCounters[3];      // +0x28  node +184..+192
    be<GuestAddress> textArea;        // +0x34  node +196: 100 line pointers, 12 a caption text
    be<GuestAddress> holders[5];      // +0x38  node +200..+216: TextureSetHolders, 0 when empty
};
static_assert(offsetof(PresentationControl, fileBuffers) == 156 - 144);
static_assert(offsetof(PresentationControl, textFileBuffer) == 168 - 144);
static_assert(offsetof(PresentationControl, scratch) == 172 - 144);
static_assert(offsetof(PresentationControl, timeline) == 176 - 144);
static_assert(offsetof(PresentationControl, restart) == 180 - 144);
static_assert(offsetof(PresentationControl, state) == 182 - 144);
static_assert(offsetof(PresentationControl, loadCounters) == 184 - 144);
static_assert(offsetof(PresentationControl, textArea) == 196 - 144);
static_assert(offsetof(PresentationControl, holders) == 200 - 144);
static_assert(sizeof(PresentationControl) == 220 - 144);
static_assert(kPresentationControlOffset + sizeof(PresentationControl) <= sizeof(framework::TaskNode));

inline GuestPtr<PresentationControl> PresentationControlOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<PresentationControl>(node.Address() + kPresentationControlOffset);
}

// ---- game-image data named by its role (host memory) -----------------------
struct PresentationSequenceImageData {
    // Sequence one.
    GuestAddress scriptOne = 0;  // its TimelineRecord list
    float oneT1 = 0.0f;          // queue file 201
    float oneT2 = 0.0f;          // queue file 202
    float oneT3 = 0.0f;          // finished
    // Sequence two.
    GuestAddress scriptTwo = 0;  // its TimelineRecord list (record 69 is patched)
    float twoTa = 0.0f;          // queue file 64
    float twoTb = 0.0f;          // show file 64
    float twoTc = 0.0f;          // finished
    float twoTd = 0.0f;          // start of the reveal
    float twoD = 0.0f;           // length of the reveal
    float revealLeft = 0.0f, revealRight = 0.0f, revealTop = 0.0f, revealBottom = 0.0f;  // L0, R0, T0, B0
    float revealH = 0.0f, revealV = 0.0f;                                                // the widening rates
};
inline PresentationSequenceImageData g_presentationSequenceImageData;

// ---- sequence one: its state steps, called only by RunPresentationOne -------
void LoadPresentationOne();
void StartPresentationOne();
void TimePresentationOne();

// ---- sequence two --------------------------------------------------------------
// Begins sequence two: both flags 0, the view reset, state 0, the date stamp,
// record 69's word 2 patched (20 in region class 3, else 0). Also called
// StartClosingSequence.
void BeginPresentationTwo();  // guest 0x82113530
// Unless a transition fade runs, the step of its state; state 3 keeps the
// finished flag set. Also called StepClosingSequence.
void RunPresentationTwo();  // guest 0x82114558
// Stops the music, ends the timeline (with its pictures, captions and the
// text list), clears both flags and releases the texture holders. Also
// called EndClosingSequence.
void EndPresentationTwo();  // guest 0x821135C8
void LoadPresentationTwo();
void StartPresentationTwo();
void TimePresentationTwo();

// The presentations' flag bytes (game/text/presentations/presentation_sequences.h):
// A 0x82565D94, 1 while the running presentation may be cut short; B
// 0x82565D95, 1 once it has finished.
uint32_t GetScreenFlagByteA();  // guest 0x82113660
uint32_t GetScreenFlagByteB();  // guest 0x82113650
// Presentation sequence one on the current task's PresentationControl: its
// start (the owner's frame counter and state 0), its frame and its end.
void BeginPresentationOne();  // guest 0x82113350
void RunPresentationOne();    // guest 0x82113F10
void EndPresentationOne();    // guest 0x82113FD0

}  // namespace game::text

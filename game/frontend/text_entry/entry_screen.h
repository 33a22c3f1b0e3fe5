// The text-entry screen: a task that loads the on-screen keyboard's
// textures, lets one player type a text (and, from state 7, a second,
// shorter one, masked under the mode flag), refuses blank, repeated and
// blocked texts with a notice, offers a default for an empty one, asks for
// confirmation and hands a result code to the opener's result word.
//
// States: 0 idle (an element could not be made), 1 loading, 2 the entry
// opens, 3 typing, 4 the refusal notice, 5 the question, 6 the entry closes,
// 7..10 the same for the second text (7 opens, 8 typing, 9 notice, 10 closes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "guest/kit.h"

namespace game::frontend {

using guest::be;
using guest::GuestAddress;
using guest::GuestPtr;

inline constexpr uint16_t kEntryScreenTaskFlags = 128;
inline constexpr uint32_t kEntryFirstInternalBytes = 12, kEntrySecondInternalBytes = 8;

// Result codes of the last entry (+16).
inline constexpr uint32_t kEntryAccepted = 0, kEntryAcceptedUnchecked = 1, kEntrySecondDone = 2,
                          kEntrySecondDoneMode = 3, kEntryStartCode = 4, kEntryFirstEmpty = 5, kEntryFirstBlocked = 6,
                          kEntrySecondEmpty = 10;
// The screen's result (+112).
inline constexpr uint32_t kEntryOpen = 0, kEntryCancelled = 1, kEntryFinished = 3;
// The notice or question panel's state (+124), as the panel element writes it.
inline constexpr uint32_t kEntryPanelOpen = 3, kEntryPanelClosed = 5;

// Pad tests: the record's first word (+4) and its word at +8 (+12).
inline constexpr uint32_t kEntryConfirmBit = 0x40, kEntryChangeBits = 0xC00, kEntryDismissBits = 0x83E0;

// Texts of the screen (looked up with LookupTextOrNull).
inline constexpr uint32_t kEntryBlockedNoticeText = 8, kEntryQuestionText = 9, kEntryDefaultText = 145;
inline constexpr uint32_t kEntryLabelText = 0x0800005C;
inline constexpr uint32_t kEntryInfoPanelText = 0x01000076;

// Set by the scene flow when the scene is left (also called SceneCancelByte).
inline constexpr GuestAddress kSceneCancelByteAddress =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, invitationPending);
// The word that holds the notice and question panels' layout record.
inline constexpr GuestAddress kEntryPanelLayoutWordAddress = 0x8251B2D0;

struct EntryScreenWork {
    be<uint32_t> state;                                 // +0
    be<float> timer;                                    // +4
    be<uint32_t> modeFlag;                              // +8
    be<uint32_t> retry;                                 // +12
    be<uint32_t> code;                                  // +16
    be<float> notice;                                   // +20
    be<uint32_t> word24, word28;                        // +24
    be<uint32_t> elementSet;                            // +32: TaskSlotGroup
    be<uint32_t> loader;                                // +36: TextureResource (the panels find it here)
    be<uint32_t> word40;                                // +40
    be<uint32_t> entry;                                 // +44: TextEntry
    be<uint32_t> label;                                 // +48: task node
    be<uint32_t> word52, word56;                        // +52
    be<uint32_t> node;                                  // +60
    be<uint32_t> referenceSlot;                         // +64
    be<uint32_t> firstBuffer;                           // +68
    be<int32_t> firstLength;                            // +72
    uint8_t firstInternal[kEntryFirstInternalBytes];    // +76
    be<uint32_t> secondBuffer;                          // +88
    be<int32_t> secondLength;                           // +92
    uint8_t secondInternal[kEntrySecondInternalBytes];  // +96
    be<uint32_t> loadArea;                              // +104
    be<uint32_t> pad;                                   // +108: the pad record minus 4
    be<uint32_t> result;                                // +112
    be<uint32_t> resultSlot;                            // +116
    be<uint32_t> panel;                                 // +120
    be<uint32_t> panelState;                            // +124
    be<uint32_t> selection;                             // +128
    be<int32_t> inputDelay;                             // +132
};
static_assert(offsetof(EntryScreenWork, notice) == 20 && offsetof(EntryScreenWork, elementSet) == 32);
static_assert(offsetof(EntryScreenWork, loader) == 36 && offsetof(EntryScreenWork, entry) == 44);
static_assert(offsetof(EntryScreenWork, label) == 48 && offsetof(EntryScreenWork, node) == 60);
static_assert(offsetof(EntryScreenWork, firstBuffer) == 68 && offsetof(EntryScreenWork, firstInternal) == 76);
static_assert(offsetof(EntryScreenWork, secondBuffer) == 88 && offsetof(EntryScreenWork, secondInternal) == 96);
static_assert(offsetof(EntryScreenWork, loadArea) == 104 && offsetof(EntryScreenWork, pad) == 108);
static_assert(offsetof(EntryScreenWork, result) == 112 && offsetof(EntryScreenWork, panel) == 120);
static_assert(offsetof(EntryScreenWork, inputDelay) == 132 && sizeof(EntryScreenWork) == 136);

// Values of the game image whose places are not known, by role; 0 until the
// loader or a test fills them (a format of 0 is not printed).
struct EntryScreenImageData {
    GuestAddress screenName = 0;
    float openDelay = 0, openInterval = 0;        // the game speed while the screen is up
    float restoreDelay = 0, restoreInterval = 0;  // and after it
    float noticeValue = 0, questionValue = 0, secondNoticeValue = 0, dismissBelow = 0;
    float panelX = 0, panelY = 0, panelZ = 0, panelMarginW = 0, panelMarginH = 0;
    float panelOpenFrames = 0, panelCloseFrames = 0, panelScale = 0;
    uint32_t panelDrawMode = 0, panelFlags = 0;
    // The second text's notice: a header, then one line by result code
    // (below 2, 2, 3, 4, 5 and above), the first text as its argument.
    float noticeX = 0, noticeHeaderY = 0, noticeLineY = 0;
    GuestAddress noticeHeader = 0;
    GuestAddress noticeLines[6] = {};
};
inline EntryScreenImageData g_entryScreenImageData;

// The bytes of the question line the question text is formatted into.
inline constexpr uint32_t kEntryQuestionBytes = 256;

// The screen's work area, or 0 (no task node, or no element set: the task then
// ends). The system hub opens it as its sub-screen of kind -7. Also called
// StartSceneSubScreen.
GuestAddress OpenEntryScreen(GuestPtr<framework::TaskNode> parent, int32_t priority, GuestAddress referenceSlot,
                             GuestAddress loadArea, GuestAddress pad, GuestAddress resultSlot, GuestAddress firstBuffer,
                             int32_t firstLength, GuestAddress secondBuffer, int32_t secondLength);  // 0x8218BF28
void EnterEntryScreenState(GuestPtr<EntryScreenWork> work, uint32_t state);
void UpdateEntryScreen(GuestPtr<framework::TaskNode> node);
void EndEntryScreen(GuestPtr<framework::TaskNode> node);
void DrawEntryNotice(GuestPtr<EntryScreenWork> work);

}  // namespace game::frontend

// The on-screen keyboard text entry: a controller task that owns the text
// buffer, the key cursor and the pad handling, with the keyboard and text
// field panels as its children.
//
// Keys: 0..43 are the character keys, 11 columns by 4 rows (key = column x 4
// + row; its character is KeyCharacterTable[row x 11 + column]), 44 is
// Backspace, 45 Space and 46 End, in a column of their own right of column 10.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::frontend {

using guest::be;
using guest::GuestAddress;
using guest::GuestPtr;

inline constexpr int32_t kKeyBackspace = 44, kKeySpace = 45, kKeyEnd = 46;
inline constexpr uint16_t kTextEntryTaskFlags = 0x80;

// Pad button bits: word A is the pad record's word +4, word B its word +12.
inline constexpr uint32_t kEntryPressA = 0x0040, kEntryEndA = 0x8000;
inline constexpr uint32_t kEntryDeleteB = 0x0020, kEntrySpaceB = 0x0200;
inline constexpr uint32_t kEntryNextColumnB = 0x0400, kEntryPreviousColumnB = 0x0800, kEntryPreviousRowB = 0x2000,
                          kEntryNextRowB = 0x1000;

// Object sound kinds of the entry.
inline constexpr int32_t kEntrySoundMove = 0, kEntrySoundType = 1, kEntrySoundDelete = 2, kEntrySoundEnd = 3;

struct TextEntry {
    be<uint32_t> state;          // +0: 0 created, 1 opening, 2 open, 3 taking input, 4 finished, 5 closing, 6 closed
    be<float> timer;             // +4
    be<uint32_t> keyboard;       // +8: the keyboard panel's work area
    be<uint32_t> field;          // +12: the text field panel's work area
    be<uint32_t> reserved;       // +16
    be<uint32_t> masked;         // +20
    be<int32_t> cursor;          // +24
    be<int32_t> previousCursor;  // +28
    be<int32_t> lastPosition;    // +32
    be<int32_t> savedCursor;     // +36
    be<float> pressTimer;        // +40
    be<int32_t> length;          // +44
    be<int32_t> maxLength;       // +48
    be<uint32_t> buffer;         // +52: maxLength + 1 bytes, the caller's
    be<uint32_t> pad;            // +56: the player's pad input record
    GuestPtr<framework::TaskNode> node;  // +60
    be<uint32_t> ownerSlot;              // +64
};
static_assert(offsetof(TextEntry, state) == 0);
static_assert(offsetof(TextEntry, keyboard) == 8);
static_assert(offsetof(TextEntry, masked) == 20);
static_assert(offsetof(TextEntry, cursor) == 24);
static_assert(offsetof(TextEntry, pressTimer) == 40);
static_assert(offsetof(TextEntry, length) == 44);
static_assert(offsetof(TextEntry, buffer) == 52);
static_assert(offsetof(TextEntry, node) == 60);
static_assert(offsetof(TextEntry, ownerSlot) == 64);
static_assert(sizeof(TextEntry) == 68);

// Values of the game image whose places are not known: the key press
// duration (frames), the panels' positions and depth, and the address of the
// 44-character key table. 0 until the loader or a test fills them; with no
// key table the character keys type nothing (logged once).
struct TextEntryImageData {
    float pressDuration = 0.0f;
    float keyboardY = 0.0f;
    float depth = 0.0f;
    float fieldX = 0.0f;
    float fieldY = 0.0f;
    GuestAddress keyCharacterTable = 0;
};
inline TextEntryImageData g_textEntryImageData;

GuestPtr<TextEntry> CreateTextEntry(GuestPtr<framework::TaskNode> parent, int32_t priority, GuestAddress ownerSlot,
                                    int32_t maxLength, GuestAddress buffer, GuestAddress pad, uint32_t masked);
void SetTextEntryState(GuestPtr<TextEntry> entry, uint32_t state);
void ResetTextEntryCursor(GuestPtr<TextEntry> entry);
// Copies at most maxLength characters of `text` (null: none) and terminates them.
void SetTextEntryText(GuestPtr<TextEntry> entry, GuestAddress text);
void EndTextEntry(GuestPtr<TextEntry> entry);
void UpdateTextEntry(GuestPtr<framework::TaskNode> node);
void EndTextEntryTask(GuestPtr<framework::TaskNode> node);

uint32_t HandleTextEntryInput(GuestPtr<TextEntry> entry);
void PressSelectedKey(GuestPtr<TextEntry> entry);
uint32_t DeleteLastCharacter(GuestPtr<TextEntry> entry);
uint32_t AppendSpace(GuestPtr<TextEntry> entry);
uint8_t SelectedKeyCharacter(GuestPtr<TextEntry> entry);
// The key the cursor moves to from `key` for one of the four move bits.
int32_t MoveEntryCursor(int32_t key, int32_t lastPosition, uint32_t moveBit);

}  // namespace game::frontend

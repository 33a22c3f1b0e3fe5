// The scrolling text list: a long list of lines (headings, paired columns,
// label lines and flexible gaps) that scrolls up the screen, preceded by a
// title that types itself in letter by letter and then flashes once. All of
// it is drawn through the debug text; the script is a data file's entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::text {

// One script entry (big-endian), each directly after the previous one.
struct TextListEntry {
    be<uint16_t> kindPlusOne;  // +0x00  0 ends the list
    be<uint16_t> length;       // +0x02  payload bytes
    // +0x04  payload: a NUL-terminated text, a signed 32-bit value (kinds 3
    // and 4) or nothing
};
static_assert(sizeof(TextListEntry) == 4);

inline constexpr uint32_t kTextListEntryHeader = 4;
inline constexpr uint32_t kTextListLastKind = 17;
inline constexpr uint32_t kTextListTitleLetters = 17;
inline constexpr uint32_t kTextListLabelStyle = 7;  // the label line's entry of the colour presets
// An unterminated payload is printed from a copy cut at its length, at most
// this many characters (the debug text's run buffer holds 1,023).
inline constexpr uint32_t kTextListCopyLimit = 1023;

// The list's work area (from the node's +0x50); its frame counter is the
// node's frame counter word (+0x44).
struct TextList {
    be<GuestAddress> measureScript;  // +0x00  the first entry, walked by MeasureTextList
    be<GuestAddress> drawScript;     // +0x04  the first entry, walked by DrawTextList
    be<float> scroll;                // +0x08  0.0 at spawn, falls while the list rises
    be<int32_t> gap;                 // +0x0C  the height of one kind-5 gap
    be<int32_t> currentValue;        // +0x10  set by kind 3, used and reset by kind 2
    be<uint32_t> scriptSize;         // +0x14  bytes of the script; no entry is read past them
};
static_assert(offsetof(TextList, gap) == 0x0C && offsetof(TextList, currentValue) == 0x10);
static_assert(offsetof(TextList, scriptSize) == 0x14);

inline GuestPtr<TextList> TextListOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<TextList>(node.Address() + framework::kTaskWorkOffset);
}

// ---- game-image data named by its role (host memory) -----------------------
struct TextListImageData {
    float lineHeight = 0.0f;                  // H_line
    float labelHeight = 0.0f;                 // H_label (kind 6)
    float height13 = 0.0f;                    // kinds 13 and 14
    float height15 = 0.0f;                    // kind 15
    float height16 = 0.0f;                    // kinds 16 and 17
    float pageHeight = 0.0f;                  // W, the height the gaps fill
    float topOffset = 0.0f;                   // N: the first entry is at scroll + N
    float titleOffset = 0.0f;                 // P: the title is P above the list top
    float titleLimit = 0.0f;                  // R: the title is shown while its y is above R
    float centreX = 0.0f;                     // Xc
    float secondX0 = 0.0f;                    // the second pass of kind 0
    float secondX1 = 0.0f;                    // the second pass of kinds 1, 2 and 10
    float columnX[4] = {};                    // kind 12: first text, its second pass, second text, its second pass
    float secondPassDy = 0.0f;                // dY
    float bottomLimit = 0.0f;                 // Y_end: nothing below it is visited
    float labelYOffset = 0.0f;                // the label line's y offset
    float labelSize = 0.0f;                   // s3 of the label
    float letterRate = 0.0f;                  // K: a letter's progress per frame
    GuestAddress titleText = 0;               // the title
    GuestAddress titleFormat = 0;             // colour word, title: the flash and the title's extent
    GuestAddress letterFormat = 0;            // colour word, progress (double), letter
    GuestAddress oneLetterFormat = 0;         // letter: one letter's extent
    GuestAddress styleFormats[2][2] = {};     // kinds 0 and 1, [kind][pass]: colour word, text
    GuestAddress style2Formats[2] = {};       // kind 2 without a value: colour word, text
    GuestAddress style2ValueFormats[2] = {};  // kind 2 with the value: colour word, value, text
    GuestAddress style10Formats[2] = {};      // kind 10: colour word, text
    GuestAddress pairExtentFormat = 0;        // kind 11's extent: text, text
    GuestAddress pairFormats[2] = {};         // kind 11: y (double), colour word, text, text
    GuestAddress columnFormats[2] = {};       // kind 12, per pass: colour word, text
};
inline TextListImageData g_textListImageData;

inline constexpr uint32_t kTextListFirstColour = 0xFFFFFFFFu;
inline constexpr uint32_t kTextListSecondColour = 0xFFFFFF60u;
inline constexpr uint32_t kTextListFlashColour = 0xFFFFFF00u;  // plus the alpha

// Spawns a list under `parent` (task flags 0, priority 0) over the `size`
// bytes of `script` (both its scripts); null for a full pool.
GuestPtr<framework::TaskNode> SpawnTextList(GuestPtr<framework::TaskNode> parent, GuestAddress script, uint32_t size);
// Fills a freshly spawned node and points it at the list's descriptor.
void SetUpTextList(GuestPtr<framework::TaskNode> node, GuestAddress script, uint32_t size);

// The start routine: enables the draw and sizes the gaps.
void StartTextList(GuestPtr<framework::TaskNode> node);
// The height of one kind-5 gap: what the page height leaves over the other
// entries, shared by the gaps (0 without a gap; below 0 for a list taller
// than the page).
int32_t MeasureTextList(GuestAddress script, uint32_t size);
// The draw routine: the title, then the entries from the list top down to the
// bottom limit.
void DrawTextList(GuestPtr<framework::TaskNode> node);

}  // namespace game::text

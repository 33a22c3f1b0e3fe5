// The text page: a block of a text table's text shown at a fixed place, at
// most 8 lines at a time from a chosen first line. Its owner scrolls it by
// writing firstLine; the element has no per-frame logic of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::frontend {

// The element's work area (from the node's +0x50).
struct TextPage {
    be<GuestAddress> text;  // +0x00  the table's text (not copied)
    be<int32_t> lineCount;  // +0x04  newlines + 1
    be<int32_t> firstLine;  // +0x08  0-based first line shown
};
static_assert(offsetof(TextPage, lineCount) == 4 && offsetof(TextPage, firstLine) == 8);
static_assert(sizeof(TextPage) == 12);

inline constexpr uint32_t kTextPageLines = 8;
inline constexpr uint32_t kTextPageBufferBytes = 520;  // with the terminating NUL
inline constexpr int32_t kTextPageFirstEntry = 253;    // + item + the character's text base

// ---- game-image data named by its role (host memory) -----------------------
struct TextPageImageData {
    GuestAddress routineTable = 0;  // start: StartTextPage, draw: DrawTextPage
    GuestAddress styleFormat = 0;   // the page's style control format
    float x = 0.0f, y = 0.0f;       // where the page is drawn
};
inline TextPageImageData g_textPageImageData;

GuestPtr<TextPage> TextPageOf(GuestAddress node);

void SetUpTextPageElement(GuestPtr<framework::TaskNode> node, uint32_t ignored, int32_t item, GuestAddress table,
                          int32_t textBase);
void StartTextPage(GuestPtr<framework::TaskNode> node);
void DrawTextPage(GuestPtr<framework::TaskNode> node);
// The page's lines as DrawTextPage copies them: from line `firstLine` of
// `text`, at most 8 lines, cut at the end of the last whole line that fits in
// `capacity` - 1 characters; NUL-terminated into `out`. Answers the length.
uint32_t CopyTextPageLines(GuestAddress text, int32_t firstLine, GuestAddress out, uint32_t capacity);

}  // namespace game::frontend

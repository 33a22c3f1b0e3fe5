// The text page element.
#include "game/frontend/galleries/text_page.h"

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/records/game_state.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

namespace game::frontend {

using framework::TaskNode;

GuestPtr<TextPage> TextPageOf(GuestAddress node) { return GuestPtr<TextPage>(node + framework::kTaskWorkOffset); }

void SetUpTextPageElement(GuestPtr<TaskNode> node, uint32_t /*ignored*/, int32_t item, GuestAddress table,
                          int32_t textBase) {
    node->descriptor = GuestPtr<framework::TaskDescriptor>(g_textPageImageData.routineTable);
    const int32_t language = flow::GetGameState()->textLanguage;
    TextPageOf(node.Address())->text =
        CallRegistered<&text::GetTableText>(kTextPageFirstEntry + item + textBase, table, language);
    node->runMask = uint16_t{2};
}
GUEST_ROUTINE(SetUpTextPageElement);

void StartTextPage(GuestPtr<TaskNode> node) {
    TextPage& p = *TextPageOf(node.Address());
    int32_t lines = 1;
    p.firstLine = 0;
    if (p.text != 0u)
        for (GuestAddress at = p.text; Load8(at) != 0; ++at) lines += Load8(at) == '\n' ? 1 : 0;
    p.lineCount = lines;
    node->hookEnabled = 1;
}
GUEST_ROUTINE(StartTextPage);

uint32_t CopyTextPageLines(GuestAddress text, int32_t firstLine, GuestAddress out, uint32_t capacity) {
    if (capacity == 0) return 0;
    Store8(out, 0);
    if (text == 0) return 0;
    GuestAddress at = text;
    for (int32_t skipped = 0; skipped < firstLine;) {
        const uint8_t c = Load8(at);
        if (c == 0) return 0;  // the text ended first: an empty page
        ++at;
        if (c == '\n') ++skipped;
    }
    // Departure: copy up to the 8th newline; a page longer than the buffer is cut at the
    // end of its last whole line that fits (or at the buffer's end when even
    // its first line does not).
    uint32_t length = 0, lastLineEnd = 0, newlines = 0;
    bool cut = false;
    for (;; ++at) {
        const uint8_t c = Load8(at);
        if (c == 0) break;
        if (c == '\n') {
            if (++newlines == kTextPageLines) break;
            lastLineEnd = length;
        }
        if (length + 1 >= capacity) {
            cut = true;
            break;
        }
        Store8(out + length, c);
        ++length;
    }
    if (cut && lastLineEnd != 0) length = lastLineEnd;
    Store8(out + length, 0);
    return length;
}

void DrawTextPage(GuestPtr<TaskNode> node) {
    const TextPageImageData& k = g_textPageImageData;
    const TextPage& p = *TextPageOf(node.Address());
    GuestStackFrame frame(kTextPageBufferBytes + 8);
    const GuestAddress buffer = frame.Take(kTextPageBufferBytes, 8);
    CopyTextPageLines(p.text, p.firstLine, buffer, kTextPageBufferBytes);
    if (k.styleFormat != 0) CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), k.styleFormat);
    // Departure: the copy is drawn as text, never read as a format.
    CallGuest<void>(GUEST_ADDRESS_OF(text::DrawTextLines), k.x, k.y, render::LiteralFormat(), buffer);
}
GUEST_ROUTINE(DrawTextPage);

}  // namespace game::frontend

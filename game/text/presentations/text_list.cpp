// The scrolling text list.
#include "game/text/presentations/text_list.h"

#include <algorithm>
#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/debugtext/debug_text.h"
#include "game/input/pad_state.h"
#include "game/text/presentations/presentation_data.h"
#include "game/text/elements/debug_labels.h"
#include "game/text/presentations/screen_support.h"

namespace game::text {

using framework::TaskNode;

namespace {

// One entry as read within the script's bytes (left unset by a read that
// finds the end).
struct Entry {
    uint32_t kind;    // the first field minus 1
    uint32_t length;  // payload bytes
    GuestAddress payload;
    uint32_t next;  // offset of the entry after it
};

// The entry at `offset`; false at the end of the list: a kind field of 0, or
// a header or payload that would run past the script.
bool ReadEntry(GuestAddress script, uint32_t size, uint32_t offset, Entry& e) {
    if (script == 0 || offset > size || size - offset < kTextListEntryHeader) return false;
    // Entries follow each other at any byte: read the fields by bytes.
    // Scripts lie below the top range: their fields are read through
    // HostPtrLikelyLow.
    const GuestAddress entry = script + offset;
    const auto field = [](GuestAddress at) -> uint32_t {
        uint16_t raw;
        std::memcpy(&raw, HostPtrLikelyLow(at), sizeof raw);
        return ByteSwap(raw);
    };
    const uint32_t kindPlusOne = field(entry + offsetof(TextListEntry, kindPlusOne));
    if (kindPlusOne == 0) return false;
    const uint32_t length = field(entry + offsetof(TextListEntry, length));
    if (size - offset - kTextListEntryHeader < length) return false;
    e.kind = kindPlusOne - 1;
    e.length = length;
    e.payload = script + offset + kTextListEntryHeader;
    e.next = offset + kTextListEntryHeader + length;
    return true;
}

// Kinds 3 and 4: a payload shorter than the value reads as 0.
int32_t ValueOf(const Entry& e) { return e.length >= 4 ? static_cast<int32_t>(Load32(e.payload)) : 0; }

// A payload text as a NUL-terminated guest text: the payload itself when its
// NUL lies inside it, else a copy in `buffer` cut at its length.
inline __attribute__((always_inline)) GuestAddress TextOf(const Entry& e, GuestAddress buffer) {
    if (e.length > 0) {
        // A well-formed payload ends in its NUL: that one byte settles it.
        const uint8_t* p = HostPtrLikelyLow(e.payload);
        if (p[e.length - 1] == 0 || std::memchr(p, 0, e.length - 1) != nullptr) return e.payload;
    }
    const uint32_t n = std::min(e.length, kTextListCopyLimit);
    if (n > 0) std::memmove(HostPtr(buffer), HostPtr(e.payload), n);
    Store8(buffer + n, 0);
    return buffer;
}

bool IsPair(uint32_t kind) { return kind == 11 || kind == 12; }

// The height of an entry of any kind but 5 (the gap).
float HeightOf(const Entry& e) {
    const TextListImageData& k = g_textListImageData;
    switch (e.kind) {
        case 0:
        case 1:
        case 2:
        case 10:
        case 11:
        case 12:
            return k.lineHeight;
        case 4: {
            const int32_t v = ValueOf(e);
            return v >= 0 ? static_cast<float>(v) : k.lineHeight;
        }
        case 6:
            return k.labelHeight;
        case 13:
        case 14:
            return k.height13;
        case 15:
            return k.height15;
        case 16:
        case 17:
            return k.height16;
        default:
            return 0.0f;  // 3, 5 (counted apart), 7..9 and every kind above 17
    }
}

// The routines a draw prints through and the register record it calls them
// with, looked up once per draw.
struct Printers {
    GuestContext& context = CurrentContext();
    GuestAddress printAt = GUEST_ADDRESS_OF(render::DebugPrintAt);
    GuestAddress print = GUEST_ADDRESS_OF(render::DebugPrint);
    GuestAddress extent = GUEST_ADDRESS_OF(render::DebugTextExtent);
    GuestAddress label = GUEST_ADDRESS_OF(DrawDebugLabel);

    // Every call here has at most eight argument slots: they travel in
    // registers, so no frame is pushed (as CallGuest does for such calls).
    template <class... A>
    void Call(GuestAddress target, A... args) const {
        static_assert(sizeof...(A) <= kArgumentRegisterCount);
        CallGuestInFrame<void>(context, target, args...);
    }
};

float Extent(const Printers& r, GuestAddress format, GuestAddress width, GuestAddress height, uint32_t a, uint32_t b) {
    StoreFloat(width, 0.0f);
    StoreFloat(height, 0.0f);
    if (format != 0) r.Call(r.extent, width, height, format, a, b);
    return LoadFloat(width);
}

inline __attribute__((always_inline)) void PrintAt(const Printers& r, float x, float y, GuestAddress format,
                                                   uint32_t colour, GuestAddress text) {
    if (format != 0) r.Call(r.printAt, x, y, format, colour, text);
}

void DrawTitle(const Printers& r, GuestPtr<TaskNode> node, float ty, GuestAddress width, GuestAddress height) {
    const TextListImageData& k = g_textListImageData;
    if (k.titleText == 0) return;
    const int32_t e = input::PadTime()->framesPerSecond;
    const int32_t t = static_cast<int32_t>(uint32_t{node->word44});
    const float w = Extent(r, k.titleFormat, width, height, kTextListFirstColour, k.titleText);
    const float x0 = k.centreX - w * 0.5f;
    // The flash needs half a second of at least one frame.
    if (e >= 2 && 6 * e < t && t < 7 * e) {
        const int32_t f = t - 6 * e;
        const int32_t h = e / 2;
        const int32_t alpha = std::clamp(f < h ? 255 * f / h : 255 * (e - f) / h, 0, 255);
        PrintAt(r, x0, ty, k.titleFormat, kTextListFlashColour + static_cast<uint32_t>(alpha), k.titleText);
    }
    if (t <= 5 * e) return;
    float x = x0;
    for (uint32_t letter = 0; letter < kTextListTitleLetters; ++letter) {
        const int32_t start = static_cast<int32_t>(letter) * e / static_cast<int32_t>(kTextListTitleLetters);
        if (start >= t - 5 * e) break;
        const uint32_t c = Load8(k.titleText + letter);
        if (c == 0) break;  // a shorter title has no more letters
        const float progress = std::min(static_cast<float>(t - 5 * e - start) * k.letterRate, 1.0f);
        if (k.letterFormat != 0)
            r.Call(r.printAt, x, ty, k.letterFormat, kTextListFirstColour, static_cast<double>(progress), c);
        x += Extent(r, k.oneLetterFormat, width, height, c, 0);
    }
}

// The two passes of a one-text kind. The x of each pass comes as it travels
// in its register (FloatToRegister, converted once per draw).
inline __attribute__((always_inline)) void DrawLine(const Printers& r, const GuestAddress formats[2], double x1,
                                                    double x2, float y, GuestAddress text) {
    const TextListImageData& k = g_textListImageData;
    if (formats[0] != 0) r.Call(r.printAt, x1, y, formats[0], kTextListFirstColour, text);
    if (formats[1] != 0) r.Call(r.printAt, x2, y + k.secondPassDy, formats[1], kTextListSecondColour, text);
}

}  // namespace

GuestPtr<TaskNode> SpawnTextList(GuestPtr<TaskNode> parent, GuestAddress script, uint32_t size) {
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
    if (!node) return node;
    SetUpTextList(node, script, size);
    return node;
}
GUEST_ROUTINE(SpawnTextList);

void SetUpTextList(GuestPtr<TaskNode> node, GuestAddress script, uint32_t size) {
    GuestPtr<TextList> list = TextListOf(node);
    list->measureScript = script;
    list->drawScript = script;
    list->scroll = 0.0f;
    list->gap = 0;
    list->currentValue = 0;
    list->scriptSize = script != 0 ? size : 0u;
    framework::TaskDescriptor& d = Presentations()->textListDescriptor;
    d.start = GUEST_ADDRESS_OF(StartTextList);
    d.update = GUEST_ADDRESS_OF(UpdateRisingElement);
    d.end = 0u;
    d.hook = GUEST_ADDRESS_OF(DrawTextList);
    node->descriptor = GuestPtr<framework::TaskDescriptor>(kTextListDescriptorAddress);
}
GUEST_ROUTINE(SetUpTextList);

void StartTextList(GuestPtr<TaskNode> node) {
    node->hookEnabled = 1;
    GuestPtr<TextList> list = TextListOf(node);
    list->gap = MeasureTextList(list->measureScript, list->scriptSize);
}
GUEST_ROUTINE(StartTextList);

int32_t MeasureTextList(GuestAddress script, uint32_t size) {
    float total = 0.0f;
    int32_t gaps = 0;
    Entry e;
    for (uint32_t offset = 0; ReadEntry(script, size, offset, e); offset = e.next) {
        if (e.kind == 5) {
            ++gaps;
            continue;
        }
        total += HeightOf(e);
        // A pair's second text is the next entry, consumed with it; a pair
        // with none is the list's last line.
        Entry partner;
        if (IsPair(e.kind)) {
            if (!ReadEntry(script, size, e.next, partner)) break;
            e.next = partner.next;
        }
    }
    if (gaps == 0) return 0;
    return ConvertToS32Saturating(
        static_cast<double>((g_textListImageData.pageHeight - total) / static_cast<float>(gaps)));
}
GUEST_ROUTINE(MeasureTextList);

void DrawTextList(GuestPtr<TaskNode> node) {
    const TextListImageData& k = g_textListImageData;
    TextList& list = *TextListOf(node);
    GuestStackFrame frame(2 * (kTextListCopyLimit + 1) + 16);
    const GuestAddress width = frame.Take(8, 8);
    const GuestAddress height = width + 4;
    const GuestAddress copyA = frame.Take(kTextListCopyLimit + 1, 4);
    const GuestAddress copyB = frame.Take(kTextListCopyLimit + 1, 4);

    const Printers r;
    const float top = list.scroll + k.topOffset;
    const float ty = top - k.titleOffset;
    if (ty > k.titleLimit) DrawTitle(r, node, ty, width, height);

    const GuestAddress script = list.drawScript;
    const uint32_t size = list.scriptSize;
    const double centreX = FloatToRegister(k.centreX), secondX0 = FloatToRegister(k.secondX0),
                 secondX1 = FloatToRegister(k.secondX1);
    float y = top;
    Entry e;
    for (uint32_t offset = 0; ReadEntry(script, size, offset, e); offset = e.next) {
        if (y > k.bottomLimit) break;
        const bool visible = y + k.lineHeight >= 0.0f;
        Entry partner;
        const bool paired = IsPair(e.kind) && ReadEntry(script, size, e.next, partner);
        switch (e.kind) {
            case 0:
                if (visible) DrawLine(r, k.styleFormats[0], centreX, secondX0, y, TextOf(e, copyA));
                break;
            case 1:
                if (visible) DrawLine(r, k.styleFormats[1], centreX, secondX1, y, TextOf(e, copyA));
                break;
            case 10:
                if (visible) DrawLine(r, k.style10Formats, centreX, secondX1, y, TextOf(e, copyA));
                break;
            case 2: {
                const GuestAddress text = TextOf(e, copyA);
                const int32_t value = list.currentValue;
                if (value < 0) {
                    DrawLine(r, k.style2Formats, centreX, secondX1, y, text);
                } else {
                    // The first pass's y is y + 0.0 (a y of -0.0 prints at +0.0).
                    if (k.style2ValueFormats[0] != 0)
                        r.Call(r.printAt, centreX, y + 0.0f, k.style2ValueFormats[0], kTextListFirstColour, value,
                               text);
                    if (k.style2ValueFormats[1] != 0)
                        r.Call(r.printAt, secondX1, y + k.secondPassDy, k.style2ValueFormats[1], kTextListSecondColour,
                               value, text);
                }
                list.currentValue = -1;
                break;
            }
            case 3:
                list.currentValue = ValueOf(e);
                break;
            case 6:
                r.Call(r.label, 1u, k.centreX, y + k.labelYOffset,
                       render::kSpriteColourPresetsAddress + 16 * kTextListLabelStyle, 1.0f, 1.0f, k.labelSize);
                break;
            case 11:
                if (visible && paired) {
                    const GuestAddress a = TextOf(e, copyA);
                    const GuestAddress b = TextOf(partner, copyB);
                    Extent(r, k.pairExtentFormat, width, height, a, b);
                    const float centred = y - LoadFloat(height) * 0.5f;
                    const uint32_t colours[2] = {kTextListFirstColour, kTextListSecondColour};
                    for (int pass = 0; pass < 2; ++pass)
                        if (k.pairFormats[pass] != 0)
                            r.Call(r.print, k.pairFormats[pass],
                                   static_cast<double>(centred + (pass ? k.secondPassDy : 0.0f)), colours[pass], a, b);
                }
                break;
            case 12:
                if (visible && paired) {
                    const GuestAddress a = TextOf(e, copyA);
                    const GuestAddress b = TextOf(partner, copyB);
                    PrintAt(r, k.columnX[0], y, k.columnFormats[0], kTextListFirstColour, a);
                    PrintAt(r, k.columnX[2], y, k.columnFormats[0], kTextListFirstColour, b);
                    PrintAt(r, k.columnX[1], y + k.secondPassDy, k.columnFormats[1], kTextListSecondColour, a);
                    PrintAt(r, k.columnX[3], y + k.secondPassDy, k.columnFormats[1], kTextListSecondColour, b);
                }
                break;
            default:
                break;
        }
        y += e.kind == 5 ? static_cast<float>(int32_t{list.gap}) : HeightOf(e);
        if (IsPair(e.kind)) {
            if (!paired) break;  // a pair with no next entry is the last line
            e.next = partner.next;
        }
    }
}
GUEST_ROUTINE(DrawTextList);

}  // namespace game::text

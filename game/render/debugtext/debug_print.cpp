// The debug print family: the entry points through which the game puts debug
// text on the screen.
#include "game/render/debugtext/debug_print.h"

#include <cstring>

#include "game/render/debugtext/debug_format.h"
#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_text.h"
#include "game/records/pad_time.h"

namespace game::render {

namespace {

bool PrintDrawSuppressed() { return input::PadTime()->drawSuppressFlag != 0; }

void StoreDoubleSlot(GuestAddress slots, uint32_t index, float value) {
    StoreDouble(slots + 8 * index, static_cast<double>(value));
}
void StoreIntSlot(GuestAddress slots, uint32_t index, int32_t value) {
    Store64(slots + 8 * index, static_cast<uint64_t>(static_cast<int64_t>(value)));
}

void ClearItems() { DebugItems()->count = 0u; }

bool PrintGated() { return PrintDrawSuppressed() || DebugSettings()->enabled == 0; }

void PrintWith(int32_t mode, GuestAddress format, GuestAddress args, uint32_t slots = kDebugArgumentsUnbounded) {
    if (PrintGated()) return;
    FormatDebugTextWithSlots(mode, format, args, slots);
    DebugItemsFlush(framework::kDebugItemListAddress);
}

// Measures the text with the settings saved first; width and height as the
// pass leaves the cursor.
void MeasureWith(GuestAddress format, GuestAddress args, uint32_t slots, DebugTextSettings& saved, float& width,
                 float& height) {
    GuestPtr<DebugTextSettings> s = DebugSettings();
    std::memcpy(&saved, HostPtr(s.Address()), sizeof saved);
    FormatDebugTextWithSlots(0, format, args, slots);
    width = s->cursorX - saved.cursorX;
    height = s->cursorY + s->lineHeight - saved.cursorY;
}

void PrintAtWith(float x, float y, GuestAddress format, GuestAddress args, uint32_t slots = kDebugArgumentsUnbounded) {
    if (PrintGated()) return;
    DebugTextSettings saved;
    float width, height;
    MeasureWith(format, args, slots, saved, width, height);
    ClearItems();
    saved.cursorX = x - width * 0.5f;
    saved.cursorY = y - height * 0.5f;
    std::memcpy(HostPtr(kDebugTextSettingsAddress), &saved, sizeof saved);
    FormatDebugTextWithSlots(-1, format, args, slots);
    DebugItemsFlush(framework::kDebugItemListAddress);
}

void ExtentWith(GuestAddress widthOut, GuestAddress heightOut, GuestAddress format, GuestAddress args,
                uint32_t slots = kDebugArgumentsUnbounded) {
    DebugTextSettings saved;
    float width, height;
    MeasureWith(format, args, slots, saved, width, height);
    std::memcpy(HostPtr(kDebugTextSettingsAddress), &saved, sizeof saved);
    StoreFloat(widthOut, width);
    StoreFloat(heightOut, height);
    ClearItems();
}

void PlacedWith(float x, float y, uint32_t extra, uint32_t scaleByte, GuestAddress format, GuestAddress args) {
    if (PrintDrawSuppressed()) return;
    float h = 1.0f, l = 1.0f;
    if ((scaleByte & 0xFF) != 0) {
        h = static_cast<float>((scaleByte >> 4) & 0xF);
        l = static_cast<float>(scaleByte & 0xF);
    }
    {
        GuestStackFrame frame(5 * 8);
        GuestAddress slots = frame.Take(5 * 8);
        StoreDoubleSlot(slots, 0, x);
        StoreDoubleSlot(slots, 1, y);
        StoreDoubleSlot(slots, 2, h);
        StoreDoubleSlot(slots, 3, l);
        StoreIntSlot(slots, 4, static_cast<int32_t>(extra));
        PrintWith(1, g_debugTextImageData.placementFormat, slots);
    }
    FormatDebugText(1, format, args);
    DebugItemsFlush(framework::kDebugItemListAddress);
}

// The "%s" the literal forms print their text through, with the text as its
// one argument.
struct LiteralArguments {
    GuestStackFrame frame{8};
    GuestAddress slots;
    explicit LiteralArguments(GuestAddress text) : slots(frame.Take(8)) {
        LiteralFormat();
        StoreIntSlot(slots, 0, static_cast<int32_t>(text));
    }
};

}  // namespace

GuestAddress LiteralFormat() {
    Store8(kDebugLiteralFormatAddress, '%');
    Store8(kDebugLiteralFormatAddress + 1, 's');
    Store8(kDebugLiteralFormatAddress + 2, 0);
    return kDebugLiteralFormatAddress;
}

GuestAddress SpillArguments(uint32_t firstVariable) {
    GuestContext& context = CurrentContext();
    GuestAddress sp = static_cast<GuestAddress>(context.r1);
    for (uint32_t i = firstVariable; i < kArgumentRegisterCount; ++i)
        Store64(ArgumentSlot(sp, i), context.r(static_cast<int>(3 + i)));
    return ArgumentSlot(sp, firstVariable);
}

void DebugPrint(GuestAddress format) {
    GuestAddress args = SpillArguments(1);
    PrintWith(1, format, args);
}
GUEST_ROUTINE_AT(0x821EACB0, DebugPrint);

void DebugPrintAt(float x, float y, GuestAddress format) {
    GuestAddress args = SpillArguments(3);
    PrintAtWith(x, y, format, args);
}
GUEST_ROUTINE_AT(0x821EAF80, DebugPrintAt);

void DebugPrintAt2(float x, float y, GuestAddress format) {
    GuestAddress args = SpillArguments(3);
    PrintAtWith(x, y, format, args);
}
GUEST_ROUTINE(DebugPrintAt2);

void DebugTextExtent(GuestAddress width, GuestAddress height, GuestAddress format) {
    GuestAddress args = SpillArguments(3);
    ExtentWith(width, height, format, args);
}
GUEST_ROUTINE_AT(0x821EB1A0, DebugTextExtent);

void DebugPrintAlt(GuestAddress format) {
    GuestAddress args = SpillArguments(1);
    PrintWith(2, format, args);
}
GUEST_ROUTINE_AT(0x821EB258, DebugPrintAlt);

void DebugPrintPlaced(float x, float y, uint32_t extra, uint32_t scaleByte, GuestAddress format) {
    GuestAddress args = SpillArguments(5);
    PlacedWith(x, y, extra, scaleByte, format, args);
}
GUEST_ROUTINE(DebugPrintPlaced);

void DebugPrintPlaced2(float x, float y, uint32_t extra, uint32_t scaleByte, GuestAddress format) {
    GuestAddress args = SpillArguments(5);
    PlacedWith(x, y, extra, scaleByte, format, args);
}
GUEST_ROUTINE(DebugPrintPlaced2);

void ApplyDebugTextFormat(GuestAddress format) {
    GuestAddress args = SpillArguments(1);
    FormatDebugText(0, format, args);
    ClearItems();
}
GUEST_ROUTINE(ApplyDebugTextFormat);

void ResetDebugTextStyle(uint32_t /*unused0*/, uint32_t /*unused1*/) {
    const DebugTextImageData& image = g_debugTextImageData;
    ClearItems();
    GuestStackFrame frame(5 * 8);
    GuestAddress slots = frame.Take(5 * 8);
    StoreIntSlot(slots, 0, -1);
    StoreDoubleSlot(slots, 1, image.styleConstant1);
    StoreDoubleSlot(slots, 2, image.styleConstant1);
    StoreDoubleSlot(slots, 3, image.resetConstants[0]);
    StoreDoubleSlot(slots, 4, image.resetConstants[1]);
    PrintWith(2, image.styleResetFormat, slots);
}
GUEST_ROUTINE(ResetDebugTextStyle);

void ResetDebugText(int32_t enable) {
    const DebugTextImageData& image = g_debugTextImageData;
    ClearItems();
    GuestPtr<DebugTextSettings> s = DebugSettings();
    if (enable != 0) s->enabled = 1;
    if (s->enabled == 0) return;
    GuestStackFrame frame(8 * 8);
    GuestAddress slots = frame.Take(8 * 8);
    const int32_t words[5] = {2, 0, 0, -1, 0};
    for (uint32_t i = 0; i < 5; ++i) StoreIntSlot(slots, i, words[i]);
    for (uint32_t i = 0; i < 3; ++i) StoreDoubleSlot(slots, 5 + i, image.resetConstants[i]);
    FormatDebugText(0, image.resetFormat, slots);
    ClearItems();
}
GUEST_ROUTINE_AT(0x821EB2C0, ResetDebugText);

void DebugPrintText(GuestAddress text) {
    LiteralArguments literal(text);
    PrintWith(1, kDebugLiteralFormatAddress, literal.slots, 1);
}
GUEST_ROUTINE(DebugPrintText);

void DebugPrintAtText(float x, float y, GuestAddress text) {
    LiteralArguments literal(text);
    PrintAtWith(x, y, kDebugLiteralFormatAddress, literal.slots, 1);
}
GUEST_ROUTINE(DebugPrintAtText);

void DebugTextExtentText(GuestAddress width, GuestAddress height, GuestAddress text) {
    LiteralArguments literal(text);
    ExtentWith(width, height, kDebugLiteralFormatAddress, literal.slots, 1);
}
GUEST_ROUTINE(DebugTextExtentText);

// No argument slots: the text's own escapes take none.
void DebugPrintStyledText(GuestAddress text) { PrintWith(1, text, 0, 0); }
GUEST_ROUTINE(DebugPrintStyledText);

void DebugPrintAtStyledText(float x, float y, GuestAddress text) { PrintAtWith(x, y, text, 0, 0); }
GUEST_ROUTINE(DebugPrintAtStyledText);

void DebugTextExtentStyledText(GuestAddress width, GuestAddress height, GuestAddress text) {
    ExtentWith(width, height, text, 0, 0);
}
GUEST_ROUTINE(DebugTextExtentStyledText);

void DebugPrintAtCounted(float x, float y, GuestAddress format, GuestAddress args, uint32_t slotCount) {
    PrintAtWith(x, y, format, args, slotCount);
}
GUEST_ROUTINE(DebugPrintAtCounted);

void DebugPrintCounted(GuestAddress format, GuestAddress args, uint32_t slotCount) {
    PrintWith(1, format, args, slotCount);
}
GUEST_ROUTINE(DebugPrintCounted);

void DebugTextExtentCounted(GuestAddress width, GuestAddress height, GuestAddress format, GuestAddress args,
                            uint32_t slotCount) {
    ExtentWith(width, height, format, args, slotCount);
}
GUEST_ROUTINE(DebugTextExtentCounted);

}  // namespace game::render

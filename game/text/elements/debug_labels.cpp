// Debug-text labels.
#include "game/text/elements/debug_labels.h"

#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/debugtext/debug_text.h"

namespace game::text {

namespace {
// A variadic routine takes doubles as their bit patterns.
uint64_t Bits(double value) {
    uint64_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}
}  // namespace

void DrawCharacterNameLabel(uint32_t character, int32_t value, uint32_t style, uint32_t align, float x, float y,
                            float scaleX, float scaleY) {
    if (character >= kCharacterNameCount) return;
    render::ResetDebugText(0);
    GuestAddress colour =
        style < render::kSpriteColourPresetCount ? render::kSpriteColourPresetsAddress + 16 * style : style;
    // Departure: an image without the names table (its place never filled)
    // names no character, as a nameless entry does; the console read it
    // wherever it lay.
    const GuestAddress names = g_debugLabelImageData.characterNames;
    GuestAddress name = names != 0 ? Load32(names + 4 * character) : 0;
    if (name == 0) return;
    if (align == kLabelAlignCentre || align == kLabelAlignRight) {
        GuestStackFrame frame(16);
        GuestAddress extent = frame.Take(8);
        render::DebugSettings()->scaleX = scaleX;
        render::DebugSettings()->scaleY = scaleY;
        // Departure: the name is data: measured and printed through the literal "%s"
        // (the console handed it to the printer as its format).
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent, extent + 4, render::LiteralFormat(), name);
        float width = LoadFloat(extent), height = LoadFloat(extent + 4);
        if (align == kLabelAlignCentre) {
            x = x - width * 0.5f;
            y = y - height * 0.5f;
        } else {
            x = x - width;
        }
    }
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), g_debugLabelImageData.controlFormat, Bits(x), Bits(y), value,
                    colour, Bits(scaleX), Bits(scaleY), int32_t{1});
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), render::LiteralFormat(), name);
}
GUEST_ROUTINE_AT(0x82114C68, DrawCharacterNameLabel);

void DrawDebugLabel(uint32_t selector, float x, float y, GuestAddress style, float s1, float s2, float s3) {
    render::ResetDebugText(0);
    GuestAddress format = g_debugLabelImageData.labelFormats[selector == 0 ? 0 : 1];
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), x, y, format, Bits(s1), Bits(s2), style, int32_t{9},
                    Bits(s3));
}
GUEST_ROUTINE_AT(0x82115808, DrawDebugLabel);

}  // namespace game::text

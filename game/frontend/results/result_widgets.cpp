// The character name box and the screen icon task of the result screens.
#include "game/frontend/results/result_widgets.h"

#include <cmath>
#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/variant_table.h"
#include "game/frontend/results/result_screens.h"
#include "game/records/image_constants.h"
#include "game/render/draw/immediate_draw.h"
#include "standins/crt/format.h"

namespace game::frontend {

namespace {

using framework::Float4;

void FormatName(GuestAddress buffer, GuestAddress format, GuestAddress name) {
    crt::sprintf(buffer, kNameBoxTextSize, format, name);
}

template <class... A>
void PrintBuffer(GuestStackFrame& frame, GuestAddress buffer, A... values) {
    const GuestAddress args = frame.Take(8 * sizeof...(A) + 8, 8);
    uint32_t i = 0;
    ((Store64(args + 8 * i++, crt::detail::ToSlot(values))), ...);
    CallRegistered<&render::DebugPrintCounted>(buffer, args, static_cast<uint32_t>(sizeof...(A)));
}

void MeasureBuffer(GuestStackFrame& frame, GuestAddress buffer, float& w, float& h) {
    const GuestAddress out = frame.Take(16, 8);
    CallRegistered<&render::DebugTextExtentCounted>(out, out + 4, buffer, out + 8, 0u);
    w = LoadFloat(out);
    h = LoadFloat(out + 4);
}

}  // namespace

GuestAddress FindCharacterName(int32_t character, uint32_t records) {
    for (uint32_t k = 0; k < records && k < kCharacterNameCount; ++k) {
        const GuestAddress entry = kCharacterNameTableAddress + kCharacterNameEntrySize * k;
        if (static_cast<int8_t>(Load8(entry)) == character) return entry + 1;
    }
    return 0;
}

void DrawCharacterNameBox(int32_t character, int32_t variant, int32_t costume, GuestAddress position,
                          uint32_t horizontalMode, int32_t verticalMode) {
    GuestStackFrame frame(kNameBoxTextSize + 256);
    const GuestAddress buffer = frame.Take(kNameBoxTextSize, 8);
    const float x = LoadFloat(position), y = LoadFloat(position + 4);
    const float width = LoadFloat(image::kNameBoxWidth);
    CallRegistered<&render::DrawScreenRectAt>(x, y, LoadFloat(kNameBoxDepthAddress), width,
                                              LoadFloat(kNameBoxHeightAddress), kNameBoxColour, 0u);

    // An id no entry has shows an empty name (a zeroed word of the frame).
    const GuestAddress found = FindCharacterName(character, kCharacterNameCount);
    const GuestAddress name = found ? found : frame.Take(4, 4);
    FormatName(buffer, image::kNameMeasureFormat, name);
    float w = 0.0f, h = 0.0f;
    MeasureBuffer(frame, buffer, w, h);

    // Horizontal modes other than 0 are taken as 1.
    const float right = width + x - LoadFloat(kNameBoxMarginAAddress) - LoadFloat(kNameBoxMarginBAddress) -
                        LoadFloat(kNameBoxMarginAAddress);
    const bool centred = horizontalMode == 0;
    const float left = x + LoadFloat(kNameBoxLeftInsetAddress);
    const float tx =
        centred ? static_cast<float>(-std::fma(0.5, static_cast<double>(w), -static_cast<double>(right))) : left;
    float ty;
    if (verticalMode == 1) {
        ty = y + LoadFloat(kNameBoxFirstLineAddress);
    } else {
        const float t = static_cast<float>(
            -std::fma(0.5, static_cast<double>(h), -static_cast<double>(LoadFloat(image::kNameBoxCentreD))));
        ty = static_cast<float>(std::fma(0.5, static_cast<double>(t), static_cast<double>(y)));
    }
    FormatName(buffer, image::kNamePrintFormat, name);
    const double k = std::bit_cast<double>(Load64(kNameBoxScaleAddress));
    PrintBuffer(frame, buffer, tx, ty, int32_t{-1}, int32_t{8}, k, k);

    if (verticalMode != 1 || character == kNameBoxNoSecondLine) return;
    const GuestPtr<be<uint32_t>> textOut(frame.Take(4, 4));
    CallRegistered<&GetIndexedTextPointer>(character, variant, costume, textOut);
    const GuestAddress text = *textOut ? static_cast<GuestAddress>(*textOut) : frame.Take(4, 4);
    FormatName(buffer, image::kLocalNameMeasureFormat, text);
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    CallRegistered<&render::DebugPrintStyledText>(kNameBoxSecondLineTextAddress);
    float w2 = 0.0f, h2 = 0.0f;
    MeasureBuffer(frame, buffer, w2, h2);
    const float tx2 = centred ? right - w2 : left;
    const float ty2 = y + LoadFloat(image::kNameBoxSecondLine);
    FormatName(buffer, image::kLocalNamePrintFormat, text);
    PrintBuffer(frame, buffer, tx2, ty2, int32_t{-1});
}
GUEST_ROUTINE_AT(0x821AAD08, DrawCharacterNameBox);

GuestAddress SpawnScreenIconTask(GuestPtr<Float4> position, uint32_t, uint32_t, GuestAddress textureSet,
                                 uint32_t element, uint32_t kind, uint32_t display, int32_t blend, float halfWidth,
                                 float halfHeight, float extent) {
    const GuestPtr<framework::TaskNode> node = CallRegistered<&framework::SpawnTask>(
        framework::Scheduler()->current, 2u, int32_t{1}, GuestAddress{0}, 0u, 0u, 0u);
    if (!node) return 0;
    ScreenIconTask& t = *GuestPtr<ScreenIconTask>(node.Address());
    t.header.descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    t.blend = static_cast<int64_t>(blend);
    t.entryCount = 1;
    t.group = 1;
    t.pad_5b = 0;
    t.entries = node.Address() + static_cast<uint32_t>(offsetof(ScreenIconTask, sprite));
    t.parameters = kScreenIconParameterAddress;
    t.textureSet = textureSet;
    t.element = static_cast<uint8_t>(element);
    t.one = 1;
    t.kind = static_cast<uint8_t>(kind);
    std::memset(t.pad_6b, 0, sizeof t.pad_6b);
    ScreenIconSprite& s = t.sprite;
    s.position =
        Float4{static_cast<float>(position->x), static_cast<float>(position->y), static_cast<float>(position->z), 1.0f};
    s.rotation = Float4{0.0f, 0.0f, 0.0f, 0.0f};
    s.colour[0] = 0xFFFFFFFFu;
    s.colour[1] = s.colour[2] = s.colour[3] = 0u;
    s.halfWidth = halfWidth;
    s.halfHeight = halfHeight;
    s.scale = 1.0f;
    s.spare = 0.0f;
    s.extent[0] = s.extent[1] = extent;
    s.frame = 0;
    s.flags = 0x40;
    s.pad_4b = 0;
    s.display = static_cast<uint8_t>(display);
    std::memset(s.pad_4d, 0, sizeof s.pad_4d);
    return node.Address();
}
GUEST_ROUTINE_AT(0x821AB148, SpawnScreenIconTask);

}  // namespace game::frontend

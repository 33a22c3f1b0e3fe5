// The fighter pair's set-up.
#include "game/flow/match/fighter_pair.h"

#include <cstring>

#include "game/fight/records/character_info.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/flow/match_rules/carry_over.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/pages/variant_table.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_pad.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/elements/caption_gate.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

namespace game::flow {

namespace {

// The word InitFighterPairRecords marks before the match tables are set up.
constexpr GuestAddress kMatchTablesMarkAddress =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, input) + 1768;
// Game-image floats.
constexpr GuestAddress kSecondFloatAddress = image::kAt8200DED8;
// The banner's game-image data: formats, the header value and float constants.
constexpr GuestAddress kBannerHeaderFormat = image::kAt82006900;
constexpr GuestAddress kBannerHeaderValue = image::kAt82010FC8;
constexpr GuestAddress kBannerY = image::kAt82007B98;
constexpr GuestAddress kSide0TextX = image::kAt820068D0;
constexpr GuestAddress kSide0InnerX = image::kAt8200A124;
constexpr GuestAddress kSide1TextX = image::kAt820068A8;
constexpr GuestAddress kSide1EdgeX = image::kAt82003EA4;
constexpr GuestAddress kBannerZ = image::kAt8200729C;
constexpr GuestAddress kBannerHeight = image::kAt82006E84;
constexpr GuestAddress kBannerAlpha = image::kAt82004130;

}  // namespace

GuestAddress DeleteMatchLinkObject(GuestAddress object, uint32_t flags) {
    // The link objects are network pads: their class's deleting destructor.
    return online::DeleteNetPad(GuestPtr<input::NetPad>(object), flags);
}
GUEST_ROUTINE_AT(0x821B3E20, DeleteMatchLinkObject);

void JoinBannerLines(GuestAddress text, GuestAddress buffer, GuestAddress lines) {
    // Departure: unlike the console, which split any number of lines into its four line
    // pointers and joined them into the 288-byte buffer unchecked, the lines
    // are counted first, at most four are joined, and the text is cut to fit.
    int32_t count = text::SplitTextLines(text, 0, 0);
    uint32_t length = 0;
    auto append = [&](GuestAddress from, GuestAddress end) {
        for (GuestAddress at = from; at != end && length < kBannerBufferSize - 1; ++at) {
            uint8_t c = Load8(at);
            if (c == 0) break;
            Store8(buffer + length++, c);
        }
    };
    if (count <= kBannerMaxLines) {
        count = text::SplitTextLines(text, lines, kBannerMaxLines);
        for (int32_t i = 0; i < count && i < kBannerMaxLines; ++i)
            append(Load32(lines + 4 * static_cast<uint32_t>(i)), 0);
    } else {
        // More lines than pointers: the first four, newlines left out.
        int32_t line = 0;
        for (GuestAddress at = text; line < kBannerMaxLines && length < kBannerBufferSize - 1; ++at) {
            uint8_t c = Load8(at);
            if (c == 0) break;
            if (c == '\n') {
                ++line;
                continue;
            }
            Store8(buffer + length++, c);
        }
    }
    Store8(buffer + length, 0);
}

void DrawFighterNameBanner(GuestAddress fighter) {
    GuestStackFrame frame(kBannerBufferSize + 4 * kBannerMaxLines + 4 + 8 + 2 * 64 + 32);
    GuestAddress buffer = frame.Take(kBannerBufferSize);
    GuestAddress lines = frame.Take(4 * kBannerMaxLines, 4);
    GuestAddress textOut = frame.Take(4, 4);
    GuestAddress extent = frame.Take(8, 4);
    GuestAddress vertices = frame.Take(64, 16);
    GuestAddress colours = frame.Take(64, 16);

    float y = LoadFloat(CallRegistered<&text::CheckGameStateForEffects>() != 0 ? image::kBannerYAlt : kBannerY);
    StoreFloat(extent, 0.0f);
    StoreFloat(extent + 4, 0.0f);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), kBannerHeaderFormat, Load64(kBannerHeaderValue));
    frontend::GetIndexedTextPointer(static_cast<int16_t>(Load16(fighter + 0x5A)),
                                    static_cast<int16_t>(Load16(fighter + 0x64)),
                                    static_cast<int16_t>(Load16(fighter + 0x8C)), textOut);
    JoinBannerLines(Load32(textOut), buffer, lines);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent, extent + 4, buffer);
    float width = LoadFloat(extent);

    float textX, innerX, edgeX;
    if (Load8(fighter) == 0) {
        textX = LoadFloat(kSide0TextX);
        innerX = width + LoadFloat(kSide0InnerX);
        edgeX = 0.0f;
    } else {
        textX = LoadFloat(kSide1TextX) - width;
        innerX = LoadFloat(image::kSide1InnerX) - width;
        edgeX = LoadFloat(kSide1EdgeX);
    }
    // The values travel as a variadic routine takes them: doubles as their bit patterns.
    auto bits = [](double value) {
        uint64_t out;
        std::memcpy(&out, &value, sizeof out);
        return out;
    };
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kBannerTextFormat, bits(textX), bits(y), int32_t{-1},
                    buffer);

    float z = LoadFloat(kBannerZ);
    float y1 = y + LoadFloat(kBannerHeight);
    const float corners[4][2] = {{edgeX, y}, {edgeX, y1}, {innerX, y}, {innerX, y1}};
    float edgeAlpha = LoadFloat(kBannerAlpha);
    for (uint32_t v = 0; v < 4; ++v) {
        StoreFloat(vertices + 16 * v + 0, corners[v][0]);
        StoreFloat(vertices + 16 * v + 4, corners[v][1]);
        StoreFloat(vertices + 16 * v + 8, z);
        StoreFloat(vertices + 16 * v + 12, 1.0f);
        for (uint32_t k = 0; k < 3; ++k) StoreFloat(colours + 16 * v + 4 * k, 0.0f);
        StoreFloat(colours + 16 * v + 12, v < 2 ? edgeAlpha : 0.0f);
    }
    // The neutral depth divisor.
    render::DrawPolygonFloatColours(4, GuestPtr<framework::Float4>(vertices), GuestPtr<framework::Float4>(colours), 1,
                                    1.0f);
}
GUEST_ROUTINE_AT(0x821B3EA8, DrawFighterNameBanner);

void InitFighterPairRecords() {
    Store32(kMatchTablesMarkAddress, 0x1111);
    flow::ResetCourseRecords();
    const GuestAddress fighters[2] = {fight::kFighterRecord0Address, fight::kFighterRecord1Address};
    for (uint32_t i = 0; i < 2; ++i) {
        GuestAddress f = fighters[i];
        Store8(f + 0x00, static_cast<uint8_t>(i));
        Store8(f + 0x01, static_cast<uint8_t>(i + 1));
        Store8(f + 0x02, static_cast<uint8_t>(i));
        StoreFloat(f + 0x80, LoadFloat(i == 0 ? image::kStartFloat0 : image::kStartFloat1));
        StoreFloat(f + 0x84, LoadFloat(kSecondFloatAddress));
        Store8(f + 0x88, static_cast<uint8_t>(1 - i));
        Store32(f + 0x08, fighters[1 - i]);
        Store32(f + 0x368, fight::UpdateFighterStateFlags(f, 1, 0));
        Store32(f + 0x27A8, f + 0x4E3C);
        Store32(f + 0x27A4, f + 0x4E3C);
        Store32(f + 0x279C, 0);
        fight::ClearFighterBlock19272(f);
        fight::ClearFighterBlock19312(f);
        fight::SetFighterControlKind(f, 2);
    }
}
GUEST_ROUTINE_AT(0x821B6B38, InitFighterPairRecords);

}  // namespace game::flow

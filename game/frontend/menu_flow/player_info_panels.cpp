// The players' information panels of the grid fights: the controlling
// player's (profile name, level title, character), the opponent's (the grid
// slot's two texts, its character) and both sides' texts of the result
// panel. Guest-address order.
#include "game/frontend/menu_flow/player_info_panels.h"

#include "game/render/debugtext/debug_print.h"
#include "game/frontend/menus/screens.h"

#include <cstring>

#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/page_routines.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/frontend/pages/variant_table.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"

namespace game::frontend {

namespace {

uint64_t Bits(double value) {
    uint64_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

const GuestAddress& kPrint = kRegisteredEntry<&render::DebugPrint>.address;
const GuestAddress& kExtent = kRegisteredEntry<&render::DebugTextExtent>.address;

constexpr uint32_t kDefaultColour = 0xFFFFFFFFu;  // -1
constexpr GuestAddress kScalePair = image::kAt82006830;

GuestPtr<fight::FighterRecord> Controlling() {
    return GuestPtr<fight::FighterRecord>(flow::GetGameState()->controllingPlayer.get());
}
GuestPtr<fight::FighterRecord> Opponent() {
    return GuestPtr<fight::FighterRecord>(flow::GetGameState()->opponentFighter.get());
}
int32_t Side(GuestPtr<fight::FighterRecord> record) { return record ? (record->fighterIndex & 1) : 0; }

// The first and second text of the controlling player's grid slot (0 none).
GuestAddress SlotText(bool second) {
    GuestPtr<fight::FighterRecord> player = Controlling();
    const int32_t slot = player ? player->gridSlot.get() : -1;
    return second ? FrontEndSlotStepA(FrontEndStateBlock(), slot) : PreparePageSlot(FrontEndStateBlock(), slot);
}

// x of a text on a side: the margin on the left, right-aligned on the right.
template <typename... Args>
double TextX(int32_t side, GuestAddress measure, Args... args) {
    if (side == 0) return LoadFloat(image::kAt820068D0);
    GuestStackFrame frame(16);
    const GuestAddress out = frame.Take(8, 4);
    Store32(out, 0);
    Store32(out + 4, 0);
    CallGuest<void>(kExtent, out, out + 4, measure, args...);
    return static_cast<double>(LoadFloat(image::kAt820068A8) - LoadFloat(out));
}

template <typename... Args>
void DrawText(int32_t side, double dx, float y, uint32_t colour, GuestAddress measure, GuestAddress draw,
              Args... args) {
    const double x = TextX(side, measure, args...) + dx;
    CallGuest<void>(kPrint, draw, colour, Bits(x), Bits(static_cast<double>(y)), args...);
}

void Quad(float x0, float y0, float x1, float y1, const float colours[4][4]) {
    GuestStackFrame frame(160);
    GuestPtr<framework::Float4> positions(frame.Take(64, 16));
    GuestPtr<framework::Float4> vertices(frame.Take(64, 16));
    const float z = LoadFloat(image::kAt8200729C);
    const float xy[4][2] = {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}};
    for (int i = 0; i < 4; ++i) {
        positions[i].x = xy[i][0];
        positions[i].y = xy[i][1];
        positions[i].z = z;
        positions[i].w = 1.0f;
        vertices[i].x = colours[i][0];
        vertices[i].y = colours[i][1];
        vertices[i].z = colours[i][2];
        vertices[i].w = colours[i][3];
    }
    render::DrawPolygonFloatColours(4, positions, vertices, 1, 1.0f);
}

// The level title of the profile's points.
GuestAddress LevelTitle() { return static_cast<uint32_t>(FindValueBandEntry(kFrontEndStateAddress)); }

}  // namespace

void DrawPlayerInfoPanel(GuestPtr<fight::FighterRecord> record, int32_t mode) {
    const int32_t s = Side(record);
    const float intensity = LoadFloat(image::kAt820042A8), alpha = LoadFloat(image::kAt82003F68);
    const float red = mode == 1 ? intensity : 0.0f, blue = mode == 0 ? intensity : 0.0f;
    const float a0 = s == 0 ? alpha : 0.0f, a1 = s == 1 ? alpha : 0.0f;
    const float top = LoadFloat(image::kPlayerPanelTop), width = LoadFloat(image::kAt8200A4A4);
    const float x = s == 1 ? top : 0.0f;
    const float bar[4][4] = {{red, 0, blue, a0}, {red, 0, blue, a0}, {red, 0, blue, a1}, {red, 0, blue, a1}};
    Quad(x, top, x + width, LoadFloat(image::kPlayerPanelBarMiddle), bar);
    Quad(x, LoadFloat(image::kPlayerPanelBarBottom), x + width, LoadFloat(image::kTitlePromptYMode9), bar);
    const float x3 = s == 1 ? LoadFloat(image::kAt8200A254) : 0.0f;
    const float edge[4][4] = {{0, 0, 0, a0}, {0, 0, 0, a0}, {red, 0, blue, a1}, {red, 0, blue, a1}};
    Quad(x3, LoadFloat(image::kPlayerPanelBarMiddle), x3 + width, LoadFloat(image::kPlayerPanelBarBottom), edge);

    TraceTimestampScreen();
    GuestPtr<FrontEndSettingsBlock> profile(FrontEndStateBlock()->settings);
    const float y1 = static_cast<float>(LoadDouble(image::kPlayerPanelLine1Y)),
                y2 = static_cast<float>(LoadDouble(image::kPlayerPanelLine2Y)),
                y3 = static_cast<float>(LoadDouble(image::kPlayerPanelLine3Y));
    if (mode == 0) {
        if (profile) DrawText(s, 0.0, y1, kDefaultColour, image::kAt82007580, image::kAt82009FC0, profile.Address());
    } else if (const GuestAddress first = SlotText(false)) {
        DrawText(s, 0.0, y1, kDefaultColour, image::kPlayerPanelFirstExtentFormat, image::kPlayerPanelFirstFormat,
                 first);
    }
    // Departure: mode 0's level title needs a profile (the console looked it up
    // through a null profile).
    const GuestAddress second = mode == 0 ? (profile ? LevelTitle() : 0) : SlotText(true);
    if (second != 0)
        DrawText(s, 0.0, y2, kDefaultColour, image::kPlayerPanelSecondExtentFormat, image::kPlayerPanelSecondFormat,
                 Load64(kScalePair), Load64(kScalePair), second);
    GuestPtr<fight::FighterRecord> named = mode == 1 && second != 0 ? Opponent() : Controlling();
    if (!named) return;
    GuestStackFrame frame(16);
    GuestPtr<be<uint32_t>> name(frame.Take(4, 4));
    *name = 0;
    CallRegistered<&GetIndexedTextPointer>(int32_t{named->colourA}, int32_t{named->appearanceSelector},
                                           int32_t{named->short8C}, name);
    if (*name != 0)
        DrawText(s, 0.0, y3, kDefaultColour, image::kCaptionBExtentFormat, image::kPlayerPanelNameFormat, name->get());
}
GUEST_ROUTINE_AT(0x82140CE8, DrawPlayerInfoPanel);

void DrawOwnInfoPanel() { DrawPlayerInfoPanel(Controlling(), 0); }
GUEST_ROUTINE_AT(0x82141218, DrawOwnInfoPanel);

void DrawOpponentInfoPanel() {
    const GuestAddress first = SlotText(false);
    if (first == 0 || Load8(first) == 0) return;
    DrawPlayerInfoPanel(Opponent(), 1);
}
GUEST_ROUTINE_AT(0x82141230, DrawOpponentInfoPanel);

void DrawResultInfoPanel() {
    const FrontEndState& s = *FrontEndStateBlock();
    if (s.panelMode != 4) return;
    PrintDebugHeaderLine();
    const double dx = HudLayout()->offsetC;
    const float dy = HudLayout()->offsetD;
    const float lineA = LoadFloat(image::kResultInfoLineAY) + dy, lineB = LoadFloat(image::kTitlePromptYMode9) + dy;
    const int32_t own = Side(Controlling());
    GuestPtr<FrontEndSettingsBlock> profile(s.settings);
    if (profile) {
        DrawText(own, dx, lineA, 1, image::kAt82007580, image::kResultInfoOwnProfileFormat, profile.Address());
        DrawText(own, dx, lineB, 1, image::kPlayerPanelSecondExtentFormat, image::kResultInfoTitleFormat,
                 Load64(kScalePair), Load64(kScalePair), LevelTitle());
    }
    const GuestAddress first = SlotText(false);
    if (first == 0) return;
    const int32_t other = Side(Opponent());
    DrawText(other, dx, lineA, 2, image::kPlayerPanelFirstExtentFormat, image::kResultInfoOtherFirstFormat, first);
    if (const GuestAddress second = SlotText(true))
        DrawText(other, dx, lineB, 2, image::kPlayerPanelSecondExtentFormat, image::kResultInfoTitleFormat,
                 Load64(kScalePair), Load64(kScalePair), second);
}
GUEST_ROUTINE_AT(0x82141290, DrawResultInfoPanel);

}  // namespace game::frontend

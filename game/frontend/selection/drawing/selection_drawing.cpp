// The selection screen's own drawing: the titles, the blinking result line,
// the mode description and record line, the stage list's texts and the
// screen's rectangles. Every text is a format of the game data printed with
// the values passed (the counted printer), never with what it might ask for.
#include "game/frontend/selection/drawing/selection_drawing.h"

#include <cmath>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"

namespace game::frontend {

namespace {

constexpr uint32_t kLineBytes = 256;
constexpr int32_t kCycleFrames = 780;
constexpr uint32_t kTitleText = 0x0300000F, kListTitleText = 0x03000010, kListInstructionText = 0x03000011;
constexpr uint32_t kResultTexts[3] = {0x03000013, 0x03000014, 0x03000015};
constexpr uint32_t kWaitingText = 0x03000019, kRecordText = 0x0300024B, kRecordDoneText = 0x0300024C;

const SelectionDrawData& D() { return g_selectionImageData.draw; }
float Step() { return input::PadTime()->frameStep; }
float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }
GuestAddress Text(uint32_t id) { return CallRegistered<&text::LookupText>(id, flow::GetGameState()->textLanguage); }

// Prints `format` at (x, y) with the values given, as 8-byte slots.
void Print(float x, float y, GuestAddress format, std::initializer_list<double> floats,
           std::initializer_list<uint64_t> words) {
    if (format == 0) return;
    GuestStackFrame frame(96);
    const GuestAddress args = frame.Take(64, 8);
    uint32_t n = 0;
    for (double f : floats) StoreDouble(args + 8u * n++, f);
    for (uint64_t w : words) Store64(args + 8u * n++, w);
    CallRegistered<&render::DebugPrintAtCounted>(x, y, format, args, n);
}

void Title(uint32_t id, float level) {
    if (level < 0.0f) return;
    Print(D().titleX, D().titleY, D().titleFormat, {double(level)}, {Text(id)});
}

// The ramp of the title's blink: up over D frames, held, down from `fall`.
float Ramp(int32_t t, float fall) {
    const SelectionDrawData& d = D();
    if (float(t) < d.blinkD) return Clamp01(float(t) * d.blinkR);
    if (float(t) < fall) return 1.0f;
    return Clamp01(1.0f - (float(t) - fall) * d.blinkR);
}

void ResultLine(float level) {
    const SelectionDrawData& d = D();
    GuestStackFrame frame(2 * kLineBytes + 64);
    const GuestAddress line = frame.Take(kLineBytes, 8);
    const GuestAddress out = frame.Take(kLineBytes, 8);
    crt::sprintf(line, kLineBytes, d.resultJoinFormat, Text(kResultTexts[0]), Text(kResultTexts[1]),
                 Text(kResultTexts[2]));
    // The joined line is a format for the three counters, and only those.
    GuestPtr<fight::FighterRecord> f0 = fight::GetFighterRecord(0), f1 = fight::GetFighterRecord(1);
    crt::sprintf(out, kLineBytes, line, int32_t(f0->listB.pushCount), int32_t(f0->listB.short02),
                 int32_t(f1->listB.pushCount));
    GuestPtr<framework::Float4> extent = frame.Alloc<framework::Float4>();
    CallRegistered<&render::DebugTextExtentText>(extent.Address(), extent.Address() + 4, out);
    float scale = 1.0f;
    if (extent->x > d.widthLimit && extent->x > 0.0f) scale = d.widthLimit / extent->x;
    Print(d.resultX, d.resultY, d.resultFormat, {double(level), double(scale)}, {out});
}

uint32_t DescriptionText() {
    const SelectionDrawData& d = D();
    GuestPtr<flow::GameState> game = flow::GetGameState();
    const int32_t m = game->gameMode, sub = game->word24, row = game->modeSetB;
    if (m == flow::kGameModeTimeAttack) {
        const int32_t column = (sub == 2 || sub == 5) ? 1 : (sub == 3 || sub == 6) ? 2 : 0;
        return (row >= 0 && row < 4) ? d.thirdTable[row][column] : 0u;
    }
    if (m == flow::kGameModeSurvival && row != 0) return d.thirdTable[2][sub == 9 ? 1 : sub == 10 ? 2 : 0];
    if (m < flow::kGameModeNone || m > flow::kGameModeOnline) return 0;
    return row != 0 ? d.secondTable[m] : d.firstTable[m];
}

void Description(GuestPtr<SelectionScreenTask> task) {
    const SelectionDrawData& d = D();
    const float level = framework::ClampFloat(float(task->frameCounterB) * Step() * d.k[2], 0.0f, d.k[3]);
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    Print(0.0f, 0.0f, d.levelFormat, {double(level)}, {});
    const int32_t place = task->sideJoined[0] != 0 ? 1 : 0;
    if (const uint32_t id = DescriptionText()) {
        GuestStackFrame frame(kLineBytes + 64);
        const GuestAddress buffer = frame.Take(kLineBytes, 8);
        const GuestAddress text = Text(id);
        uint32_t n = 0;
        while (text != 0 && n + 1 < kLineBytes && Load8(text + n) != 0) {
            Store8(buffer + n, Load8(text + n));
            ++n;
        }
        Store8(buffer + n, 0);
        const GuestAddress lines = frame.Take(12, 4);
        const int32_t count = CallRegistered<&text::SplitTextLines>(buffer, lines, 3u);
        float y = count >= 3 ? d.blockThreeY : d.blockY[place];
        GuestPtr<framework::Float4> extent = frame.Alloc<framework::Float4>();
        for (int32_t i = 0; i < count && i < 3; ++i) {
            const GuestAddress line = Load32(lines + 4u * uint32_t(i));
            CallRegistered<&render::DebugTextExtentText>(extent.Address(), extent.Address() + 4, line);
            if (extent->x <= d.widthLimit || !(extent->x > 0.0f)) Print(d.blockX[place], y, d.lineFormat, {}, {line});
            else Print(d.blockX[place], y, d.scaledLineFormat, {double(d.widthLimit / extent->x)}, {line});
            y += d.lineSpacing;
        }
    }
    if (flow::GetGameState()->gameMode == flow::kGameModeSurvival) {
        GuestPtr<GridSidePanel> panel = task->sidePanel[task->sideJoined[0] != 0 ? 0 : 1];
        GuestPtr<IdListTable> table = Selection()->gridRowTablePointer;
        const int32_t cell = panel ? int32_t(panel->current) : -1;
        const int32_t id = (table && cell >= 0 && cell < kGridCells) ? int32_t(table->rows[cell].rowId) : 0;
        if (id > 0 && id <= kMaxCharacterId) {
            const uint32_t count = uint16_t(task->recordValueByCharacter[id]);
            if (flow::GetGameState()->word24 == 7 && count >= 50) {
                Print(d.recordX, d.recordY, d.recordTextFormat, {}, {Text(kRecordDoneText)});
            } else if (const GuestAddress format = Text(kRecordText)) {
                // The record text is a format for the count alone.
                Print(d.recordX, d.recordY, format, {}, {count});
            }
        }
    }
    Print(0.0f, 0.0f, d.closingFormat, {}, {});
}

void GridBranch(GuestPtr<SelectionScreenTask> task, float base) {
    const SelectionDrawData& d = D();
    const int16_t mode = flow::GetGameState()->gameMode;
    if (mode != flow::kGameModeVersus && mode != flow::kGameModeTeamVersus) {
        Title(kTitleText, base);
    } else {
        const int32_t n = int32_t(float(task->frameCounterA + 8) * Step());
        const int32_t t = n % kCycleFrames;
        if (float(t) < d.blinkP) {
            Title(kTitleText, Ramp(t, d.blinkE1) * base);
        } else {
            ResultLine(Ramp(t - int32_t(d.blinkP), d.blinkE2) * base);
        }
    }
    if (task->sideJoined[0] != 0 && task->sideJoined[1] != 0) return;
    Description(task);
}

void ListText(uint32_t id, int32_t side, GuestPtr<framework::Float4> colour) {
    const SelectionDrawData& d = D();
    const GuestAddress text = Text(id);
    if (text == 0) return;
    Print(d.listTextX[side & 1], d.listTextY, d.listFormat,
          {double(colour->x), double(colour->y), double(colour->z), double(colour->w)}, {text});
}

void ListBranch(GuestPtr<SelectionScreenTask> task) {
    const SelectionDrawData& d = D();
    const float title = std::fmin(1.0f, float(task->framesInMainState - 17) * d.k[5]);
    if (title >= 0.0f) Title(kListTitleText, title);
    task->pulsePhase = framework::WrapFloat(task->pulsePhase + Step() * d.k[1], d.pulsePeriod);
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> colour = frame.Alloc<framework::Float4>();
    const float saturation = d.pulseSaturation * (framework::AngleSin(task->pulsePhase) + d.pulseBase);
    CallRegistered<&framework::HsvToRgba>(colour, d.pulseHue, saturation, d.pulseBase, d.pulseAlpha);
    const int32_t chooser = task->stageChooserSide & 1;
    if (task->state != 7 && task->framesInState >= 60) ListText(kListInstructionText, chooser, colour);
    if (fight::GetFighterRecord(chooser ^ 1)->controlKind == 0) ListText(kWaitingText, chooser ^ 1, colour);
}

void Rectangles(GuestPtr<SelectionScreenTask> task) {
    const SelectionDrawData& d = D();
    CallRegistered<&render::DrawScreenRectAt>(0.0f, 0.0f, d.rectDepth, d.rectWidth, d.rectHeight, d.rectColour, 6u);
    const int32_t last = task->lastMainState;
    if (last != 5 && last != 6) return;
    const float frames = float(task->framesInMainState - 1) * d.k[6];
    const float s = last == 5 ? std::fmin(1.0f, frames) : 1.0f - frames;
    if (!(s > 0.0f) && last == 6) return;
    const float height = d.bandHeight * framework::AngleSin(s * d.k[7]);
    CallRegistered<&render::DrawScreenRectAt>(0.0f, d.bandY - height, d.rectDepth, d.rectWidth, 2.0f * height, 255u,
                                              1u);
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> a = frame.Alloc<framework::Float4>();
    GuestPtr<framework::Float4> b = frame.Alloc<framework::Float4>();
    for (int32_t n = 15; n >= 0; --n) {
        const float alpha = float(n) * d.k[1];
        *a = framework::Float4{d.bandColourA[0], d.bandColourA[1], d.bandColourA[2], alpha};
        *b = framework::Float4{d.bandColourB[0], d.bandColourB[1], d.bandColourB[2], alpha};
        const float out = float(15 - n);
        CallRegistered<&render::DrawScreenRectColour>(0.0f, d.bandY - height - out, d.rectDepth, d.rectWidth, 1.0f, a,
                                                      1u);
        CallRegistered<&render::DrawScreenRectColour>(0.0f, d.bandY + height + out, d.rectDepth, d.rectWidth, 1.0f, b,
                                                      1u);
    }
    CallRegistered<&render::SetCommandListMode>(int32_t{0});
    CallRegistered<&render::DrawScreenRectAt>(0.0f, 0.0f, d.rectDepth, d.rectWidth, d.rectHeight, 255u, 2u);
    CallRegistered<&render::SetCommandListMode>(int32_t{1});
}

}  // namespace

void DrawSelectionScreen(GuestPtr<SelectionScreenTask> task) {
    const SelectionDrawData& d = D();
    const int32_t last = task->lastMainState;
    float base = 1.0f;
    if (last == 4) {
        base = 1.0f - float(task->framesInMainState) * d.k[1];
        if (base < 0.0f) base = 0.0f;
    }
    if (last >= 0 && last <= 4) {
        GridBranch(task, base);
    } else if (last == 6) {
        if (task->framesInMainState < 12) {
            Title(kListTitleText, std::fmax(0.0f, 1.0f - float(task->framesInMainState) * d.k[4]));
        } else {
            Title(kTitleText, std::fmin(1.0f, float(task->framesInMainState - 12) * d.k[1]));
            task->frameCounterA = 0;
        }
    } else if (last == 5) {
        ListBranch(task);
    }
    Rectangles(task);
}
GUEST_ROUTINE(DrawSelectionScreen);

}  // namespace game::frontend

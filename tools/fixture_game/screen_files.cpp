// The selection screen's drawing in the fixture game: small made-up values
// for what the draw routines of the screen and its parts draw (the task
// classes name those routines, select_files.cpp): formats of the debug text
// layer, a title and its result line, the modes' description texts, the
// stage list's texts and the screen's rectangles.
#include "tools/fixture_game/screen_files.h"

#include <string>
#include <string_view>

#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

uint32_t Text(FixtureGame& game, std::string_view text) {
    Writer w;
    w.Text(text);
    return game.Place(w.Take(), 4);
}

}  // namespace

void AddSelectionDrawing(FixtureGame& game, game::frontend::SelectionImageData& d) {
    // The panels' and slots' texts: one format each, taking the values each
    // print passes (numbers as numbers, a text only where a text's address
    // is passed, the badge's colour), the level labels 1..9 and the rest.
    const uint32_t word = Text(game, "%s");
    d.countLabelFormat = Text(game, "%d%s");
    d.countMeasureFormat = word;
    d.countNumberFormat = Text(game, "%d%d%d%d%d%d");
    static constexpr std::string_view kLevels[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "-"};
    for (int i = 0; i < 10; ++i) d.levelLabels[i] = Text(game, kLevels[i]);
    d.levelLabelRight[0] = 200.0f;
    d.levelLabelRight[1] = 200.0f;
    d.levelFormat = Text(game, "%d%d%s");
    for (uint32_t& f : d.levelArrowFormats) f = Text(game, "%d<>");
    d.memberNumberFormat = Text(game, "%d%d%d");
    for (uint32_t& f : d.pulseFormats) f = Text(game, "%cnew");

    // The screen's own texts: fades a tenth a frame, a title blink of a
    // hundred frames' title and a hundred frames' result line, the
    // description block at two places by the joined side, the stage list's
    // texts at the chooser's side in a pulsing colour, and a full-screen
    // rectangle with a band.
    game::frontend::SelectionDrawData& s = d.draw;
    for (int i = 1; i < 8; ++i) s.k[i] = 0.1f;
    s.k[3] = 1.0f;
    s.blinkP = 100.0f;
    s.blinkR = 0.1f;
    s.blinkD = 10.0f;
    s.blinkE1 = 90.0f;
    s.blinkE2 = 90.0f;
    s.titleFormat = Text(game, "%f%s");
    s.titleX = 320.0f;
    s.titleY = 40.0f;
    s.resultJoinFormat = Text(game, "%s %s %s");
    s.resultFormat = Text(game, "%f%f%s");
    s.widthLimit = 500.0f;
    s.resultX = 320.0f;
    s.resultY = 60.0f;
    s.levelFormat = Text(game, "%f");
    s.blockX[0] = 100.0f;
    s.blockX[1] = 400.0f;
    s.blockY[0] = 380.0f;
    s.blockY[1] = 380.0f;
    s.blockThreeY = 360.0f;
    s.lineSpacing = 20.0f;
    s.lineFormat = word;
    s.scaledLineFormat = Text(game, "%f%s");
    s.closingFormat = Text(game, "");
    // Every mode's description is the title's text; time attack's rows the
    // stage list's.
    for (uint32_t& id : s.firstTable) id = 0x0300000F;
    for (uint32_t& id : s.secondTable) id = 0x03000010;
    for (auto& row : s.thirdTable)
        for (uint32_t& id : row) id = 0x03000011;
    s.recordX = 320.0f;
    s.recordY = 420.0f;
    s.recordTextFormat = word;
    s.listTextX[0] = 100.0f;
    s.listTextX[1] = 400.0f;
    s.listTextY = 400.0f;
    s.listFormat = Text(game, "%f%f%f%f%s");
    s.pulsePeriod = 6.2831855f;
    s.pulseHue = 0.5f;
    s.pulseBase = 1.0f;
    s.pulseSaturation = 0.5f;
    s.pulseAlpha = 1.0f;
    s.rectDepth = 0.5f;
    s.rectWidth = 640.0f;
    s.rectHeight = 480.0f;
    s.bandHeight = 40.0f;
    s.bandY = 240.0f;
    s.rectColour = 0x40000000u;
    s.bandColourA[0] = s.bandColourA[1] = s.bandColourA[2] = 0.5f;
    s.bandColourB[0] = s.bandColourB[1] = s.bandColourB[2] = 0.25f;
    game.Note(
        "image: the selection screen's drawing (host-side, in the selection block): the draw routines of the "
        "screen, its grid cells, name labels, side items, level and count panels, prompts and member slots; "
        "debug text formats for their texts, the title's text as every mode's description, a title blink of "
        "a hundred frames, a full-screen rectangle with a band");
}

}  // namespace fixture

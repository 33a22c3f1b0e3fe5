// The course and team modes' result screens' values in the fixture game that
// no image address holds: a block of the fixture's own stretch of the image
// (mode_result_files.cpp writes it), which the headless world reads into the
// screens' named places before the game's boot, as it reads the versus result
// screen's: the time result's and the list result's layout and formats, and
// the team result charts' rows and formats. Their texts go into the main
// text file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/frontend/results/mode_result_screens.h"
#include "game/frontend/results/result_screens.h"
#include "guest/kit.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The block (a page between the result screens' values and the selection
// screen's): the letters 'MRES', then ModeResultValues.
inline constexpr uint32_t kModeResultValuesAddress = 0x8266A000;
inline constexpr uint32_t kModeResultValuesMagic = 0x4D524553;  // "MRES"
inline constexpr uint32_t kModeResultValuesOffset = 4;

// Big-endian in the block, in this order: the formats' addresses, then the
// floats, then the doubles.
struct ModeResultValues {
    uint32_t statisticsFormat, boxFormat, differenceFormat, placedDifferenceFormat;
    uint32_t chartNameFormat, chartPrintFormat;
    float entryX0, entryDX, entryY0, entryDY, statisticsRow;
    float boxScale, boxOffsetX, boxOffsetY, boxHalfX, boxHalfY, boxDepth;
    float barOffsetX, barOffsetY, barDepth, barWidth, barHeight;
    float subtitleRow, characterRowX, characterRowY;
    float fullLineRows[3], compactLineRows[3];
    float differenceOffsetX, differenceOffsetY;
    float displayX, displayY, displayZ, displayHalfWidth, displayHalfHeight, displayExtent;
    float chartRowBase, chartRowStep, chartBarHeight, chartBarDepth, chartBarLeft[2], chartBarRight;
    float chartNameX[2], chartNameOffsetY;
    double statisticsSize, subtitleSize, chartNameSize;
};

// The screens' texts (kinds 1 and 7): the titles, the time lines' labels,
// the subtitles of the time groups, the list result's label.
const std::vector<NamedText>& ModeResultTexts();

// The host-side values of those screens, for the headless world to set before
// the boot runs, from the image's block (nothing when the image holds none).
// False when the image holds no such values.
inline bool ApplyModeResultValues() {
    if (guest::Load32(kModeResultValuesAddress) != kModeResultValuesMagic) return false;
    constexpr uint32_t at = kModeResultValuesAddress + kModeResultValuesOffset;
    const auto word = [](size_t offset) { return guest::Load32(at + static_cast<uint32_t>(offset)); };
    const auto f = [](size_t offset) { return guest::LoadFloat(at + static_cast<uint32_t>(offset)); };
    const auto d = [](size_t offset) { return guest::LoadDouble(at + static_cast<uint32_t>(offset)); };
#define FIXTURE_MODE_VALUE(field) offsetof(ModeResultValues, field)
    game::frontend::ModeResultImageData& k = game::frontend::g_modeResultImageData;
    k.statisticsFormat = word(FIXTURE_MODE_VALUE(statisticsFormat));
    k.boxFormat = word(FIXTURE_MODE_VALUE(boxFormat));
    k.differenceFormat = word(FIXTURE_MODE_VALUE(differenceFormat));
    k.placedDifferenceFormat = word(FIXTURE_MODE_VALUE(placedDifferenceFormat));
    k.statisticsSize = d(FIXTURE_MODE_VALUE(statisticsSize));
    k.subtitleSize = d(FIXTURE_MODE_VALUE(subtitleSize));
    k.entryX0 = f(FIXTURE_MODE_VALUE(entryX0));
    k.entryDX = f(FIXTURE_MODE_VALUE(entryDX));
    k.entryY0 = f(FIXTURE_MODE_VALUE(entryY0));
    k.entryDY = f(FIXTURE_MODE_VALUE(entryDY));
    k.statisticsRow = f(FIXTURE_MODE_VALUE(statisticsRow));
    k.boxScale = f(FIXTURE_MODE_VALUE(boxScale));
    k.boxOffsetX = f(FIXTURE_MODE_VALUE(boxOffsetX));
    k.boxOffsetY = f(FIXTURE_MODE_VALUE(boxOffsetY));
    k.boxHalfX = f(FIXTURE_MODE_VALUE(boxHalfX));
    k.boxHalfY = f(FIXTURE_MODE_VALUE(boxHalfY));
    k.boxDepth = f(FIXTURE_MODE_VALUE(boxDepth));
    k.barOffsetX = f(FIXTURE_MODE_VALUE(barOffsetX));
    k.barOffsetY = f(FIXTURE_MODE_VALUE(barOffsetY));
    k.barDepth = f(FIXTURE_MODE_VALUE(barDepth));
    k.barWidth = f(FIXTURE_MODE_VALUE(barWidth));
    k.barHeight = f(FIXTURE_MODE_VALUE(barHeight));
    k.subtitleRow = f(FIXTURE_MODE_VALUE(subtitleRow));
    k.characterRowX = f(FIXTURE_MODE_VALUE(characterRowX));
    k.characterRowY = f(FIXTURE_MODE_VALUE(characterRowY));
    for (size_t i = 0; i < 3; ++i) {
        k.fullLineRows[i] = f(FIXTURE_MODE_VALUE(fullLineRows) + 4 * i);
        k.compactLineRows[i] = f(FIXTURE_MODE_VALUE(compactLineRows) + 4 * i);
    }
    k.differenceOffsetX = f(FIXTURE_MODE_VALUE(differenceOffsetX));
    k.differenceOffsetY = f(FIXTURE_MODE_VALUE(differenceOffsetY));
    k.displayX = f(FIXTURE_MODE_VALUE(displayX));
    k.displayY = f(FIXTURE_MODE_VALUE(displayY));
    k.displayZ = f(FIXTURE_MODE_VALUE(displayZ));
    k.displayHalfWidth = f(FIXTURE_MODE_VALUE(displayHalfWidth));
    k.displayHalfHeight = f(FIXTURE_MODE_VALUE(displayHalfHeight));
    k.displayExtent = f(FIXTURE_MODE_VALUE(displayExtent));
    game::frontend::TeamChartImageData& c = game::frontend::g_teamChartImageData;
    c.rowBase = f(FIXTURE_MODE_VALUE(chartRowBase));
    c.rowStep = f(FIXTURE_MODE_VALUE(chartRowStep));
    c.barHeight = f(FIXTURE_MODE_VALUE(chartBarHeight));
    c.barDepth = f(FIXTURE_MODE_VALUE(chartBarDepth));
    c.barLeft[0] = f(FIXTURE_MODE_VALUE(chartBarLeft));
    c.barLeft[1] = f(FIXTURE_MODE_VALUE(chartBarLeft) + 4);
    c.barRight = f(FIXTURE_MODE_VALUE(chartBarRight));
    c.nameX[0] = f(FIXTURE_MODE_VALUE(chartNameX));
    c.nameX[1] = f(FIXTURE_MODE_VALUE(chartNameX) + 4);
    c.nameOffsetY = f(FIXTURE_MODE_VALUE(chartNameOffsetY));
    c.nameFormat = word(FIXTURE_MODE_VALUE(chartNameFormat));
    c.printFormat = word(FIXTURE_MODE_VALUE(chartPrintFormat));
    c.nameSize = d(FIXTURE_MODE_VALUE(chartNameSize));
#undef FIXTURE_MODE_VALUE
    return true;
}

}  // namespace fixture

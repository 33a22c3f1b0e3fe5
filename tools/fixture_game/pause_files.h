// The fixture game's in-match menu pages beyond practice's own page: the
// pause menu of the game modes whose scene kind picks screen set 0 (arcade,
// sparring and the others without a page of their own), and the practice
// dummy's two pages (the other fighter's control modes, and the pads that may
// take it over), which practice's pause menu opens as sub-pages.
// pause_files.cpp writes them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The pause menu of screen set 0: back to the fight, or the way out (the
// front end's exit request: mode 16, then the title).
enum PauseMenuRow : int32_t {
    kPauseContinueRow = 0,
    kPauseExitRow = 1,
};
inline constexpr int32_t kPauseMenuRows = 2;

// The dummy's control-mode page: row r chooses the mode-choice entry
// kDummyModeEntries[r] (each handler writes its control mode into the other
// fighter's record and closes every screen).
inline constexpr int32_t kDummyModeEntries[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 25, 26};
inline constexpr int32_t kDummyModeRows = static_cast<int32_t>(sizeof(kDummyModeEntries) / sizeof(int32_t));
// The pad page: row k hands the dummy to pad k (entries 27..30); the page's
// opening routine enables the rows of the pads present.
inline constexpr int32_t kDummyPadRows = 4;
inline constexpr int32_t kDummyPadFirstEntry = 27;
// Where the game keeps the pad page's rows (its opening routine writes them
// there).
inline constexpr uint32_t kDummyPadRowsAddress = 0x824F9E10;

// The two dummy pages' descriptors, placed for practice's menu to open.
struct DummyPages {
    uint32_t modes = 0;
    uint32_t pads = 0;
};
DummyPages AddDummyPages(FixtureGame& game);

// The labels of these pages (kind 1 texts of the main text file).
inline constexpr uint32_t kPauseLabelBase = 0x010000A0;
// The notice text of the front end's first category's first entry.
inline constexpr uint32_t kFrontEndFirstNoticeText = 0x08000062;
const std::vector<NamedText>& PauseTexts();

// The pause menu of screen set 0 (both its forms).
void AddPauseFiles(FixtureGame& game);

}  // namespace fixture

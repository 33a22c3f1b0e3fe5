// The fixture game's practice and viewer menus: the pause menu the practice
// mode opens over its fight (the move list among its rows) and the character
// viewer's menu of pages, each a menu page of the screen set the game mode's
// scene kind picks; the scene states' handlers of the showcase and the
// viewer; and the characters the computer may draw for itself.
// practice_files.cpp writes them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The practice menu's rows, top to bottom (the cursor starts on the first):
// the move list (a task row whose routines are the move list screen's),
// the dummy's hit counter (the dummy action option 26), the way out of
// practice (the front end's exit request: mode 16, then the title), and the
// dummy's two sub-pages (its control modes, and the pads that may take it
// over: pause_files.h), the switch of practice's requested control mode
// (0 the dummy's action option, 1 the computer's level) and the front end's
// host task, which shows the notice of the front end's current entry.
enum PracticeMenuRow : int32_t {
    kPracticeMoveListRow = 0,
    kPracticeHitCountRow = 1,
    kPracticeExitRow = 2,
    kPracticeDummyModesRow = 3,
    kPracticeDummyPadRow = 4,
    kPracticeDummyControlRow = 5,
    kPracticeNoticeRow = 6,
};
inline constexpr int32_t kPracticeMenuRows = 7;
// The dummy action option the hit counter's row chooses.
inline constexpr int32_t kPracticeHitCountOption = 26;

// The viewer menu's rows: item k (1..5) in row k - 1, each choosing its page
// (1 the character's text, 2 the stage's text, 3 the voice list, 4 the free
// look) or leaving the viewer (5).
inline constexpr int32_t kViewerMenuRows = 5;
inline constexpr int32_t kViewerLeaveItem = 5;

// The labels of both menus' rows and titles: texts of the main text file's
// first table (kind 1) past the hub's labels.
inline constexpr uint32_t kPracticeLabelBase = 0x01000060;

// The availability column the showcase reads, and the handler its scene
// state 22 has (by its console address).
inline constexpr int32_t kShowcaseColumn = 3;
inline constexpr uint32_t kShowcaseSceneHandler = 0x82167A78;

void AddPracticeFiles(FixtureGame& game);

}  // namespace fixture

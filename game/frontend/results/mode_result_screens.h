// The result screens of game modes 4 and 2: the item list screen (its set-up
// spawns one icon per entry of the controlling player's list; its frame, the
// list result, reveals the entries and a statistics line) and the time result
// screen (two times of one slot and their difference). Their frames work on
// the running task; the node's word +68 counts their frames.
#pragma once

#include <cstdint>

#include "game/framework/task.h"
#include "game/frontend/scenes/title_screen.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::frontend {

// ---- the item list / list result screen (game mode 4) ------------------------------------

inline constexpr GuestAddress kItemListFinishedAddress = 0x8257D3A0;  // byte
inline constexpr GuestAddress kItemListFlagsAddress = 0x8257D3A8;     // 16 words: 0..14 entry sounds, 15 the line's
inline constexpr GuestAddress kItemListIconsAddress = 0x8257D3E8;     // 16 icon task nodes
// Departure: entries shown: the flag block's word 15 is the statistics sound flag, so a
// list holds at most 15 (the console read as many as the record claimed).
inline constexpr int32_t kItemListMaxEntries = 15;
inline constexpr uint32_t kItemListStatisticsFlag = 15;
// Layout constants of the icons (floats).
inline constexpr GuestAddress kItemIconDepthAddress = image::kAt8201203C;
inline constexpr GuestAddress kItemIconHalfSizeAddress = image::kAt82009EB8;
inline constexpr int32_t kItemListBlend = 1;

inline constexpr uint32_t kListResultTitleText = 0x0700008A;
inline constexpr uint32_t kListResultTitleTextB = 0x0700008B;  // when the game state's word +0x50 is 1
inline constexpr uint32_t kListResultLabelText = 0x0700000C;
inline constexpr int32_t kEntrySound = 25;
inline constexpr int32_t kStatisticsSound = 26;

// ---- the time result screen (game mode 2) -------------------------------------------------

inline constexpr GuestAddress kTimeResultFinishedAddress = 0x8257D888;  // byte
// The screen's two blocks, whose address no description gives: in the title
// and mode screens' data page.
inline constexpr GuestAddress kTimeResultFlagsAddress = kTitleScreenDataPage + 0x100;    // 16 words
inline constexpr GuestAddress kTimeResultObjectsAddress = kTitleScreenDataPage + 0x140;  // 16 words
inline constexpr uint8_t kTimeResultFullOutcome = 5;
inline constexpr uint32_t kTimeTitleText = 0x07000086;   // time groups 1, 2, 3
inline constexpr uint32_t kTimeTitleTextB = 0x07000087;  // any other group
inline constexpr uint32_t kTimeLineAText = 0x07000028;
inline constexpr uint32_t kTimeLineACompactText = 0x07000090;
inline constexpr uint32_t kTimeLineBText = 0x0700008F;
inline constexpr uint32_t kTimeSubtitleTexts[3] = {0x01000010, 0x01000011, 0x01000012};
inline constexpr int32_t kTimeLinesFrame = 71;

// ---- host-side: image constants ------------------------------------------------
// Host memory, not guest memory: data of the game image whose address is not
// known, filled by the image loader or a test. A format of 0 is not named
// yet: nothing is printed or measured with it. The floats have sentinels.
struct ModeResultImageData {
    GuestAddress statisticsFormat = 0;        // colour, size twice, label, three numbers
    GuestAddress boxFormat = 0;               // label, three numbers (the measured line)
    GuestAddress differenceFormat = 0;        // sign, minutes, seconds, hundredths (measured)
    GuestAddress placedDifferenceFormat = 0;  // x, y, colour, size twice, sign and the three
    double statisticsSize = -1.5;
    double subtitleSize = -2.5;
    // The list result's entry rows: (x0 + i dx, y0 + i dy).
    float entryX0 = -11.0f, entryDX = -12.0f, entryY0 = -13.0f, entryDY = -14.0f;
    float statisticsRow = -15.0f;  // the list result's statistics line
    // The highlight box around a measured line: corners from the left margin
    // and the line's row moved by the offsets, grown by the half-extents, the
    // measured size times the scale, its right edge kept on the screen.
    float boxScale = -16.0f, boxOffsetX = -17.0f, boxOffsetY = -18.0f;
    float boxHalfX = -19.0f, boxHalfY = -20.0f, boxDepth = -21.0f;
    // The time result's bar under line 1 (from the left margin and the row).
    float barOffsetX = -22.0f, barOffsetY = -23.0f, barDepth = -24.0f, barWidth = -25.0f, barHeight = -26.0f;
    // Rows: the full screen's subtitle, character row and lines 1..3, then the
    // compact layout's lines 1..3.
    float subtitleRow = -27.0f, characterRowX = -28.0f, characterRowY = -29.0f;
    float fullLineRows[3] = {-30.0f, -31.0f, -32.0f};
    float compactLineRows[3] = {-33.0f, -34.0f, -35.0f};
    // Line 3 is placed at the end of line 2 (their measured widths) moved by these.
    float differenceOffsetX = -36.0f, differenceOffsetY = -37.0f;
    // The time result's character display: position and its three floats.
    float displayX = -38.0f, displayY = -39.0f, displayZ = -40.0f;
    float displayHalfWidth = -41.0f, displayHalfHeight = -42.0f, displayExtent = -43.0f;
};
inline ModeResultImageData g_modeResultImageData;

}  // namespace game::frontend

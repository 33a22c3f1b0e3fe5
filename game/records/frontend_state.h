// The menu flow's state block, a record the front end keeps and the stage
// load, the scene flow and the camera read: which page the last match came
// from, the menu states, the cursor and the panels' handles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// ---- the state block ------------------------------------------------------------------

// The words the menu flow keeps from 0x82575D68 (the base it passes to many
// routines), the FrontEndStateBlock. The earlier names of the page layer are
// kept in the comments ("was ...").
struct FrontEndState {
    be<uint32_t>
        settings;          // +0x00  the profile record (MenuProfileRecord: the FrontEndSettingsBlock), 0 before binding
    be<int32_t> checksum;  // +0x04  sum of the settings block's 560 signed bytes
    be<uint32_t> menuState;    // +0x08  the flow's state: 0x100..0x10F while the menus run; 0, 1, 2 from the mode tasks
    be<uint32_t> returnState;  // +0x0C  the state 0x102 and 0x109 enter once the files are in (was subState)
    be<uint32_t> subState;     // +0x10  0x100 enter, 0x102 run, 0x103..0x10E per state (was word10)
    be<int32_t> category;      // +0x14  the category cursor 0..15; map: the menu item that opened the map (was row)
    be<int32_t> entry;         // +0x18  the entry cursor of the category (was column)
    be<int32_t> gridRow;       // +0x1C  the grid page's row cursor 0..9 (was mapRow)
    be<int32_t> gridColumn;    // +0x20  the grid page's column cursor 0..5 (was mapColumn)
    be<uint32_t> word24;       // +0x24  kept by the state-word reset
    be<int32_t> controllingPlayer;  // +0x28  the controlling player's index
    be<uint32_t> introFlag;         // +0x2C  1: show the category's intro on the next boot pass (was flowFlag)
    be<uint32_t> gridSource;  // +0x30  1 when the last match came from the grid page; 0: list mode (was currentObject)
    be<uint32_t> word34;      // +0x34
    be<uint32_t> inputLock;   // +0x38  non-zero: both pad words read 0 (was word38)
    be<uint32_t> timer;       // +0x3C  the state's timer and page counter (was word3C)
    be<uint32_t> frameCounter;     // +0x40  the flow's frame counter, one per call (was word40[0])
    be<int32_t> descriptionValue;  // +0x44  handed to the entry descriptions in sub-state 0x106 (was word40[1])
    be<uint32_t> choice;           // +0x48  the choice word 0..8 (was screenState)
    be<int32_t> bookIndex;         // +0x4C  0 or 1: the list and page record used (was pageIndex)
    be<int32_t> optionValue;       // +0x50  stored by the first visit of a map cell (menu item 5)
    be<float> visitedValue;        // +0x54  kept for map items 10 and 13
    be<uint32_t> musicTrack;       // +0x58  the menus' track now playing, -1 none
    be<uint32_t> result;           // +0x5C  the last match's or sequence's result (was word5C)
    be<uint32_t> panelMode;        // +0x60  4 while the overlay panel task runs (was phase)
    be<uint32_t> word64;           // +0x64
    be<int32_t> dialogResult;      // +0x68  the last dialog open's result, negative: not opened
    be<uint32_t> returnSubState;   // +0x6C  the sub-state an option page or the yes/no box returns to
    be<uint32_t> word70;           // +0x70
    be<uint32_t> answer;           // +0x74  the yes/no answer; the loading screen's page turned away from
    be<uint32_t>
        pageTurn;  // +0x78  the loading screen's page-turn counter, 0 none; 1 when the leave box opens (was dialogSelection)
    be<uint32_t> word7C[2];  // +0x7C
    // The handles of the menu's information panels and screen objects (0 none).
    be<uint32_t> panelHandles[4];   // +0x84  0x82575DEC..0x82575DF8
    be<uint32_t> pageElement;       // +0x94  closed, never cleared, by ReleaseFrontEndObject
    be<uint32_t> objectHandles[2];  // +0x98  0x82575E00, 0x82575E04
    be<uint32_t> dialogElement;     // +0xA0  0x82575E08
    be<uint32_t> dialogElementB;    // +0xA4
    be<uint32_t> linkArrows[4];     // +0xA8  the link-arrow tasks of the entry under the cursor
    be<uint32_t> bufferSlot;        // +0xB8
    be<uint32_t> taskBC;            // +0xBC
    be<uint32_t> taskC0;            // +0xC0
    be<uint32_t> taskC4;            // +0xC4
    be<uint32_t> taskC8;            // +0xC8
};
static_assert(offsetof(FrontEndState, checksum) == 0x04 && offsetof(FrontEndState, menuState) == 0x08);
static_assert(offsetof(FrontEndState, returnState) == 0x0C && offsetof(FrontEndState, subState) == 0x10);
static_assert(offsetof(FrontEndState, category) == 0x14 && offsetof(FrontEndState, entry) == 0x18);
static_assert(offsetof(FrontEndState, gridRow) == 0x1C && offsetof(FrontEndState, gridColumn) == 0x20);
static_assert(offsetof(FrontEndState, controllingPlayer) == 0x28 && offsetof(FrontEndState, introFlag) == 0x2C);
static_assert(offsetof(FrontEndState, gridSource) == 0x30 && offsetof(FrontEndState, inputLock) == 0x38);
static_assert(offsetof(FrontEndState, timer) == 0x3C && offsetof(FrontEndState, frameCounter) == 0x40);
static_assert(offsetof(FrontEndState, descriptionValue) == 0x44 && offsetof(FrontEndState, choice) == 0x48);
static_assert(offsetof(FrontEndState, bookIndex) == 0x4C && offsetof(FrontEndState, optionValue) == 0x50);
static_assert(offsetof(FrontEndState, musicTrack) == 0x58 && offsetof(FrontEndState, result) == 0x5C);
static_assert(offsetof(FrontEndState, panelMode) == 0x60 && offsetof(FrontEndState, dialogResult) == 0x68);
static_assert(offsetof(FrontEndState, returnSubState) == 0x6C && offsetof(FrontEndState, answer) == 0x74);
static_assert(offsetof(FrontEndState, pageTurn) == 0x78 && offsetof(FrontEndState, panelHandles) == 0x84);
static_assert(offsetof(FrontEndState, pageElement) == 0x94 && offsetof(FrontEndState, objectHandles) == 0x98);
static_assert(offsetof(FrontEndState, dialogElement) == 0xA0 && offsetof(FrontEndState, linkArrows) == 0xA8);
static_assert(offsetof(FrontEndState, bufferSlot) == 0xB8 && offsetof(FrontEndState, taskBC) == 0xBC);
static_assert(offsetof(FrontEndState, taskC8) == 0xC8);
static_assert(sizeof(FrontEndState) == 0xCC);

inline constexpr GuestAddress kFrontEndStateAddress = 0x82575D68;
inline GuestPtr<FrontEndState> FrontEndStateBlock() { return GuestPtr<FrontEndState>(kFrontEndStateAddress); }

// The state block's grid-source word: non-zero when the last match came from
// the grid page.
inline GuestAddress GetFrontEndObject() { return FrontEndStateBlock()->gridSource; }  // guest 0x82135998

}  // namespace game::frontend

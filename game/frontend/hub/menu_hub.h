// The mode-select menu hub of the front end: four menu lists leading to game
// modes and sub-screens, invitations, notices, saving pending changes and the
// fall-back to the title when idle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "guest/kit.h"
#include "game/records/game_state.h"

namespace game::framework {
struct TaskNode;
}
namespace game::frontend {

struct SelectResidentBlock;

// ---- records ----------------------------------------------------------------------------

// The hub's task node (MenuHub): the header words it uses and its work area.
struct MenuHubTask {
    be<uint32_t> descriptor;        // +0x000
    uint8_t pad_004[0x1C];          // +0x004
    be<uint32_t> drawRoutine;       // +0x020  MenuHubDrawEntry
    uint8_t taskState;              // +0x024
    uint8_t pad_025[3];             // +0x025
    be<uint16_t> command;           // +0x028
    uint8_t pad_02A[0x13];          // +0x02A
    uint8_t drawEnable;             // +0x03D  the runner calls the draw routine while non-zero
    uint8_t pad_03E[6];             // +0x03E
    be<int32_t> frameCounter;       // +0x044  drives the backdrop
    uint8_t pad_048[8];             // +0x048
    be<int32_t> state;              // +0x050  0..15
    be<uint32_t> block;             // +0x054  the SelectResidentBlock
    be<uint32_t> backdrop;          // +0x058  backdrop task node, 0 when none
    be<float> transition;           // +0x05C  0..1: rises in state 7, falls in state 9
    be<float> highlight;            // +0x060
    be<float> slideTimer;           // +0x064  states 3 and 4
    be<int32_t> lastCursor;         // +0x068  of list 0
    be<int32_t> pad;                // +0x06C  the controlling pad
    be<int32_t> padCount;           // +0x070  connected pads
    be<int32_t> result;             // +0x074  the sub-screen's result word
    be<int32_t> keepTitle;          // +0x078  1 for kinds -8, -7 and 17
    be<int32_t> cycle;              // +0x07C  0..59
    be<float> pulse;                // +0x080
    be<float> idleTimer;            // +0x084
    be<uint32_t> onlineDialog;      // +0x088
    framework::Float4 rowOffset;    // +0x08C  list 0's rows
    framework::Float4 panelOffset;  // +0x09C  the second panel
    framework::Float4 titleOffset;  // +0x0AC  the title
    be<int32_t> noticeState;        // +0x0BC  0 none, 1 shown, 2 closing
    be<uint32_t> noticeBox;         // +0x0C0
    be<uint32_t> waitDialog;        // +0x0C4  state 11's
    be<int32_t> signinFrames;       // +0x0C8
    be<int32_t> savedState;         // +0x0CC
};
static_assert(offsetof(MenuHubTask, drawRoutine) == 32 && offsetof(MenuHubTask, taskState) == 36);
static_assert(offsetof(MenuHubTask, command) == 40 && offsetof(MenuHubTask, drawEnable) == 61);
static_assert(offsetof(MenuHubTask, frameCounter) == 68 && offsetof(MenuHubTask, state) == 80);
static_assert(offsetof(MenuHubTask, block) == 84 && offsetof(MenuHubTask, backdrop) == 88);
static_assert(offsetof(MenuHubTask, transition) == 92 && offsetof(MenuHubTask, highlight) == 96);
static_assert(offsetof(MenuHubTask, slideTimer) == 100 && offsetof(MenuHubTask, lastCursor) == 104);
static_assert(offsetof(MenuHubTask, pad) == 108 && offsetof(MenuHubTask, padCount) == 112);
static_assert(offsetof(MenuHubTask, result) == 116 && offsetof(MenuHubTask, keepTitle) == 120);
static_assert(offsetof(MenuHubTask, cycle) == 124 && offsetof(MenuHubTask, pulse) == 128);
static_assert(offsetof(MenuHubTask, idleTimer) == 132 && offsetof(MenuHubTask, onlineDialog) == 136);
static_assert(offsetof(MenuHubTask, rowOffset) == 140 && offsetof(MenuHubTask, panelOffset) == 156);
static_assert(offsetof(MenuHubTask, titleOffset) == 172 && offsetof(MenuHubTask, noticeState) == 188);
static_assert(offsetof(MenuHubTask, noticeBox) == 192 && offsetof(MenuHubTask, waitDialog) == 196);
static_assert(offsetof(MenuHubTask, signinFrames) == 200 && offsetof(MenuHubTask, savedState) == 204);
static_assert(sizeof(MenuHubTask) == 208);

// One entry of a hub list's table (MenuHubEntry).
struct MenuHubEntry {
    be<uint32_t> text;          // +0x00  TextId; 0 ends the table
    be<int16_t> action;         // +0x04  below 13 a sub-list id, else an action index
    uint8_t pad_06[2];          // +0x06
    be<uint32_t> message1;      // +0x08  information panel texts
    be<uint32_t> message2;      // +0x0C
    be<uint16_t> promptKind;    // +0x10
    uint8_t pad_12[2];          // +0x12
    be<uint32_t> available;     // +0x14  availability routine; non-zero result: selectable
    be<uint32_t> needsTwoPads;  // +0x18
    be<uint32_t> word1C;        // +0x1C  not read
};
static_assert(offsetof(MenuHubEntry, action) == 4 && offsetof(MenuHubEntry, message1) == 8);
static_assert(offsetof(MenuHubEntry, promptKind) == 16 && offsetof(MenuHubEntry, available) == 20);
static_assert(offsetof(MenuHubEntry, needsTwoPads) == 24 && sizeof(MenuHubEntry) == 32);

// One record of the action table (MenuHubAction).
struct MenuHubAction {
    be<int16_t> kind;          // +0x00  0..17 a game mode, -12..-2 a sub-screen
    be<int16_t> modeArgument;  // +0x02
    be<uint32_t> variable;     // +0x04  a word to set, 0 for none
    be<uint32_t> value;        // +0x08
    be<int16_t> mode;          // +0x0C  -1: a match from the hub
    be<int16_t> unlockSlot;    // +0x0E  -1 for none
};
static_assert(offsetof(MenuHubAction, variable) == 4 && offsetof(MenuHubAction, mode) == 12);
static_assert(offsetof(MenuHubAction, unlockSlot) == 14 && sizeof(MenuHubAction) == 16);

// The hub's listener on the online manager (MenuHubListener).
struct MenuHubListener {
    be<uint32_t> classWord;  // +0x00  image::kMenuHubListenerClass
    be<uint32_t> owner;      // +0x04  the hub's task node, 0 when detached
};
static_assert(offsetof(MenuHubListener, owner) == 4 && sizeof(MenuHubListener) == 8);

// The hub's globals from 0x82575EFC.
struct MenuHubGlobals {
    be<uint32_t> currentList;  // +0x00  MenuHubCurrentList
    be<int32_t> depth;         // +0x04  MenuHubDepth, 0..3
    be<uint32_t> listener;     // +0x08  0 when none
    MenuHubList lists[4];      // +0x0C
    uint8_t saveDone;          // +0x4C  MenuHubSaveDone
};
static_assert(offsetof(MenuHubGlobals, listener) == 8 && offsetof(MenuHubGlobals, lists) == 12);
static_assert(offsetof(MenuHubGlobals, saveDone) == 0x4C);

inline constexpr GuestAddress kMenuHubGlobalsAddress = 0x82575EFC;
static_assert(kMenuHubGlobalsAddress + offsetof(MenuHubGlobals, lists) == kMenuHubListsAddress);
inline GuestPtr<MenuHubGlobals> Hub() { return GuestPtr<MenuHubGlobals>(kMenuHubGlobalsAddress); }
inline constexpr GuestAddress kMenuHubSaveDoneAddress = kMenuHubGlobalsAddress + offsetof(MenuHubGlobals, saveDone);

// ---- image addresses ----------------------------------------------------------------------

inline constexpr GuestAddress kMenuHubSubTablesAddress = 0x8250A5F0;  // word per sub-list id 0..12
inline constexpr GuestAddress kMenuHubActionTableWord = 0x82516624;   // word: the action table
// The previous mode id and the join bytes.
inline constexpr GuestAddress kPreviousModeAddress =
    flow::kModeControlAddress + offsetof(flow::ModeControl, previousMode);
// Words of the game state: the sides' fighter records.
inline constexpr GuestAddress kControllingRecordWord =
    flow::kGameStateAddress + offsetof(flow::GameState, controllingPlayer);
inline constexpr GuestAddress kOtherRecordWord = flow::kGameStateAddress + offsetof(flow::GameState, opponentFighter);

// ---- routines ----------------------------------------------------------------------------

void MenuHubStartEntry();                             // guest 0x82161088
void MenuHubEndEntry();                               // guest 0x8215F308
void MenuHubUpdateEntry();                            // guest 0x821610E0
void SetUpMenuHub(GuestPtr<MenuHubTask> hub);         // guest 0x8215F928
void EndMenuHub(GuestPtr<MenuHubTask> hub);           // guest 0x8215E188
void UpdateMenuHub(GuestPtr<MenuHubTask> hub);        // guest 0x8215FC38
void OpenHubOnlineDialog(GuestPtr<MenuHubTask> hub);  // guest 0x8215E090

void InitMenuHubList(GuestPtr<MenuHubList> list, GuestAddress table);                   // guest 0x8215DC90
int32_t MoveMenuHubCursor(GuestPtr<MenuHubList> list, uint32_t buttons, int32_t pads);  // guest 0x8215DD28
// The list class's cursor operation (its virtual table's slot 4): the
// record's cursor, -1 when no entry is available. The hub and the start menu
// read the entry they act on and the row they highlight through it.
int32_t GetMenuHubListCursor(GuestPtr<MenuHubList> list);

// A listener with no owner, kept in the hub's listener word and registered
// with the online manager; the match session makes one when the selection is
// left. Also called RegisterOnlineHubListener.
void CreateDetachedHubListener();                                                        // guest 0x8215E020
void NotifyMenuHubListener(GuestPtr<MenuHubListener> listener, int32_t event);           // guest 0x8215DE90
void InterruptMenuHubListener(GuestPtr<MenuHubListener> listener);                       // guest 0x8215DFE0
GuestAddress DeleteMenuHubListener(GuestPtr<MenuHubListener> listener, uint32_t flags);  // guest 0x8215F380

// Queues the menu's resident file into the block (the start menu and the
// hub): a member bigger than the arena's free space, in whole sectors, is
// refused as a failed read (status -1), logged.
void QueueMenuResidentFile(GuestPtr<frontend::SelectResidentBlock> block);

}  // namespace game::frontend

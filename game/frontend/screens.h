// The front end's screen manager and the front-end state other areas use.
#pragma once

#include <cstdint>

#include "game/frontend/item_marks.h"
#include "game/frontend/list_records.h"
#include "game/frontend/pad_config.h"
#include "game/frontend/match_items.h"
#include "game/frontend/option_pages.h"
#include "game/frontend/page_layer.h"
#include "game/frontend/screen_objects.h"
#include "game/frontend/setting_screens.h"
#include "guest/kit.h"

namespace game::frontend {

// The count of open screens.
inline constexpr GuestAddress kOpenScreenCountAddress = 0x825658C8;

void SetAllScreensState512();  // guest 0x82100C80
// Hands the screen manager a theme code: every screen is put into state 512
// when the code differs from the one it holds.
void CloseAllScreens(int32_t code);                                    // guest 0x82102738
void StartScreenManager(GuestAddress parent, GuestAddress padRecord);  // guest 0x821029B8


// ---- the online result task, reached by the online wrap-up state (not built yet) ----
// Makes `node` the wrap-up screen of an online match. Also called SetupWrapUpScreen.
void ConstructOnlineResultTask(GuestAddress node);  // guest 0x821AB3B8
// Non-zero (in the low byte) once the wrap-up screen may end. Also called IsWrapUpScreenReady.
uint32_t IsOnlineResultFinished();  // guest 0x821ABA80

// ---- reached by the match start (not built yet) ----
// Also called StepFrontEndInFight: the front end's step during a fight.
void DrawResultInfoPanel();  // guest 0x82141290

// Front-end pages and the text notice the match screens start.
void DrawOwnInfoPanel();                                           // guest 0x82141218; also StartFrontEndPageB
void DrawOpponentInfoPanel();                                      // guest 0x82141230; also StartFrontEndPageA
// The result choice of game mode 14 under `parent`, answering through the
// word at `choice`. Also called SpawnFrontEndPanelTask.
void StartResultChoice(GuestPtr<framework::TaskNode> parent, GuestAddress choice);  // guest 0x82140B98
// The front end's result menu; answers its task node. Also called ApplyGridMatchResult.
GuestAddress StartResultMenu(GuestPtr<framework::TaskNode> parent, GuestAddress result, int32_t value,
                             float amount);  // guest 0x821489E8
// Answers the task node (0 when none was spawned).
GuestAddress SpawnTextNoticeTask(GuestPtr<framework::TaskNode> parent);  // guest 0x82140A28; also SpawnFrontEndFlowTask


// ---- sub-screens the menu hub opens: setting_screens.h, pad_config.h, option_pages.h ----
// (OpenPadConfigScreen is in pad_config.h.)
// (ConstructSingleOptionScreen and ConstructOptionListScreen are in option_pages.h.)

}  // namespace game::frontend

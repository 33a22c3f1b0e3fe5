// The headless fight's flow: the fight runs in the mode and the scene state a
// match's fight runs in, and the scene task's step runs every frame, as a
// match runs it, so that what the match's flow does for a fight (the round
// set-up's life, the strikes' windows, the fight state's round end) happens
// through the game's own routines.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace matchrun {

// The fight HUD as the match's start builds it (for the game mode, hidden
// until the fight is live), at the top of the task tree with the fight's
// tasks, in the HUD word; a HUD the world's own match start built is kept.
// Answers the HUD's task node, or 0 when the task pool had none.
guest::GuestAddress StartFightHud();

// True once the fight is in the match's flow mode.
bool InFightFlow();

// Puts the loaded fight where a match's fight stands: a versus bout of two,
// the mode table built (each fighter's damage unit and starting life), the
// fight HUD built as the match's start builds it, the match running, the
// round set up by the game's round reset (the fighters' life, the HUD's clock
// and sides), the fight live and the fight's scene state, in the match's flow
// mode.
void EnterFightFlow();

// The headless world has no pad devices: its pads reach the fighters through
// the match's link objects, which hand each frame's words on (the world gives
// them before the fight, a bout's preparation makes new ones). The transition
// between two rounds releases them, and an offline match then reads the pads'
// own records, which each frame's poll of the (absent) devices clears: while
// the match has none, four are made as the preparation makes them.
void GiveLinkPads();

// The link-object blocks `GiveLinkPads` has taken from the guest heap so far:
// the world's own, one at each round's transition, which the allocation
// counts of the fight tell apart from the game's.
uint64_t LinkPadBlocksGiven();
// The net match whose words and frames the link objects read (0: none, the
// pads' own records, the default): the fight's flow hands it to link objects
// made again before their first frame reads them.
void SetLinkPadMatch(guest::GuestAddress match);

// The runner's fight chooses its next match itself (EnterNextMatch): in its
// world the game image's selection mode runs as an empty mode task, so the
// return to the selection after a versus outcome starts no selection screen
// and no fighters of its own. The game's modes (the road) keep the image's.
void KeepRunnerSelection();

// The next match after a versus outcome, whose decision returned to the
// fighter selection: the same two fighters chosen again, the match mode runs
// anew and the scene task's preparation of a new game brings the match in.
void EnterNextMatch();

// One frame's flow before the frame's tasks run: the pads' words into the pad
// records (the scene task hands them to the network pads), then the scene
// task's step. Enters the fight's flow first when it is not entered yet, the
// next match when the last one's outcome returned to the selection; gives
// the link objects back while the match has none.
void StepFightFlow(const uint32_t words[2]);

}  // namespace matchrun

// The computer opponent's action routines: the Start and Update operations of
// the 28 action objects' classes (small fixed patterns of generated input for
// the styles that an action object drives) and the placing of those classes'
// two-slot tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/opponent/cpu_records.h"
#include "guest/kit.h"

namespace game::opponent {

// ---- Update routines (object) ----------------------------------------------------------
// Each reads conditions of the object's fighter and opponent and writes the
// fighter's generated buttons through the object's latch; a frame in which a
// routine writes nothing leaves the buttons of the last write.

void CpuActionWaitStep(GuestAddress object);
void CpuActionDownPressChain(GuestAddress object);
void CpuActionPress40UnlessTest2(GuestAddress object);
void CpuActionDownHoldChain(GuestAddress object);
void CpuActionAnswerTests20And21(GuestAddress object);
void CpuActionAnswerTests19And18(GuestAddress object);
void CpuActionPressDir6UnlessTest2(GuestAddress object);
void CpuActionPressDir4UnlessTest2(GuestAddress object);
void CpuActionDir6HoldChain(GuestAddress object);
void CpuActionDir4HoldChain(GuestAddress object);
void CpuActionDownHoldWhileTest9(GuestAddress object);
void CpuActionUpHoldWhileTest9(GuestAddress object);
void CpuActionTapButton200(GuestAddress object);
void CpuActionTapButton100(GuestAddress object);
void CpuActionTapButton20(GuestAddress object);
void CpuActionTapRandomPair(GuestAddress object);
void CpuActionSignalVariable29A(GuestAddress object);
void CpuActionSignalVariable29B(GuestAddress object);
void CpuActionAnswerOpponentMotion(GuestAddress object);
void CpuActionWatchVariable9(GuestAddress object);
void CpuActionRandomWalk(GuestAddress object);
void CpuActionWaitThenAnswer(GuestAddress object);
void CpuActionDownThenAnswer(GuestAddress object);
void CpuActionHoldUp40(GuestAddress object);
void CpuActionHoldUpDir6And40(GuestAddress object);
void CpuActionHoldUpDir4And40(GuestAddress object);
void CpuActionTapUpThenWaitVariable5(GuestAddress object);
void CpuActionTapDownThenWaitVariable5(GuestAddress object);

// ---- Start routines (object) and the walk direction ------------------------------------

// Clears the walk direction of the style-25 object.
void CpuActionStartClearDirection(GuestAddress object);
void CpuActionStartNothing(GuestAddress object);
// Draws one of the eight keypad directions as the style-25 object's walk
// direction.
void PickRandomCpuDirection(GuestAddress object);

// The walk direction word of the style-25 object.
inline be<uint32_t>& CpuWalkDirection(GuestAddress object) {
    return *GuestPtr<be<uint32_t>>(object + kCpuWalkDirectionOffset);
}

// ---- the classes' tables ---------------------------------------------------------------

// Where the classes' two-slot tables lie when the image's own are not known:
// eight bytes a class, in kCpuActionStyles' order, in the opponent's data page.
inline constexpr GuestAddress kCpuActionClassTables = kCpuDataPage + offsetof(CpuDataPage, actionClassTables);

// Lays the 28 classes' tables (slot 0 Start, slot 1 Update), as the image
// holds them: at the class word g_cpuImageData names, or for a class whose
// word is not known (0) at kCpuActionClassTables, which then becomes its class
// word. Every Start slot is known (the style-25 class clears its walk
// direction, the others start with nothing) and so is style 25's Update (the
// random walk); the other Update slots come from
// g_cpuImageData.actionUpdateRoutines (0 while not known). The objects take
// their class words when they are built (the start-up's initialisers).
void PlaceCpuActionClassTables();

}  // namespace game::opponent

// The current-cell queries the fight, the camera, the sound front-end and the scene flow
// ask every frame.
#pragma once

#include "game/doors/frontend.h"
#include "game/frontend/pages/page_layer.h"
#include "guest/kit.h"

namespace game::frontend {

// ReadGridEntryAttribute, GetCurrentCellLevel and GetCurrentOptionTriple, which
// lower rooms ask, are declared in the front end's door.

int32_t GetCurrentOptionShort10(int32_t n);    // guest 0x82135DC0 (also called GetStartHealthForPlayer)
int32_t GetCurrentOptionPlain16(int32_t n);    // guest 0x82135EB0 (also called GetPageGridEntryB)
int32_t GetCurrentOptionFlagged16(int32_t n);  // guest 0x82135F08 (also called GetPageGridEntryC)
int32_t GetCurrentOptionShort12(int32_t n);    // guest 0x82135F60 (also called GetStartHealthForComputer)
int32_t GetCurrentOptionPlain14(int32_t n);    // guest 0x82135FB8 (also called GetPageGridEntryD)
int32_t GetCurrentOptionFlagged14(int32_t n);  // guest 0x82136010 (also called GetPageGridEntryE)
// Also called InitPageGroup (the match flow takes its round seconds from it).
int32_t GetCurrentCellOption18(int32_t n);     // guest 0x82136068
int32_t GetCurrentOptionFlagged18(int32_t n);  // guest 0x82136160 (also called GetPageGridEntryA)
// Also called IsFrontEndModeFour.
int32_t IsMenuPhaseFour();  // guest 0x82136270
// Also called GetCellUnlockSlot.
int32_t GetCurrentCellShortB();  // guest 0x82136290
// Also called GetCellPointsValue.
int32_t GetCurrentCellShortA();  // guest 0x82136340
int32_t GetPageGridValue();      // guest 0x821363F0
// Also called GetMode14PageCharacter.
int32_t GetLayoutSlotWord(int32_t k);  // guest 0x821364A0
// Also called IsFrontEndStateFive.
int32_t IsMapMenuItemFive();  // guest 0x82136610
// Also called IsGridCellPlain.
int32_t IsCellFlagClear(GuestPtr<MapPageRecord> record, int32_t row, int32_t column);  // guest 0x821372B0

}  // namespace game::frontend

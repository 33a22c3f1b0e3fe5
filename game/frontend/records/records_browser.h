// The records browser: its start routine, the page gate and the end routines that free
// a texture set.
#pragma once

#include "game/frontend/records/records_screens.h"
#include "guest/kit.h"

namespace game::frontend {

// Also called SetUpArrowSprite and SetUpScreenSprite.
GuestAddress InitArrowSprite(GuestAddress node, GuestAddress textureSet, GuestAddress position, int32_t orientation,
                             uint32_t initial);  // guest 0x8216ED68
// The records browser's per-frame routine.
void UpdateRecordsScreen(GuestPtr<RecordsScreen> screen);
// 1 when the records page may be shown. Also called IsRecordCategoryAvailable.
int32_t IsRecordPageUnlocked(GuestAddress unused, int32_t page);  // guest 0x821700D0
void ReleaseTextureSetAt88(GuestPtr<framework::TaskNode> node);   // guest 0x821701A8
void ReleaseTextureSetAt116(GuestPtr<framework::TaskNode> node);  // guest 0x82171300

// Task start routine of the records browser. Also called InitRecordsScreen.
void StartRecordsBrowser(GuestPtr<framework::TaskNode> node);  // guest 0x82172160

}  // namespace game::frontend

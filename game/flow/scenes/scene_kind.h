// The scene kind: what kind of scene is on screen (a selection scene, a
// fight, a scene with the fighters held, ...).
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// Resets the fields that belong to the scene kind (the kind itself stays).
void ClearSceneKindFields(GuestAddress kindWord);  // guest 0x821D61F0
// Stores `kind` in the scene-kind word at `kindWord`, resets what belongs to
// the kind when it starts afresh and hands the front end its theme.
void SetSceneKindForMode(GuestAddress kindWord, int32_t kind);  // guest 0x821D6210
void EmptySceneHook();                                          // guest 0x821D6394
void SetSceneKind6();                                           // also known as SetupSharedTable6, SetSceneKindSix
void SetSceneKind0();                                           // also known as SetupSharedTable0

}  // namespace game::flow

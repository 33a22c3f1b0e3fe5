// The object and sub-object commands 1000..1029: a command record's words
// decoded into the arguments of their handlers.
#pragma once

#include "game/fight/objects/object_control.h"
#include "guest/kit.h"

namespace game::fight {

// Runs an object command (1000..1029) of `wordCount` words on the fighter.
void RunObjectCommand(GuestPtr<FighterRecord> fighter, int32_t wordCount, GuestPtr<CommandRecord> command);

}  // namespace game::fight

// Match support of the fighter and match tasks that the scene flow calls:
// fighter set-up steps, the bout number, the match tables and the
// per-character availability lookups.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::fight {
struct FighterRecord;
struct FighterListBlock;
}  // namespace game::fight

namespace game::frontend {

// The pause control of every frame: the players' pause states, the
// controller-disconnect notices, the fighters' held bytes and the hold word,
// from the pause fields the scene-kind word at `block` starts. Also called
// StepSceneKind.
void UpdatePauseControl(GuestAddress block);  // guest 0x821D6C38

}  // namespace game::frontend

// A small helper the effect routines share: the end of the running task.
#pragma once

#include <cstdint>

#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::effects {

// Ends the running task (its command word 1: end and free).
inline void EndRunningTask() {
    if (GuestPtr<framework::TaskNode> current = framework::Scheduler()->current)
        current->command = framework::kTaskCommandEnd;
}

}  // namespace game::effects

// The result task's frame: the booked result of a grid or menu fight shown and counted up.
#pragma once

#include "game/frontend/grid/grid_pages.h"
#include "guest/kit.h"

namespace game::frontend {

// The result task's frame: after its delay the labels, the points and
// currency counting up to the profile's totals (cut at frame 601), the band
// line and a new unlock's notice; the fanfare after a band change, then the
// stage music back and the result panel's mode 4. It never ends its task.
void UpdateGridResultTask();  // guest 0x8213FC48

}  // namespace game::frontend
